// SPDX-License-Identifier: Apache-2.0
// The typing model of the keystroke-saving bench.
#include "KeystrokeSimulation.h"

namespace kestarinconime {

namespace {

// A 64-bit mix (splitmix64's finaliser) of the three numbers.
uint64_t mix(uint64_t a, uint64_t b, uint64_t c) {
  uint64_t z = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xBF58476D1CE4E5B9ull ^
               (c + 0x2545F4914F6CDD1Dull) * 0x94D049BB133111EBull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

KeystrokeSimulation::KeystrokeSimulation(int slotCount, double rate, uint32_t runSeed,
                                         TouchingKeys touchingKeys, void* context, int kinds)
    : slots(slotCount), typoRate(rate), seed(runSeed),
      typoKinds(kinds & kEveryTypoKind ? kinds & kEveryTypoKind : kTypoSubstitution),
      touching(touchingKeys), touchingContext(context) {}

bool KeystrokeSimulation::typoAt(size_t index, size_t position, size_t count,
                                 size_t* choice) const {
  if (typoRate <= 0 || count == 0) return false;
  uint64_t draw = mix(seed, index, position);
  double uniform = static_cast<double>(draw >> 11) / 9007199254740992.0;
  if (uniform >= typoRate) return false;
  *choice = static_cast<size_t>(mix(seed + 1, index, position) % count);
  return true;
}

bool KeystrokeSimulation::showsWord(KeystrokePredictor& predictor, const Letters& word,
                                    int* source) {
  shownWords.clear();
  shownSources.clear();
  predictor.shown(slots, &shownWords, &shownSources);
  for (size_t i = 0; i < shownWords.size() && static_cast<int>(i) < slots; i++) {
    if (shownWords[i] == word) {
      *source = i < shownSources.size() ? shownSources[i] : 0;
      return true;
    }
  }
  return false;
}

// The typo of each letter is drawn from (seed, index, position) as
// typoAt does, so that with substitutions only every run meets the same
// typos as before the other kinds existed; the kind is a third draw.
Letters KeystrokeSimulation::plannedKeys(const Letters& word, size_t index, bool* typo) const {
  Letters keys;
  int enabled[5];
  int enabledCount = 0;
  for (int bit = kTypoSubstitution; bit <= kTypoInserted; bit <<= 1)
    if (typoKinds & bit) enabled[enabledCount++] = bit;
  for (size_t i = 0; i < word.size(); i++) {
    const unsigned letter = word[i];
    std::vector<unsigned> near = touching(letter, touchingContext);
    size_t choice = 0;
    if (!typoAt(index, i, near.size(), &choice)) {
      keys.push_back(letter);
      continue;
    }
    *typo = true;
    int kind = enabled[enabledCount > 1 ? mix(seed + 2, index, i) % enabledCount : 0];
    // A swap needs a next letter that differs; else the letter is replaced.
    if (kind == kTypoSwapped && (i + 1 >= word.size() || word[i + 1] == letter))
      kind = kTypoSubstitution;
    switch (kind) {
      case kTypoOmission:
        break;
      case kTypoDoubled:
        keys.push_back(letter);
        keys.push_back(letter);
        break;
      case kTypoSwapped:
        keys.push_back(word[i + 1]);
        keys.push_back(letter);
        i++;
        break;
      case kTypoInserted:
        keys.push_back(near[choice]);
        keys.push_back(letter);
        break;
      default:
        keys.push_back(near[choice]);
        break;
    }
  }
  return keys;
}

WordOutcome KeystrokeSimulation::typeWord(KeystrokePredictor& predictor, const Letters& word,
                                          size_t index, bool nextStartsSentence) {
  WordOutcome outcome = {0, static_cast<int>(word.size()) + 1, -1, -1, false, {}};
  Letters planned = plannedKeys(word, index, &outcome.typo);
  Letters typed;
  size_t next = 0;  // the planned key typed next
  for (;;) {
    int source = 0;
    bool shows = showsWord(predictor, word, &source);
    if (outcome.keys == 0) outcome.shownFirst = shownWords;
    if (shows) {
      outcome.keys++;
      outcome.tappedAt = static_cast<int>(typed.size());
      outcome.source = source;
      break;
    }
    if (next == planned.size()) {
      if (typed == word) {
        outcome.keys++;  // the space
        break;
      }
      // Backspaced to the first wrong key, the rest is typed without typos.
      size_t firstWrong = 0;
      while (firstWrong < typed.size() && firstWrong < word.size() &&
             typed[firstWrong] == word[firstWrong])
        firstWrong++;
      while (typed.size() > firstWrong) {
        typed.pop_back();
        predictor.backspace();
        outcome.keys++;
      }
      planned.assign(word.begin() + firstWrong, word.end());
      next = 0;
      continue;
    }
    const unsigned key = planned[next++];
    typed.push_back(key);
    predictor.press(key);
    outcome.keys++;
  }
  predictor.commit(word, nextStartsSentence);
  return outcome;
}

}  // namespace kestarinconime
