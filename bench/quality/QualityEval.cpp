// SPDX-License-Identifier: Apache-2.0
// kestarin_quality_eval: how often the suggestion search offers the word a user meant,
// measured on held-out text with simulated typing errors, optionally beside
// hunspell on the same noisy words. bench/quality/run.sh runs it on the
// bundled dictionaries; docs/quality.md explains the method and the figures.
//
// Usage: kestarin_quality_eval --dict IMAGE --layout LAYOUT --text HELDOUT --lang ar|en
//                     [--train TEXT] [--list WORDS.tsv] [--words N] [--seed N]
//                     [--rate R] [--hunspell AFF DIC] [--misses FILE]
//
// For every sampled word of the held-out text (words of two letters or more,
// Arabic without its marks, English lowered; held-out lines that also occur
// in the --train text are left out first) it types the word five ways:
//   substitution  each letter, with probability R (default 0.1), replaced by
//                 the letter of a key touching its key (the layout model of
//                 the tool)
//   omission      one letter left out (words of three letters or more)
//   doubled       one letter typed twice
//   swapped       two neighbouring different letters exchanged
//   insertion     one random letter too many (a letter of the keyboard that
//                 the tested words use, at a random place)
// and asks the search (nearby keys on, multipliers 2 and 2 as the keyboard
// uses them) for five suggestions, and the correction search
// (CorrectionSearch) for five as well. A noisy word equal to the word (no error
// drawn) counts as found at rank 1 when the dictionary holds it: the
// keyboard shows the word as typed, the search leaves it out. Completion
// asks for three suggestions after the first 2, 3 and 4 letters typed
// correctly, for the words longer than that. With --hunspell the same noisy
// words go to hunspell: a word it accepts is its own only candidate, else
// its suggestions (marks dropped) in order. Times are per call, measured
// with the steady clock around the search or the hunspell calls alone.
// --misses writes every top-3 miss of the search, one per line: the error
// kind (or "complete-N", or "corrections-KIND" for the correction search), the word, what was
// typed, whether the dictionary holds the word, its list frequency (0 when the list lacks it) and
// the candidates the search gave, tab-separated, for finding what to mend.
//
// Prints a markdown report on standard output, ending in one line per
// error kind: "top3 LANG KIND search=X corrections=Y hunspell=Z" (percent;
// hunspell only with --hunspell) and "time LANG KIND search=.. ms
// corrections=.. ms (median .. ms, p99 .. ms) hunspell=.. ms", the means
// per call and, for the correction search, the median and 99th percentile. Exit code 0, 1 when a
// file cannot be read, 2 on bad usage.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#ifdef KESTARIN_HAVE_HUNSPELL
#include <hunspell/hunspell.hxx>
#endif

#include "correction/CorrectionSearch.h"
#include "dictionary/StaticWordDictionary.h"
#include "text/UnicodeHelper.h"
#include "text/Utf8.h"
#include "tools/KeyboardLayout.h"
#include "tools/TextFile.h"
#include "tools/WordTokenizer.h"

namespace {

using kestarinconime::TextFile;
using kestarinconime::WordTokenizer;
typedef std::vector<unsigned short> Units;
typedef std::chrono::steady_clock Clock;

const int kMaxWordLength = 48;
const int kMultiplier = 2;

enum ErrorKind { kSubstitution, kOmission, kDoubled, kSwapped, kInsertion, kErrorKinds };
const char* const kErrorNames[kErrorKinds] = {"substitution", "omission", "doubled", "swapped",
                                              "insertion"};

// The stored form of a token: Arabic without marks and tatweels, English
// lowered; false for a token with letters the list would not hold.
bool normalise(const std::string& token, bool arabic, std::string* out) {
  return WordTokenizer::storedForm(token, arabic, out) && !out->empty();
}

Units toUnits(const std::string& s) {
  Units u;
  kestarinconime::utf8ToUtf16(s.data(), s.size(), &u);
  return u;
}

// A count of found words out of a number of tries.
struct Tally {
  long found = 0;
  long tries = 0;
  std::string percent() const {
    char text[32];
    snprintf(text, sizeof text, "%.1f%%", tries > 0 ? 100.0 * found / tries : 0.0);
    return text;
  }
};

// The figures of one error kind, for the search or for hunspell.
struct KindFigures {
  Tally top[3];  // top-1, top-3, top-5
  long missesNotInDictionary = 0;  // top-3 misses whose word the dictionary lacks
  long changed = 0;                // noisy words that differ from the word
  double seconds = 0;              // time in the calls
  long calls = 0;
  std::vector<double> each;        // the time of every call
  // The time of the call at fraction q of the sorted calls (0.5 the median).
  double quantile(double q) const {
    if (each.empty()) return 0;
    std::vector<double> sorted = each;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
  }
};

// The search over one image, typed codes built from the layout.
class Search {
 public:
  Search(std::string* image, const kestarinconime::KeyboardLayout& layout)
      : m_dictionary(&(*image)[0], kMultiplier, kMultiplier, static_cast<int>(image->size())),
        m_layout(layout) {}

