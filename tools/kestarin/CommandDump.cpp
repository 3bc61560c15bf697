// SPDX-License-Identifier: Apache-2.0
// kestarin dump IMAGE: lists every word of an image as word<TAB>frequency,
// the word list form that makedict reads.
#include <stdio.h>

#include "Commands.h"
#include "ImageFile.h"
#include "dictionary/DictionaryDecoder.h"
#include "text/Utf8.h"

namespace kestarin_tool {

int runDump(int argc, char** argv) {
  if (argc != 1)
    return usageError("dump", argc == 0 ? "no image given" : unexpectedArgument(argv[1]));
  std::string bytes;
  std::string error;
  if (!loadImage(argv[0], &bytes, &error)) return fail(error);
  std::vector<kestarinconime::DecodedWord> words;
  bool ok = kestarinconime::DictionaryDecoder::decode(
      reinterpret_cast<const unsigned char*>(bytes.data()), (int)bytes.size(), &words, &error);
  for (const kestarinconime::DecodedWord& decoded : words) {
    std::string text;
    kestarinconime::utf16ToUtf8(decoded.word.data(), (int)decoded.word.size(), &text);
    printLine(text + "\t" + std::to_string(decoded.frequency));
  }
  if (!ok) return fail(std::string(argv[0]) + ": " + error);
  return kExitOk;
}

}  // namespace kestarin_tool
