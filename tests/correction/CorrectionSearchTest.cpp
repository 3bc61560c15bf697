// SPDX-License-Identifier: Apache-2.0
// The correction search against a literal model: for every word of the
// list, the best of all ways to line it up with the typed keys (matches by
// the key pressed or a nearby key, letters left out, keys skipped, pairs
// exchanged, a completion after the typed keys), worked out by brute force
// over the word list; then the ranking. Random dictionaries and typed words
// made from their words with random edits; the counts at the end keep the
// cases from passing without edits, full buffers or second edits.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "DictionaryFixtures.h"
#include "correction/CorrectionSearch.h"
#include "dictionary/DictionaryCompiler.h"
#include "dictionary/StaticWordDictionary.h"
#include "text/UnicodeHelper.h"
#include "text/Utf8.h"

namespace {

using kestarinconime::CorrectionSearch;
using kestarinconime::DictionaryCompiler;
using kestarinconime::StaticWordDictionary;
using kestarinconime::UnicodeHelper;
typedef std::vector<unsigned short> Word;

struct ListWord {
  Word word;  // UTF-16
  int frequency;
};

// One result of a search: the word (UTF-16), its score and edit mask.
struct Result {
  Word word;
  int score;
  int mask;
};

// The rules, literally. Positions are matched by their codes (the list ends
// at maxAlternatives codes or the first code of 0 or less; where an edit is
// allowed, by the key pressed and the letters that fold with it), the key
// pressed weighing the typed-letter multiplier; states (letters used, keys used,
// edits) keep the best product and every edit mask that reaches it.
class Model {
 public:
  Model(std::vector<ListWord> list, int typedLetter, int fullWord)
      : m_list(std::move(list)),
        m_typedLetter(typedLetter < 1 ? 1 : typedLetter),
        m_fullWord(fullWord < 1 ? 1 : fullWord) {}

  // Every word with a positive score, best first (then shorter first), each
  // with the masks of its best alignments. codes as the caller gives them.
  std::vector<std::pair<Result, std::set<int>>> run(std::vector<int> codes, int n, int width,
                                                    int maxWordLength) {
    UnicodeHelper helper;
    helper.ConvertUnicodeTo1256_2B(codes.data(), n * width);
    bool capital = n > 0 && codes[0] >= 'A' && codes[0] <= 'Z';
    if (capital) codes[0] = helper.toLowerCase((unsigned short)codes[0]);
    m_codes = codes;
    m_n = n;
    m_width = width;
    const int maxEdits = n >= kestarinconime::kTwoEditLength ? 2
                         : n >= kestarinconime::kOneEditLength ? 1 : 0;
    const int maxDepth = 20 * n > 127 ? 127 : 20 * n;
    // Scores are shifted right until the best the search could give fits an int.
    long long most = m_fullWord * 255LL * kestarinconime::kUneditedScale;
    for (int p = 0; p < n; p++) most *= m_typedLetter;
    int shift = 0;
    while ((most >> shift) > 0x7FFFFFFF) shift++;
    std::vector<std::pair<Result, std::set<int>>> out;
    for (const ListWord& entry : m_list) {
      Word w = entry.word;
      helper.ConvertUnicodeTo1256_2B(w.data(), (int)w.size());
      const int length = (int)w.size();
      if (length > maxDepth + 1 || length >= maxWordLength) continue;
      // Without an edit a position matches by all its codes; the walks
      // that may edit match by the key pressed and its folded letters.
      Best best;
      for (int p = 0; p <= maxEdits; p++) {
        Best b = align(w, p, p == 0);
        best.merge(b.value, b.masks, 0);
      }
      // A capital first key raises the first letter of what is returned.
      if (capital) w[0] = helper.toUpperCaseCodePage(w[0]);
      if (length == n) {
        int k = 0;
        while (k < n && w[k] == codes[(size_t)k * width]) k++;
        if (k == n) continue;  // the typed keys themselves
      }
      long long score = ((long long)best.value * entry.frequency) >> shift;
      if (score <= 0) continue;
      helper.Convert1256_2BToUnicode(w.data(), (int)w.size());
      out.push_back({{w, (int)score, 0}, best.masks});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      if (a.first.score != b.first.score) return a.first.score > b.first.score;
      return a.first.word.size() < b.first.word.size();
    });
    return out;
  }

