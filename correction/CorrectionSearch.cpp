// SPDX-License-Identifier: Apache-2.0
// The correction search: walks over a dictionary image that match the
// typed positions with their nearby keys and make up to two edits.
#include "correction/CorrectionSearch.h"

#include <string.h>

namespace kestarinconime {

namespace {

// Products are held here (cappedProduct checks before it multiplies, so
// none overflows); scores are exact and in order below it.
const long long kMaxProduct = 1LL << 62;
const int kMaxScore = 0x7FFFFFFF;
// The apostrophe, passed over unless it is the key pressed, as in the
// dictionary's own search.
const int kApostrophe = 0x27;
// How far down the chain of first entries mayRank looks for a word good
// enough to rank; beyond it the entry is taken as one that may.
const int kJudgedLevels = 4;

// What the cheapest edit leaves, in sixteenths.
constexpr int cheapestEdit(int k = 0) {
  return k == 3 ? kEditCost[3]
                : (kEditCost[k] > cheapestEdit(k + 1) ? kEditCost[k] : cheapestEdit(k + 1));
}
const int kCheapestEdit = cheapestEdit();

// a x b for non-negative a and b, held at kMaxProduct.
long long cappedProduct(long long a, long long b) {
  if (a == 0 || b == 0) return 0;
  if (a > kMaxProduct / b) return kMaxProduct;
  const long long p = a * b;
  return p > kMaxProduct ? kMaxProduct : p;
}

int editIndex(int kind) {
  switch (kind) {
    case kEditOmitted:
      return 0;
    case kEditDoubled:
      return 1;
    case kEditExtra:
      return 2;
    default:
      return 3;
  }
}

}  // namespace

CorrectionSearch::CorrectionSearch(StaticWordDictionary* dictionary)
    : m_dictionary(dictionary),
      m_image(dictionary->image),
      m_imageLength(dictionary->image == nullptr ? 0 : dictionary->imageLength),
      m_typedLetter(1),
      m_fullWord(1),
      m_helper(dictionary->unicodeHelper),
      m_codes(nullptr),
      m_typedLength(0),
      m_maxAlternatives(0),
      m_maxDepth(0),
      m_maxEdits(0),
      m_firstCapital(false),
      m_scores(nullptr),
      m_outWords(nullptr),
      m_editMasks(nullptr),
      m_maxWords(0),
      m_maxWordLength(0),
      m_wordCount(0),
      m_slots(0),
      m_nextId(0),
      m_codesMatched(0),
      m_checked(false),
      m_prune(false),
      m_budget(0),
      m_budgetStart(0),
      m_workDone(0),
      m_budgetSpent(false),
      m_scoreShift(0) {
  memset(m_addedIds, 0, sizeof m_addedIds);
  memset(m_word, 0, sizeof m_word);
  memset(m_restWeight, 0, sizeof m_restWeight);
  memset(m_listed, 0, sizeof m_listed);
}

int CorrectionSearch::getCorrections(int* typedCodes, int typedLength, unsigned short* outWords,
                                     int* scores, int* editMasks, int maxWordLength, int maxWords,
                                     int maxAlternatives) {
  // The multipliers are read per search: a caller may change the
  // dictionary's between searches (the strip does).
  m_typedLetter = m_dictionary->typedLetterMultiplier < 1 ? 1 : m_dictionary->typedLetterMultiplier;
  m_fullWord = m_dictionary->fullWordMultiplier < 1 ? 1 : m_dictionary->fullWordMultiplier;
  m_codes = typedCodes;
  m_typedLength = typedLength;
  m_maxAlternatives = maxAlternatives;
  m_scores = scores;
  m_outWords = outWords;
  m_editMasks = editMasks;
  m_maxWords = maxWords;
  m_maxWordLength = maxWordLength;
  m_wordCount = 0;
  m_nextId = 0;
  m_firstCapital = false;
  m_workDone = 0;
  m_budgetSpent = false;
  const size_t slotUnits = maxWordLength > 0 ? static_cast<size_t>(maxWordLength) : 0;
  if (maxWords > 0) {
    memset(scores, 0, static_cast<size_t>(maxWords) * sizeof(int));
    if (editMasks != nullptr) memset(editMasks, 0, static_cast<size_t>(maxWords) * sizeof(int));
    if (slotUnits > 0)
      memset(outWords, 0, static_cast<size_t>(maxWords) * slotUnits * sizeof(unsigned short));
  }
  if (maxWords <= 0 || maxWordLength <= 0) return 0;
  if (typedLength < 0 || (typedLength > 0 && maxAlternatives <= 0)) return 0;
  if (m_helper == nullptr || m_image == nullptr || m_imageLength <= 0) return 0;

  for (int p = 0; p < typedLength; p++) {
    m_helper->ConvertUnicodeTo1256_2B(
        typedCodes + static_cast<size_t>(p) * static_cast<size_t>(maxAlternatives),
        maxAlternatives);
  }
  if (typedLength > 0 && UnicodeHelper::isAsciiCapital(typedCodes[0])) {
    m_firstCapital = true;
    typedCodes[0] = m_helper->toLowerCase(static_cast<unsigned short>(typedCodes[0]));
  }
  m_maxDepth = typedLength > kMaxWordDepth / 20 ? kMaxWordDepth : 20 * typedLength;
  m_maxEdits = typedLength >= kTwoEditLength ? 2 : (typedLength >= kOneEditLength ? 1 : 0);
  m_slots = maxWords > kMaxBufferWords ? kMaxBufferWords : maxWords;
  m_checked = m_dictionary->imageCheck.passed;
  m_prune = m_checked && m_dictionary->imageCheck.sortedByBest;
  const int restEntries = static_cast<int>(sizeof m_restWeight / sizeof m_restWeight[0]);
  for (int i = 0; i < restEntries; i++) m_restWeight[i] = kMaxProduct;
  long long rest = 1;
  for (int i = typedLength; i >= 0; i--) {
    if (i < restEntries) m_restWeight[i] = rest;
    rest = cappedProduct(rest, m_typedLetter);
  }
  // The best score of the search, unshifted, sets the shift.
  const long long best =
      cappedProduct(cappedProduct(cappedProduct(m_restWeight[0], m_fullWord), 255), kUneditedScale);
  m_scoreShift = 0;
  while ((best >> m_scoreShift) > kMaxScore) m_scoreShift++;

  m_budgetStart = m_dictionary->walkBudget();
  m_budget = m_budgetStart;

  // One walk per number of edits allowed, fewest first: the words found
  // with fewer edits fill the buffer and raise its last score, which lets
  // the walks with more edits leave more of the image (words found again
  // keep their better score).
  // The walks that may edit match a position by the key pressed and the
  // letters that fold with it only.
  const int maxEdits = m_maxEdits;
  for (m_maxEdits = 0; m_maxEdits <= maxEdits && !m_budgetSpent; m_maxEdits++) {
    listCodes(m_maxEdits == 0);
    Step root = {0, 0, 0, 0, kUneditedScale, 0, -1, false};
    walk(root);
  }
  m_maxEdits = maxEdits;
  m_workDone = m_budgetStart - (m_budget > 0 ? m_budget : 0);

  for (int k = 0; k < m_wordCount; k++) {
    m_helper->Convert1256_2BToUnicode(outWords + static_cast<size_t>(k) * slotUnits,
                                      maxWordLength);
  }
  return m_wordCount;
}

void CorrectionSearch::listCodes(bool allCodes) {
  m_codesMatched = allCodes ? m_maxAlternatives : 1;
  memset(m_listed, 0, sizeof m_listed);
  for (int p = 0; p < m_typedLength && p < kListedPositions; p++) {
    const int* codes = m_codes + static_cast<size_t>(p) * static_cast<size_t>(m_maxAlternatives);
    for (int j = 0; j < m_codesMatched && codes[j] > 0; j++) {
      if (codes[j] < kListedCharacters) m_listed[p][codes[j] >> 5] |= 1u << (codes[j] & 31);
    }
    if (allCodes || codes[0] <= 0) continue;
    int folded[kFoldLetterCount];
    const int count = foldsWith(codes[0], folded);
    for (int k = 0; k < count; k++) m_listed[p][folded[k] >> 5] |= 1u << (folded[k] & 31);
  }
}

int CorrectionSearch::foldsWith(int character, int* folded) const {
  // The letters written for one another, by group: the alef forms, heh and
  // teh marbuta, yeh and alef maksura.
  static const unsigned short kLetters[kFoldLetterCount] = {0x0627, 0x0623, 0x0625, 0x0622,
                                                            0x0647, 0x0629, 0x064A, 0x0649};
  static const int kGroup[kFoldLetterCount] = {0, 0, 0, 0, 1, 1, 2, 2};
  int group = -1;
  for (int k = 0; k < kFoldLetterCount; k++) {
    if (m_helper->UnicodeToAnsi1256(kLetters[k]) == character) group = kGroup[k];
  }
  int count = 0;
  for (int k = 0; k < kFoldLetterCount && group >= 0; k++) {
    const int letter = m_helper->UnicodeToAnsi1256(kLetters[k]);
    if (kGroup[k] == group && letter != character) folded[count++] = letter;
  }
  return count;
}

inline bool CorrectionSearch::spend(long long units) {
  if (m_budget <= 0) {
    m_budgetSpent = true;
    return false;
  }
  m_budget -= units;
  return true;
}

inline bool CorrectionSearch::readEntry(int* cursor, ImageEntry* entry) {
  if (!spend(kEntryUnits)) return false;
  const int next = decodeImageEntryChecked(m_image, m_imageLength, *cursor, entry);
  if (next < 0) return false;
  *cursor = next;
  return true;
}

inline long long CorrectionSearch::weightAt(int index, int character) const {
  const int* codes = m_codes + static_cast<size_t>(index) * static_cast<size_t>(m_maxAlternatives);
  if (character < kListedCharacters && index < kListedPositions) {
    if ((m_listed[index][character >> 5] & (1u << (character & 31))) == 0) return 0;
    return codes[0] == character ? m_typedLetter : 1;
  }
  if (codes[0] == character && codes[0] > 0) return m_typedLetter;
  for (int j = 1; j < m_codesMatched && codes[j] > 0; j++) {
    if (codes[j] == character) return 1;
  }
  return 0;
}

inline int CorrectionSearch::pressedAt(int index) const {
  return m_codes[static_cast<size_t>(index) * static_cast<size_t>(m_maxAlternatives)];
}

long long CorrectionSearch::afterEdit(long long multiplier, int kind) {
  return cappedProduct(multiplier, kEditCost[editIndex(kind)]) / 16;
}

inline int CorrectionSearch::skipKind(int index) const {
  if (index == 0) return kEditExtra;
  const size_t width = static_cast<size_t>(m_maxAlternatives);
  return m_codes[static_cast<size_t>(index) * width] ==
                 m_codes[static_cast<size_t>(index - 1) * width]
             ? kEditDoubled
             : kEditExtra;
}

inline void CorrectionSearch::setCharacter(int depth, int character) {
  const unsigned short c = static_cast<unsigned short>(character);
  m_word[depth] = depth == 0 && m_firstCapital ? m_helper->toUpperCaseCodePage(c) : c;
}

void CorrectionSearch::offer(int length, long long multiplier, int frequency, int mask) {
  if (length <= 0) return;
  if (length == m_typedLength) {
    // The typed keys themselves are the keyboard's to show.
    int k = 0;
    const size_t width = static_cast<size_t>(m_maxAlternatives);
    while (k < length && m_word[k] == m_codes[static_cast<size_t>(k) * width]) k++;
    if (!spend(kComparisonUnits * (k + 1))) return;
    if (k == length) return;
  }
  const long long product = cappedProduct(multiplier, frequency) >> m_scoreShift;
  const int score = product > kMaxScore ? kMaxScore : static_cast<int>(product);
  long long steps = 0;
  RankedSuggestionBuffer buffer = {m_scores,   m_outWords,   m_maxWords, m_maxWordLength,
                                   &m_wordCount, m_addedIds, m_helper,   &steps,
                                   m_editMasks};
  // Every offer has an id of its own: a word reached by several alignments
  // keeps its best score through the buffer's held-word test, which the
  // first-arrival rule of ids would defeat.
  buffer.addWord(m_word, length, score, m_nextId++, mask);
  spend(steps);
}

bool CorrectionSearch::mayRank(const ImageEntry& entry, long long bound) {
  if (!m_prune || m_wordCount < m_slots) return true;
  // A score is the product shifted: compared unshifted. A tie may still
  // rank (a shorter word).
  const long long last = static_cast<long long>(m_scores[m_slots - 1]) << m_scoreShift;
  if (bound >= kMaxProduct / 256 || bound * 255 < last) return bound >= kMaxProduct / 256;
  if (entry.terminal && bound * entry.frequency >= last) return true;
  // In a sorted image the best frequency below an entry is on the chain of
  // first entries; a checked image holds every node on it whole.
  int address = entry.address;
  for (int level = 0; address != 0; level++) {
    // A long chain is not followed to its end: the entry may rank.
    if (level == kJudgedLevels) return true;
    if (descrambleImageByte(m_image[address], address) == 0) break;
    if (!spend(kEntryUnits)) return true;
    ImageEntry first;
    decodeImageEntry(m_image, address + 1, &first);
    if (first.terminal && bound * first.frequency >= last) return true;
    address = first.address;
  }
  return false;
}

CorrectionSearch::Step CorrectionSearch::childStep(const ImageEntry& entry, int depth, int index,
                                                   int edits, long long multiplier, int mask,
                                                   bool afterOmission) const {
  Step next = {entry.address == 0 ? -1 : entry.address, depth + 1, index,
               edits,         multiplier, mask,
               entry.terminal ? entry.frequency : -1, afterOmission};
  return next;
}

void CorrectionSearch::walk(const Step& step) {
  if (!spend(kEntryUnits)) return;
  const int n = m_typedLength;
  if (step.index >= n) {
    // Every typed key is used: the word that ends here ends where they end.
    if (step.endFrequency >= 0) {
      offer(step.depth, cappedProduct(step.multiplier, m_fullWord), step.endFrequency, step.mask);
    }
    if (step.pos >= 0) {
      complete(step.pos, step.depth, cappedProduct(step.multiplier, kCompletionCost) / 16,
               step.mask);
    }
    return;
  }
  const bool mayEdit = step.edits < m_maxEdits;
  if (step.pos >= 0 && step.depth <= m_maxDepth) {
    const int count = decodeImageNodeCount(m_image, m_imageLength, step.pos);
    const int* codes =
        m_codes + static_cast<size_t>(step.index) * static_cast<size_t>(m_maxAlternatives);
    const long long bound =
        cappedProduct(cappedProduct(step.multiplier, m_restWeight[step.index < kWorkingWordSize + 4
                                                                      ? step.index
                                                                      : kWorkingWordSize + 3]),
                      m_fullWord);
    int cursor = step.pos + 1;
    for (int i = 0; i < count; i++) {
      ImageEntry entry;
      if (m_checked) {
        // Without an edit left, an entry no code lists is passed by its
        // character and size alone.
        int after;
        const int c = decodeImageEntryCharacter(m_image, cursor, &after);
        if (!mayEdit && !(c == kApostrophe && codes[0] != kApostrophe) &&
            weightAt(step.index, c) == 0) {
          if (!spend(kEntryUnits)) break;
          cursor = after;
          continue;
        }
        if (!spend(kEntryUnits)) break;
        cursor = decodeImageEntry(m_image, cursor, &entry);
      } else if (!readEntry(&cursor, &entry)) {
        break;
      }
      // Entries stand by their best word: once one cannot rank, none after it can.
      if (!mayRank(entry, bound)) break;
      const int c = entry.character;
      const int depth = step.depth;
      if (c == kApostrophe && codes[0] != kApostrophe) {
        // An apostrophe not typed is passed over, as in the dictionary's search.
        setCharacter(depth, c);
        walk(childStep(entry, depth, step.index, step.edits, step.multiplier, step.mask, false));
        continue;
      }
      const long long weight = weightAt(step.index, c);
      if (weight > 0) {
        setCharacter(depth, c);
        walk(childStep(entry, depth, step.index + 1, step.edits,
                       cappedProduct(step.multiplier, weight), step.mask, false));
      }
      // The edits below cost at least the cheapest edit.
      if (!mayEdit || !mayRank(entry, cappedProduct(bound, kCheapestEdit) / 16)) continue;
      // A letter left out: the word's letter takes no typed key.
      setCharacter(depth, c);
      walk(childStep(entry, depth, step.index, step.edits + 1,
                     afterEdit(step.multiplier, kEditOmitted), step.mask | kEditOmitted, true));
      // Two letters exchanged: this letter is the next position's, and a
      // letter of its child this position's.
      if (step.index + 1 >= n || entry.address == 0 || depth + 1 > m_maxDepth) continue;
      // The pair is the two keys pressed, exchanged.
      const int pressedNext = pressedAt(step.index + 1);
      const long long first = pressedNext > 0 && pressedNext == c ? m_typedLetter : 0;
      if (first == 0) continue;
      const int childCount = decodeImageNodeCount(m_image, m_imageLength, entry.address);
      int childCursor = entry.address + 1;
      for (int k = 0; k < childCount; k++) {
        ImageEntry second;
        if (!readEntry(&childCursor, &second)) break;
        const long long other =
            codes[0] > 0 && codes[0] == second.character ? m_typedLetter : 0;
        if (other == 0) continue;
        setCharacter(depth, c);
        setCharacter(depth + 1, second.character);
        walk(childStep(second, depth + 1, step.index + 2, step.edits + 1,
                       afterEdit(cappedProduct(cappedProduct(step.multiplier, first), other),
                                 kEditSwapped),
                       step.mask | kEditSwapped, false));
      }
    }
  }
  // A typed key too many: the same node meets the next typed position.
  if (mayEdit && (!step.afterOmission || step.index + 1 == n)) {
    const int kind = skipKind(step.index);
    Step skip = step;
    skip.index = step.index + 1;
    skip.edits = step.edits + 1;
    skip.multiplier = afterEdit(step.multiplier, kind);
    skip.mask = step.mask | kind;
    walk(skip);
  }
}

void CorrectionSearch::complete(int pos, int depth, long long multiplier, int mask) {
  if (depth > m_maxDepth) return;
  const int count = decodeImageNodeCount(m_image, m_imageLength, pos);
  int cursor = pos + 1;
  for (int i = 0; i < count; i++) {
    ImageEntry entry;
    if (!readEntry(&cursor, &entry)) return;
    if (!mayRank(entry, multiplier)) return;
    setCharacter(depth, entry.character);
    if (entry.terminal) offer(depth + 1, multiplier, entry.frequency, mask);
    if (entry.address != 0) complete(entry.address, depth + 1, multiplier, mask);
  }
}

}  // namespace kestarinconime
