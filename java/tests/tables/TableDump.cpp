// SPDX-License-Identifier: Apache-2.0
// TableDump: writes what the native side says about the code page and the
// keyboard layouts, for the JVM tests that check the Java API's copies of
// them (MainDictionary.toCodePage, KeyboardLayout) against the natives.
//
// Usage: kestarin-table-dump LAYOUT-FILE...
// Output lines:
//   to HHHH VV         UnicodeHelper::UnicodeToAnsi1256 changes unit HHHH to VV
//   from VV HHHH       UnicodeHelper::Ansi1256ToUnicode changes VV to HHHH
//   layout NAME        the alternatives below come from layout file NAME
//   codes N HHHH ...   alternatives(letter, N == 1) of the first letter, all in hex
// Each letter of a layout (its keys' letters and its "also" letters) has a
// line with and without neighbours. Exit code 1 when a layout fails to load.
#include <cstdio>
#include <set>
#include <string>

#include "text/UnicodeHelper.h"
#include "tools/KeyboardLayout.h"

// Prints the codes line of one letter.
static void printCodes(const kestarinconime::KeyboardLayout& layout, unsigned letter,
                       bool neighbours) {
  printf("codes %d", neighbours ? 1 : 0);
  for (int code : layout.alternatives(letter, neighbours))
    printf(" %04X", static_cast<unsigned>(code));
  printf("\n");
}

// Dumps the code page maps over every UTF-16 unit, then each layout.
int main(int argc, char** argv) {
  kestarinconime::UnicodeHelper helper;
  for (int c = 0; c <= 0xFFFF; c++) {
    int to = helper.UnicodeToAnsi1256(c);
    if (to != c) printf("to %04X %02X\n", static_cast<unsigned>(c), static_cast<unsigned>(to));
  }
  for (int v = 0; v <= 0xFFFF; v++) {
    int from = helper.Ansi1256ToUnicode(v);
    if (from != v)
      printf("from %02X %04X\n", static_cast<unsigned>(v), static_cast<unsigned>(from));
  }
  for (int a = 1; a < argc; a++) {
    kestarinconime::KeyboardLayout layout;
    std::string error;
    if (!layout.load(argv[a], &error)) {
      fprintf(stderr, "kestarin-table-dump: %s\n", error.c_str());
      return 1;
    }
    std::string name = argv[a];
    printf("layout %s\n", name.substr(name.find_last_of('/') + 1).c_str());
    // Every letter a layout can hold answers hasKey or has "also" letters:
    // the letters are found by trying the units of the Basic Multilingual
    // Plane.
    for (unsigned c = 0x21; c <= 0xFFFF; c++) {
      if (!layout.hasKey(c) && layout.alternatives(c, false).size() <= 1) continue;
      printCodes(layout, c, false);
      printCodes(layout, c, true);
    }
  }
  return 0;
}