 private:
  struct Best {
    long long value = 0;
    std::set<int> masks;
    void merge(long long v, const std::set<int>& from, int bit) {
      if (v <= 0 || v < value) return;
      if (v > value) {
        value = v;
        masks.clear();
      }
      for (int m : from) masks.insert(m | bit);
    }
  };

  long long weight(int i, int c) const {
    const int* p = &m_codes[(size_t)i * m_width];
    if (p[0] > 0 && p[0] == c) return m_typedLetter;
    if (!m_allCodes) return p[0] > 0 && folds(p[0], c) ? 1 : 0;
    for (int j = 1; j < m_width && p[j] > 0; j++) {
      if (p[j] == c) return 1;
    }
    return 0;
  }
  // Whether a and b (code page) are two letters written for each other.
  static bool folds(int a, int b) {
    static const std::vector<std::vector<int>> groups = {
        {0x0627, 0x0623, 0x0625, 0x0622}, {0x0647, 0x0629}, {0x064A, 0x0649}};
    UnicodeHelper helper;
    for (const auto& group : groups) {
      bool hasA = false, hasB = false;
      for (int letter : group) {
        hasA |= helper.UnicodeToAnsi1256(letter) == a;
        hasB |= helper.UnicodeToAnsi1256(letter) == b;
      }
      if (hasA && hasB) return true;
    }
    return false;
  }
  int first(int i) const { return m_codes[(size_t)i * m_width]; }

  // The best product for the stored word w, in the code page.
  Best align(const Word& w, int maxEdits, bool allCodes) {
    m_allCodes = allCodes;
    const int L = (int)w.size();
    const int n = m_n;
    // state[k][i][e]
    std::vector<Best> state((size_t)(L + 1) * (n + 1) * 3);
    auto at = [&](int k, int i, int e) -> Best& {
      return state[((size_t)k * (n + 1) + i) * 3 + e];
    };
    at(0, 0, 0).value = kestarinconime::kUneditedScale;
    at(0, 0, 0).masks = {0};
    auto cost = [](long long v, int kind) {
      return v * kestarinconime::kEditCost[kind == kestarinconime::kEditOmitted   ? 0
                                           : kind == kestarinconime::kEditDoubled ? 1
                                           : kind == kestarinconime::kEditExtra   ? 2
                                                                                  : 3] /
             16;
    };
    Best result;
    for (int k = 0; k <= L; k++) {
      for (int i = 0; i <= n; i++) {
        for (int e = 0; e <= maxEdits; e++) {
          const Best& s = at(k, i, e);
          if (s.value <= 0) continue;
          if (i == n) {
            // Every typed key used: the word ends here (full-word
            // multiplier) or completes (the completion's share).
            result.merge(
                k == L ? s.value * m_fullWord : s.value * kestarinconime::kCompletionCost / 16,
                s.masks, 0);
            continue;
          }
          // An apostrophe not typed is passed over: it takes no key and no edit.
          const bool passed = k < L && w[k] == '\'' && first(i) != '\'';
          if (passed) at(k + 1, i, e).merge(s.value, s.masks, 0);
          const bool letter = k < L && !passed;
          if (letter && weight(i, w[k]) > 0)
            at(k + 1, i + 1, e).merge(s.value * weight(i, w[k]), s.masks, 0);
          if (e == maxEdits) continue;
          if (letter)
            at(k + 1, i, e + 1)
                .merge(cost(s.value, kestarinconime::kEditOmitted), s.masks,
                       kestarinconime::kEditOmitted);
          // An exchange: the two keys pressed, in the other order.
          if (letter && k + 1 < L && i + 1 < n && first(i + 1) > 0 && first(i + 1) == w[k] &&
              first(i) > 0 && first(i) == w[k + 1]) {
            at(k + 2, i + 2, e + 1)
                .merge(cost(s.value * m_typedLetter * m_typedLetter, kestarinconime::kEditSwapped),
                       s.masks, kestarinconime::kEditSwapped);
          }
          int kind = i > 0 && first(i) == first(i - 1) ? kestarinconime::kEditDoubled
                                                       : kestarinconime::kEditExtra;
          at(k, i + 1, e + 1).merge(cost(s.value, kind), s.masks, kind);
        }
      }
    }
    return result;
  }

  std::vector<ListWord> m_list;
  long long m_typedLetter;
  long long m_fullWord;
  std::vector<int> m_codes;
  int m_n = 0;
  int m_width = 1;
  bool m_allCodes = true;
};

