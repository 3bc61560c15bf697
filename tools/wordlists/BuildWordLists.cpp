// SPDX-License-Identifier: Apache-2.0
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
//                            .dtd), Chromium resource packs (.pak) and HTML,
//                            XML or plain text.
//   count ar|en [--keep-case] word counts of the text on standard input,
//                            "word<TAB>count", most frequent first; English
//                            is folded to lower case unless --keep-case.
//   merge ar|en [--drop FILE] [--forms FILE] [--limit N] [--attested FILE]
//         [--general FILE... --general-weight W] [--seen-floor N]
//         [--keep-case [--cased FILE]] COUNTS LIST...
//                            the dictionary compiler's input: every valid word
//                            of the LIST files (one word per line), with its
//                            count mapped to 1..255 on a log scale (1 for a
//                            word the text never shows).  --drop names words
//                            to leave out; --forms adds generated forms
//                            ("form<TAB>stem<TAB>rule" lines, see inflect)
//                            and gives a word the text never shows a count
//                            derived from its stem; --limit caps the number
//                            of words, cutting the generated forms with the
//                            lowest derived counts first.  --attested names
//                            words of a list of frequent words (one a line):
//                            a generated form in it goes before the forms
//                            of no evidence, and a word in it that nothing
//                            else rates gets 2, as if seen once.  --general
//                            gives counts of a second, general text
//                            ("word<TAB>count", any case): a word's
//                            frequency is the larger of its own and W times
//                            the general count's, mapped alike; --general
//                            may be given more than once (film subtitles,
//                            prose), each file mapped on its own scale.
//                            --keep-case (English) keeps capitalised list
//                            words with their capital (I'm, Monday,
//                            London) unless the lists hold the word in
//                            lower case too; a word with other capitals
//                            (USA, iPhone) is lowered; counts are looked
//                            up folded.
//                            --cased FILE ("word<TAB>count" as written,
//                            from count --keep-case) lets a capitalised form
//                            that it shows four times as often as the small
//                            one replace it (I for i).
//                            --seen-floor N (2..128, default 2) maps the
//                            text's counts to N..255 instead of 2..255 and
//                            a derived count of 1 or more to 2..N-1 (its
//                            log over the log of the largest count, spread
//                            over that band), so that every
//                            word the text shows ranks above every form it
//                            never shows; a frequent-list word then gets N
//                            in place of 2.  English
//                            leaves out possessives ('s), words without a
//                            vowel and (--keep-case) capitalised words that
//                            neither the text nor a general text shows.
//   inflect ar               the forms of the words on standard input by the
//                            rules of ArabicForms, "form<TAB>stem<TAB>rule".
//   variants ar              the other spellings of the words on standard
//                            input (ArabicForms::variants), "word<TAB>spelling".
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
#include "tools/TextFile.h"
#include "tools/WordTokenizer.h"
#include "tools/wordlists/ArabicForms.h"

using kestarinconime::ArabicForms;
using kestarinconime::TextFile;
using kestarinconime::WordTokenizer;

