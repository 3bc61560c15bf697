// SPDX-License-Identifier: Apache-2.0
// The suggestion search against a literal model of its rules, on random
// dictionaries and random typed codes. The search decodes whole nodes
// without per-byte checks, walks completions in a loop of their own,
// refuses hopeless candidates before the duplicate test and converts only
// the held result slots; the model does none of that. Every unit of the
// result slots (also those after a word's terminating zero, which hold what
// a longer word left there), every score, the count and the converted typed
// codes must come out the same.
//
// The fast walk of a checked image (no per-byte checks, a typed position's
// scan ending at its last match, completions leaving nodes whose best word
// cannot rank) is compared with the fully checked walk on the same image,
// unit for unit: on compiled images, on hand-laid images whose entries
// stand in random order, and on the bundled Arabic dictionary.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "DictionaryFixtures.h"
#include "dictionary/DictionaryCompiler.h"
#include "dictionary/StaticWordDictionary.h"
#include "text/UnicodeHelper.h"
#include "text/Utf8.h"

namespace {

using kestarinconime::DictionaryCompiler;
using kestarinconime::StaticWordDictionary;
using kestarinconime::UnicodeHelper;

// The search as its rules read, over a well-formed image: every field
// decoded byte by byte, every candidate through the duplicate test, the
// held-word test and the slot scan, every slot converted back.
class ModelSearch {
 public:
  ModelSearch(const std::vector<unsigned char>& image, int typedLetterMultiplier,
              int fullWordMultiplier)
      : m_image(image), m_typedLetter(typedLetterMultiplier), m_fullWord(fullWordMultiplier) {}

  int run(int* codes, int typedLength, unsigned short* outWords, int* scores, int maxWordLength,
          int maxWords, int maxAlternatives) {
    m_codes = codes;
    m_typedLength = typedLength;
    m_outWords = outWords;
    m_scores = scores;
    m_maxWordLength = maxWordLength;
    m_slots = maxWords > 127 ? 127 : maxWords;
    m_maxAlternatives = maxAlternatives;
    m_firstCapital = 0;
    m_wordCount = 0;
    memset(scores, 0, sizeof(int) * maxWords);
    memset(outWords, 0, sizeof(unsigned short) * maxWords * maxWordLength);
    m_helper.ConvertUnicodeTo1256_2B(codes, typedLength * maxAlternatives);
    int maxDepth = 20 * typedLength > 127 ? 127 : 20 * typedLength;
    walk(0, 0, maxDepth, false, 1, 0);
    m_helper.Convert1256_2BToUnicode(outWords, maxWords * maxWordLength);
    return m_wordCount;
  }

 private:
  static int product(int a, int b) { return (int)((unsigned)a * (unsigned)b); }
  int byteAt(int q) const { return (m_image[q] ^ q) & 0xFF; }

  bool addWord(int length, int score, int id) {
    if (length >= m_maxWordLength) return false;
    for (int k = 0; k < m_wordCount; k++) {
      if (m_ids[k] == id) return false;
    }
    // A word held already keeps the better score: the slot it held gives way
    // to the slots above the new place, which move down one.
    for (int j = 0; j < m_wordCount; j++) {
      const unsigned short* slot = m_outWords + j * m_maxWordLength;
      if (memcmp(slot, m_word, sizeof(unsigned short) * length) != 0 || slot[length] != 0) continue;
      if (score <= m_scores[j]) return false;
      int k = 0;
      while (!(score > m_scores[k] || (score == m_scores[k] && length < wideLength(k)))) k++;
      moveDownAndPut(k, j, length, score);
      return true;
    }
    m_ids[m_wordCount] = id;
    int k = 0;
    for (; k < m_slots; k++) {
      unsigned short* slot = m_outWords + k * m_maxWordLength;
      int held = 0;
      while (slot[held] != 0) held++;
      if (score > m_scores[k] || (score == m_scores[k] && length < held)) break;
    }
    if (k == m_slots) return false;
    moveDownAndPut(k, m_slots - 1, length, score);
    if (m_wordCount < m_slots) m_wordCount++;
    return true;
  }

