// SPDX-License-Identifier: Apache-2.0
// kestarin check IMAGE WORD: tells whether WORD is stored in the image. The
// word is given in UTF-8 and looked up in the dictionary's alphabet, as the
// image stores it; prints "WORD: found" (exit 0) or "WORD: not found" (exit 1).
// A word with Arabic marks or tatweels that is not stored so (makedict drops
// them unless --keep-marks) is looked up without them too: "كِتَاب: found as
// كتاب".
#include <stdio.h>

#include <algorithm>

#include "Commands.h"
#include "ImageFile.h"
#include "WordListReader.h"
#include "dictionary/StaticWordDictionary.h"
#include "text/Utf8.h"

namespace kestarin_tool {

int runCheck(int argc, char** argv) {
  if (argc > 2) return usageError("check", unexpectedArgument(argv[2]));
  if (argc != 2) return usageError("check", "expected an image and one word");
  std::vector<unsigned short> word;
  if (!argumentUnits(argv[1], &word)) return usageError("check", "the word is not valid UTF-8");
  std::string bytes;
  std::string error;
  if (!readImage(argv[0], &bytes, &error)) return fail(error);

  kestarinconime::StaticWordDictionary dictionary(&bytes[0], 1, 1, (int)bytes.size());
  if (!imagePassed(argv[0], dictionary.imageCheck, (int)bytes.size(), &error)) return fail(error);
  if (dictionary.unicodeHelper == nullptr) return fail("out of memory");
  // stored(units): whether the image holds the word (converted on a copy).
  auto stored = [&dictionary](std::vector<unsigned short> units) {
    dictionary.unicodeHelper->ConvertUnicodeTo1256_2B(units.data(), (int)units.size());
    return dictionary.isValidWord(units.data(), (int)units.size());
  };
  if (stored(word)) {
    printLine(std::string(argv[1]) + ": found");
    return kExitOk;
  }
  std::vector<unsigned short> bare = word;
  bare.erase(std::remove_if(bare.begin(), bare.end(), WordListReader::isDroppedMark), bare.end());
  if (!bare.empty() && bare.size() != word.size() && stored(bare)) {
    std::string text;
    kestarinconime::utf16ToUtf8(bare.data(), (int)bare.size(), &text);
    printLine(std::string(argv[1]) + ": found as " + text);
    return kExitOk;
  }
  printLine(std::string(argv[1]) + ": not found");
  return kExitFailure;
}

}  // namespace kestarin_tool
