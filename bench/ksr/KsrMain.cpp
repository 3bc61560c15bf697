// SPDX-License-Identifier: Apache-2.0
// kestarin_ksr: the keystroke saving rate of the suggestion strip beside
// Presage and a unigram floor, on held-out text, with and without typos
// (KeystrokeSimulation.h). bench/ksr/run.sh fetches the texts and runs it;
// docs/quality.md keeps the figures.
//
// Usage: kestarin_ksr --set LANG,IMAGE,LAYOUT,TRAIN,TEST [--set ...]
//                     [--words N] [--typos P] [--seed N] [--work DIR]
//                     [--no-presage] [--every-typo-kind] [--log FILE] [--weight NAME=VALUE ...]
//                     [--fit [--passes N] [--only NAME,NAME]]
//
// For each set: the training text is learned by the strip's session (every
// word committed, as a user's history) and counted by the floor, and built
// into Presage's 1-, 2- and 3-gram database with text2ngram; then the first
// N words of the held-out text (lines that also occur in the training text
// left out) are typed through each, without typos and with typos at rate P
// (default 0.1), each predictor learning the test words as they are
// committed (the strip's session, Presage's recency predictor).
//
// --fit instead fits the strip's weights: the last tenth of each training
// text is the development part, the rest is learned, and a coordinate
// search over StripWeights maximises the summed saving on N development
// words of every set, typed without and with typos, each run starting from
// the taught file and learning the words as it goes, as the evaluation does.
// Nothing of the held-out text is read.
//
// --every-typo-kind adds a run (and a part of the fit's score) with typos
// of every kind at rate P: a nearby key, a letter left out, doubled, swapped
// with the next or preceded by an extra nearby key (KeystrokeSimulation.h),
// which the strip mends with the correction search; its line is
//   ksr-every-kind LANG TYPOS strip=X presage=Y floor=Z
//
// --weight NAME=VALUE sets one of the strip's weights (StripWeights) for the
// evaluation, or as the fit's start, instead of the fitted value.
//
// --log FILE writes one line per typed word and predictor: language, typo
// rate, predictor, word index, S at a sentence start (else -), the word,
// the letters typed when it was tapped (-1: never), the tapped source, and
// after a | the words shown before its first letter.
//
// Prints markdown tables, then one line per run:
//   ksr LANG TYPOS strip=X presage=Y floor=Z
// Exit code 0, 1 when a file cannot be read or Presage cannot start, 2 on
// bad usage.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KeystrokeSimulation.h"
#include "strip/TypingSession.h"
#include "text/Utf8.h"
#include "tools/KeyboardLayout.h"
#include "tools/TextFile.h"
#include "tools/WordTokenizer.h"
#ifdef KESTARIN_KSR_PRESAGE
#include "PresagePredictor.h"
#endif

