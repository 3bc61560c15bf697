// SPDX-License-Identifier: Apache-2.0
// BidiText: isolates and FriBidi's visual order for the tool's terminal
// output (see the header).
#include "tools/BidiText.h"

#include <fribidi.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "text/Utf8.h"

namespace kestarinconime {

namespace {

const unsigned kRightToLeftIsolate = 0x2067;
const unsigned kPopDirectionalIsolate = 0x2069;
const unsigned kLeftToRightMark = 0x200E;
const int kTabWidth = 8;

// Whether a terminal draws code point c in no cell of its own: the
// directional marks and isolates, and the combining marks of Latin and
// Arabic text.
bool takesNoCell(unsigned c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF ||
         (c >= 0x0300 && c <= 0x036F) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06ED);
}

// line with each tab replaced by the spaces up to the next multiple of
// kTabWidth, counting the cells the terminal shows: a byte that is not
// UTF-8 as one cell, a code point of takesNoCell as none.
std::string expandTabs(const std::string& line) {
  if (line.find('\t') == std::string::npos) return line;
  std::string out;
  int column = 0;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t start = pos;
    unsigned c = decodeUtf8(line.data(), line.size(), &pos);
    if (c == '\t') {
      int spaces = kTabWidth - column % kTabWidth;
      out.append(spaces, ' ');
      column += spaces;
      continue;
    }
    out.append(line, start, pos - start);
    if (c == kInvalidCodePoint || !takesNoCell(c)) column++;
  }
  return out;
}

}  // namespace

bool BidiText::parseMode(const std::string& text, Mode* mode, bool* isAuto) {
  *isAuto = false;
  if (text == "off") {
    *mode = kOff;
  } else if (text == "isolate") {
    *mode = kIsolate;
  } else if (text == "visual") {
    *mode = kVisual;
  } else if (text == "marks") {
    *mode = kMarks;
  } else if (text == "auto") {
    *isAuto = true;
    *mode = kIsolate;
  } else {
    return false;
  }
  return true;
}

BidiText::Mode BidiText::detect(bool isTerminal, const char* (*getenv)(const char*)) {
  if (!isTerminal) return kOff;
  const char* chosen = getenv("KESTARIN_BIDI");
  Mode mode;
  bool isAuto;
  if (chosen != nullptr && parseMode(chosen, &mode, &isAuto) && !isAuto) return mode;
  if (getenv("MLTERM") != nullptr) return kMarks;
  if (getenv("KONSOLE_VERSION") != nullptr) return kIsolate;
  const char* vte = getenv("VTE_VERSION");
  if (vte != nullptr) return atoi(vte) >= 5800 ? kIsolate : kVisual;
  if (getenv("XTERM_VERSION") != nullptr) return kVisual;
  const char* term = getenv("TERM");
  if (term != nullptr && strcmp(term, "linux") == 0) return kVisual;
  return kIsolate;
}

bool BidiText::isRightToLeft(unsigned c) {
  return (c >= 0x0590 && c <= 0x08FF) ||  // Hebrew, Arabic, Syriac, Thaana, N'Ko, ...
         (c >= 0xFB1D && c <= 0xFDFF) ||  // Hebrew and Arabic presentation forms A
         (c >= 0xFE70 && c <= 0xFEFE);    // Arabic presentation forms B
}

std::string BidiText::isolate(const std::string& line) {
  return wrapRuns(line, kRightToLeftIsolate, kPopDirectionalIsolate);
}

std::string BidiText::mark(const std::string& line) {
  // mlterm keeps a cell in its line for each mark, though it draws none, and
  // sets tab stops by those cells: a tab after an Arabic run would land two
  // columns short of the others on screen. Spaces put the text where the
  // cells that are drawn say.
  return expandTabs(wrapRuns(line, kLeftToRightMark, kLeftToRightMark));
}

