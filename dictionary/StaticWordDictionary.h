// SPDX-License-Identifier: Apache-2.0
// StaticWordDictionary: the main word dictionary. It reads a dictionary image
// (a scrambled trie, see below) in place, answers whether a word is stored in
// it, and runs the proximity suggestion search that turns the keys typed so
// far, with their nearby keys, into the best stored words and completions.
//
// Image format: see ImageFormat.h, which reads and writes one entry for
// this class, the decoder and the compiler.
//
// Checked images. The constructor runs the structural check of
// ImageChecker.h once. On an image that passed, a search walks without
// per-byte checks, stops scanning a node at a typed position once it has
// met every code of the position (and the apostrophe, where the image has
// one), and, when the nodes are ordered by the best frequency below them as
// the compiler orders them, leaves a completion node as soon as one entry's
// best word cannot enter the full result buffer. The results are exactly
// those of the fully checked walk that every other image gets.
//
// Untrusted images. The dictionary is given the image's length and reads no
// byte outside it: a field that does not fit ends the node being read. A
// corrupt or hostile image cannot make a walk endless or exponential either,
// because every walk (a search, a lookup) has a fixed budget of work: every
// entry decoded, every typed alternative compared with an entry and every
// step of offering a word to the ranked buffer takes one unit; see
// kEntryBudgetBase below.
#ifndef KESTARINCONIME_DICTIONARY_STATICWORDDICTIONARY_H
#define KESTARINCONIME_DICTIONARY_STATICWORDDICTIONARY_H

#include "dictionary/ImageChecker.h"
#include "dictionary/ImageFormat.h"
#include "containers/RankedSuggestionBuffer.h"
#include "text/UnicodeHelper.h"

namespace kestarinconime {

// Units of the working word: the walk never writes a character at a depth
// beyond kMaxWordDepth, so no word longer than the longest word an image
// holds (128 units) is ever returned.
const int kWorkingWordSize = kMaxCompiledWordLength;
const int kMaxWordDepth = kWorkingWordSize - 1;

// Work budget of one walk: kEntryBudgetBase plus kEntryBudgetPerByte units
// per image byte (counting only the bytes that 22-bit addresses can reach).
// An entry decoded takes kEntryUnits units, and so does a descent to the
// next typed position (a call of getWordsRec); kComparisonUnits units are
// one typed alternative compared with an entry (or one unit of a found word
// compared with the typed codes); one unit is one step of the ranked buffer
// (an id or slot compared, a few units of a word measured, moved or copied:
// RankedSuggestionBuffer.h). The weights follow the measured costs: decoding
// an entry and walking on costs about four buffer steps, a comparison with
// what follows a match about two. Every
// entry takes at least 4 bytes, and in a well-formed image (a tree) a
// lookup, like a search whose positions hold distinct codes, visits each
// node at most once, so it decodes at most a quarter as many entries as the
// image has bytes; the budget is twice the units of those entries and leaves
// room for their comparisons and offers. On an image whose addresses form
// cycles or a shared-node lattice (255 entries all leading to the same node,
// level after level) the number of paths grows exponentially with the
// depth, and the offers of tied words cost up to a scan of every held slot;
// the budget caps that work, about 8.5 million units for the largest image
// (bench/HostileSearchBenchmark.cpp). When it runs out the walk ends and
// keeps what it found. A code repeated within a position is explored once
// when a second exploration cannot change the results (a typed-letter
// multiplier of at least 1 and no score that wraps; repeatsChangeNothing),
// so that ordinary requests never meet the budget; otherwise it is
// explored again, as the rules have it, and an extreme request of that
// kind could meet the budget and get fewer results, never wrong ones.
const int kEntryBudgetBase = 1 << 16;
const int kEntryBudgetPerByte = 2;
const int kEntryUnits = 4;
const int kComparisonUnits = 2;

class StaticWordDictionary {
 public:
  // Stores the image and the two multipliers; the first int is the
  // typed-letter multiplier, the second the full-word multiplier. The image
  // holds imageLength bytes (a negative length counts as 0) and must stay
  // valid for the object's lifetime. The image is checked here once
  // (ImageChecker::check, result in imageCheck); an image that fails is
  // still used, with the fully checked walk. When its UnicodeHelper cannot
  // be allocated the failure is logged and every search returns 0. A
  // checked image's root and its children are indexed by character (see
  // rootEntry); without memory for the children's index the searches scan
  // them, with the same results.
  StaticWordDictionary(void* image, int typedLetterMultiplier, int fullWordMultiplier,
                       int imageLength);
  // Deletes the UnicodeHelper and the index of the root's children. Neither
  // frees the image nor releases the asset.
  ~StaticWordDictionary();
  StaticWordDictionary(const StaticWordDictionary&) = delete;
  StaticWordDictionary& operator=(const StaticWordDictionary&) = delete;