// Letters of the random words: Arabic letters, Latin letters, the
// apostrophe and a character the image escapes; few, so that words share
// their beginnings and edits meet other words.
const unsigned short kLetters[] = {0x0643, 0x062A, 0x0627, 0x0623, 0x0647, 0x0629, 'a',
                                   'b',    'c',    'd',    '\'',   0x0100};
const int kLetterCount = sizeof kLetters / sizeof kLetters[0];

std::vector<ListWord> randomList(std::mt19937* random, int wanted) {
  std::set<Word> seen;
  std::vector<ListWord> list;
  while ((int)list.size() < wanted) {
    Word word(1 + (*random)() % 11);
    for (unsigned short& c : word) c = kLetters[(*random)() % kLetterCount];
    if (!seen.insert(word).second) continue;
    list.push_back({word, (int)((*random)() % 256)});
  }
  return list;
}

std::vector<unsigned char> compile(const std::vector<ListWord>& list) {
  DictionaryCompiler compiler;
  std::string error;
  int line = 1;
  for (const ListWord& w : list) {
    if (!compiler.addWord(w.word, w.frequency, line++, &error)) ADD_FAILURE() << error;
  }
  std::vector<unsigned char> image;
  if (!compiler.compile(&image, &error)) ADD_FAILURE() << error;
  return image;
}

// A list word with up to two random edits of the four kinds.
Word typedFrom(const Word& word, std::mt19937* random) {
  Word typed = word;
  int edits = (int)((*random)() % 3);
  for (int e = 0; e < edits && !typed.empty(); e++) {
    size_t at = (*random)() % typed.size();
    switch ((*random)() % 4) {
      case 0:
        if (typed.size() > 1) typed.erase(typed.begin() + (long)at);
        break;
      case 1:
        typed.insert(typed.begin() + (long)at, typed[at]);
        break;
      case 2:
        typed.insert(typed.begin() + (long)at, kLetters[(*random)() % kLetterCount]);
        break;
      default:
        if (at + 1 < typed.size()) std::swap(typed[at], typed[at + 1]);
    }
  }
  return typed;
}

struct Outcome {
  int count;
  std::vector<int> scores;
  std::vector<int> masks;
  std::vector<unsigned short> words;
  std::vector<int> codes;
  long long work;  // the search's workDone()
};

Outcome correct(StaticWordDictionary* dictionary, std::vector<int> codes, int n, int width,
                int maxWords, int maxWordLength) {
  Outcome out;
  out.scores.assign((size_t)maxWords, 77);
  out.masks.assign((size_t)maxWords, 77);
  out.words.assign((size_t)maxWords * maxWordLength, 0x5555);
  CorrectionSearch search(dictionary);
  out.count = search.getCorrections(codes.data(), n, out.words.data(), out.scores.data(),
                                    out.masks.data(), maxWordLength, maxWords, width);
  out.codes = codes;
  out.work = search.workDone();
  return out;
}

Word slotWord(const Outcome& out, int k, int maxWordLength) {
  const unsigned short* slot = &out.words[(size_t)k * maxWordLength];
  int length = 0;
  while (length < maxWordLength && slot[length] != 0) length++;
  return Word(slot, slot + length);
}

