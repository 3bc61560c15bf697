// SPDX-License-Identifier: Apache-2.0
// WordListReader: line splitting and field parsing of word lists.
#include "WordListReader.h"

#include <algorithm>

#include "text/Utf8.h"
#include "tools/WordTokenizer.h"

namespace kestarin_tool {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Parses blanks, decimal digits, blanks into *value; false for anything
// else or for a value above max.
bool parseNumber(const std::string& field, unsigned long long max, unsigned long long* value) {
  size_t begin = 0;
  size_t end = field.size();
  while (begin < end && isBlank(field[begin])) begin++;
  while (end > begin && isBlank(field[end - 1])) end--;
  if (begin == end) return false;
  unsigned long long v = 0;
  for (size_t i = begin; i < end; i++) {
    if (field[i] < '0' || field[i] > '9') return false;
    unsigned digit = (unsigned)(field[i] - '0');
    if (v > (max - digit) / 10) return false;  // v * 10 + digit would pass max
    v = v * 10 + digit;
  }
  *value = v;
  return true;
}

}  // namespace

// The byte order mark, when the text starts with one, is stepped over.
WordListReader::WordListReader(const std::string& text, const char* numberName,
                               unsigned long long maxNumber, bool keepMarks)
    : m_text(text),
      m_numberName(numberName),
      m_maxNumber(maxNumber),
      m_keepMarks(keepMarks),
      m_start(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0),
      m_line(0),
      m_markedWords(0),
      m_firstMarkedLine(0),
      m_shapedWords(0),
      m_firstShapedLine(0) {}

bool WordListReader::isDroppedMark(unsigned short c) {
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || c == 0x0640;
}

// Replaces the presentation forms of word by the letters they show (a
// lam-alef ligature by two); returns whether there was one. Their code
// points lie in the BMP, so the word's UTF-16 units are code points here.
bool WordListReader::readPresentationForms(std::vector<unsigned short>* word) {
  bool any = false;
  for (size_t i = 0; i < word->size(); i++) {
    unsigned second;
    unsigned c = kestarinconime::WordTokenizer::fromPresentationForm((*word)[i], &second);
    if (c == (*word)[i]) continue;
    any = true;
    (*word)[i] = static_cast<unsigned short>(c);
    if (second != 0)
      word->insert(word->begin() + static_cast<long>(++i), static_cast<unsigned short>(second));
  }
  return any;
}

// Skips comment and blank lines; splits the next line at its one tab.
int WordListReader::next(Entry* entry, std::string* error) {
  while (m_start < m_text.size()) {
    size_t newline = m_text.find('\n', m_start);
    if (newline == std::string::npos) newline = m_text.size();
    std::string content = m_text.substr(m_start, newline - m_start);
    m_start = newline + 1 < m_text.size() ? newline + 1 : m_text.size();
    m_line++;
    if (!content.empty() && content.back() == '\r') content.pop_back();
    if (!content.empty() && content[0] == '#') continue;
    if (std::all_of(content.begin(), content.end(), isBlank)) continue;

    std::string where = "line " + std::to_string(m_line) + ": ";
    size_t tab = content.find('\t');
    if (tab == std::string::npos || tab == 0 || content.find('\t', tab + 1) != std::string::npos) {
      *error = where + "expected word<TAB>" + m_numberName;
      return -1;
    }
    if (!parseNumber(content.substr(tab + 1), m_maxNumber, &entry->number)) {
      *error =
          where + m_numberName + " must be a whole number from 0 to " + std::to_string(m_maxNumber);
      return -1;
    }
    entry->word.clear();
    if (!kestarinconime::utf8ToUtf16(content.data(), tab, &entry->word)) {
      *error = where + "the word is not valid UTF-8";
      return -1;
    }
    entry->cleaned = false;
    if (readPresentationForms(&entry->word)) {
      entry->cleaned = true;
      if (m_shapedWords == 0) m_firstShapedLine = m_line;
      m_shapedWords++;
    }
    if (!m_keepMarks) {
      std::vector<unsigned short>& w = entry->word;
      size_t before = w.size();
      w.erase(std::remove_if(w.begin(), w.end(), isDroppedMark), w.end());
      if (w.size() != before) {
        entry->cleaned = true;
        if (m_markedWords == 0) m_firstMarkedLine = m_line;
        m_markedWords++;
        if (w.empty()) {
          *error = where + "the word is only marks or tatweels";
          return -1;
        }
      }
    }
    entry->line = m_line;
    return 1;
  }
  return 0;
}

}  // namespace kestarin_tool
