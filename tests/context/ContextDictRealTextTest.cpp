// SPDX-License-Identifier: Apache-2.0
// Learns every consecutive word pair of a real Arabic text and checks, for
// every previous word of the text, that the suggestions are exactly the
// words that followed it, ranked as an independent model of the scoring
// rule ranks them.
//
// The text is the Arabic Universal Declaration of Human Rights, as bundled in
// data/ar (see data/README.md for its source and license).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ContextTestSupport.h"
#include "context/ContextDict.h"
#include "support/TempDir.h"

namespace {

using kestarinconime::ContextDict;
using kestarin_test::Answer;
using kestarin_test::ask;
using kestarin_test::Query;
using kestarin_test::show;
using kestarin_test::Suggestion;

const int kTypedLetterMultiplier = 3;
const int kFullWordMultiplier = 5;
const int kMaxWordLength = 24;

// The Windows-1256 byte of one of the 37 letters the dictionary holds as
// bytes, or 0 for any other character. Written out here from the code page
// so that the test does not lean on the library's own mapping.
int letterByte(char16_t c) {
  if (c >= 0x0621 && c <= 0x0636) return c - 0x0621 + 0xC1;
  if (c >= 0x0637 && c <= 0x063A) return c - 0x0637 + 0xD8;
  if (c >= 0x0640 && c <= 0x0643) return c - 0x0640 + 0xDC;
  if (c == 0x0644) return 0xE1;
  if (c >= 0x0645 && c <= 0x0648) return c - 0x0645 + 0xE3;
  if (c >= 0x0649 && c <= 0x064A) return c - 0x0649 + 0xEC;
  return 0;
}

bool isDiacritic(char16_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

std::u16string fromUtf8(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char b = text[i];
    unsigned cp;
    int n;
    if (b < 0x80) { cp = b; n = 1; }
    else if ((b >> 5) == 6) { cp = b & 0x1F; n = 2; }
    else if ((b >> 4) == 14) { cp = b & 0x0F; n = 3; }
    else { cp = b & 0x07; n = 4; }
    for (int k = 1; k < n && i + k < text.size(); k++) cp = (cp << 6) | (text[i + k] & 0x3F);
    i += n;
    out.push_back(cp < 0x10000 ? (char16_t)cp : (char16_t)0xFFFD);
  }
  return out;
}

// Words are the runs of the 37 letters; diacritics inside a word are dropped,
// every other character ends the word.
std::vector<std::u16string> tokenise(const std::u16string& text) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (char16_t c : text) {
    if (isDiacritic(c)) continue;
    if (letterByte(c) != 0) {
      word.push_back(c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The lines of the declaration: the corpus starts with it, and its last
// article is the line that begins "ليس في هذا الإعلان".
std::vector<std::u16string> declarationWords() {
  std::ifstream in(std::string(KESTARIN_SOURCE_DIR) + "/data/ar/corpus.txt");
  std::string line;
  std::string text;
  const std::string lastArticle =
      "\xD9\x84\xD9\x8A\xD8\xB3 \xD9\x81\xD9\x8A \xD9\x87\xD8\xB0\xD8\xA7";
  bool complete = false;
  while (!complete && std::getline(in, line)) {
    text += line + "\n";
    complete = line.compare(0, lastArticle.size(), lastArticle) == 0;
  }
  EXPECT_TRUE(complete) << "data/ar/corpus.txt no longer starts with the declaration";
  if (!complete) return {};
  return tokenise(fromUtf8(text));
}

// The learned pairs as the model keeps them: follower -> (count, last stamp).
struct Learned {
  int count = 0;
  int recency = 0;
};
typedef std::map<std::u16string, std::map<std::u16string, Learned>> PairModel;

std::string bytesOf(const std::u16string& word) {
  std::string bytes;
  for (char16_t c : word) bytes.push_back((char)letterByte(c));
  return bytes;
}

// The ranking the scoring rule gives: candidates in arrival order (pattern
// after pattern, ascending key bytes within one), each scored against a
// stamp that moves on past a pair carrying it, then a stable sort by
// descending score and ascending length, cut to maxWords.
std::vector<Suggestion> expectedRanking(const std::map<std::u16string, Learned>& followers,
                                        const std::vector<std::vector<int>>& positions,
                                        int currentRecency, int maxWords) {
  const size_t typedLength = positions.size();
  std::vector<int> firstBytes;
  for (const auto& p : positions) firstBytes.push_back(letterByte((char16_t)p[0]));
  std::vector<std::pair<std::string, std::u16string>> byKey;
  for (const auto& f : followers) byKey.push_back({bytesOf(f.first), f.first});
  std::sort(byKey.begin(), byKey.end());

  struct Scored {
    std::u16string word;
    long long score;
  };
  std::vector<Scored> arrivals;
  long long stamp = currentRecency;
  for (int alternative : positions.back()) {
    std::string prefix;
    for (size_t k = 0; k + 1 < typedLength; k++) prefix.push_back((char)firstBytes[k]);
    prefix.push_back((char)letterByte((char16_t)alternative));
    for (const auto& entry : byKey) {
      if (entry.first.compare(0, prefix.size(), prefix) != 0) continue;
      const Learned& l = followers.at(entry.second);
      const std::string& word = entry.first;
      if ((int)word.size() >= kMaxWordLength) continue;
      if (stamp == l.recency) stamp = l.recency + 1;
      long long score = (1000 / (stamp - l.recency) + l.count) * 2;
      for (size_t k = 0; k < typedLength && k < word.size(); k++) {
        if ((unsigned char)word[k] != firstBytes[k]) break;
        score *= kTypedLetterMultiplier;
      }
      if (word.size() == typedLength) score *= kFullWordMultiplier;
      arrivals.push_back({entry.second, score});
    }
  }
  std::stable_sort(arrivals.begin(), arrivals.end(), [](const Scored& a, const Scored& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.word.size() < b.word.size();
  });
  std::vector<Suggestion> ranked;
  for (const Scored& s : arrivals) {
    if (s.score > 0 && (int)ranked.size() < maxWords) ranked.push_back({s.word, (int)s.score});
  }
  return ranked;
}

TEST(ContextRealTextTest, SuggestsTheWordsThatFollowedEachWordRankedByTheScoringRule) {
  std::vector<std::u16string> words = declarationWords();
  ASSERT_GT(words.size(), 1000u) << "data/ar/corpus.txt missing or changed";

  kestarin_test::TempDir dir;
  std::string path = dir.file("declaration.db");
  PairModel model;
  {
    ContextDict learning(kTypedLetterMultiplier, kFullWordMultiplier);
    learning.initData(path.c_str());
    for (size_t i = 1; i < words.size(); i++) {
      kestarin_test::learn(learning, words[i - 1], words[i], (int)i);
      Learned& l = model[words[i - 1]][words[i]];
      l.count++;
      l.recency = (int)i;
    }
  }
  // Searched in the dictionary loaded back from the file, as a keyboard does
  // the next time it starts.
  ContextDict dict(kTypedLetterMultiplier, kFullWordMultiplier);
  dict.initData(path.c_str());

  std::vector<int> letters;
  for (char16_t c = 0x0621; c <= 0x064A; c++) {
    if (letterByte(c) != 0) letters.push_back(c);
  }
  ASSERT_EQ(letters.size(), 37u);
  const int last = (int)words.size() - 1;

  int checked = 0;
  int withSeveralFollowers = 0;
  for (const auto& entry : model) {
    const std::u16string& previous = entry.first;
    const auto& followers = entry.second;
    // The latest follower's first letter leads the alternatives.
    std::u16string latest;
    int latestStamp = -1;
    for (const auto& f : followers) {
      if (f.second.recency > latestStamp) {
        latestStamp = f.second.recency;
        latest = f.first;
      }
    }
    std::vector<int> alternatives = {latest[0]};
    for (int c : letters) {
      if (c != latest[0]) alternatives.push_back(c);
    }

    for (int currentRecency : {last + 10, last, latestStamp, last / 2}) {
      Query q;
      q.previous = previous;
      q.recency = currentRecency;
      q.maxWords = 127;
      q.maxWordLength = kMaxWordLength;

      // One typed position, every letter as an alternative: all followers.
      q.positions = {alternatives};
      Answer a = ask(dict, q);
      std::vector<Suggestion> expected =
          expectedRanking(followers, q.positions, currentRecency, 127);
      EXPECT_EQ(a.suggestions, expected) << show(previous) << " @" << currentRecency;
      if (currentRecency > last) {
        // No stamp lies ahead: every follower has a positive score.
        std::set<std::u16string> suggested, followed;
        for (const Suggestion& s : a.suggestions) suggested.insert(s.word);
        for (const auto& f : followers) {
          if ((int)f.first.size() < kMaxWordLength) followed.insert(f.first);
        }
        EXPECT_EQ(suggested, followed) << show(previous);
      }

      // The latest follower's first letter typed, then every letter.
      q.positions = {{latest[0]}, alternatives};
      a = ask(dict, q);
      expected = expectedRanking(followers, q.positions, currentRecency, 127);
      EXPECT_EQ(a.suggestions, expected) << show(previous) << " @" << currentRecency;

      // Room for three only.
      q.maxWords = 3;
      q.positions = {alternatives};
      a = ask(dict, q);
      expected = expectedRanking(followers, q.positions, currentRecency, 3);
      EXPECT_EQ(a.suggestions, expected) << show(previous) << " @" << currentRecency;
    }
    checked++;
    if (followers.size() > 1) withSeveralFollowers++;
  }
  EXPECT_GT(checked, 500);
  EXPECT_GT(withSeveralFollowers, 50);
}

}  // namespace