  // Whether word is stored (compared in the dictionary's alphabet), as it
  // is or, for a lowered English word, with its first letter raised (the
  // list keeps I'm and Monday with their capitals).
  bool holds(const Units& word) {
    Units w = word;
    m_helper.ConvertUnicodeTo1256_2B(w.data(), static_cast<int>(w.size()));
    if (m_dictionary.isValidWord(w.data(), static_cast<int>(w.size()))) return true;
    if (w.empty() || w[0] < 'a' || w[0] > 'z') return false;
    w[0] = static_cast<unsigned short>(w[0] - ('a' - 'A'));
    return m_dictionary.isValidWord(w.data(), static_cast<int>(w.size()));
  }

  // Up to maxWords suggestions for typed, with the nearby keys, from the
  // dictionary's search or (corrections) the correction search; adds the
  // time of the search call to *seconds.
  std::vector<Units> suggest(const Units& typed, int maxWords, double* seconds,
                             bool corrections = false) {
    std::vector<unsigned> letters(typed.begin(), typed.end());
    size_t width = 1;
    for (unsigned c : letters)
      width = std::max(width, m_layout.firstAlternatives(c, true).size() + 1);
    std::vector<int> codes;
    m_layout.typedCodes(letters, static_cast<int>(width), true, 0, &codes);
    codes.push_back(0);
    std::vector<unsigned short> out(static_cast<size_t>(maxWords) * kMaxWordLength);
    std::vector<int> scores(maxWords);
    Clock::time_point start = Clock::now();
    int count;
    if (corrections) {
      kestarinconime::CorrectionSearch search(&m_dictionary);
      count = search.getCorrections(codes.data(), static_cast<int>(typed.size()), out.data(),
                                    scores.data(), nullptr, kMaxWordLength, maxWords,
                                    static_cast<int>(width));
    } else {
      count = m_dictionary.getSuggestions(codes.data(), static_cast<int>(typed.size()), out.data(),
                                          scores.data(), kMaxWordLength, maxWords,
                                          static_cast<int>(width));
    }
    *seconds += std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<Units> words;
    for (int k = 0; k < count; k++) {
      const unsigned short* slot = &out[static_cast<size_t>(k) * kMaxWordLength];
      int length = 0;
      while (length < kMaxWordLength && slot[length] != 0) length++;
      words.push_back(Units(slot, slot + length));
    }
    return words;
  }

 private:
  kestarinconime::StaticWordDictionary m_dictionary;
  const kestarinconime::KeyboardLayout& m_layout;
  kestarinconime::UnicodeHelper m_helper;
};

// The noisy form of word for one error kind; the random draws come from rng,
// an inserted letter from letters.
Units makeNoise(ErrorKind kind, const Units& word, double rate,
                const kestarinconime::KeyboardLayout& layout, const Units& letters,
                std::mt19937* rng) {
  Units noisy = word;
  std::uniform_real_distribution<double> coin(0.0, 1.0);
  if (kind == kSubstitution) {
    for (size_t i = 0; i < noisy.size(); i++) {
      if (coin(*rng) >= rate) continue;
      std::vector<unsigned> near = layout.touchingKeys(noisy[i]);
      if (near.empty()) continue;
      noisy[i] = static_cast<unsigned short>(
          near[std::uniform_int_distribution<size_t>(0, near.size() - 1)(*rng)]);
    }
    return noisy;
  }
  if (kind == kInsertion) {
    size_t at = std::uniform_int_distribution<size_t>(0, noisy.size())(*rng);
    unsigned short letter =
        letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(*rng)];
    noisy.insert(noisy.begin() + static_cast<long>(at), letter);
    return noisy;
  }
  size_t at = std::uniform_int_distribution<size_t>(0, noisy.size() - 1)(*rng);
  if (kind == kOmission) {
    noisy.erase(noisy.begin() + static_cast<long>(at));
  } else if (kind == kDoubled) {
    noisy.insert(noisy.begin() + static_cast<long>(at), noisy[at]);
  } else {
    // The first pair of different neighbours from a random place on.
    for (size_t k = 0; k + 1 < noisy.size(); k++) {
      size_t i = (at + k) % (noisy.size() - 1);
      if (noisy[i] != noisy[i + 1]) {
        std::swap(noisy[i], noisy[i + 1]);
        break;
      }
    }
  }
  return noisy;
}