TEST(CorrectionSearchTest, RandomSearchesMatchTheModel) {
  std::mt19937 random(20261225);
  int searches = 0, full = 0, withEdits = 0, twoEdits = 0;
  std::map<int, int> kinds;
  for (int round = 0; round < 80; round++) {
    std::vector<ListWord> list = randomList(&random, 20 + (int)(random() % 300));
    std::vector<unsigned char> image = compile(list);
    ASSERT_FALSE(image.empty());
    const int typedLetter = 1 + (int)(random() % 3);
    const int fullWord = 1 + (int)(random() % 3);
    StaticWordDictionary sorted(image.data(), typedLetter, fullWord, (int)image.size());
    StaticWordDictionary unchecked(image.data(), typedLetter, fullWord, (int)image.size());
    StaticWordDictionary unsorted(image.data(), typedLetter, fullWord, (int)image.size());
    ASSERT_TRUE(sorted.imageCheck.passed && sorted.imageCheck.sortedByBest);
    unchecked.imageCheck.passed = false;
    unsorted.imageCheck.sortedByBest = false;
    Model model(list, typedLetter, fullWord);

    for (int s = 0; s < 40; s++) {
      // A third of the searches start from a long word, where two edits are allowed.
      const Word* source = &list[random() % list.size()].word;
      const bool wantLong = random() % 3 == 0;
      for (int tries = 0; wantLong && source->size() < 10 && tries < 50; tries++) {
        source = &list[random() % list.size()].word;
      }
      Word typed = typedFrom(*source, &random);
      const int n = random() % 10 == 0 ? (int)(random() % 2) : (int)typed.size();
      const int width = 1 + (int)(random() % 6);
      const int maxWords = random() % 8 == 0 ? 127 : 1 + (int)(random() % 12);
      const int maxWordLength = 4 + (int)(random() % 9);
      std::vector<int> codes((size_t)n * width + 1, 0);
      for (int p = 0; p < n; p++) {
        codes[(size_t)p * width] = typed[p];
        for (int j = 1; j < width; j++) {
          int draw = (int)(random() % (kLetterCount + 2));
          codes[(size_t)p * width + j] = draw < kLetterCount ? kLetters[draw] : 0;
        }
      }
      if (n > 0 && random() % 10 == 0) codes[0] = 'A' + (int)(random() % 4);

      Outcome got = correct(&sorted, codes, n, width, maxWords, maxWordLength);
      // Leaving the entries that cannot rank changes nothing.
      Outcome walked = correct(&unchecked, codes, n, width, maxWords, maxWordLength);
      ASSERT_EQ(got.count, walked.count);
      ASSERT_EQ(got.scores, walked.scores);
      ASSERT_EQ(got.masks, walked.masks);
      ASSERT_EQ(got.words, walked.words);
      // Nor does the checked walk of an image not sorted (nothing left out),
      // and it costs the budget what the walk with every field checked costs.
      Outcome whole = correct(&unsorted, codes, n, width, maxWords, maxWordLength);
      ASSERT_EQ(whole.scores, walked.scores);
      ASSERT_EQ(whole.words, walked.words);
      ASSERT_EQ(whole.work, walked.work);

      auto expected = model.run(codes, n, width, maxWordLength);
      const int slots = maxWords > 127 ? 127 : maxWords;
      SCOPED_TRACE("round " + std::to_string(round) + " search " + std::to_string(s));
      std::map<Word, size_t> where;
      for (size_t k = 0; k < expected.size(); k++) where[expected[k].first.word] = k;
      ASSERT_EQ(got.count, std::min<int>(slots, (int)expected.size()));
      std::set<Word> returned;
      for (int k = 0; k < got.count; k++) {
        Word w = slotWord(got, k, maxWordLength);
        ASSERT_TRUE(where.count(w)) << "a word the rules do not give, slot " << k;
        const auto& e = expected[where[w]];
        EXPECT_EQ(got.scores[k], e.first.score) << "slot " << k;
        EXPECT_TRUE(e.second.count(got.masks[k])) << "slot " << k << " mask " << got.masks[k];
        if (k > 0) {
          ASSERT_LE(got.scores[k], got.scores[k - 1]);
          if (got.scores[k] == got.scores[k - 1]) {
            EXPECT_GE(w.size(), slotWord(got, k - 1, maxWordLength).size());
          }
        }
        returned.insert(w);
        if (got.masks[k] != 0) withEdits++;
        if (__builtin_popcount(got.masks[k]) == 2) twoEdits++;
        kinds[got.masks[k]]++;
      }
      // Every word ranking before the last one returned is there.
      if (got.count > 0) {
        const int last = got.scores[got.count - 1];
        const size_t lastLength = slotWord(got, got.count - 1, maxWordLength).size();
        for (const auto& e : expected) {
          if (e.first.score > last || (e.first.score == last && e.first.word.size() < lastLength)) {
            EXPECT_TRUE(returned.count(e.first.word))
                << "missing a word of score " << e.first.score;
          }
        }
      }
      for (int k = got.count; k < maxWords; k++) {
        EXPECT_EQ(got.scores[k], 0);
        EXPECT_EQ(got.masks[k], 0);
      }
      searches++;
      if (got.count == slots) full++;
    }
  }
  EXPECT_EQ(searches, 80 * 40);
  EXPECT_GT(full, 400);
  EXPECT_GT(withEdits, 1500);
  EXPECT_GT(twoEdits, 30);
  for (int kind : {kestarinconime::kEditOmitted, kestarinconime::kEditDoubled,
                   kestarinconime::kEditExtra, kestarinconime::kEditSwapped}) {
    EXPECT_GT(kinds[kind], 100) << "edit kind " << kind;
  }
}

