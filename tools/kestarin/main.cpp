// kestarin: command-line front end of the dictionary engine. Compiles word
// lists into dictionary images, lists and checks images and runs suggestion
// searches on them. A subcommand is one entry of the table below and one
// function in a file of its own.
#include <stdio.h>
#include <string.h>

#include "Commands.h"

namespace kestarin_tool {
namespace {

const Command kCommands[] = {
    {"makedict", "WORDLIST -o IMAGE", "compile a word list (word<TAB>frequency) into an image",
     runMakedict},
    {"dump", "IMAGE", "list every word of an image with its frequency", runDump},
    {"check", "IMAGE WORD", "tell whether WORD is stored (exit 0) or not (exit 1)", runCheck},
    {"suggest",
     "IMAGE TYPED [-n POS=KEYS]... [-w WORDS] [-l SLOT] [-t TYPED_MULT] [-f FULL_MULT]",
     "print the suggestions for a typed word", runSuggest},
};

void printUsage(FILE* out) {
  fprintf(out, "usage: kestarin COMMAND ARGS...\n");
  for (const Command& command : kCommands) {
    fprintf(out, "  kestarin %s %s\n      %s\n", command.name, command.usage, command.summary);
  }
}

}  // namespace

const Command* findCommand(const char* name) {
  for (const Command& command : kCommands) {
    if (strcmp(command.name, name) == 0) return &command;
  }
  return nullptr;
}

int usageError(const char* name, const std::string& message) {
  const Command* command = findCommand(name);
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
  if (strcmp(argv[1], "help") == 0 || strcmp(argv[1], "--help") == 0 ||
      strcmp(argv[1], "-h") == 0) {
    printUsage(stdout);
    return kExitOk;
  }
  const Command* command = findCommand(argv[1]);
  if (command == nullptr) {
    fprintf(stderr, "kestarin: unknown command '%s'\n", argv[1]);
    printUsage(stderr);
    return kExitUsage;
  }
  return command->run(argc - 2, argv + 2);
}
