// StaticWordDictionary: the main word dictionary. It reads a dictionary image
// (a scrambled trie, see below) in place, answers whether a word is stored in
// it, and runs the proximity suggestion search that turns the keys typed so
// far, with their nearby keys, into the best stored words and completions.
//
// Image format. No header: the root node at offset 0, every other node at
// the offset that its parent's entry gives. A node is a child count n (0 to
// 255) followed by n entries; an entry is a character (one byte 0x00..0xFE,
// or the escape byte 0xFF followed by the character's two bytes, high
// first), three bytes of flags and child address (bit 7 of the first is the
// terminal flag, bit 6 is ignored, the 22 remaining bits are the absolute
// offset of the child node, 0 for none) and, on a terminal entry, one
// frequency byte. Every byte except the two of an escaped character is
// stored XOR-ed with the low 8 bits of its own offset. Characters are in the
// dictionary's alphabet: UnicodeHelper::UnicodeToAnsi1256 of the UTF-16 unit.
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

#include "dictionary/RankedSuggestionBuffer.h"
#include "text/UnicodeHelper.h"

namespace kestarinconime {

// Units of the working word: the walk never writes a character at a depth
// beyond kMaxWordDepth, so no word longer than 128 units is ever returned.
const int kWorkingWordSize = 128;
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
// keeps what it found. A search that repeats a code within a position
// explores that branch again, as it must; only an extreme request of that
// kind could meet the budget, and it would then get fewer results, never
// wrong ones.
const int kEntryBudgetBase = 1 << 16;
// The largest child entry: escaped character (3), flags and address (3),
// frequency (1).
const int kMaxEntryBytes = 7;
const int kEntryBudgetPerByte = 2;
const int kEntryUnits = 4;
const int kComparisonUnits = 2;

class StaticWordDictionary {
 public:
  // Stores the image and the two multipliers; the first int is the
  // typed-letter multiplier, the second the full-word multiplier. The image
  // holds imageLength bytes (a negative length counts as 0) and must stay
  // valid for the object's lifetime; it is neither read nor checked here.
  // When its UnicodeHelper cannot be allocated the failure is logged and
  // every search returns 0.
  StaticWordDictionary(void* image, int typedLetterMultiplier, int fullWordMultiplier,
                       int imageLength);
  // Deletes the UnicodeHelper. Neither frees the image nor releases the asset.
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

  // Ranked suggestion buffer over this object's fields (RankedSuggestionBuffer.h).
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

 private:
  // One decoded child entry.
  struct Entry {
    int character;
    bool terminal;
    int address;
    int frequency;  // 0 unless terminal
  };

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
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_DICTIONARY_STATICWORDDICTIONARY_H