// A shared-node lattice (40 levels of 255 entries, every entry of a level
// leading to the next) holds 255^40 paths in 50 KB, and edits multiply them
// again: the search ends at its work budget, give or take one offer, on
// the checked walk such an image gets, and keeps what it found.
TEST(CorrectionSearchTest, ASharedNodeLatticeEndsAtTheWorkBudget) {
  kestarin_test::HandImage hand;
  for (int level = 0; level < 40; level++) {
    const int next = level + 1 == 40 ? 0 : hand.offset() + 1 + 255 * 5;
    hand.node(255);
    for (int i = 0; i < 255; i++) hand.entry('a' + i % 3, true, next, 1 + i % 200);
  }
  kestarin_test::LoadedDictionary loaded(hand.bytes());
  ASSERT_FALSE(loaded.dictionary.imageCheck.passed);
  const long long budget = kestarinconime::kEntryBudgetBase +
                           kestarinconime::kEntryBudgetPerByte * (long long)loaded.image.size();
  for (int typed : {1, 2, 8, 30}) {
    std::vector<int> codes((size_t)typed * 3);
    for (size_t k = 0; k < codes.size(); k++) codes[k] = 'a' + (int)(k % 3);
    CorrectionSearch search(&loaded.dictionary);
    std::vector<int> scores(127), masks(127);
    std::vector<unsigned short> words(127 * 64);
    const int count = search.getCorrections(codes.data(), typed, words.data(), scores.data(),
                                            masks.data(), 64, 127, 3);
    EXPECT_TRUE(search.budgetSpent()) << typed << " typed";
    EXPECT_GE(search.workDone(), budget) << typed << " typed";
    EXPECT_LE(search.workDone(), budget + 8000) << typed << " typed";
    EXPECT_GT(count, 0) << typed << " typed";
  }
}

// The Arabic letters written for one another fold inside an edit as the
// keyboard's nearby keys fold them without one, and a word stored with a
// doubled letter is the typed word itself, its one-letter form a doubled
// edit. Multipliers 2 and 2: a typed key matched as pressed weighs 2, a
// folded letter 1; an edit leaves 96 of the unedited 256, a completion
// three quarters.
TEST(CorrectionSearchTest, ArabicFoldsAndDoubledLetters) {
  kestarin_test::LoadedDictionary loaded(kestarin_test::compileList(
      "\u0623\u0645\u0644\t100\n"                      // أمل
      "\u0645\u062F\t100\n\u0645\u062F\u062F\t50\n"    // مد, مدد
      "\u0645\u062F\u0631\u0633\u0629\t120\n"));       // مدرسة
  struct Case {
    const char* what;
    std::vector<int> typed;  // one key a position, no nearby keys
    std::vector<Result> expected;
  } cases[] = {
      {"alef for hamza alef, and a letter typed twice",
       {0x0627, 0x0645, 0x0644, 0x0644},
       {{{0x0623, 0x0645, 0x0644}, 2 * 1 * 2 * 2 * 100 * 96, kestarinconime::kEditDoubled}}},
      {"a stored doubled letter is the typed word; its short form is a doubled edit",
       {0x0645, 0x062F, 0x062F},
       {{{0x0645, 0x062F}, 2 * 2 * 2 * 100 * 96, kestarinconime::kEditDoubled},
        // and completions after the skipped key
        {{0x0645, 0x062F, 0x0631, 0x0633, 0x0629},
         2 * 2 * 120 * 96 * 3 / 4,
         kestarinconime::kEditDoubled}}},
      {"heh for teh marbuta, and a letter left out",
       {0x0645, 0x062F, 0x0633, 0x0647},
       {{{0x0645, 0x062F, 0x0631, 0x0633, 0x0629},
         2 * 2 * 2 * 2 * 1 * 120 * 96,
         kestarinconime::kEditOmitted}}},
  };
  for (const Case& c : cases) {
    Outcome out = correct(&loaded.dictionary, c.typed, (int)c.typed.size(), 1, 8, 16);
    std::vector<Result> got;
    for (int k = 0; k < out.count; k++) {
      got.push_back({slotWord(out, k, 16), out.scores[k], out.masks[k]});
    }
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t k = 0; k < got.size(); k++) {
      EXPECT_EQ(got[k].word, c.expected[k].word) << c.what;
      EXPECT_EQ(got[k].score, c.expected[k].score) << c.what;
      EXPECT_EQ(got[k].mask, c.expected[k].mask) << c.what;
    }
  }
}

