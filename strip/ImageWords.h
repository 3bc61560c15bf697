// SPDX-License-Identifier: Apache-2.0
// ImageWords: what the strip reads from a dictionary image beside the
// suggestion search: the image's most frequent words, found by one walk at
// open (what to show before the first letter of a sentence, where the
// search offers only one-letter words), and the frequency of one stored
// word (the typed word, which the search leaves out of its results).
//
// Both walks read no byte outside the image and are bounded on any image:
// the top-word walk decodes at most kEntryBudgetBase + kEntryBudgetPerByte
// entries per image byte (StaticWordDictionary.h) and never goes deeper than
// the longest word an image holds; a lookup reads at most one node per
// letter. On an image that fails those bounds the list is shorter, not wrong.
#ifndef KESTARINCONIME_STRIP_IMAGEWORDS_H
#define KESTARINCONIME_STRIP_IMAGEWORDS_H

#include "dictionary/ImageFormat.h"
#include "text/UnicodeHelper.h"

namespace kestarinconime {

class ImageWords {
 public:
  // The most words the top list holds.
  static const int kMaxTopWords = 64;

  // One listed word: UTF-16 units, zero-terminated, and its frequency byte.
  struct Word {
    unsigned short units[kMaxCompiledWordLength + 1];
    int length;
    int frequency;
  };

  ImageWords();
  ImageWords(const ImageWords&) = delete;
  ImageWords& operator=(const ImageWords&) = delete;

  // Walks image[0 .. length-1] once and keeps its kMaxTopWords most
  // frequent words (ties: shorter first, then the earlier in the image).
  // Returns the number kept. Keeps the image for frequency().
  int build(const unsigned char* image, int length);

  // The listed words, most frequent first.
  int count() const { return wordCount; }
  const Word& word(int i) const { return words[i]; }

  // The frequency byte of word[0 .. length-1] (UTF-16) in the image, or 0
  // when the image does not store it (frequency 0 is never offered either).
  // Compares in the image's alphabet, Latin capitals lowered.
  int frequency(const unsigned short* word, int length) const;

 private:
  // Offers a word found by the walk to the top list (a min-heap while it
  // fills, sorted at the end of build()).
  void offer(const unsigned short* path, int length, int frequency, int order);

  const unsigned char* image;
  int imageLength;
  mutable UnicodeHelper helper;
  Word words[kMaxTopWords];
  int orders[kMaxTopWords];
  int wordCount;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STRIP_IMAGEWORDS_H
