// SPDX-License-Identifier: Apache-2.0
// Tests of WordTokenizer: what the tool and the word-list builder take for a
// word in Arabic and Latin text.
#include "tools/WordTokenizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "text/Utf8.h"
#include "tools/TextFile.h"

namespace {

using kestarinconime::WordTokenizer;

// The words of text, each prefixed "a:" or "l:" for its script.
std::vector<std::string> words(const std::string& text) {
  WordTokenizer tok(text.data(), text.size());
  std::vector<std::string> out;
  std::string w;
  WordTokenizer::Script s;
  while (tok.next(&w, &s)) out.push_back((s == WordTokenizer::kArabic ? "a:" : "l:") + w);
  return out;
}

TEST(WordTokenizerTest, SplitsTextIntoWordsOfOneScript) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"", {}},
      {" ,.;! 123 ", {}},
      {"hello world", {"l:hello", "l:world"}},
      {"can't stop", {"l:can't", "l:stop"}},
      // Quotes around a word and a trailing apostrophe are not part of it.
      {"'quoted' dogs' ", {"l:quoted", "l:dogs"}},
      {"it\xE2\x80\x99s", {"l:it's"}},  // U+2019 becomes an apostrophe
      {"a''b", {"l:a", "l:b"}},
      {"café crème", {"l:café", "l:crème"}},
      {"2×3", {}},
      {"مرحبا بالعالم", {"a:مرحبا", "a:بالعالم"}},
      // Diacritics are dropped without splitting the word.
      {"كَتَبَ الْوَلَدُ", {"a:كتب", "a:الولد"}},
      {"قرآنٰ", {"a:قرآن"}},
      // Arabic punctuation and digits separate words.
      {"نعم، لا؟ ١٢٣ كلمة", {"a:نعم", "a:لا", "a:كلمة"}},
      // The tatweel is one of the mapped letters and stays.
      {"كـتاب", {"a:كـتاب"}},
      // A change of script ends a word.
      {"Linuxلينكس", {"l:Linux", "a:لينكس"}},
      {"عربيabc", {"a:عربي", "l:abc"}},
      // Persian letters are not among the mapped letters.
      {"پدر", {"a:در"}},
      // Presentation forms are the letters they show: a final hamza form,
      // a lam-alef ligature, an isolated fatha form inside a word.
      {"الضو\xEF\xBA\x80 إخفاء", {"a:الضوء", "a:إخفاء"}},
      {"\xEF\xBB\xBB "
       "\xEF\xBA\x8D\xEF\xBB\x9F\xEF\xBB\xA4\xEF\xBB\x8C\xEF\xBA\x8E\xEF\xBB\xA7\xEF\xBB\xBC",
       {"a:لا", "a:المعانلا"}},
      {"ك\xEF\xB9\xB6تب", {"a:كتب"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(words(c.text), c.expected) << "text: " << c.text;
  }
}

// Every presentation form of U+FE70..U+FEFC against the compatibility
// decomposition Unicode gives it, less the space or tatweel a mark's form
// carries.
TEST(WordTokenizerTest, PresentationFormsFollowUnicodeDecompositions) {
  std::string data;
  if (!kestarinconime::TextFile::read("/usr/share/unicode/UnicodeData.txt", &data)) {
    GTEST_SKIP() << "unicode-data is not installed";
  }
  int checked = 0;
  for (const std::string& line : kestarinconime::TextFile::splitLines(data)) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t at; (at = line.find(';', from)) != std::string::npos; from = at + 1) {
      fields.push_back(line.substr(from, at - from));
    }
    if (fields.size() < 6) continue;
    unsigned c = static_cast<unsigned>(strtoul(fields[0].c_str(), nullptr, 16));
    if (c < 0xFE70 || c > 0xFEFC || fields[5].empty()) continue;
    std::vector<unsigned> expected;
    std::string part;
    for (size_t at = 0; at <= fields[5].size(); at++) {
      if (at < fields[5].size() && fields[5][at] != ' ') {
        part += fields[5][at];
        continue;
      }
      unsigned u = part.empty() || part[0] == '<'
                       ? 0
                       : static_cast<unsigned>(strtoul(part.c_str(), nullptr, 16));
      if (u != 0 && u != 0x20 && u != 0x640) expected.push_back(u);
      part.clear();
    }
    ASSERT_GE(expected.size(), 1u) << std::hex << c;
    unsigned second;
    EXPECT_EQ(WordTokenizer::fromPresentationForm(c, &second), expected[0]) << std::hex << c;
    EXPECT_EQ(second, expected.size() > 1 ? expected[1] : 0u) << std::hex << c;
    checked++;
  }
  EXPECT_EQ(checked, 139);  // U+FE70..U+FEFC less the tail fragment and U+FE75
  unsigned second = 1;
  EXPECT_EQ(WordTokenizer::fromPresentationForm(0x0627, &second), 0x0627u);
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(WordTokenizer::fromPresentationForm(0xFEFD, &second), 0xFEFDu);
}