// Searches of a few words each, one rule a case, scores worked out by hand
// (multipliers 2 and 2: a key matched as pressed weighs 2, a folded letter
// 1; an edit leaves 6/16, a completion 12/16, a full word doubles).
std::vector<Result> corrections(const std::string& list, const std::vector<int>& typed,
                                int fullWord) {
  kestarin_test::LoadedDictionary loaded(kestarin_test::compileList(list), 2, fullWord);
  Outcome out = correct(&loaded.dictionary, typed, (int)typed.size(), 1, 8, 16);
  std::vector<Result> got;
  for (int k = 0; k < out.count; k++)
    got.push_back({slotWord(out, k, 16), out.scores[k], out.masks[k]});
  return got;
}

Word unitsOf(const std::string& utf8) {
  Word units;
  kestarinconime::utf8ToUtf16(utf8.data(), utf8.size(), &units);
  return units;
}

std::vector<int> codesOf(const std::string& utf8) {
  Word u = unitsOf(utf8);
  return std::vector<int>(u.begin(), u.end());
}

TEST(CorrectionSearchTest, EachRuleOnItsOwn) {
  const int omitted = kestarinconime::kEditOmitted, doubled = kestarinconime::kEditDoubled,
            extra = kestarinconime::kEditExtra, swapped = kestarinconime::kEditSwapped;
  const std::string alef = "\u0627", lam = "\u0644", meem = "\u0645", yeh = "\u064A";
  const std::string heh = "\u0647", seen = "\u0633", ain = "\u0639";
  struct Case {
    const char* what;
    std::string list;
    std::string typed;  // one key a position
    std::vector<Result> expected;
    int fullWord = 2;
  } cases[] = {
      {"a capital Z is looked up small and raised",
       "zoo\t10\n",
       "Zo",
       {{unitsOf("Zoo"), 2 * 2 * 256 * 12 / 16 * 10, 0}}},
      {"two typed keys allow one edit",
       "abc\t10\n",
       "ac",
       {{unitsOf("abc"), 2 * 2 * 2 * 96 * 10, omitted}}},
      {"ten typed keys allow two edits",
       "abcdefghijkl\t10\n",
       "acdefghijl",
       {{unitsOf("abcdefghijkl"), 1024 * 2 * 36 * 10, omitted}}},
      {"nine allow one", "abcdefghijk\t10\n", "acdefghik", {}},
      // The last letter left out and the last key skipped: a full word of
      // two edits, which a full-word multiplier of 3 ranks above the
      // completion after skipping the key (6/16 x 3 > 12/16); with 2 they
      // tie and the alignment of one edit, found first, is kept.
      {"the last key skipped after the last letter left out",
       "abcdefghijk\t10\n",
       "abcdefghijx",
       {{unitsOf("abcdefghijk"), 1024 * 36 * 3 * 10, omitted | extra}},
       3},
      {"and its tie with the completion",
       "abcdefghijk\t10\n",
       "abcdefghijx",
       {{unitsOf("abcdefghijk"), 1024 * 96 * 12 / 16 * 10, extra}}},
      {"an exchanged pair",
       "abc\t10\n",
       "bac",
       {{unitsOf("abc"), 2 * 2 * 2 * 2 * 96 * 10, swapped}}},
      {"a key too many", "abc\t10\n", "abxc", {{unitsOf("abc"), 2 * 2 * 2 * 2 * 96 * 10, extra}}},
      {"a first key too many is no doubled key",
       "abc\t10\n",
       "xabc",
       {{unitsOf("abc"), 2 * 2 * 2 * 2 * 96 * 10, extra}}},
      {"a key typed twice",
       "abc\t10\n",
       "abbc",
       {{unitsOf("abc"), 2 * 2 * 2 * 2 * 96 * 10, doubled}}},
      // After an edit the alef forms fold with one another, heh with teh
      // marbuta only, yeh with alef maksura.
      {"alef for alef madda",
       "\u0622" + meem + lam + "\t100\n",
       alef + meem + lam + lam,
       {{unitsOf("\u0622" + meem + lam), 1 * 2 * 2 * 2 * 96 * 100, doubled}}},
      {"alef for alef with hamza below",
       "\u0625" + meem + lam + "\t100\n",
       alef + meem + lam + lam,
       {{unitsOf("\u0625" + meem + lam), 1 * 2 * 2 * 2 * 96 * 100, doubled}}},
      {"yeh for alef maksura",
       ain + lam + "\u0649\t100\n",
       ain + lam + yeh + yeh,
       {{unitsOf(ain + lam + "\u0649"), 2 * 2 * 1 * 2 * 96 * 100, doubled}}},
      {"heh for teh marbuta, not for alef maksura",
       seen + meem + "\u0629\t100\n" + seen + meem + "\u0649\t50\n",
       seen + meem + heh + heh,
       {{unitsOf(seen + meem + "\u0629"), 2 * 2 * 1 * 2 * 96 * 100, doubled}}},
  };
  for (const Case& c : cases) {
    std::vector<Result> got = corrections(c.list, codesOf(c.typed), c.fullWord);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t k = 0; k < got.size(); k++) {
      EXPECT_EQ(got[k].word, c.expected[k].word) << c.what;
      EXPECT_EQ(got[k].score, c.expected[k].score) << c.what;
      EXPECT_EQ(got[k].mask, c.expected[k].mask) << c.what;
    }
  }
}

