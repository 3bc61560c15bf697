// WordListReader: line splitting and field parsing of word lists.
#include "WordListReader.h"

#include <algorithm>

#include "text/Utf8.h"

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
    : text_(text),
      numberName_(numberName),
      maxNumber_(maxNumber),
      keepMarks_(keepMarks),
      start_(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0),
      line_(0),
      markedWords_(0),
      firstMarkedLine_(0) {}

bool WordListReader::isDroppedMark(unsigned short c) {
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || c == 0x0640;
}

// Skips comment and blank lines; splits the next line at its one tab.
int WordListReader::next(Entry* entry, std::string* error) {
  while (start_ < text_.size()) {
    size_t newline = text_.find('\n', start_);
    if (newline == std::string::npos) newline = text_.size();
    std::string content = text_.substr(start_, newline - start_);
    start_ = newline + 1 < text_.size() ? newline + 1 : text_.size();
    line_++;
    if (!content.empty() && content.back() == '\r') content.pop_back();
    if (!content.empty() && content[0] == '#') continue;
    if (std::all_of(content.begin(), content.end(), isBlank)) continue;

    std::string where = "line " + std::to_string(line_) + ": ";
    size_t tab = content.find('\t');
    if (tab == std::string::npos || tab == 0 || content.find('\t', tab + 1) != std::string::npos) {
      *error = where + "expected word<TAB>" + numberName_;
      return -1;
    }
    if (!parseNumber(content.substr(tab + 1), maxNumber_, &entry->number)) {
      *error = where + numberName_ + " must be a whole number from 0 to " + std::to_string(maxNumber_);
      return -1;
    }
    entry->word.clear();
    if (!kestarinconime::utf8ToUtf16(content.data(), tab, &entry->word)) {
      *error = where + "the word is not valid UTF-8";
      return -1;
    }
    if (!keepMarks_) {
      std::vector<unsigned short>& w = entry->word;
      size_t before = w.size();
      w.erase(std::remove_if(w.begin(), w.end(), isDroppedMark), w.end());
      if (w.size() != before) {
        if (markedWords_ == 0) firstMarkedLine_ = line_;
        markedWords_++;
        if (w.empty()) {
          *error = where + "the word is only marks or tatweels";
          return -1;
        }
      }
    }
    entry->line = line_;
    return 1;
  }
  return 0;
}

}  // namespace kestarin_tool