  // Slots k .. last-1 one down (slot last is overwritten), then the word in
  // slot k.
  void moveDownAndPut(int k, int last, int length, int score) {
    for (int m = last; m > k; m--) {
      m_scores[m] = m_scores[m - 1];
      memcpy(m_outWords + m * m_maxWordLength, m_outWords + (m - 1) * m_maxWordLength,
             sizeof(unsigned short) * m_maxWordLength);
    }
    m_scores[k] = score;
    memcpy(m_outWords + k * m_maxWordLength, m_word, sizeof(unsigned short) * length);
    m_outWords[k * m_maxWordLength + length] = 0;
  }

  int wideLength(int k) const {
    const unsigned short* slot = m_outWords + k * m_maxWordLength;
    int held = 0;
    while (slot[held] != 0) held++;
    return held;
  }

  bool sameAsTyped(int length) const {
    if (length != m_typedLength) return false;
    for (int k = 0; k < length; k++) {
      if (m_word[k] != m_codes[k * m_maxAlternatives]) return false;
    }
    return true;
  }

  void walk(int pos, int depth, int maxDepth, bool completion, int multiplier, int inputIndex) {
    if (depth > maxDepth) return;
    int n = byteAt(pos);
    int p = pos + 1;
    int* codes = nullptr;
    if (inputIndex >= m_typedLength) {
      completion = true;
    } else {
      codes = m_codes + inputIndex * m_maxAlternatives;
      if (depth == 0 && codes[0] >= 0x41 && codes[0] <= 0x5A) {
        m_firstCapital = 1;
        codes[0] = m_helper.toLowerCase((unsigned short)codes[0]);
      }
    }
    for (int i = 0; i < n; i++) {
      int c = byteAt(p++);
      if (c == 0xFF) {
        c = m_image[p] * 256 + m_image[p + 1];
        p += 2;
      }
      bool terminal = (byteAt(p) & 0x80) != 0;
      int address = (byteAt(p) & 0x3F) * 65536 + byteAt(p + 1) * 256 + byteAt(p + 2);
      p += 3;
      int f = 0;
      if (terminal) f = byteAt(p++);
      const int id = p;
      if (completion) {
        m_word[depth] = (unsigned short)c;
        if (terminal) addWord(depth + 1, product(multiplier, f), id);
        if (address != 0) walk(address, depth + 1, maxDepth, true, multiplier, inputIndex);
      } else if (c == 0x27 && codes[0] != 0x27) {
        m_word[depth] = (unsigned short)c;
        if (address != 0) walk(address, depth + 1, maxDepth, false, multiplier, inputIndex);
      } else {
        for (int j = 0; j < m_maxAlternatives && codes[j] > 0; j++) {
          if (codes[j] != c) continue;
          int weight = j == 0 ? m_typedLetter : 1;
          m_word[depth] = (inputIndex == 0 && m_firstCapital == 1)
                             ? m_helper.toUpperCaseCodePage((unsigned short)c)
                             : (unsigned short)c;
          int next = product(multiplier, weight);
          if (inputIndex + 1 == m_typedLength) {
            if (terminal && !sameAsTyped(depth + 1)) {
              addWord(depth + 1, product(product(m_fullWord, next), f), id);
            }
            if (address != 0) walk(address, depth + 1, maxDepth, true, next, inputIndex + 1);
          } else if (address != 0) {
            walk(address, depth + 1, maxDepth, false, next, inputIndex + 1);
          }
        }
      }
    }
  }

