// SPDX-License-Identifier: Apache-2.0
// StripWeights: the numbers of the suggestion strip's one scale, in one
// place. Every candidate, whatever its source, is scored as a natural-log
// probability of being the word the user is typing:
//
//   P  = a3 * Q3 + (1 - a3) * (a2 * c2 / T2 + (1 - a2) * P0)
//   Q3 = c3 / T3, at a sentence start (1 - m) * c3 / T3 + m * s / S
//   P0 = recentWeight * r / R + (1 - recentWeight) * P1
//        a3 = T3 / (T3 + tripleConfidence * N3), a2 = T2 / (T2 + pairConfidence * N2)
//   P1 = unigramTop * exp((f - 255) / unigramScale)
//   score = ln P + recencyWeight * exp(-age / recencyHalfLife)
//           - substitutionPenalty * (letters matched by a nearby key)
//           - editPenalty * (kinds of edit: left out, doubled, extra, exchanged)
//           + savingWeight * ln(1 + letters the word adds to the typed ones)
//
// c3 / T3: the word's count after the two previous words and the summed
// count of that context's followers (triples), N3 the number of those
// followers (at most SuggestionStrip::kMaxFollowers are counted); s / S the
// word's share of the session's recent sentence starts (RecentStarts), the
// start of age k weighing startDecay^k, and m their share, startWeight at
// first, then estimated as the session goes: after each sentence's first
// word, m moves by startAdaptation towards the part of that word's
// probability the recent starts gave (SuggestionStrip::adaptStartMix); c2 / T2
// and N2 the same after the previous word (pairs). With confidences of 1
// this is Witten-Bell's interpolation: a context that has been followed by
// many different words leaves more to the shorter context; r / R a word's
// count among the session's recent words (RecentWords) and their summed
// count; f the main dictionary's frequency byte (0 for a
// word it does not hold); age the stamps since the word last followed this
// context. The recency term is bounded by recencyWeight, so a word learned
// today cannot outrank any older evidence by more than that factor of e.
// The last term prefers, among likely words, those whose tap saves keys: the
// typed word itself saves none over the space key.
// The defaults were fitted by bench/ksr (--fit): a coordinate search over
// these fields maximising the keystroke saving on a development part of the
// training text only, learned from the rest of it; docs/quality.md has the
// figures and the procedure. startAdaptation was chosen, not fitted.
#ifndef KESTARINCONIME_STRIP_STRIPWEIGHTS_H
#define KESTARINCONIME_STRIP_STRIPWEIGHTS_H

namespace kestarinconime {

struct StripWeights {
  double tripleConfidence;     // T3 / N3 at which the triple level gets half the weight
  double pairConfidence;       // T2 / N2 at which the pair level gets half the weight
  double recentWeight;         // share of the session's recent words in the unigram level
  double startWeight;          // share of the session's recent starts at a sentence start
  double startDecay;           // weight of a start one sentence older, relative
  double startAdaptation;      // how far each sentence start moves the recent starts' share
  double unigramTop;           // P1 of a word with the highest frequency byte
  double unigramScale;         // frequency bytes per factor e of P1
  double unstoredProbability;  // P1 of a word the main dictionary does not hold
  double recencyWeight;        // the most the recency term adds (log units)
  double recencyHalfLife;      // stamps over which the recency term falls by e
  double substitutionPenalty;  // log units per letter matched by a nearby key
  double editPenalty;          // log units per kind of edit in a correction's mask
  double savingWeight;         // log units per log of the letters a tap saves

  // The fitted values (see above).
  static StripWeights fitted() {
    StripWeights w;
    w.tripleConfidence = 0.98;
    w.pairConfidence = 1.96;
    w.recentWeight = 0.8;
    w.startWeight = 0.3;
    w.startDecay = 0.35;
    w.startAdaptation = 0.0625;
    w.unigramTop = 0.084;
    w.unigramScale = 117.6;
    w.unstoredProbability = 2.5e-8;
    w.recencyWeight = 2.0;
    w.recencyHalfLife = 6.25;
    w.substitutionPenalty = 8.4;
    w.editPenalty = 8.4;
    w.savingWeight = 0.04375;
    return w;
  }
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STRIP_STRIPWEIGHTS_H
