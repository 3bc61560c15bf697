// SPDX-License-Identifier: Apache-2.0
// The strip's gathering, merging and scoring of candidates.
#include "strip/SuggestionStrip.h"

#include <math.h>
#include <string.h>

namespace kestarinconime {

namespace {

// A stamp older than any learned one: no recency term.
const int kNoStamp = -2147483647;
// The highest frequency byte.
const int kTopFrequency = 255;
// The search multiplies a score by 2 per position matched by the key
// pressed, so the frequency can be read back from it; beyond this many
// positions the product could leave 32 bits and the factor is 1.
const int kMaxDoubledPositions = 22;

unsigned hashOf(const unsigned short* units, int length) {
  unsigned h = 2166136261u;
  for (int i = 0; i < length; i++) h = (h ^ units[i]) * 16777619u;
  return h;
}

}  // namespace

SuggestionStrip::SuggestionStrip(StaticWordDictionary* main, const ImageWords* imageWords,
                                 const StripWeights& weights)
    : mainDictionary(main),
      topWords(imageWords),
      scale(weights),
      pairFollowerCount(0),
      pairTotal(0),
      tripleFollowerCount(0),
      tripleTotal(0),
      nowStamp(0),
      sentenceStart(true),
      startWeights(0),
      startMix(weights.startWeight),
      typedCount(0),
      alternatives(1),
      corrections(main),
      poolCount(0),
      resultCount(0),
      typedStored(false) {
  typedWord[0] = 0;
}

void SuggestionStrip::setContext(ContextDict* pairs, WordTripleDict* triples,
                                 const unsigned short* beforePrevious, int beforePreviousLength,
                                 const unsigned short* previous, int previousLength, int now) {
  nowStamp = now;
  if (previousLength < 0 || previous == nullptr) previousLength = 0;
  sentenceStart = previousLength == 0;
  if (beforePreviousLength < 0 || beforePrevious == nullptr || previousLength == 0)
    beforePreviousLength = 0;
  pairFollowerCount = 0;
  pairTotal = 0;
  if (pairs != nullptr && previousLength > 0) {
    pairFollowerCount =
        followerCache.followers(pairs, previous, previousLength, pairFollowers, &pairTotal);
  }
  tripleFollowerCount = 0;
  tripleTotal = 0;
  if (triples != nullptr) {
    static const unsigned short kEmpty[1] = {0};
    tripleFollowerCount = triples->followers(
        beforePreviousLength > 0 ? beforePrevious : kEmpty, beforePreviousLength,
        previousLength > 0 ? previous : kEmpty, previousLength, tripleFollowers, kMaxFollowers,
        &tripleTotal);
  }
}

// The strip's words are lower case, as the dictionaries give them back; a
// committed word may not be (a sentence's first word often is capitalised),
// and would otherwise be offered beside its lower-case self.
void SuggestionStrip::rememberWord(const unsigned short* word, int length, bool startedSentence) {
  if (word == nullptr || length <= 0 || length > RecentWords::kMaxLength) return;
  unsigned short lowered[RecentWords::kMaxLength];
  for (int i = 0; i < length; i++) lowered[i] = helper.toLowerCase(word[i]);
  recent.remember(lowered, length);
  if (!startedSentence) return;
  adaptStartMix(lowered, length);
  starts.remember(lowered, length);
}

// One step of an on-line estimate of the recent starts' share (the EM
// update of a two-part mixture, as a running mean): the share of the
// sentence's first word that each part explained, weighed by the share it
// has now. On text whose sentences often begin as the last ones did (a
// list of messages) the share grows; on prose it falls towards 0, and the
// learned counts of sentence starts take over. A word neither part knew
// says nothing about the mix. The strip's context must be the sentence
// start the word was committed at, as commitWord leaves it.
void SuggestionStrip::adaptStartMix(const unsigned short* word, int length) {
  if (!sentenceStart || tripleTotal <= 0 || starts.count() == 0) return;
  double recentShare = 0, all = 0, weight = 1;
  for (int age = 0; age < starts.count(); age++, weight *= scale.startDecay) {
    const RecentStarts::Start& s = starts.start(age);
    all += weight;
    if (s.length == length && memcmp(s.units, word, sizeof(unsigned short) * length) == 0)
      recentShare += weight;
  }
  if (all > 0) recentShare /= all;
  double learnedShare = 0;
  for (int i = 0; i < tripleFollowerCount; i++) {
    const TripleFollower& f = tripleFollowers[i];
    if (f.length == length && memcmp(f.word, word, sizeof(unsigned short) * length) == 0) {
      learnedShare = f.frequency / static_cast<double>(tripleTotal);
      break;
    }
  }
  const double recentPart = startMix * recentShare;
  const double explained = recentPart + (1 - startMix) * learnedShare;
  if (explained <= 0) return;
  startMix += scale.startAdaptation * (recentPart / explained - startMix);
}

SuggestionStrip::Pending* SuggestionStrip::add(const unsigned short* units, int length,
                                               int substitutions) {
  if (length <= 0 || length > kMaxPairWordLength) return nullptr;
  unsigned slot = hashOf(units, length) & (kIndexSize - 1);
  for (;;) {
    int held = slotsByWord[slot];
    if (held == 0) break;
    Pending& p = pool[held - 1];
    if (p.length == length && memcmp(p.units, units, sizeof(unsigned short) * length) == 0)
      return &p;
    slot = (slot + 1) & (kIndexSize - 1);
  }
  if (poolCount >= kPoolSize) return nullptr;
  Pending& p = pool[poolCount++];
  slotsByWord[slot] = poolCount;
  p.units = units;
  p.length = length;
  p.frequency = -1;
  p.pairCount = 0;
  p.tripleCount = 0;
  p.recentCount = 0;
  p.startShare = 0;
  p.stamp = kNoStamp;
  p.substitutions = substitutions;
  p.edits = 0;
  p.typed = false;
  return &p;
}

int SuggestionStrip::substitutionsOf(const unsigned short* word, int length) const {
  int substitutions = 0;
  int w = 0;
  for (int p = 0; p < typedCount; p++) {
    const int* position = codes + p * alternatives;
    // A stored apostrophe is passed over unless the key pressed is one.
    while (w < length && word[w] == '\'' && position[0] != '\'') w++;
    if (w >= length) return -1;
    int unit = helper.toLowerCase(word[w]);
    int matched = -1;
    for (int a = 0; a < alternatives && position[a] > 0; a++) {
      if (position[a] == unit) {
        matched = a;
        break;
      }
    }
    if (matched < 0) return -1;
    if (matched > 0) substitutions++;
    w++;
  }
  return substitutions;
}

double SuggestionStrip::scoreOf(const Pending& p) const {
  double unigram = p.frequency > 0
                       ? scale.unigramTop * exp((p.frequency - kTopFrequency) / scale.unigramScale)
                       : scale.unstoredProbability;
  double probability = unigram;
  const long long recentTotal = recent.totalCount();
  if (recentTotal > 0) {
    probability = scale.recentWeight * p.recentCount / static_cast<double>(recentTotal) +
                  (1 - scale.recentWeight) * probability;
  }
  if (pairTotal > 0) {
    double a2 = pairTotal / (pairTotal + scale.pairConfidence * pairFollowerCount);
    probability = a2 * p.pairCount / static_cast<double>(pairTotal) + (1 - a2) * probability;
  }
  if (tripleTotal > 0) {
    double a3 = tripleTotal / (tripleTotal + scale.tripleConfidence * tripleFollowerCount);
    double level = p.tripleCount / static_cast<double>(tripleTotal);
    if (startWeights > 0)
      level = (1 - startMix) * level + startMix * p.startShare / startWeights;
    probability = a3 * level + (1 - a3) * probability;
  }
  double score = log(probability) - scale.substitutionPenalty * p.substitutions -
                 scale.editPenalty * p.edits;
  const int added = p.length - typedCount;
  if (added > 0) score += scale.savingWeight * log(1.0 + added);
  if (p.stamp != kNoStamp) {
    double age = static_cast<double>(nowStamp) - p.stamp;
    if (age < 0) age = 0;
    score += scale.recencyWeight * exp(-age / scale.recencyHalfLife);
  }
  return score;
}

int SuggestionStrip::sourceOf(const Pending& p) const {
  if (p.typed) return kStripTyped;
  if (p.substitutions > 0 || p.edits > 0) return kStripCorrection;
  if (p.pairCount > 0 || p.tripleCount > 0) return kStripNextWord;
  return kStripCompletion;
}

// Gathers every source into the pool (the main dictionary first, whose
// scores carry the frequency byte, then the learned followers that begin
// with the typed keys, then, before the first letter, the top words, and
// the typed word), scores each entry once and keeps the best maxOut.
int SuggestionStrip::rank(const int* typedCodes, int typedLength, int maxAlternatives,
                          int maxOut) {
  resultCount = 0;
  typedStored = false;
  poolCount = 0;
  memset(slotsByWord, 0, sizeof(slotsByWord));
  if (maxOut > kMaxCandidates) maxOut = kMaxCandidates;
  if (maxOut <= 0 || typedLength < 0 || typedLength > kMaxCompiledWordLength) return 0;
  if (typedLength > 0 && (typedCodes == nullptr || maxAlternatives < 1 || maxAlternatives > 32))
    return 0;
  typedCount = typedLength;
  alternatives = typedLength > 0 ? maxAlternatives : 1;
  for (int i = 0; i < typedLength * alternatives; i++) {
    int c = typedCodes[i];
    codes[i] = c > 0 && c <= 0xFFFF ? helper.toLowerCase(static_cast<unsigned short>(c)) : 0;
  }
  // A position whose list ended early keeps 0 in its free codes.
  for (int p = 0; p < typedLength; p++) {
    bool ended = false;
    for (int a = 0; a < alternatives; a++) {
      if (codes[p * alternatives + a] <= 0) ended = true;
      if (ended) codes[p * alternatives + a] = 0;
    }
    typedWord[p] = static_cast<unsigned short>(codes[p * alternatives]);
  }
  typedWord[typedLength] = 0;

  // The main dictionary: scores 2^k x f, k the positions matched by the key
  // pressed.
  if (typedLength > 0 && mainDictionary != nullptr && codes[0] > 0) {
    memcpy(searchCodes, codes, sizeof(int) * typedLength * alternatives);
    const bool doubled = typedLength <= kMaxDoubledPositions;
    const int savedLetter = mainDictionary->typedLetterMultiplier;
    const int savedFull = mainDictionary->fullWordMultiplier;
    mainDictionary->typedLetterMultiplier = doubled ? 2 : 1;
    mainDictionary->fullWordMultiplier = 1;
    int found = mainDictionary->getSuggestions(searchCodes, typedLength, mainWords, mainScores,
                                               kMainSlotWidth, kMainSlots, alternatives);
    mainDictionary->typedLetterMultiplier = savedLetter;
    mainDictionary->fullWordMultiplier = savedFull;
    for (int i = 0; i < found; i++) {
      const unsigned short* word = mainWords + i * kMainSlotWidth;
      int length = 0;
      while (length < kMainSlotWidth - 1 && word[length] != 0) length++;
      int substitutions = substitutionsOf(word, length);
      if (substitutions < 0) continue;
      Pending* p = add(word, length, substitutions);
      if (p == nullptr) continue;
      int frequency = mainScores[i];
      if (doubled) frequency >>= (typedLength - substitutions);
      if (frequency <= 0 || frequency > kTopFrequency)
        frequency = topWords->frequency(word, length);
      p->frequency = frequency;
    }
  }

  // The correction search: only its edited words, which the main search
  // cannot reach (its others are the main search's own); their frequency
  // is looked up, the edits counted from the mask.
  if (typedLength >= kOneEditLength && mainDictionary != nullptr && codes[0] > 0) {
    memcpy(searchCodes, codes, sizeof(int) * typedLength * alternatives);
    const int savedLetter = mainDictionary->typedLetterMultiplier;
    const int savedFull = mainDictionary->fullWordMultiplier;
    mainDictionary->typedLetterMultiplier = 2;
    mainDictionary->fullWordMultiplier = 2;
    int found = corrections.getCorrections(searchCodes, typedLength, correctionWords,
                                           correctionScores, correctionMasks, kMainSlotWidth,
                                           kCorrectionSlots, alternatives);
    mainDictionary->typedLetterMultiplier = savedLetter;
    mainDictionary->fullWordMultiplier = savedFull;
    for (int i = 0; i < found; i++) {
      if (correctionMasks[i] == 0) continue;
      const unsigned short* word = correctionWords + i * kMainSlotWidth;
      int length = 0;
      while (length < kMainSlotWidth - 1 && word[length] != 0) length++;
      Pending* p = add(word, length, 0);
      if (p == nullptr || p->frequency >= 0) continue;  // already reached without an edit
      p->edits = __builtin_popcount(static_cast<unsigned>(correctionMasks[i]));
    }
  }

  // The learned followers that begin with the typed keys.
  for (int i = 0; i < tripleFollowerCount; i++) {
    const TripleFollower& f = tripleFollowers[i];
    int substitutions = substitutionsOf(f.word, f.length);
    if (substitutions < 0) continue;
    Pending* p = add(f.word, f.length, substitutions);
    if (p == nullptr) continue;
    p->tripleCount = f.frequency;
    if (f.recency > p->stamp) p->stamp = f.recency;
  }
  for (int i = 0; i < pairFollowerCount; i++) {
    const ContextDict::PairFollower& f = pairFollowers[i];
    int substitutions = substitutionsOf(f.word, f.length);
    if (substitutions < 0) continue;
    Pending* p = add(f.word, f.length, substitutions);
    if (p == nullptr) continue;
    p->pairCount = f.frequency;
    if (f.recency > p->stamp) p->stamp = f.recency;
  }

  // The session's recent words that begin with the typed keys.
  for (int i = 0; i < recent.count(); i++) {
    const RecentWords::Entry& e = recent.entry(i);
    int substitutions = substitutionsOf(e.units, e.length);
    if (substitutions < 0) continue;
    Pending* p = add(e.units, e.length, substitutions);
    if (p != nullptr) p->recentCount = e.count;
  }

  // At a sentence start, the words that began the session's last sentences
  // and begin with the typed keys, each start weighing startDecay^age.
  startWeights = 0;
  if (sentenceStart) {
    double weight = 1;
    for (int age = 0; age < starts.count(); age++, weight *= scale.startDecay) {
      startWeights += weight;
      const RecentStarts::Start& s = starts.start(age);
      int substitutions = substitutionsOf(s.units, s.length);
      if (substitutions < 0) continue;
      Pending* p = add(s.units, s.length, substitutions);
      if (p != nullptr) p->startShare += weight;
    }
  }

  // Before the first letter, the most frequent words of the image.
  if (typedLength == 0) {
    for (int i = 0; i < topWords->count(); i++) {
      const ImageWords::Word& w = topWords->word(i);
      Pending* p = add(w.units, w.length, 0);
      if (p != nullptr) p->frequency = w.frequency;
    }
  }

  // The typed word itself.
  if (typedLength > 0) {
    Pending* p = add(typedWord, typedLength, 0);
    if (p != nullptr) {
      p->typed = true;
      if (p->frequency < 0) p->frequency = topWords->frequency(typedWord, typedLength);
      typedStored = p->frequency > 0;
    }
  }

  // Score every entry once; a partial selection of the best maxOut.
  for (int i = 0; i < poolCount; i++) {
    Pending& p = pool[i];
    if (p.frequency < 0) p.frequency = topWords->frequency(p.units, p.length);
    poolScores[i] = scoreOf(p);
  }
  // Insertion by the exact scores; ties keep the earlier entry.
  int chosen[kMaxCandidates];
  int chosenCount = 0;
  for (int i = 0; i < poolCount; i++) {
    double score = poolScores[i];
    int at = chosenCount;
    while (at > 0 && poolScores[chosen[at - 1]] < score) at--;
    if (at >= maxOut) continue;
    int end = chosenCount < maxOut ? chosenCount : maxOut - 1;
    for (int k = end; k > at; k--) chosen[k] = chosen[k - 1];
    chosen[at] = i;
    if (chosenCount < maxOut) chosenCount++;
  }
  for (int k = 0; k < chosenCount; k++) {
    const Pending& p = pool[chosen[k]];
    StripCandidate& out = results[k];
    memcpy(out.word, p.units, sizeof(unsigned short) * p.length);
    out.word[p.length] = 0;
    out.length = p.length;
    double milli = poolScores[chosen[k]] * 1000.0;
    if (milli < -2e9) milli = -2e9;
    if (milli > 2e9) milli = 2e9;
    out.score = static_cast<int>(lround(milli));
    out.source = sourceOf(p);
  }
  resultCount = chosenCount;
  return resultCount;
}

}  // namespace kestarinconime
