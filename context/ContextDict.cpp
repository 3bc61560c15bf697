// The context dictionary: loading the learned word pairs from their table,
// learning one pair, and the next-word suggestion search over the pairs.
#include "context/ContextDict.h"

#include <stdint.h>
#include <string.h>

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
ContextDict::ContextDict(int typedLetterMultiplier, int fullWordMultiplier)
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
      unicodeHelper(new (std::nothrow) UnicodeHelper()) {
  if (unicodeHelper == nullptr) {
    logError("ContextDict::ContextDict:Failed allocating UnicodeHelper");
  }
}

// The members (tree, path, table object) release themselves after this.
ContextDict::~ContextDict() {
  delete unicodeHelper;
}

// Remembers the path and loads the table stored there.
int ContextDict::initData(const char* path) {
  databasePath = path;
  return buildListFromFileDB(databasePath);
}

// Reads every stored pair and rebuilds the tree from them, median first. The
// read's outcome is not examined: what could be read is loaded, and a vector
// left empty keeps the tree as it was.
int ContextDict::buildListFromFileDB(myString& path) {
  Vector<TstItem<int>> items;
  contextDB.setDatabasePath(path);
  contextDB.readFromDB(items);
  tree.buildBalancedTree(items);
  items.clear();
  return 0;
}

// Fills out in place with the lower-case code page bytes of the units. A
// unit that converts to the byte 0 ends the word there (the length is the
// strlen of the block).
bool ContextDict::convertWord(const unsigned short* units, int count, myString& out) {
  if (count < 0) count = 0;
  out.reserve((unsigned)count + 1);
  if (out.m_capacity < (unsigned)count + 1) {
    out.freeBuffer();
    return false;
  }
  char* block = out.c_str();
  // The conversion reads its source only; its signature predates const.
  unicodeHelper->ConvertUnicodeTo1256_Lower(const_cast<unsigned short*>(units), block, count);
  block[count] = 0;
  out.m_length = (unsigned)strlen(block);
  return true;
}

// Learns one pair. The table is written first and the tree second; the
// frequency is counted from the tree, which also holds pairs whose earlier
// table writes failed.
int ContextDict::AddWordPair(unsigned short* word1, int length1, unsigned short* word2,
                             int length2, int recency) {
  if (unicodeHelper == nullptr) return 0;
  myString first;
  myString second;
  if (!convertWord(word1, length1, first) || !convertWord(word2, length2, second)) {
    logError("ContextDict::AddWordPair:Failed allocating the words");
    return 0;
  }
  myString key(first);
  key.append(';');
  key.append(second.c_str(), second.length());
  if (key.length() != first.length() + 1 + second.length()) {
    logError("ContextDict::AddWordPair:Failed allocating the key");
    return 0;
  }
  const unsigned char* keyBytes = (const unsigned char*)key.c_str();

  int index = tree.search(keyBytes);
  if (index != -1) {
    unsigned frequency = (unsigned)tree.items[index]->value & 0xFFFF;
    // At the limit the count stays put: one more would carry into the
    // recency half.
    if (frequency < kMaxFrequency) frequency++;
    contextDB.writeToDB(first, second, (int)frequency, recency, true);
    tree.add(keyBytes, packPairValue(recency, frequency));
  } else {
    contextDB.writeToDB(first, second, 1, recency, false);
    tree.add(keyBytes, packPairValue(recency, 1));
  }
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

  long long codeCount = (long long)typedLength * (long long)maxAlternatives;
  unicodeHelper->ConvertUnicodeTo1256_2B_Lower(typedCodes, (int)codeCount);

  myString previousWord;
  if (!convertWord(prevWord, prevLength, previousWord)) {
    logError("ContextDict::getSuggestions1:Failed allocating the previous word");
    return 0;
  }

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
  myString typedLetters;
  typedLetters.reserve((unsigned)typedLength + 1);
  for (int p = 0; p < typedLength; p++) {
    typedLetters.append((char)(typedCodes[p * maxAlternatives] & 0xFF));
  }
  if (typedLetters.length() != (unsigned)typedLength) {
    logError("ContextDict::getSuggestions:Failed allocating the typed letters");
    return wordCount;
  }

  const bool hasPreviousWord = previousWord.length() > 0;
  const int last = typedLength - 1;
  const int* lastCodes = typedCodes + (size_t)last * (size_t)maxAlternatives;
  Vector<myString*> patterns;
  // An alternative whose byte an earlier one had gives the same pattern,
  // which would find the same keys again: each pattern is matched once, so
  // that the patterns' matches are disjoint and a search matches every key
  // of the tree at most once.
  bool letterTaken[256] = {};
  for (int a = 0; a < maxAlternatives && lastCodes[a] != kEndOfAlternatives; a++) {
    const unsigned char letter = (unsigned char)(lastCodes[a] & 0xFF);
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
