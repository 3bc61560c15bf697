// SPDX-License-Identifier: Apache-2.0
// The image's top words against the full decoded list, and the lookup of
// one word's frequency.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "dictionary/DictionaryDecoder.h"
#include "dictionary/DictionaryFixtures.h"
#include "strip/ImageWords.h"
#include "strip/StripTestSupport.h"

namespace kestarin_test {
namespace {

using kestarinconime::DecodedWord;
using kestarinconime::ImageWords;

// Random lists with many tied frequencies: the walk's top list is the
// decoded list sorted by frequency, then length, then walk order.
TEST(ImageWordsTest, TopWordsEqualTheSortedDecodedList) {
  std::mt19937 rng(7);
  int full = 0;
  for (int round = 0; round < 40; round++) {
    std::string list;
    std::set<std::string> taken;
    int n = 20 + static_cast<int>(rng() % 200);
    for (int i = 0; i < n; i++) {
      std::string w;
      int length = 1 + static_cast<int>(rng() % 6);
      for (int k = 0; k < length; k++) w += static_cast<char>('a' + rng() % 5);
      if (!taken.insert(w).second) continue;
      list += w + "\t" + std::to_string(1 + rng() % 8) + "\n";
    }
    std::vector<unsigned char> image = compileList(list);
    std::vector<DecodedWord> decoded;
    std::string error;
    ASSERT_TRUE(kestarinconime::DictionaryDecoder::decode(image.data(), (int)image.size(), &decoded,
                                                          &error));
    std::vector<size_t> order(decoded.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      if (decoded[a].frequency != decoded[b].frequency)
        return decoded[a].frequency > decoded[b].frequency;
      return decoded[a].word.size() < decoded[b].word.size();
    });
    ImageWords top;
    int count = top.build(image.data(), (int)image.size());
    ASSERT_EQ(std::min<size_t>(decoded.size(), ImageWords::kMaxTopWords), (size_t)count);
    if (count == ImageWords::kMaxTopWords) full++;
    for (int i = 0; i < count; i++) {
      const DecodedWord& want = decoded[order[i]];
      EXPECT_EQ(utf8(want.word.data(), (int)want.word.size()),
                utf8(top.word(i).units, top.word(i).length)) << round << " " << i;
      EXPECT_EQ(want.frequency, top.word(i).frequency);
    }
    // Every decoded word's frequency is found by the lookup.
    for (const DecodedWord& w : decoded)
      EXPECT_EQ(w.frequency, top.frequency(w.word.data(), (int)w.word.size()));
  }
  EXPECT_GT(full, 10);
}

// Lookups of what is not stored: prefixes, extensions, other letters, and
// capitals, which are looked up lowered.
TEST(ImageWordsTest, FrequencyOfWordsNotStored) {
  std::vector<unsigned char> image = compileList("hello\t90\nhelp\t80\nمن\t200\n");
  ImageWords words;
  words.build(image.data(), (int)image.size());
  struct Case {
    const char* word;
    int frequency;
  } cases[] = {{"hello", 90}, {"Hello", 90}, {"hell", 0}, {"helloo", 0}, {"help", 80},
               {"hel", 0},    {"x", 0},      {"من", 200}, {"م", 0}};
  for (const Case& c : cases) {
    std::vector<unsigned short> units = utf16(c.word);
    EXPECT_EQ(c.frequency, words.frequency(units.data(), (int)units.size())) << c.word;
  }
}

// A damaged image: the walk and the lookup stay inside it.
TEST(ImageWordsTest, TruncatedImagesStayInside) {
  std::vector<unsigned char> image = compileList("hello\t90\nhelp\t80\nworld\t70\n");
  for (size_t cut = 0; cut < image.size(); cut++) {
    std::vector<unsigned char> part(image.begin(), image.begin() + cut);
    ImageWords words;
    int count = words.build(part.empty() ? nullptr : part.data(), (int)cut);
    EXPECT_LE(count, 3);
    std::vector<unsigned short> units = utf16("world");
    int f = words.frequency(units.data(), 5);
    EXPECT_TRUE(f == 0 || f == 70);
  }
}

}  // namespace
}  // namespace kestarin_test