// The walk goes 20 letters deep per typed key, at most 127: the longest
// word a search of t keys can return has min(20t, 127) + 1 letters, also
// when apostrophes passed over take the depth before a typed key, and an
// exchanged pair ends within it. Each search on the walk that prunes and on
// the walk that checks every field.
TEST(CorrectionSearchTest, TheDepthBoundAtEveryTypedLength) {
  struct Expected {
    std::string typed;
    Result fits;          // returned
    std::string tooLong;  // a letter longer, not returned ("" when none can be)
  };
  std::string list;
  std::vector<Expected> expected;
  for (int t : {1, 2, 4, 6, 7}) {
    const int longest = std::min(20 * t, 127) + 1;
    const std::string typed(t, (char)('a' + t));
    const std::string fits = typed + std::string(longest - t, 'y');
    const std::string tooLong = longest < 128 ? typed + std::string(longest + 1 - t, 'z') : "";
    list += fits + "\t3\n";
    if (!tooLong.empty()) list += tooLong + "\t9\n";
    expected.push_back({typed, {unitsOf(fits), (256 << t) * 12 / 16 * 3, 0}, tooLong});
  }
  const std::string twenty(20, '\''), thirtyNine(39, '\'');
  list += twenty + "q\t3\n" + twenty + "'q\t9\n" + thirtyNine + "sr\t3\n" + thirtyNine + "'sr\t9\n";
  expected.push_back({"q", {unitsOf(twenty + "q"), 256 * 2 * 2 * 3, 0}, twenty + "'q"});
  expected.push_back(
      {"rs",
       {unitsOf(thirtyNine + "sr"), 256 * 2 * 2 * 6 / 16 * 2 * 3, kestarinconime::kEditSwapped},
       thirtyNine + "'sr"});
  for (bool checked : {true, false}) {
    kestarin_test::LoadedDictionary loaded(kestarin_test::compileList(list));
    ASSERT_TRUE(loaded.dictionary.imageCheck.passed);
    loaded.dictionary.imageCheck.passed = checked;
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.typed + (checked ? ", pruned" : ", every field checked"));
      Outcome out = correct(&loaded.dictionary, codesOf(e.typed), (int)e.typed.size(), 1, 8, 160);
      bool found = false;
      for (int k = 0; k < out.count; k++) {
        const Word w = slotWord(out, k, 160);
        EXPECT_NE(w, unitsOf(e.tooLong));
        if (w != e.fits.word) continue;
        found = true;
        EXPECT_EQ(out.scores[k], e.fits.score);
        EXPECT_EQ(out.masks[k], e.fits.mask);
      }
      EXPECT_TRUE(found);
    }
  }
}

// An image that passed the check but is not sorted by best frequency (the
// compiler always sorts; a hand-made one need not be): the walk must not
// leave an entry because the first word below it cannot rank. Root a;
// below it b (5) and c; below c, e (1) before d (200). One slot: a c d.
TEST(CorrectionSearchTest, AnImageNotSortedIsWalkedWhole) {
  kestarin_test::HandImage hand;
  hand.node(1);
  hand.entry('a', false, 5);
  hand.node(2);                // at 5
  hand.entry('b', true, 0, 5);
  hand.entry('c', false, 15);
  hand.node(2);                // at 15
  hand.entry('e', true, 0, 1);
  hand.entry('d', true, 0, 200);
  kestarin_test::LoadedDictionary loaded(hand.bytes());
  ASSERT_TRUE(loaded.dictionary.imageCheck.passed);
  ASSERT_FALSE(loaded.dictionary.imageCheck.sortedByBest);
  Outcome out = correct(&loaded.dictionary, {'a'}, 1, 1, 1, 16);
  ASSERT_EQ(out.count, 1);
  EXPECT_EQ(slotWord(out, 0, 16), unitsOf("acd"));
  EXPECT_EQ(out.scores[0], 256 * 2 * 12 / 16 * 200);
}

