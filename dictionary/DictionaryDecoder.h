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
  // Returns true exactly when ImageChecker passes the image; otherwise
  // false, with *error set to the check's description of its first fault
  // and the words found before the walk met a fault kept. A node that
  // several entries name (shared nodes the check lets pass) is listed under
  // each of them, as the searches find its words. Never reads outside the
  // image, and walks at most length / kMinEntryBytes entries.
  static bool decode(const unsigned char* image, int length, std::vector<DecodedWord>* words,
                     std::string* error);

 private:
  // The listing proper; false, with *error set, at the first entry past the
  // end, child outside the image, path deeper than the longest word, or
  // entry beyond the walk's bound.
  static bool walk(const unsigned char* image, int length, std::vector<DecodedWord>* words,
                   std::string* error);
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_DICTIONARY_DICTIONARYDECODER_H
