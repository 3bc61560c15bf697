// SPDX-License-Identifier: Apache-2.0
// WordTokenizer: splits UTF-8 text into the words the dictionaries store.
//
// A word is a run of letters of one script: the 37 Arabic letters that the
// dictionaries map to Windows-1256 bytes (U+0621..U+063A, U+0640..U+064A), or
// Latin letters (ASCII and the Latin-1/Latin Extended letters).  Arabic
// diacritics (U+064B..U+065F, U+0670) are dropped without ending the word, so
// vowelled and unvowelled spellings give the same word.  An apostrophe
// (U+0027, or U+2019 written as U+0027) belongs to a Latin word only between
// two Latin letters ("can't").  Everything else, a change of script included,
// separates words.  The presentation forms of Arabic letters (U+FE70..U+FEFC,
// which some catalogues and PDFs carry instead of the letters) are read as
// the letters they show, a lam-alef ligature as lam and alef.  Used by the
// command-line tool and by the word-list
// builder, so that learned text and the shipped lists agree on what a word is.
//
// nextInText() reads the same text for learning word pairs: it also takes a
// letter outside both scripts (a Persian keheh, a Cyrillic letter) as part of
// a word, whose script is then kOther, so that such a word is never cut into
// fragments that happen to be other words, and it tells where a sentence
// ends between two words.
#ifndef KESTARIN_TOOLS_WORDTOKENIZER_H
#define KESTARIN_TOOLS_WORDTOKENIZER_H

#include <cstddef>
#include <string>

namespace kestarinconime {

class WordTokenizer {
 public:
  enum Script { kNone = 0, kArabic = 1, kLatin = 2, kOther = 3 };

  // Reads words from text[0 .. length-1]; the text must outlive the
  // tokenizer.  Invalid UTF-8 bytes count as separators.
  WordTokenizer(const char* text, size_t length);

  // Stores the next word (UTF-8) in *word and its script in *script and
  // returns true; returns false when the text holds no further word.
  bool next(std::string* word, Script* script);

  // Like next(), but a word also runs on through letters of neither script
  // (their words get the script kOther; Arabic diacritics inside them are
  // dropped too), and *sentenceBreak tells whether sentence punctuation
  // (. ! ? and the Arabic question mark, comma and semicolon) or a line end
  // stood between the previous word (or the start) and this one.
  bool nextInText(std::string* word, Script* script, bool* sentenceBreak);

  // True for a code point taken as a letter of neither script by
  // nextInText(): anything from U+00C0 up that is no punctuation, digit,
  // symbol, space or format character of the blocks this tool meets.
  static bool isOtherLetter(unsigned c);

  // True for the sentence punctuation and line ends that nextInText()
  // reports as breaks.
  static bool isSentenceBreak(unsigned c);

  // Bytes of the text read so far.
  size_t position() const { return m_pos; }

  // The script of code point c when it is a word letter, else kNone.
  static Script scriptOf(unsigned c);

  // True for the Arabic diacritics that are dropped inside words.
  static bool isDiacritic(unsigned c);

  // The letter an Arabic presentation form U+FE70..U+FEFC shows (a mark's
  // form gives the mark); for a lam-alef ligature lam, with the alef in
  // *second. Any other c comes back unchanged. *second is 0 unless set.
  static unsigned fromPresentationForm(unsigned c, unsigned* second);

  // The form in which a word list stores a token of one language: Arabic
  // without its diacritics and tatweels, English lowered (ASCII letters and
  // the apostrophe). Returns false, with *out unspecified, when the token
  // holds any other character; an empty token gives true and an empty *out.
  static bool storedForm(const std::string& token, bool arabic, std::string* out);

 private:
  // The scanner behind next() and nextInText().
  bool scan(std::string* word, Script* script, bool otherLetters, bool* sentenceBreak);

  const char* m_text;
  size_t m_length;
  size_t m_pos;
  bool m_breakPending;  // nextInText: a sentence break ended the last word
};

}  // namespace kestarinconime

#endif  // KESTARIN_TOOLS_WORDTOKENIZER_H
