// SPDX-License-Identifier: Apache-2.0
// Checks of the bundled data in data/: the word lists are valid input for
// the dictionary compiler and hold what data/README.md promises, and the
// texts are there. Catches a regeneration that went wrong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "text/Utf8.h"
#include "tools/KeyboardLayout.h"
#include "tools/WordTokenizer.h"

namespace {

using kestarinconime::WordTokenizer;

std::string dataPath(const std::string& name) {
  return std::string(KESTARIN_SOURCE_DIR) + "/data/" + name;
}

// Reads a word list and checks every line; returns the words.
std::set<std::string> readList(const std::string& name, bool arabic) {
  std::ifstream in(dataPath(name));
  EXPECT_TRUE(in.good()) << name;
  std::set<std::string> words;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    number++;
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << name << ":" << number;
    if (tab == std::string::npos) continue;
    std::string word = line.substr(0, tab);
    long frequency = strtol(line.c_str() + tab + 1, nullptr, 10);
    EXPECT_GE(frequency, 1) << name << ":" << number;
    EXPECT_LE(frequency, 255) << name << ":" << number;
    size_t pos = 0;
    while (pos < word.size()) {
      unsigned c = kestarinconime::decodeUtf8(word.data(), word.size(), &pos);
      if (arabic) {
        EXPECT_EQ(WordTokenizer::scriptOf(c), WordTokenizer::kArabic) << name << ":" << number;
        EXPECT_NE(c, 0x0640u) << name << ":" << number;  // no tatweel
      } else {
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'')
            << name << ":" << number;
      }
    }
    EXPECT_TRUE(words.insert(word).second) << name << ":" << number << " repeats " << word;
  }
  return words;
}

// Number of words of the script in a text file.
int wordsInText(const std::string& name) {
  std::ifstream in(dataPath(name));
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  WordTokenizer tok(text.data(), text.size());
  std::string w;
  WordTokenizer::Script s;
  int n = 0;
  while (tok.next(&w, &s)) n += s == WordTokenizer::kArabic;
  return n;
}

TEST(BundledDataTest, ArabicListHasFiftyThousandValidWords) {
  std::set<std::string> words = readList("ar/words.tsv", true);
  EXPECT_GE(words.size(), 50000u);
  for (const char* w : {"في", "من", "على", "كتاب", "الإنسان"}) EXPECT_EQ(words.count(w), 1u) << w;
}

// Reads a word list into word -> frequency.
std::map<std::string, int> frequencies(const std::string& name) {
  std::ifstream in(dataPath(name));
  std::map<std::string, int> out;
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    out[line.substr(0, tab)] = atoi(line.c_str() + tab + 1);
  }
  return out;
}

TEST(BundledDataTest, ArabicListHoldsInflectedFormsAndNoKnownMisspellings) {
  std::map<std::string, int> words = frequencies("ar/words.tsv");
  EXPECT_GE(words.size(), 250000u);
  EXPECT_LE(words.size(), 300000u);
  // Clitic, plural, feminine, accusative and verb forms beside their stems.
  for (const char* w : {"المسافة", "للمسافة", "المسافات", "المبرمج", "المبرمجون", "التشيكي",
                        "التشيكية", "مغلق", "مغلقا", "وكتابه", "بالعربية", "سيخرج", "ضغطت"}) {
    EXPECT_EQ(words.count(w), 1u) << w;
  }
  for (const char* w : {"الي", "هذة", "إصعد", "ألاطراف"}) EXPECT_EQ(words.count(w), 0u) << w;
}

// Reads the folded form of an ASCII word.
std::string folded(std::string w) {
  for (char& c : w) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  return w;
}

TEST(BundledDataTest, EnglishListHoldsWordsAsTyped) {
  std::set<std::string> words = readList("en/words.tsv", false);
  EXPECT_GE(words.size(), 50000u);
  for (const char* w : {"the", "hello", "can't", "keyboard"}) EXPECT_EQ(words.count(w), 1u) << w;
  // Contractions, the pronoun I and names keep their capitals, and a word
  // is there in one case only.
  for (const char* w : {"I", "I'm", "I'd", "I've", "I'll", "he's", "it's", "Monday", "January",
                        "London", "Arabic", "usa", "pdf"}) {
    EXPECT_EQ(words.count(w), 1u) << w;
  }
  // Only a first letter is kept capital: acronyms are stored small.
  for (const char* w : {"i", "i'm", "monday", "arabic", "USA", "PDF"})
    EXPECT_EQ(words.count(w), 0u) << w;
  std::set<std::string> seen;
  for (const std::string& w : words)
    EXPECT_TRUE(seen.insert(folded(w)).second) << w << " in two cases";
  // A possessive or a word without a vowel is there only when the counted
  // text shows it, so its frequency is above the floor.
  for (const auto& e : frequencies("en/words.tsv")) {
    const std::string& w = e.first;
    bool possessive = w.size() > 2 && w.compare(w.size() - 2, 2, "'s") == 0;
    if (possessive || w.find_first_of("aeiouy") == std::string::npos) {
      EXPECT_GT(e.second, 1) << w;
    }
  }
}

// The Arabic list any app may ship: at least 150,000 valid words, the
// common ones among them.
TEST(BundledDataTest, PermissiveArabicListHoldsAHundredAndFiftyThousandWords) {
  std::set<std::string> words = readList("ar/words-permissive.tsv", true);
  EXPECT_GE(words.size(), 150000u);
  EXPECT_LE(words.size(), 300000u);
  for (const char* w : {"في", "من", "على", "الملف", "كتاب", "والملف", "الإنسان"})
    EXPECT_EQ(words.count(w), 1u) << w;
}

// The GPL lists ship with the GPL's text.
TEST(BundledDataTest, TheGplTextIsThere) {
  std::ifstream in(dataPath("GPL-3.0.txt"));
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_NE(
      all.str().find("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"),
      std::string::npos);
  EXPECT_GT(all.str().size(), 30000u);
}

TEST(BundledDataTest, TextsAreThere) {
  EXPECT_GE(wordsInText("ar/corpus.txt"), 100000);
  int sample = wordsInText("ar/sample-text.txt");
  EXPECT_GE(sample, 100);
  EXPECT_LE(sample, 2000);
}

TEST(BundledDataTest, LayoutsLoad) {
  for (const char* name : {"layouts/arabic.txt", "layouts/qwerty.txt"}) {
    kestarinconime::KeyboardLayout layout;
    std::string error;
    EXPECT_TRUE(layout.load(dataPath(name), &error)) << error;
  }
}

}  // namespace