TEST(WordTokenizerTest, InvalidUtf8SeparatesWords) {
  const std::string text =
      std::string("ab") + "\xFF" + "cd" + "\xC3" + "\xD8\xA7\xD9";  // cut in the middle
  EXPECT_EQ(words(text), (std::vector<std::string>{"l:ab", "l:cd", "a:ا"}));
  // Overlong form of "/" and a UTF-16 surrogate written as UTF-8.
  EXPECT_EQ(words("x\xC0\xAFy\xED\xA0\x80z"), (std::vector<std::string>{"l:x", "l:y", "l:z"}));
}

TEST(WordTokenizerTest, DecodeAndAppendRoundTrip) {
  const unsigned points[] = {0x41, 0xE9, 0x627, 0x64A, 0x20AC, 0x1F600};
  for (unsigned c : points) {
    std::string s;
    kestarinconime::appendUtf8(c, &s);
    size_t pos = 0;
    EXPECT_EQ(kestarinconime::decodeUtf8(s.data(), s.size(), &pos), c);
    EXPECT_EQ(pos, s.size());
  }
}

// The words of text as nextInText() gives them: "a:", "l:" or "o:" for the
// script, and "|" before a word that follows a sentence break.
std::vector<std::string> wordsInText(const std::string& text) {
  WordTokenizer tok(text.data(), text.size());
  std::vector<std::string> out;
  std::string w;
  WordTokenizer::Script s;
  bool sentenceBreak;
  while (tok.nextInText(&w, &s, &sentenceBreak)) {
    const char* script = s == WordTokenizer::kArabic  ? "a:"
                         : s == WordTokenizer::kLatin ? "l:"
                                                      : "o:";
    out.push_back((sentenceBreak ? "|" : "") + std::string(script) + w);
  }
  return out;
}

TEST(WordTokenizerTest, TextForLearningKeepsForeignLettersInTheirWordAndMarksSentenceBreaks) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"", {}},
      {"مرحبا بالعالم", {"a:مرحبا", "a:بالعالم"}},
      // Persian keheh and peh: the whole word, not the fragment after them.
      {"کتاب", {"o:کتاب"}},
      {"پدر و مادر", {"o:پدر", "a:و", "a:مادر"}},
      {"كتابگ", {"o:كتابگ"}},
      {"Привет мир", {"o:Привет", "o:мир"}},
      // Diacritics are dropped in those words too.
      {"کِتاب", {"o:کتاب"}},
      // Arabic and Latin still part, digits and symbols still separate.
      {"Linuxلينكس", {"l:Linux", "a:لينكس"}},
      {"café ١٢٣ € ☺ كلمة", {"l:café", "a:كلمة"}},
      // The breaks: . ! ? ؟ ، ؛ and line ends, before the word they precede.
      {"one. two! three? four", {"l:one", "|l:two", "|l:three", "|l:four"}},
      {"نعم، لا؟ ربما؛ كلا", {"a:نعم", "|a:لا", "|a:ربما", "|a:كلا"}},
      {"a\nb\r\nc", {"l:a", "|l:b", "|l:c"}},
      {"  .start", {"|l:start"}},
      {"a, b: c - d «e»", {"l:a", "l:b", "l:c", "l:d", "l:e"}},
      {"end.", {"l:end"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wordsInText(c.text), c.expected) << "text: " << c.text;
  }
}

}  // namespace

namespace {

TEST(WordTokenizerTest, StoredFormDropsMarksAndLowersOrRefusesTheToken) {
  struct Case {
    const char* token;
    bool arabic;
    bool stored;
    const char* form;
  } cases[] = {
      {"كَتَبَ", true, true, "كتب"},      // harakat dropped
      {"كـتـاب", true, true, "كتاب"},    // tatweels dropped
      {"کتاب", true, false, ""},         // Persian keheh: not a list letter
      {"كتب1", true, false, ""},
      {"إخفا\xEF\xBA\x80", true, true, "إخفاء"},  // final hamza form
      {"\xEF\xBB\xB7", true, true, "لأ"},        // lam-alef-hamza ligature
      {"Can't", false, true, "can't"},
      {"naïve", false, false, ""},
      {"", true, true, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(WordTokenizer::storedForm(c.token, c.arabic, &out), c.stored) << c.token;
    if (c.stored) {
      EXPECT_EQ(out, c.form) << c.token;
    }
  }
}

}  // namespace
