// SPDX-License-Identifier: Apache-2.0
// WordTokenizer: splits UTF-8 text into Arabic and Latin words (see the
// header for what counts as a word).
#include "tools/WordTokenizer.h"

#include "text/UnicodeHelper.h"
#include "text/Utf8.h"

namespace kestarinconime {

// Sets up a tokenizer over text[0 .. length-1], reading from its start.
WordTokenizer::WordTokenizer(const char* text, size_t length)
  : m_text(text), m_length(length), m_pos(0), m_breakPending(false) {}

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

namespace {

// The letters of U+FE80..U+FEF4 in order, each with the number of its forms
// (isolated, final, and for the joining letters initial and medial).
struct PresentationRun {
  unsigned short letter;
  unsigned char forms;
};
const PresentationRun kPresentationRuns[] = {
    {0x0621, 1}, {0x0622, 2}, {0x0623, 2}, {0x0624, 2}, {0x0625, 2}, {0x0626, 4}, {0x0627, 2},
    {0x0628, 4}, {0x0629, 2}, {0x062A, 4}, {0x062B, 4}, {0x062C, 4}, {0x062D, 4}, {0x062E, 4},
    {0x062F, 2}, {0x0630, 2}, {0x0631, 2}, {0x0632, 2}, {0x0633, 4}, {0x0634, 4}, {0x0635, 4},
    {0x0636, 4}, {0x0637, 4}, {0x0638, 4}, {0x0639, 4}, {0x063A, 4}, {0x0641, 4}, {0x0642, 4},
    {0x0643, 4}, {0x0644, 4}, {0x0645, 4}, {0x0646, 4}, {0x0647, 4}, {0x0648, 2}, {0x0649, 2},
    {0x064A, 4},
};
// The alefs of the lam-alef ligatures U+FEF5..U+FEFC, two forms each.
const unsigned short kLamAlefAlefs[] = {0x0622, 0x0623, 0x0625, 0x0627};
// The marks of U+FE70..U+FE7F; the tail fragment U+FE73 and the unassigned
// U+FE75 are given as themselves.
const unsigned short kPresentationMarks[] = {0x064B, 0x064B, 0x064C, 0xFE73, 0x064D, 0xFE75,
                                             0x064E, 0x064E, 0x064F, 0x064F, 0x0650, 0x0650,
                                             0x0651, 0x0651, 0x0652, 0x0652};

// Appends c and, when it is not 0, the second letter of a ligature read
// with it (fromPresentationForm).
void appendLetters(unsigned c, unsigned second, std::string* out) {
  appendUtf8(c, out);
  if (second != 0) appendUtf8(second, out);
}

}  // namespace

unsigned WordTokenizer::fromPresentationForm(unsigned c, unsigned* second) {
  *second = 0;
  if (c < 0xFE70 || c > 0xFEFC) return c;
  if (c < 0xFE80) return kPresentationMarks[c - 0xFE70];
  if (c >= 0xFEF5) {
    *second = kLamAlefAlefs[(c - 0xFEF5) / 2];
    return 0x0644;
  }
  unsigned offset = c - 0xFE80;
  for (const PresentationRun& run : kPresentationRuns) {
    if (offset < run.forms) return run.letter;
    offset -= run.forms;
  }
  return c;  // not reached: the runs cover U+FE80..U+FEF4
}

bool WordTokenizer::storedForm(const std::string& token, bool arabic, std::string* out) {
  out->clear();
  size_t pos = 0;
  while (pos < token.size()) {
    unsigned second;
    unsigned c = fromPresentationForm(decodeUtf8(token.data(), token.size(), &pos), &second);
    if (arabic) {
      if (isDiacritic(c) || c == 0x0640) continue;
      if (scriptOf(c) != kArabic) return false;
      appendLetters(c, second, out);
    } else {
      if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
      if (!((c >= 'a' && c <= 'z') || c == '\'')) return false;
      out->push_back(static_cast<char>(c));
    }
  }
  return true;
}

// Letters of neither script: from U+00C0 up, less the blocks of
// punctuation, digits, symbols, spaces and format characters.
bool WordTokenizer::isOtherLetter(unsigned c) {
  if (c < 0x00C0 || c == 0x00D7 || c == 0x00F7 || c == kInvalidCodePoint) return false;
  if (c >= 0x0600 && c <= 0x060F) return false;   // Arabic signs, the Arabic comma
  if (c >= 0x061B && c <= 0x061F) return false;   // Arabic semicolon, question mark
  if (c >= 0x0660 && c <= 0x066D) return false;   // Arabic-Indic digits, percent, separators
  if (c == 0x06D4 || c == 0x06DD || c == 0x06DE || c == 0x06E9) return false;
  if (c >= 0x06F0 && c <= 0x06F9) return false;   // Persian digits
  if (c >= 0x2000 && c <= 0x2BFF) return false;   // punctuation, symbols, arrows, shapes
  if (c >= 0x3000 && c <= 0x303F) return false;   // CJK punctuation
  if (c >= 0xFD3E && c <= 0xFD3F) return false;   // ornate parentheses
  if (c >= 0xFE00 && c <= 0xFE0F) return false;   // variation selectors
  if (c >= 0xFE10 && c <= 0xFE6F) return false;   // vertical and small forms
  if (c >= 0xFEFF && c <= 0xFF0F) return false;   // byte order mark, fullwidth punctuation
  if (c >= 0xFFF0 && c <= 0xFFFF) return false;   // specials
  if (c >= 0x1F000) return false;                 // emoji and other symbols
  return true;
}

bool WordTokenizer::isSentenceBreak(unsigned c) {
  return c == '.' || c == '!' || c == '?' || c == '\n' || c == '\r' || c == 0x061F ||
         c == 0x060C || c == 0x061B;
}

bool WordTokenizer::next(std::string* word, Script* script) {
  return scan(word, script, false, nullptr);
}

bool WordTokenizer::nextInText(std::string* word, Script* script, bool* sentenceBreak) {
  *sentenceBreak = m_breakPending;
  m_breakPending = false;
  return scan(word, script, true, sentenceBreak);
}

// Scans to the next run of letters of one script and collects it.  An
// apostrophe is kept only when a Latin letter follows it inside the same
// word, so quotes around a word and a trailing apostrophe are dropped.
// With otherLetters, letters of neither script join the word (which becomes
// kOther) and sentence breaks met before the word set *sentenceBreak.
bool WordTokenizer::scan(std::string* word, Script* script, bool otherLetters,
                         bool* sentenceBreak) {
  word->clear();
  Script current = kNone;
  bool pendingApostrophe = false;
  while (m_pos < m_length) {
    size_t start = m_pos;
    unsigned second;
    unsigned c = fromPresentationForm(decodeUtf8(m_text, m_length, &m_pos), &second);
    if (c == 0x2019) c = '\'';
    if ((current == kArabic || current == kOther) && isDiacritic(c)) continue;
    Script s = scriptOf(c);
    if (otherLetters && s == kNone && isOtherLetter(c) && !isDiacritic(c)) s = kOther;
    if (current == kNone) {
      if (s == kNone) {
        if (sentenceBreak != nullptr && isSentenceBreak(c)) *sentenceBreak = true;
        continue;
      }
      current = s;
      appendLetters(c, second, word);
      continue;
    }
    if (otherLetters && s != kNone && s != current && (s == kOther || current == kOther)) {
      // A letter of neither script joins the word it touches.
      current = kOther;
      if (pendingApostrophe) {
        word->push_back('\'');
        pendingApostrophe = false;
      }
      appendLetters(c, second, word);
      continue;
    }
    if (current == kLatin && c == '\'') {
      if (pendingApostrophe) break;  // two in a row end the word
      pendingApostrophe = true;
      continue;
    }
    if (s != current) {
      // A letter of the other script starts the next word: leave it. A
      // sentence break that ends the word is kept for the next one.
      if (s != kNone) m_pos = start;
      if (sentenceBreak != nullptr && isSentenceBreak(c)) m_breakPending = true;
      break;
    }
    if (pendingApostrophe) {
      word->push_back('\'');
      pendingApostrophe = false;
    }
    appendLetters(c, second, word);
  }
  *script = current;
  return current != kNone;
}

}  // namespace kestarinconime
