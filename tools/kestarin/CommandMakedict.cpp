// kestarin makedict WORDLIST -o IMAGE: compiles a word list into an image.
#include <stdio.h>
#include <string.h>

#include "Commands.h"
#include "dictionary/DictionaryCompiler.h"

namespace kestarin_tool {

int runMakedict(int argc, char** argv) {
  const char* input = nullptr;
  const char* output = nullptr;
  for (int i = 0; i < argc; i++) {
    if (strcmp(argv[i], "-o") == 0) {
      if (i + 1 >= argc) return usageError("makedict", "-o needs a file name");
      output = argv[++i];
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return usageError("makedict", std::string("unknown option ") + argv[i]);
    } else if (input == nullptr) {
      input = argv[i];
    } else {
      return usageError("makedict", "more than one word list given");
    }
  }
  if (input == nullptr) return usageError("makedict", "no word list given");
  if (output == nullptr) return usageError("makedict", "no output image given (-o IMAGE)");

  std::string text;
  std::string error;
  if (!readFile(input, &text, &error)) return fail(error);
  kestarinconime::DictionaryCompiler compiler;
  if (!compiler.addWordList(text, &error)) return fail(std::string(input) + ": " + error);
  std::vector<unsigned char> image;
  if (!compiler.compile(&image, &error)) return fail(std::string(input) + ": " + error);
  if (!writeFile(output, image, &error)) return fail(error);
  printf("%s: %d words, %zu bytes\n", output, compiler.wordCount(), image.size());
  return kExitOk;
}

}  // namespace kestarin_tool
