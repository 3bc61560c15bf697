// SPDX-License-Identifier: Apache-2.0
// A consumer of the engine: compiles a three-word list into an image with
// the dictionary compiler, opens it with StaticWordDictionary and checks
// that a stored word is found and another one is not. Exits 0 on success.
#include <stdio.h>

#include <string>
#include <vector>

#include "dictionary/DictionaryCompiler.h"
#include "dictionary/StaticWordDictionary.h"

int main() {
  kestarinconime::DictionaryCompiler compiler;
  std::string error;
  std::vector<unsigned char> image;
  if (!compiler.addWordList("cat\t200\ncar\t100\ndog\t50\n", &error) ||
      !compiler.compile(&image, &error)) {
    fprintf(stderr, "consumer: %s\n", error.c_str());
    return 1;
  }
  kestarinconime::StaticWordDictionary dictionary(image.data(), 2, 2,
                                                  static_cast<int>(image.size()));
  unsigned short stored[] = {'c', 'a', 'r'};
  unsigned short missing[] = {'c', 'o', 'w'};
  if (!dictionary.isValidWord(stored, 3) || dictionary.isValidWord(missing, 3)) {
    fprintf(stderr, "consumer: wrong answer from the dictionary\n");
    return 1;
  }
  printf("consumer: %zu-byte image, car found, cow not\n", image.size());
  return 0;
}
