// SPDX-License-Identifier: Apache-2.0
// DictionaryDecoder lists every word of a dictionary image with its
// frequency, the way the compiler's word list gives them, so that an image
// can be inspected and a compilation checked by a round trip.
#ifndef KESTARINCONIME_DICTIONARY_DICTIONARYDECODER_H
#define KESTARINCONIME_DICTIONARY_DICTIONARYDECODER_H

#include <string>
#include <vector>

namespace kestarinconime {

struct DecodedWord {
  std::vector<unsigned short> word;  // UTF-16
  int frequency;
};

class DictionaryDecoder {
 public:
  // Appends the words of image[0 .. length-1] to *words in walk order: depth
  // first, entries in stored order, a word before the words that continue
  // it. Characters come back in UTF-16 (UnicodeHelper::Ansi1256ToUnicode).
  // Checks the image as it goes and returns false, with *error set and the
  // words found so far kept, when an entry runs past the end, a child
  // address lies outside the image, or a node is reached
  // twice (the image is not a tree). Never reads outside the image.
  static bool decode(const unsigned char* image, int length, std::vector<DecodedWord>* words,
                     std::string* error);
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_DICTIONARY_DICTIONARYDECODER_H
