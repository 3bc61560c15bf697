// SPDX-License-Identifier: Apache-2.0
// kestarin: command-line front end of the dictionary engine. Compiles word
// lists into dictionary images, lists and checks images, runs suggestion
// searches on them, learns word pairs into a context database and proposes
// next words, and lets a user type with both dictionaries in a terminal. A
// subcommand is one entry of the table below and one function in a file of
// its own.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Commands.h"

namespace kestarin_tool {
namespace {

// The options that every searching command shares, for the help texts.
#define KESTARIN_KEY_OPTIONS_HELP                                                         \
  "  --layout FILE          keyboard layout giving the nearby keys (default: the\n"      \
  "                         bundled arabic.txt for a word that starts with an\n"       \
  "                         Arabic letter, else qwerty.txt, found in layouts/\n"        \
  "                         beside the tool or in share/kestarin/layouts)\n"            \
  "  --no-neighbours        search the keys typed only, without nearby keys\n"           \
  "  -n POS=KEYS            add KEYS as nearby keys of typed position POS (from 1)\n"

// The output option every command takes, for the help texts.
#define KESTARIN_BIDI_HELP                                                                \
  "  --bidi MODE            how Arabic is written to a terminal: isolate (each\n"        \
  "                         Arabic run between Unicode isolates, for terminals\n"       \
  "                         with bidi), marks (left-to-right marks instead, for\n"     \
  "                         mlterm), visual (reordered and joined by FriBidi, for\n"  \
  "                         terminals without bidi), off, or auto (default: off\n"     \
  "                         for pipes and files, else told from the terminal)\n"

// Joined to the neighbouring string literals at compile time, so in the table it stands after a
// literal with no comma between them. The suggest, next and type entries use it; its last line
// ends in a newline so that the option after it starts on a line of its own.
#define KESTARIN_MULTIPLIER_HELP                                                          \
  "  --typed-multiplier N   score factor of a key pressed over a nearby key\n"           \
  "                         (-t; default 2)\n"                                           \
  "  --full-multiplier N    score factor of a word exactly as long as the typed\n"       \
  "                         word (-f; default 2)\n"

// One entry drives the usage list, the help page, the lookup and the dispatch, with the fields in
// the order name, argument usage, one-line summary, help body, function. The usage list follows
// the order of the table. A summary has no final full stop because printHelp adds it, while a help
// body must end in a newline because printHelp adds none. The names help, --help and -h are taken
// by main before the lookup, so an entry called that would not be reached.
const Command kCommands[] = {
    {"makedict", "WORDLIST -o IMAGE [--counts] [--keep-marks]",
     "compile a word list (word<TAB>frequency) into an image",
     "WORDLIST holds one word<TAB>frequency a line, UTF-8, frequency 1..255 (0 is\n"
     "accepted: the word is stored, check finds it, the search never offers it);\n"
     "lines starting with '#' and blank lines are skipped; a byte order mark is\n"
     "skipped. A word that dropping marks and tatweels makes equal to an earlier one\n"
     "is merged into it (the larger frequency stays), with a warning.\n"
     "  -o IMAGE               the image file to write\n"
     "  --counts               the numbers are raw counts (any whole number from 0):\n"
     "                         they are mapped to frequencies 1..255 on a log scale,\n"
     "                         the largest count giving 255\n"
     "  --keep-marks           keep the Arabic combining marks (U+064B..U+065F,\n"
     "                         U+0670) and the tatweel in the words; by default they\n"
     "                         are dropped, with a warning naming how many words\n"
     "Warns about a list that yields no word.\n"
     "Prints the number of words, the image size and the bytes per word; shows a\n"
     "progress bar on a terminal for long lists.\n",
     runMakedict},
    {"dump", "IMAGE", "list every word of an image with its frequency",
     "Prints word<TAB>frequency lines, the form that makedict reads.\n" KESTARIN_BIDI_HELP,
     runDump},
    {"check", "IMAGE WORD", "tell whether WORD is stored (exit 0) or not (exit 1)",
     "Prints \"WORD: found\" or \"WORD: not found\". A word with Arabic marks or\n"
     "tatweels is also looked up without them (\"WORD: found as BARE\").\n" KESTARIN_BIDI_HELP,
     runCheck},
    {"suggest", "IMAGE TYPED [options]",
     "print the suggestions for a typed word, with nearby keys from a layout",
     "Prints first the word as typed, as a keyboard's suggestion strip does, with\n"
     "\"(typed, in the dictionary)\" or \"(typed, not in the dictionary)\" after a TAB,\n"
     "then the suggestions as word<TAB>score lines, best first.\n" KESTARIN_KEY_OPTIONS_HELP
     "  --max N                number of suggestions, 1..127 (-w; default 16)\n"
     "  --slot N               width of a result slot in UTF-16 units (-l; default "
     "48)\n" KESTARIN_MULTIPLIER_HELP
     "  --show-keys            first print the keys searched at each typed position\n"
     "  --corrections          also mend a letter left out, typed twice or too many and\n"
     "                         two letters exchanged; each line gets a third column, the\n"
     "                         edits made (omitted, doubled, extra, swapped; - for "
     "none)\n" KESTARIN_BIDI_HELP,
     runSuggest},
    {"learn", "DB [TEXTFILE|-]",
     "learn every pair of consecutive words of a text into a context database",
     "Reads TEXTFILE, or standard input when it is '-' or missing, splits it into\n"
     "words (the 37 Arabic letters, diacritics dropped; Latin letters with inner\n"
     "apostrophes) and learns each pair of consecutive words into the database DB,\n"
     "which is created when missing. Shows a progress bar on a terminal and prints\n"
     "a summary.\n"
     "  --recency N            recency stamp of the pairs learned (default: days since\n"
     "                         2025-01-01)\n" KESTARIN_BIDI_HELP,
     runLearn},
    {"next", "DB PREVWORD [TYPED] [options]",
     "print the words learned after PREVWORD, optionally starting as TYPED",
     "Prints word<TAB>score lines, best first. Without TYPED every word learned\n"
     "after PREVWORD is a candidate, and the full-word factor is 1 unless -f\n"
     "gives one: no candidate can match a typed length then.\n" KESTARIN_KEY_OPTIONS_HELP
     "  --max N                number of suggestions, 1..127 (default "
     "16)\n" KESTARIN_MULTIPLIER_HELP
     "  --recency N            the current recency stamp (default: days since\n"
     "                         2025-01-01)\n" KESTARIN_BIDI_HELP,
     runNext},
    {"type", "IMAGE [--context DB] [options]",
     "type in the terminal, with the suggestions of both dictionaries on every key",
     "Letters extend the word, Backspace deletes, Enter or Space commits the word\n"
     "(and learns the pair with the word before it), the digits 1..9 commit a\n"
     "suggestion, Escape or Ctrl-C quits. Needs a UTF-8 terminal.\n"
     "  --context DB           also suggest from, and learn into, this context database\n"
     "  --strip                one strip from the typing session instead (needs\n"
     "                         --context): both dictionaries, learned word\n"
     "                         triples, corrections; Enter also ends the sentence\n"
     "  --layout FILE          keyboard layout (default: the bundled arabic.txt\n"
     "                         for Arabic letters, qwerty.txt for Latin)\n"
     "  --no-neighbours        search the keys typed only\n"
     "  --max N                suggestions shown per dictionary (default "
     "5)\n" KESTARIN_MULTIPLIER_HELP
     "  --recency N            recency stamp (default: days since 2025-01-01)\n" KESTARIN_BIDI_HELP,
     runType},
};

// The caller picks the stream: main passes stderr when no command was given, which is an error,
// and stdout when the list was asked for, so that it can be piped into a pager.
void printUsage(FILE* out) {
  fprintf(
      out,
      "usage: kestarin COMMAND ARGS... [--bidi MODE]   (kestarin COMMAND --help for details)\n");
  for (const Command& command : kCommands) {
    fprintf(out, "  kestarin %s %s\n      %s\n", command.name, command.usage, command.summary);
  }
}

void printHelp(const Command& command) {
  printf("usage: kestarin %s %s\n%s.\n\n%s", command.name, command.usage, command.summary,
         command.help);
}

// Whether the arguments ask for help. Only whole "--help" or "-h" arguments
// count, wherever they stand.
bool wantsHelp(int argc, char** argv) {
  // An argument that stands where an option expects its value counts too: "makedict list.txt -o
  // -h" prints the help and compiles nothing.
  for (int i = 0; i < argc; i++) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

}  // namespace

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid for the whole run and must not be freed; an unknown name gives nullptr, which the callers
// have to test.
const Command* findCommand(const char* name) {
  for (const Command& command : kCommands) {
    if (strcmp(command.name, name) == 0) return &command;
  }
  return nullptr;
}

// Returns the exit status so that a caller can report and leave in one statement, "return
// usageError(...)". The message is given without prefix or newline, since both are added here, and
// it passes through %s, so a percent sign in text the user typed is printed as it is.
int usageError(const char* name, const std::string& message) {
  const Command* command = findCommand(name);
  // A name that is not in the table still gets its message, with "..." in place of the usage.
  fprintf(stderr, "kestarin %s: %s (usage: kestarin %s %s)\n", name, message.c_str(), name,
          command != nullptr ? command->usage : "...");
  return kExitUsage;
}

}  // namespace kestarin_tool

int main(int argc, char** argv) {
  using namespace kestarin_tool;
  if (argc < 2) {
    printUsage(stderr);
    return kExitUsage;
  }
  // Tested before the table lookup, which would otherwise report these words as unknown commands.
  if (strcmp(argv[1], "help") == 0 || strcmp(argv[1], "--help") == 0 ||
      strcmp(argv[1], "-h") == 0) {
    // "kestarin help dump" has argc 3 and prints the page of dump. With no name, or one the table
    // lacks, the pointer is null and the general list is printed, still with the success status.
    const Command* command = argc > 2 ? findCommand(argv[2]) : nullptr;
    if (command != nullptr) {
      printHelp(*command);
    } else {
      printUsage(stdout);
    }
    return kExitOk;
  }
  const Command* command = findCommand(argv[1]);
  if (command == nullptr) {
    fprintf(stderr, "kestarin: unknown command '%s' (kestarin --help lists the commands)\n",
            argv[1]);
    return kExitUsage;
  }
  // Help is looked for before the options are parsed, so "dump --bidi wrong --help" shows the help
  // page and not an error about the mode. argc is at least 2 here, so the count passed cannot be
  // negative.
  if (wantsHelp(argc - 2, argv + 2)) {
    printHelp(*command);
    return kExitOk;
  }
  // --bidi MODE (or --bidi=MODE), taken by every command, is removed here.
  std::vector<char*> args;
  // The default takes the same path through parseMode as a mode that was given. When the option is
  // repeated, the last one wins.
  std::string bidi = "auto";
  for (int i = 2; i < argc; i++) {
    if (strcmp(argv[i], "--bidi") == 0) {
      if (i + 1 >= argc) return usageError(command->name, "--bidi needs a mode");
      // Steps over the value as well, so that it does not reach the command as an argument: "check
      // --bidi off a.img word" leaves a.img and word.
      bidi = argv[++i];
    } else if (strncmp(argv[i], "--bidi=", 7) == 0) {
      // 7 is the length of "--bidi=", so the pointer stands at the first character of the mode.
      bidi = argv[i] + 7;
    } else {
      args.push_back(argv[i]);
    }
  }
  kestarinconime::BidiText::Mode mode;
  bool isAuto;
  // mode and isAuto have no value before this call, and they are read only after it has succeeded.
  if (!kestarinconime::BidiText::parseMode(bidi, &mode, &isAuto)) {
    return usageError(command->name,
                      "--bidi takes auto, isolate, marks, visual or off, not " + bidi);
  }
  if (isAuto) {
    // The terminal test is made on standard output, so redirecting only standard error does not
    // change its result. The environment is handed over as a lookup function.
    mode = kestarinconime::BidiText::detect(
        isatty(STDOUT_FILENO) != 0, [](const char* name) -> const char* { return getenv(name); });
  }
  // Must come before run, whose parameters do not carry the mode.
  setDisplayMode(mode);
  // Ends the array with a null pointer, as the argv of main ends, and is left out of the count
  // below: two arguments make a size of 3 and a count of 2.
  args.push_back(nullptr);
  // Index 0 is the first argument after the command name, not a program name as in main. The array
  // holds pointers into main's argv and lives until run returns; the result of run becomes the
  // exit status.
  return command->run((int)args.size() - 1, args.data());
}
