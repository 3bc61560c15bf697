// SPDX-License-Identifier: Apache-2.0
// CorrectionSearch: the suggestion search that also mends the typing errors
// the nearby keys cannot: a letter left out, a letter typed twice, one
// letter too many and two neighbouring letters exchanged. It walks the
// image of a StaticWordDictionary, matching the typed positions with their
// nearby keys as that dictionary's search does, and allows on the way a
// bounded number of edits, each of which takes down the score, so that a
// word that follows the typed keys ranks above an edited word of the same
// frequency. Completions are offered after an edit as after a plain match.
// One walk per number of edits allowed, fewest first: the words found with
// fewer fill the result buffer, and the later walks leave what cannot beat
// them. A word found twice keeps its better score.
//
// Scores. S = kUneditedScale, times kEditCost/16 for each edit made;
// W = the typed-letter multiplier for every typed position matched by the
// key pressed (also in an exchanged pair), 1 for one matched by a nearby
// key or skipped as extra; C = the full-word multiplier when the word ends
// where the typed keys end, kCompletionCost/16 for a completion. A word of
// frequency f scores C x W x f x S, worked out exactly in 64 bits (products
// held at 2^62), then shifted right by the bits that the best score the
// search could give (full-word multiplier x typed-letter multiplier ^
// typed keys x 255 x S) has beyond 31, the same shift for every word of the
// search: scores keep their order, exact while that best score fits an int
// (the keyboard's multipliers, 2 and 2, up to 14 typed keys). Multipliers
// below 1 count as 1. Only positive scores are returned.
//
// Edits, as the word stored differs from what was typed:
//   kEditOmitted   the word has a letter that was not typed (any letter of
//                  the image, before a typed position)
//   kEditDoubled   a typed key repeats the key typed just before it and is
//                  not in the word
//   kEditExtra     any other typed key that is not in the word
//   kEditSwapped   the keys pressed at two typed positions are the word's
//                  next two letters in the other order
// A word with an edit matches each typed position by the key pressed or by
// a letter written for it (the alef forms أ إ آ ا, heh and teh marbuta ه ة,
// yeh and alef maksura ي ى), weighted as a nearby key: the other nearby
// keys would add a second error to the edit, and on the held-out text of
// bench/quality they cost more than they found (docs/quality.md).
// One edit per search from kOneEditLength typed positions on (a single key
// skipped would stand for every word), two from kTwoEditLength.
// Arabic: a word stored with a doubled letter is matched plainly when the
// letter is typed twice, and its form with the letter once comes after it
// as a doubled edit. Without an edit the folded letters arrive as
// the keyboard's nearby codes of a position; with one, the search folds them
// itself (above).
//
// Bounds. One work budget per search, the one StaticWordDictionary's walks
// have (kEntryBudgetBase in StaticWordDictionary.h), counted on every image;
// the image is read with every field checked against its length. On an
// image that passed ImageChecker with its nodes sorted by best frequency,
// a full result buffer lets the walk leave every entry whose best word
// below cannot rank: the results are those of the walk without it.
//
// Allocation: none. The object is small (about 5.5 KiB) and may live on
// the stack for one search; it borrows the dictionary, which must outlive
// it, and like the dictionary it serves one search at a time.
#ifndef KESTARINCONIME_CORRECTION_CORRECTIONSEARCH_H
#define KESTARINCONIME_CORRECTION_CORRECTIONSEARCH_H

#include "dictionary/StaticWordDictionary.h"

namespace kestarinconime {

// The kinds of edit, one bit each in a result's edit mask; 0 = the word
// follows the typed keys (or their nearby keys) without an edit.
const int kEditOmitted = 1;
const int kEditDoubled = 2;
const int kEditExtra = 4;
const int kEditSwapped = 8;

// The score of a word reached without an edit, before the multipliers;
// 256 keeps the products of two edits and a completion whole.
const int kUneditedScale = 256;
// What an edit of each kind leaves of the score, in sixteenths, and what a
// completion leaves. An edit leaves less than a nearby key (half, with the
// keyboard's typed-letter multiplier of 2), so that a word that follows the
// typed keys keeps its place before an edited one of like frequency; a
// completion is taken down a little too, so that an edited word that ends
// where the typed keys end still meets the completions of short typed
// words. Chosen on the held-out text of bench/quality (docs/quality.md):
// with edits leaving half the search lost substitutions that the
// dictionary's own search finds, with a quarter it lost short omissions and
// exchanges to completions.
constexpr int kEditCost[4] = {6, 6, 6, 6};  // omitted, doubled, extra, swapped
const int kCompletionCost = 12;
// Typed positions from which a search allows one edit, and two.
const int kOneEditLength = 2;
const int kTwoEditLength = 10;

class CorrectionSearch {
 public:
  // Borrows dictionary: its image, image check, multipliers (read at each
  // search) and UnicodeHelper.
  explicit CorrectionSearch(StaticWordDictionary* dictionary);
  CorrectionSearch(const CorrectionSearch&) = delete;
  CorrectionSearch& operator=(const CorrectionSearch&) = delete;

