// SPDX-License-Identifier: Apache-2.0
// The ranked suggestion buffer: the rules by which a suggestion search
// collects its best candidates, best first, in the caller's arrays. Both
// dictionaries keep the buffer's state in their own fields and fill it
// through this one piece of code:
//
//   StaticWordDictionary::addWord(unsigned short* word, ...)  (16-bit units)
//   ContextDict::addWord(const char* word, ...)               (code page bytes)
//
// An owner builds a RankedSuggestionBuffer over its fields for each call and
// forwards to it, for instance:
//
//   RankedSuggestionBuffer buffer = {scores, outWords, maxWords, maxWordLength,
//                                    &wordCount, addedIds, unicodeHelper};
//   return buffer.addWord(word, length, score, id);
//
// Before the first candidate of a search the owner zeroes maxWords scores and
// maxWords x maxWordLength units of outWords and sets wordCount to 0.
//
// An owner that bounds the work of its search passes a step counter: addWord
// then adds the steps it took (see kMeasuredUnitsPerStep), so that the cost of
// an offer, up to a scan of every slot, is counted and not only the offer.
//
// Invariants kept: slots 0 .. wordCount-1 hold the words, each followed by a
// zero unit, scores never increase from slot to slot, among equal scores a
// shorter word stands first, and among equal scores and lengths the earlier
// arrival. Slots from wordCount on hold score 0 and an empty string. No word
// is held twice: a word offered again under another id keeps the better of
// its two scores.
#ifndef KESTARINCONIME_CONTAINERS_RANKEDSUGGESTIONBUFFER_H
#define KESTARINCONIME_CONTAINERS_RANKEDSUGGESTIONBUFFER_H

#include <string.h>

#include <type_traits>

#include "platform/Assert.h"
#include "text/UnicodeHelper.h"

namespace kestarinconime {

// Entries of an owner's addedIds array.
const int kAddedIdsCapacity = 128;
// The most words a buffer holds. addWord writes a candidate's id at
// addedIds[wordCount] before it knows whether the candidate is taken, so the
// count must stay below the capacity of addedIds.
const int kMaxBufferWords = kAddedIdsCapacity - 1;
// Steps counted by addWord: one for the offer, one for every id and every
// slot it compares, one for every kMeasuredUnitsPerStep units it measures or
// compares (a tie measures the word of a slot, unit by unit; the search for
// the same word among the held ones compares them) and one for every
// kMovedUnitsPerStep units it moves or copies (an insertion moves the held
// slots below it, whole slots at a time, and copies the word). The rates
// follow the cost of each: a slot compared costs about as much as four units
// measured or 16 units moved.
const int kMeasuredUnitsPerStep = 4;
const int kMovedUnitsPerStep = 16;

// A view of one owner's buffer fields; it owns nothing and lives for one call.
struct RankedSuggestionBuffer {
  int* scores;                   // maxWords entries
  unsigned short* outWords;      // maxWords slots of maxWordLength units
  int maxWords;                  // as the caller asked; above 127 counts as 127
  int maxWordLength;             // slot width, the terminating zero included
  int* wordCount;                // words held
  int* addedIds;                 // kAddedIdsCapacity entries
  UnicodeHelper* unicodeHelper;  // measures slots (wideStrLen)
  long long* steps = nullptr;    // when not null, addWord adds the steps it took
  int* tags = nullptr;           // when not null, maxWords entries that hold each
                                 // held word's tag (0 in empty slots), moved with it

  // Whether id stands among the first *wordCount entries of addedIds.
  bool checkadded(int id) const {
    for (int k = 0; k < *wordCount; k++) {
      if (addedIds[k] == id) return true;
    }
    return false;
  }

  // Offers word[0 .. length-1] with its score and returns true when it was
  // inserted. Refused, with nothing changed: an id taken before (the first
  // arrival decides, even over a higher score), a word not shorter than
  // maxWordLength (it would not fit with its zero unit), a candidate that
  // ranks below every slot of a full buffer, a word with a zero unit (a
  // slot's word ends at its first zero, so the slot could not hold it), and
  // a word already held with the same or a better score. A word already held with a lower score
  // leaves its slot and is inserted at the place of its new score; the count
  // of held words stays, and the new id is not recorded. Since empty slots
  // hold score 0 and the comparison is strict, a score of zero or less is
  // never inserted. A character of a narrow type is widened by zero
  // extension, so code page bytes above 0x7F stay the values 0x80 to 0xFF.
  // With tags, the candidate's tag goes with it into its slot.
  template <typename CharT>
  bool addWord(const CharT* word, int length, int score, int id, int tag = 0) const {
    long long taken = 1;
    bool inserted = addWordCounted(word, length, score, id, tag, &taken);
    if (steps != nullptr) *steps += taken;
    if (inserted) assertInvariants();
    return inserted;
  }

