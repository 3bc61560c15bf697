// kestarin suggest IMAGE TYPED [options]: runs one suggestion search and
// prints the suggestions best first, one "word<TAB>score" a line.
//
// TYPED is the typed word in UTF-8, one key code per UTF-16 unit. Options:
//   -n POS=KEYS   nearby keys of typed position POS (from 1), in UTF-8,
//                 tried after the key pressed; may be repeated
//   -w WORDS      number of result slots (default 16)
//   -l SLOT       width of a result slot in UTF-16 units (default 48)
//   -t N, -f N    typed-letter and full-word multipliers (default 2 and 2)
#include <stdio.h>
#include <string.h>

#include "Commands.h"
#include "ImageFile.h"
#include "dictionary/StaticWordDictionary.h"
#include "text/Utf8.h"

namespace kestarin_tool {

namespace {

struct SuggestOptions {
  std::vector<unsigned short> typed;
  std::vector<std::vector<unsigned short>> neighbours;  // one list per typed position
  int maxWords = 16;
  int maxWordLength = 48;
  int typedLetterMultiplier = 2;
  int fullWordMultiplier = 2;
};

// Parses "POS=KEYS" into options->neighbours. Returns an empty string on
// success, else what is wrong.
std::string parseNeighbours(const char* text, SuggestOptions* options) {
  const char* equals = strchr(text, '=');
  if (equals == nullptr) return "-n expects POS=KEYS";
  std::string position(text, equals - text);
  int pos;
  if (!parseInt(position.c_str(), &pos) || pos < 1 || pos > (int)options->typed.size()) {
    return "-n position must lie between 1 and the typed length";
  }
  std::vector<unsigned short> keys;
  if (!argumentUnits(equals + 1, &keys)) return "-n keys are not valid UTF-8";
  std::vector<unsigned short>& list = options->neighbours[pos - 1];
  list.insert(list.end(), keys.begin(), keys.end());
  return "";
}

// Fills options from the arguments after IMAGE. Returns an empty string on
// success, else what is wrong.
std::string parseOptions(int argc, char** argv, SuggestOptions* options) {
  if (!argumentUnits(argv[0], &options->typed)) return "the typed word is not valid UTF-8";
  options->neighbours.assign(options->typed.size(), std::vector<unsigned short>());
  for (int i = 1; i < argc; i++) {
    const char* option = argv[i];
    if (i + 1 >= argc) return std::string(option) + " needs a value";
    const char* value = argv[++i];
    int* number = nullptr;
    if (strcmp(option, "-n") == 0) {
      std::string problem = parseNeighbours(value, options);
      if (!problem.empty()) return problem;
      continue;
    } else if (strcmp(option, "-w") == 0) {
      number = &options->maxWords;
    } else if (strcmp(option, "-l") == 0) {
      number = &options->maxWordLength;
    } else if (strcmp(option, "-t") == 0) {
      number = &options->typedLetterMultiplier;
    } else if (strcmp(option, "-f") == 0) {
      number = &options->fullWordMultiplier;
    } else {
      return std::string("unknown option ") + option;
    }
    if (!parseInt(value, number)) return std::string(option) + " expects a number";
  }
  if (options->maxWords < 1 || options->maxWords > 127) return "-w must lie between 1 and 127";
  if (options->maxWordLength < 2 || options->maxWordLength > 1024) {
    return "-l must lie between 2 and 1024";
  }
  return "";
}

}  // namespace

int runSuggest(int argc, char** argv) {
  if (argc < 2) return usageError("suggest", "expected an image and a typed word");
  SuggestOptions options;
  std::string problem = parseOptions(argc - 1, argv + 1, &options);
  if (!problem.empty()) return usageError("suggest", problem);
  std::string bytes;
  std::string error;
  if (!loadImage(argv[0], &bytes, &error)) return fail(error);

  // The typed codes: per position the key pressed, then its nearby keys,
  // then zeros up to the widest position.
  const int typedLength = (int)options.typed.size();
  size_t widest = 0;
  for (const auto& list : options.neighbours) widest = list.size() > widest ? list.size() : widest;
  const int maxAlternatives = 1 + (int)widest;
  std::vector<int> codes((size_t)typedLength * maxAlternatives + 1, 0);
  for (int p = 0; p < typedLength; p++) {
    codes[(size_t)p * maxAlternatives] = options.typed[p];
    for (size_t k = 0; k < options.neighbours[p].size(); k++) {
      codes[(size_t)p * maxAlternatives + 1 + k] = options.neighbours[p][k];
    }
  }

  std::vector<unsigned short> outWords((size_t)options.maxWords * options.maxWordLength);
  std::vector<int> scores(options.maxWords);
  kestarinconime::StaticWordDictionary dictionary(&bytes[0], options.typedLetterMultiplier,
                                                  options.fullWordMultiplier, (int)bytes.size());
  int count = dictionary.getSuggestions(codes.data(), typedLength, outWords.data(),
                                        scores.data(), options.maxWordLength, options.maxWords,
                                        maxAlternatives);
  for (int k = 0; k < count; k++) {
    const unsigned short* slot = &outWords[(size_t)k * options.maxWordLength];
    int length = 0;
    while (length < options.maxWordLength && slot[length] != 0) length++;
    std::string text;
    kestarinconime::utf16ToUtf8(slot, length, &text);
    printf("%s\t%d\n", text.c_str(), scores[k]);
  }
  return kExitOk;
}

}  // namespace kestarin_tool
