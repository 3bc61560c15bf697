// BuildWordLists: the helper behind tools/make-wordlists.sh.
//
// Turns the unpacked source packages into the shipped word lists in three
// steps, each a subcommand that reads files and writes standard output:
//
//   extract ar|en FILE...    running text of one language, one cleaned line
//                            per translated string or paragraph, duplicates
//                            dropped.  Reads gettext catalogues (.mo: the
//                            translation for ar, the English original for
//                            en), Mozilla string files (.ftl, .properties,
//                            .dtd) and HTML or plain text.
//   count ar|en              word counts of the text on standard input,
//                            "word<TAB>count", most frequent first.
//   merge ar|en COUNTS LIST...
//                            the dictionary compiler's input: every valid word
//                            of the LIST files (one word per line), with its
//                            count mapped to 1..255 on a log scale (1 for a
//                            word the text never shows).
//
// Arabic words are the 37 mapped letters after the diacritics and the tatweel
// are dropped; English words are lower-case ASCII letters with inner
// apostrophes (other Latin letters would collide with the Windows-1256 bytes
// of the Arabic letters inside a dictionary image).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "text/Utf8.h"
#include "tools/WordTokenizer.h"

using kestarinconime::WordTokenizer;

namespace {

const size_t kMaxWordLetters = 30;

enum Language { kArabic, kEnglish };

// Reads the whole file at path into *out; prints a one-line error and returns
// false when it cannot be read.
bool readFile(const char* path, std::string* out) {
  FILE* f = fopen(path, "rb");
  if (f == NULL) {
    fprintf(stderr, "build-wordlists: cannot open %s\n", path);
    return false;
  }
  out->clear();
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  bool ok = !ferror(f);
  fclose(f);
  if (!ok) fprintf(stderr, "build-wordlists: cannot read %s\n", path);
  return ok;
}

bool endsWith(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Reads a 32-bit value of a gettext catalogue in the catalogue's byte order.
unsigned readU32(const std::string& data, size_t offset, bool swapped) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + offset;
  if (swapped) return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24);
}

// Appends the strings of a gettext catalogue to *out: the original texts
// (context removed) when originals is true, else the translations; each
// plural form is a string of its own.  Returns false for a file that is not a
// well-formed catalogue.
bool readCatalogue(const std::string& data, bool originals, std::vector<std::string>* out) {
  if (data.size() < 28) return false;
  unsigned magic = readU32(data, 0, false);
  bool swapped;
  if (magic == 0x950412deu) swapped = false;
  else if (magic == 0xde120495u) swapped = true;
  else return false;
  unsigned count = readU32(data, 8, swapped);
  unsigned table = readU32(data, originals ? 12 : 16, swapped);
  if (table > data.size() || count > (data.size() - table) / 8) return false;
  for (unsigned i = 0; i < count; i++) {
    unsigned len = readU32(data, table + 8 * i, swapped);
    unsigned off = readU32(data, table + 8 * i + 4, swapped);
    if (off > data.size() || len > data.size() - off) return false;
    std::string s = data.substr(off, len);
    if (originals) {
      size_t eot = s.find('\004');
      if (eot != std::string::npos) s.erase(0, eot + 1);
    }
    size_t start = 0;
    while (start <= s.size()) {
      size_t nul = s.find('\0', start);
      if (nul == std::string::npos) nul = s.size();
      out->push_back(s.substr(start, nul - start));
      start = nul + 1;
    }
  }
  return true;
}