  // Decodes the character field at *pos and advances *pos past it (1 byte,
  // or 3 for an escaped character). Returns -1, with *pos at the image's
  // end, when the field does not lie inside the image.
  int getChar(int* pos);
  // Decodes the child address from the three flags-and-address bytes at *pos
  // and advances *pos by 3; the terminal flag is the caller's to read first.
  // Returns -1, with *pos at the image's end, when the bytes do not lie
  // inside the image.
  int getAddress(int* pos);

  // Whether word[index .. length-1] is stored below the node at pos.
  // Characters are compared unit for unit, in the dictionary's alphabet.
  bool isValidWordRec(int pos, unsigned short* word, int index, int length);
  // Whether word[0 .. length-1] is stored: a chain of entries from the root
  // spells it and the last one is terminal. A length of 0 or less is never
  // found.
  bool isValidWord(unsigned short* word, int length);

  // The work budget of one walk over this image (see kEntryBudgetBase).
  int walkBudget() const;

  // Ranked suggestion buffer over this object's fields
  // (containers/RankedSuggestionBuffer.h).
  bool checkadded(int id);
  bool addWord(unsigned short* word, int length, int score, int id);

  // Runs one search and returns the number of words placed in the caller's
  // arrays, best first, in UTF-16: maxWords scores and maxWords slots of
  // maxWordLength units, zeroed first. typedCodes (typedLength positions of
  // maxAlternatives codes, a position's list ending early at its first code
  // of 0 or less) is converted to the dictionary's alphabet in place, and a
  // capital first code is lowered in place. Returns 0 when maxWords,
  // maxWordLength or, with typed positions, maxAlternatives is 0 or less;
  // at most 127 words are returned. Allocates nothing.
  int getSuggestions(int* typedCodes, int typedLength, unsigned short* outWords, int* scores,
                     int maxWordLength, int maxWords, int maxAlternatives);
  // The recursive walk over the node at pos, whose entries supply word[depth];
  // multiplier is the product of the weights so far and inputIndex the typed
  // position that this node's entries must match.
  void getWordsRec(int pos, int depth, int maxDepth, bool completion, int multiplier,
                   int inputIndex);
  // Whether word[0 .. length-1] is exactly the first codes of the typed
  // positions, as converted and lowered by the search. Each unit compared
  // is taken from entryBudget.
  bool sameAsTyped(unsigned short* word, int length);