namespace kestarinconime {
namespace {

const int kSlots = 3;
const char* const kSourceNames[] = {"typed", "correction", "next word", "completion"};

struct Set {
  std::string lang, image, layout, train, test;
  std::string imageBytes;
  KeyboardLayout keys;
  std::vector<TextWord> trainWords, testWords;
};

struct Options {
  std::vector<Set> sets;
  size_t words = 3000;
  double typos = 0.1;
  uint32_t seed = 1;
  std::string work = "/tmp/kestarin-ksr";
  bool presage = true;
  bool fit = false;
  int passes = 1;
  std::string only;  // ",name,name,": the weights --fit may change, empty for all
  std::string log;   // the per-word log, empty for none
  StripWeights weights = StripWeights::fitted();  // the strip's, --weight changes them
  bool everyTypoKind = false;  // a run with typos of every kind
};

std::string utf8Of(const Letters& letters) {
  std::string out;
  for (unsigned c : letters) appendUtf8(c, &out);
  return out;
}

// Where typeText writes its per-word lines, and what names the run.
struct WordLog {
  FILE* file;
  std::string run;  // "LANG TYPOS PREDICTOR"
};

// The words of text in the set's language, with the sentence starts.
// Lines listed in skip are left out.
std::vector<TextWord> wordsOf(const std::string& text, bool arabic,
                              const std::set<std::string>* skip) {
  std::vector<TextWord> out;
  bool start = true;
  for (const std::string& line : TextFile::splitLines(text)) {
    if (skip != nullptr && skip->count(line)) continue;
    WordTokenizer tokens(line.data(), line.size());
    std::string token, stored;
    WordTokenizer::Script script;
    bool sentenceBreak = false;
    start = true;
    while (tokens.nextInText(&token, &script, &sentenceBreak)) {
      if (sentenceBreak) start = true;
      bool wanted = arabic ? script == WordTokenizer::kArabic : script == WordTokenizer::kLatin;
      if (!wanted || !WordTokenizer::storedForm(token, arabic, &stored) || stored.empty()) {
        start = true;  // a foreign word or a number breaks the run of words
        continue;
      }
      TextWord w;
      size_t pos = 0;
      while (pos < stored.size())
        w.letters.push_back(decodeUtf8(stored.data(), stored.size(), &pos));
      w.sentenceStart = start;
      start = false;
      out.push_back(w);
    }
  }
  return out;
}

std::vector<unsigned> touchingOf(unsigned c, void* layout) {
  return static_cast<KeyboardLayout*>(layout)->touchingKeys(c);
}

std::vector<unsigned short> unitsOf(const Letters& letters) {
  std::vector<unsigned short> units;
  for (unsigned c : letters) units.push_back(static_cast<unsigned short>(c));
  return units;
}

// The strip through a TypingSession, which learns every committed word.
class StripPredictor : public KeystrokePredictor {
 public:
  // A session on the file at path; fresh removes it first. committedBefore
  // counts the words the file was taught, for the stamps.
  StripPredictor(Set& set, const StripWeights& weights, const std::string& path, bool fresh,
                 long long committedBefore)
      : layout(&set.keys), stamp(0), committed(committedBefore) {
    session.reset(new TypingSession(reinterpret_cast<const unsigned char*>(set.imageBytes.data()),
                                    static_cast<int>(set.imageBytes.size()), weights));
    if (fresh) remove(path.c_str());
    session->open(path.c_str());
  }
  void shown(int maxShown, std::vector<Letters>* words, std::vector<int>* sources) override {
    const SuggestionStrip& strip = session->strip();
    for (int i = 0; i < strip.candidateCount() && i < maxShown; i++) {
      const StripCandidate& c = strip.candidate(i);
      words->push_back(Letters(c.word, c.word + c.length));
      sources->push_back(c.source);
    }
  }
  void press(unsigned letter) override {
    std::vector<int> codes = layout->alternatives(letter, true);
    session->keyPress(codes.data(), static_cast<int>(codes.size()));
  }
  void backspace() override { session->deleteBackward(); }
  void commit(const Letters& word, bool sentenceEnd) override {
    std::vector<unsigned short> units = unitsOf(word);
    committed++;
    // Stamps count days, as a keyboard's do: a day is taken as 500 words.
    stamp = std::min(32767, static_cast<int>(committed / 500));
    session->commitWord(units.data(), static_cast<int>(units.size()), sentenceEnd, stamp);
  }
  TypingSession& typing() { return *session; }