// Removes the markup of user-interface strings so that what stays reads as
// text: tags, {placeables}, printf and Python format specifiers, HTML
// entities, and the accelerator markers _ ~ &.
std::string cleanMarkup(const std::string& in) {
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    char c = in[i];
    if (c == '<' || c == '{') {
      size_t close = in.find(c == '<' ? '>' : '}', i);
      if (close != std::string::npos) {
        out.push_back(' ');
        i = close + 1;
        continue;
      }
    }
    if (c == '%') {
      size_t j = i + 1;
      if (j < in.size() && in[j] == '(') {
        size_t close = in.find(')', j);
        if (close != std::string::npos) j = close + 1;
      }
      while (j < in.size() && strchr("0123456789.$-+#lhz", in[j]) != NULL) j++;
      if (j < in.size() && strchr("sdiufFxXcSpgeE@", in[j]) != NULL) {
        out.push_back(' ');
        i = j + 1;
        continue;
      }
    }
    if (c == '&') {
      // An entity: "&amp;", "&#1234;", "&brandShortName;".
      size_t semi = in.find(';', i);
      if (semi != std::string::npos && semi > i + 1 && semi - i <= 40) {
        bool entity = true;
        for (size_t k = i + 1; k < semi; k++) {
          char e = in[k];
          if (!((e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z') || (e >= '0' && e <= '9') ||
                e == '#' || e == '.' || e == '-' || e == '_')) {
            entity = false;
          }
        }
        if (entity) {
          out.push_back(' ');
          i = semi + 1;
          continue;
        }
      }
      i++;
      continue;
    }
    if (c == '_' || c == '~' || c == '\\') {
      if (c == '\\' && i + 1 < in.size() && in[i + 1] == 'n') {
        out.push_back(' ');
        i += 2;
        continue;
      }
      i++;
      continue;
    }
    out.push_back(c);
    i++;
  }
  // Collapse white space.
  std::string squeezed;
  bool space = true;
  for (char c : out) {
    bool isSpace = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (isSpace) {
      if (!space) squeezed.push_back(' ');
      space = true;
    } else {
      squeezed.push_back(c);
      space = false;
    }
  }
  while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
  return squeezed;
}

// Number of words of the language's script in text.
int countWords(const std::string& text, Language lang) {
  WordTokenizer tok(text.data(), text.size());
  std::string word;
  WordTokenizer::Script script;
  int n = 0;
  WordTokenizer::Script wanted = lang == kArabic ? WordTokenizer::kArabic : WordTokenizer::kLatin;
  while (tok.next(&word, &script)) {
    if (script == wanted) n++;
  }
  return n;
}

// Cuts the string value out of one line of a Mozilla string file: the text
// after "=" in .ftl and .properties files, the quoted text of a .dtd entity.
std::string mozillaValue(const std::string& line, bool dtd) {
  if (dtd) {
    size_t open = line.find('"');
    size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open) return std::string();
    return line.substr(open + 1, close - open - 1);
  }
  size_t eq = line.find('=');
  if (eq == std::string::npos) return line;  // an .ftl continuation line
  return line.substr(eq + 1);
}

// Splits text into lines at line feeds.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// extract: prints the cleaned running text of the files, one string or
// paragraph a line, each line once, keeping lines of two words or more.
int runExtract(Language lang, int argc, char** argv) {
  std::unordered_set<std::string> seen;
  for (int a = 0; a < argc; a++) {
    std::string path = argv[a];
    std::string data;
    if (!readFile(argv[a], &data)) return 1;
    std::vector<std::string> pieces;
    if (endsWith(path, ".mo")) {
      std::vector<std::string> strings;
      if (!readCatalogue(data, lang == kEnglish, &strings)) {
        fprintf(stderr, "build-wordlists: %s: not a gettext catalogue\n", argv[a]);
        return 1;
      }
      for (const std::string& s : strings) {
        for (const std::string& line : splitLines(s)) pieces.push_back(line);
      }
    } else if (endsWith(path, ".ftl") || endsWith(path, ".properties") || endsWith(path, ".dtd")) {
      bool dtd = endsWith(path, ".dtd");
      for (const std::string& line : splitLines(data)) {
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        if (dtd && line.compare(first, 8, "<!ENTITY") != 0) continue;
        pieces.push_back(mozillaValue(line, dtd));
      }
    } else {
      for (const std::string& line : splitLines(data)) pieces.push_back(line);
    }
    for (const std::string& piece : pieces) {
      std::string text = cleanMarkup(piece);
      if (countWords(text, lang) < 2) continue;
      if (!seen.insert(text).second) continue;
      printf("%s\n", text.c_str());
    }
  }
  return 0;
}

// Normalises a token of the language into the form the lists store: Arabic
// loses its tatweels, English is lowered (ASCII).  Returns false for a token
// that is not a storable word: empty, too long, or with other letters.
bool normalise(const std::string& token, Language lang, std::string* out) {
  out->clear();
  size_t pos = 0;
  size_t letters = 0;
  while (pos < token.size()) {
    unsigned c = kestarinconime::decodeUtf8(token.data(), token.size(), &pos);
    if (lang == kArabic) {
      if (WordTokenizer::isDiacritic(c) || c == 0x0640) continue;
      if (WordTokenizer::scriptOf(c) != WordTokenizer::kArabic) return false;
      kestarinconime::appendUtf8(c, out);
    } else {
      if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
      if (!((c >= 'a' && c <= 'z') || c == '\'')) return false;
      out->push_back(static_cast<char>(c));
    }
    letters++;
  }
  if (letters == 0 || letters > kMaxWordLetters) return false;
  if (lang == kEnglish && (out->front() == '\'' || out->back() == '\'')) return false;
  return true;
}

