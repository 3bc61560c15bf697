// SPDX-License-Identifier: Apache-2.0
// The context dictionary beside its sqlite3 floors, and the keystroke.
#include "ContextComparison.h"

#include <malloc.h>
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "../ContextBenchData.h"
#include "context/ContextDict.h"
#include "dictionary/StaticWordDictionary.h"
#include "support/HeapCounter.h"

namespace kestarin_bench {

namespace {

using kestarin_test::HeapCounter;
using kestarinconime::ContextDict;
using kestarinconime::StaticWordDictionary;

// Result buffers are sized from these two: 18 slots of 48 UTF-16 units make 864 units, with one
// int score per slot. The same numbers are passed to the search as its limits, so a buffer and the
// limits given with it must change together.
const int kMaxWords = 18;
const int kMaxWordLength = 48;
// One fixed value for the last argument of the context searches, so that no search depends on the
// clock or on which benchmarks ran before it.
const int kCurrentRecency = 30000;
const int kMultiplier = 2;

// Resident bytes of the process, from /proc/self/statm; 0 when unreadable.
long long residentBytes() {
  // The counts in statm are pages and the second field is the resident part, so it is scaled by
  // the page size: 2500 pages of 4096 bytes give 10240000. A line with fewer than two numbers
  // gives 0 too.
  FILE* statm = fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  long long size = 0;
  long long resident = 0;
  int read = fscanf(statm, "%lld %lld", &size, &resident);
  fclose(statm);
  return read == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
}

// Goes into benchmark names and into the file names of working copies, so it must differ between
// sizes: 100000 gives pairs:100000.
std::string pairsLabel(int pairs) { return "pairs:" + std::to_string(pairs); }

// One context search after q.previous with the typed codes given (copied:
// the search converts them in place).
int contextSearch(ContextDict* dict, const Question& q, const std::vector<int>& codes,
                  int typedLength, std::vector<int>* scratch, unsigned short* words,
                  int* scores) {
  *scratch = codes;
  // The search takes unsigned short, a type distinct from char16_t, so the previous word is copied
  // unit by unit. This copy is part of the time of a keystroke, as is the one into scratch, which
  // needs no new memory once scratch is large enough.
  std::vector<unsigned short> previous(q.previous.begin(), q.previous.end());
  return dict->getSuggestions(previous.data(), (int)previous.size(), scratch->data(),
                              typedLength, false, words, scores, kMaxWordLength, kMaxWords,
                              kProximityCodes, kCurrentRecency);
}

// What the first-word benchmarks ask about the pairs of a file: the stored
// first word with the most followers, how many it has, and the letter that
// most first words begin with.
struct FirstWordFacts {
  std::u16string busiest;
  int followers = 0;
  char16_t letter = 0;
};

// Counts in one pass over the pairs, then takes the two maxima. The maps are ordered and the
// comparisons strict, so a tie goes to the lowest vocabulary index and to the lowest letter, and
// the same pairs give the same facts. Without pairs the facts keep their initial values.
FirstWordFacts firstWordFacts(int pairs) {
  const std::vector<Word>& words = vocabulary();
  std::map<int, int> followers;
  std::map<char16_t, int> letters;
  for (const Pair& p : makePairs(pairs)) {
    // The count is 0 only at the first pair of a first word, so a word adds one to its letter
    // however many followers it has. For the pairs (3,1), (3,2) and (5,1), word 3 gets two
    // followers and word 5 one, and both add 1 to their letters.
    if (followers[p.first]++ == 0) letters[words[p.first].utf16[0]]++;
  }
  FirstWordFacts facts;
  for (const auto& f : followers) {
    if (f.second > facts.followers) {
      facts.followers = f.second;
      facts.busiest = words[f.first].utf16;
    }
  }
  int most = 0;
  for (const auto& l : letters) {
    if (l.second > most) {
      most = l.second;
      facts.letter = l.first;
    }
  }
  return facts;
}

// One search of dict after previous (empty for none) with one typed letter
// (0: nothing typed), into the arrays given.
int nextWordSearch(ContextDict* dict, const std::u16string& previous, char16_t letter,
                   unsigned short* words, int* scores) {
  // An empty previous word is passed as a null pointer with length 0. The letter is copied into a
  // local, so a conversion in place cannot reach the caller; with letter 0 the pointer stays valid
  // but the typed length is 0.
  std::vector<unsigned short> prev(previous.begin(), previous.end());
  int code = letter;
  return dict->getSuggestions(prev.empty() ? nullptr : prev.data(), (int)prev.size(), &code,
                              letter == 0 ? 0 : 1, false, words, scores, kMaxWordLength,
                              kMaxWords, 1, kCurrentRecency);
}

// Heap allocation calls of one search, after one search of the same kind.
long long allocationsPerSearch(ContextDict* dict, const std::u16string& previous, char16_t letter) {
  std::vector<unsigned short> words((size_t)kMaxWords * kMaxWordLength);
  std::vector<int> scores(kMaxWords);
  // Built before counting starts, so that this allocation stays out of the figure. For the same
  // reason the counted search calls getSuggestions directly: nextWordSearch would add its own copy
  // of the previous word.
  std::vector<unsigned short> prev(previous.begin(), previous.end());
  // Must come before the counter starts: memory that the dictionary obtains once and keeps for
  // later searches is then not charged to the counted one.
  nextWordSearch(dict, previous, letter, words.data(), scores.data());
  HeapCounter::start();
  int code = letter;
  dict->getSuggestions(prev.empty() ? nullptr : prev.data(), (int)prev.size(), &code,
                       letter == 0 ? 0 : 1, false, words.data(), scores.data(), kMaxWordLength,
                       kMaxWords, 1, kCurrentRecency);
  return HeapCounter::stop();
}

// Bytes of a file.
long long fileBytes(const std::string& path) {
  struct stat info;
  // A failing stat gives -1, which cannot be taken for the size of an empty file.
  return stat(path.c_str(), &info) == 0 ? (long long)info.st_size : -1;
}

// Runs sql on the file at path; false on an error.
bool execOn(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  // The statement runs only if the open succeeded, but the close below runs either way, because
  // sqlite can hand back a handle even from a failed open. Closing a null handle does nothing.
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// The file bytes the pair index adds to the table of path: a copy without
// the index, compacted, beside the same copy with it.
std::string indexSizeFigure(const std::string& path, int pairs) {
  // The pair file at path also serves the benchmarks and must keep its index, so the index is
  // dropped in a copy.
  std::string copy = copyOf(path, "compare-index-size.db");
  // Dropping an index only marks its pages free and leaves the file as long as it was. VACUUM
  // rewrites the file without them, and only then does its size show the table alone.
  if (!execOn(copy, "DROP INDEX IF EXISTS wordpairs_word1_word2; DROP TABLE IF EXISTS "
                    "wordpairs_indexed; VACUUM")) {
    return "not measured: the copy could not be changed";
  }
  // Has to be read before the load below puts the index back. With 4000000 bytes here, 6000000
  // after the load and 100000 pairs, the text says +50.0% and 20.0 bytes per pair.
  long long without = fileBytes(copy);
  ContextDict dict(kMultiplier, kMultiplier);  // the load makes the index
  dict.initData(copy.c_str());
  long long with = fileBytes(copy);
  remove(copy.c_str());
  char text[200];
  snprintf(text, sizeof text, "%lld bytes without, %lld with (+%.1f%%, %.1f bytes per pair)",
           without, with, 100.0 * (double)(with - without) / (double)without,
           (double)(with - without) / pairs);
  return text;
}

}  // namespace

// Call it after mainDictionary has been prepared, since the codes are made from its typed words.
// Only the pointer is kept, so that object must stay alive until the benchmarks have run.
bool ContextComparison::prepare(const MainDictionaryComparison* mainDictionary,
                                const kestarinconime::KeyboardLayout& layout,
                                std::string* error) {
  m_main = mainDictionary;
  for (int pairs : {100000, 1000000}) {
    // m_sizes and m_paths grow together and are read by the same index. The smaller size comes
    // first because the keystroke benchmarks take m_paths[0].
    m_sizes.push_back(pairs);
    m_paths.push_back(pairsFile(pairs));
    if (m_paths.back().empty()) {
      *error = "cannot make the pair file of " + std::to_string(pairs) + " pairs";
      return false;
    }
  }
  // One entry more than the longest length, so that a length is its own index; entry 0 stays
  // empty.
  m_contextCodes.resize(kMaxTypedLength + 1);
  for (int length = 1; length <= kMaxTypedLength; length++) {
    for (int i = 0; i < m_main->typedWordCount(); i++) {
      const std::vector<unsigned short>& word = m_main->typedWord(i);
      // Stays within the word because MainDictionaryComparison::prepare picks only words of at
      // least kMaxTypedLength units.
      std::vector<unsigned> letters(word.begin(), word.begin() + length);
      std::vector<int> codes;
      // The filler after the last code is -1 here, while the main dictionary's codes are made with
      // 0. The two searches therefore need separate tables for the same typed words.
      layout.typedCodes(letters, kProximityCodes, true, -1, &codes);
      m_contextCodes[length].push_back(codes);
    }
  }
  return true;
}

// Samples the process before and after one load and divides the growth by pairs: 6400000 more heap
// bytes for 100000 pairs print as 64.0. The number of items in the tree is printed beside it, so
// that a load which took in fewer pairs can be recognised.
std::string ContextComparison::memoryFigure(const std::string& path, int pairs) {
  struct mallinfo2 before = mallinfo2();
  long long residentBefore = residentBytes();
  // Made with new, so the object itself counts as heap growth. The second samples and the item
  // count must be taken before the delete.
  ContextDict* dict = new ContextDict(kMultiplier, kMultiplier);
  dict->initData(path.c_str());
  // These counters are unsigned. The sums are made signed before they are subtracted, so that a
  // heap that shrank gives a negative figure and not a huge one.
  struct mallinfo2 after = mallinfo2();
  long long residentAfter = residentBytes();
  int items = dict->pairTree().itemCount;
  delete dict;
  char text[200];
  // Large blocks (the tree's node and item blocks) are mapped: hblkhd.
  snprintf(text, sizeof text, "%.1f heap bytes, %.1f resident bytes per pair (%d pairs loaded)",
           (double)((long long)(after.uordblks + after.hblkhd) -
                    (long long)(before.uordblks + before.hblkhd)) / pairs,
           (double)(residentAfter - residentBefore) / pairs, items);
  return text;
}

// The benchmark bodies are only stored here and run later, while the figures at the end are
// measured during this call. The bodies capture paths, labels and cases by value because the
// loop's locals are gone by then. Report rows find their benchmarks by name, so a name must change
// in both places.
void ContextComparison::registerBenchmarks(RatioReport* report) {
  for (size_t s = 0; s < m_sizes.size(); s++) {
    const int pairs = m_sizes[s];
    const std::string path = m_paths[s];
    const std::string label = pairsLabel(pairs);

    benchmark::RegisterBenchmark(("Context/load/kestarin/" + label).c_str(),
                                 [path](benchmark::State& state) {
      for (auto _ : state) {
        std::unique_ptr<ContextDict> dict(new ContextDict(kMultiplier, kMultiplier));
        dict->initData(path.c_str());
        benchmark::DoNotOptimize(dict->pairTree().itemCount);
        // Keeps the release of the dictionary out of the load time; the destroy benchmark times
        // that part.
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
      // Learning changes the file, so it works on a copy and leaves the shared pair file as it
      // was. The copy is requested on entry to the body because i starts again at 0 whenever the
      // library calls the body anew.
      std::string copy = copyOf(path, "compare-learn-" + label + ".db");
      ContextDict dict(kMultiplier, kMultiplier);
      dict.initData(copy.c_str());
      int i = 0;
      for (auto _ : state) {
        // The words are made inside the timed loop here and on the sqlite side, so both times
        // include that cost.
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
        // Advanced in a statement of its own: the call above reads i three times, and the order in
        // which arguments are evaluated is not fixed.
        i++;
      }
    })->Unit(benchmark::kMicrosecond);
    report->addWithin("context learn, " + std::to_string(pairs) + " pairs (vs sqlite insert)",
                      "Context/learn/kestarin/" + label, "Context/learn/sqlite/" + label, 1.2);

    // Learning a pair already stored: an UPDATE that the pair index finds.
    benchmark::RegisterBenchmark(("Context/learn-stored/kestarin/" + label).c_str(),
                                 [path, label, pairs](benchmark::State& state) {
      std::string copy = copyOf(path, "compare-learn-stored-" + label + ".db");
      ContextDict dict(kMultiplier, kMultiplier);
      dict.initData(copy.c_str());
      const std::vector<Word>& words = vocabulary();
      // Both sizes are above 5000, so 5000 pairs take turns; iteration 5000 starts again with the
      // first.
      std::vector<Pair> stored = makePairs(pairs < 5000 ? pairs : 5000);
      int i = 0;
      for (auto _ : state) {
        const Pair& p = stored[(size_t)i % stored.size()];
        std::vector<unsigned short> w1(words[p.first].utf16.begin(), words[p.first].utf16.end());
        std::vector<unsigned short> w2(words[p.second].utf16.begin(), words[p.second].utf16.end());
        // The last argument runs through 30000 to 30099 and starts over: i = 250 gives 30050. The
        // pair was picked with the same i, before the increment.
        dict.AddWordPair(w1.data(), (int)w1.size(), w2.data(), (int)w2.size(), 30000 + i++ % 100);
      }
    })->Unit(benchmark::kMicrosecond);
    report->addWithin("context learn of a stored pair, " + std::to_string(pairs) +
                          " pairs (vs a new pair)",
                      "Context/learn-stored/kestarin/" + label, "Context/learn/kestarin/" + label,
                      1.3);

    // What the index costs an insert: the floor's insert on a copy without it.
    benchmark::RegisterBenchmark(("Context/learn/sqlite-without-index/" + label).c_str(),
                                 [path, label](benchmark::State& state) {
      std::string copy = copyOf(path, "compare-insert-plain-" + label + ".db");
      // Done before the loop, so the drop is not timed.
      execOn(copy.c_str(), "DROP INDEX IF EXISTS wordpairs_word1_word2");
      int i = 0;
      for (auto _ : state) {
        sqliteInsertPair(copy, newFirstWord(i), newSecondWord(i), i);
        i++;
      }
    })->Unit(benchmark::kMicrosecond);
    report->addWithin("sqlite insert with the pair index, " + std::to_string(pairs) +
                          " pairs (vs without)",
                      "Context/learn/sqlite/" + label,
                      "Context/learn/sqlite-without-index/" + label, 0);

    // Releasing a loaded dictionary, beside loading it.
    benchmark::RegisterBenchmark(("Context/destroy/kestarin/" + label).c_str(),
                                 [path](benchmark::State& state) {
      for (auto _ : state) {
        // The load benchmark turned round: construction and load are paused and only the reset is
        // timed. The reset leaves the pointer empty, so nothing remains to be released at the end
        // of the scope.
        state.PauseTiming();
        std::unique_ptr<ContextDict> dict(new ContextDict(kMultiplier, kMultiplier));
        dict->initData(path.c_str());
        state.ResumeTiming();
        dict.reset();
      }
    })->Unit(benchmark::kMillisecond);
    report->addWithin("context destroy, " + std::to_string(pairs) + " pairs (vs load)",
                      "Context/destroy/kestarin/" + label, "Context/load/kestarin/" + label, 0.2);

    // Next words without a previous word, one typed letter; after the first
    // word with the most followers, one letter typed and none.
    const FirstWordFacts facts = firstWordFacts(pairs);
    struct NextWordCase {
      std::string name;
      std::u16string previous;
      char16_t letter;
      std::string label;
      double limit;
    };
    const NextWordCase nextCases[] = {
        {"first-words", u"", facts.letter, "next words without a previous word, 1 letter", 1e-3},
        {"busiest/typed:1", facts.busiest, facts.letter,
         "next words after a word with " + std::to_string(facts.followers) + " followers, 1 letter",
         0},
        {"busiest/typed:0", facts.busiest, 0,
         "next words after a word with " + std::to_string(facts.followers) +
             " followers, none typed",
         0},
    };
    for (const NextWordCase& c : nextCases) {
      std::string name = "Context/" + c.name + "/kestarin/" + label;
      // The case is copied into the body, since nextCases ends with this pass of the loop.
      benchmark::RegisterBenchmark(name.c_str(), [path, c](benchmark::State& state) {
        ContextDict dict(kMultiplier, kMultiplier);
        dict.initData(path.c_str());
        std::vector<unsigned short> words((size_t)kMaxWords * kMaxWordLength);
        std::vector<int> scores(kMaxWords);
        long long found = 0;
        for (auto _ : state)
          found += nextWordSearch(&dict, c.previous, c.letter, words.data(), scores.data());
        // The mean number of words per search: 18000 words in 1000 iterations give 18. A value of
        // 0 would show that the time is that of a search without results.
        state.counters["words"] = (double)found / (double)state.iterations();
      })->Unit(benchmark::kMicrosecond);
      report->addLimit(c.label + ", " + std::to_string(pairs) + " pairs", name, c.limit);
    }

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
          // Filled again in each iteration because the search converts the codes in place;
          // otherwise the second iteration would search for already converted values.
          for (int a = 0; a < alternatives; a++) codes[a] = q.letters[a];
          found += dict.getSuggestions(previous.data(), (int)previous.size(), codes.data(), 1,
                                       false, words.data(), scores.data(), kMaxWordLength,
                                       kMaxWords, alternatives, kCurrentRecency);
        }
        state.counters["words"] = (double)found / (double)state.iterations();
      })->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("Context/query/sqlite/" + suffix).c_str(),
                                   [path, alternatives](benchmark::State& state) {
        // Constructed once, ahead of the loop, so that only running the query is timed.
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
    const std::string path = m_paths[0];
    benchmark::RegisterBenchmark(name.c_str(), [this, path, length](benchmark::State& state) {
      const std::vector<unsigned char>& image = m_main->fullImage();
      // The constructor takes a non-const pointer, hence the cast. The image belongs to m_main and
      // its own benchmarks read it too.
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
        // Both code tables are indexed by the same next, so the two searches of one iteration
        // answer for the same typed word. The assignment makes a fresh copy, which the search may
        // then convert.
        scratch = m_main->typedCodes(length, kProximityCodes, next);
        found += dictionary.getSuggestions(scratch.data(), length, words.data(), scores.data(),
                                           kResultSlotUnits, kMaxResults, kProximityCodes);
        found += contextSearch(&dict, q, m_contextCodes[length][next], length, &contextScratch,
                               contextWords.data(), contextScores.data());
        next = (next + 1) % m_main->typedWordCount();
      }
      state.counters["words"] = (double)found / (double)state.iterations();
    })->Unit(benchmark::kMicrosecond);
    // Limits are in seconds, as 1e-3 stands for 1 ms above, so the main and the context search
    // together are held to 300 microseconds.
    report->addLimit("keystroke, typed " + std::to_string(length) +
                         " (main + context, 4 codes)",
                     name, 300e-6);
  }