// Where word stands in candidates (0-based), or -1. The held-out words are
// lowered, so Latin letters compare without their case (I'm is i'm).
int rankOf(const std::vector<Units>& candidates, const Units& word) {
  for (size_t i = 0; i < candidates.size(); i++) {
    const Units& c = candidates[i];
    if (c.size() != word.size()) continue;
    size_t k = 0;
    while (k < c.size() && (c[k] >= 'A' && c[k] <= 'Z' ? c[k] + ('a' - 'A') : c[k]) == word[k]) k++;
    if (k == c.size()) return static_cast<int>(i);
  }
  return -1;
}

void count(KindFigures* figures, int rank, bool inDictionary) {
  const int limits[3] = {1, 3, 5};
  for (int k = 0; k < 3; k++) {
    figures->top[k].tries++;
    if (rank >= 0 && rank < limits[k]) figures->top[k].found++;
  }
  if ((rank < 0 || rank >= 3) && !inDictionary) figures->missesNotInDictionary++;
}

struct Options {
  const char* dict = nullptr;
  const char* layout = nullptr;
  const char* text = nullptr;
  const char* train = nullptr;
  const char* list = nullptr;
  const char* aff = nullptr;
  const char* dic = nullptr;
  const char* misses = nullptr;
  bool arabic = true;
  long words = 3000;
  unsigned seed = 17;
  double rate = 0.1;
};

int usage(const char* problem) {
  fprintf(stderr,
          "kestarin_quality_eval: %s\n"
          "usage: kestarin_quality_eval --dict IMAGE --layout LAYOUT --text HELDOUT --lang ar|en\n"
          "         [--train TEXT] [--list WORDS.tsv] [--words N] [--seed N] [--rate R]\n"
          "         [--hunspell AFF DIC] [--misses FILE]\n",
          problem);
  return 2;
}

// Parses the arguments; returns 0, or the exit code of a usage error.
int parseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--hunspell") {
      if (i + 2 >= argc) return usage("--hunspell needs AFF and DIC");
      o->aff = argv[++i];
      o->dic = argv[++i];
      continue;
    }
    if (!hasValue) return usage((a + " needs a value").c_str());
    const char* v = argv[++i];
    if (a == "--dict") o->dict = v;
    else if (a == "--layout") o->layout = v;
    else if (a == "--text") o->text = v;
    else if (a == "--train") o->train = v;
    else if (a == "--list") o->list = v;
    else if (a == "--lang") {
      if (strcmp(v, "ar") != 0 && strcmp(v, "en") != 0) return usage("--lang is ar or en");
      o->arabic = strcmp(v, "ar") == 0;
    } else if (a == "--words") o->words = atol(v);
    else if (a == "--seed") o->seed = static_cast<unsigned>(atol(v));
    else if (a == "--rate") o->rate = atof(v);
    else if (a == "--misses") o->misses = v;
    else return usage(("unknown option " + a).c_str());
  }
  if (o->dict == nullptr || o->layout == nullptr || o->text == nullptr) {
    return usage("--dict, --layout and --text are needed");
  }
  if (o->words < 1) return usage("--words must be at least 1");
  if (!(o->rate >= 0 && o->rate <= 1)) return usage("--rate lies between 0 and 1");
#ifndef KESTARIN_HAVE_HUNSPELL
  if (o->aff != nullptr) return usage("built without hunspell (install libhunspell-dev)");
#endif
  return 0;
}

std::string perWord(double seconds, long calls) {
  char text[32];
  snprintf(text, sizeof text, "%.3f ms", calls > 0 ? 1000.0 * seconds / calls : 0.0);
  return text;
}