// count: tallies the words of the language on standard input.
int runCount(Language lang) {
  std::unordered_map<std::string, long> counts;
  WordTokenizer::Script wanted = lang == kArabic ? WordTokenizer::kArabic : WordTokenizer::kLatin;
  char buffer[65536];
  std::string line;
  std::string word;
  std::string norm;
  while (fgets(buffer, sizeof buffer, stdin) != NULL) {
    line = buffer;
    WordTokenizer tok(line.data(), line.size());
    WordTokenizer::Script script;
    while (tok.next(&word, &script)) {
      if (script != wanted) continue;
      if (normalise(word, lang, &norm)) counts[norm]++;
    }
  }
  std::vector<std::pair<std::string, long>> sorted(counts.begin(), counts.end());
  // Most frequent first; ties in byte order, so that the output is stable.
  typedef std::pair<std::string, long> Counted;
  std::sort(sorted.begin(), sorted.end(), [](const Counted& a, const Counted& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  for (const auto& e : sorted) printf("%s\t%ld\n", e.first.c_str(), e.second);
  return 0;
}

// Maps a count to a frequency: 1 for a word never seen, else 2..255 on a
// log scale on which the most frequent word gets 255 and a single
// occurrence 2.
int frequencyOf(long count, long maxCount) {
  if (count <= 0) return 1;
  if (maxCount <= 1) return 255;
  double scaled = 253.0 * std::log(static_cast<double>(count)) / std::log(static_cast<double>(maxCount));
  int f = 2 + static_cast<int>(scaled + 0.5);
  return f > 255 ? 255 : f;
}

// merge: the dictionary input for every valid word of the list files.
int runMerge(Language lang, int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: build-wordlists merge ar|en COUNTS LIST...\n");
    return 2;
  }
  std::string data;
  if (!readFile(argv[0], &data)) return 1;
  std::unordered_map<std::string, long> counts;
  for (const std::string& line : splitLines(data)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    counts[line.substr(0, tab)] = atol(line.c_str() + tab + 1);
  }
  std::unordered_set<std::string> words;
  std::string norm;
  size_t rejected = 0;
  for (int a = 1; a < argc; a++) {
    if (!readFile(argv[a], &data)) return 1;
    for (std::string line : splitLines(data)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.empty()) continue;
      // English lists keep proper nouns capitalised: those are left out,
      // the dictionary stores the lower-case vocabulary.
      bool hasCapital = false;
      for (char c : line) hasCapital |= (c >= 'A' && c <= 'Z');
      if ((lang == kEnglish && hasCapital) || !normalise(line, lang, &norm)) {
        rejected++;
        continue;
      }
      words.insert(norm);
    }
  }
  long maxCount = 0;
  for (const std::string& w : words) {
    auto it = counts.find(w);
    if (it != counts.end()) maxCount = std::max(maxCount, it->second);
  }
  std::vector<std::pair<int, std::string>> out;
  size_t seen = 0;
  for (const std::string& w : words) {
    auto it = counts.find(w);
    long c = it == counts.end() ? 0 : it->second;
    if (c > 0) seen++;
    out.push_back(std::make_pair(frequencyOf(c, maxCount), w));
  }
  typedef std::pair<int, std::string> Rated;
  std::sort(out.begin(), out.end(), [](const Rated& a, const Rated& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  fprintf(stderr, "build-wordlists: %zu words (%zu seen in the text, %zu list lines left out)\n",
          out.size(), seen, rejected);
  for (const auto& e : out) printf("%s\t%d\n", e.second.c_str(), e.first);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (strcmp(argv[2], "ar") != 0 && strcmp(argv[2], "en") != 0)) {
    fprintf(stderr,
        "usage: build-wordlists extract ar|en FILE...\n"
        "       build-wordlists count ar|en < TEXT\n"
        "       build-wordlists merge ar|en COUNTS LIST...\n");
    return 2;
  }
  Language lang = strcmp(argv[2], "ar") == 0 ? kArabic : kEnglish;
  if (strcmp(argv[1], "extract") == 0) return runExtract(lang, argc - 3, argv + 3);
  if (strcmp(argv[1], "count") == 0) return runCount(lang);
  if (strcmp(argv[1], "merge") == 0) return runMerge(lang, argc - 3, argv + 3);
  fprintf(stderr, "build-wordlists: unknown command %s\n", argv[1]);
  return 2;
}