  // The fields. image and imageLength come from the constructor; asset
  // belongs to the owner (the native bridge), which sets it and releases it;
  // the dictionary never uses it. The others hold the state of one search.
  const unsigned char* image;
  int imageLength;
  void* asset;
  int* scores;
  int maxWords;
  int maxWordLength;
  int wordCount;
  unsigned short* outWords;
  int* typedCodes;
  int typedLength;
  int maxAlternatives;
  unsigned short word[kWorkingWordSize];
  int addedIds[kAddedIdsCapacity];
  int fullWordMultiplier;
  int typedLetterMultiplier;
  int firstCapital;
  UnicodeHelper* unicodeHelper;
  // Units of work that the running walk may still do; see kEntryBudgetBase.
  // Never negative after a walk.
  int entryBudget;
  // The work of the last walk, unit by unit: kEntryUnits for each entry and
  // descent, kComparisonUnits for each comparison and one for each offer
  // step add up to what the walk took from its budget.
  struct Work {
    long long entries;      // entries decoded
    long long descents;     // calls of getWordsRec
    long long comparisons;  // typed alternatives compared with an entry
    long long offerSteps;   // steps of the ranked buffer
  };
  Work work;
  // The structural check of the image, made by the constructor. Searches
  // take the fast walk only when imageCheck.passed is set; clearing it
  // gives every later search the fully checked walk (same results, see
  // above). The fast walk takes no entry, descent, comparison or offer
  // step from the budget but the comparisons of sameAsTyped, so its work
  // record holds only those.
  ImageCheckResult imageCheck;
  // Whether the children of the root are indexed by character (a checked
  // image whose index could be allocated; see levelOneEntries).
  bool indexesRootChildren() const { return levelOneEntries != nullptr; }

 private:
  // One decoded child entry.
  typedef ImageEntry Entry;

  // The descrambled byte at offset q, or -1 outside the image.
  int readByte(int q) const;
  // The child count of the node at pos, or 0 when pos is outside the image.
  int readChildCount(int pos) const;
  // Decodes the entry at *pos and advances *pos past it. Returns false,
  // ending the node, when the entry does not fit in the image or the walk's
  // entry budget is spent.
  bool readEntry(int* pos, Entry* entry);
  // Whether a node of n entries at pos lies inside the image even if every
  // entry takes the largest size (kMaxEntryBytes); its entries can then be
  // decoded without checking each byte.
  bool nodeFits(int pos, int n) const;
  // readEntry for a node that nodeFits: the same result, fewer checks.
  bool readEntryInNode(int* pos, Entry* entry);
  // The rules both walks score a typed position by. The weight of the
  // position's j-th code: the typed-letter multiplier for the key pressed,
  // kNeighbourWeight for a nearby key.
  int codeWeight(int j) const;
  // The unit an entry's character gives the word at typed position
  // inputIndex: raised at the first position when the first key was a
  // capital (toUpperCaseCodePage), else the character itself.
  unsigned short typedLetter(int inputIndex, int character) const;
  // The score of a word that ends at the last typed position: the
  // full-word multiplier x multiplier x frequency, products wrapping.
  int typedWordScore(int multiplier, int frequency) const;
  // The completion walk: getWordsRec once every typed position is consumed.
  void completeRec(int pos, int depth, int maxDepth, int multiplier);
  // A fresh work budget for one walk over this image; also clears work.
  int entryBudgetForImage();
  // Ends a walk's accounting: the entries it decoded are what its budget
  // lost beyond the comparisons and offer steps, and a budget overdrawn by
  // the last offer reads 0.
  void closeWork(int budget);
  // Offers word[0 .. length-1] with the given score to the buffer; the id is
  // the image offset just past the entry.
  void offer(int length, int score, int id);
  // The ranked buffer over this object's fields, for one call; with steps
  // not null it adds the steps of each offer there.
  RankedSuggestionBuffer buffer(long long* steps);