  const std::vector<unsigned char>& m_image;
  UnicodeHelper m_helper;
  int m_typedLetter;
  int m_fullWord;
  int* m_codes = nullptr;
  int m_typedLength = 0;
  unsigned short* m_outWords = nullptr;
  int* m_scores = nullptr;
  int m_maxWordLength = 0;
  int m_slots = 0;
  int m_maxAlternatives = 0;
  int m_firstCapital = 0;
  int m_wordCount = 0;
  unsigned short m_word[128] = {};
  int m_ids[128] = {};
};

// Letters of the random words: Arabic letters (stored as code page bytes),
// Latin letters, the apostrophe and one character the image escapes. Few
// letters, so that words share long prefixes and buffers fill up.
const unsigned short kLetters[] = {0x0643, 0x062A, 0x0627, 0x0628, 0x0644, 'a', 'b', 'c',
                                   '\'', 0x0100};
const int kLetterCount = sizeof kLetters / sizeof kLetters[0];

// The image of wanted distinct random words of kLetters with random
// frequencies; empty, with a failure added, if the compiler refuses.
std::vector<unsigned char> randomCompiledImage(std::mt19937* random, int wanted) {
  DictionaryCompiler compiler;
  std::set<std::vector<unsigned short>> seen;
  std::string error;
  for (int line = 1; (int)seen.size() < wanted; line++) {
    std::vector<unsigned short> word(1 + (*random)() % 9);
    for (unsigned short& c : word) c = kLetters[(*random)() % kLetterCount];
    if (!seen.insert(word).second) continue;
    if (!compiler.addWord(word, (int)((*random)() % 256), line, &error)) {
      ADD_FAILURE() << error;
      return {};
    }
  }
  std::vector<unsigned char> image;
  if (!compiler.compile(&image, &error)) ADD_FAILURE() << error;
  return image;
}

TEST(SearchEquivalenceTest, RandomSearchesMatchTheModelUnitForUnit) {
  std::mt19937 random(20261222);
  int compared = 0;
  int full = 0;
  for (int dictionaryRound = 0; dictionaryRound < 40; dictionaryRound++) {
    std::vector<unsigned char> image = randomCompiledImage(&random, 20 + (int)(random() % 400));
    ASSERT_FALSE(image.empty());
    int typedMultiplier = 1 + (int)(random() % 3);
    int fullMultiplier = 1 + (int)(random() % 3);
    StaticWordDictionary dictionary(image.data(), typedMultiplier, fullMultiplier,
                                    (int)image.size());
    ModelSearch model(image, typedMultiplier, fullMultiplier);

    for (int search = 0; search < 50; search++) {
      int typedLength = (int)(random() % 5);
      int alternatives = 1 + (int)(random() % 4);
      int maxWords = 1 + (int)(random() % 20);
      int maxWordLength = 3 + (int)(random() % 10);
      std::vector<int> codes((size_t)(typedLength * alternatives + 1));
      for (int& code : codes) {
        int draw = (int)(random() % 12);
        code = draw < kLetterCount ? kLetters[draw] : (draw == kLetterCount ? 0 : 'A');
      }
      std::vector<int> modelCodes = codes;
      std::vector<unsigned short> words((size_t)(maxWords * maxWordLength), 0x5555);
      std::vector<unsigned short> modelWords = words;
      std::vector<int> scores((size_t)maxWords, 77);
      std::vector<int> modelScores = scores;

      int count = dictionary.getSuggestions(codes.data(), typedLength, words.data(),
                                            scores.data(), maxWordLength, maxWords,
                                            alternatives);
      int expected = model.run(modelCodes.data(), typedLength, modelWords.data(),
                               modelScores.data(), maxWordLength, maxWords, alternatives);
      ASSERT_EQ(count, expected) << "dictionary " << dictionaryRound << " search " << search;
      ASSERT_EQ(scores, modelScores) << "dictionary " << dictionaryRound << " search " << search;
      ASSERT_EQ(words, modelWords) << "dictionary " << dictionaryRound << " search " << search;
      ASSERT_EQ(codes, modelCodes) << "dictionary " << dictionaryRound << " search " << search;
      compared++;
      if (count == maxWords) full++;
    }
  }
  // The cases must reach full buffers, where hopeless candidates are refused early.
  EXPECT_EQ(compared, 2000);
  EXPECT_GT(full, 500);
}

// One search's results in full: count, every score and unit, the codes as
// the search left them.
struct SearchOutcome {
  int count;
  std::vector<int> scores;
  std::vector<unsigned short> words;
  std::vector<int> codes;
  bool operator==(const SearchOutcome& other) const {
    return count == other.count && scores == other.scores && words == other.words &&
           codes == other.codes;
  }
};

SearchOutcome runSearch(StaticWordDictionary* dictionary, std::vector<int> codes, int typedLength,
                        int maxWordLength, int maxWords, int alternatives) {
  SearchOutcome out;
  out.words.assign((size_t)(maxWords * maxWordLength), 0x5555);
  out.scores.assign((size_t)maxWords, 77);
  out.count = dictionary->getSuggestions(codes.data(), typedLength, out.words.data(),
                                         out.scores.data(), maxWordLength, maxWords, alternatives);
  out.codes = codes;
  return out;
}

// Whether the last search of dictionary took the fast walk: it decodes no
// entry and makes no descent under the work budget.
bool tookFastWalk(const StaticWordDictionary& dictionary) {
  return dictionary.work.entries == 0 && dictionary.work.descents == 0;
}

// Compares the two walks over one image on a series of searches and
// returns how many of them the checked image ran on its fast walk and how
// many filled the buffer. The checked walk must stay within its budget,
// where the two give the same results.
struct WalkComparison {
  int fast = 0;
  int full = 0;
};
void compareWalks(const std::vector<unsigned char>& image, const std::vector<int>& letters,
                  std::mt19937* random, int searches, int maxTyped, WalkComparison* totals) {
  int typedMultiplier = 1 + (int)((*random)() % 3);
  int fullMultiplier = 1 + (int)((*random)() % 3);
  StaticWordDictionary checked(const_cast<unsigned char*>(image.data()), typedMultiplier,
                               fullMultiplier, (int)image.size());
  StaticWordDictionary unchecked(const_cast<unsigned char*>(image.data()), typedMultiplier,
                                 fullMultiplier, (int)image.size());
  ASSERT_TRUE(checked.imageCheck.passed);
  unchecked.imageCheck.passed = false;
  for (int search = 0; search < searches; search++) {
    int typedLength = (int)((*random)() % (maxTyped + 1));
    int alternatives = 1 + (int)((*random)() % 4);
    int maxWords = 1 + (int)((*random)() % 20);
    int maxWordLength = 3 + (int)((*random)() % 12);
    // Codes of a position mostly distinct, as a keyboard gives them; one
    // position in ten may repeat a code, which takes the checked walk.
    std::vector<int> codes((size_t)(typedLength * alternatives + 1), 0);
    for (int p = 0; p < typedLength; p++) {
      bool mayRepeat = (*random)() % 10 == 0;
      for (int j = 0; j < alternatives; j++) {
        int draw = (int)((*random)() % (letters.size() + 2));
        int code =
            draw < (int)letters.size() ? letters[draw] : (draw == (int)letters.size() ? 0 : 'A');
        int* position = &codes[(size_t)(p * alternatives)];
        if (!mayRepeat && code > 0 && std::find(position, position + j, code) != position + j) {
          code = 0;
        }
        position[j] = code;
      }
    }
    SearchOutcome fast = runSearch(&checked, codes, typedLength, maxWordLength, maxWords,
                                   alternatives);
    if (tookFastWalk(checked)) totals->fast++;
    SearchOutcome slow = runSearch(&unchecked, codes, typedLength, maxWordLength, maxWords,
                                   alternatives);
    ASSERT_GT(unchecked.entryBudget, 0) << "search " << search << " spent the budget";
    ASSERT_TRUE(fast == slow) << "search " << search << " typed " << typedLength << " codes "
                              << alternatives << " words " << maxWords;
    if (fast.count == maxWords) totals->full++;
  }
}

std::vector<int> lettersOf(const unsigned short* units, int count) {
  return std::vector<int>(units, units + count);
}

TEST(SearchEquivalenceTest, FastWalkOfCompiledImagesMatchesTheCheckedWalk) {
  std::mt19937 random(16016);
  WalkComparison totals;
  for (int round = 0; round < 40; round++) {
    std::vector<unsigned char> image = randomCompiledImage(&random, 20 + (int)(random() % 600));
    ASSERT_FALSE(image.empty());
    ASSERT_TRUE(kestarinconime::ImageChecker::check(image.data(), (int)image.size()).sortedByBest);
    compareWalks(image, lettersOf(kLetters, kLetterCount), &random, 60, 5, &totals);
  }
  EXPECT_GT(totals.fast, 1600);
  EXPECT_GT(totals.full, 600);
}

// A trie laid out depth first with its entries in random order: checked,
// but not sorted by best frequency, so completions never leave a node early.
std::vector<unsigned char> shuffledImage(std::mt19937* random, int wordCount) {
  struct Node {
    std::map<int, std::pair<int, int>> entries;  // character -> (frequency or -1, child or -1)
  };
  std::vector<Node> nodes(1);
  for (int w = 0; w < wordCount; w++) {
    int length = 1 + (int)((*random)() % 7);
    int node = 0;
    for (int k = 0; k < length; k++) {
      int c = kLetters[(*random)() % kLetterCount];
      std::pair<int, int>& entry =
          nodes[node].entries.emplace(c, std::make_pair(-1, -1)).first->second;
      if (k + 1 == length) {
        if (entry.first < 0) entry.first = (int)((*random)() % 256);
        break;
      }
      if (entry.second < 0) {
        entry.second = (int)nodes.size();
        nodes.emplace_back();
      }
      node = entry.second;
    }
  }
  // Entry order per node, then offsets depth first, then the bytes.
  std::vector<std::vector<int>> order(nodes.size());
  for (size_t n = 0; n < nodes.size(); n++) {
    for (const auto& e : nodes[n].entries) order[n].push_back(e.first);
    std::shuffle(order[n].begin(), order[n].end(), *random);
  }
  std::vector<int> offset(nodes.size(), 0);
  std::vector<int> layout;
  std::vector<int> stack(1, 0);
  int next = 0;
  while (!stack.empty()) {
    int n = stack.back();
    stack.pop_back();
    layout.push_back(n);
    offset[n] = next;
    next += 1;
    for (int c : order[n])
      next += kestarinconime::imageEntrySize(c, nodes[n].entries[c].first >= 0);
    for (size_t i = order[n].size(); i-- > 0;) {
      int child = nodes[n].entries[order[n][i]].second;
      if (child >= 0) stack.push_back(child);
    }
  }
  kestarin_test::HandImage hand;
  for (int n : layout) {
    EXPECT_EQ(hand.offset(), offset[n]);
    hand.node((int)order[n].size());
    for (int c : order[n]) {
      const std::pair<int, int>& e = nodes[n].entries[c];
      hand.entry(c, e.first >= 0, e.second >= 0 ? offset[e.second] : 0, e.first >= 0 ? e.first : 0);
    }
  }
  return hand.bytes();
}

TEST(SearchEquivalenceTest, FastWalkOfUnsortedImagesMatchesTheCheckedWalk) {
  std::mt19937 random(1616);
  WalkComparison totals;
  int unsorted = 0;
  for (int round = 0; round < 40; round++) {
    std::vector<unsigned char> image = shuffledImage(&random, 20 + (int)(random() % 500));
    if (!kestarinconime::ImageChecker::check(image.data(), (int)image.size()).sortedByBest) {
      unsorted++;
    }
    compareWalks(image, lettersOf(kLetters, kLetterCount), &random, 60, 5, &totals);
  }
  EXPECT_GT(unsorted, 30);
  EXPECT_GT(totals.fast, 1600);
  EXPECT_GT(totals.full, 250);
}

// The bundled Arabic dictionary, searched with the first letters of its
// own words and random other letters as nearby keys, 1 to 8 positions.
TEST(SearchEquivalenceTest, FastWalkOfTheBundledDictionaryMatchesTheCheckedWalk) {
  std::ifstream file(KESTARIN_SOURCE_DIR "/data/ar/words.tsv", std::ios::binary);
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  std::vector<unsigned char> image = kestarin_test::compileList(text.str());
  ASSERT_FALSE(image.empty());
  StaticWordDictionary checked(image.data(), 2, 2, (int)image.size());
  StaticWordDictionary unchecked(image.data(), 2, 2, (int)image.size());
  ASSERT_TRUE(checked.imageCheck.passed);
  ASSERT_TRUE(checked.imageCheck.sortedByBest);
  unchecked.imageCheck.passed = false;

  // The 37 Arabic letters the dictionary stores.
  std::vector<int> letters;
  for (int c = 0x0621; c <= 0x063A; c++) letters.push_back(c);
  for (int c = 0x0641; c <= 0x064A; c++) letters.push_back(c);
  std::vector<std::vector<unsigned short>> words;
  std::istringstream lines(text.str());
  std::string line;
  while (std::getline(lines, line) && words.size() < 2000) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<unsigned short> units;
    ASSERT_TRUE(kestarinconime::utf8ToUtf16(line.data(), line.find('\t'), &units));
    if (units.size() >= 8) words.push_back(units);
  }
  ASSERT_GT(words.size(), 500u);
  std::mt19937 random(75887);
  int compared = 0;
  for (int round = 0; round < 300; round++) {
    const std::vector<unsigned short>& word = words[random() % words.size()];
    int typedLength = 1 + (int)(random() % 8);
    int alternatives = round % 2 == 0 ? 1 : 4;
    std::vector<int> codes((size_t)(typedLength * alternatives), 0);
    for (int p = 0; p < typedLength; p++) {
      codes[(size_t)(p * alternatives)] = word[p];
      for (int j = 1; j < alternatives; j++) {
        int code = letters[random() % letters.size()];
        int* position = &codes[(size_t)(p * alternatives)];
        if (std::find(position, position + j, code) == position + j) position[j] = code;
      }
    }
    SearchOutcome fast = runSearch(&checked, codes, typedLength, 32, 16, alternatives);
    ASSERT_TRUE(tookFastWalk(checked)) << "round " << round << " did not take the fast walk";
    SearchOutcome slow = runSearch(&unchecked, codes, typedLength, 32, 16, alternatives);
    ASSERT_GT(unchecked.entryBudget, 0) << "round " << round << " spent the budget";
    ASSERT_TRUE(fast == slow) << "round " << round << " typed " << typedLength;
    if (fast.count > 0) compared++;
  }
  EXPECT_GT(compared, 250);
}

}  // namespace

