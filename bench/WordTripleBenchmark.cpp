// SPDX-License-Identifier: Apache-2.0
// The word triples at 10^5 and 10^6 held triples:
//
//   Memory/N         bytes per held triple: the dictionary's own count of its
//                    blocks (memoryBytes) and the heap the process holds for
//                    them (glibc's mallinfo2, allocator overhead included);
//   TreeMemory/N     the same triples as "w1;w2;w3" keys of the project's
//                    TernarySearchTree<int>, for comparison (10^5 only);
//   Load/N           open() of a file holding N triples, and the bytes per
//                    triple held after it;
//   Followers/N/K    followers() of the busiest context, K slots;
//   LearnBusiest/N   learn() of a triple of the busiest context;
//   Flush/U          flush() of U unwritten triples into a file of 10^5.
//
// The triples come from a stream of sentences of 1 to 20 words drawn from
// data/ar/words.tsv with a skew toward the head of the list (index = size x
// u^3): each sentence gives ("", "", w0), ("", w0, w1), (w0, w1, w2), ...,
// until N distinct triples are held. The sentence start ("", "") is the
// busiest context. The same on every run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdio.h>
#include <sys/stat.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ContextBenchData.h"
#include "containers/TernarySearchTree.h"
#include "text/UnicodeHelper.h"
#include "triples/WordTripleDict.h"

