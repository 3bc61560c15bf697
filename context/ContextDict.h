// SPDX-License-Identifier: Apache-2.0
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
// A word-pair key holds only what the code page gives back unchanged: the
// Arabic combining marks (U+064B..U+065F, U+0670) are dropped from words,
// and a word with any other unit outside the alphabet (a letter the 37
// mapped ones do not cover, a digit or symbol above U+00FF, a surrogate, a
// unit whose byte is 0, or one of ";", "*" and "?", which the key format and
// the tree's patterns reserve) is not learned and matches nothing. So is a
// word longer than kMaxPairWordLength units.
//
// A load that fails (the file locked past the busy timeout, unreadable, not
// a database) leaves the dictionary unloaded: it writes nothing, so that the
// stored counts cannot be overwritten by smaller ones, and tries the load
// again before learning and before searching, at most once a second. Pairs
// learned meanwhile live in the tree and are merged with the stored ones
// when a load succeeds.
//
// A learned pair whose frequency the file does not hold yet is unwritten:
// the tree knows by how much the file is behind, and every write adds that
// to what the file holds. A write that fails keeps its pairs unwritten, and
// the next write takes them along; what the close cannot write goes to the
// side file beside the database (ContextDB::saveToSideFile), which the next
// load merges. No public call waits on a busy file for longer than one busy
// timeout in all, and a call on the keyboard's path does not wait at all
// while the storage is failing.
//
// One object serves one call at a time: a search keeps its state in the
// per-search fields below and in the tree's result target.
#ifndef KESTARINCONIME_CONTEXT_CONTEXTDICT_H
#define KESTARINCONIME_CONTEXT_CONTEXTDICT_H

#include "containers/RankedSuggestionBuffer.h"
#include "containers/TernarySearchTree.h"
#include "containers/Vector.h"
#include "containers/myString.h"
#include "context/FirstWordIndex.h"
#include "storage/ContextDB.h"
#include "storage/LearnedWord.h"
#include "text/UnicodeHelper.h"

namespace kestarinconime {

class ContextDict {
 public:
  // A clock in milliseconds; only differences between its readings count.
  typedef long long (*MillisecondClock)();

  // An empty dictionary scoring with the two multipliers: typedLetterMultiplier
  // per leading letter equal to the typed one, fullWordMultiplier for a word
  // exactly as long as the typed input. clock paces the retries of a failed
  // load. Nothing is read until initData.
  ContextDict(int typedLetterMultiplier, int fullWordMultiplier,
              MillisecondClock clock = &ContextDict::steadyMilliseconds);
  // Releases the tree with all its items; the database file stays. While
  // unloaded with pairs learned, it tries one last load first, so that they
  // are merged into the file (the retry interval does not apply).
  ~ContextDict();
  ContextDict(const ContextDict&) = delete;
  ContextDict& operator=(const ContextDict&) = delete;

  // The default clock: std::chrono::steady_clock in milliseconds.
  static long long steadyMilliseconds();

  // Remembers path as the database file and loads it (buildListFromFileDB).
  // Returns 0 in every case: a file that cannot be read gives an empty,
  // unloaded dictionary, which retries the load later.
  int initData(const char* path);

  // Reads the pairs stored in the table at path. When the stored pairs were
  // not in yet, they are merged with the pairs learned meanwhile (the
  // frequencies added and capped at 65535, the later stamp kept), the
  // merged and the new pairs are written back, the tree is rebuilt balanced
  // from all of them, and the dictionary counts as loaded. When they were,
  // the tree's content is replaced by the stored pairs (an empty table
  // leaves it as it was). A failed read changes nothing and is logged.
  // Returns 0 in every case.
  int buildListFromFileDB(myString& path);

  // Whether the stored pairs are in the tree (the last load that ran, or an
  // earlier one, succeeded). Only then is anything written.
  bool isLoaded() const { return loaded; }

