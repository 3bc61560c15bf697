// SPDX-License-Identifier: Apache-2.0
// TypingSession: what a keyboard calls while the user types, one call per
// key press, per committed word and per cursor move, each answered with the
// suggestion strip (SuggestionStrip) for the word at the cursor.
//
// Learning. Committing a word learns, in memory at once, its pair with the
// previous word and its triple with the previous two (a sentence's first
// word as ("", "", w), its second as ("", w1, w2)). The file is written in
// batches, never on a key press: at a sentence end, at the commit that makes
// kFlushEveryWords words unwritten, at idle() once kIdleFlushMilliseconds
// have passed since the last commit, on any call that finds the oldest
// unwritten word kMaxUnwrittenMilliseconds old, and at close. Durability
// bound: a process killed at any moment loses the learning of at most the
// kFlushEveryWords words committed last (fewer when a sentence end or the
// clock flushed since), provided the file could be written when those
// flushes ran; a busy or unwritable file keeps the words in memory and
// they are written by the next flush that succeeds. SQLite's journal
// keeps the file whole: a killed flush leaves the file as before it.
//
// No heap allocation per key press once the context dictionary's tree work
// list has grown (the first searches). One object serves one call at a time.
#ifndef KESTARINCONIME_STRIP_TYPINGSESSION_H
#define KESTARINCONIME_STRIP_TYPINGSESSION_H

#include "context/ContextDict.h"
#include "dictionary/StaticWordDictionary.h"
#include "strip/ImageWords.h"
#include "strip/StripWeights.h"
#include "strip/SuggestionStrip.h"
#include "triples/WordTripleDict.h"

namespace kestarinconime {

class TypingSession {
 public:
  typedef long long (*MillisecondClock)();

  // Codes kept per typed position: the key pressed and up to 15 nearby keys.
  static const int kMaxAlternatives = 16;
  static const int kFlushEveryWords = 16;
  static const long long kIdleFlushMilliseconds = 2000;
  static const long long kMaxUnwrittenMilliseconds = 10000;

  // A session over the dictionary image[0 .. imageLength-1], which must
  // outlive it. Nothing is learned until open().
  TypingSession(const unsigned char* image, int imageLength, const StripWeights& weights,
                MillisecondClock clock = &ContextDict::steadyMilliseconds);
  // Writes what is unwritten (waiting at most one busy timeout) and
  // releases everything; the file stays.
  ~TypingSession();
  TypingSession(const TypingSession&) = delete;
  TypingSession& operator=(const TypingSession&) = delete;

  // Whether the constructor got every part it needs (memory); a session
  // that is not ready answers every call with an empty strip.
  bool ready() const { return pairs != nullptr && triples != nullptr && mainDictionary != nullptr; }

  // Opens the learned pairs and triples kept in the SQLite file at path
  // (created when missing). A file that cannot be read leaves both working
  // in memory, retrying later. Returns false only when the session is not
  // ready. The strip for a sentence start is ranked.
  bool open(const char* path);

  // A key press: the key's code first, then count - 1 nearby keys (more
  // than kMaxAlternatives are cut). Returns the strip's word count. A press
  // beyond kMaxCompiledWordLength letters is not kept.
  int keyPress(const int* keyCodes, int count);
  // Removes the last typed letter (none: nothing happens). Returns the
  // strip's word count.
  int deleteBackward();
  // Commits word (UTF-16, length units): learns it after the words before
  // it with stamp recency, makes it the previous word (none after a
  // sentence end) and ranks the strip for the next word. Returns the
  // strip's word count.
  int commitWord(const unsigned short* word, int length, bool sentenceEnd, int recency);
  // The cursor moved: the words before it (empty previous: a sentence
  // start) and the letters already typed of the word at it, without nearby
  // keys. Returns the strip's word count.
  int moveCursor(const unsigned short* beforePrevious, int beforePreviousLength,
                 const unsigned short* previous, int previousLength, const unsigned short* typed,
                 int typedLength);
  // While on, commits write nothing (no sentence-end, count or age
  // flushes) until flush() or close: for teaching the session a long text
  // at once, such as a history the user imports, in one transaction. Off by
  // default; the durability bound holds only while it is off.
  void holdWrites(bool on) { holding = on; }

  // The keyboard's idle tick: flushes when kIdleFlushMilliseconds have
  // passed since the last commit. Returns the words still unwritten.
  int idle();
  // Writes everything unwritten now. Returns the words still unwritten
  // (0 after a successful write).
  int flush();

  // The strip for the cursor as the last call left it.
  const SuggestionStrip& strip() const { return *ranked; }
  SuggestionStrip& strip() { return *ranked; }
  // Words committed whose learning is not yet in the file.
  int unwrittenWords() const { return unwritten; }
  // The dictionaries, for tools and tests.
  ContextDict* pairDictionary() { return pairs; }
  WordTripleDict* tripleDictionary() { return triples; }

  // Words shown per rank.
  static const int kStripWords = SuggestionStrip::kMaxCandidates;

 private:
  // Ranks the strip for the typed positions held.
  int rerank();
  // Reads the followers of the words before the cursor into the strip.
  void readContext();
  // Learns word after the words before it.
  void learn(unsigned short* word, int length, int recency);
  // Flushes when the oldest unwritten word has waited too long.
  void flushWhenOld();

  struct Word {
    unsigned short units[kMaxPairWordLength + 1];
    int length;
  };
  static void setWord(Word& target, const unsigned short* units, int length);

  MillisecondClock clock;
  StaticWordDictionary* mainDictionary;
  ImageWords* imageWords;
  ContextDict* pairs;
  WordTripleDict* triples;
  SuggestionStrip* ranked;

  Word previous;
  Word beforePrevious;
  int typedCodes[kMaxCompiledWordLength * kMaxAlternatives];
  int typedLength;
  int lastRecency;
  int unwritten;
  bool holding;
  long long firstUnwrittenAt;
  long long lastCommitAt;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STRIP_TYPINGSESSION_H
