// ContextDict is the learned context dictionary: it remembers which word the
// user committed after which other word, how often and how recently, and
// proposes the words that followed a given previous word.
//
// A learned pair lives twice: as a row of the SQLite table `wordpairs`
// (ContextDB), which survives the process, and as a word-pair key with its
// word-pair value in a ternary search tree, which is what searches read.
//
//   word-pair key    first word, ";", second word, in lower-case
//                    Windows-1256 bytes, zero-terminated
//   word-pair value  (recency << 16) + frequency, in 32 bits; the frequency
//                    is the low 16 bits read as unsigned, the recency the high
//                    16 bits read back with the sign
//
// One object serves one call at a time: a search keeps its state in the
// per-search fields below and in the tree's result target.
#ifndef KESTARINCONIME_CONTEXT_CONTEXTDICT_H
#define KESTARINCONIME_CONTEXT_CONTEXTDICT_H

#include "containers/TernarySearchTree.h"
#include "containers/Vector.h"
#include "context/FirstWordIndex.h"
#include "containers/myString.h"
#include "dictionary/RankedSuggestionBuffer.h"
#include "storage/ContextDB.h"
#include "text/UnicodeHelper.h"

namespace kestarinconime {

class ContextDict {
 public:
  // An empty dictionary scoring with the two multipliers: typedLetterMultiplier
  // per leading letter equal to the typed one, fullWordMultiplier for a word
  // exactly as long as the typed input. Nothing is read until initData.
  ContextDict(int typedLetterMultiplier, int fullWordMultiplier);
  // Releases the tree with all its items; the database file stays.
  ~ContextDict();
  ContextDict(const ContextDict&) = delete;
  ContextDict& operator=(const ContextDict&) = delete;

  // Remembers path as the database file and loads it (buildListFromFileDB).
  // Returns 0 in every case: an unreadable file gives an empty dictionary.
  int initData(const char* path);

  // Replaces the tree's content by the pairs stored in the table at path,
  // inserted balanced. An empty or unreadable table leaves the tree as it
  // was. Returns 0 in every case.
  int buildListFromFileDB(myString& path);

  // Learns the pair (word1, word2), UTF-16 units with their lengths (not
  // necessarily zero-terminated; a negative length counts as 0): counts it,
  // stamps it with recency, writes it to the table and then to the tree. A
  // failed table write is logged by ContextDB and the pair is learned in
  // memory all the same. A frequency that has reached 65535 stays there, so
  // the count never carries into the recency half. Returns 0 in every case.
  int AddWordPair(unsigned short* word1, int length1, unsigned short* word2,
                  int length2, int recency);

  // Next-word suggestions: the learned words that followed prevWord
  // (prevLength UTF-16 units, 0 or less for none; then the first words of the
  // learned pairs are offered, each once, through the first-word index) and
  // that begin with the typed letters, the last typed position taken with
  // each of its alternatives. With typedLength 0 and a previous word every
  // non-empty word learned after it is offered, scored (recency term +
  // frequency) x 2 without the typed-letter and full-word factors, and the
  // typed codes are not read. Fills scores and outWords (maxWords slots of
  // maxWordLength units, zero-terminated UTF-16) best first and returns the
  // number of words placed. Returns -1, logging "Bad args", when maxWords,
  // maxWordLength or maxAlternatives is zero or negative, or typedLength is
  // negative, or zero without a previous word; nothing is touched then.
  // After searches of the same size, a search allocates nothing. maxWords above 127 is
  // served as 127. The typed codes are left converted to the dictionary's
  // alphabet (lower case, code page bytes, 65535 for -1).
  int getSuggestions(unsigned short* prevWord, int prevLength, int* typedCodes,
                     int typedLength, bool capitalise, unsigned short* outWords,
                     int* scores, int maxWordLength, int maxWords,
                     int maxAlternatives, int currentRecency);

  // The search proper, on a copy of a previous word already converted
  // (empty for none), with the per-search fields set by the outer
  // getSuggestions. Returns wordCount.
  int getSuggestions(myString previousWord);

  // Offers a candidate of length code page bytes to the ranked buffer of the
  // current search, each byte widened to one unit by zero extension. Returns
  // true when it was inserted. Same rules as the main dictionary's buffer.
  bool addWord(const char* word, int length, int score, int id);

  // Whether id was taken into the current search's buffer.
  bool checkadded(int id);

  // The learned pairs, for inspection by tools and tests. Reading the items
  // or searching is fine; changing the tree bypasses the table.
  TernarySearchTree<int>& pairTree() { return tree; }

 private:
  // The buffer rules applied to this object's per-search fields.
  RankedSuggestionBuffer buffer();

  // Converts count UTF-16 units (0 or less: none) into out as lower-case
  // code page bytes, ending at the first unit that converts to the byte 0.
  // Returns false, with out empty, when its block cannot be allocated.
  bool convertWord(const unsigned short* units, int count, myString& out);

  // The search proper on the converted previous word (empty for none).
  int search(const myString& previousWord);

  // What the search's walk does with a match and when it may leave a
  // subtree out (only for the first-word index, whose nodes are marked with
  // the latest stamp and highest count below them).
  struct MatchVisitor {
    ContextDict* dict;
    TernarySearchTree<int>* keys;
    bool hasPreviousWord;
    bool bounded;         // subtrees may be left out
    long long multiplier;  // the most the factors multiply a score by
    unsigned position;     // 1-based position of the latest match
    // Sets multiplier and bounded from the dictionary's factors.
    void prepareBound();
    // Whether no word of node's subtree could enter the full buffer.
    bool skip(const TstNode* node) const;
    // Offers the match, or logs one without an item.
    void match(int index);
  };

  // Cuts the word that item's key offers (the part after the previous word,
  // or the first word), scores it and offers it with id to the buffer;
  // skipped when it does not fit a slot, or is empty with nothing typed.
  void offerMatch(const TstItem<int>& item, bool hasPreviousWord, int id);

  // The score of candidate[0 .. length-1] for a pair with the given
  // word-pair value, against the typed codes and currentRecency, which it
  // bumps when the pair carries the current stamp. Products wrap at 32
  // bits. With nothing typed only the recency and frequency term counts.
  int scoreCandidate(const char* candidate, unsigned length, int value);

  // The first letter of a suggestion raised for firstCapital: Latin letters
  // go through toUpperCase, the 37 code page bytes of the Arabic letters are
  // left as they are.
  void raiseFirstLetter(myString& candidate);

  // Per-search fields, set by the outer getSuggestions before they are read.
  int* scores;
  int maxWords;
  int maxWordLength;
  int wordCount;
  unsigned short* outWords;
  int* typedCodes;
  int typedLength;
  int maxAlternatives;
  int currentRecency;
  int addedIds[kAddedIdsCapacity];

  // Fixed by the constructor.
  int fullWordMultiplier;
  int typedLetterMultiplier;

  // Per-search: 1 when the suggestions start with a capital letter.
  int firstCapital;

  UnicodeHelper* unicodeHelper;  // owned; null only if it could not be allocated
  TernarySearchTree<int> tree;
  myString databasePath;
  ContextDB contextDB;

  // The first words of the pairs, for searches without a previous word.
  FirstWordIndex firstWords;
  // Blocks of the search kept between searches: the converted previous
  // word, the pattern and a candidate whose first letter is raised.
  myString previousScratch;
  myString patternScratch;
  myString candidateScratch;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_CONTEXT_CONTEXTDICT_H
