// SPDX-License-Identifier: Apache-2.0
// SuggestionStrip: one ranked list of words for the strip above the keys,
// from every source at once: the main dictionary's completions and its
// words reached through nearby keys, the correction search's words for
// letters left out, doubled, extra or exchanged, the words learned after
// the previous word (pairs) and after the previous two (triples), the
// first words learned at sentence starts and the image's most frequent
// words. All of them are scored on one scale (StripWeights.h) and a word
// offered by several sources appears once, with all their evidence.
//
// setContext() reads the followers of the words before the cursor once per
// word; rank() runs once per key press over the typed keys. Neither
// allocates: every buffer is a fixed member, so the object is large
// (about 860 KB with its follower cache) and is meant to live on the
// heap, one per session.
// One object serves one call at a time.
#ifndef KESTARINCONIME_STRIP_SUGGESTIONSTRIP_H
#define KESTARINCONIME_STRIP_SUGGESTIONSTRIP_H

#include "context/ContextDict.h"
#include "correction/CorrectionSearch.h"
#include "dictionary/StaticWordDictionary.h"
#include "strip/FollowerCache.h"
#include "strip/ImageWords.h"
#include "strip/RecentStarts.h"
#include "strip/RecentWords.h"
#include "strip/StripWeights.h"
#include "triples/WordTripleDict.h"

namespace kestarinconime {

// Where a strip word comes from, in the order a word with several origins
// is labelled: what was typed, a word whose letters differ from the keys
// pressed (reached through nearby keys), a word learned after the words
// before the cursor, a stored completion of the keys pressed.
enum StripSource {
  kStripTyped = 0,
  kStripCorrection = 1,
  kStripNextWord = 2,
  kStripCompletion = 3,
};

// One word of the strip: UTF-16 units (zero-terminated, lower case), its
// score in thousandths of a natural-log unit (higher is better) and source.
struct StripCandidate {
  unsigned short word[kMaxPairWordLength + 1];
  int length;
  int score;
  int source;
};

class SuggestionStrip {
 public:
  // The most words rank() returns.
  static const int kMaxCandidates = 16;
  // Followers kept per context level, the most frequent.
  static const int kMaxFollowers = FollowerCache::kMaxFollowers;
  // Words asked of the main dictionary per key press.
  static const int kMainSlots = 48;
  // Words asked of the correction search per key press.
  static const int kCorrectionSlots = 16;

  // A strip over main (searched with its multipliers changed per call) and
  // the top words of its image. Both must outlive the strip.
  SuggestionStrip(StaticWordDictionary* main, const ImageWords* imageWords,
                  const StripWeights& weights);
  SuggestionStrip(const SuggestionStrip&) = delete;
  SuggestionStrip& operator=(const SuggestionStrip&) = delete;

  // The words before the cursor: previous (one back) and beforePrevious
  // (two back), UTF-16 with lengths; an empty previous word means a
  // sentence start, an empty beforePrevious with a previous word means the
  // sentence's second word. Reads their followers from pairs and triples
  // (either may be null). now is the recency stamp of the next learned word.
  void setContext(ContextDict* pairs, WordTripleDict* triples, const unsigned short* beforePrevious,
                  int beforePreviousLength, const unsigned short* previous, int previousLength,
                  int now);

  // Ranks the candidates for the typed keys: typedLength positions of
  // maxAlternatives codes, the key pressed first and its nearby keys after it,
  // a position's list ending early at a code of 0 or less. Returns the
  // number of words placed (at most maxOut and kMaxCandidates), best first;
  // 0 for a typed length above kMaxCompiledWordLength or maxAlternatives
  // outside 1..32 with keys typed.
  int rank(const int* typedCodes, int typedLength, int maxAlternatives, int maxOut);

  // The words of the last rank(), best first.
  const StripCandidate& candidate(int i) const { return results[i]; }
  int candidateCount() const { return resultCount; }
  // Whether the keys pressed (the first code of each position) spell a word
  // of the main dictionary, for the last rank().
  bool typedIsStored() const { return typedStored; }

