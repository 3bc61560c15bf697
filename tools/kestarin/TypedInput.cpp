// SPDX-License-Identifier: Apache-2.0
// Typed codes from a typed word and a keyboard layout.
#include "TypedInput.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "Commands.h"
#include "text/Utf8.h"
#include "tools/WordTokenizer.h"

namespace kestarin_tool {

using kestarinconime::KeyboardLayout;
using kestarinconime::WordTokenizer;

// Turns key options and a typed word into the code table a dictionary search reads. Options are
// parsed first, then a layout is loaded, either the named one or a bundled one picked by the
// word's script. buildAlternatives combines layout, word and -n keys into one list per position,
// and flattenCodes packs those lists into equal-width rows. The -n positions are only checked
// against the word's length in buildAlternatives, because parsing does not know the word.
int parseKeyOption(int argc, char** argv, int* i, KeyOptions* options, std::string* problem) {
  const char* option = argv[*i];
  if (strcmp(option, "--no-neighbours") == 0) {
    options->neighbours = false;
    return 1;
  }
  bool layout = strcmp(option, "--layout") == 0;
  bool nearby = strcmp(option, "-n") == 0;
  if (!layout && !nearby) return 0;
  if (*i + 1 >= argc) {
    *problem = std::string(option) + " needs a value";
    return -1;
  }
  // Moves *i onto the value, so the caller's loop continues after it.
  const char* value = argv[++*i];
  if (layout) {
    options->layoutPath = value;
    return 1;
  }
  // Splits at the first '=', so a later one counts as a key: "2==" adds '=' at position 2.
  const char* equals = strchr(value, '=');
  if (equals == nullptr) {
    *problem = "-n expects POS=KEYS";
    return -1;
  }
  std::string position(value, equals - value);
  int pos;
  if (!parseInt(position.c_str(), &pos) || pos < 1) {
    *problem = "-n position must lie between 1 and the typed length";
    return -1;
  }
  std::vector<unsigned short> keys;
  if (!argumentUnits(equals + 1, &keys)) {
    *problem = "-n keys are not valid UTF-8";
    return -1;
  }
  options->extra.push_back(std::make_pair(pos, keys));
  return 1;
}

bool startsWithArabicLetter(const std::vector<unsigned short>& typed) {
  // Units without a script are skipped, and the first one that has a script decides. An empty
  // word, or one with no such unit, gives false and so leads to qwerty.txt.
  for (unsigned short unit : typed) {
    WordTokenizer::Script script = WordTokenizer::scriptOf(unit);
    if (script != WordTokenizer::kNone) return script == WordTokenizer::kArabic;
  }
  return false;
}

std::vector<std::string> bundledLayoutDirs() {
  std::vector<std::string> dirs;
  char self[4096];
  // readlink writes no terminator, so one byte is held back for it. If the link cannot be read,
  // only the installed folder is searched.
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    self[length] = '\0';
    char* slash = strrchr(self, '/');
    if (slash != nullptr) {
      std::string here(self, slash - self);
      dirs.push_back(here + "/layouts");
      dirs.push_back(here + "/" KESTARIN_LAYOUT_DIR_FROM_BIN);
    }
  }
  dirs.push_back(KESTARIN_INSTALLED_LAYOUT_DIR);
  return dirs;
}

std::string bundledLayoutPath(const char* name) {
  std::vector<std::string> dirs = bundledLayoutDirs();
  for (const std::string& dir : dirs) {
    std::string path = dir + "/" + name;
    if (access(path.c_str(), R_OK) == 0) return path;
  }
  // dirs is never empty, since the installed folder is added unconditionally.
  return dirs.back() + "/" + name;
}

std::string defaultLayoutPath(const std::vector<unsigned short>& typed) {
  return bundledLayoutPath(startsWithArabicLetter(typed) ? "arabic.txt" : "qwerty.txt");
}

bool loadLayout(const KeyOptions& options, const std::vector<unsigned short>& typed,
                KeyboardLayout* layout, std::string* error) {
  // A layout named by the user has no fallback: if it fails to load, the bundled ones are not
  // tried.
  if (!options.layoutPath.empty()) return layout->load(options.layoutPath, error);
  if (layout->load(defaultLayoutPath(typed), error)) return true;
  *error += " (the bundled layouts were not found; give one with --layout FILE)";
  return false;
}

bool buildAlternatives(const KeyOptions& options, const KeyboardLayout& layout,
                       const std::vector<unsigned short>& typed,
                       std::vector<std::vector<int>>* alternatives, std::string* problem) {
  alternatives->clear();
  for (size_t p = 0; p < typed.size(); p++) {
    alternatives->push_back(p == 0 ? layout.firstAlternatives(typed[p], options.neighbours)
                                   : layout.alternatives(typed[p], options.neighbours));
  }
  for (const auto& extra : options.extra) {
    // With parseKeyOption's lower bound of 1, this keeps the index extra.first - 1 inside the
    // list. For an empty word every -n option fails here.
    if (extra.first > (int)typed.size()) {
      *problem = "-n position must lie between 1 and the typed length";
      return false;
    }
    // A key already searched at the position (the one pressed, a neighbour
    // or an earlier -n key) is not added twice.
    std::vector<int>& list = (*alternatives)[extra.first - 1];
    for (unsigned short key : extra.second) {
      if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
    }
  }
  return true;
}

void flattenCodes(const std::vector<std::vector<int>>& alternatives, int filler,
                  std::vector<int>* codes, int* maxAlternatives) {
  // Starting at 1 keeps the row width above zero even when there are no positions.
  size_t widest = 1;
  for (const auto& list : alternatives) widest = list.size() > widest ? list.size() : widest;
  *maxAlternatives = (int)widest;
  // Lists of 3 and 1 codes give width 3 and 2 * 3 + 1 = 7 slots: the second position starts at
  // index 3, and indexes 4 to 6 hold filler.
  codes->assign(alternatives.size() * widest + 1, filler);
  for (size_t p = 0; p < alternatives.size(); p++) {
    for (size_t j = 0; j < alternatives[p].size(); j++)
      (*codes)[p * widest + j] = alternatives[p][j];
  }
}

// One line per position: the key pressed, a colon, the other codes.
std::string describeAlternatives(const std::vector<std::vector<int>>& alternatives) {
  std::string out;
  for (const auto& list : alternatives) {
    for (size_t j = 0; j < list.size(); j++) {
      std::string letter;
      kestarinconime::appendUtf8((unsigned)list[j], &letter);
      out += letter;
      // Codes a, s, q print as "a: s q", and a lone a as "a:".
      out += j == 0 ? ":" : "";
      if (j + 1 < list.size()) out += " ";
    }
    out += "\n";
  }
  return out;
}

}  // namespace kestarin_tool