  // The fast walk of a checked image. Fills matchTargets for the typed
  // positions a walk can reach and returns true, or returns false when a
  // position lists a code twice and repeatsExploredOnce is not set: such a
  // search explores a branch once per listing and may spend the entry
  // budget, which only the checked walk counts, so it takes that walk.
  bool prepareFastWalk();
  // Whether exploring a code listed twice in a position a second time can
  // change no result: the typed-letter multiplier is at least 1 and no
  // score of the search can wrap. The walks then explore it once.
  bool repeatsChangeNothing() const;
  bool repeatsExploredOnce;
  // Whether character is one of the listed codes at codes.
  bool listsCode(const int* codes, int character) const;
  // getWordsRec over a checked image: the same offers in the same order.
  void fastWordsRec(int pos, int depth, int maxDepth, int multiplier, int inputIndex);
  // One node of fastWordsRec at a typed position: the position's codes,
  // the node's entry count, the first entry its scan reads (its index and
  // image offset; the offset then moves on entry by entry) and how many of
  // its entries can still take part (matchTargets).
  struct FastNode {
    const int* codes;
    int entries;
    int first;
    int cursor;
    int wanted;
    bool single;            // one code, no nearby key listed
    bool passesApostrophe;  // an apostrophe is passed over, never matched
  };
  // Where fastWordsRec goes on in the same frame after a node: the child to
  // walk (pos 0: none) with its multiplier and typed position, and the
  // index of the child's entries when openFastNode had one (else null).
  struct FastTail {
    int pos;
    int multiplier;
    int inputIndex;
    const unsigned short* offsets;
  };
  // Sets node up for the scan of the node at pos at typed position
  // inputIndex. offsets is the index of the node's entries or null; when
  // the one entry that can take part is found through the root's index,
  // *childOffsets is set to the index of its child's entries (when there
  // is one). Returns false when no entry of the node can take part.
  bool openFastNode(int pos, int inputIndex, const unsigned short* offsets, FastNode* node,
                    const unsigned short** childOffsets) const;
  // Whether character is one of the node's typed codes.
  bool fastListed(const FastNode& node, int character) const;
  // Takes an entry (id: the offset just past it) that matches a code of
  // typed position inputIndex, at codes: its letter goes into word[depth]
  // with the code's weight; at the last typed position its word is offered
  // and its completions walked, before it the walk goes on below it (left
  // to tail when last says it is the node's last wanted entry).
  void takeFastMatch(const Entry& entry, int id, const int* codes, int depth, int maxDepth,
                     int multiplier, int inputIndex, bool last, FastTail* tail);
  // Walks the child at depth now, or, when last is set, leaves it to the
  // next round of the calling frame through tail.
  void fastDescend(int child, int depth, int maxDepth, int multiplier, int inputIndex, bool last,
                   FastTail* tail);
  // completeRec over a checked image: the same offers in the same order,
  // leaving out only candidates that the full buffer would refuse.
  // firstJudged says that the entry leading to pos was found able to rank,
  // so the node's first entry need not be judged again.
  void fastCompleteRec(int pos, int depth, int maxDepth, int multiplier, bool firstJudged);
  // Whether a word at or below entry, scored multiplier x frequency, could
  // still enter the buffer. Needs a full buffer, an image sorted by best
  // frequency and a multiplier whose products do not wrap.
  // The entry's own word (word[0 .. depth]) has depth + 1 units.
  bool belowCanRank(const Entry& entry, int multiplier, int depth) const;

  // Per typed position of the fast walk: how many entries of a node can
  // take part (one per distinct code, one for a passed-over apostrophe);
  // the scan of the node ends when all of them are met.
  int matchTargets[kWorkingWordSize];
  // Whether the running fast walk may leave nodes whose best word cannot
  // rank (see belowCanRank), and the buffer's slot count.
  bool mayPrune;
  int bufferSlots;
  // On a checked image, the offset of the root's entry for each one-byte
  // character (0 when the root has none), filled by the constructor: the
  // root and its children are the widest nodes, and every search of one
  // key per position would otherwise scan them entry by entry. 512 bytes,
  // no allocation.
  unsigned short rootEntry[kImageEscapeByte];
  // The same for the children of the root: one row of kImageEscapeByte
  // offsets, counted from the child's start, for each root entry of a
  // one-byte character that has a child (510 bytes a row, one allocation).
  // levelOneRow[c] is 1 + the row of the root entry for c, or 0 for none.
  // Null when the image failed the check or the allocation failed: the
  // searches then scan those nodes, with the same results.
  unsigned short* levelOneEntries;
  unsigned char levelOneRow[kImageEscapeByte];
  // Fills rootEntry, levelOneEntries and levelOneRow from a checked image.
  void indexRoot();
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_DICTIONARY_STATICWORDDICTIONARY_H
