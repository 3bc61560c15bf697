// SPDX-License-Identifier: Apache-2.0
// kestarin suggest IMAGE TYPED [options]: runs one suggestion search and
// prints, as a keyboard's strip shows them, the word as typed first, marked
// as in the dictionary or not, then the suggestions best first, one
// "word<TAB>score" a line.
//
// TYPED is the typed word in UTF-8, one key code per UTF-16 unit. Each typed
// position carries the key pressed and, from a keyboard layout, the keys
// around it (see TypedInput.h); the search rewards the key pressed over its
// neighbours by the typed-letter multiplier. With --corrections the search
// is CorrectionSearch, and each line names the edits that led to the word.
#include <stdio.h>
#include <string.h>

#include "Commands.h"
#include "ImageFile.h"
#include "TypedInput.h"
#include "correction/CorrectionSearch.h"
#include "dictionary/StaticWordDictionary.h"
#include "text/Utf8.h"

namespace kestarin_tool {

namespace {

// The marks of the first line, the word as typed.
const char kTypedStored[] = "(typed, in the dictionary)";
const char kTypedNotStored[] = "(typed, not in the dictionary)";

struct SuggestOptions {
  std::vector<unsigned short> typed;
  KeyOptions keys;
  bool showKeys = false;
  bool corrections = false;
  int maxWords = 16;
  int maxWordLength = 48;
  int typedLetterMultiplier = kDefaultTypedLetterMultiplier;
  int fullWordMultiplier = kDefaultFullWordMultiplier;
};

// Fills options from the arguments after IMAGE. Returns an empty string on
// success, else what is wrong.
std::string parseOptions(int argc, char** argv, SuggestOptions* options) {
  if (!argumentUnits(argv[0], &options->typed)) return "the typed word is not valid UTF-8";
  if (options->typed.empty()) return "the typed word is empty";
  for (int i = 1; i < argc; i++) {
    const char* option = argv[i];
    std::string problem;
    int keyOption = parseKeyOption(argc, argv, &i, &options->keys, &problem);
    if (keyOption < 0) return problem;
    if (keyOption > 0) continue;
    if (strcmp(option, "--show-keys") == 0) {
      options->showKeys = true;
      continue;
    }
    if (strcmp(option, "--corrections") == 0) {
      options->corrections = true;
      continue;
    }
    int* number = nullptr;
    if (strcmp(option, "-w") == 0 || strcmp(option, "--max") == 0) {
      number = &options->maxWords;
    } else if (strcmp(option, "-l") == 0 || strcmp(option, "--slot") == 0) {
      number = &options->maxWordLength;
    } else if (strcmp(option, "-t") == 0 || strcmp(option, "--typed-multiplier") == 0) {
      number = &options->typedLetterMultiplier;
    } else if (strcmp(option, "-f") == 0 || strcmp(option, "--full-multiplier") == 0) {
      number = &options->fullWordMultiplier;
    } else {
      return unexpectedArgument(option);
    }
    if (i + 1 >= argc) return std::string(option) + " needs a value";
    if (!parseInt(argv[++i], number)) return std::string(option) + " expects a number";
  }
  if (options->maxWords < 1 || options->maxWords > 127) return "--max must lie between 1 and 127";
  if (options->maxWordLength < 2 || options->maxWordLength > 1024) {
    return "--slot must lie between 2 and 1024";
  }
  // A slot holds a word and its end mark; every suggestion is at least as
  // long as the typed word, so a narrower slot could hold none.
  if ((size_t)options->maxWordLength <= options->typed.size()) {
    return "--slot " + std::to_string(options->maxWordLength) + " holds no word of " +
           std::to_string(options->typed.size()) +
           " letters or more (a slot needs a word's length + 1)";
  }
  return "";
}

// The edits of an edit mask, as "omitted+doubled", or "-" for none.
std::string editNames(int mask) {
  static const struct {
    int bit;
    const char* name;
  } kNames[] = {{kestarinconime::kEditOmitted, "omitted"},
                {kestarinconime::kEditDoubled, "doubled"},
                {kestarinconime::kEditExtra, "extra"},
                {kestarinconime::kEditSwapped, "swapped"}};
  std::string names;
  for (const auto& kind : kNames) {
    if ((mask & kind.bit) == 0) continue;
    if (!names.empty()) names += "+";
    names += kind.name;
  }
  return names.empty() ? "-" : names;
}

}  // namespace

// Parses the options, loads the layout and the image, and prints one search.
int runSuggest(int argc, char** argv) {
  if (argc < 2) return usageError("suggest", "expected an image and a typed word");
  SuggestOptions options;
  std::string problem = parseOptions(argc - 1, argv + 1, &options);
  if (!problem.empty()) return usageError("suggest", problem);
  kestarinconime::KeyboardLayout layout;
  std::string error;
  if (!loadLayout(options.keys, options.typed, &layout, &error)) return fail(error);
  std::vector<std::vector<int>> alternatives;
  if (!buildAlternatives(options.keys, layout, options.typed, &alternatives, &problem)) {
    return usageError("suggest", problem);
  }
  std::string bytes;
  if (!readImage(argv[0], &bytes, &error)) return fail(error);
  kestarinconime::StaticWordDictionary dictionary(&bytes[0], options.typedLetterMultiplier,
                                                  options.fullWordMultiplier, (int)bytes.size());
  if (!imagePassed(argv[0], dictionary.imageCheck, (int)bytes.size(), &error)) return fail(error);

  // The main dictionary ends a position's list at the first zero code.
  std::vector<int> codes;
  int maxAlternatives;
  flattenCodes(alternatives, 0, &codes, &maxAlternatives);
  if (options.showKeys) {
    std::string lines = describeAlternatives(alternatives);
    for (size_t start = 0, end; start < lines.size(); start = end + 1) {
      end = lines.find('\n', start);
      if (end == std::string::npos) end = lines.size();
      printLine(lines.substr(start, end - start));
    }
  }

  std::vector<unsigned short> outWords((size_t)options.maxWords * options.maxWordLength);
  std::vector<int> scores(options.maxWords);
  // The typed word, checked in the dictionary's alphabet (a copy: the search
  // below converts the typed codes itself); a capital first letter also
  // counts as stored when the word with it lowered is, as the search lowers it.
  bool stored = false;
  kestarinconime::UnicodeHelper* helper = dictionary.unicodeHelper;
  if (!options.typed.empty() && helper != nullptr) {
    std::vector<unsigned short> typedWord = options.typed;
    std::vector<unsigned short> lowered = options.typed;
    lowered[0] = helper->toLowerCase(lowered[0]);  // on the code point, before conversion
    helper->ConvertUnicodeTo1256_2B(typedWord.data(), (int)typedWord.size());
    helper->ConvertUnicodeTo1256_2B(lowered.data(), (int)lowered.size());
    stored = dictionary.isValidWord(typedWord.data(), (int)typedWord.size()) ||
             (lowered != typedWord && dictionary.isValidWord(lowered.data(), (int)lowered.size()));
  }
  printLine(std::string(argv[1]) + "\t" + (stored ? kTypedStored : kTypedNotStored));

  std::vector<int> edits(options.maxWords);
  int count;
  if (options.corrections) {
    kestarinconime::CorrectionSearch search(&dictionary);
    count = search.getCorrections(codes.data(), (int)options.typed.size(), outWords.data(),
                                  scores.data(), edits.data(), options.maxWordLength,
                                  options.maxWords, maxAlternatives);
  } else {
    count = dictionary.getSuggestions(codes.data(), (int)options.typed.size(), outWords.data(),
                                      scores.data(), options.maxWordLength, options.maxWords,
                                      maxAlternatives);
  }
  for (int k = 0; k < count; k++) {
    const unsigned short* slot = &outWords[(size_t)k * options.maxWordLength];
    int length = 0;
    while (length < options.maxWordLength && slot[length] != 0) length++;
    std::string text;
    kestarinconime::utf16ToUtf8(slot, length, &text);
    std::string line = text + "\t" + std::to_string(scores[k]);
    if (options.corrections) line += "\t" + editNames(edits[k]);
    printLine(line);
  }
  return kExitOk;
}

}  // namespace kestarin_tool
