// WordTokenizer: splits UTF-8 text into Arabic and Latin words (see the
// header for what counts as a word).
#include "tools/WordTokenizer.h"

#include "text/UnicodeHelper.h"
#include "text/Utf8.h"

namespace kestarinconime {

// Sets up a tokenizer over text[0 .. length-1], reading from its start.
WordTokenizer::WordTokenizer(const char* text, size_t length)
  : text_(text), length_(length), pos_(0) {}

// Classifies c: one of the 37 mapped Arabic letters (the tatweel included),
// a Latin letter, or neither.  The multiplication and division signs sit in
// the Latin-1 letter block but are not letters.
WordTokenizer::Script WordTokenizer::scriptOf(unsigned c) {
  if (UnicodeHelper().UnicodeToAnsi1256((int)c) != (int)c) return kArabic;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return kLatin;
  if (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) return kLatin;
  return kNone;
}

// The vowel marks, shadda, sukun and their relatives, and the superscript
// alef: written over letters, never letters of their own.
bool WordTokenizer::isDiacritic(unsigned c) {
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670;
}

// Scans to the next run of letters of one script and collects it.  An
// apostrophe is kept only when a Latin letter follows it inside the same
// word, so quotes around a word and a trailing apostrophe are dropped.
bool WordTokenizer::next(std::string* word, Script* script) {
  word->clear();
  Script current = kNone;
  bool pendingApostrophe = false;
  while (pos_ < length_) {
    size_t start = pos_;
    unsigned c = decodeUtf8(text_, length_, &pos_);
    if (c == 0x2019) c = '\'';
    if (current == kArabic && isDiacritic(c)) continue;
    Script s = scriptOf(c);
    if (current == kNone) {
      if (s == kNone) continue;
      current = s;
      appendUtf8(c, word);
      continue;
    }
    if (current == kLatin && c == '\'') {
      if (pendingApostrophe) break;  // two in a row end the word
      pendingApostrophe = true;
      continue;
    }
    if (s != current) {
      // A letter of the other script starts the next word: leave it.
      if (s != kNone) pos_ = start;
      break;
    }
    if (pendingApostrophe) {
      word->push_back('\'');
      pendingApostrophe = false;
    }
    appendUtf8(c, word);
  }
  *script = current;
  return current != kNone;
}

}  // namespace kestarinconime
