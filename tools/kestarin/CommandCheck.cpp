// SPDX-License-Identifier: Apache-2.0
// kestarin check IMAGE WORD: tells whether WORD is stored in the image. The
// word is given in UTF-8 and looked up in the dictionary's alphabet, as the
// image stores it; prints "WORD: found" (exit 0) or "WORD: not found" (exit 1).
#include <stdio.h>

#include "Commands.h"
#include "ImageFile.h"
#include "dictionary/StaticWordDictionary.h"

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
  dictionary.unicodeHelper->ConvertUnicodeTo1256_2B(word.data(), (int)word.size());
  bool found = dictionary.isValidWord(word.data(), (int)word.size());
  printLine(std::string(argv[1]) + (found ? ": found" : ": not found"));
  return found ? kExitOk : kExitFailure;
}

}  // namespace kestarin_tool