  for (size_t s = 0; s < m_sizes.size(); s++) {
    report->addFigure("context memory, " + std::to_string(m_sizes[s]) + " pairs",
                      memoryFigure(m_paths[s], m_sizes[s]));
    report->addFigure("pair index in the file, " + std::to_string(m_sizes[s]) + " pairs",
                      indexSizeFigure(m_paths[s], m_sizes[s]));
    ContextDict dict(kMultiplier, kMultiplier);
    dict.initData(m_paths[s].c_str());
    const FirstWordFacts facts = firstWordFacts(m_sizes[s]);
    const Question& q = question();
    char text[300];
    // Each of the three counts does its own warm-up search, so they can share one dictionary and
    // may be evaluated in whatever order the compiler picks for the arguments.
    snprintf(text, sizeof text,
             "%lld after a word with about 200 followers (1 letter), %lld after one with %d "
             "(none typed), %lld without a previous word (1 letter); new and malloc counted: %s",
             allocationsPerSearch(&dict, q.previous, q.letters[0]),
             allocationsPerSearch(&dict, facts.busiest, 0), facts.followers,
             allocationsPerSearch(&dict, u"", facts.letter),
             HeapCounter::countsMalloc() ? "yes" : "new only");
    report->addFigure("context heap allocations per search after warm-up, " +
                          std::to_string(m_sizes[s]) + " pairs",
                      text);
  }
}

}  // namespace kestarin_bench
