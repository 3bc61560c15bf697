// SPDX-License-Identifier: Apache-2.0
// DictionaryCompiler turns a word list into a dictionary image that
// StaticWordDictionary reads (the format is described in ImageFormat.h).
//
// Word list: UTF-8 text, one "word<TAB>frequency" a line, the frequency a
// whole number from 0 to 255. Lines that start with '#' and lines of only
// blanks are skipped; a line may end in CR LF. Words are stored in the
// dictionary's alphabet (UnicodeHelper::UnicodeToAnsi1256 of each UTF-16
// unit); characters above 0xFE are escaped. The children of every node are
// ordered by the best frequency found below them, highest first (ties by
// character), so that a walk meets frequent words early. Nodes are laid out
// depth first, each after its parent.
#ifndef KESTARINCONIME_DICTIONARY_DICTIONARYCOMPILER_H
#define KESTARINCONIME_DICTIONARY_DICTIONARYCOMPILER_H

#include <string>
#include <vector>

#include "dictionary/ImageFormat.h"

namespace kestarinconime {

class DictionaryCompiler {
 public:
  DictionaryCompiler();
  DictionaryCompiler(const DictionaryCompiler&) = delete;
  DictionaryCompiler& operator=(const DictionaryCompiler&) = delete;

  // Adds every word of a word list. On a malformed line returns false and
  // sets *error to one line naming it ("line 7: ..."); the words of the
  // lines before it stay added.
  bool addWordList(const std::string& text, std::string* error);

  // Adds one word given as UTF-16 units with its frequency; line is the
  // word list line named in error messages. Returns false, with *error set,
  // for an empty or over-long word, a frequency outside 0..255, a control
  // character, a word already added, a 256th different character after the
  // same beginning (a node holds at most 255 entries), or a character that
  // the image cannot give back as itself: a Latin-1 letter whose value is
  // one of the code page bytes of the Arabic letters (U+00C4 would come back
  // as U+0624).
  bool addWord(const std::vector<unsigned short>& word, int frequency, int line,
               std::string* error);

  // Number of words added.
  int wordCount() const { return m_words; }

  // Writes the image of all words added into *image. Returns false, with
  // *error set, when a node would lie past the 22-bit address limit.
  bool compile(std::vector<unsigned char>* image, std::string* error);

 private:
  struct Entry {
    unsigned short character;  // in the dictionary's alphabet
    bool terminal;
    int frequency;
    int line;   // where the word ending here was added
    int child;  // index into m_nodes, or -1
    int best;   // best frequency at or below this entry
  };
  struct Node {
    std::vector<Entry> entries;
    long long offset;
  };

  // The index of node's entry for character, added when missing; -1 when
  // the node already has 255 entries.
  int childFor(int node, unsigned short character);
  int computeBest(int node);
  bool layOut(std::string* error);
  void emit(std::vector<unsigned char>* image) const;

  std::vector<Node> m_nodes;
  int m_words;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_DICTIONARY_DICTIONARYCOMPILER_H
