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
                                         TouchingKeys touchingKeys, void* context)
    : slots(slotCount), typoRate(rate), seed(runSeed), touching(touchingKeys),
      touchingContext(context) {}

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

WordOutcome KeystrokeSimulation::typeWord(KeystrokePredictor& predictor, const Letters& word,
                                          size_t index, bool nextStartsSentence) {
  WordOutcome outcome = {0, static_cast<int>(word.size()) + 1, -1, -1, false, {}};
  Letters typed;
  bool fixing = false;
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
    if (typed.size() == word.size()) {
      if (typed == word) {
        outcome.keys++;  // the space
        break;
      }
      size_t firstWrong = 0;
      while (typed[firstWrong] == word[firstWrong]) firstWrong++;
      while (typed.size() > firstWrong) {
        typed.pop_back();
        predictor.backspace();
        outcome.keys++;
      }
      fixing = true;
      continue;
    }
    unsigned letter = word[typed.size()];
    if (!fixing) {
      std::vector<unsigned> near = touching(letter, touchingContext);
      size_t choice = 0;
      if (typoAt(index, typed.size(), near.size(), &choice)) {
        letter = near[choice];
        outcome.typo = true;
      }
    }
    typed.push_back(letter);
    predictor.press(letter);
    outcome.keys++;
  }
  predictor.commit(word, nextStartsSentence);
  return outcome;
}

}  // namespace kestarinconime