// Room for 200 words, of which the buffer uses the most it holds, 127, and
// 150 completions of one key (few enough for the work budget) that the walk
// meets most frequent first: the walk that leaves what cannot rank fills
// every slot, the last with the 127th word, as the walk without it does.
TEST(CorrectionSearchTest, EveryOneOfTheMostSlotsIsFilled) {
  std::string list;
  for (int i = 0; i < 150; i++) {
    list += std::string("a") + (char)('b' + i / 15) + (char)('b' + i % 15) + "\t" +
            std::to_string(250 - i) + "\n";
  }
  kestarin_test::LoadedDictionary sorted(kestarin_test::compileList(list));
  kestarin_test::LoadedDictionary walked(kestarin_test::compileList(list));
  ASSERT_TRUE(sorted.dictionary.imageCheck.sortedByBest);
  walked.dictionary.imageCheck.passed = false;
  Outcome got = correct(&sorted.dictionary, {'a'}, 1, 1, 200, 8);
  Outcome expected = correct(&walked.dictionary, {'a'}, 1, 1, 200, 8);
  ASSERT_LT(expected.work, kestarinconime::kEntryBudgetBase);
  EXPECT_EQ(got.count, 127);
  EXPECT_EQ(got.scores, expected.scores);
  EXPECT_EQ(got.words, expected.words);
}

// Ties with the last slot may still rank: a shorter word of the same score
// takes the place of a longer one found first. One slot; "abcd" and its
// sibling "ae" both 255, met in that order (equal bests keep the image's
// order); and the same one level down, where only the first entry below
// the tie holds the word ("abcd" before "aefg"'s shorter "aef").
TEST(CorrectionSearchTest, ATieWithTheLastSlotIsWalked) {
  struct Case {
    const char* list;
    const char* expected;
  } cases[] = {
      {"abcd\t255\nae\t255\n", "ae"},
      {"abcd\t200\naef\t200\n", "aef"},
  };
  for (const Case& c : cases) {
    kestarin_test::LoadedDictionary loaded(kestarin_test::compileList(c.list));
    Outcome out = correct(&loaded.dictionary, {'a'}, 1, 1, 1, 16);
    ASSERT_EQ(out.count, 1) << c.list;
    EXPECT_EQ(slotWord(out, 0, 16), unitsOf(c.expected)) << c.list;
  }
}

// A search held across searches (the strip keeps one) uses the multipliers
// the dictionary has at each search: aab after a, then b with a beside it,
// is a completion through a nearby key (256 x 2 x 1 x 12/16) below the
// full word with an a left out (256 x 2 x 6/16 x 2 x 2) with 2 and 2, and
// above it with 1 and 1.
TEST(CorrectionSearchTest, TheMultipliersAreReadAtEachSearch) {
  kestarin_test::LoadedDictionary loaded(kestarin_test::compileList("aab\t100\n"), 1, 1);
  CorrectionSearch held(&loaded.dictionary);
  const std::vector<int> codes = {'a', 0, 'b', 'a'};
  struct Case {
    int multiplier;
    int score;
    int mask;
  } cases[] = {{1, 192 * 100, 0}, {2, 768 * 100, kestarinconime::kEditOmitted}, {1, 192 * 100, 0}};
  for (const Case& c : cases) {
    loaded.dictionary.typedLetterMultiplier = c.multiplier;
    loaded.dictionary.fullWordMultiplier = c.multiplier;
    std::vector<int> typed = codes, scores(4), masks(4);
    std::vector<unsigned short> words(4 * 16);
    ASSERT_EQ(held.getCorrections(typed.data(), 2, words.data(), scores.data(), masks.data(), 16,
                                  4, 2),
              1);
    EXPECT_EQ(scores[0], c.score) << c.multiplier;
    EXPECT_EQ(masks[0], c.mask) << c.multiplier;
  }
}

}  // namespace