namespace {

const size_t kMaxWordLetters = 30;
// How many times as often as its small form a capitalised word must be
// written so to replace it (the capitals at the start of sentences count
// too, so a small word that also opens sentences stays small: may, not May).
const long kCapitalShare = 4;

const char kMergeUsage[] =
    "usage: build-wordlists merge ar|en [--drop FILE] [--forms FILE] [--limit N] [--attested "
    "FILE]\n"
    "         [--general FILE... --general-weight W] [--seen-floor N] [--keep-case [--cased "
    "FILE]]\n"
    "         COUNTS LIST...\n";

enum Language { kArabic, kEnglish };

// Reads the whole file at path into *out; prints a one-line error and returns
// false when it cannot be read.
bool readFile(const char* path, std::string* out) {
  if (TextFile::read(path, out)) return true;
  fprintf(stderr, "build-wordlists: cannot read %s\n", path);
  return false;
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

// Appends the strings of a Chromium resource pack (.pak, format 4 or 5: a
// header, a table of (id, offset) entries with one extra entry that ends the
// last string, then the strings) to *out.  Returns false for a file that is
// not such a pack.
bool readPak(const std::string& data, std::vector<std::string>* out) {
  if (data.size() < 12) return false;
  unsigned version = readU32(data, 0, false);
  size_t count, table;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data());
  if (version == 4) {
    count = readU32(data, 4, false);
    table = 9;
  } else if (version == 5) {
    count = p[8] | (p[9] << 8);
    table = 12;
  } else {
    return false;
  }
  if (count > (data.size() - table) / 6 - 1) return false;
  for (size_t i = 0; i < count; i++) {
    size_t start = readU32(data, table + 6 * i + 2, false);
    size_t end = readU32(data, table + 6 * (i + 1) + 2, false);
    if (start > end || end > data.size()) return false;
    out->push_back(data.substr(start, end - start));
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
        for (const std::string& line : TextFile::splitLines(s)) pieces.push_back(line);
      }
    } else if (endsWith(path, ".pak")) {
      std::vector<std::string> strings;
      if (!readPak(data, &strings)) {
        fprintf(stderr, "build-wordlists: %s: not a resource pack\n", argv[a]);
        return 1;
      }
      for (const std::string& s : strings) {
        for (const std::string& line : TextFile::splitLines(s)) pieces.push_back(line);
      }
    } else if (endsWith(path, ".ftl") || endsWith(path, ".properties") || endsWith(path, ".dtd")) {
      bool dtd = endsWith(path, ".dtd");
      for (const std::string& line : TextFile::splitLines(data)) {
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        if (dtd && line.compare(first, 8, "<!ENTITY") != 0) continue;
        pieces.push_back(mozillaValue(line, dtd));
      }
    } else {
      for (const std::string& line : TextFile::splitLines(data)) pieces.push_back(line);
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
  if (!WordTokenizer::storedForm(token, lang == kArabic, out)) return false;
  size_t letters = 0;
  for (unsigned char byte : *out) letters += (byte & 0xC0) != 0x80;
  if (letters == 0 || letters > kMaxWordLetters) return false;
  if (lang == kEnglish && (out->front() == '\'' || out->back() == '\'')) return false;
  return true;
}

// count: tallies the words of the language on standard input.
// With keepCase (English) a word is tallied as written, capitals kept.
int runCount(Language lang, bool keepCase) {
  std::unordered_map<std::string, long> counts;
  WordTokenizer::Script wanted = lang == kArabic ? WordTokenizer::kArabic : WordTokenizer::kLatin;
  char buffer[65536];
  std::string line;
  std::string word;
  std::string norm;
  while (fgets(buffer, sizeof buffer, stdin) != NULL) {
    line = buffer;
    // The typographic apostrophe of "don’t" is the keyboard's ASCII one.
    for (size_t at = line.find("\xE2\x80\x99"); at != std::string::npos;
         at = line.find("\xE2\x80\x99", at)) {
      line.replace(at, 3, "'");
    }
    WordTokenizer tok(line.data(), line.size());
    WordTokenizer::Script script;
    while (tok.next(&word, &script)) {
      if (script != wanted) continue;
      if (!normalise(word, lang, &norm)) continue;
      if (keepCase) {
        // The token's letters as written: normalise checked that they are
        // ASCII letters and apostrophes.
        norm = word;
      }
      counts[norm]++;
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

// Maps a count to a frequency: 1 for a word never seen, else floor..255 on
// a log scale on which the most frequent word gets 255 and a single
// occurrence floor (2 unless --seen-floor says otherwise).
int frequencyOf(long count, long maxCount, int floor = 2) {
  if (count <= 0) return 1;
  if (maxCount <= 1) return 255;
  double scaled = (255 - floor) * std::log(static_cast<double>(count)) /
                  std::log(static_cast<double>(maxCount));
  int f = floor + static_cast<int>(scaled + 0.5);
  return f > 255 ? 255 : f;
}

// The derived count of a word the text never shows: the largest of
// count(stem) x share(rule) over the forms file's lines for it, where the
// share of a rule is the total count of its forms that the text shows over
// the total count of their stems.
struct DerivedCounts {
  std::unordered_map<std::string, double> byWord;
  std::unordered_map<std::string, double>
      bestShare;  // the largest share of a rule that made the word
  std::unordered_map<std::string, double> shareOfRule;
};

// Reads "form<TAB>stem<TAB>rule" lines and computes the derived counts.
DerivedCounts deriveCounts(const std::string& forms,
                           const std::unordered_map<std::string, long>& counts) {
  struct Line {
    std::string form, stem, rule;
  };
  std::vector<Line> lines;
  for (const std::string& line : TextFile::splitLines(forms)) {
    size_t t1 = line.find('\t');
    size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos) continue;
    lines.push_back(
        Line{line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)});
  }
  auto countOf = [&counts](const std::string& w) {
    auto it = counts.find(w);
    return it == counts.end() ? 0L : it->second;
  };
  std::unordered_map<std::string, std::pair<double, double>> rules;  // forms' counts, stems' counts
  for (const Line& l : lines) {
    long stem = countOf(l.stem);
    if (stem == 0) continue;
    rules[l.rule].first += countOf(l.form);
    rules[l.rule].second += stem;
  }
  DerivedCounts d;
  for (const auto& r : rules)
    d.shareOfRule[r.first] = r.second.second > 0 ? r.second.first / r.second.second : 0;
  for (const Line& l : lines) {
    auto share = d.shareOfRule.find(l.rule);
    double derived = share == d.shareOfRule.end() ? 0 : countOf(l.stem) * share->second;
    double& best = d.byWord[l.form];
    best = std::max(best, derived);
    double& bestShare = d.bestShare[l.form];
    bestShare = std::max(bestShare, share == d.shareOfRule.end() ? 0.0 : share->second);
  }
  return d;
}

// Maps a derived count like frequencyOf maps a count; below 1 it is the floor.
// With a seen floor above 2 the derived counts get 2..seenFloor-1 instead,
// below every count the text shows.
int frequencyOfDerived(double count, long maxCount, int seenFloor) {
  if (count < 1.0) return 1;
  if (maxCount <= 1) return 2;
  int top = seenFloor > 2 ? seenFloor - 1 : 255;
  double scaled = (top - 2) * std::log(count) / std::log(static_cast<double>(maxCount));
  int f = 2 + static_cast<int>(scaled + 0.5);
  return f > top ? top : f;
}

// Whether an English word's only capital is its first letter (I'm, Monday),
// the form a keyboard reaches from small letters at the cost of one nearby
// key; an acronym or a mixed word (USA, iPhone) would cost one a capital.
bool onlyFirstCapital(const std::string& w) {
  for (size_t i = 1; i < w.size(); i++) {
    if (w[i] >= 'A' && w[i] <= 'Z') return false;
  }
  return !w.empty() && w[0] >= 'A' && w[0] <= 'Z';
}

// Whether an English word is a possessive or has no vowel: kept only when
// the text shows it.
bool needsEvidence(const std::string& w) {
  if (w.size() >= 2 && w.compare(w.size() - 2, 2, "'s") == 0) return true;
  return w.find_first_of("aeiouy") == std::string::npos;
}

// merge: the dictionary input for every valid word of the list files and of
// the generated forms, cut to the limit.
int runMerge(Language lang, int argc, char** argv) {
  const char* dropPath = nullptr;
  const char* formsPath = nullptr;
  const char* attestedPath = nullptr;
  std::vector<const char*> generalPaths;
  double generalWeight = 1.0;
  long limit = 0;
  int seenFloor = 2;
  bool keepCase = false;
  const char* casedPath = nullptr;
  while (argc >= 2 && strncmp(argv[0], "--", 2) == 0) {
    if (strcmp(argv[0], "--keep-case") == 0) {
      keepCase = true;
      argc--;
      argv++;
      continue;
    }
    if (strcmp(argv[0], "--drop") == 0) dropPath = argv[1];
    else if (strcmp(argv[0], "--forms") == 0) formsPath = argv[1];
    else if (strcmp(argv[0], "--limit") == 0) limit = atol(argv[1]);
    else if (strcmp(argv[0], "--attested") == 0) attestedPath = argv[1];
    else if (strcmp(argv[0], "--general") == 0) generalPaths.push_back(argv[1]);
    else if (strcmp(argv[0], "--cased") == 0) casedPath = argv[1];
    else if (strcmp(argv[0], "--general-weight") == 0) generalWeight = atof(argv[1]);
    else if (strcmp(argv[0], "--seen-floor") == 0) seenFloor = atoi(argv[1]);
    else break;
    argc -= 2;
    argv += 2;
  }
  if (argc < 2 || !(generalWeight > 0 && generalWeight <= 1) || seenFloor < 2 || seenFloor > 128 ||
      (keepCase && lang != kEnglish) || (casedPath != nullptr && !keepCase)) {
    fprintf(stderr, "%s", kMergeUsage);
    return 2;
  }
  std::string data;
  if (!readFile(argv[0], &data)) return 1;
  std::unordered_map<std::string, long> counts;
  for (const std::string& line : TextFile::splitLines(data)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    counts[line.substr(0, tab)] = atol(line.c_str() + tab + 1);
  }
  std::unordered_set<std::string> dropped;
  if (dropPath != nullptr) {
    if (!readFile(dropPath, &data)) return 1;
    for (const std::string& line : TextFile::splitLines(data))
      dropped.insert(line.substr(0, line.find('\t')));
  }
  std::unordered_set<std::string> attested;
  if (attestedPath != nullptr) {
    if (!readFile(attestedPath, &data)) return 1;
    std::string norm;
    for (const std::string& line : TextFile::splitLines(data)) {
      if (normalise(line, lang, &norm)) attested.insert(norm);
    }
  }
  // The general texts' counts, folded like the text's words (an English
  // entry may be capitalised: "I", "Monday"); each text on its own scale.
  struct General {
    std::unordered_map<std::string, long> counts;
    long max = 0;
  };
  std::vector<General> generals(generalPaths.size());
  for (size_t g = 0; g < generalPaths.size(); g++) {
    if (!readFile(generalPaths[g], &data)) return 1;
    std::string norm;
    for (const std::string& line : TextFile::splitLines(data)) {
      size_t tab = line.find('\t');
      if (tab == std::string::npos || !normalise(line.substr(0, tab), lang, &norm)) continue;
      long& c = generals[g].counts[norm];
      c += atol(line.c_str() + tab + 1);
      generals[g].max = std::max(generals[g].max, c);
    }
  }
  // The largest weighted frequency the general texts give a folded word
  // (0 when none shows it).
  auto generalFrequency = [&generals, generalWeight](const std::string& folded) {
    int best = 0;
    for (const General& g : generals) {
      auto it = g.counts.find(folded);
      if (it == g.counts.end()) continue;
      best = std::max(best, static_cast<int>(generalWeight * frequencyOf(it->second, g.max) + 0.5));
    }
    return best;
  };
  DerivedCounts derived;
  std::vector<std::string> forms;
  if (formsPath != nullptr) {
    if (!readFile(formsPath, &data)) return 1;
    derived = deriveCounts(data, counts);
    for (const auto& f : derived.byWord) forms.push_back(f.first);
    std::sort(forms.begin(), forms.end());
  }
  // Counts are kept folded; with --keep-case a word may be capitalised.
  auto fold = [lang](const std::string& w) {
    std::string f = w;
    if (lang == kEnglish) {
      for (char& c : f) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    return f;
  };
  auto countOf = [&counts, &fold](const std::string& w) {
    auto it = counts.find(fold(w));
    return it == counts.end() ? 0L : it->second;
  };
  std::unordered_set<std::string> words;
  std::string norm;
  size_t rejected = 0, droppedWords = 0, unattested = 0;
  for (int a = 1; a < argc; a++) {
    if (!readFile(argv[a], &data)) return 1;
    for (std::string line : TextFile::splitLines(data)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.empty()) continue;
      // English lists keep proper nouns capitalised: without --keep-case
      // those are left out, the dictionary storing the lower-case
      // vocabulary; with it they stay as written (I'm, Monday).
      bool hasCapital = false;
      for (char c : line) hasCapital |= (c >= 'A' && c <= 'Z');
      if ((lang == kEnglish && hasCapital && !keepCase) || !normalise(line, lang, &norm)) {
        rejected++;
        continue;
      }
      const std::string folded = norm;
      if (hasCapital && onlyFirstCapital(line)) norm = line;
      if (dropped.count(folded) != 0) {
        droppedWords += words.count(norm) == 0;
        continue;
      }
      // Evidence: the text shows the word, or a general text does often
      // enough to raise it above the floor.
      if (lang == kEnglish && (needsEvidence(folded) || hasCapital) && countOf(folded) == 0 &&
          generalFrequency(folded) < 2) {
        unattested += words.count(norm) == 0;
        continue;
      }
      words.insert(norm);
    }
  }
  // A capitalised word whose lower-case form the lists hold too is mostly
  // that word at the start of a sentence (May, Bill): the lower-case one
  // stays, unless the case-kept counts of --cased show the capitalised
  // form kCapitalShare times as often as the small one (I, not i; Arabic,
  // 5 to 1 in the Brown corpus, not arabic).
  std::unordered_map<std::string, long> cased;
  if (casedPath != nullptr) {
    if (!readFile(casedPath, &data)) return 1;
    for (const std::string& line : TextFile::splitLines(data)) {
      size_t tab = line.find('\t');
      if (tab != std::string::npos) cased[line.substr(0, tab)] += atol(line.c_str() + tab + 1);
    }
  }
  auto casedCount = [&cased](const std::string& w) {
    auto it = cased.find(w);
    return it == cased.end() ? 0L : it->second;
  };
  // Of several capitalised forms (ADM, Adm) the one the cased counts show
  // most stays (the first in byte order on a tie).
  size_t capitalsFolded = 0;
  if (keepCase) {
    std::unordered_map<std::string, std::vector<std::string>> capitalised;  // by folded form
    for (const std::string& w : words) {
      if (fold(w) != w) capitalised[fold(w)].push_back(w);
    }
    for (auto& group : capitalised) {
      std::vector<std::string>& forms = group.second;
      std::sort(forms.begin(), forms.end(),
                [&casedCount](const std::string& a, const std::string& b) {
                  return casedCount(a) != casedCount(b) ? casedCount(a) > casedCount(b) : a < b;
                });
      for (size_t k = 1; k < forms.size(); k++) words.erase(forms[k]);
      capitalsFolded += forms.size() - 1;
      const std::string& best = forms[0];
      if (words.count(group.first) == 0) continue;
      capitalsFolded++;
      if (casedCount(best) >= kCapitalShare * std::max(1L, casedCount(group.first)))
        words.erase(group.first);
      else words.erase(best);
    }
  }
  size_t listed = words.size();
  // Generated forms: those the text shows first, then by derived count
  // (of 1 or more), then the forms the frequent-word list names (with a
  // seen floor above 2 these go before the derived ones), then by a
  // derived count below 1, then (for forms of stems the text never shows)
  // by the share of the commonest rule that made them, then in byte order.
  struct Candidate {
    double rank;
    bool attested;
    double below;  // a derived count below 1
    double share;
    std::string word;
  };
  std::vector<Candidate> extra;
  for (const std::string& f : forms) {
    if (words.count(f) != 0 || dropped.count(f) != 0 || !normalise(f, lang, &norm) || norm != f)
      continue;
    long c = countOf(f);
    double d = derived.byWord[f];
    // A derived count below 1 maps to the floor, so the frequent-word list
    // goes before it; among the rest it still orders as before.
    bool below = c == 0 && d < 1.0;
    bool named = attested.count(f) != 0;
    // A seen floor above 2 rates a named form above the derived ones, so it
    // is kept before them too.
    double rank = c > 0 ? 1e18 + c : (named && seenFloor > 2 ? 1e17 : (below ? 0.0 : d));
    extra.push_back(Candidate{rank, named, below ? d : 0.0, derived.bestShare[f], f});
  }
  std::sort(extra.begin(), extra.end(), [](const Candidate& a, const Candidate& b) {
    if (a.rank != b.rank) return a.rank > b.rank;
    if (a.attested != b.attested) return a.attested;
    if (a.below != b.below) return a.below > b.below;
    if (a.share != b.share) return a.share > b.share;
    return a.word < b.word;
  });
  size_t room =
      limit > 0 && static_cast<size_t>(limit) > listed ? static_cast<size_t>(limit) - listed : 0;
  if (limit <= 0) room = extra.size();
  size_t added = std::min(room, extra.size());
  for (size_t i = 0; i < added; i++) words.insert(extra[i].word);

  long maxCount = 0;
  for (const std::string& w : words) maxCount = std::max(maxCount, countOf(w));
  std::vector<std::pair<int, std::string>> out;
  size_t seen = 0, fromStem = 0, fromGeneral = 0, fromAttested = 0, capitals = 0;
  for (const std::string& w : words) {
    long c = countOf(w);
    int frequency;
    if (c > 0) {
      seen++;
      frequency = frequencyOf(c, maxCount, seenFloor);
    } else {
      auto d = derived.byWord.find(w);
      frequency =
          d == derived.byWord.end() ? 1 : frequencyOfDerived(d->second, maxCount, seenFloor);
      fromStem += frequency > 1;
    }
    int weighted = generalFrequency(fold(w));
    fromGeneral += weighted > frequency;
    frequency = std::max(frequency, weighted);
    capitals += fold(w) != w;
    if (c == 0 && frequency < seenFloor && attested.count(w) != 0) {
      frequency = seenFloor;
      fromAttested++;
    }
    out.push_back(std::make_pair(frequency, w));
  }
  typedef std::pair<int, std::string> Rated;
  std::sort(out.begin(), out.end(), [](const Rated& a, const Rated& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  fprintf(stderr, "build-wordlists: %zu words (%zu seen in the text, %zu list lines left out)\n",
          out.size(), seen, rejected);
  if (keepCase) {
    fprintf(
        stderr,
        "build-wordlists: %zu words kept with their capitals, %zu left to their lower-case form\n",
        capitals, capitalsFolded);
  }
  if (!generalPaths.empty() || attestedPath != nullptr) {
    fprintf(stderr,
            "build-wordlists: %zu words rated higher by the general counts, %zu raised to %d as "
            "frequent words\n",
            fromGeneral, fromAttested, seenFloor);
  }
  if (dropPath != nullptr || formsPath != nullptr || unattested > 0) {
    fprintf(stderr,
            "build-wordlists: %zu dropped as misspellings, %zu left out unattested, %zu generated "
            "forms "
            "added of %zu, %zu unseen words with a frequency from their stem\n",
            droppedWords, unattested, added, extra.size(), fromStem);
  }
  for (const auto& e : out) printf("%s\t%d\n", e.second.c_str(), e.first);
  return 0;
}

// Reads the words of standard input, one a line, as code points.
std::vector<std::u32string> readWords() {
  std::vector<std::u32string> words;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, stdin) != NULL) {
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    std::u32string w;
    size_t pos = 0;
    while (pos < line.size())
      w.push_back(kestarinconime::decodeUtf8(line.data(), line.size(), &pos));
    if (!w.empty()) words.push_back(w);
  }
  return words;
}

std::string toUtf8(const std::u32string& w) {
  std::string out;
  for (char32_t c : w) kestarinconime::appendUtf8(c, &out);
  return out;
}

// inflect: every generated form of every word of standard input.
int runInflect() {
  std::vector<ArabicForms::Form> forms;
  for (const std::u32string& stem : readWords()) {
    forms.clear();
    ArabicForms::inflect(stem, &forms);
    std::string s = toUtf8(stem);
    for (const ArabicForms::Form& f : forms)
      printf("%s\t%s\t%s\n", toUtf8(f.word).c_str(), s.c_str(), f.rule.c_str());
  }
  return 0;
}

// variants: every other spelling of every word of standard input.
int runVariants() {
  std::vector<std::u32string> spellings;
  for (const std::u32string& word : readWords()) {
    spellings.clear();
    ArabicForms::variants(word, &spellings);
    std::string w = toUtf8(word);
    for (const std::u32string& v : spellings) printf("%s\t%s\n", w.c_str(), toUtf8(v).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (strcmp(argv[2], "ar") != 0 && strcmp(argv[2], "en") != 0)) {
    fprintf(stderr,
        "usage: build-wordlists extract ar|en FILE...\n"
        "       build-wordlists count ar|en [--keep-case] < TEXT\n"
        "       %s"
        "       build-wordlists inflect ar < WORDS\n"
        "       build-wordlists variants ar < WORDS\n",
        kMergeUsage + strlen("usage: "));
    return 2;
  }
  Language lang = strcmp(argv[2], "ar") == 0 ? kArabic : kEnglish;
  if (strcmp(argv[1], "extract") == 0) return runExtract(lang, argc - 3, argv + 3);
  if (strcmp(argv[1], "count") == 0) {
    bool keepCase = argc == 4 && strcmp(argv[3], "--keep-case") == 0 && lang == kEnglish;
    if (argc > 3 && !keepCase) {
      fprintf(stderr, "usage: build-wordlists count ar|en [--keep-case] < TEXT\n");
      return 2;
    }
    return runCount(lang, keepCase);
  }
  if (strcmp(argv[1], "merge") == 0) return runMerge(lang, argc - 3, argv + 3);
  if (strcmp(argv[1], "inflect") == 0 && lang == kArabic) return runInflect();
  if (strcmp(argv[1], "variants") == 0 && lang == kArabic) return runVariants();
  fprintf(stderr, "build-wordlists: unknown command %s\n", argv[1]);
  return 2;
}
