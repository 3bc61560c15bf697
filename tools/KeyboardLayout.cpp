// SPDX-License-Identifier: Apache-2.0
// KeyboardLayout: parsing of layout files and the alternatives of a typed
// letter (see the header for the file format and the touching rule).
#include "tools/KeyboardLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text/Utf8.h"

namespace kestarinconime {

KeyboardLayout::KeyboardLayout() {}

// Reads the whole file and hands it to parse.
bool KeyboardLayout::load(const std::string& path, std::string* error) {
  clear();
  FILE* f = fopen(path.c_str(), "rb");
  if (f == NULL) {
    *error = path + ": cannot open the layout file";
    return false;
  }
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  bool readError = ferror(f) != 0;
  fclose(f);
  if (readError) {
    *error = path + ": cannot read the layout file";
    return false;
  }
  return parse(text, path, error);
}

// Splits a line at blanks and tabs.
static std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) i++;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') i++;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Decodes a UTF-8 field into code points; false on invalid UTF-8.
static bool decodeAll(const std::string& s, std::vector<unsigned>* out) {
  out->clear();
  size_t pos = 0;
  while (pos < s.size()) {
    unsigned c = kestarinconime::decodeUtf8(s.data(), s.size(), &pos);
    if (c == kestarinconime::kInvalidCodePoint) return false;
    out->push_back(c);
  }
  return true;
}

void KeyboardLayout::clear() {
  m_keys.clear();
  m_keyByLetter.clear();
  m_alsoByLetter.clear();
}

// "also LETTER LETTERS": every field one letter; the letters add to those
// of earlier lines for the same LETTER.
bool KeyboardLayout::parseAlso(const std::vector<std::string>& f) {
  std::vector<unsigned> letters;
  std::vector<unsigned> one;
  for (size_t i = 1; i < f.size(); i++) {
    if (!decodeAll(f[i], &one) || one.size() != 1 || one[0] <= ' ') return false;
    letters.push_back(one[0]);
  }
  std::vector<unsigned>& also = m_alsoByLetter[letters[0]];
  for (size_t i = 1; i < letters.size(); i++) {
    if (letters[i] != letters[0] && std::find(also.begin(), also.end(), letters[i]) == also.end()) {
      also.push_back(letters[i]);
    }
  }
  return true;
}

// Parses the layout; on any error the layout is left empty.
bool KeyboardLayout::parse(const std::string& text, const std::string& name, std::string* error) {
  clear();
  int row = 0;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(start, nl - start);
    start = nl + 1;
    lineNumber++;
    std::vector<std::string> f = fields(line);
    if (f.empty() || f[0][0] == '#') continue;
    std::string where = name + ":" + std::to_string(lineNumber) + ": ";
    if (f[0] == "also") {
      if (f.size() < 3 || !parseAlso(f)) {
        *error = where + "expected \"also LETTER LETTERS...\", one letter a field";
        clear();
        return false;
      }
      continue;
    }
    if (f[0] != "row" || f.size() < 3) {
      *error = where + "expected \"row OFFSET KEY...\" or \"also LETTER LETTERS...\"";
      clear();
      return false;
    }
    char* end = NULL;
    double offset = strtod(f[1].c_str(), &end);
    if (end == f[1].c_str() || *end != '\0' || !std::isfinite(offset) || offset < 0 ||
        offset > 100) {
      *error = where + "bad row offset \"" + f[1] + "\"";
      clear();
      return false;
    }
    for (size_t i = 2; i < f.size(); i++) {
      if (f[i] == "-") continue;
      std::vector<unsigned> letters;
      bool ok = decodeAll(f[i], &letters);
      // "x/yz": the key's letter, the slash, the long-press letters.
      if (ok && letters.size() > 1) {
        ok = letters.size() > 2 && letters[1] == '/';
        if (ok) letters.erase(letters.begin() + 1);
      }
      for (size_t k = 0; ok && k < letters.size(); k++) {
        if (letters[k] <= ' ' || letters[k] == '/' || m_keyByLetter.count(letters[k]) != 0)
          ok = false;
      }
      if (!ok || letters.empty()) {
        *error = where + "bad key \"" + f[i] + "\" (one letter, or a letter, \"/\" and "
             "its long-press letters; each letter on one key only)";
        clear();
        return false;
      }
      Key key;
      key.letters = letters;
      key.row = row;
      key.column = static_cast<int>(i - 2);
      key.left = offset + key.column;
      for (unsigned c : letters) m_keyByLetter[c] = static_cast<int>(m_keys.size());
      m_keys.push_back(key);
    }
    row++;
  }
  if (m_keys.empty()) {
    *error = name + ": the layout has no keys";
    clear();
    return false;
  }
  return true;
}

