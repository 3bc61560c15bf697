// SPDX-License-Identifier: Apache-2.0
// The structural check of dictionary images: every compiled image passes,
// with what the fast walks rely on; damaged, cyclic, shared, over-deep and
// foreign files fail with the first fault and where it lies.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "DictionaryFixtures.h"
#include "dictionary/DictionaryDecoder.h"
#include "dictionary/ImageChecker.h"

namespace {

using kestarin_test::compileList;
using kestarin_test::HandImage;
using kestarinconime::ImageChecker;
using kestarinconime::ImageCheckResult;
using kestarinconime::ImageFault;

ImageCheckResult check(const std::vector<unsigned char>& image) {
  return ImageChecker::check(image.empty() ? nullptr : image.data(), (int)image.size());
}

std::string describe(const std::vector<unsigned char>& image) {
  char text[200];
  ImageChecker::describe(check(image), (int)image.size(), text, sizeof text);
  return text;
}

TEST(ImageCheckerTest, CompiledImagesPassWithWhatTheWalksRelyOn) {
  struct Case {
    const char* list;
    bool hasApostrophe;
  };
  const Case cases[] = {
      {"كتاب\t120\nكتب\t110\nكتابة\t90\nمكتب\t85\n", false},
      {"can't\t90\ncat\t40\ncats\t12\ncar\t30\n", true},
      {"a\t0\nb\t0\n", false},
      {"\xc4\x80\xc4\x81\t5\nab\t7\n", false},  // escaped characters
  };
  for (const Case& c : cases) {
    ImageCheckResult result = check(compileList(c.list));
    EXPECT_TRUE(result.passed) << c.list;
    EXPECT_EQ(result.fault, ImageFault::kNone) << c.list;
    EXPECT_TRUE(result.sortedByBest) << c.list;
    EXPECT_EQ(result.hasApostrophe, c.hasApostrophe) << c.list;
  }
  // The longest word an image can hold: a chain of 128 nodes.
  EXPECT_TRUE(check(compileList(std::string(128, 'a') + "\t5\n")).passed);
}

// Every cut of a compiled image loses a field or a node that the root
// reaches: the compiler leaves no unused byte at the end.
TEST(ImageCheckerTest, EveryTruncationFails) {
  std::vector<unsigned char> full = compileList("كتاب\t120\nكتب\t110\ncan't\t90\ncat\t40\n");
  for (size_t cut = 0; cut < full.size(); cut++) {
    ImageCheckResult result = check(std::vector<unsigned char>(full.begin(), full.begin() + cut));
    EXPECT_FALSE(result.passed) << "cut " << cut;
    EXPECT_TRUE(result.fault == ImageFault::kEmpty || result.fault == ImageFault::kEntryPastEnd ||
                result.fault == ImageFault::kChildOutside)
        << "cut " << cut;
  }
}

// Hand-made images, one fault each, and the line that names it.
TEST(ImageCheckerTest, EachFaultIsFoundWhereItLies) {
  struct Case {
    const char* name;
    std::vector<unsigned char> image;
    ImageFault fault;
    int offset;
    int detail;
    const char* text;
  };
  std::vector<Case> cases;

  cases.push_back({"empty", {}, ImageFault::kEmpty, 0, 0, "the image is empty"});
  {
    HandImage hand;
    hand.node(2);
    hand.entry('a', true, 0, 5);
    hand.byte('b');  // the second entry stops after its character
    cases.push_back({"entry past the end", hand.bytes(), ImageFault::kEntryPastEnd, 6, 0,
                     "the entry at offset 6 runs past the end of the image (7 bytes)"});
  }
  {
    HandImage hand;
    hand.node(1);
    hand.entry('a', false, 1000);
    cases.push_back({"child outside", hand.bytes(), ImageFault::kChildOutside, 1, 1000,
                     "the entry at offset 1 names child offset 1000, outside the image"});
  }
  {
    HandImage hand;
    hand.node(3);
    hand.entry('a', true, 0, 5);
    hand.entry('b', true, 0, 4);
    hand.entry('a', true, 0, 3);
    cases.push_back({"repeated character", hand.bytes(), ImageFault::kRepeatedCharacter, 0, 'a',
                     "the node at offset 0 holds character 0x61 twice"});
  }
  {
    HandImage hand;  // an escaped 0x0061 is the character 'a' again
    hand.node(2);
    hand.entry('a', true, 0, 5);
    hand.byte(0xFF);
    hand.bytes().push_back(0x00);
    hand.bytes().push_back(0x61);
    hand.byte(0x80);
    hand.byte(0);
    hand.byte(0);
    hand.byte(3);
    cases.push_back({"escaped repeat", hand.bytes(), ImageFault::kRepeatedCharacter, 0, 'a',
                     "the node at offset 0 holds character 0x61 twice"});
  }
  {
    HandImage hand;  // the node at 6 names itself
    hand.node(1);
    hand.entry('a', true, 6, 9);
    hand.node(1);
    hand.entry('b', true, 6, 1);
    // Unused bytes after it, so that the walk's bound lies beyond the depth limit.
    hand.bytes().resize(hand.bytes().size() + 600, 0);
    cases.push_back({"cycle", hand.bytes(), ImageFault::kTooDeep, 7, 128,
                     "the entry at offset 7 leads to depth 128, deeper than the longest word "
                     "(128)"});
  }
  {
    HandImage hand;  // a chain of 129 nodes: one more than the longest word
    for (int depth = 0; depth < 129; depth++) {
      hand.node(1);
      hand.entry('a', depth == 128, depth == 128 ? 0 : hand.offset() + 4, 1);
    }
    cases.push_back({"too deep", hand.bytes(), ImageFault::kTooDeep, 127 * 5 + 1, 128,
                     "the entry at offset 636 leads to depth 128, deeper than the longest word "
                     "(128)"});
  }
  {
    HandImage hand;  // 12 levels of two entries that share their child
    for (int level = 0; level < 12; level++) {
      int next = level == 11 ? 0 : hand.offset() + 9;
      hand.node(2);
      hand.entry('a', false, next);
      hand.entry('b', false, next);
    }
    // 108 bytes hold at most 27 entries. Depth first, the walk decodes 12
    // entries down the 'a's and level 11's 'b', 3 more from level 10's 'b',
    // 7 from level 9's and, from level 8's 'b', the 28th: level 11's 'b'
    // at 104.
    cases.push_back({"shared nodes", hand.bytes(), ImageFault::kWalkTooLong, 104, 27,
                     "the paths from the root reach more than 27 entries (nodes shared or "
                     "cyclic), found at offset 104"});
  }

  for (const Case& c : cases) {
    ImageCheckResult result = check(c.image);
    EXPECT_FALSE(result.passed) << c.name;
    EXPECT_EQ(result.fault, c.fault) << c.name;
    EXPECT_EQ(result.offset, c.offset) << c.name;
    EXPECT_EQ(result.detail, c.detail) << c.name;
    EXPECT_EQ(describe(c.image), c.text) << c.name;
    // The decoder (kestarin dump) refuses the same image, with the same words.
    std::vector<kestarinconime::DecodedWord> words;
    std::string error;
    EXPECT_FALSE(kestarinconime::DictionaryDecoder::decode(
        c.image.empty() ? nullptr : c.image.data(), (int)c.image.size(), &words, &error))
        << c.name;
    if (c.fault != ImageFault::kEmpty) {
      EXPECT_EQ(error, c.text) << c.name;
    }
  }
}

// The edges of each rule, one byte or one entry from the other side: a
// child named at the image's length, the character 0xFF (the first that
// is escaped) listed twice, a character above 0xFF listed twice, a node
// of the largest entries cut by its last byte, and a shared node whose
// paths decode just over the bound.
TEST(ImageCheckerTest, EachRuleHoldsAtItsEdge) {
  struct Case {
    const char* name;
    std::vector<unsigned char> image;
    ImageFault fault;
    int offset;
    int detail;
  };
  std::vector<Case> cases;
  {
    HandImage hand;
    hand.node(1);
    hand.entry('a', false, 5);  // 5 is the length
    cases.push_back({"child at the length", hand.bytes(), ImageFault::kChildOutside, 1, 5});
  }
  {
    HandImage hand;
    hand.node(2);
    hand.entry(0xFF, true, 0, 5);
    hand.entry(0xFF, true, 0, 4);
    cases.push_back({"0xFF twice", hand.bytes(), ImageFault::kRepeatedCharacter, 0, 0xFF});
  }
  {
    HandImage hand;  // characters above 0xFF are compared apart from the others
    hand.node(3);
    hand.entry(0x100, true, 0, 5);
    hand.entry('a', true, 0, 4);
    hand.entry(0x100, true, 0, 3);
    cases.push_back({"0x100 twice", hand.bytes(), ImageFault::kRepeatedCharacter, 0, 0x100});
  }
  {
    HandImage hand;
    hand.node(2);
    hand.entry(0x100, true, 0, 5);  // 7 bytes each: escaped and terminal
    hand.entry(0x101, true, 0, 4);
    hand.bytes().pop_back();
    cases.push_back({"largest entries cut", hand.bytes(), ImageFault::kEntryPastEnd, 8, 0});
  }
  {
    // Two root entries lead to one node of four words: 10 entries on the
    // paths of 30 bytes, which hold at most 7. Depth first, the 8th is the
    // shared node's second entry, at 15, met the second time.
    HandImage hand;
    hand.node(2);
    hand.entry('a', false, 9);
    hand.entry('b', false, 9);
    hand.node(4);
    for (int i = 0; i < 4; i++) hand.entry('w' + i, true, 0, 1);
    cases.push_back({"shared node", hand.bytes(), ImageFault::kWalkTooLong, 15, 7});
  }
  for (const Case& c : cases) {
    ImageCheckResult result = check(c.image);
    EXPECT_FALSE(result.passed) << c.name;
    EXPECT_EQ(result.fault, c.fault) << c.name;
    EXPECT_EQ(result.offset, c.offset) << c.name;
    EXPECT_EQ(result.detail, c.detail) << c.name;
  }
  // On the passing side: as many entries as the bound allows (one node of
  // entries of the smallest size, 4 bytes each, under a 1-byte count), and
  // the node of the largest entries whole.
  HandImage smallest;
  smallest.node(3);
  for (int i = 0; i < 3; i++) smallest.entry('a' + i, false, 0);
  EXPECT_TRUE(check(smallest.bytes()).passed);
  HandImage largest;
  largest.node(2);
  largest.entry(0x100, true, 0, 5);
  largest.entry(0x101, true, 0, 4);
  EXPECT_TRUE(check(largest.bytes()).passed);
}

// Shared nodes whose paths stay within the bound pass the check, and the
// decoder lists the shared node's words under each entry that names it, as
// a search finds them: the two agree on what an image holds.
TEST(ImageCheckerTest, SharedNodesWithinTheBoundPassAndDecodeUnderEachParent) {
  HandImage hand;
  hand.node(2);
  hand.entry('a', false, 9);
  hand.entry('b', false, 9);
  hand.node(2);  // at 9, named by both
  hand.entry('x', true, 0, 5);
  hand.entry('y', true, 0, 3);
  hand.node(2);  // at 18, named by nothing: room for the two entries walked twice
  hand.entry('p', true, 0, 1);
  hand.entry('q', true, 0, 1);
  std::vector<unsigned char> image = hand.bytes();
  EXPECT_TRUE(check(image).passed);
  std::vector<kestarinconime::DecodedWord> words;
  std::string error;
  ASSERT_TRUE(kestarinconime::DictionaryDecoder::decode(image.data(), (int)image.size(), &words,
                                                        &error))
      << error;
  std::vector<std::string> listed;
  for (const kestarinconime::DecodedWord& w : words) {
    listed.push_back(std::string(w.word.begin(), w.word.end()) + std::to_string(w.frequency));
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"ax5", "ay3", "bx5", "by3"}));
}