  // Tells the strip that pairs learned (previous, word) by learnPairDeferred,
  // revisionBefore being pairs->revision() just before, so that the
  // followers it keeps for busy previous words stay exact.
  void pairLearned(ContextDict* pairs, unsigned long long revisionBefore,
                   const unsigned short* previous, int previousLength, const unsigned short* word,
                   int length) {
    followerCache.learned(pairs, revisionBefore, previous, previousLength, word, length);
  }

  // Counts a committed word in the session's recent words, and records it
  // as a sentence's first word when startedSentence.
  void rememberWord(const unsigned short* word, int length, bool startedSentence);

  const StripWeights& weights() const { return scale; }
  // Sets the weights; the recent starts' share starts again from theirs.
  void setWeights(const StripWeights& weights) {
    scale = weights;
    startMix = weights.startWeight;
  }
  // The recent starts' share at a sentence start as the session has
  // estimated it so far (startWeight at first).
  double startShare() const { return startMix; }

 private:
  // One word under consideration: where its units are, and its evidence.
  struct Pending {
    const unsigned short* units;
    int length;
    int frequency;      // main dictionary frequency byte, -1 while unknown
    int pairCount;      // after the previous word
    int tripleCount;    // after the previous two
    int recentCount;    // among the session's recent words
    double startShare;  // share of the session's recent sentence starts
    int stamp;          // latest stamp of that evidence, or a very old one
    int substitutions;  // letters matched by a nearby key
    int edits;          // letters left out, doubled, extra or exchanged
    bool typed;
  };

  // Adds the word (or merges its evidence into the entry already there).
  // Returns the entry, or null when the pool is full.
  Pending* add(const unsigned short* units, int length, int substitutions);
  // The letters of word that the typed keys matched through a nearby key,
  // or -1 when the word does not begin with the typed keys (each position
  // one of its codes; an apostrophe of the word may be passed over).
  int substitutionsOf(const unsigned short* word, int length) const;
  // The score of an entry on the one scale, in log units.
  double scoreOf(const Pending& p) const;
  // Moves the recent starts' share towards how well they foretold word,
  // a sentence's first word (lower case), against the learned starts.
  void adaptStartMix(const unsigned short* word, int length);
  // The source label of an entry.
  int sourceOf(const Pending& p) const;

  StaticWordDictionary* mainDictionary;
  const ImageWords* topWords;
  StripWeights scale;
  mutable UnicodeHelper helper;

  // The followers of the busiest previous words, read by setContext().
  FollowerCache followerCache;

  // The context, from setContext().
  ContextDict::PairFollower pairFollowers[kMaxFollowers];
  int pairFollowerCount;
  long long pairTotal;
  TripleFollower tripleFollowers[kMaxFollowers];
  int tripleFollowerCount;
  long long tripleTotal;
  int nowStamp;
  bool sentenceStart;  // no previous word

  RecentWords recent;
  RecentStarts starts;
  // The sum of the recent starts' weights in the running rank(), 0 when
  // the recent starts take no part.
  double startWeights;
  // The recent starts' share at a sentence start (adaptStartMix).
  double startMix;

  // The typed keys of the running rank(), lowered.
  int codes[kMaxCompiledWordLength * 32];
  int searchCodes[kMaxCompiledWordLength * 32];
  int typedCount;
  int alternatives;
  unsigned short typedWord[kMaxCompiledWordLength + 1];

  // The main dictionary's results of the running rank().
  static const int kMainSlotWidth = kMaxCompiledWordLength + 1;
  unsigned short mainWords[kMainSlots * kMainSlotWidth];
  int mainScores[kMainSlots];

  // The correction search over the main dictionary and its results.
  CorrectionSearch corrections;
  unsigned short correctionWords[kCorrectionSlots * kMainSlotWidth];
  int correctionScores[kCorrectionSlots];
  int correctionMasks[kCorrectionSlots];

  // The pool of the running rank(), with an open-addressing index by word.
  static const int kPoolSize = kMainSlots + kCorrectionSlots + 2 * kMaxFollowers +
                               ImageWords::kMaxTopWords + RecentWords::kCapacity + 1;
  static const int kIndexSize = 2048;
  Pending pool[kPoolSize];
  int poolCount;
  int slotsByWord[kIndexSize];
  double poolScores[kPoolSize];

  StripCandidate results[kMaxCandidates];
  int resultCount;
  bool typedStored;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STRIP_SUGGESTIONSTRIP_H
