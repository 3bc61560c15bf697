// WordTokenizer: splits UTF-8 text into Arabic and Latin words (see the
// header for what counts as a word).
#include "tools/WordTokenizer.h"

namespace kestarinconime {

static const unsigned kInvalid = 0xFFFFFFFFu;

// Sets up a tokenizer over text[0 .. length-1], reading from its start.
WordTokenizer::WordTokenizer(const char* text, size_t length)
  : text_(text), length_(length), pos_(0) {}

// Classifies c: one of the 37 mapped Arabic letters (the tatweel included),
// a Latin letter, or neither.  The multiplication and division signs sit in
// the Latin-1 letter block but are not letters.
WordTokenizer::Script WordTokenizer::scriptOf(unsigned c) {
  if ((c >= 0x0621 && c <= 0x063A) || (c >= 0x0640 && c <= 0x064A)) return kArabic;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return kLatin;
  if (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) return kLatin;
  return kNone;
}

// The vowel marks, shadda, sukun and their relatives, and the superscript
// alef: written over letters, never letters of their own.
bool WordTokenizer::isDiacritic(unsigned c) {
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670;
}

// Decodes the UTF-8 sequence at text[*pos].  Overlong forms, surrogates and
// values past U+10FFFF are rejected like any other invalid sequence.
unsigned WordTokenizer::decode(const char* text, size_t length, size_t* pos) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t p = *pos;
  unsigned b0 = s[p];
  int extra;
  unsigned c;
  unsigned min;
  if (b0 < 0x80) {
    *pos = p + 1;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1; c = b0 & 0x1F; min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2; c = b0 & 0x0F; min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3; c = b0 & 0x07; min = 0x10000;
  } else {
    *pos = p + 1;
    return kInvalid;
  }
  if (p + extra >= length) {
    *pos = p + 1;
    return kInvalid;
  }
  for (int i = 1; i <= extra; i++) {
    unsigned b = s[p + i];
    if ((b & 0xC0) != 0x80) {
      *pos = p + 1;
      return kInvalid;
    }
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    *pos = p + 1;
    return kInvalid;
  }
  *pos = p + 1 + extra;
  return c;
}

// Appends c as one to four UTF-8 bytes.
void WordTokenizer::append(unsigned c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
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
    unsigned c = decode(text_, length_, &pos_);
    if (c == 0x2019) c = '\'';
    if (current == kArabic && isDiacritic(c)) continue;
    Script s = scriptOf(c);
    if (current == kNone) {
      if (s == kNone) continue;
      current = s;
      append(c, word);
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
    append(c, word);
  }
  *script = current;
  return current != kNone;
}

}  // namespace kestarinconime
