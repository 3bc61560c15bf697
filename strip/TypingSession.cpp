// SPDX-License-Identifier: Apache-2.0
// The typing session: typed positions, the words before the cursor, the
// learning of committed words and the batching of their writes.
#include "strip/TypingSession.h"

#include <new>
#include <string.h>

#include "platform/Log.h"

namespace kestarinconime {

// Turns keyboard events into a ranked strip: key presses fill typedCodes, commits and cursor moves
// replace the two words of context, and each ends in rerank(). A changed context must pass through
// readContext() first, because rank() works on the followers read there. A commit learns into
// pairs and triples in memory, and unwritten, firstUnwrittenAt and lastCommitAt then decide when
// flush() writes them. A null ranked marks a session without a strip, for which the ranking calls
// return 0.
TypingSession::TypingSession(const unsigned char* image, int imageLength,
                             const StripWeights& weights, MillisecondClock clockFunction)
    : clock(clockFunction),
      mainDictionary(nullptr),
      imageWords(nullptr),
      pairs(nullptr),
      triples(nullptr),
      ranked(nullptr),
      typedLength(0),
      lastRecency(0),
      unwritten(0),
      holding(false),
      firstUnwrittenAt(0),
      lastCommitAt(0) {
  previous.length = 0;
  previous.units[0] = 0;
  beforePrevious.length = 0;
  beforePrevious.units[0] = 0;
  memset(typedCodes, 0, sizeof(typedCodes));
  // Multipliers of 1: the strip sets the search's own per call and reads
  // only the followers of the context dictionary.
  mainDictionary = new (std::nothrow)
      StaticWordDictionary(const_cast<unsigned char*>(image), 1, 1, imageLength);
  imageWords = new (std::nothrow) ImageWords();
  if (imageWords != nullptr) imageWords->build(image, imageLength);
  pairs = new (std::nothrow) ContextDict(1, 1, clock);
  triples = new (std::nothrow) WordTripleDict(clock);
  if (mainDictionary != nullptr && imageWords != nullptr)
    ranked = new (std::nothrow) SuggestionStrip(mainDictionary, imageWords, weights);
  // ranked is also null when the main dictionary or the image words could not be had, so this test
  // covers all five objects.
  if (ranked == nullptr || pairs == nullptr || triples == nullptr) {
    logError("TypingSession: failed allocating the session");
    delete ranked;
    ranked = nullptr;
  }
}

TypingSession::~TypingSession() {
  // The flush needs pairs and triples alive. The strip is deleted before imageWords and
  // mainDictionary because both must outlive it.
  if (ready()) flush();
  delete ranked;
  delete triples;
  delete pairs;
  delete imageWords;
  delete mainDictionary;
}

bool TypingSession::open(const char* path) {
  if (!ready() || ranked == nullptr || path == nullptr) return false;
  pairs->initData(path);
  triples->open(path);
  readContext();
  rerank();
  return true;
}

void TypingSession::setWord(Word& target, const unsigned short* units, int length) {
  if (units == nullptr || length < 0) length = 0;
  // A word too long to be learned is no context either.
  if (length > kMaxPairWordLength) length = 0;
  if (length > 0) memmove(target.units, units, sizeof(unsigned short) * length);
  target.units[length] = 0;
  target.length = length;
}

void TypingSession::readContext() {
  if (ranked == nullptr) return;
  ranked->setContext(pairs, triples, beforePrevious.units, beforePrevious.length, previous.units,
                     previous.length, lastRecency + 1);
}

int TypingSession::rerank() {
  if (ranked == nullptr) return 0;
  return ranked->rank(typedCodes, typedLength, kMaxAlternatives, kStripWords);
}

int TypingSession::keyPress(const int* keyCodes, int count) {
  if (ranked == nullptr) return 0;
  if (keyCodes != nullptr && count > 0 && typedLength < kMaxCompiledWordLength) {
    if (count > kMaxAlternatives) count = kMaxAlternatives;
    int* position = typedCodes + typedLength * kMaxAlternatives;
    // The tail is zeroed because the slot may still hold codes of a deleted letter, and rank()
    // reads a position up to its first code of 0 or less. A press with three codes fills entries 0
    // to 2 and clears 3 to 15.
    for (int a = 0; a < kMaxAlternatives; a++) position[a] = a < count ? keyCodes[a] : 0;
    if (position[0] > 0) typedLength++;
  }
  flushWhenOld();
  return rerank();
}

int TypingSession::deleteBackward() {
  if (ranked == nullptr) return 0;
  if (typedLength > 0) typedLength--;
  return rerank();
}

void TypingSession::learn(unsigned short* word, int length, int recency) {
  static const unsigned short kEmpty[1] = {0};
  if (previous.length == 0) {
    triples->learn(kEmpty, 0, kEmpty, 0, word, length, recency);
  } else {
    // Read before the pair is learned, since pairLearned() expects the revision from just before
    // that change.
    const unsigned long long before = pairs->revision();
    pairs->learnPairDeferred(previous.units, previous.length, word, length, recency);
    ranked->pairLearned(pairs, before, previous.units, previous.length, word, length);
    triples->learn(beforePrevious.length > 0 ? beforePrevious.units : kEmpty,
                   beforePrevious.length, previous.units, previous.length, word, length, recency);
  }
}

int TypingSession::commitWord(const unsigned short* word, int length, bool sentenceEnd,
                              int recency) {
  if (ranked == nullptr) return 0;
  if (word == nullptr || length < 0) length = 0;
  Word committed;
  setWord(committed, word, length);
  if (committed.length > 0) {
    // learn() and the sentence-start test for rememberWord() read the words before this one, so
    // both must run before the shift below.
    learn(committed.units, committed.length, recency);
    ranked->rememberWord(committed.units, committed.length, previous.length == 0);
    lastRecency = recency;
    const long long now = clock();
    if (unwritten == 0) firstUnwrittenAt = now;
    unwritten++;
    lastCommitAt = now;
  }
  // A word that setWord() emptied for its length also lands here: nothing is learned and the next
  // word counts as a sentence start.
  if (sentenceEnd || committed.length == 0) {
    setWord(beforePrevious, nullptr, 0);
    setWord(previous, nullptr, 0);
  } else {
    setWord(beforePrevious, previous.units, previous.length);
    setWord(previous, committed.units, committed.length);
  }
  // The sixteenth unwritten word triggers the write. If that flush fails, unwritten stays at 16
  // and the next commit tries again with 17.
  if (!holding && (sentenceEnd || unwritten >= kFlushEveryWords)) flush();
  else flushWhenOld();
  typedLength = 0;
  readContext();
  return rerank();
}

int TypingSession::moveCursor(const unsigned short* before, int beforeLength,
                              const unsigned short* prev, int prevLength,
                              const unsigned short* typed, int typedUnits) {
  if (ranked == nullptr) return 0;
  setWord(previous, prev, prevLength);
  // Tests the length setWord() kept, not prevLength: a previous word over the limit becomes empty,
  // and the word before it must then go too.
  setWord(beforePrevious, previous.length > 0 ? before : nullptr, beforeLength);
  typedLength = 0;
  if (typed != nullptr) {
    for (int i = 0; i < typedUnits && typedLength < kMaxCompiledWordLength; i++) {
      if (typed[i] == 0) break;
      int* position = typedCodes + typedLength * kMaxAlternatives;
      position[0] = typed[i];
      for (int a = 1; a < kMaxAlternatives; a++) position[a] = 0;
      typedLength++;
    }
  }
  flushWhenOld();
  readContext();
  return rerank();
}

void TypingSession::flushWhenOld() {
  if (!holding && unwritten > 0 && clock() - firstUnwrittenAt >= kMaxUnwrittenMilliseconds) flush();
}

int TypingSession::idle() {
  if (!ready()) return 0;
  if (!holding && unwritten > 0 && clock() - lastCommitAt >= kIdleFlushMilliseconds) flush();
  return unwritten;
}

int TypingSession::flush() {
  if (!ready()) return 0;
  int left = triples->flush() + pairs->flushUnwritten();
  // Any remainder keeps the whole count. Restarting the age clock makes flushWhenOld() wait
  // another 10 seconds instead of retrying a busy file at every key press.
  if (left == 0) unwritten = 0;
  else firstUnwrittenAt = clock();
  return unwritten;
}

}  // namespace kestarinconime