  // Asserts the invariants listed at the top of this file that a scan of
  // the held slots can see (a slot's word is measured only on a tie); only
  // in the builds that check invariants (platform/Assert.h).
  void assertInvariants() const {
#if KESTARIN_INVARIANTS_CHECKED
    const int slots = usableSlots() > 0 ? usableSlots() : 0;
    const int count = *wordCount;
    KESTARIN_ASSERT(count >= 0 && count <= slots);
    for (int k = 0; k < count; k++) {
      KESTARIN_ASSERT(scores[k] > 0);
      if (k == 0) continue;
      KESTARIN_ASSERT(scores[k - 1] >= scores[k]);
      if (scores[k - 1] == scores[k]) {
        KESTARIN_ASSERT(unicodeHelper->wideStrLen(slot(k - 1)) <=
                        unicodeHelper->wideStrLen(slot(k)));
      }
    }
    if (count < slots) KESTARIN_ASSERT(scores[count] == 0 && slot(count)[0] == 0);
#endif
  }

 private:
  // addWord, adding to *taken the steps beyond the offer itself.
  template <typename CharT>
  bool addWordCounted(const CharT* word, int length, int score, int id, int tag,
                      long long* taken) const {
    const int slots = usableSlots();
    if (slots <= 0 || length < 0 || length >= maxWordLength) return false;
    if (cannotRank(score, length, slots, taken)) return false;
    if (holdsZeroUnit(word, length)) return false;
    *taken += *wordCount;
    if (checkadded(id)) return false;
    const int held = findHeld(word, length, taken);
    if (held >= 0) {
      if (score <= scores[held]) return false;
      // A higher score ranks above the slot it held, so k <= held.
      int k = findSlot(length, score, held + 1, taken);
      moveIntoHeld(k, held, word, length, score, tag, taken);
      return true;
    }
    // Recorded now, counted only if wordCount grows below: an id inserted
    // into a full buffer stays unrecorded and may arrive again.
    addedIds[*wordCount] = id;
    int k = findSlot(length, score, slots, taken);
    if (k < 0) return false;
    insertAt(k, word, length, score, tag, slots, taken);
    if (*wordCount < slots) (*wordCount)++;
    return true;
  }

  // Whether word[0 .. length-1] has a zero unit, which only a damaged image
  // can give: kept, its slot would read as a shorter word than the one
  // ranked. Asked only of a candidate that may rank; its units are not
  // counted as steps (the copy into a slot that follows reads as many).
  template <typename CharT>
  static bool holdsZeroUnit(const CharT* word, int length) {
    for (int i = 0; i < length; i++) {
      if (word[i] == 0) return true;
    }
    return false;
  }

  // maxWords limited to what addedIds can record; 0 or less means no slot.
  int usableSlots() const {
    return maxWords > kMaxBufferWords ? kMaxBufferWords : maxWords;
  }

  // A quick answer for the candidates that most searches meet: those that
  // findSlot would refuse whatever their id. A score of zero or less never
  // beats an empty slot's 0 nor ties a held (positive) score; in a full
  // buffer a score below the last one beats no slot, and one equal to it
  // beats none unless its word is shorter than the last slot's (the slots of
  // that score before it hold words no longer than it). Lists with many
  // words of one frequency make such ties the common offer. Refusing them
  // before the duplicate test changes nothing: both paths return false, and
  // the id that addWord would have stored lands at addedIds[wordCount] of a
  // full buffer, an entry that is never read. Adds the units measured to
  // *taken.
  bool cannotRank(int score, int length, int slots, long long* taken) const {
    if (score <= 0) return true;
    if (*wordCount < slots || score > scores[slots - 1]) return false;
    if (score < scores[slots - 1]) return true;
    int held = unicodeHelper->wideStrLen(slot(slots - 1));
    *taken += (held + 1) / kMeasuredUnitsPerStep;
    return length >= held;
  }

  unsigned short* slot(int k) const {
    return outWords + static_cast<size_t>(k) * static_cast<size_t>(maxWordLength);
  }