 private:
  std::unique_ptr<TypingSession> session;
  KeyboardLayout* layout;
  int stamp;
  long long committed;
};

// The floor: the training text's words by count, completions of the exact
// letters typed.
class FloorPredictor : public KeystrokePredictor {
 public:
  explicit FloorPredictor(const std::vector<TextWord>& training) {
    std::map<Letters, long long> counts;
    for (const TextWord& w : training) counts[w.letters]++;
    words.assign(counts.begin(), counts.end());
    for (size_t i = 0; i < words.size(); i++) byCount.push_back(i);
    std::stable_sort(byCount.begin(), byCount.end(),
                     [&](size_t a, size_t b) { return words[a].second > words[b].second; });
  }
  void shown(int maxShown, std::vector<Letters>* out, std::vector<int>* sources) override {
    std::vector<std::pair<long long, size_t>> best;
    if (typed.empty()) {
      for (size_t i = 0; i < byCount.size() && static_cast<int>(i) < maxShown; i++)
        best.push_back(std::make_pair(words[byCount[i]].second, byCount[i]));
    } else {
      auto lo = std::lower_bound(words.begin(), words.end(), std::make_pair(typed, 0LL));
      for (auto it = lo; it != words.end(); ++it) {
        if (it->first.size() < typed.size() ||
            !std::equal(typed.begin(), typed.end(), it->first.begin()))
          break;
        best.push_back(std::make_pair(it->second, static_cast<size_t>(it - words.begin())));
      }
      std::stable_sort(best.begin(), best.end(),
                       [](const std::pair<long long, size_t>& a,
                          const std::pair<long long, size_t>& b) { return a.first > b.first; });
    }
    for (size_t i = 0; i < best.size() && static_cast<int>(i) < maxShown; i++) {
      out->push_back(words[best[i].second].first);
      sources->push_back(0);
    }
  }
  void press(unsigned letter) override { typed.push_back(letter); }
  void backspace() override {
    if (!typed.empty()) typed.pop_back();
  }
  void commit(const Letters&, bool) override { typed.clear(); }

