// SPDX-License-Identifier: Apache-2.0
// The main word dictionary: image decoding, exact-word lookup and the
// proximity suggestion search.
#include "dictionary/StaticWordDictionary.h"

#include <string.h>

#include <new>

#include "platform/Assert.h"
#include "platform/Log.h"

namespace kestarinconime {

namespace {

// The highest image offset a child address can name (22 bits), plus the
// largest node (a count and 255 entries of at most 7 bytes): no walk can
// reach a byte beyond, so longer images get no larger budget.
const int kReachableImageBytes = kMaxImageAddress + 1 + 1 + kMaxNodeEntries * kMaxEntryBytes;

// Longest word that isValidWord looks up. The lookup recurses once per
// character; the limit keeps the recursion within a small thread stack
// even when a hostile image chains a node to itself.
const int kMaxLookupLength = 1024;

// Weight of a typed position matched by a nearby key rather than the key pressed.
const int kNeighbourWeight = 1;

// The apostrophe, which a search passes over unless it is the key pressed.
const int kApostrophe = 0x27;

// The largest multiplier whose product with any frequency fits an int, so
// that scores below it are ordered as the frequencies are.
const int kMaxExactMultiplier = 0x7FFFFFFF / 255;

// 32-bit product that wraps on overflow, as the scores are defined.
int wrappingProduct(int a, int b) {
  return static_cast<int>(static_cast<unsigned int>(a) * static_cast<unsigned int>(b));
}

// Whether codes[j] is listed before j in its position.
bool listedEarlier(const int* codes, int j) {
  for (int k = 0; k < j; k++) {
    if (codes[k] == codes[j]) return true;
  }
  return false;
}

}  // namespace

StaticWordDictionary::StaticWordDictionary(void* image, int typedLetterMultiplier,
                                           int fullWordMultiplier, int imageLength)
    : image(static_cast<const unsigned char*>(image)),
      imageLength(imageLength < 0 ? 0 : imageLength),
      asset(nullptr),
      scores(nullptr),
      maxWords(0),
      maxWordLength(0),
      wordCount(0),
      outWords(nullptr),
      typedCodes(nullptr),
      typedLength(0),
      maxAlternatives(0),
      fullWordMultiplier(fullWordMultiplier),
      typedLetterMultiplier(typedLetterMultiplier),
      firstCapital(0),
      unicodeHelper(new (std::nothrow) UnicodeHelper()),
      entryBudget(0),
      work(),
      imageCheck(ImageChecker::check(this->image, this->imageLength)),
      repeatsExploredOnce(false),
      mayPrune(false),
      bufferSlots(0),
      levelOneEntries(nullptr) {
  memset(word, 0, sizeof word);
  memset(addedIds, 0, sizeof addedIds);
  memset(matchTargets, 0, sizeof matchTargets);
  memset(rootEntry, 0, sizeof rootEntry);
  memset(levelOneRow, 0, sizeof levelOneRow);
  if (imageCheck.passed) indexRoot();
  if (unicodeHelper == nullptr) {
    logError("StaticWordDictionary::StaticWordDictionary:Failed allocating UnicodeHelper");
  }
}

StaticWordDictionary::~StaticWordDictionary() {
  delete unicodeHelper;
  delete[] levelOneEntries;
}

// The check has made sure that every node reachable from the root lies
// whole in the image and holds each character once.
void StaticWordDictionary::indexRoot() {
  const int n = descrambleImageByte(image[0], 0);
  int rows = 0;
  int cursor = 1;
  for (int i = 0; i < n; i++) {
    const int at = cursor;
    Entry entry;
    cursor = decodeImageEntry(image, at, &entry);
    if (entry.character >= kImageEscapeByte) continue;
    rootEntry[entry.character] = static_cast<unsigned short>(at);
    if (entry.address != 0) rows++;
  }
  if (rows == 0) return;
  levelOneEntries =
      new (std::nothrow) unsigned short[static_cast<size_t>(rows) * kImageEscapeByte]();
  if (levelOneEntries == nullptr) return;
  int row = 0;
  for (int c = 0; c < kImageEscapeByte; c++) {
    if (rootEntry[c] == 0) continue;
    Entry entry;
    decodeImageEntry(image, rootEntry[c], &entry);
    if (entry.address == 0) continue;
    unsigned short* offsets = levelOneEntries + static_cast<size_t>(row) * kImageEscapeByte;
    levelOneRow[c] = static_cast<unsigned char>(++row);
    const int child = entry.address;
    const int m = descrambleImageByte(image[child], child);
    cursor = child + 1;
    for (int i = 0; i < m; i++) {
      const int at = cursor;
      const int character = decodeImageEntryCharacter(image, at, &cursor);
      if (character < kImageEscapeByte)
        offsets[character] = static_cast<unsigned short>(at - child);
    }
  }
}

inline int StaticWordDictionary::readByte(int q) const {
  if (q < 0 || q >= imageLength || image == nullptr) return -1;
  return descrambleImageByte(image[q], q);
}

int StaticWordDictionary::getChar(int* pos) {
  int p = *pos;
  int c = readByte(p);
  if (c < 0) {
    *pos = imageLength;
    return -1;
  }
  if (c != kImageEscapeByte) {
    *pos = p + 1;
    return c;
  }
  // The two bytes of an escaped character are stored as they are.
  if (p > imageLength - 3) {
    *pos = imageLength;
    return -1;
  }
  *pos = p + 3;
  return decodeImageEscapedCharacter(image, p + 1);
}

int StaticWordDictionary::getAddress(int* pos) {
  int p = *pos;
  if (p < 0 || p > imageLength - 3) {
    *pos = imageLength;
    return -1;
  }
  int b0 = readByte(p);
  int b1 = readByte(p + 1);
  int b2 = readByte(p + 2);
  *pos = p + 3;
  return decodeImageAddress(b0, b1, b2);
}

inline int StaticWordDictionary::readChildCount(int pos) const {
  int n = readByte(pos);
  return n < 0 ? 0 : n;
}

inline bool StaticWordDictionary::nodeFits(int pos, int n) const {
  return pos >= 0 && static_cast<long long>(pos) + 1 + static_cast<long long>(kMaxEntryBytes) * n <=
                         imageLength;
}

// Decodes the entry at *pos like readEntry, without the bounds checks: the
// caller has made sure with nodeFits that the whole node lies in the image.
// The budget is counted as readEntry counts it.
inline bool StaticWordDictionary::readEntryInNode(int* pos, Entry* entry) {
  if (entryBudget <= 0) return false;
  entryBudget -= kEntryUnits;
  *pos = decodeImageEntry(image, *pos, entry);
  return true;
}

bool StaticWordDictionary::readEntry(int* pos, Entry* entry) {
  if (entryBudget <= 0) return false;
  entryBudget -= kEntryUnits;
  if (image == nullptr) return false;
  const int next = decodeImageEntryChecked(image, imageLength, *pos, entry);
  if (next < 0) return false;
  *pos = next;
  return true;
}

int StaticWordDictionary::walkBudget() const {
  int reachable = imageLength < kReachableImageBytes ? imageLength : kReachableImageBytes;
  return kEntryBudgetBase + kEntryBudgetPerByte * reachable;
}

int StaticWordDictionary::entryBudgetForImage() {
  work = Work();
  return walkBudget();
}

void StaticWordDictionary::closeWork(int budget) {
  work.entries = (static_cast<long long>(budget) - entryBudget -
                  kComparisonUnits * work.comparisons - work.offerSteps) /
                     kEntryUnits -
                 work.descents;
  // Every unit taken was an entry, a descent, a comparison or an offer step.
  KESTARIN_ASSERT(work.entries >= 0);
  if (entryBudget < 0) entryBudget = 0;
}

inline int StaticWordDictionary::codeWeight(int j) const {
  return j == 0 ? typedLetterMultiplier : kNeighbourWeight;
}

inline unsigned short StaticWordDictionary::typedLetter(int inputIndex, int character) const {
  const unsigned short c = static_cast<unsigned short>(character);
  return inputIndex == 0 && firstCapital == 1 ? unicodeHelper->toUpperCaseCodePage(c) : c;
}

inline int StaticWordDictionary::typedWordScore(int multiplier, int frequency) const {
  return wrappingProduct(wrappingProduct(fullWordMultiplier, multiplier), frequency);
}

bool StaticWordDictionary::isValidWordRec(int pos, unsigned short* word, int index, int length) {
  if (index < 0 || index >= length) return false;
  int target = word[index];
  int n = readChildCount(pos);
  int cursor = pos + 1;
  for (int i = 0; i < n; i++) {
    Entry entry;
    if (!readEntry(&cursor, &entry)) return false;
    if (entry.character != target) continue;
    if (index == length - 1) {
      if (entry.terminal) return true;
    } else if (entry.address != 0 && isValidWordRec(entry.address, word, index + 1, length)) {
      return true;
    }
  }
  return false;
}

bool StaticWordDictionary::isValidWord(unsigned short* word, int length) {
  if (word == nullptr || length <= 0 || length > kMaxLookupLength) return false;
  const int budget = entryBudgetForImage();
  entryBudget = budget;
  bool found = isValidWordRec(0, word, 0, length);
  closeWork(budget);
  return found;
}

// Inline: every offer of a walk builds the view.
inline RankedSuggestionBuffer StaticWordDictionary::buffer(long long* steps) {
  RankedSuggestionBuffer view = {scores,    outWords, maxWords,      maxWordLength,
                                 &wordCount, addedIds, unicodeHelper, steps};
  return view;
}

bool StaticWordDictionary::checkadded(int id) { return buffer(nullptr).checkadded(id); }

bool StaticWordDictionary::addWord(unsigned short* word, int length, int score, int id) {
  return buffer(nullptr).addWord(word, length, score, id);
}

// The buffer's steps are taken from the walk's budget (at most a few
// thousand per offer); the last offer may overdraw it, and the next entry
// then ends the walk.
void StaticWordDictionary::offer(int length, int score, int id) {
  long long steps = 0;
  buffer(&steps).addWord(word, length, score, id);
  work.offerSteps += steps;
  entryBudget -= static_cast<int>(steps);
}

int StaticWordDictionary::getSuggestions(int* typedCodes, int typedLength,
                                         unsigned short* outWords, int* scores,
                                         int maxWordLength, int maxWords,
                                         int maxAlternatives) {
  this->scores = scores;
  this->outWords = outWords;
  this->typedCodes = typedCodes;
  this->typedLength = typedLength;
  this->maxWordLength = maxWordLength;
  this->maxWords = maxWords;
  this->maxAlternatives = maxAlternatives;
  firstCapital = 0;
  wordCount = 0;
  // Without a slot, or without room in one, the buffer refuses every
  // candidate, so the search returns 0; the codes are still converted and
  // the first one lowered, as in every search.
  const size_t slotUnits = maxWordLength > 0 ? static_cast<size_t>(maxWordLength) : 0;
  if (maxWords > 0) {
    memset(scores, 0, static_cast<size_t>(maxWords) * sizeof(int));
    if (slotUnits > 0)
      memset(outWords, 0, static_cast<size_t>(maxWords) * slotUnits * sizeof(unsigned short));
  }
  if (typedLength < 0 || (typedLength > 0 && maxAlternatives <= 0)) return 0;
  // A dictionary whose helper could not be made cannot convert the codes.
  if (unicodeHelper == nullptr) return 0;

  for (int p = 0; p < typedLength; p++) {
    unicodeHelper->ConvertUnicodeTo1256_2B(
        typedCodes + static_cast<size_t>(p) * static_cast<size_t>(maxAlternatives),
        maxAlternatives);
  }
  // A capital first key is looked up as its small letter and the words
  // found are given back capitalised.
  if (typedLength > 0 && UnicodeHelper::isAsciiCapital(typedCodes[0])) {
    firstCapital = 1;
    typedCodes[0] = unicodeHelper->toLowerCase(static_cast<unsigned short>(typedCodes[0]));
  }
  // 20 characters per typed position, and never deeper than the working
  // word: the same bound as 20 x typedLength without its overflow.
  int maxDepth = typedLength > kMaxWordDepth / 20 ? kMaxWordDepth : 20 * typedLength;
  KESTARIN_ASSERT(maxDepth >= 0 && maxDepth <= kMaxWordDepth);
  const int budget = entryBudgetForImage();
  entryBudget = budget;
  repeatsExploredOnce = repeatsChangeNothing();
  if (imageCheck.passed && prepareFastWalk()) {
    // The fast walk takes nothing from the budget (a checked image bounds
    // it; see ImageChecker.h) but the typed-word comparisons.
    fastWordsRec(0, 0, maxDepth, 1, 0);
  } else {
    getWordsRec(0, 0, maxDepth, false, 1, 0);
  }
  closeWork(budget);
  KESTARIN_ASSERT(wordCount >= 0 && wordCount <= kMaxBufferWords &&
                  wordCount <= (maxWords > 0 ? maxWords : 0));

  // Slots from wordCount on were zeroed above and never written since (the
  // buffer fills its slots from the front), and a zero unit converts to
  // itself: only the held slots need converting.
  for (int k = 0; k < wordCount; k++) {
    unicodeHelper->Convert1256_2BToUnicode(outWords + static_cast<size_t>(k) * slotUnits,
                                           maxWordLength);
  }
  return wordCount;
}

void StaticWordDictionary::getWordsRec(int pos, int depth, int maxDepth, bool completion,
                                       int multiplier, int inputIndex) {
  if (completion || inputIndex >= typedLength) {
    completeRec(pos, depth, maxDepth, multiplier);
    return;
  }
  // A descent follows a matched alternative, which paid only for its
  // comparison; the call itself is paid here, since a hostile image can make
  // every alternative of every position match.
  if (entryBudget <= 0) return;
  entryBudget -= kEntryUnits;
  work.descents++;
  if (depth > maxDepth || depth > kMaxWordDepth) return;
  int n = readChildCount(pos);
  const bool fits = nodeFits(pos, n);
  int cursor = pos + 1;
  const int* codes =
      typedCodes + static_cast<size_t>(inputIndex) * static_cast<size_t>(maxAlternatives);

  for (int i = 0; i < n; i++) {
    Entry entry;
    if (!(fits ? readEntryInNode(&cursor, &entry) : readEntry(&cursor, &entry))) return;
    const int id = cursor;  // the offset just past the entry identifies it
    const unsigned short c = static_cast<unsigned short>(entry.character);

    if (c == kApostrophe && codes[0] != kApostrophe) {
      // An apostrophe the user did not type is passed over without using up
      // a typed position; a word ending at it is not offered.
      word[depth] = c;
      if (entry.address != 0) {
        getWordsRec(entry.address, depth + 1, maxDepth, false, multiplier, inputIndex);
      }
    } else {
      for (int j = 0; j < maxAlternatives && codes[j] > 0; j++) {
        // Each comparison is a unit of the budget; the walk ends when it is spent.
        if (entryBudget <= 0) return;
        entryBudget -= kComparisonUnits;
        work.comparisons++;
        if (codes[j] != entry.character) continue;
        if (repeatsExploredOnce && j > 0) {
          // The scan of the earlier codes is paid like the comparisons.
          entryBudget -= kComparisonUnits * j;
          work.comparisons += j;
          if (listedEarlier(codes, j)) continue;
        }
        word[depth] = typedLetter(inputIndex, entry.character);
        const int nextMultiplier = wrappingProduct(multiplier, codeWeight(j));
        if (inputIndex + 1 == typedLength) {
          if (entry.terminal && !sameAsTyped(word, depth + 1)) {
            offer(depth + 1, typedWordScore(nextMultiplier, entry.frequency), id);
          }
          // A completion below the deepest level would return at once; not
          // calling it keeps the cost of this match to its counted comparison.
          if (entry.address != 0 && depth + 1 <= maxDepth && depth + 1 <= kMaxWordDepth) {
            completeRec(entry.address, depth + 1, maxDepth, nextMultiplier);
          }
        } else if (entry.address != 0) {
          getWordsRec(entry.address, depth + 1, maxDepth, false, nextMultiplier,
                      inputIndex + 1);
        }
      }
    }
  }
}

// Completion mode has no typed position to match: every entry is taken, its
// word offered when it is terminal, and its children walked in turn. It is
// the bulk of a short search's work, so it gets its own tight loop, and the
// walk below a node's last entry, the last thing the node does, continues
// in the same frame instead of a new one (most nodes below a short prefix
// have one entry).
void StaticWordDictionary::completeRec(int pos, int depth, int maxDepth, int multiplier) {
  for (;;) {
    if (depth > maxDepth || depth > kMaxWordDepth) return;
    const int n = readChildCount(pos);
    const bool fits = nodeFits(pos, n);
    int cursor = pos + 1;
    int next = 0;
    for (int i = 0; i < n; i++) {
      Entry entry;
      if (!(fits ? readEntryInNode(&cursor, &entry) : readEntry(&cursor, &entry))) return;
      word[depth] = static_cast<unsigned short>(entry.character);
      if (entry.terminal) offer(depth + 1, wrappingProduct(multiplier, entry.frequency), cursor);
      if (entry.address == 0) continue;
      if (i + 1 == n) {
        next = entry.address;
      } else {
        completeRec(entry.address, depth + 1, maxDepth, multiplier);
      }
    }
    if (next == 0) return;
    pos = next;
    depth++;
  }
}

// A code listed again later in a position explores the entries of its
// first listing once more, with a weight no higher (1, against the
// typed-letter multiplier or 1 of the first listing), so every word it
// offers arrives after the first arrival of the same entry with a score no
// higher. Without wrapped products the buffer refuses each of them: the id
// was recorded, or the word is held with that score, or the buffer's last
// score (which only rises) already left it out.
bool StaticWordDictionary::repeatsChangeNothing() const {
  if (typedLetterMultiplier < 1) return false;
  const int reachable = typedLength < kWorkingWordSize ? typedLength : kWorkingWordSize;
  // A completion's score lacks the full-word multiplier: at least 1 counts.
  const long long full = fullWordMultiplier < 0 ? -static_cast<long long>(fullWordMultiplier)
                                                : fullWordMultiplier;
  long long most = 255LL * (full > 1 ? full : 1);
  for (int p = 0; p < reachable && most <= 0x7FFFFFFF; p++) most *= typedLetterMultiplier;
  return most <= 0x7FFFFFFF;
}

bool StaticWordDictionary::prepareFastWalk() {
  // A walk never reaches a typed position deeper than the working word.
  const int reachable = typedLength < kWorkingWordSize ? typedLength : kWorkingWordSize;
  for (int p = 0; p < reachable; p++) {
    const int* codes = typedCodes + static_cast<size_t>(p) * static_cast<size_t>(maxAlternatives);
    const bool passesApostrophe = codes[0] != kApostrophe;
    int targets = passesApostrophe && imageCheck.hasApostrophe ? 1 : 0;
    if (maxAlternatives == 1 || codes[1] <= 0) {
      // One key and no neighbours, the commonest position.
      if (codes[0] > 0 && codes[0] <= 0xFFFF) targets++;
      matchTargets[p] = targets;
      continue;
    }
    int listed = 0;
    while (listed < maxAlternatives && codes[listed] > 0) listed++;
    for (int j = 0; j < listed; j++) {
      if (listedEarlier(codes, j)) {
        // A repeat is walked once (the first listing's weight) when that
        // changes nothing, else only the checked walk walks it again.
        if (!repeatsExploredOnce) return false;
        continue;
      }
      // Characters are 16 bits; an apostrophe listed behind another key
      // is passed over, never matched.
      if (codes[j] <= 0xFFFF && !(passesApostrophe && codes[j] == kApostrophe)) targets++;
    }
    matchTargets[p] = targets;
  }
  bufferSlots = maxWords > kMaxBufferWords ? kMaxBufferWords : maxWords;
  mayPrune = imageCheck.sortedByBest && bufferSlots > 0;
  return true;
}

// Whether character is among the codes of a typed position (its list ends
// at maxAlternatives codes or at the first code of 0 or less).
inline bool StaticWordDictionary::listsCode(const int* codes, int character) const {
  for (int j = 0; j < maxAlternatives && codes[j] > 0; j++) {
    if (codes[j] == character) return true;
  }
  return false;
}

// The fast walk in named steps: openFastNode finds where the scan of a
// node starts, the scan reads only the character of an entry that takes no
// part, and every entry that does is taken by takeFastMatch (a typed code)
// or passed over (an apostrophe the user did not type). The walk below a
// node's last wanted entry is the last thing the node does: it continues
// in this frame (FastTail), as in completeRec.
void StaticWordDictionary::fastWordsRec(int pos, int depth, int maxDepth, int multiplier,
                                        int inputIndex) {
  // Held here: the scan reads it for every entry.
  const unsigned char* bytes = image;
  // The index of the node's entries when it is a root child reached
  // through rootEntry (levelOneEntries), else null.
  const unsigned short* offsets = nullptr;
  for (;;) {
    if (inputIndex >= typedLength) {
      fastCompleteRec(pos, depth, maxDepth, multiplier, false);
      return;
    }
    if (depth > maxDepth) return;
    FastNode node;
    FastTail tail = {0, multiplier, inputIndex, nullptr};
    if (!openFastNode(pos, inputIndex, offsets, &node, &tail.offsets)) return;
    for (int i = node.first; i < node.entries && node.wanted > 0; i++) {
      int after;
      const int character = decodeImageEntryCharacter(bytes, node.cursor, &after);
      const bool passedOver = node.passesApostrophe && character == kApostrophe;
      if (!passedOver && !fastListed(node, character)) {
        // Most entries match nothing: their character and size are enough.
        node.cursor = after;
        continue;
      }
      Entry entry;
      node.cursor = decodeImageEntry(bytes, node.cursor, &entry);
      const bool last = --node.wanted == 0;
      if (passedOver) {
        // Passed over without using up a typed position; a word ending at
        // the apostrophe is not offered.
        word[depth] = static_cast<unsigned short>(entry.character);
        if (entry.address != 0) {
          fastDescend(entry.address, depth + 1, maxDepth, multiplier, inputIndex, last, &tail);
        }
      } else {
        takeFastMatch(entry, node.cursor, node.codes, depth, maxDepth, multiplier, inputIndex, last,
                      &tail);
      }
    }
    if (tail.pos == 0) return;
    pos = tail.pos;
    depth++;
    multiplier = tail.multiplier;
    inputIndex = tail.inputIndex;
    offsets = tail.offsets;
  }
}

// A node holds each character once, so every entry that takes part uses up
// one of the position's targets, and the entries after the last one would
// match nothing. When one entry alone can take part, the one of the key
// pressed (one code, no apostrophe in the image to pass over), it is found
// at once: through rootEntry at the root, through offsets in a root child
// reached through it, by a tight scan elsewhere; the loop's only round
// then reads it.
inline bool StaticWordDictionary::openFastNode(int pos, int inputIndex,
                                               const unsigned short* offsets, FastNode* node,
                                               const unsigned short** childOffsets) const {
  const int* codes =
      typedCodes + static_cast<size_t>(inputIndex) * static_cast<size_t>(maxAlternatives);
  node->codes = codes;
  node->entries = descrambleImageByte(image[pos], pos);
  node->first = 0;
  node->cursor = pos + 1;
  node->wanted = matchTargets[inputIndex];
  node->single = maxAlternatives == 1 || codes[1] <= 0;
  // An apostrophe the user did not type is passed over, even when it is
  // listed as a nearby key.
  node->passesApostrophe = codes[0] != kApostrophe;
  if (!node->single || node->wanted != 1 || (node->passesApostrophe && imageCheck.hasApostrophe)) {
    return true;
  }
  const int code = codes[0];
  if (pos == 0 && code < kImageEscapeByte) {
    node->cursor = rootEntry[code];
    if (node->cursor == 0) return false;
    const int row = levelOneRow[code];
    if (row != 0 && levelOneEntries != nullptr) {
      *childOffsets = levelOneEntries + static_cast<size_t>(row - 1) * kImageEscapeByte;
    }
  } else if (offsets != nullptr && code < kImageEscapeByte) {
    if (offsets[code] == 0) return false;
    node->cursor = pos + offsets[code];
  } else {
    node->cursor = findImageEntry(image, node->cursor, node->entries, code);
    if (node->cursor < 0) return false;
  }
  node->first = node->entries - 1;
  return true;
}

inline bool StaticWordDictionary::fastListed(const FastNode& node, int character) const {
  return node.single ? character == node.codes[0] : listsCode(node.codes, character);
}

// Inline, as the loop's body it came from: a call per match costs several
// per cent of a search that matches many entries.
inline void StaticWordDictionary::takeFastMatch(const Entry& entry, int id, const int* codes,
                                                int depth, int maxDepth, int multiplier,
                                                int inputIndex, bool last, FastTail* tail) {
  // The first code that matches is the one the position lists first (a
  // code listed again is walked once: prepareFastWalk).
  int j = 0;
  while (codes[j] != entry.character) j++;
  word[depth] = typedLetter(inputIndex, entry.character);
  const int matchedMultiplier = wrappingProduct(multiplier, codeWeight(j));
  if (inputIndex + 1 == typedLength) {
    if (entry.terminal && !sameAsTyped(word, depth + 1)) {
      addWord(word, depth + 1, typedWordScore(matchedMultiplier, entry.frequency), id);
    }
    if (entry.address != 0) {
      fastCompleteRec(entry.address, depth + 1, maxDepth, matchedMultiplier, false);
    }
  } else if (entry.address != 0) {
    fastDescend(entry.address, depth + 1, maxDepth, matchedMultiplier, inputIndex + 1, last, tail);
  }
}

inline void StaticWordDictionary::fastDescend(int child, int depth, int maxDepth, int multiplier,
                                              int inputIndex, bool last, FastTail* tail) {
  if (!last) {
    fastWordsRec(child, depth, maxDepth, multiplier, inputIndex);
    return;
  }
  tail->pos = child;
  tail->multiplier = multiplier;
  tail->inputIndex = inputIndex;
}

// Like completeRec, over a checked image. Entries stand in order of the best
// frequency at or below them, so once the buffer is full and one entry's
// best word would rank below its last slot, no later entry of the node can
// do better and the node is left. The full buffer's last score only rises,
// so the words left out would all have been refused. The first entry of a
// node reached through a judged entry holds that entry's best (nodes are
// sorted), so it is not judged again: judging walks down a chain of first
// entries, and doing it at every level of a descent would cost the square
// of its depth. Leaving a judgement out only offers words that the buffer
// refuses.
void StaticWordDictionary::fastCompleteRec(int pos, int depth, int maxDepth, int multiplier,
                                           bool firstJudged) {
  const unsigned char* bytes = image;
  const bool prune = mayPrune && multiplier > 0 && multiplier <= kMaxExactMultiplier;
  int firstToJudge = firstJudged ? 1 : 0;
  for (;;) {
    if (depth > maxDepth) return;
    const int n = descrambleImageByte(bytes[pos], pos);
    int cursor = pos + 1;
    int next = 0;
    for (int i = 0; i < n; i++) {
      Entry entry;
      cursor = decodeImageEntry(bytes, cursor, &entry);
      if (prune && i >= firstToJudge && wordCount >= bufferSlots &&
          !belowCanRank(entry, multiplier, depth)) {
        return;
      }
      word[depth] = static_cast<unsigned short>(entry.character);
      if (entry.terminal) {
        addWord(word, depth + 1, wrappingProduct(multiplier, entry.frequency), cursor);
      }
      if (entry.address == 0) continue;
      if (i + 1 == n) {
        next = entry.address;
      } else {
        fastCompleteRec(entry.address, depth + 1, maxDepth, multiplier, true);
      }
    }
    if (next == 0) return;
    pos = next;
    depth++;
    firstToJudge = 1;
  }
}

// The best frequency below an entry is that of its child's first entry,
// and so on down: the first entries' chain holds it. A word scored like the
// buffer's last slot still ranks when it is shorter than that slot's word
// (among equal scores the shorter stands first, then the earlier); every
// word at or below the entry has at least depth + 1 units.
bool StaticWordDictionary::belowCanRank(const Entry& entry, int multiplier, int depth) const {
  KESTARIN_ASSERT(bufferSlots > 0 && wordCount >= bufferSlots);
  const long long last = scores[bufferSlots - 1];
  bool tie = false;
  if (entry.terminal) {
    const long long score = static_cast<long long>(multiplier) * entry.frequency;
    if (score > last) return true;
    tie = score == last;
  }
  const unsigned char* bytes = image;
  int address = entry.address;
  while (address != 0) {
    if (descrambleImageByte(bytes[address], address) == 0) break;
    Entry first;
    decodeImageEntry(bytes, address + 1, &first);
    if (first.terminal) {
      const long long score = static_cast<long long>(multiplier) * first.frequency;
      if (score > last) return true;
      tie |= score == last;
    }
    address = first.address;
  }
  if (!tie) return false;
  // The buffer holds whole words, each shorter than a slot.
  const unsigned short* held =
      outWords + static_cast<size_t>(bufferSlots - 1) * static_cast<size_t>(maxWordLength);
  int heldLength = 0;
  while (heldLength < maxWordLength && held[heldLength] != 0) heldLength++;
  return depth + 1 < heldLength;
}

// Every unit compared is a unit of the walk's budget, counted with the
// comparisons: a hostile image can make every word of the last level match
// all typed positions.
bool StaticWordDictionary::sameAsTyped(unsigned short* word, int length) {
  if (length != typedLength) return false;
  for (int k = 0; k < length; k++) {
    entryBudget -= kComparisonUnits;
    work.comparisons++;
    if (word[k] != typedCodes[static_cast<size_t>(k) * static_cast<size_t>(maxAlternatives)])
      return false;
  }
  return true;
}

}  // namespace kestarinconime