  // Learns the pair (word1, word2), UTF-16 units with their lengths (not
  // necessarily zero-terminated; a negative length counts as 0): counts it,
  // stamps it with recency in the tree, marks it unwritten and then writes
  // every unwritten pair in one transaction, adding each to what the file
  // holds (see ContextDB::addPairs). A failed write is logged by ContextDB
  // and leaves the pairs marked unwritten, for the next write that succeeds
  // or the close; after one, later calls do not wait on a busy file until
  // a write succeeds again. While the dictionary is not loaded (retried
  // first, see above) the pair is learned in memory only, with one log
  // line. A call waits on a busy file at most one busy timeout in all. A
  // frequency that has reached 65535 stays there, so the count never
  // carries into the recency half. A word with a unit outside the alphabet,
  // or longer than kMaxPairWordLength units, leaves everything as it was,
  // with one log line. Returns 0 in every case.
  int AddWordPair(unsigned short* word1, int length1, unsigned short* word2,
                  int length2, int recency);

  // Learns (word1, word2) exactly as AddWordPair does (same rules, same
  // tree), but in memory only: the pair is marked unwritten and reaches the
  // file with the next flushUnwritten, the next write that succeeds, or at
  // close. Returns 0.
  int learnPairDeferred(unsigned short* word1, int length1, unsigned short* word2,
                        int length2, int recency);
  // Writes every pair marked unwritten in one transaction, waiting on a busy
  // file at most one busy timeout in all (an unloaded dictionary tries its
  // load first, within the same time). Returns the number of pairs still
  // unwritten afterwards (0 when all reached the file).
  int flushUnwritten();
  // The number of learned pairs not yet in the file.
  int unwrittenCount() const { return static_cast<int>(unwrittenPairs); }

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
  // alphabet (lower case, code page bytes, 65535 for -1); a code outside
  // the alphabet becomes kOutsideAlphabet, which matches no letter, so the
  // search finds nothing when it is the first code of a position before the
  // last, and the alternative is left out in the last position. A previous
  // word outside the alphabet or too long to be learned finds nothing. An
  // unloaded dictionary retries its load first, without waiting on a busy
  // file.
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

  // What a typed code outside the alphabet is converted to.
  static const int kOutsideAlphabet = 0xFFFE;

  // The learned pairs, for inspection by tools and tests. Reading the items
  // or searching is fine; changing the tree bypasses the table.
  TernarySearchTree<int>& pairTree() { return tree; }

  // One learned follower of a previous word: its units (zero-terminated
  // UTF-16, lower case) with the pair's raw frequency and recency stamp.
  struct PairFollower {
    unsigned short word[kMaxPairWordLength + 1];
    int length;
    int frequency;
    int recency;
  };

  // Lists the words learned after prevWord (prevLength UTF-16 units) into
  // out, at most maxOut of them, the most frequent first (ties: the later
  // stamp first, then the smaller word), and sets *total (when not null) to the sum
  // of the frequencies of all its followers, listed or not. Returns the
  // number listed: 0 for no previous word, one outside the alphabet or too
  // long, maxOut 0 or less. Reads only; allocates nothing once the tree's
  // work list has grown to the tree's depth. Does not retry a failed load.
  int followers(const unsigned short* prevWord, int prevLength, PairFollower* out, int maxOut,
                long long* total);

  // Whether follower a ranks before follower b in followers(): the higher
  // frequency, then the later stamp, then the smaller word.
  static bool followerRanksBefore(const PairFollower& a, const PairFollower& b);

  // A number that moves whenever a learned pair's count or stamp changes or
  // pairs are loaded (each learned pair moves it by one), so that a reader
  // keeping followers() can tell that they are still what it read.
  unsigned long long revision() const { return changes; }

 private:
  // The buffer rules applied to this object's per-search fields.
  RankedSuggestionBuffer buffer();

  // What convertWord made of a word.
  enum WordConversion { kWordConverted, kWordOutsideAlphabet, kWordTooLong, kWordNoMemory };

  // Converts count UTF-16 units (0 or less: none) into out by the rule of
  // learned words (LearnedWord); a word made only of marks becomes empty.
  // Anything but kWordConverted leaves out empty: more than
  // kMaxPairWordLength units, a unit outside the alphabet, or a block that
  // could not be allocated.
  WordConversion convertWord(const unsigned short* units, int count, myString& out);

  // Loads again when the dictionary is not loaded and a second has passed
  // since the last failed load, waiting on a busy file at most waitMs.
  void retryLoadWhenDue(int waitMs);

  // The load proper (buildListFromFileDB) within the running time budget:
  // each of its waits on a busy file (the side file's merge, the read, the
  // write of the unwritten pairs) lasts at most waitMs, and all of them
  // together no longer than the budget left.
  void load(int waitMs);