std::string BidiText::wrapRuns(const std::string& line, unsigned open, unsigned close) {
  std::string out;
  size_t pos = 0;
  bool inRun = false;
  std::string spaces;  // spaces after a right-to-left letter, not yet placed
  while (pos < line.size()) {
    size_t start = pos;
    unsigned c = decodeUtf8(line.data(), line.size(), &pos);
    if (inRun && c == ' ') {
      spaces += ' ';
      continue;
    }
    bool rtl = c != kInvalidCodePoint && isRightToLeft(c);
    if (rtl) {
      if (!inRun) appendUtf8(open, &out);
      out += spaces;  // spaces between two right-to-left letters stay in the run
      spaces.clear();
      inRun = true;
    } else if (inRun) {
      appendUtf8(close, &out);
      out += spaces;
      spaces.clear();
      inRun = false;
    }
    out.append(line, start, pos - start);
  }
  if (inRun) appendUtf8(close, &out);
  out += spaces;
  return out;
}

bool BidiText::visual(const std::string& line, std::string* out) {
  // Isolated first, so that a number after an Arabic word keeps its place
  // as it does on a terminal with bidi.
  return reorder(isolate(line), out);
}

bool BidiText::reorder(const std::string& isolatedLine, std::string* out) {
  std::vector<FriBidiChar> logical;
  size_t pos = 0;
  while (pos < isolatedLine.size()) {
    unsigned c = decodeUtf8(isolatedLine.data(), isolatedLine.size(), &pos);
    if (c == kInvalidCodePoint) return false;
    logical.push_back(c);
  }
  if (logical.empty()) {
    out->clear();
    return true;
  }
  std::vector<FriBidiChar> shown(logical.size());
  // The lines are the tool's own, laid out left to right: labels, numbers
  // and words in their order, Arabic runs inside them.
  FriBidiParType base = FRIBIDI_PAR_LTR;
  if (fribidi_log2vis(logical.data(), (FriBidiStrIndex)logical.size(), &base, shown.data(),
                      nullptr, nullptr, nullptr) == 0) {
    return false;
  }
  std::string text;
  for (FriBidiChar c : shown) {
    // FriBidi leaves U+FEFF where a ligature took two letters' places, and
    // the isolates in their places; the terminal needs no cell for them.
    if (c == 0xFEFF || c == kRightToLeftIsolate || c == kPopDirectionalIsolate) continue;
    appendUtf8(c, &text);
  }
  *out = text;
  return true;
}

bool BidiText::endsRightToLeft(const std::string& line) {
  bool rtl = false;
  size_t pos = 0;
  while (pos < line.size()) {
    unsigned c = decodeUtf8(line.data(), line.size(), &pos);
    if (c != ' ') rtl = c != kInvalidCodePoint && isRightToLeft(c);
  }
  return rtl;
}

std::string BidiText::applyWithCursor(Mode mode, const std::string& line,
                                      const std::string& cursor) {
  if (mode == kOff || !endsRightToLeft(line)) return apply(mode, line + cursor);
  // The last run closes after its last letter; the spaces after it and the
  // cursor go inside, before the closing character, so that they take the
  // run's direction and show on its left.
  size_t end = line.find_last_not_of(' ') + 1;
  std::string spaces = line.substr(end);
  std::string body = line.substr(0, end);
  std::string closing;
  std::string out;
  if (mode == kMarks) {
    out = wrapRuns(body, kLeftToRightMark, kLeftToRightMark);
    appendUtf8(kLeftToRightMark, &closing);
  } else {
    out = isolate(body);
    appendUtf8(kPopDirectionalIsolate, &closing);
  }
  out.erase(out.size() - closing.size());
  out += spaces + cursor;
  if (mode == kMarks) {
    // Between the run's last letter and a RIGHT-TO-LEFT MARK the cursor is
    // right-to-left too; the left-to-right mark after it closes the run.
    appendUtf8(0x200F, &out);
    return expandTabs(out + closing);
  }
  out += closing;
  if (mode == kVisual) {
    std::string shown;
    return reorder(out, &shown) ? shown : line + cursor;
  }
  return out;
}

std::string BidiText::apply(Mode mode, const std::string& line) {
  switch (mode) {
    case kOff:
      return line;
    case kIsolate:
      return isolate(line);
    case kMarks:
      return mark(line);
    case kVisual: {
      std::string out;
      return visual(line, &out) ? out : line;
    }
  }
  return line;
}

}  // namespace kestarinconime