// Looks c up, Latin capitals by their small letter.
int KeyboardLayout::keyOf(unsigned c) const {
  std::map<unsigned, int>::const_iterator it = m_keyByLetter.find(c);
  if (it == m_keyByLetter.end() && c >= 'A' && c <= 'Z') it = m_keyByLetter.find(c + ('a' - 'A'));
  return it == m_keyByLetter.end() ? -1 : it->second;
}

bool KeyboardLayout::hasKey(unsigned c) const {
  return keyOf(c) >= 0;
}

// Collects the codes for c: the typed letter, its key's other letters, its
// "also" letters, then the letters of touching keys in the order the header
// promises.
std::vector<int> KeyboardLayout::alternatives(unsigned c, bool withNeighbours) const {
  std::vector<int> out;
  out.push_back(static_cast<int>(c));
  int k = keyOf(c);
  std::vector<unsigned> candidates;
  if (k >= 0) candidates = m_keys[k].letters;
  std::map<unsigned, std::vector<unsigned>>::const_iterator also = m_alsoByLetter.find(c);
  if (also != m_alsoByLetter.end())
    candidates.insert(candidates.end(), also->second.begin(), also->second.end());
  if (k >= 0 && withNeighbours) {
    for (int t : touching(k))
      candidates.insert(candidates.end(), m_keys[t].letters.begin(), m_keys[t].letters.end());
  }
  for (unsigned letter : candidates) {
    // A typed capital stands for its key's small letter already.
    if (c >= 'A' && c <= 'Z' && letter == c + ('a' - 'A')) continue;
    int code = static_cast<int>(letter);
    if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
  }
  return out;
}

std::vector<int> KeyboardLayout::firstAlternatives(unsigned c, bool withNeighbours) const {
  std::vector<int> out = alternatives(c, withNeighbours);
  if (c < 'A' || c > 'Z') return out;
  std::map<unsigned, std::vector<unsigned>>::const_iterator also =
      m_alsoByLetter.find(c + ('a' - 'A'));
  if (also == m_alsoByLetter.end()) return out;
  if (std::find(also->second.begin(), also->second.end(), c) != also->second.end()) {
    out.insert(out.begin() + 1, static_cast<int>(c));
  }
  return out;
}

// Walks the rows in the order same, above, below, and each row's keys left
// to right, keeping those whose spans touch key k's.
std::vector<int> KeyboardLayout::touching(int k) const {
  std::vector<int> out;
  const Key& key = m_keys[k];
  const int rowOrder[3] = {key.row, key.row - 1, key.row + 1};
  for (int r : rowOrder) {
    for (size_t i = 0; i < m_keys.size(); i++) {
      const Key& other = m_keys[i];
      if (other.row != r || static_cast<int>(i) == k) continue;
      bool touches;
      if (r == key.row) touches = std::abs(other.column - key.column) == 1;
      else touches = std::fabs(other.left - key.left) < 1.0 - 1e-9;
      if (touches) out.push_back(static_cast<int>(i));
    }
  }
  return out;
}

std::vector<unsigned> KeyboardLayout::touchingKeys(unsigned c) const {
  std::vector<unsigned> out;
  int k = keyOf(c);
  if (k < 0) return out;
  for (int t : touching(k)) out.push_back(m_keys[t].letters[0]);
  return out;
}

// Lays the alternatives of each typed letter out as the dictionaries expect.
void KeyboardLayout::typedCodes(const std::vector<unsigned>& typed, int maxAlternatives,
                bool withNeighbours, int filler, std::vector<int>* codes) const {
  codes->assign(typed.size() * static_cast<size_t>(maxAlternatives > 0 ? maxAlternatives : 0),
                filler);
  if (maxAlternatives <= 0) return;
  for (size_t p = 0; p < typed.size(); p++) {
    std::vector<int> alt = p == 0 ? firstAlternatives(typed[p], withNeighbours)
                                  : alternatives(typed[p], withNeighbours);
    for (size_t j = 0; j < alt.size() && j < static_cast<size_t>(maxAlternatives); j++) {
      (*codes)[p * maxAlternatives + j] = alt[j];
    }
  }
}

}  // namespace kestarinconime