  // The body of AddWordPair and learnPairDeferred; writeNow asks for the
  // write of the unwritten pairs.
  int learnPair(unsigned short* word1, int length1, unsigned short* word2, int length2,
                int recency, bool writeNow);

  // Starts the time budget of one public call: from now on, all its waits on
  // a busy file together last at most one busy timeout (on the steady
  // clock, which is what SQLite waits on).
  void startBudget();
  // What is left of the budget in milliseconds, 0 when it is spent.
  int budgetLeft();
  // What a call on the keyboard's path may wait: nothing while the storage
  // is failing (the last load or write did not go through), else the
  // budget left.
  int keyPathWait();
  // waitMs, or less when less is left of the budget.
  int waitWithin(int waitMs);

  // Adds added to the unwritten frequency of the tree's item index (capped
  // at 65535). Returns false, logged, when the marks cannot grow to it.
  bool markUnwritten(int index, unsigned added);
  // Makes room for marks of slots items. Returns false, logged, when it
  // cannot.
  bool reserveMarks(unsigned slots);
  // Marks every pair of the tree unwritten with its whole frequency (after
  // the file was removed or replaced). Returns false, logged, when the
  // marks cannot grow.
  bool markEveryPairUnwritten();
  // Writes every unwritten pair in one transaction (ContextDB::addPairs),
  // waiting at most waitMs; each pair written takes the frequency the file
  // now holds. Nothing is written while the dictionary is not loaded. When
  // the path no longer names the file that was loaded, every pair held is
  // written, whole, to the file the path names now (created when missing).
  void writeUnwritten(int waitMs);
  // Writes the pair of key with a count of 1 and the stamp, by itself: for a
  // pair the tree or its unwritten mark could not take.
  void writeAlone(const myString& key, int recency);
  // Adds the unwritten pairs to the side file (ContextDB::saveToSideFile),
  // logging how many are lost when that fails too.
  void saveUnwrittenBeside();
  // Sets the value of the tree's item index, the first-word index following.
  void setPairValue(unsigned index, int value);

  // The unwritten pairs as ContextDB reads them (defined with the writes).
  class UnwrittenBatch;

  // The pairs of one load, as word-pair keys in one block with their
  // values; it takes the rows of ContextDB::readFromDB (defined with the
  // load).
  class LoadedPairs;

  // Adds the unwritten pairs of the tree (all pairs learned while unloaded,
  // and those whose writes failed) to the stored pairs: a stored pair's value
  // becomes the merged one (frequencies added and capped, the later stamp),
  // a pair not stored is appended; each keeps its unwritten frequency in
  // pairs. Returns false, with nothing changed, when the room for them
  // cannot be made (logged).
  bool mergeUnwrittenPairs(LoadedPairs& pairs);
  // After a build from pairs that held a pair more than once (rows written
  // by two handles, or by other software): the pair's rows are merged in the
  // tree (frequencies added and capped, the later stamp) and in the file,
  // whose write waits on a busy file at most waitMs.
  void foldDuplicateRows(const LoadedPairs& pairs, int waitMs);
  class DuplicateBatch;
  // The unwritten pairs of a load, kept across its build (defined with it).
  class UnwrittenKeys;
  // After a rebuild: marks the saved unwritten frequencies again at the
  // pairs' new items.
  void remarkUnwritten(const UnwrittenKeys& saved);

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

  // The visitor of followers(): keeps the best maxOut matches in a heap.
  struct FollowerVisitor;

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

  // The load: whether the stored pairs are in, and when the last load failed.
  bool loaded;
  long long lastFailedLoad;
  MillisecondClock clock;
  // The unwritten frequency of each tree item (0: the file has it), for
  // unwrittenSlots items, of which unwrittenPairs are not 0.
  unsigned* unwritten;
  unsigned unwrittenSlots;
  unsigned unwrittenPairs;
  // What revision() returns.
  unsigned long long changes;
  // Whether the latest load or write failed, and when the running call's
  // time budget ends.
  bool storageFailing;
  long long budgetEnd;

  UnicodeHelper* unicodeHelper;  // owned; null only if it could not be allocated
  LearnedWord learnedWord;  // which words a pair may hold, and their key bytes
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