// On random damage of a compiled image the check and the decoder agree.
TEST(ImageCheckerTest, TheDecoderAgreesWithTheCheckOnDamagedImages) {
  const std::vector<unsigned char> clean = compileList("كتاب\t120\nكتب\t110\ncan't\t90\ncat\t40\n");
  std::mt19937 random(24);
  int failed = 0;
  for (int round = 0; round < 2000; round++) {
    std::vector<unsigned char> image = clean;
    for (int k = 0; k < 1 + (int)(random() % 3); k++)
      image[random() % image.size()] = (unsigned char)random();
    std::vector<kestarinconime::DecodedWord> words;
    std::string error;
    const bool passed = check(image).passed;
    EXPECT_EQ(kestarinconime::DictionaryDecoder::decode(image.data(), (int)image.size(), &words,
                                                        &error),
              passed)
        << "round " << round << ": " << error;
    failed += !passed;
  }
  EXPECT_GT(failed, 200);
  EXPECT_LT(failed, 2000);
}

// An image in any entry order passes; only the order the compiler writes
// lets a completion leave a node early.
TEST(ImageCheckerTest, EntryOrderIsReportedNotRefused) {
  struct Case {
    int first;
    int second;
    bool sorted;
  };
  const Case cases[] = {{20, 10, true}, {10, 10, true}, {10, 20, false}};
  for (const Case& c : cases) {
    HandImage hand;
    hand.node(2);
    hand.entry('a', false, 10);
    hand.entry('b', true, 0, c.second);
    hand.node(1);  // at 10: "aa"
    hand.entry('a', true, 0, c.first);
    ImageCheckResult result = check(hand.bytes());
    EXPECT_TRUE(result.passed) << c.first << " " << c.second;
    EXPECT_EQ(result.sortedByBest, c.sorted) << c.first << " " << c.second;
  }
}

// Files that are not dictionary images: a word list, and random bytes (whose
// first byte is not 0: a root of no entries is the empty dictionary).
TEST(ImageCheckerTest, ForeignFilesFail) {
  std::string list = "hello\t100\nhelp\t90\nhell\t80\n";
  EXPECT_FALSE(check(std::vector<unsigned char>(list.begin(), list.end())).passed);
  std::mt19937 random(16);
  for (int round = 0; round < 200; round++) {
    std::vector<unsigned char> bytes(1 + random() % 4000);
    for (unsigned char& b : bytes) b = (unsigned char)random();
    if (bytes[0] == 0) bytes[0] = 1;
    EXPECT_FALSE(check(bytes).passed) << "round " << round;
  }
}

}  // namespace