namespace {

using kestarinconime::TripleFollower;
using kestarinconime::WordTripleDict;

struct Learned {
  int w1, w2, w3;  // vocabulary indexes, -1 for a sentence start
};

const unsigned short* unitsOf(int index, int* length) {
  if (index < 0) {
    *length = 0;
    return nullptr;
  }
  const std::u16string& w = kestarin_bench::vocabulary()[index].utf16;
  *length = (int)w.size();
  return reinterpret_cast<const unsigned short*>(w.data());
}

bool learnInto(WordTripleDict& dict, const Learned& t, int recency) {
  int l1, l2, l3;
  const unsigned short* a = unitsOf(t.w1, &l1);
  const unsigned short* b = unitsOf(t.w2, &l2);
  const unsigned short* c = unitsOf(t.w3, &l3);
  return dict.learn(a, l1, b, l2, c, l3, recency);
}

// Learns the sentence stream into dict until it holds n triples; returns
// the sequence learned (repeats included).
std::vector<Learned> fill(WordTripleDict& dict, size_t n) {
  const int size = (int)kestarin_bench::vocabulary().size();
  std::mt19937 rng(2512);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::vector<Learned> sequence;
  int recency = 0;
  while (dict.size() < n) {
    const int length = 1 + (int)(rng() % 20);
    int previous2 = -1, previous1 = -1;
    for (int i = 0; i < length && dict.size() < n; i++) {
      const double u = uniform(rng);
      const int w = (int)(size * u * u * u);
      Learned t{previous2, previous1, w};
      if (learnInto(dict, t, recency++ / 64)) sequence.push_back(t);
      previous2 = previous1;
      previous1 = w;
    }
  }
  return sequence;
}

// Bytes of the heap in use: the arena's chunks and the mapped ones (glibc
// maps large blocks, such as the grown arrays, outside the arena).
size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void Memory(benchmark::State& state) {
  const size_t n = (size_t)state.range(0);
  kestarin_bench::vocabulary();
  for (auto _ : state) {
    const size_t before = heapInUse();
    std::unique_ptr<WordTripleDict> dict(new WordTripleDict());
    fill(*dict, n);
    const size_t heap = heapInUse() - before;
    state.counters["bytes_per_triple"] = (double)dict->memoryBytes() / dict->size();
    state.counters["heap_per_triple"] = (double)heap / dict->size();
    state.PauseTiming();
    dict.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(Memory)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The key of a triple as the pair tree writes its keys: each word lower-case
// in code page bytes, ";" between them.
std::string treeKey(const Learned& t, kestarinconime::UnicodeHelper& helper) {
  std::string key;
  for (int w : {t.w1, t.w2, t.w3}) {
    if (!key.empty() || w != t.w1) key += ';';
    int length;
    const unsigned short* units = unitsOf(w, &length);
    for (int i = 0; i < length; i++) {
      const unsigned short unit = units[i];
      if ((unit >= 0x064B && unit <= 0x065F) || unit == 0x0670) continue;
      key += (char)helper.toAnsiAndLowerCase(unit);
    }
  }
  return key;
}

void TreeMemory(benchmark::State& state) {
  const size_t n = (size_t)state.range(0);
  WordTripleDict dict;
  const std::vector<Learned> sequence = fill(dict, n);
  kestarinconime::UnicodeHelper helper;
  std::vector<std::string> keys;
  for (const Learned& t : sequence) keys.push_back(treeKey(t, helper));
  for (auto _ : state) {
    const size_t before = heapInUse();
    std::unique_ptr<TernarySearchTree<int>> tree(new TernarySearchTree<int>());
    for (const std::string& k : keys) tree->add((const unsigned char*)k.c_str(), 1);
    state.counters["heap_per_triple"] = (double)(heapInUse() - before) / tree->itemCount;
    state.counters["triples"] = tree->itemCount;
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(TreeMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A file of the first n triples, made once and reused.
std::string triplesFile(size_t n) {
  const std::string path = kestarin_bench::benchDir() + "/triples-" + std::to_string(n) + ".db";
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return path;
  const std::string partial = path + ".part";
  remove(partial.c_str());
  {
    WordTripleDict dict;
    dict.open(partial.c_str());
    fill(dict, n);
    if (dict.flush() != 0) fprintf(stderr, "the triples of %s were not written\n", partial.c_str());
  }
  rename(partial.c_str(), path.c_str());
  return path;
}

void Load(benchmark::State& state) {
  const std::string path = triplesFile((size_t)state.range(0));
  for (auto _ : state) {
    std::unique_ptr<WordTripleDict> dict(new WordTripleDict());
    dict->open(path.c_str());
    benchmark::DoNotOptimize(dict->size());
    state.counters["triples"] = (double)dict->size();
    state.counters["bytes_per_triple"] = (double)dict->memoryBytes() / dict->size();
    state.PauseTiming();
    dict.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(Load)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The dictionaries of the two sizes, built once for the searches.
WordTripleDict& filled(size_t n) {
  static std::unique_ptr<WordTripleDict> dicts[2];
  std::unique_ptr<WordTripleDict>& d = dicts[n > 100000 ? 1 : 0];
  if (!d) {
    d.reset(new WordTripleDict());
    fill(*d, n);
  }
  return *d;
}

void Followers(benchmark::State& state) {
  WordTripleDict& dict = filled((size_t)state.range(0));
  const int slots = (int)state.range(1);
  std::vector<TripleFollower> out(slots);
  long long total = 0;
  int placed = 0;
  for (auto _ : state) {
    placed = dict.followers(nullptr, 0, nullptr, 0, out.data(), slots, &total);
    benchmark::DoNotOptimize(placed);
  }
  std::vector<TripleFollower> all(1 << 20);
  state.counters["context_followers"] =
      dict.followers(nullptr, 0, nullptr, 0, all.data(), 1 << 20, &total);
  state.counters["context_total"] = (double)total;
}
BENCHMARK(Followers)->Args({100000, 3})->Args({1000000, 3})->Args({1000000, 16});

// A new first word of a sentence each time: the busiest context's array
// takes it in rank order (frequency 1, the latest stamp: near the front of
// the words of frequency 1).
void LearnBusiest(benchmark::State& state) {
  WordTripleDict& dict = filled((size_t)state.range(0));
  const int size = (int)kestarin_bench::vocabulary().size();
  int i = 0;
  int recency = 1 << 20;
  for (auto _ : state) {
    Learned t{-1, -1, size - 1 - (i++ % 20000)};
    benchmark::DoNotOptimize(learnInto(dict, t, recency++));
  }
}
BENCHMARK(LearnBusiest)->Arg(1000000);

// One flush of u triples learned after loading a file of 10^5.
void Flush(benchmark::State& state) {
  const std::string path = kestarin_bench::copyOf(triplesFile(100000), "triples-flush.db");
  WordTripleDict dict;
  dict.open(path.c_str());
  const int size = (int)kestarin_bench::vocabulary().size();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k < state.range(0); k++) {
      Learned t{k % 100, (round * 7 + k) % 1000, size - 1 - k};
      learnInto(dict, t, round);
    }
    round++;
    state.ResumeTiming();
    benchmark::DoNotOptimize(dict.flush());
  }
}
BENCHMARK(Flush)->Arg(1)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
