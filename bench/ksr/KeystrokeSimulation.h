// SPDX-License-Identifier: Apache-2.0
// KeystrokeSimulation: simulated typing of a text through a word predictor,
// counting the keys pressed. Before each word and after each letter the
// predictor shows its words; a shown word that is the one being typed is
// tapped (one key, its space included). Otherwise the next letter is typed
// (one key), with probability typoRate replaced by a key touching it. A
// word still not shown once all its letters are typed is finished with the
// space key when it was typed right, and otherwise fixed: one backspace per
// letter from the first wrong one on, then the rest typed again without
// errors, the predictor still asked after each letter.
//
// A typo is a touching key instead of the letter (a substitution) unless
// more kinds are enabled; then each typo is one of the enabled kinds, drawn
// alike: the letter left out (omission), typed twice (doubled), typed after
// the next letter (swapped), or a touching key typed before it (inserted).
// The keys planned for a word, typos included, are typed one by one; once
// they are all typed a wrong word is fixed from its first wrong key.
//
// Keystroke saving rate = 1 - keys / characters, a word's characters being
// its letters and the space after it. Typos are drawn from the seed, the
// word's index and the letter's position alone, so every predictor of a run
// meets the same typos.
#ifndef KESTARIN_BENCH_KSR_KEYSTROKESIMULATION_H
#define KESTARIN_BENCH_KSR_KEYSTROKESIMULATION_H

#include <cstdint>
#include <string>
#include <vector>

namespace kestarinconime {

typedef std::vector<unsigned> Letters;

// What a simulated keyboard asks of a predictor.
class KeystrokePredictor {
 public:
  virtual ~KeystrokePredictor() {}
  // Up to maxShown words shown for the current state, best first, with
  // each word's source (a small number the predictor defines, or 0).
  virtual void shown(int maxShown, std::vector<Letters>* words, std::vector<int>* sources) = 0;
  // A letter typed (the key pressed; the predictor adds its nearby keys).
  virtual void press(unsigned letter) = 0;
  // The last typed letter removed.
  virtual void backspace() = 0;
  // The word is complete; sentenceEnd: the next word starts a sentence.
  virtual void commit(const Letters& word, bool sentenceEnd) = 0;
};

// One word of the text, and whether a sentence starts with it.
struct TextWord {
  Letters letters;
  bool sentenceStart;
};

// What happened to one word.
struct WordOutcome {
  int keys;        // keys pressed for it (letters, backspaces, the tap or space)
  int characters;  // its letters and the space
  int tappedAt;    // letters typed when a shown word was tapped, -1 for none
  int source;      // the tapped word's source, -1 for none
  bool typo;       // its planned keys held a typo
  std::vector<Letters> shownFirst;  // the words shown before its first letter
};

// The kinds of typo, as bits of a mask.
enum TypoKind {
  kTypoSubstitution = 1,
  kTypoOmission = 2,
  kTypoDoubled = 4,
  kTypoSwapped = 8,
  kTypoInserted = 16,
  kEveryTypoKind = 31,
};

class KeystrokeSimulation {
 public:
  // touching(c): the keys a finger that slipped off c's key presses.
  typedef std::vector<unsigned> (*TouchingKeys)(unsigned c, void* context);

  // kinds: the TypoKind bits a typo may take (substitutions only when 0).
  KeystrokeSimulation(int slots, double typoRate, uint32_t seed, TouchingKeys touching,
                      void* touchingContext, int kinds = kTypoSubstitution);

  // Types word number index of a text through predictor and returns what
  // it cost. nextStartsSentence goes to the predictor's commit.
  WordOutcome typeWord(KeystrokePredictor& predictor, const Letters& word, size_t index,
                       bool nextStartsSentence);

  // Whether letter position of word index is mistyped, and with which of
  // count touching keys (an index below count) when it is.
  bool typoAt(size_t index, size_t position, size_t count, size_t* choice) const;

 private:
  // The keys a user types for word number index, its typos included.
  Letters plannedKeys(const Letters& word, size_t index, bool* typo) const;
  // Whether the predictor now shows word; its source in *source.
  bool showsWord(KeystrokePredictor& predictor, const Letters& word, int* source);

  int slots;
  double typoRate;
  uint32_t seed;
  int typoKinds;
  TouchingKeys touching;
  void* touchingContext;
  std::vector<Letters> shownWords;
  std::vector<int> shownSources;
};

}  // namespace kestarinconime

#endif  // KESTARIN_BENCH_KSR_KEYSTROKESIMULATION_H