// A repeated code within a position cannot change the results when the
// typed-letter multiplier is at least 1 and no score wraps: its second
// exploration offers the same entries with no better score. Ordinary
// requests of that kind, on a real English image and with the widest
// buffer, must give what the rules give, not stop at the work budget.
TEST(SearchEquivalenceTest, RepeatedCodesOnARealImageGiveTheRulesResults) {
  std::ifstream file(KESTARIN_SOURCE_DIR "/data/en/words.tsv", std::ios::binary);
  ASSERT_TRUE(file.good());
  std::string list, line;
  std::vector<std::string> words;
  // Two lines in five: 30,000 words of every frequency, many of them tied.
  for (int number = 0; std::getline(file, line) && words.size() < 30000; number++) {
    if (line.empty() || line[0] == '#' || number % 5 >= 2) continue;
    list += line + "\n";
    words.push_back(line.substr(0, line.find('\t')));
  }
  std::vector<unsigned char> image = kestarin_test::compileList(list);
  ASSERT_FALSE(image.empty());
  StaticWordDictionary checked(image.data(), 2, 2, (int)image.size());
  StaticWordDictionary unchecked(image.data(), 2, 2, (int)image.size());
  unchecked.imageCheck.passed = false;
  ModelSearch model(image, 2, 2);

  std::mt19937 random(13);
  int repeated = 0, cut = 0;
  for (int request = 0; request < 150; request++) {
    // The example that used to be cut: one position, p pressed, r and i
    // nearby, i listed twice.
    std::vector<std::vector<int>> positions = {{'p', 'r', 'i', 'i'}};
    if (request > 0) {
      const std::string& word = words[random() % words.size()];
      positions.clear();
      const size_t typed = 1 + random() % 3;
      for (size_t p = 0; p < word.size() && p < typed; p++) {
        std::vector<int> codes = {word[p]};
        int extra = (int)(random() % 9);
        for (int k = 0; k < extra; k++) codes.push_back('a' + (int)(random() % 26));
        // One code repeats: the key pressed or a nearby key.
        if (random() % 2 == 0) codes.push_back(codes[random() % codes.size()]);
        positions.push_back(codes);
      }
    }
    int width = 1;
    for (const auto& p : positions) width = std::max(width, (int)p.size());
    std::vector<int> codes(positions.size() * width, 0);
    for (size_t p = 0; p < positions.size(); p++) {
      for (size_t k = 0; k < positions[p].size(); k++) codes[p * width + k] = positions[p][k];
      std::set<int> distinct(positions[p].begin(), positions[p].end());
      if (distinct.size() < positions[p].size()) repeated++;
    }
    const int n = (int)positions.size();
    std::vector<int> modelCodes = codes;
    // Slots as wide as the natives accept: moving them costs the most.
    const int slotWidth = 256;
    std::vector<unsigned short> modelWords(127 * slotWidth);
    std::vector<int> modelScores(127);
    int expected = model.run(modelCodes.data(), n, modelWords.data(), modelScores.data(),
                             slotWidth, 127, width);
    for (StaticWordDictionary* dictionary : {&checked, &unchecked}) {
      SearchOutcome got = runSearch(dictionary, codes, n, slotWidth, 127, width);
      // The fully checked walk that an image failing the check gets may
      // meet its budget on wide requests (several first letters completed
      // into 127 slots of 256 units, every offer measuring and moving wide
      // slots); what it returns is then a part of the results. The checked
      // image's walk never stops short.
      if (dictionary == &unchecked && dictionary->entryBudget == 0) {
        cut++;
        continue;
      }
      ASSERT_EQ(got.count, expected) << "request " << request;
      ASSERT_EQ(got.scores, modelScores) << "request " << request;
      ASSERT_EQ(got.words, modelWords) << "request " << request;
    }
  }
  EXPECT_GT(repeated, 150);
  EXPECT_LT(cut, 10);
}