 private:
  std::vector<std::pair<Letters, long long>> words;
  std::vector<size_t> byCount;
  Letters typed;
};

// Sums over one run of one predictor.
struct RunTotals {
  long long keys = 0, characters = 0;
  long long words = 0, tappedBeforeFirst = 0;
  long long sentenceStarts = 0, sentenceStartsBeforeFirst = 0;
  long long savedBySource[4] = {0, 0, 0, 0};
  std::vector<int> saved;  // per word: characters - keys
  double ksr() const { return characters > 0 ? 100.0 * (1.0 - double(keys) / characters) : 0; }
};

// Teaches predictor the training words (as committed words).
void learnText(StripPredictor& predictor, const std::vector<TextWord>& words, size_t end) {
  predictor.typing().holdWrites(true);
  for (size_t i = 0; i < end; i++) {
    bool nextStarts = i + 1 >= end || words[i + 1].sentenceStart;
    predictor.commit(words[i].letters, nextStarts);
  }
  predictor.typing().flush();
  predictor.typing().holdWrites(false);
}

// One typing of a text: the typo rate and the kinds of typo (TypoKind bits).
struct TypoRun {
  double rate;
  int kinds;
  bool everyKind() const { return kinds != kTypoSubstitution; }
};

// The runs of an evaluation or a fit: no typos, substitutions at the rate,
// and with --every-typo-kind every kind at the rate.
std::vector<TypoRun> typoRuns(const Options& o) {
  std::vector<TypoRun> runs = {{0.0, kTypoSubstitution}, {o.typos, kTypoSubstitution}};
  if (o.everyTypoKind) runs.push_back({o.typos, kEveryTypoKind});
  return runs;
}

RunTotals typeText(KeystrokePredictor& predictor, Set& set, const std::vector<TextWord>& words,
                   size_t begin, size_t end, const TypoRun& typos, uint32_t seed,
                   const WordLog* log = nullptr) {
  KeystrokeSimulation simulation(kSlots, typos.rate, seed, &touchingOf, &set.keys, typos.kinds);
  RunTotals totals;
  for (size_t i = begin; i < end; i++) {
    bool nextStarts = i + 1 >= end || words[i + 1].sentenceStart;
    WordOutcome o = simulation.typeWord(predictor, words[i].letters, i, nextStarts);
    totals.keys += o.keys;
    totals.characters += o.characters;
    totals.words++;
    totals.saved.push_back(o.characters - o.keys);
    if (o.tappedAt == 0) totals.tappedBeforeFirst++;
    if (words[i].sentenceStart) {
      totals.sentenceStarts++;
      if (o.tappedAt == 0) totals.sentenceStartsBeforeFirst++;
    }
    if (o.source >= 0 && o.source < 4) totals.savedBySource[o.source] += o.characters - o.keys;
    if (log != nullptr && log->file != nullptr) {
      fprintf(log->file, "%s %zu %s %s %d %d |", log->run.c_str(), i,
              words[i].sentenceStart ? "S" : "-", utf8Of(words[i].letters).c_str(), o.tappedAt,
              o.source);
      for (const Letters& w : o.shownFirst) fprintf(log->file, " %s", utf8Of(w).c_str());
      fputc('\n', log->file);
    }
  }
  return totals;
}

bool readSet(Set& set, bool needTest) {
  std::string train, test;
  if (!TextFile::read(set.image.c_str(), &set.imageBytes)) {
    fprintf(stderr, "kestarin_ksr: cannot read %s\n", set.image.c_str());
    return false;
  }
  std::string error;
  if (!set.keys.load(set.layout, &error)) {
    fprintf(stderr, "kestarin_ksr: %s\n", error.c_str());
    return false;
  }
  if (!TextFile::read(set.train.c_str(), &train)) {
    fprintf(stderr, "kestarin_ksr: cannot read %s\n", set.train.c_str());
    return false;
  }
  bool arabic = set.lang == "ar";
  set.trainWords = wordsOf(train, arabic, nullptr);
  if (!needTest) return true;
  if (!TextFile::read(set.test.c_str(), &test)) {
    fprintf(stderr, "kestarin_ksr: cannot read %s\n", set.test.c_str());
    return false;
  }
  std::vector<std::string> lines = TextFile::splitLines(train);
  std::set<std::string> seen(lines.begin(), lines.end());
  set.testWords = wordsOf(test, arabic, &seen);
  return true;
}

// --- Fitting ---------------------------------------------------------------

struct FitSet {
  Set* set;
  std::string trained;  // the file taught the learned part
  size_t devBegin, devEnd;
};

// Copies the file at from to to. False when either cannot be used.
bool copyFile(const std::string& from, const std::string& to) {
  std::string bytes;
  if (!TextFile::read(from.c_str(), &bytes)) return false;
  FILE* f = fopen(to.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// The mean KSR of the development words of every set, typed without and
// with typos by a session that starts from the taught file and learns them
// as they are committed, as the evaluation does.
double fitScore(std::vector<FitSet>& sets, const StripWeights& w, const Options& o) {
  double sum = 0;
  for (FitSet& f : sets) {
    for (const TypoRun& typos : typoRuns(o)) {
      const std::string copy = o.work + "/fit-" + f.set->lang + "-run.db";
      if (!copyFile(f.trained, copy)) abort();
      StripPredictor strip(*f.set, w, copy, false, static_cast<long long>(f.devBegin));
      RunTotals t = typeText(strip, *f.set, f.set->trainWords, f.devBegin, f.devEnd, typos, o.seed);
      sum += t.ksr();
    }
  }
  return sum;
}

// The weights --fit searches and --weight sets, by name.
struct WeightField {
  const char* name;
  double StripWeights::*field;
};
const WeightField kWeightFields[] = {
    {"startWeight", &StripWeights::startWeight},
    {"startDecay", &StripWeights::startDecay},
    {"startAdaptation", &StripWeights::startAdaptation},
    {"recentWeight", &StripWeights::recentWeight},
    {"tripleConfidence", &StripWeights::tripleConfidence},
    {"pairConfidence", &StripWeights::pairConfidence},
    {"unigramTop", &StripWeights::unigramTop},
    {"unigramScale", &StripWeights::unigramScale},
    {"unstoredProbability", &StripWeights::unstoredProbability},
    {"recencyWeight", &StripWeights::recencyWeight},
    {"recencyHalfLife", &StripWeights::recencyHalfLife},
    {"substitutionPenalty", &StripWeights::substitutionPenalty},
    {"editPenalty", &StripWeights::editPenalty},
    {"savingWeight", &StripWeights::savingWeight},
};
const size_t kWeightFieldCount = sizeof(kWeightFields) / sizeof(kWeightFields[0]);

void printWeights(const StripWeights& w) {
  for (size_t k = 0; k < kWeightFieldCount; k++)
    printf("%s%s=%g", k > 0 ? " " : "", kWeightFields[k].name, w.*kWeightFields[k].field);
  printf("\n");
}

// Sets the weight of "NAME=VALUE" in w. False for an unknown name or value.
bool setWeight(const std::string& assignment, StripWeights* w) {
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos) return false;
  char* end = nullptr;
  const double value = strtod(assignment.c_str() + equals + 1, &end);
  if (end == assignment.c_str() + equals + 1 || *end != 0) return false;
  for (size_t k = 0; k < kWeightFieldCount; k++) {
    if (assignment.compare(0, equals, kWeightFields[k].name) == 0) {
      w->*kWeightFields[k].field = value;
      return true;
    }
  }
  return false;
}

int fit(Options& o) {
  std::vector<FitSet> sets;
  for (Set& s : o.sets) {
    FitSet f;
    f.set = &s;
    size_t n = s.trainWords.size();
    size_t learned = n - n / 10;
    while (learned < n && !s.trainWords[learned].sentenceStart) learned++;
    f.devBegin = learned;
    f.devEnd = std::min(n, learned + o.words);
    f.trained = o.work + "/fit-" + s.lang + ".db";
    {
      StripPredictor teacher(s, o.weights, f.trained, true, 0);
      learnText(teacher, s.trainWords, learned);
    }
    fprintf(stderr, "fit %s: %zu words learned, %zu development words\n", s.lang.c_str(), learned,
            f.devEnd - f.devBegin);
    sets.push_back(f);
  }
  StripWeights best = o.weights;
  double bestScore = fitScore(sets, best, o);
  const double runs = static_cast<double>(typoRuns(o).size() * sets.size());
  printf("start: %.3f  ", bestScore / runs);
  printWeights(best);
  const double factors[] = {0.5, 0.7, 1.4, 2};
  for (int pass = 0; pass < o.passes; pass++) {
    for (size_t k = 0; k < kWeightFieldCount; k++) {
      double* field = &(best.*kWeightFields[k].field);
      if (!o.only.empty() &&
          o.only.find(std::string(",") + kWeightFields[k].name + ",") == std::string::npos)
        continue;
      const double base = *field;
      double chosen = base;
      for (double f : factors) {
        *field = base * f;
        double score = fitScore(sets, best, o);
        if (score > bestScore + 1e-9) {
          bestScore = score;
          chosen = *field;
        }
      }
      *field = chosen;
    }
    printf("pass %d: %.3f  ", pass + 1, bestScore / runs);
    printWeights(best);
    fflush(stdout);
  }
  return 0;
}

// --- Evaluation ------------------------------------------------------------

// Builds Presage's database from the training words unless it is there.
bool presageDatabase(const Set& set, const std::string& work, std::string* path) {
#ifdef KESTARIN_KSR_PRESAGE
  *path = work + "/presage-" + set.lang + ".db";
  struct stat st;
  if (stat(path->c_str(), &st) == 0) return true;
  std::string textPath = work + "/presage-" + set.lang + ".txt";
  FILE* f = fopen(textPath.c_str(), "w");
  if (f == nullptr) return false;
  for (size_t i = 0; i < set.trainWords.size(); i++) {
    if (i > 0) fputs(set.trainWords[i].sentenceStart ? ".\n" : " ", f);
    fputs(presageForm(set.trainWords[i].letters).c_str(), f);
  }
  fputs(".\n", f);
  fclose(f);
  for (int n = 1; n <= 3; n++) {
    std::string command = "text2ngram -n " + std::to_string(n) + " -l -f sqlite " +
                          (n > 1 ? "-a " : "") + "-o '" + *path + "' '" + textPath + "' >/dev/null";
    if (system(command.c_str()) != 0) {
      fprintf(stderr, "kestarin_ksr: %s failed\n", command.c_str());
      remove(path->c_str());
      return false;
    }
  }
  return true;
#else
  (void)set;
  (void)work;
  (void)path;
  return false;
#endif
}

int evaluate(Options& o) {
  std::vector<std::string> lines;
  FILE* logFile = nullptr;
  if (!o.log.empty()) {
    logFile = fopen(o.log.c_str(), "w");
    if (logFile == nullptr) {
      fprintf(stderr, "kestarin_ksr: cannot write %s\n", o.log.c_str());
      return 1;
    }
  }
  // The log names each run "LANG TYPOS PREDICTOR", TYPOS the rate with
  // "-every-kind" after it for typos of every kind.
  auto logOf = [&](const Set& s, const TypoRun& typos, const char* predictor) {
    char run[80];
    snprintf(run, sizeof run, "%s %.2f%s %s", s.lang.c_str(), typos.rate,
             typos.everyKind() ? "-every-kind" : "", predictor);
    return WordLog{logFile, run};
  };
  for (Set& s : o.sets) {
    std::string database;
    bool havePresage = o.presage && presageDatabase(s, o.work, &database);
    size_t end = std::min(s.testWords.size(), o.words);
    printf("\n### %s: %zu held-out words, training %zu words\n\n", s.lang.c_str(), end,
           s.trainWords.size());
    // The training text is learned once; each run starts from a copy.
    const std::string trained = o.work + "/strip-" + s.lang + "-trained.db";
    {
      StripPredictor teacher(s, o.weights, trained, true, 0);
      learnText(teacher, s.trainWords, s.trainWords.size());
    }
    for (const TypoRun& typos : typoRuns(o)) {
      const std::string copy = o.work + "/strip-" + s.lang + ".db";
      if (!copyFile(trained, copy)) return 1;
      StripPredictor strip(s, o.weights, copy, false,
                           static_cast<long long>(s.trainWords.size()));
      const WordLog stripLog = logOf(s, typos, "strip");
      RunTotals st = typeText(strip, s, s.testWords, 0, end, typos, o.seed, &stripLog);
      FloorPredictor floorPredictor(s.trainWords);
      const WordLog floorLog = logOf(s, typos, "floor");
      RunTotals fl = typeText(floorPredictor, s, s.testWords, 0, end, typos, o.seed, &floorLog);
      RunTotals pr;
      bool ranPresage = false;
#ifdef KESTARIN_KSR_PRESAGE
      if (havePresage) {
        std::unique_ptr<KeystrokePredictor> presage(
            newPresagePredictor(database, true, o.work + "/presage-" + s.lang + ".xml"));
        if (presage == nullptr) return 1;
        const WordLog presageLog = logOf(s, typos, "presage");
        pr = typeText(*presage, s, s.testWords, 0, end, typos, o.seed, &presageLog);
        ranPresage = true;
      }
#endif
      printf("#### %s, typos p=%.2f%s\n\n", s.lang.c_str(), typos.rate,
             typos.everyKind() ? " of every kind (nearby key, left out, doubled, swapped, extra)"
                               : "");
      printf(
          "| | KSR | words shown before the first letter | sentence starts shown before the first "
          "letter |\n");
      printf("|---|---|---|---|\n");
      auto row = [](const char* name, const RunTotals& t) {
        printf("| %s | %.1f%% | %.1f%% | %.1f%% (of %lld) |\n", name, t.ksr(),
               t.words ? 100.0 * t.tappedBeforeFirst / t.words : 0,
               t.sentenceStarts ? 100.0 * t.sentenceStartsBeforeFirst / t.sentenceStarts : 0,
               t.sentenceStarts);
      };
      row("strip", st);
      if (ranPresage) row("Presage 3-gram + recency", pr);
      row("unigram floor", fl);
      printf("\nStrip keystrokes saved by source of the tapped word (share of the characters):");
      for (int k = 0; k < 4; k++)
        printf(" %s %.1f%%;", kSourceNames[k],
               st.characters ? 100.0 * st.savedBySource[k] / st.characters : 0);
      printf("\n");
      if (ranPresage) {
        long long both = 0, stripOnly = 0, presageOnly = 0, neither = 0;
        for (size_t i = 0; i < st.saved.size(); i++) {
          bool a = st.saved[i] > 0, b = pr.saved[i] > 0;
          if (a && b) both++;
          else if (a) stripOnly++;
          else if (b) presageOnly++;
          else neither++;
        }
        printf(
            "\nOverlap (words on which keys were saved): both %lld, strip only %lld, Presage only "
            "%lld, neither %lld.\n",
            both, stripOnly, presageOnly, neither);
      }
      printf("\n");
      // The runs of every kind of typo have a line of their own name, so
      // that the "ksr" lines stay what they were.
      const char* prefix = typos.everyKind() ? "ksr-every-kind" : "ksr";
      char line[160];
      if (ranPresage)
        snprintf(line, sizeof line, "%s %s %.2f strip=%.1f presage=%.1f floor=%.1f", prefix,
                 s.lang.c_str(), typos.rate, st.ksr(), pr.ksr(), fl.ksr());
      else
        snprintf(line, sizeof line, "%s %s %.2f strip=%.1f presage=n/a floor=%.1f", prefix,
                 s.lang.c_str(), typos.rate, st.ksr(), fl.ksr());
      lines.push_back(line);
      fflush(stdout);
    }
  }
  printf("\n");
  for (const std::string& l : lines) printf("%s\n", l.c_str());
  if (logFile != nullptr && fclose(logFile) != 0) {
    fprintf(stderr, "kestarin_ksr: cannot write %s\n", o.log.c_str());
    return 1;
  }
  return 0;
}

int usage() {
  fprintf(
      stderr,
      "usage: kestarin_ksr --set LANG,IMAGE,LAYOUT,TRAIN,TEST [--set ...] [--words N]\n"
      "                    [--typos P] [--seed N] [--work DIR] [--no-presage] [--every-typo-kind]\n"
      "                    [--log FILE] [--weight NAME=VALUE ...] [--fit [--passes N] [--only "
      "NAME,NAME]]\n");
  return 2;
}

}  // namespace
}  // namespace kestarinconime

int main(int argc, char** argv) {
  using namespace kestarinconime;
  Options o;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--set" && more) {
      Set s;
      std::vector<std::string> parts;
      std::string v = argv[++i];
      size_t start = 0, comma;
      while ((comma = v.find(',', start)) != std::string::npos) {
        parts.push_back(v.substr(start, comma - start));
        start = comma + 1;
      }
      parts.push_back(v.substr(start));
      if (parts.size() != 5) return usage();
      s.lang = parts[0];
      s.image = parts[1];
      s.layout = parts[2];
      s.train = parts[3];
      s.test = parts[4];
      o.sets.push_back(std::move(s));
    } else if (a == "--words" && more) {
      o.words = strtoul(argv[++i], nullptr, 10);
    } else if (a == "--typos" && more) {
      o.typos = atof(argv[++i]);
    } else if (a == "--seed" && more) {
      o.seed = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 10));
    } else if (a == "--work" && more) {
      o.work = argv[++i];
    } else if (a == "--every-typo-kind") {
      o.everyTypoKind = true;
    } else if (a == "--weight" && more) {
      if (!setWeight(argv[++i], &o.weights)) return usage();
    } else if (a == "--log" && more) {
      o.log = argv[++i];
    } else if (a == "--no-presage") {
      o.presage = false;
    } else if (a == "--fit") {
      o.fit = true;
    } else if (a == "--only" && more) {
      o.only = std::string(",") + argv[++i] + ",";
    } else if (a == "--passes" && more) {
      o.passes = atoi(argv[++i]);
    } else {
      return usage();
    }
  }
  if (o.sets.empty()) return usage();
  mkdir(o.work.c_str(), 0755);
  for (Set& s : o.sets) {
    if (s.lang != "ar" && s.lang != "en") return usage();
    if (!readSet(s, !o.fit)) return 1;
  }
  return o.fit ? fit(o) : evaluate(o);
}