  // The first slot that the candidate outranks: a higher score, or an equal
  // score and a shorter word. A slot's string is measured only on a tie,
  // which keeps the scan to score comparisons in the common case. Returns
  // -1 when the candidate outranks no slot. Adds its steps to *taken.
  int findSlot(int length, int score, int slots, long long* taken) const {
    long long measured = 0;
    int k = 0;
    for (; k < slots; k++) {
      if (score > scores[k]) break;
      if (score == scores[k]) {
        int held = unicodeHelper->wideStrLen(slot(k));
        measured += held + 1;
        if (length < held) break;
      }
    }
    *taken += (k < slots ? k + 1 : slots) + measured / kMeasuredUnitsPerStep;
    return k < slots ? k : -1;
  }

  // The held slot whose word is word[0 .. length-1], or -1. The candidates
  // of one search mostly share their first letters (the typed ones), so a
  // slot is first tested at its end: a held word of the same length has a
  // zero unit at [length] (a unit there that is not zero means another
  // length, whatever a longer word written there before left behind it)
  // and the same last unit. Only then is it compared unit by unit, from the
  // start. Adds its steps to *taken: one per slot compared and one per
  // kMeasuredUnitsPerStep units compared.
  template <typename CharT>
  int findHeld(const CharT* word, int length, long long* taken) const {
    long long compared = 0;
    int found = -1;
    int k = 0;
    for (; k < *wordCount && found < 0; k++) {
      const unsigned short* held = slot(k);
      compared++;
      if (held[length] != 0) continue;
      if (length > 0) {
        compared++;
        if (held[length - 1] != unitOf(word[length - 1])) continue;
      }
      int i = 0;
      while (i < length && held[i] == unitOf(word[i])) i++;
      compared += i;
      if (i == length) found = k;
    }
    *taken += k + compared / kMeasuredUnitsPerStep;
    return found;
  }

  // Moves slots k .. held-1 one down over the held slot and writes the
  // candidate into slot k (k <= held). Adds its steps to *taken.
  template <typename CharT>
  void moveIntoHeld(int k, int held, const CharT* word, int length, int score, int tag,
                    long long* taken) const {
    KESTARIN_ASSERT(k >= 0 && k <= held && held < *wordCount);
    int moved = held - k;
    *taken += (static_cast<long long>(length) + 1 +
               static_cast<long long>(moved) * static_cast<long long>(maxWordLength)) /
              kMovedUnitsPerStep;
    shiftDown(k, moved);
    writeSlot(k, word, length, score, tag);
  }

  // Moves the scores, tags and slots k .. k+moved-1 one place down; nothing when
  // moved is 0 or less.
  void shiftDown(int k, int moved) const {
    if (moved <= 0) return;
    memmove(scores + k + 1, scores + k, static_cast<size_t>(moved) * sizeof(int));
    if (tags != nullptr) memmove(tags + k + 1, tags + k, static_cast<size_t>(moved) * sizeof(int));
    memmove(slot(k + 1), slot(k),
            static_cast<size_t>(moved) * static_cast<size_t>(maxWordLength) *
                sizeof(unsigned short));
  }

  // The slot unit of a word's character: a byte of the code page (char) or
  // a UTF-16 unit, never sign-extended.
  template <typename CharT>
  static unsigned short unitOf(CharT c) {
    return static_cast<unsigned short>(static_cast<typename std::make_unsigned<CharT>::type>(c));
  }

  // Puts score (and tag) into entry k and word, with a zero unit after it,
  // into slot k.
  template <typename CharT>
  void writeSlot(int k, const CharT* word, int length, int score, int tag) const {
    scores[k] = score;
    if (tags != nullptr) tags[k] = tag;
    unsigned short* target = slot(k);
    for (int i = 0; i < length; i++) target[i] = unitOf(word[i]);
    target[length] = 0;
  }

  // Moves slots k .. slots-2 one down (the last one falls off) and writes
  // the candidate into slot k. Slots from wordCount on hold only zeros, so
  // moving them would write zeros over zeros: only the held slots that
  // stay move. Adds its steps to *taken.
  template <typename CharT>
  void insertAt(int k, const CharT* word, int length, int score, int tag, int slots,
                long long* taken) const {
    KESTARIN_ASSERT(k >= 0 && k < slots && k <= *wordCount);
    int moved = (*wordCount < slots ? *wordCount : slots - 1) - k;
    long long units = static_cast<long long>(length) + 1;
    if (moved > 0) units += static_cast<long long>(moved) * static_cast<long long>(maxWordLength);
    *taken += units / kMovedUnitsPerStep;
    shiftDown(k, moved);
    writeSlot(k, word, length, score, tag);
  }
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_CONTAINERS_RANKEDSUGGESTIONBUFFER_H
