// SPDX-License-Identifier: Apache-2.0
// Reading the word list and compiling images from it.
#include "WordList.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "dictionary/DictionaryCompiler.h"
#include "text/Utf8.h"

namespace kestarin_bench {

bool WordList::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot open";
    return false;
  }
  m_words.clear();
  // The compiler refuses duplicates and characters the image cannot give
  // back; a word it refuses is left out of every side of the comparison.
  kestarinconime::DictionaryCompiler check;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    lineNumber++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    ListWord word;
    word.utf8 = line.substr(0, tab);
    word.frequency = atoi(line.c_str() + tab + 1);
    if (!kestarinconime::utf8ToUtf16(word.utf8.data(), word.utf8.size(), &word.units)) continue;
    std::string refused;
    if (!check.addWord(word.units, word.frequency, lineNumber, &refused)) continue;
    m_words.push_back(word);
  }
  if (m_words.empty()) {
    *error = path + ": no words";
    return false;
  }
  return true;
}

std::vector<ListWord> WordList::mostFrequent(size_t count) const {
  std::vector<ListWord> sorted = m_words;
  std::stable_sort(sorted.begin(), sorted.end(), [](const ListWord& a, const ListWord& b) {
    return a.frequency > b.frequency;
  });
  if (sorted.size() > count) sorted.resize(count);
  return sorted;
}

bool WordList::compile(const std::vector<ListWord>& words, std::vector<unsigned char>* image,
                       std::string* error) {
  kestarinconime::DictionaryCompiler compiler;
  for (size_t i = 0; i < words.size(); i++) {
    if (!compiler.addWord(words[i].units, words[i].frequency, (int)i + 1, error)) return false;
  }
  return compiler.compile(image, error);
}

}  // namespace kestarin_bench