// One line of the --misses file.
void writeMiss(FILE* out, const std::string& kind, const Units& word, const Units& typed, bool held,
               int frequency, const std::vector<Units>& candidates) {
  std::string w, t, c;
  kestarinconime::utf16ToUtf8(word.data(), static_cast<int>(word.size()), &w);
  kestarinconime::utf16ToUtf8(typed.data(), static_cast<int>(typed.size()), &t);
  fprintf(out, "%s\t%s\t%s\t%s\t%d", kind.c_str(), w.c_str(), t.c_str(), held ? "held" : "absent",
          frequency);
  for (size_t i = 0; i < candidates.size() && i < 3; i++) {
    c.clear();
    kestarinconime::utf16ToUtf8(candidates[i].data(), static_cast<int>(candidates[i].size()), &c);
    fprintf(out, "\t%s", c.c_str());
  }
  fprintf(out, "\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int bad = parseOptions(argc, argv, &o);
  if (bad != 0) return bad;

  std::string image, layoutText, text, train, list;
  kestarinconime::KeyboardLayout layout;
  std::string error;
  if (!TextFile::read(o.dict, &image) || image.empty())
    return fprintf(stderr, "kestarin_quality_eval: cannot read %s\n", o.dict), 1;
  if (!layout.load(o.layout, &error))
    return fprintf(stderr, "kestarin_quality_eval: %s\n", error.c_str()), 1;
  if (!TextFile::read(o.text, &text))
    return fprintf(stderr, "kestarin_quality_eval: cannot read %s\n", o.text), 1;
  if (o.train != nullptr && !TextFile::read(o.train, &train)) {
    return fprintf(stderr, "kestarin_quality_eval: cannot read %s\n", o.train), 1;
  }
  if (o.list != nullptr && !TextFile::read(o.list, &list))
    return fprintf(stderr, "kestarin_quality_eval: cannot read %s\n", o.list), 1;

  // The held-out words, lines shared with the training text left out.
  std::unordered_set<std::string> trainLines;
  for (const std::string& line : TextFile::splitLines(train)) trainLines.insert(line);
  std::vector<std::string> tokens;
  long lines = 0, sharedLines = 0;
  WordTokenizer::Script wanted = o.arabic ? WordTokenizer::kArabic : WordTokenizer::kLatin;
  for (std::string line : TextFile::splitLines(text)) {
    lines++;
    // The typographic apostrophe of "don’t" is the keyboard's ASCII one.
    for (size_t at = line.find("\xE2\x80\x99"); at != std::string::npos;
         at = line.find("\xE2\x80\x99", at)) {
      line.replace(at, 3, "'");
    }
    if (trainLines.count(line) != 0) {
      sharedLines++;
      continue;
    }
    WordTokenizer tok(line.data(), line.size());
    std::string word, norm;
    WordTokenizer::Script script;
    while (tok.next(&word, &script)) {
      if (script != wanted || !normalise(word, o.arabic, &norm)) continue;
      if (toUnits(norm).size() >= 2 && toUnits(norm).size() < static_cast<size_t>(kMaxWordLength)) {
        tokens.push_back(norm);
      }
    }
  }
  if (tokens.empty())
    return fprintf(stderr, "kestarin_quality_eval: %s holds no word to test\n", o.text), 1;

  // The list's words and which of them the training text counted
  // (a frequency above the floor of 1).
  std::unordered_map<std::string, int> frequencies;
  for (const std::string& line : TextFile::splitLines(list)) {
    size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    // Keyed as the tokens are, lowered (the list writes I'm, the text is lowered).
    std::string key = line.substr(0, tab);
    for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    frequencies[key] = atoi(line.c_str() + tab + 1);
  }

  // Every step-th token, so that the sample spreads over the whole text.
  std::vector<std::string> sample;
  double step = tokens.size() > static_cast<size_t>(o.words)
                    ? static_cast<double>(tokens.size()) / o.words
                    : 1.0;
  for (double at = 0;
       static_cast<size_t>(at) < tokens.size() && static_cast<long>(sample.size()) < o.words;
       at += step) {
    sample.push_back(tokens[static_cast<size_t>(at)]);
  }

  FILE* missesFile = nullptr;
  if (o.misses != nullptr && (missesFile = fopen(o.misses, "w")) == nullptr) {
    return fprintf(stderr, "kestarin_quality_eval: cannot write %s\n", o.misses), 1;
  }

  // The letters an insertion draws from: those of the tested words that a key gives.
  Units letters;
  {
    std::unordered_set<unsigned short> seen;
    for (const std::string& token : sample) {
      for (unsigned short c : toUnits(token)) {
        if (layout.hasKey(c) && seen.insert(c).second) letters.push_back(c);
      }
    }
    std::sort(letters.begin(), letters.end());
    if (letters.empty())
      return fprintf(stderr, "kestarin_quality_eval: no tested letter is on the layout\n"), 1;
  }

  Search search(&image, layout);
#ifdef KESTARIN_HAVE_HUNSPELL
  Hunspell* hunspell = o.aff != nullptr ? new (std::nothrow) Hunspell(o.aff, o.dic) : nullptr;
  if (o.aff != nullptr && hunspell == nullptr)
    return fprintf(stderr, "kestarin_quality_eval: out of memory\n"), 1;
#endif
  std::mt19937 rng(o.seed);
  KindFigures ours[kErrorKinds];
  KindFigures corrected[kErrorKinds];
#ifdef KESTARIN_HAVE_HUNSPELL
  KindFigures theirs[kErrorKinds];
#endif
  Tally completion[3];
  double completionSeconds = 0;
  long completionCalls = 0;
  long inDictionary = 0, inList = 0, counted = 0;
  std::unordered_set<std::string> distinct;

  for (const std::string& token : sample) {
    Units word = toUnits(token);
    bool held = search.holds(word);
    inDictionary += held;
    distinct.insert(token);
    auto f = frequencies.find(token);
    int frequency = f != frequencies.end() ? f->second : 0;
    if (f != frequencies.end()) {
      inList++;
      counted += f->second > 1;
    }
    for (int k = 0; k < kErrorKinds; k++) {
      ErrorKind kind = static_cast<ErrorKind>(k);
      if (kind == kOmission && word.size() < 3) continue;
      Units noisy = makeNoise(kind, word, o.rate, layout, letters, &rng);
      int rank, correctedRank;
      std::vector<Units> candidates, correctedCandidates;
      if (noisy == word) {
        rank = correctedRank = held ? 0 : -1;
      } else {
        ours[k].changed++;
        ours[k].calls++;
        corrected[k].changed++;
        corrected[k].calls++;
        candidates = search.suggest(noisy, 5, &ours[k].seconds);
        rank = rankOf(candidates, word);
        const double before = corrected[k].seconds;
        correctedCandidates = search.suggest(noisy, 5, &corrected[k].seconds, true);
        corrected[k].each.push_back(corrected[k].seconds - before);
        correctedRank = rankOf(correctedCandidates, word);
      }
      count(&ours[k], rank, held);
      count(&corrected[k], correctedRank, held);
      if (missesFile != nullptr && (rank < 0 || rank >= 3)) {
        writeMiss(missesFile, kErrorNames[k], word, noisy, held, frequency, candidates);
      }
      if (missesFile != nullptr && (correctedRank < 0 || correctedRank >= 3)) {
        writeMiss(missesFile, std::string("corrections-") + kErrorNames[k], word, noisy, held,
                  frequency, correctedCandidates);
      }
#ifdef KESTARIN_HAVE_HUNSPELL
      if (hunspell != nullptr) {
        std::string typed;
        kestarinconime::utf16ToUtf8(noisy.data(), static_cast<int>(noisy.size()), &typed);
        Clock::time_point start = Clock::now();
        bool accepted = hunspell->spell(typed);
        std::vector<std::string> suggestions;
        if (!accepted) suggestions = hunspell->suggest(typed);
        theirs[k].seconds += std::chrono::duration<double>(Clock::now() - start).count();
        theirs[k].calls++;
        std::vector<Units> candidates;
        if (accepted) candidates.push_back(noisy);
        std::string norm;
        for (const std::string& s : suggestions) {
          if (normalise(s, o.arabic, &norm)) candidates.push_back(toUnits(norm));
        }
        bool knows = hunspell->spell(token);
        count(&theirs[k], rankOf(candidates, word), knows);
      }
#endif
    }
    for (int n = 2; n <= 4; n++) {
      if (word.size() <= static_cast<size_t>(n)) continue;
      Units prefix(word.begin(), word.begin() + n);
      completion[n - 2].tries++;
      completionCalls++;
      std::vector<Units> candidates = search.suggest(prefix, 3, &completionSeconds);
      if (rankOf(candidates, word) >= 0) {
        completion[n - 2].found++;
      } else if (missesFile != nullptr) {
        writeMiss(missesFile, "complete-" + std::to_string(n), word, prefix, held, frequency,
                  candidates);
      }
    }
  }

  printf("| | |\n|---|---|\n");
  printf("| held-out lines | %ld (%ld shared with the training text, left out) |\n", lines,
         sharedLines);
  printf("| held-out words | %zu running words, %zu tested (%zu distinct) |\n", tokens.size(),
         sample.size(), distinct.size());
  printf("| tested words the dictionary holds | %.1f%% |\n", 100.0 * inDictionary / sample.size());
  if (o.list != nullptr) {
    printf("| tested words the list counted in its training text (frequency > 1) | %.1f%% |\n",
           100.0 * counted / sample.size());
  }
  printf(
      "\n| typing error | words changed | top-1 | top-3 | top-5 | top-3 misses not in the "
      "dictionary | time per search |");
#ifdef KESTARIN_HAVE_HUNSPELL
  if (hunspell != nullptr) printf(" hunspell top-1 | top-3 | top-5 | time per word |");
#endif
  printf("\n|---|---|---|---|---|---|---|");
#ifdef KESTARIN_HAVE_HUNSPELL
  if (hunspell != nullptr) printf("---|---|---|---|");
#endif
  printf("\n");
  for (int k = 0; k < kErrorKinds; k++) {
    const KindFigures& f = ours[k];
    long misses = f.top[1].tries - f.top[1].found;
    printf("| %s | %ld of %ld | %s | %s | %s | %ld of %ld | %s |", kErrorNames[k], f.changed,
           f.top[0].tries, f.top[0].percent().c_str(), f.top[1].percent().c_str(),
           f.top[2].percent().c_str(), f.missesNotInDictionary, misses,
           perWord(f.seconds, f.calls).c_str());
#ifdef KESTARIN_HAVE_HUNSPELL
    if (hunspell != nullptr) {
      const KindFigures& h = theirs[k];
      printf(" %s | %s | %s | %s |", h.top[0].percent().c_str(), h.top[1].percent().c_str(),
             h.top[2].percent().c_str(), perWord(h.seconds, h.calls).c_str());
    }
#endif
    printf("\n");
  }
  printf(
      "\n| correction search | words changed | top-1 | top-3 | top-5 | top-3 misses not in the "
      "dictionary | time per search |\n");
  printf("|---|---|---|---|---|---|---|\n");
  for (int k = 0; k < kErrorKinds; k++) {
    const KindFigures& f = corrected[k];
    printf("| %s | %ld of %ld | %s | %s | %s | %ld of %ld | %s |\n", kErrorNames[k], f.changed,
           f.top[0].tries, f.top[0].percent().c_str(), f.top[1].percent().c_str(),
           f.top[2].percent().c_str(), f.missesNotInDictionary, f.top[1].tries - f.top[1].found,
           perWord(f.seconds, f.calls).c_str());
  }
  printf(
      "\n| completion, top-3 | after 2 letters | after 3 letters | after 4 letters | time per "
      "search |\n");
  printf("|---|---|---|---|---|\n");
  printf("| words longer than that | %s of %ld | %s of %ld | %s of %ld | %s |\n",
         completion[0].percent().c_str(), completion[0].tries, completion[1].percent().c_str(),
         completion[1].tries, completion[2].percent().c_str(), completion[2].tries,
         perWord(completionSeconds, completionCalls).c_str());
  // One line per kind for scripts and the issue tracker.
  const char* lang = o.arabic ? "ar" : "en";
  printf("\n");
  for (int k = 0; k < kErrorKinds; k++) {
    std::string top3 = std::string("top3 ") + lang + " " + kErrorNames[k] +
                       " search=" + ours[k].top[1].percent() +
                       " corrections=" + corrected[k].top[1].percent();
    std::string time = std::string("time ") + lang + " " + kErrorNames[k] + " search=" +
                       perWord(ours[k].seconds, ours[k].calls) +
                       " corrections=" + perWord(corrected[k].seconds, corrected[k].calls) +
                       " (median " + perWord(corrected[k].quantile(0.5), 1) + ", p99 " +
                       perWord(corrected[k].quantile(0.99), 1) + ")";
#ifdef KESTARIN_HAVE_HUNSPELL
    if (hunspell != nullptr) {
      top3 += " hunspell=" + theirs[k].top[1].percent();
      time += " hunspell=" + perWord(theirs[k].seconds, theirs[k].calls);
    }
#endif
    for (std::string* line : {&top3, &time}) {
      line->erase(std::remove(line->begin(), line->end(), '%'), line->end());
      printf("%s\n", line->c_str());
    }
  }
#ifdef KESTARIN_HAVE_HUNSPELL
  delete hunspell;
#endif
  if (missesFile != nullptr && fclose(missesFile) != 0) {
    return fprintf(stderr, "kestarin_quality_eval: cannot write %s\n", o.misses), 1;
  }
  return 0;
}
