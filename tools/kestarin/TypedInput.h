// SPDX-License-Identifier: Apache-2.0
// What the tool hands a dictionary for a typed word: per typed position the
// key pressed, then the letters a keyboard layout puts near it, laid out as
// the dictionaries' typed codes. Shared by suggest, next and type.
#ifndef KESTARIN_TOOLS_KESTARIN_TYPEDINPUT_H
#define KESTARIN_TOOLS_KESTARIN_TYPEDINPUT_H

#include <string>
#include <vector>

#include "tools/KeyboardLayout.h"

namespace kestarin_tool {

// The options that decide the nearby keys, common to the commands that
// search: --layout FILE, --no-neighbours and -n POS=KEYS.
struct KeyOptions {
  std::string layoutPath;  // empty: the bundled layout that fits the word
  bool neighbours = true;
  std::vector<std::pair<int, std::vector<unsigned short>>> extra;  // -n POS=KEYS, POS from 1
};

// Parses one key option at argv[*i] (advancing *i past its value). Returns
// 1 when it was a key option, 0 when it is none, -1 with *problem set when
// it is malformed.
int parseKeyOption(int argc, char** argv, int* i, KeyOptions* options, std::string* problem);

// Whether the first letter of typed is one of the Arabic letters.
bool startsWithArabicLetter(const std::vector<unsigned short>& typed);

// The folders searched for the bundled layouts, in order: layouts/ next to
// the executable (the build tree), ../share/kestarin/layouts from the
// executable (an installed tool, wherever its prefix was moved), and the
// install prefix the tool was built for.
std::vector<std::string> bundledLayoutDirs();

// The path of the bundled layout file name (e.g. "arabic.txt") in the first
// of bundledLayoutDirs() that holds a readable one; the last folder's path
// when none does, so that the error names where it was looked for.
std::string bundledLayoutPath(const char* name);

// The bundled layout for a typed word: arabic.txt when its first letter is
// Arabic, else qwerty.txt, found by bundledLayoutPath.
std::string defaultLayoutPath(const std::vector<unsigned short>& typed);

// Loads the layout that options name (or the default one for typed).
// Returns false with *error set ("... cannot open the layout file"; for a
// default layout followed by a hint to give one with --layout).
bool loadLayout(const KeyOptions& options, const std::vector<unsigned short>& typed,
                kestarinconime::KeyboardLayout* layout, std::string* error);

// The alternatives of each typed position: the layout's alternatives of the
// typed unit (its firstAlternatives at the first position; only the unit
// and its "also" letters with --no-neighbours), then the -n keys
// of that position, each key once. Returns false with *problem set when an
// -n position lies outside the typed word.
bool buildAlternatives(const KeyOptions& options, const kestarinconime::KeyboardLayout& layout,
                       const std::vector<unsigned short>& typed,
                       std::vector<std::vector<int>>* alternatives, std::string* problem);

// Lays alternatives out as typed codes: positions of *maxAlternatives codes
// each (the longest list, at least 1), free slots set to filler. A last
// filler slot follows the positions, so that a reader that runs one past a
// full position still meets the end marker.
void flattenCodes(const std::vector<std::vector<int>>& alternatives, int filler,
                  std::vector<int>* codes, int* maxAlternatives);

// "ك: ك م ط ة" lines, one per position, for --show-keys.
std::string describeAlternatives(const std::vector<std::vector<int>>& alternatives);

}  // namespace kestarin_tool

#endif  // KESTARIN_TOOLS_KESTARIN_TYPEDINPUT_H
