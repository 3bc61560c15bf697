// The context dictionary beside its sqlite3 floors, and the keystroke.
#include "ContextComparison.h"

#include <malloc.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <memory>

#include "../ContextBenchData.h"
#include "context/ContextDict.h"
#include "dictionary/StaticWordDictionary.h"

namespace kestarin_bench {

namespace {

using kestarinconime::ContextDict;
using kestarinconime::StaticWordDictionary;

const int kMaxWords = 18;
const int kMaxWordLength = 48;
const int kCurrentRecency = 30000;
const int kMultiplier = 2;

// Resident bytes of the process, from /proc/self/statm; 0 when unreadable.
long long residentBytes() {
  FILE* statm = fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  long long size = 0;
  long long resident = 0;
  int read = fscanf(statm, "%lld %lld", &size, &resident);
  fclose(statm);
  return read == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
}

std::string pairsLabel(int pairs) { return "pairs:" + std::to_string(pairs); }

// One context search after q.previous with the typed codes given (copied:
// the search converts them in place).
int contextSearch(ContextDict* dict, const Question& q, const std::vector<int>& codes,
                  int typedLength, std::vector<int>* scratch, unsigned short* words,
                  int* scores) {
  *scratch = codes;
  std::vector<unsigned short> previous(q.previous.begin(), q.previous.end());
  return dict->getSuggestions(previous.data(), (int)previous.size(), scratch->data(),
                              typedLength, false, words, scores, kMaxWordLength, kMaxWords,
                              kProximityCodes, kCurrentRecency);
}

}  // namespace

bool ContextComparison::prepare(const MainDictionaryComparison* mainDictionary,
                                const kestarinconime::KeyboardLayout& layout,
                                std::string* error) {
  main_ = mainDictionary;
  for (int pairs : {100000, 1000000}) {
    sizes_.push_back(pairs);
    paths_.push_back(pairsFile(pairs));
    if (paths_.back().empty()) {
      *error = "cannot make the pair file of " + std::to_string(pairs) + " pairs";
      return false;
    }
  }
  contextCodes_.resize(kMaxTypedLength + 1);
  for (int length = 1; length <= kMaxTypedLength; length++) {
    for (int i = 0; i < main_->typedWordCount(); i++) {
      const std::vector<unsigned short>& word = main_->typedWord(i);
      std::vector<unsigned> letters(word.begin(), word.begin() + length);
      std::vector<int> codes;
      layout.typedCodes(letters, kProximityCodes, true, -1, &codes);
      contextCodes_[length].push_back(codes);
    }
  }
  return true;
}

std::string ContextComparison::memoryFigure(const std::string& path, int pairs) {
  struct mallinfo2 before = mallinfo2();
  long long residentBefore = residentBytes();
  ContextDict* dict = new ContextDict(kMultiplier, kMultiplier);
  dict->initData(path.c_str());
  struct mallinfo2 after = mallinfo2();
  long long residentAfter = residentBytes();
  int items = dict->pairTree().itemCount;
  delete dict;
  char text[200];
  snprintf(text, sizeof text, "%.1f heap bytes, %.1f resident bytes per pair (%d pairs loaded)",
           (double)(after.uordblks - before.uordblks) / pairs,
           (double)(residentAfter - residentBefore) / pairs, items);
  return text;
}

void ContextComparison::registerBenchmarks(RatioReport* report) {
  for (size_t s = 0; s < sizes_.size(); s++) {
    const int pairs = sizes_[s];
    const std::string path = paths_[s];
    const std::string label = pairsLabel(pairs);

    benchmark::RegisterBenchmark(("Context/load/kestarin/" + label).c_str(),
                                 [path](benchmark::State& state) {
      for (auto _ : state) {
        std::unique_ptr<ContextDict> dict(new ContextDict(kMultiplier, kMultiplier));
        dict->initData(path.c_str());
        benchmark::DoNotOptimize(dict->pairTree().itemCount);
        state.PauseTiming();
        dict.reset();
        state.ResumeTiming();
      }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Context/load/sqlite/" + label).c_str(),
                                 [path](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(sqliteReadAll(path));
    })->Unit(benchmark::kMillisecond);
    report->addWithin("context load, " + std::to_string(pairs) + " pairs (vs sqlite read)",
                      "Context/load/kestarin/" + label, "Context/load/sqlite/" + label, 2.0);

    benchmark::RegisterBenchmark(("Context/learn/kestarin/" + label).c_str(),
                                 [path, label](benchmark::State& state) {
      std::string copy = copyOf(path, "compare-learn-" + label + ".db");
      ContextDict dict(kMultiplier, kMultiplier);
      dict.initData(copy.c_str());
      int i = 0;
      for (auto _ : state) {
        std::u16string a = newFirstWord(i);  // never stored: a new pair each time
        std::u16string b = newSecondWord(i);
        std::vector<unsigned short> w1(a.begin(), a.end());
        std::vector<unsigned short> w2(b.begin(), b.end());
        dict.AddWordPair(w1.data(), (int)w1.size(), w2.data(), (int)w2.size(), i++);
      }
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Context/learn/sqlite/" + label).c_str(),
                                 [path, label](benchmark::State& state) {
      std::string copy = copyOf(path, "compare-insert-" + label + ".db");
      int i = 0;
      for (auto _ : state) {
        sqliteInsertPair(copy, newFirstWord(i), newSecondWord(i), i);
        i++;
      }
    })->Unit(benchmark::kMicrosecond);
    report->addWithin("context learn, " + std::to_string(pairs) + " pairs (vs sqlite insert)",
                      "Context/learn/kestarin/" + label, "Context/learn/sqlite/" + label, 1.2);

    for (int alternatives : {1, kProximityCodes}) {
      std::string suffix = label + "/codes:" + std::to_string(alternatives);
      benchmark::RegisterBenchmark(("Context/query/kestarin/" + suffix).c_str(),
                                   [path, alternatives](benchmark::State& state) {
        const Question& q = question();
        ContextDict dict(kMultiplier, kMultiplier);
        dict.initData(path.c_str());
        std::vector<unsigned short> words((size_t)kMaxWords * kMaxWordLength);
        std::vector<int> scores(kMaxWords);
        std::vector<unsigned short> previous(q.previous.begin(), q.previous.end());
        std::vector<int> codes(alternatives);
        long long found = 0;
        for (auto _ : state) {
          for (int a = 0; a < alternatives; a++) codes[a] = q.letters[a];
          found += dict.getSuggestions(previous.data(), (int)previous.size(), codes.data(), 1,
                                       false, words.data(), scores.data(), kMaxWordLength,
                                       kMaxWords, alternatives, kCurrentRecency);
        }
        state.counters["words"] = (double)found / (double)state.iterations();
      })->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("Context/query/sqlite/" + suffix).c_str(),
                                   [path, alternatives](benchmark::State& state) {
        SqlitePrefixQuery query(path);
        long long found = 0;
        for (auto _ : state) found += query.run(question(), alternatives);
        state.counters["rows"] = (double)found / (double)state.iterations();
      })->Unit(benchmark::kMicrosecond);
      report->addSpeedup("context query, " + std::to_string(pairs) + " pairs, " +
                             std::to_string(alternatives) + " codes (vs sqlite)",
                         "Context/query/kestarin/" + suffix, "Context/query/sqlite/" + suffix,
                         20.0);
    }
  }

  for (int length = 1; length <= kMaxTypedLength; length++) {
    std::string name = "Keystroke/typed:" + std::to_string(length);
    const std::string path = paths_[0];
    benchmark::RegisterBenchmark(name.c_str(), [this, path, length](benchmark::State& state) {
      const std::vector<unsigned char>& image = main_->fullImage();
      StaticWordDictionary dictionary(const_cast<unsigned char*>(image.data()), kMultiplier,
                                      kMultiplier, (int)image.size());
      ContextDict dict(kMultiplier, kMultiplier);
      dict.initData(path.c_str());
      const Question& q = question();
      std::vector<unsigned short> words((size_t)kMaxWords * kMaxWordLength);
      std::vector<int> scores(kMaxWords);
      std::vector<unsigned short> contextWords((size_t)kMaxWords * kMaxWordLength);
      std::vector<int> contextScores(kMaxWords);
      std::vector<int> scratch;
      std::vector<int> contextScratch;
      long long found = 0;
      int next = 0;
      for (auto _ : state) {
        scratch = main_->typedCodes(length, kProximityCodes, next);
        found += dictionary.getSuggestions(scratch.data(), length, words.data(), scores.data(),
                                           kResultSlotUnits, kMaxResults, kProximityCodes);
        found += contextSearch(&dict, q, contextCodes_[length][next], length, &contextScratch,
                               contextWords.data(), contextScores.data());
        next = (next + 1) % main_->typedWordCount();
      }
      state.counters["words"] = (double)found / (double)state.iterations();
    })->Unit(benchmark::kMicrosecond);
    report->addLimit("keystroke, typed " + std::to_string(length) +
                         " (main + context, 4 codes)",
                     name, 300e-6);
  }

  for (size_t s = 0; s < sizes_.size(); s++) {
    report->addFigure("context memory, " + std::to_string(sizes_[s]) + " pairs",
                      memoryFigure(paths_[s], sizes_[s]));
  }
}

}  // namespace kestarin_bench
