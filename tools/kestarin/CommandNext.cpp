// SPDX-License-Identifier: Apache-2.0
// kestarin next DB PREVWORD [TYPED] [options]: the context dictionary's
// suggestions for the word after PREVWORD, optionally beginning as TYPED,
// one "word<TAB>score" a line, best first.
#include <stdio.h>
#include <string.h>

#include "Commands.h"
#include "ContextSupport.h"
#include "TypedInput.h"
#include "context/ContextDict.h"
#include "text/Utf8.h"

namespace kestarin_tool {

// Parses the arguments, builds the typed codes (none without TYPED), checks
// that the database exists and holds word pairs, and prints the search.
int runNext(int argc, char** argv) {
  std::vector<const char*> positional;
  KeyOptions keys;
  int maxWords = 16;
  int typedLetterMultiplier = kDefaultTypedLetterMultiplier;
  int fullWordMultiplier = kDefaultFullWordMultiplier;
  bool fullWordGiven = false;
  int recency = todayStamp();
  for (int i = 0; i < argc; i++) {
    const char* option = argv[i];
    std::string problem;
    int parsed = parseKeyOption(argc, argv, &i, &keys, &problem);
    if (parsed == 0) parsed = parseRecencyOption(argc, argv, &i, &recency, &problem);
    if (parsed < 0) return usageError("next", problem);
    if (parsed > 0) continue;
    int* number = nullptr;
    if (strcmp(option, "--max") == 0 || strcmp(option, "-w") == 0) {
      number = &maxWords;
    } else if (strcmp(option, "--typed-multiplier") == 0 || strcmp(option, "-t") == 0) {
      number = &typedLetterMultiplier;
    } else if (strcmp(option, "--full-multiplier") == 0 || strcmp(option, "-f") == 0) {
      number = &fullWordMultiplier;
      fullWordGiven = true;
    } else if (option[0] == '-' && option[1] != '\0') {
      return usageError("next", std::string("unknown option ") + option);
    } else {
      positional.push_back(option);
      continue;
    }
    if (i + 1 >= argc) return usageError("next", std::string(option) + " needs a value");
    if (!parseInt(argv[++i], number))
      return usageError("next", std::string(option) + " expects a number");
  }
  if (positional.size() < 2) return usageError("next", "expected a database and a previous word");
  if (positional.size() > 3) return usageError("next", unexpectedArgument(positional[3]));
  if (maxWords < 1 || maxWords > 127) return usageError("next", "--max must lie between 1 and 127");
  std::vector<unsigned short> previous;
  std::vector<unsigned short> typed;
  if (!argumentUnits(positional[1], &previous)) {
    return usageError("next", "the previous word is not valid UTF-8");
  }
  if (positional.size() == 3 && !argumentUnits(positional[2], &typed)) {
    return usageError("next", "the typed word is not valid UTF-8");
  }
  std::vector<std::vector<int>> alternatives;
  std::string error;
  if (!typed.empty()) {
    kestarinconime::KeyboardLayout layout;
    if (!loadLayout(keys, typed, &layout, &error)) return fail(error);
    std::string problem;
    if (!buildAlternatives(keys, layout, typed, &alternatives, &problem)) {
      return usageError("next", problem);
    }
  } else if (!keys.extra.empty()) {
    return usageError("next", "-n needs a typed word");
  }
  if (!checkContextDatabase(positional[0], false, &error)) return fail(error);

  // Without a typed word no candidate can be "exactly as long as typed":
  // the full-word factor would only favour one-letter words.
  if (typed.empty() && !fullWordGiven) fullWordMultiplier = 1;
  kestarinconime::ContextDict dictionary(typedLetterMultiplier, fullWordMultiplier);
  dictionary.initData(positional[0]);
  for (const ContextSuggestion& s :
       contextSuggestions(&dictionary, previous, alternatives, maxWords, recency)) {
    std::string text;
    kestarinconime::utf16ToUtf8(s.word.data(), (int)s.word.size(), &text);
    printLine(text + "\t" + std::to_string(s.score));
  }
  return kExitOk;
}

}  // namespace kestarin_tool
