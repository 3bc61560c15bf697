// SPDX-License-Identifier: Apache-2.0
// BidiText: how the tool writes lines that mix Arabic and Latin text on a
// terminal.
//
// A terminal with bidi support (mlterm, Konsole, VTE-based ones) orders
// each line by the Unicode bidirectional algorithm: an Arabic word followed
// by a number or a parenthesis takes them into its right-to-left run and
// scrambles "كتب (440)". In isolate mode every Arabic run (right-to-left
// letters and the spaces between them) is wrapped in RIGHT-TO-LEFT ISOLATE
// (U+2067) ... POP DIRECTIONAL ISOLATE (U+2069), so each word keeps its
// place in the left-to-right line. A terminal without bidi (xterm, the Linux
// console) shows Arabic in logical order, letters reversed and unjoined; in
// visual mode each line goes through GNU FriBidi, which reorders it as the
// algorithm would and shapes the letters into their joined presentation
// forms, so the terminal only has to draw cells left to right. mlterm 3.9
// orders isolated runs right but draws the isolates themselves as empty
// boxes; for it, marks mode puts a LEFT-TO-RIGHT MARK (U+200E), which it
// does not draw, on both sides of each Arabic run instead: the marks keep
// the numbers and parentheses around the run out of it and the line
// left-to-right even when it starts with Arabic. mlterm counts a cell for
// each mark, so marks mode also writes tabs as spaces.
#ifndef KESTARIN_TOOLS_BIDITEXT_H
#define KESTARIN_TOOLS_BIDITEXT_H

#include <string>

namespace kestarinconime {

class BidiText {
 public:
  enum Mode {
    kOff,      // lines written as they are
    kIsolate,  // Arabic runs between Unicode isolates
    kVisual,   // lines reordered and shaped by FriBidi
    kMarks,    // Arabic runs between left-to-right marks
  };

  // Parses "off", "isolate", "visual", "marks" or "auto" (the last gives
  // *isAuto = true). Returns false for anything else.
  static bool parseMode(const std::string& text, Mode* mode, bool* isAuto);

  // The mode "auto" stands for. Off a terminal: kOff (pipes and files get
  // plain text). On one, by what the environment tells of it:
  // KESTARIN_BIDI (off, isolate, visual or marks) first; mlterm (MLTERM):
  // kMarks; Konsole (KONSOLE_VERSION) and VTE 0.58 or later
  // (VTE_VERSION >= 5800) do bidi: kIsolate; xterm (XTERM_VERSION) and the Linux console
  // (TERM=linux) do not: kVisual; any other terminal: kIsolate. getenv is the environment to read
  // (a stand-in in tests).
  static Mode detect(bool isTerminal, const char* (*getenv)(const char*));

  // line as mode writes it (see Mode). line is UTF-8 without line ends;
  // bytes that are not UTF-8 are passed through by kOff and kIsolate and
  // make kVisual write the line unchanged. kVisual also writes the line
  // unchanged when FriBidi cannot allocate its buffers.
  static std::string apply(Mode mode, const std::string& line);

  // line followed by cursor, as mode writes it, with the cursor where the
  // next letter will show: when the line ends in a right-to-left run
  // (trailing spaces aside) the spaces and the cursor join the run, so they
  // are drawn on its left; otherwise the cursor follows the line.
  static std::string applyWithCursor(Mode mode, const std::string& line, const std::string& cursor);

  // Whether the last code point of line other than a space is right-to-left.
  static bool endsRightToLeft(const std::string& line);

  // line with each right-to-left run between U+2067 and U+2069.
  static std::string isolate(const std::string& line);

  // line with a U+200E on both sides of each right-to-left run, and its
  // tabs expanded to spaces up to the next multiple of 8 cells, the marks,
  // isolates and combining diacritics taking none.
  static std::string mark(const std::string& line);

  // line in visual order, left to right, with Arabic letters shaped; false
  // (and *out unchanged) when the line is not UTF-8 or FriBidi failed.
  static bool visual(const std::string& line, std::string* out);

  // Whether code point c is a right-to-left letter or mark (Hebrew, Arabic,
  // Syriac, Thaana, N'Ko and their presentation forms).
  static bool isRightToLeft(unsigned c);

 private:
  // line with open before and close after each right-to-left run: its
  // right-to-left letters and marks with the spaces between them.
  static std::string wrapRuns(const std::string& line, unsigned open, unsigned close);

  // visual for a line whose runs are already isolated.
  static bool reorder(const std::string& isolatedLine, std::string* out);
};

}  // namespace kestarinconime

#endif  // KESTARIN_TOOLS_BIDITEXT_H
