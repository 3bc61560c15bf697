// SPDX-License-Identifier: Apache-2.0
// The strip's one scale against the formula of StripWeights.h worked out
// here from the evidence each word was given: the main dictionary's
// frequency, the learned pairs and triples, the session's recent words,
// the stamps, nearby keys and edits; each word once with all of it; and the
// selection of the best few in the order of the whole ranking.
#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/DictionaryFixtures.h"
#include "strip/StripTestSupport.h"
#include "strip/SuggestionStrip.h"
#include "support/LogCapture.h"

namespace kestarin_test {
namespace {

using kestarinconime::ContextDict;
using kestarinconime::ImageWords;
using kestarinconime::StaticWordDictionary;
using kestarinconime::StripWeights;
using kestarinconime::SuggestionStrip;
using kestarinconime::WordTripleDict;

// One word's evidence, as the test gave it.
struct Evidence {
  int frequency;  // the main dictionary's byte, 0 when it does not hold the word
  int pairCount;
  int tripleCount;
  int recentCount;
  int stamp;  // the latest stamp of the learned evidence, kNone when none
  int substitutions;
  int edits;
  int source;
  double startShare = 0;  // the weights of the recent sentence starts it was
};
const int kNone = -1000000;

// The score of StripWeights.h, in thousandths, from the totals T2, N2, T3,
// N3 and R (a level without evidence, total 0, is left out), the stamp now,
// and at a sentence start the recent starts' summed weight S and share m.
int expectedScore(const StripWeights& w, const Evidence& e, int length, int typed, double t2,
                  double n2, double t3, double n3, double r, int now, double startTotal = 0,
                  double mix = 0) {
  double p = e.frequency > 0 ? w.unigramTop * exp((e.frequency - 255) / w.unigramScale)
                             : w.unstoredProbability;
  if (r > 0) p = w.recentWeight * e.recentCount / r + (1 - w.recentWeight) * p;
  if (t2 > 0) {
    double a2 = t2 / (t2 + w.pairConfidence * n2);
    p = a2 * e.pairCount / t2 + (1 - a2) * p;
  }
  if (t3 > 0) {
    double a3 = t3 / (t3 + w.tripleConfidence * n3);
    double level = e.tripleCount / t3;
    if (startTotal > 0) level = (1 - mix) * level + mix * e.startShare / startTotal;
    p = a3 * level + (1 - a3) * p;
  }
  double score = log(p) - w.substitutionPenalty * e.substitutions - w.editPenalty * e.edits;
  if (length > typed) score += w.savingWeight * log(1.0 + (length - typed));
  if (e.stamp != kNone) {
    double age = now - e.stamp > 0 ? now - e.stamp : 0;
    score += w.recencyWeight * exp(-age / w.recencyHalfLife);
  }
  return (int)lround(score * 1000);
}

void learnPair(ContextDict& pairs, const std::string& a, const std::string& b, int stamp) {
  std::vector<unsigned short> x = utf16(a), y = utf16(b);
  pairs.AddWordPair(x.data(), (int)x.size(), y.data(), (int)y.size(), stamp);
}

void learnTriple(WordTripleDict& triples, const std::string& a, const std::string& b,
                 const std::string& c, int stamp) {
  std::vector<unsigned short> x = utf16(a), y = utf16(b), z = utf16(c);
  ASSERT_TRUE(triples.learn(x.data(), (int)x.size(), y.data(), (int)y.size(), z.data(),
                            (int)z.size(), stamp));
}

// A strip over a compiled list, with pairs and triples in memory only.
struct Strip {
  explicit Strip(const std::string& list)
      : image(compileList(list)),
        main(image.data(), 1, 1, (int)image.size()),
        pairs(1, 1) {
    words.build(image.data(), (int)image.size());
    strip.reset(new SuggestionStrip(&main, &words, StripWeights::fitted()));
  }
  // Ranks positions (each: the key pressed, then its nearby keys) into a
  // map of word to (score, source), checking that no word comes twice.
  std::map<std::string, std::pair<int, int>> rank(const std::vector<std::string>& positions,
                                                  int maxOut, std::vector<std::string>* order) {
    const int width = 2;
    std::vector<int> codes(positions.size() * width, 0);
    for (size_t p = 0; p < positions.size(); p++) {
      std::vector<unsigned short> keys = utf16(positions[p]);
      for (size_t a = 0; a < keys.size() && a < (size_t)width; a++) codes[p * width + a] = keys[a];
    }
    int n = strip->rank(codes.data(), (int)positions.size(), width, maxOut);
    std::map<std::string, std::pair<int, int>> out;
    for (int i = 0; i < n; i++) {
      const kestarinconime::StripCandidate& c = strip->candidate(i);
      const std::string w = utf8(c.word, c.length);
      EXPECT_EQ(out.count(w), 0u) << w << " comes twice";
      out[w] = {c.score, c.source};
      if (order != nullptr) order->push_back(w);
    }
    return out;
  }
  std::vector<unsigned char> image;
  StaticWordDictionary main;
  ImageWords words;
  ContextDict pairs;
  WordTripleDict triples;
  std::unique_ptr<SuggestionStrip> strip;
};

// After "q p", typed a then b (x beside it). abc: the main dictionary,
// three pairs and two recent words; abd: the dictionary, a pair and two
// triples, whose later stamp counts; abf: a pair, not stored, with a stamp
// after now, and a recent word that began a sentence (no weight here, in
// the middle of one); axe: through the nearby x; aab: an edit (a letter
// left out); ab: the typed word, not stored. zz, learned too, does not
// begin with the keys but counts in the totals.
TEST(StripScoreTest, EveryWordScoresAsTheFormulaWithAllItsEvidence) {
  LogCapture log;  // the unloaded dictionaries log their learning
  Strip s("abc\t200\nabd\t100\naxe\t150\naab\t120\nzz\t50\n");
  for (int stamp : {3, 4, 5}) learnPair(s.pairs, "p", "abc", stamp);
  learnPair(s.pairs, "p", "abd", 3);
  learnPair(s.pairs, "p", "abf", 12);
  learnPair(s.pairs, "p", "zz", 1);
  learnPair(s.pairs, "p", "zz", 2);
  learnTriple(s.triples, "q", "p", "abd", 6);
  learnTriple(s.triples, "q", "p", "abd", 7);
  learnTriple(s.triples, "q", "p", "zz", 1);
  for (const char* w : {"abc", "abc", "abd", "zz"}) {
    std::vector<unsigned short> u = utf16(w);
    s.strip->rememberWord(u.data(), (int)u.size(), false);
  }
  // A sentence begun with abf: a recent word, and a recent start, which
  // counts at sentence starts only.
  std::vector<unsigned short> abf = utf16("abf");
  s.strip->rememberWord(abf.data(), 3, true);
  std::vector<unsigned short> q = utf16("q"), p = utf16("p");
  const int now = 10;
  s.strip->setContext(&s.pairs, &s.triples, q.data(), 1, p.data(), 1, now);

  const std::map<std::string, Evidence> evidence = {
      {"abc", {200, 3, 0, 2, 5, 0, 0, kestarinconime::kStripNextWord}},
      {"abd", {100, 1, 2, 1, 7, 0, 0, kestarinconime::kStripNextWord}},
      {"abf", {0, 1, 0, 1, 12, 0, 0, kestarinconime::kStripNextWord}},
      {"axe", {150, 0, 0, 0, kNone, 1, 0, kestarinconime::kStripCorrection}},
      {"aab", {120, 0, 0, 0, kNone, 0, 1, kestarinconime::kStripCorrection}},
      {"ab", {0, 0, 0, 0, kNone, 0, 0, kestarinconime::kStripTyped}},
  };
  std::vector<std::string> order;
  auto got = s.rank({"a", "bx"}, 16, &order);
  ASSERT_EQ(got.size(), evidence.size());
  for (const auto& e : evidence) {
    SCOPED_TRACE(e.first);
    ASSERT_EQ(got.count(e.first), 1u);
    // T2 7 over 4 followers, T3 3 over 2, R 5.
    EXPECT_NEAR(got[e.first].first,
                expectedScore(s.strip->weights(), e.second, (int)e.first.size(), 2, 7, 4, 3, 2,
                              5, now),
                1);
    EXPECT_EQ(got[e.first].second, e.second.source);
  }
  // The best few are the first of the whole ranking, in its order.
  for (int maxOut = 1; maxOut <= (int)order.size(); maxOut++) {
    std::vector<std::string> few;
    s.rank({"a", "bx"}, maxOut, &few);
    EXPECT_EQ(few, std::vector<std::string>(order.begin(), order.begin() + maxOut)) << maxOut;
  }
}

// Two words of equal evidence score alike and keep the order in which the
// main dictionary gave them.
TEST(StripScoreTest, EqualScoresKeepTheMainDictionarysOrder) {
  for (const char* list : {"cat\t100\ncar\t100\n", "car\t100\ncat\t100\n"}) {
    Strip s(list);
    s.strip->setContext(nullptr, nullptr, nullptr, 0, nullptr, 0, 1);
    std::vector<std::string> order;
    auto got = s.rank({"c"}, 16, &order);
    std::vector<Suggestion> main = suggest(&s.main, keys("c"));
    ASSERT_EQ(main.size(), 2u);
    ASSERT_EQ(order.size(), 3u);  // and c, typed
    EXPECT_EQ(got[order[0]].first, got[order[1]].first);
    EXPECT_EQ(order[0], main[0].word) << list;
    EXPECT_EQ(order[1], main[1].word) << list;
  }
}

// Without context or recent words: the edits of the correction search each
// cost their penalty (a letter left out and a key too many: two edits); a word
// the main search reached through a nearby key that the correction search
// scores higher with an edit keeps no edit (aab: a, a beside b, then b is
// a completion; a, a left out, b a full word scores more there); a stored
// apostrophe is passed over as the searches pass it.
TEST(StripScoreTest, EditsNearbyKeysAndApostrophesWithoutContext) {
  struct Case {
    const char* list;
    std::vector<std::string> typed;
    const char* word;
    Evidence evidence;
  } cases[] = {
      {"abcdefghijkl\t100\n",
       {"a", "c", "d", "e", "f", "g", "h", "i", "j", "k", "x", "l"},
       "abcdefghijkl",
       {100, 0, 0, 0, kNone, 0, 2, kestarinconime::kStripCorrection}},
      {"aab\t100\n",
       {"a", "ba"},
       "aab",
       {100, 0, 0, 0, kNone, 1, 0, kestarinconime::kStripCorrection}},
      {"o'clock\t100\n",
       {"o", "c"},
       "o'clock",
       {100, 0, 0, 0, kNone, 0, 0, kestarinconime::kStripCompletion}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Strip s(c.list);
    s.strip->setContext(nullptr, nullptr, nullptr, 0, nullptr, 0, 1);
    auto got = s.rank(c.typed, 16, nullptr);
    ASSERT_EQ(got.count(c.word), 1u);
    EXPECT_NEAR(got[c.word].first,
                expectedScore(s.strip->weights(), c.evidence, (int)utf16(c.word).size(),
                              (int)c.typed.size(), 0, 0, 0, 0, 0, 1),
                1);
    EXPECT_EQ(got[c.word].second, c.evidence.source);
  }
}

// However many are asked for, at most kMaxCandidates (16) words.
TEST(StripScoreTest, AtMostSixteenWords) {
  std::string list;
  for (int i = 0; i < 30; i++)
    list += "w" + std::string(1, (char)('a' + i % 26)) + std::to_string(i) + "\t100\n";
  Strip s(list);
  s.strip->setContext(nullptr, nullptr, nullptr, 0, nullptr, 0, 1);
  EXPECT_EQ(s.rank({"w"}, 100, nullptr).size(), 16u);
}

// A word and a longer one it begins are two words: the typed ab and the
// completion abhfn, which fall on the same slot of the strip's word index
// (so the typed word's probe meets the completion first).
TEST(StripScoreTest, AWordAndALongerOneItBeginsStayApart) {
  Strip s("abhfn\t100\n");
  s.strip->setContext(nullptr, nullptr, nullptr, 0, nullptr, 0, 1);
  auto got = s.rank({"a", "b"}, 16, nullptr);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got["ab"].second, kestarinconime::kStripTyped);
  EXPECT_EQ(got["abhfn"].second, kestarinconime::kStripCompletion);
}

// At a sentence start the triple level mixes the learned first words with
// the session's recent starts (newest weighing 1, each older one
// startDecay times the one after it), at the share startWeight while
// nothing has moved it. Starts abd, zz, abc (newest last), remembered before
// any context, so the share has not moved.
TEST(StripScoreTest, AtASentenceStartTheRecentStartsShareTheTripleLevel) {
  LogCapture log;
  Strip s("abc\t200\nabd\t100\nzz\t50\n");
  for (int stamp : {1, 2, 3}) learnTriple(s.triples, "", "", "abc", stamp);
  learnTriple(s.triples, "", "", "zz", 4);
  for (const char* w : {"abd", "zz", "abc"}) {
    std::vector<unsigned short> u = utf16(w);
    s.strip->rememberWord(u.data(), (int)u.size(), true);
  }
  const int now = 10;
  s.strip->setContext(nullptr, &s.triples, nullptr, 0, nullptr, 0, now);
  const StripWeights& w = s.strip->weights();
  const double d = w.startDecay;
  const std::map<std::string, Evidence> evidence = {
      {"abc", {200, 0, 3, 1, 3, 0, 0, kestarinconime::kStripNextWord, 1}},
      {"abd", {100, 0, 0, 1, kNone, 0, 0, kestarinconime::kStripCompletion, d * d}},
      {"ab", {0, 0, 0, 0, kNone, 0, 0, kestarinconime::kStripTyped}},
  };
  auto got = s.rank({"a", "b"}, 16, nullptr);
  ASSERT_EQ(got.size(), evidence.size());
  for (const auto& e : evidence) {
    SCOPED_TRACE(e.first);
    ASSERT_EQ(got.count(e.first), 1u);
    // T3 4 over 2 first words, R 3, S 1 + d + d^2.
    EXPECT_NEAR(got[e.first].first,
                expectedScore(w, e.second, (int)e.first.size(), 2, 0, 0, 4, 2, 3, now,
                              1 + d + d * d, w.startWeight),
                1);
    EXPECT_EQ(got[e.first].second, e.second.source);
  }
}

}  // namespace
}  // namespace kestarin_test
