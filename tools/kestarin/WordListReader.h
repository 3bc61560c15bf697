// SPDX-License-Identifier: Apache-2.0
// WordListReader: splits a word list into its entries, "word<TAB>number"
// lines, for makedict. The rules are those of DictionaryCompiler's word
// lists (comment lines start with '#', blank lines are skipped, CR LF line
// ends are allowed, blanks may surround the number), with the range of the
// number given by the caller: frequencies 0..255, or raw counts.
//
// A UTF-8 byte order mark at the start of the text is skipped. Arabic
// presentation forms (U+FE70..U+FEFC, text copied from a PDF or a shaped
// display) are read as the letters and marks they show, since no keyboard
// types them. Unless told to keep them, the Arabic combining marks
// (U+064B..U+065F, U+0670) and the tatweel (U+0640) are dropped from the
// words, which are stored without them. The reader counts the words it
// changed either way so that makedict can warn.
#ifndef KESTARIN_TOOLS_KESTARIN_WORDLISTREADER_H
#define KESTARIN_TOOLS_KESTARIN_WORDLISTREADER_H

#include <stddef.h>

#include <string>
#include <vector>

namespace kestarin_tool {

class WordListReader {
 public:
  struct Entry {
    int line;                          // 1-based line number in the list
    std::vector<unsigned short> word;  // UTF-16
    unsigned long long number;
    bool cleaned;                      // marks, tatweels or presentation forms changed
  };

  // Reads from text, which must outlive the reader. numberName ("frequency"
  // or "count") and maxNumber decide the messages and the accepted range.
  // keepMarks true leaves the combining marks and the tatweel in the words.
  WordListReader(const std::string& text, const char* numberName, unsigned long long maxNumber,
                 bool keepMarks = false);

  // Stores the next entry in *entry and returns 1; returns 0 at the end of
  // the list, or -1 with *error set to one line naming the line ("line 7:
  // expected word<TAB>frequency").
  int next(Entry* entry, std::string* error);

  // Bytes of the text read so far, for a progress bar.
  size_t position() const { return m_start; }

  // Words returned so far that lost combining marks or tatweels, and the
  // line of the first of them (0 while there is none).
  int markedWords() const { return m_markedWords; }
  int firstMarkedLine() const { return m_firstMarkedLine; }

  // Words returned so far that held presentation forms, and the line of the
  // first of them (0 while there is none).
  int shapedWords() const { return m_shapedWords; }
  int firstShapedLine() const { return m_firstShapedLine; }

  // Whether c is an Arabic combining mark or the tatweel, which a word list
  // may carry but the dictionary stores without.
  static bool isDroppedMark(unsigned short c);

  // Reads the presentation forms of *word as their letters; true when it
  // held one.
  static bool readPresentationForms(std::vector<unsigned short>* word);

 private:
  const std::string& m_text;
  const char* m_numberName;
  unsigned long long m_maxNumber;
  bool m_keepMarks;
  size_t m_start;
  int m_line;
  int m_markedWords;
  int m_firstMarkedLine;
  int m_shapedWords;
  int m_firstShapedLine;
};

}  // namespace kestarin_tool

#endif  // KESTARIN_TOOLS_KESTARIN_WORDLISTREADER_H