// With multipliers whose products wrap (a typed-letter multiplier of 300
// over four positions), a repeated code's second exploration can score
// higher than the first, so it is explored again, as the rules have it:
// searches with repeated codes still match the model.
TEST(SearchEquivalenceTest, RepeatedCodesWithWrappingScoresFollowTheRules) {
  std::mt19937 random(300);
  int repeated = 0;
  for (int round = 0; round < 20; round++) {
    std::vector<unsigned char> image = randomCompiledImage(&random, 100 + (int)(random() % 300));
    ASSERT_FALSE(image.empty());
    const int fullMultiplier = (int)(random() % 3);
    StaticWordDictionary dictionary(image.data(), 300, fullMultiplier, (int)image.size());
    ModelSearch model(image, 300, fullMultiplier);
    for (int search = 0; search < 30; search++) {
      const int typedLength = 3 + (int)(random() % 3);
      const int alternatives = 3;
      std::vector<int> codes((size_t)(typedLength * alternatives));
      for (int p = 0; p < typedLength; p++) {
        codes[p * alternatives] = kLetters[random() % kLetterCount];
        codes[p * alternatives + 1] = kLetters[random() % kLetterCount];
        // The key pressed or the nearby key, again.
        codes[p * alternatives + 2] = codes[p * alternatives + random() % 2];
      }
      repeated++;
      std::vector<int> modelCodes = codes;
      std::vector<unsigned short> modelWords(20 * 12);
      std::vector<int> modelScores(20);
      int expected = model.run(modelCodes.data(), typedLength, modelWords.data(),
                               modelScores.data(), 12, 20, alternatives);
      SearchOutcome got = runSearch(&dictionary, codes, typedLength, 12, 20, alternatives);
      ASSERT_EQ(got.count, expected) << "round " << round << " search " << search;
      ASSERT_EQ(got.scores, modelScores) << "round " << round << " search " << search;
      ASSERT_EQ(got.words, modelWords) << "round " << round << " search " << search;
    }
  }
  EXPECT_EQ(repeated, 600);
}