  // Runs one search and returns the number of words placed in the caller's
  // arrays, best first, in UTF-16: maxWords scores and maxWords slots of
  // maxWordLength units, zeroed first, and, when editMasks is not null, the
  // edit mask of each word (maxWords entries, 0 beyond the count). The
  // typed codes are given as to StaticWordDictionary::getSuggestions
  // (typedLength positions of maxAlternatives codes, the key pressed first,
  // a list ending early at its first code of 0 or less), and like there
  // are converted to the dictionary's alphabet in place, a capital first
  // code lowered in place; a capital first code raises the first letter of
  // every word returned. The word that spells the typed keys exactly is
  // never returned (the keyboard shows it as typed). Returns 0 when
  // maxWords, maxWordLength or, with typed positions, maxAlternatives is 0
  // or less, or when the dictionary has no UnicodeHelper; at most 127 words.
  int getCorrections(int* typedCodes, int typedLength, unsigned short* outWords, int* scores,
                     int* editMasks, int maxWordLength, int maxWords, int maxAlternatives);

  // The work of the last search, in budget units (see kEntryBudgetBase),
  // and whether its budget ran out before the walk was done.
  long long workDone() const { return m_workDone; }
  bool budgetSpent() const { return m_budgetSpent; }

 private:
  // One step of the walk: the node at pos (-1 = none: the entry leading
  // here had no children) supplies word[depth]; index is the next typed
  // position to match, edits the edits made so far, multiplier the product
  // of the weights and the edit scale so far, mask the edits' kinds, and
  // endFrequency the frequency of the word word[0 .. depth-1] when that is
  // a stored word (-1 when not). afterOmission says that the step into
  // this node left a letter out, so skipping a typed key here would only
  // repeat the walk of skipping it first; but for the last typed key:
  // skipped first, it makes the word that ends with the letter left out a
  // completion, skipped here a full word.
  struct Step {
    int pos;
    int depth;
    int index;
    int edits;
    long long multiplier;
    int mask;
    int endFrequency;
    bool afterOmission;
  };
  void walk(const Step& step);
  // Offers every word below the node at pos (word[0 .. depth-1] typed and
  // matched), each scored multiplier x frequency.
  void complete(int pos, int depth, long long multiplier, int mask);
  // The step into entry's child after word[depth] = character, with the
  // given typed position, edits, multiplier and mask.
  Step childStep(const ImageEntry& entry, int depth, int index, int edits,
                 long long multiplier, int mask, bool afterOmission) const;
  // The weight of character at typed position index: the typed-letter
  // multiplier for the key pressed, 1 for a nearby key (the larger when it
  // is both), 0 when the position does not list it.
  long long weightAt(int index, int character) const;
  // The key pressed at typed position index.
  int pressedAt(int index) const;
  // multiplier with the cost of one edit of kind (a kEdit* bit) taken off.
  static long long afterEdit(long long multiplier, int kind);
  // The kind of edit that skipping typed position index is.
  int skipKind(int index) const;
  // Sets word[depth] to character, raised at depth 0 for a capital first key.
  void setCharacter(int depth, int character);
  // Offers word[0 .. length-1] scored multiplier x frequency (held at the
  // int range) to the ranked buffer with its edit mask, unless it spells the
  // typed keys.
  void offer(int length, long long multiplier, int frequency, int mask);
  // Takes units from the budget; false (and the budget marked spent) when
  // none is left.
  bool spend(long long units);
  // Decodes the entry at *cursor inside the image, one entry's units from
  // the budget. False when it does not fit or the budget is spent.
  bool readEntry(int* cursor, ImageEntry* entry);
  // Whether a word at or below entry, scored bound x its frequency, could
  // still enter the buffer: always while it is not full or the image is
  // not checked and sorted; else whether the best frequency below entry
  // (on its chain of first entries) reaches the last score.
  bool mayRank(const ImageEntry& entry, long long bound);

  StaticWordDictionary* m_dictionary;
  const unsigned char* m_image;
  int m_imageLength;
  long long m_typedLetter;
  long long m_fullWord;
  UnicodeHelper* m_helper;

  // The search: typed codes, the ranked buffer's fields, the working word.
  int* m_codes;
  int m_typedLength;
  int m_maxAlternatives;
  int m_maxDepth;
  int m_maxEdits;
  bool m_firstCapital;
  int* m_scores;
  unsigned short* m_outWords;
  int* m_editMasks;
  int m_maxWords;
  int m_maxWordLength;
  int m_wordCount;
  int m_slots;
  int m_nextId;
  // Fills m_listed for the running walk: every code of a position, or only
  // the key pressed and the letters that fold with it (foldsWith).
  void listCodes(bool allCodes);
  int m_codesMatched;
  // The letters (in the dictionary's alphabet) written for character, into
  // folded (kFoldLetterCount entries); returns their count.
  static const int kFoldLetterCount = 8;
  int foldsWith(int character, int* folded) const;
  // Whether the image passed ImageChecker (its reachable nodes lie whole
  // inside it), and whether it is also sorted by best frequency.
  bool m_checked;
  bool m_prune;
  // Per typed position, the characters below kListedCharacters that it
  // lists, one bit each: weightAt without a scan of the codes.
  static const int kListedPositions = kWorkingWordSize + 4;
  static const int kListedCharacters = 256;
  unsigned int m_listed[kListedPositions][kListedCharacters / 32];
  int m_addedIds[kAddedIdsCapacity];
  unsigned short m_word[kWorkingWordSize];
  // m_restWeight[i]: the typed-letter multiplier (at least 1) raised to the
  // positions from i to the end, held at 2^40; the best any walk from
  // position i can still collect.
  long long m_restWeight[kWorkingWordSize + 4];
  long long m_budget;
  long long m_budgetStart;
  long long m_workDone;
  bool m_budgetSpent;
  // The right shift from products to scores (see Scores above).
  int m_scoreShift;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_CORRECTION_CORRECTIONSEARCH_H
