// The context dictionary: loading the learned word pairs from their table,
// learning one pair, and the next-word suggestion search over the pairs.
#include "context/ContextDict.h"

#include <stdint.h>
#include <string.h>

#include <chrono>
#include <new>

#include "containers/Vector.h"
#include "platform/Log.h"

namespace kestarinconime {

namespace {

// The frequency half of a word-pair value saturates here.
const unsigned kMaxFrequency = 0xFFFF;
// A converted typed code of 65535 (-1 before conversion) ends the list of
// alternatives of the last typed position.
const int kEndOfAlternatives = 65535;
// A failed load is tried again after this many milliseconds at the earliest.
const long long kLoadRetryInterval = 1000;

// The Arabic combining marks (harakat, tanween, shadda, sukun, maddah,
// hamza above and below, the other marks up to U+065F, and the superscript
// alef), which words lose on their way into a key.
bool isCombiningMark(unsigned short unit) {
  return (unit >= 0x064B && unit <= 0x065F) || unit == 0x0670;
}

// (recency << 16) + frequency in 32 bits. The shift and the sum are done
// unsigned so that a stamp outside 16 bits wraps instead of overflowing.
int packPairValue(int recency, unsigned frequency) {
  return (int)(((uint32_t)recency << 16) + (uint32_t)frequency);
}

// The word a matching key offers: with a previous word the part after the
// key's first ";", without one the part before it; a key without ";" offers
// itself whole.
myString cutCandidate(const myString& key, bool hasPreviousWord) {
  unsigned separator = key.indexOf(";", 0, 1);
  if (separator == (unsigned)-1) return myString(key);
  if (hasPreviousWord) return myString(key, separator + 1, key.length() - 1 - separator);
  return myString(key, 0, separator);
}

}  // namespace

// Builds the empty dictionary. The per-search fields are zeroed although
// every search sets them before reading them.
ContextDict::ContextDict(int typedLetterMultiplier, int fullWordMultiplier,
                         MillisecondClock clock)
    : scores(nullptr),
      maxWords(0),
      maxWordLength(0),
      wordCount(0),
      outWords(nullptr),
      typedCodes(nullptr),
      typedLength(0),
      maxAlternatives(0),
      currentRecency(0),
      addedIds(),
      fullWordMultiplier(fullWordMultiplier),
      typedLetterMultiplier(typedLetterMultiplier),
      firstCapital(0),
      loaded(false),
      lastFailedLoad(0),
      clock(clock),
      unicodeHelper(new (std::nothrow) UnicodeHelper()) {
  if (unicodeHelper == nullptr) {
    logError("ContextDict::ContextDict:Failed allocating UnicodeHelper");
  }
}

// Pairs learned while unloaded would go with the tree, so a last load is
// tried for them whenever the previous one failed. The members (tree, path,
// table object) release themselves after this.
ContextDict::~ContextDict() {
  if (!loaded && tree.itemCount > 0 && databasePath.length() > 0) {
    buildListFromFileDB(databasePath);
  }
  delete unicodeHelper;
}

long long ContextDict::steadyMilliseconds() {
  return (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Remembers the path and loads the table stored there.
int ContextDict::initData(const char* path) {
  databasePath = path;
  return buildListFromFileDB(databasePath);
}

// Reads every stored pair; only a complete read is used. The first complete
// read brings in the pairs learned before it, then the tree is rebuilt from
// the items, median first; a vector left empty keeps the tree as it was.
int ContextDict::buildListFromFileDB(myString& path) {
  Vector<TstItem<int>> items;
  contextDB.setDatabasePath(path);
  if (contextDB.readFromDB(items) != 0) {
    lastFailedLoad = clock();
    if (!loaded) {
      logError("ContextDict::buildListFromFileDB:load failed, nothing is written until it succeeds");
    }
    return 0;
  }
  if (!loaded) {
    if (!mergeLearnedPairs(items)) {
      lastFailedLoad = clock();
      return 0;
    }
    loaded = true;
  }
  tree.buildBalancedTree(items);
  items.clear();
  return 0;
}

void ContextDict::retryLoadWhenDue() {
  if (loaded || databasePath.length() == 0) return;
  if (clock() - lastFailedLoad < kLoadRetryInterval) return;
  buildListFromFileDB(databasePath);
}

// One pass over the stored items looks each of them up among the learned
// pairs in the tree; the learned pairs that no stored item matched are
// appended after it. Every merged or new pair is written as an update,
// which inserts the row when the file has none, so no duplicate is made.
bool ContextDict::mergeLearnedPairs(Vector<TstItem<int>>& items) {
  const unsigned learnedCount = tree.items.m_count;
  if (learnedCount == 0) return true;
  bool* matched = new (std::nothrow) bool[learnedCount]();
  if (matched == nullptr) {
    logError("ContextDict::mergeLearnedPairs:Failed allocating %u flags", learnedCount);
    return false;
  }
  const unsigned storedCount = items.m_count;
  for (unsigned i = 0; i < storedCount; i++) {
    TstItem<int>& stored = items[i];
    int index = tree.search((const unsigned char*)stored.key.c_str());
    if (index < 0) continue;
    int learned = tree.items[(unsigned)index]->value;
    unsigned frequency = ((unsigned)stored.value & 0xFFFF) + ((unsigned)learned & 0xFFFF);
    if (frequency > kMaxFrequency) frequency = kMaxFrequency;
    int storedRecency = stored.value >> 16;
    int learnedRecency = learned >> 16;
    int recency = learnedRecency > storedRecency ? learnedRecency : storedRecency;
    stored.value = packPairValue(recency, frequency);
    matched[index] = true;
    writePair(stored.key, stored.value);
  }
  for (unsigned j = 0; j < learnedCount; j++) {
    if (matched[j]) continue;
    TstItem<int>* learned = tree.items[j];
    writePair(learned->key, learned->value);
    items.insert(*learned, items.m_count);
  }
  delete[] matched;
  return true;
}

// The words of a key are the parts before and after its first ";"; a
// learned word never holds one.
void ContextDict::writePair(const myString& key, int value) {
  unsigned separator = key.indexOf(";", 0, 1);
  if (separator == (unsigned)-1) return;
  myString first(key, 0, separator);
  myString second(key, separator + 1, key.length() - 1 - separator);
  contextDB.writeToDB(first, second, (int)((unsigned)value & 0xFFFF), value >> 16, true);
}

int ContextDict::keyByte(unsigned short unit) {
  unsigned short lowered = unicodeHelper->toAnsiAndLowerCase(unit);
  if (lowered == 0 || lowered > 0xFF) return -1;
  if (lowered == ';' || lowered == '*' || lowered == '?') return -1;
  // A mapped Arabic letter comes back as itself; any other byte must stand
  // for itself, not for one of the letters (U+00E1 would read as lam).
  bool mappedLetter = unicodeHelper->UnicodeToAnsi1256(unit) != unit;
  if (!mappedLetter && unicodeHelper->Ansi1256ToUnicode(lowered) != lowered) return -1;
  return lowered;
}

// Fills out in place, one byte per unit kept. The length is checked before
// anything is allocated, so a huge word costs nothing.
ContextDict::WordConversion ContextDict::convertWord(const unsigned short* units, int count,
                                                     myString& out) {
  if (count < 0) count = 0;
  if (count > kMaxPairWordLength) return kWordTooLong;
  out.reserve((unsigned)count + 1);
  if (out.m_capacity < (unsigned)count + 1) {
    out.freeBuffer();
    return kWordNoMemory;
  }
  char* block = out.c_str();
  unsigned length = 0;
  for (int i = 0; i < count; i++) {
    if (isCombiningMark(units[i])) continue;
    int byte = keyByte(units[i]);
    if (byte < 0) {
      block[0] = 0;
      out.m_length = 0;
      return kWordOutsideAlphabet;
    }
    block[length++] = (char)byte;
  }
  block[length] = 0;
  out.m_length = length;
  return kWordConverted;
}

// Learns one pair. The table is written first and the tree second; the
// frequency is counted from the tree, which also holds pairs whose earlier
// table writes failed and, while unloaded, the pairs learned since.
int ContextDict::AddWordPair(unsigned short* word1, int length1, unsigned short* word2,
                             int length2, int recency) {
  if (unicodeHelper == nullptr) return 0;
  myString first;
  myString second;
  WordConversion conversion = convertWord(word1, length1, first);
  if (conversion == kWordConverted) conversion = convertWord(word2, length2, second);
  switch (conversion) {
    case kWordConverted:
      break;
    case kWordTooLong:
      logError("ContextDict::AddWordPair:a word longer than %d units, pair not learned",
               kMaxPairWordLength);
      return 0;
    case kWordOutsideAlphabet:
      logError("ContextDict::AddWordPair:a word outside the alphabet, pair not learned");
      return 0;
    case kWordNoMemory:
      logError("ContextDict::AddWordPair:Failed allocating the words");
      return 0;
  }
  retryLoadWhenDue();
  myString key(first);
  key.append(';');
  key.append(second.c_str(), second.length());
  if (key.length() != first.length() + 1 + second.length()) {
    logError("ContextDict::AddWordPair:Failed allocating the key");
    return 0;
  }
  const unsigned char* keyBytes = (const unsigned char*)key.c_str();

  int index = tree.search(keyBytes);
  unsigned frequency = 1;
  if (index != -1) {
    frequency = (unsigned)tree.items[index]->value & 0xFFFF;
    // At the limit the count stays put: one more would carry into the
    // recency half.
    if (frequency < kMaxFrequency) frequency++;
  }
  if (loaded) {
    contextDB.writeToDB(first, second, (int)frequency, recency, index != -1);
  } else {
    logError("ContextDict::AddWordPair:not loaded, pair kept in memory until a load succeeds");
  }
  tree.add(keyBytes, packPairValue(recency, frequency));
  return 0;
}

// Validates the sizes, prepares the caller's arrays and the per-search
// fields, converts the inputs to the dictionary's alphabet, searches, and
// converts the found words back to UTF-16.
int ContextDict::getSuggestions(unsigned short* prevWord, int prevLength, int* typedCodes,
                                int typedLength, bool capitalise, unsigned short* outWords,
                                int* scores, int maxWordLength, int maxWords,
                                int maxAlternatives, int currentRecency) {
  if (maxWords <= 0 || maxWordLength <= 0 || maxAlternatives <= 0 || typedLength <= 0) {
    logError("ContextDict::getSuggestions1:Bad args(MWL:%d, MW:%d, CS:%d, MA: %d)",
             maxWordLength, maxWords, typedLength, maxAlternatives);
    return -1;
  }
  if (unicodeHelper == nullptr) return -1;
  retryLoadWhenDue();

  // The whole caller arrays are cleared, also beyond the 127 words served.
  memset(scores, 0, (size_t)maxWords * sizeof(int));
  memset(outWords, 0, (size_t)maxWords * (size_t)maxWordLength * sizeof(unsigned short));

  this->scores = scores;
  this->outWords = outWords;
  this->typedCodes = typedCodes;
  this->typedLength = typedLength;
  this->maxWordLength = maxWordLength;
  this->maxWords = maxWords > kMaxBufferWords ? kMaxBufferWords : maxWords;
  this->maxAlternatives = maxAlternatives;
  this->firstCapital = capitalise ? 1 : 0;
  this->currentRecency = currentRecency;
  wordCount = 0;

  if (typedCodes[0] >= 'A' && typedCodes[0] <= 'Z') firstCapital = 1;

  // Each code as its key byte; 65535 stays the end of the alternatives, and
  // anything else outside the alphabet becomes a code no byte equals.
  const int codeCount = (int)((long long)typedLength * (long long)maxAlternatives);
  for (int i = 0; i < codeCount; i++) {
    unsigned short unit = (unsigned short)(typedCodes[i] & 0xFFFF);
    int byte = unit == kEndOfAlternatives ? kEndOfAlternatives : keyByte(unit);
    typedCodes[i] = byte >= 0 ? byte : kOutsideAlphabet;
  }

  myString previousWord;
  WordConversion conversion = convertWord(prevWord, prevLength, previousWord);
  if (conversion == kWordNoMemory) {
    logError("ContextDict::getSuggestions1:Failed allocating the previous word");
    return 0;
  }
  // No pair was learned after a word that cannot be learned.
  if (conversion != kWordConverted) return 0;

  wordCount = getSuggestions(previousWord);

  // Slots from wordCount on were zeroed above and never written since (the
  // buffer fills its slots from the front), and a zero unit converts to
  // itself: only the held slots need converting.
  unicodeHelper->Convert1256_2BToUnicode(
      outWords, (int)((long long)wordCount * (long long)maxWordLength));
  return wordCount;
}

// Builds one prefix pattern per alternative of the last typed position,
// matches them against the keys, cuts the candidate word out of every match,
// scores it and offers it to the buffer.
int ContextDict::getSuggestions(myString previousWord) {
  // A typed code above 255 (outside the alphabet) matches no letter: before
  // the last position it ends the search, in the last one it is left out.
  const int last = typedLength - 1;
  myString typedLetters;
  typedLetters.reserve((unsigned)typedLength + 1);
  for (int p = 0; p < typedLength; p++) {
    int code = typedCodes[(size_t)p * (size_t)maxAlternatives];
    if (p < last && (unsigned)code > 0xFF) return wordCount;
    typedLetters.append((char)(code & 0xFF));
  }
  if (typedLetters.length() != (unsigned)typedLength) {
    logError("ContextDict::getSuggestions:Failed allocating the typed letters");
    return wordCount;
  }

  const bool hasPreviousWord = previousWord.length() > 0;
  const int* lastCodes = typedCodes + (size_t)last * (size_t)maxAlternatives;
  Vector<myString*> patterns;
  // An alternative whose byte an earlier one had gives the same pattern,
  // which would find the same keys again: each pattern is matched once, so
  // that the patterns' matches are disjoint and a search matches every key
  // of the tree at most once.
  bool letterTaken[256] = {};
  for (int a = 0; a < maxAlternatives && lastCodes[a] != kEndOfAlternatives; a++) {
    if ((unsigned)lastCodes[a] > 0xFF) continue;
    const unsigned char letter = (unsigned char)lastCodes[a];
    if (letterTaken[letter]) continue;
    letterTaken[letter] = true;
    typedLetters[last] = (char)letter;
    myString* pattern = new (std::nothrow) myString();
    if (pattern == nullptr) {
      logError("ContextDict::getSuggestions:Failed allocating a pattern");
      break;
    }
    if (hasPreviousWord) {
      pattern->insert(0, previousWord);
      pattern->append(';');
    }
    pattern->append(typedLetters.c_str(), typedLetters.length());
    unsigned before = patterns.m_count;
    patterns.insert(pattern, patterns.m_count);
    if (patterns.m_count == before) {  // the vector could not grow
      delete pattern;
      break;
    }
  }

  Vector<int> matches = tree.matchPatternVector(patterns, (int)patterns.m_count);
  for (unsigned m = 0; m < matches.m_count; m++) {
    int index = matches[m];
    if (index == -1) {
      logError("ContextDict::getSuggestions2:Match=%d Not found", (int)m + 1);
      continue;
    }
    // The candidate is cut straight from the item's key: the key is only
    // read, so a copy of it would cost an allocation per match for nothing.
    TstItem<int>* item = tree.items[index];
    myString candidate = cutCandidate(item->key, hasPreviousWord);
    if ((long long)candidate.length() >= (long long)maxWordLength) continue;

    int score = scoreCandidate(candidate, item->value);
    if (firstCapital) raiseFirstLetter(candidate);
    addWord(candidate.c_str(), (int)candidate.length(), score, index);
  }

  for (unsigned i = 0; i < patterns.m_count; i++) delete patterns[i];
  patterns.clear();
  matches.clear();
  return wordCount;
}

// score = ((1000 / (currentRecency - recency)) + frequency) * 2, times
// typedLetterMultiplier for each leading letter equal to the typed one, times
// fullWordMultiplier when the word is as long as the typed input. The
// arithmetic is 32-bit two's complement with wrapping products, done unsigned.
int ContextDict::scoreCandidate(const myString& candidate, int value) {
  uint32_t frequency = (uint32_t)value & 0xFFFF;
  int recency = value >> 16;
  // A pair carrying the current stamp would divide by zero; the stamp moves
  // on for the rest of this search, so later pairs are scored against it.
  if (currentRecency == recency) currentRecency = recency + 1;
  int age = (int)((uint32_t)currentRecency - (uint32_t)recency);
  uint32_t score = (uint32_t)(1000 / age);
  score = (score + frequency) * 2u;

  const unsigned length = candidate.length();
  for (unsigned k = 0; k < length && (int)k < typedLength; k++) {
    int byte = (unsigned char)candidate.c_str()[k];
    if (byte != typedCodes[(size_t)k * (size_t)maxAlternatives]) break;
    score *= (uint32_t)typedLetterMultiplier;
  }
  if ((int)length == typedLength) score *= (uint32_t)fullWordMultiplier;
  return (int)score;
}

void ContextDict::raiseFirstLetter(myString& candidate) {
  if (candidate.length() == 0) return;
  unsigned short first = (unsigned char)candidate[0];
  candidate[0] = (char)(unicodeHelper->toUpperCaseCodePage(first) & 0xFF);
}

RankedSuggestionBuffer ContextDict::buffer() {
  RankedSuggestionBuffer view = {scores,    outWords, maxWords,     maxWordLength,
                                 &wordCount, addedIds, unicodeHelper};
  return view;
}

bool ContextDict::addWord(const char* word, int length, int score, int id) {
  return buffer().addWord(word, length, score, id);
}

bool ContextDict::checkadded(int id) {
  return buffer().checkadded(id);
}

}  // namespace kestarinconime
