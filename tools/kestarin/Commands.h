// SPDX-License-Identifier: Apache-2.0
// The subcommands of the kestarin tool and the helpers they share. Each
// subcommand is one function over its own arguments (argv[0] is the first
// argument after the subcommand's name) and returns the process exit code.
#ifndef KESTARIN_TOOLS_KESTARIN_COMMANDS_H
#define KESTARIN_TOOLS_KESTARIN_COMMANDS_H

#include <string>
#include <vector>

#include "tools/BidiText.h"

namespace kestarin_tool {

// Exit codes shared by every subcommand.
const int kExitOk = 0;
const int kExitFailure = 1;  // the command ran and failed, or a check said no
const int kExitUsage = 2;    // bad arguments

// Multipliers of the searches when no option sets them: a key pressed
// counts twice a nearby key, and a word of exactly the typed length twice a
// longer completion. A typed-letter factor of 3 ranks corrections a little
// better, but the scores are 32-bit products that wrap: with 3, a word of
// frequency 255 typed in 14 letters would already pass 2^31, with 2 only
// past 21 letters, beyond any word the search reaches.
const int kDefaultTypedLetterMultiplier = 2;
const int kDefaultFullWordMultiplier = 2;

// One entry of the dispatch table in main.cpp.
struct Command {
  const char* name;
  const char* usage;  // arguments after the name, for the usage lines
  const char* summary;
  const char* help;   // the options and details, for "kestarin NAME --help"
  int (*run)(int argc, char** argv);
};

int runMakedict(int argc, char** argv);
int runDump(int argc, char** argv);
int runCheck(int argc, char** argv);
int runSuggest(int argc, char** argv);
int runLearn(int argc, char** argv);
int runNext(int argc, char** argv);
int runType(int argc, char** argv);

// Prints "kestarin: <message>" on standard error and returns kExitFailure.
int fail(const std::string& message);
// Prints "kestarin <command>: <message> (usage: ...)" as one line on
// standard error and returns kExitUsage.
int usageError(const char* command, const std::string& message);

// How lines with Arabic reach standard output (main.cpp sets it from
// --bidi MODE and the terminal, before a command runs).
void setDisplayMode(kestarinconime::BidiText::Mode mode);
kestarinconime::BidiText::Mode displayMode();
// Writes line and a line end to standard output in the display mode.
void printLine(const std::string& line);

// Reads a whole file. Returns false, with *error set, when it cannot.
bool readFile(const std::string& path, std::string* contents, std::string* error);
// Writes a whole file, replacing any file at path only once the new one is
// complete and synced. Returns false, with *error set (the system's reason
// included) and the old file untouched, when it cannot.
bool writeFile(const std::string& path, const std::vector<unsigned char>& contents,
               std::string* error);
// What is wrong with an argument no command takes: "unknown option ARG" for
// one that starts with '-' (a lone "-" aside), else "unexpected argument ARG".
std::string unexpectedArgument(const char* argument);
// "1 word", "2 words": count followed by the singular or the plural noun.
std::string countOf(long count, const char* singular, const char* plural);
// Parses a decimal int, the whole text. Returns false for anything else.
bool parseInt(const char* text, int* value);
// The UTF-16 units of a UTF-8 argument. Returns false when it is not UTF-8.
bool argumentUnits(const char* text, std::vector<unsigned short>* units);

}  // namespace kestarin_tool

#endif  // KESTARIN_TOOLS_KESTARIN_COMMANDS_H
