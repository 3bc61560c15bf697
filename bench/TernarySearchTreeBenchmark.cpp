// SPDX-License-Identifier: Apache-2.0
// Benchmark of TernarySearchTree<int> beside std::map<std::string, int> on
// word-pair keys ("first;second", lower-case Windows-1256 bytes, as the
// context dictionary builds them) taken from real Arabic text, at 10^4, 10^5
// and 10^6 keys:
//   Add          keys added one by one in text order (learning);
//   Search       exact lookup of every key, in shuffled order;
//   MatchPattern prefix search "first;" + the first letter of the second
//                word (the context search with one typed letter); the map
//                does the same with lower_bound and a scan;
//   BuildBalanced the tree's bulk build from an unsorted item vector (sort
//                included); the map is range-constructed from the same pairs;
//   Memory       heap bytes in use per key after the build (mallinfo2).
// The keys are the distinct consecutive word pairs of the text, in text
// order; where the text has fewer than needed, further pairs are made of two
// words drawn at random from its running words (so with their frequencies),
// and the program says how many of each it used.
//
// Usage: kestarin_tst_bench [benchmark flags] [CORPUS]   (default: data/ar/corpus.txt)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "containers/TernarySearchTree.h"
#include "text/UnicodeHelper.h"
#include "text/Utf8.h"
#include "tools/WordTokenizer.h"

namespace {

const int kMaxKeys = 1000000;

struct Keys {
  std::vector<std::string> all;  // kMaxKeys distinct word-pair keys, text order first
  int fromText = 0;              // how many are consecutive pairs of the text
};

Keys gKeys;

// The word as the context dictionary stores it: UTF-16, then lower-cased
// Windows-1256 bytes.
std::string toKeyBytes(const std::string& utf8) {
  std::vector<unsigned short> units;
  kestarinconime::utf8ToUtf16(utf8.data(), utf8.size(), &units);
  std::string bytes(units.size(), '\0');
  kestarinconime::UnicodeHelper helper;
  helper.ConvertUnicodeTo1256_Lower(units.data(), &bytes[0], static_cast<int>(units.size()));
  return bytes;
}

bool loadKeys(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string corpus = text.str();
  if (corpus.empty()) {
    fprintf(stderr, "kestarin_tst_bench: cannot read %s\n", path.c_str());
    return false;
  }
  std::vector<std::string> words;
  kestarinconime::WordTokenizer tokenizer(corpus.data(), corpus.size());
  std::string word;
  kestarinconime::WordTokenizer::Script script;
  while (tokenizer.next(&word, &script)) words.push_back(toKeyBytes(word));
  if (words.size() < 2) {
    fprintf(stderr, "kestarin_tst_bench: %s holds fewer than two words\n", path.c_str());
    return false;
  }
  std::set<std::string> seen;
  for (size_t i = 0; i + 1 < words.size() && gKeys.all.size() < kMaxKeys; i++) {
    std::string key = words[i] + ";" + words[i + 1];
    if (seen.insert(key).second) gKeys.all.push_back(key);
  }
  gKeys.fromText = static_cast<int>(gKeys.all.size());
  std::mt19937 random(20261222);
  std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
  size_t attempts = 0;
  while (gKeys.all.size() < kMaxKeys && attempts++ < 100u * kMaxKeys) {
    std::string key = words[pick(random)] + ";" + words[pick(random)];
    if (seen.insert(key).second) gKeys.all.push_back(key);
  }
  size_t bytes = 0;
  for (const std::string& k : gKeys.all) bytes += k.size();
  fprintf(stderr,
          "kestarin_tst_bench: %s: %zu running words; %d distinct consecutive pairs used as keys, "
          "%zu more "
          "pairs of words drawn at random from the text; mean key length %.1f bytes\n",
          path.c_str(), words.size(), gKeys.fromText, gKeys.all.size() - gKeys.fromText,
          static_cast<double>(bytes) / gKeys.all.size());
  return gKeys.all.size() == kMaxKeys;
}

const unsigned char* u(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.c_str());
}

// The first n keys, shuffled with a fixed seed: the lookup order.
std::vector<std::string> shuffledKeys(int n) {
  std::vector<std::string> keys(gKeys.all.begin(), gKeys.all.begin() + n);
  std::mt19937 random(7);
  std::shuffle(keys.begin(), keys.end(), random);
  return keys;
}

// Prefix queries for the first n keys: "first;" + first byte of the second
// word, shuffled.
std::vector<std::string> prefixQueries(int n) {
  std::vector<std::string> queries;
  for (int i = 0; i < n; i++) {
    const std::string& key = gKeys.all[i];
    size_t sep = key.find(';');
    queries.push_back(key.substr(0, std::min(key.size(), sep + 2)));
  }
  std::mt19937 random(11);
  std::shuffle(queries.begin(), queries.end(), random);
  return queries;
}

void fillItems(Vector<TstItem<int>>& items, int n) {
  items.resize(static_cast<unsigned int>(n));
  for (int i = 0; i < n; i++) items.insert(TstItem<int>(gKeys.all[i].c_str(), i), items.m_count);
}

void buildTree(TernarySearchTree<int>& tree, int n) {
  Vector<TstItem<int>> items;
  fillItems(items, n);
  tree.buildBalancedTree(items);
}

void buildMap(std::map<std::string, int>& map, int n) {
  for (int i = 0; i < n; i++) map.emplace(gKeys.all[i], i);
}

// --- add ----------------------------------------------------------------------

void BM_TstAdd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TernarySearchTree<int> tree;
    for (int i = 0; i < n; i++) tree.add(u(gKeys.all[i]), i);
    benchmark::DoNotOptimize(tree.root);
    state.PauseTiming();
    tree.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_MapAdd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::map<std::string, int> map;
    for (int i = 0; i < n; i++) map[gKeys.all[i]] = i;
    benchmark::DoNotOptimize(map.size());
    state.PauseTiming();
    map.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// --- search -------------------------------------------------------------------

void BM_TstSearch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TernarySearchTree<int> tree;
  buildTree(tree, n);
  std::vector<std::string> queries = shuffledKeys(n);
  size_t next = 0;
  long found = 0;
  for (auto _ : state) {
    found += tree.search(u(queries[next])) >= 0;
    if (++next == queries.size()) next = 0;
  }
  if (found != state.iterations()) state.SkipWithError("a stored key was not found");
  state.SetItemsProcessed(state.iterations());
}

void BM_MapSearch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::map<std::string, int> map;
  buildMap(map, n);
  std::vector<std::string> queries = shuffledKeys(n);
  size_t next = 0;
  long found = 0;
  for (auto _ : state) {
    found += map.find(queries[next]) != map.end();
    if (++next == queries.size()) next = 0;
  }
  if (found != state.iterations()) state.SkipWithError("a stored key was not found");
  state.SetItemsProcessed(state.iterations());
}

// --- prefix match -------------------------------------------------------------

void BM_TstMatchPattern(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TernarySearchTree<int> tree;
  buildTree(tree, n);
  std::vector<std::string> queries = prefixQueries(n);
  size_t next = 0;
  long results = 0;
  for (auto _ : state) {
    Vector<int> found = tree.matchPattern(u(queries[next]));
    results += found.m_count;
    if (++next == queries.size()) next = 0;
  }
  state.counters["results_per_query"] = static_cast<double>(results) / state.iterations();
  state.SetItemsProcessed(state.iterations());
}

void BM_MapMatchPattern(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::map<std::string, int> map;
  buildMap(map, n);
  std::vector<std::string> queries = prefixQueries(n);
  size_t next = 0;
  long results = 0;
  for (auto _ : state) {
    const std::string& prefix = queries[next];
    std::vector<int> found;
    for (auto it = map.lower_bound(prefix);
         it != map.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
      found.push_back(it->second);
    }
    results += static_cast<long>(found.size());
    benchmark::DoNotOptimize(found.data());
    if (++next == queries.size()) next = 0;
  }
  state.counters["results_per_query"] = static_cast<double>(results) / state.iterations();
  state.SetItemsProcessed(state.iterations());
}

// --- bulk build ---------------------------------------------------------------

void BM_TstBuildBalanced(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TernarySearchTree<int>* tree = new TernarySearchTree<int>();
    Vector<TstItem<int>>* items = new Vector<TstItem<int>>();
    fillItems(*items, n);
    state.ResumeTiming();
    tree->buildBalancedTree(*items);
    benchmark::DoNotOptimize(tree->root);
    state.PauseTiming();
    delete items;
    delete tree;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_MapBuild(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::pair<std::string, int>>* pairs =
        new std::vector<std::pair<std::string, int>>();
    for (int i = 0; i < n; i++) pairs->emplace_back(gKeys.all[i], i);
    state.ResumeTiming();
    std::map<std::string, int>* map = new std::map<std::string, int>(pairs->begin(), pairs->end());
    benchmark::DoNotOptimize(map->size());
    state.PauseTiming();
    delete map;
    delete pairs;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// --- memory -------------------------------------------------------------------

size_t heapInUse() { return mallinfo2().uordblks; }

// Nodes of the tree, counted without recursion.
size_t countNodes(TstNode* root) {
  std::vector<TstNode*> pending;
  if (root != nullptr) pending.push_back(root);
  size_t count = 0;
  while (!pending.empty()) {
    TstNode* node = pending.back();
    pending.pop_back();
    count++;
    if (node->loKid != nullptr) pending.push_back(node->loKid);
    if (node->hiKid != nullptr) pending.push_back(node->hiKid);
    if (node->splitChar != 0 && node->eqKid != nullptr) pending.push_back(node->eqKid);
  }
  return count;
}

// Heap bytes that the container holds per key, malloc's own chunk headers
// included; the source vectors are outside the measured span.
void BM_TstMemory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double perKey = 0;
  double nodesPerKey = 0;
  for (auto _ : state) {
    Vector<TstItem<int>> items;
    fillItems(items, n);
    size_t before = heapInUse();
    TernarySearchTree<int>* tree = new TernarySearchTree<int>();
    tree->buildBalancedTree(items);
    perKey = static_cast<double>(heapInUse() - before) / n;
    nodesPerKey = static_cast<double>(countNodes(tree->root)) / n;
    delete tree;
  }
  state.counters["bytes_per_key"] = perKey;
  state.counters["nodes_per_key"] = nodesPerKey;
}

void BM_MapMemory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double perKey = 0;
  for (auto _ : state) {
    size_t before = heapInUse();
    std::map<std::string, int>* map = new std::map<std::string, int>();
    buildMap(*map, n);
    perKey = static_cast<double>(heapInUse() - before) / n;
    delete map;
  }
  state.counters["bytes_per_key"] = perKey;
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Arg(1000000); }

BENCHMARK(BM_TstAdd)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapAdd)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TstSearch)->Apply(Sizes);
BENCHMARK(BM_MapSearch)->Apply(Sizes);
BENCHMARK(BM_TstMatchPattern)->Apply(Sizes);
BENCHMARK(BM_MapMatchPattern)->Apply(Sizes);
BENCHMARK(BM_TstBuildBalanced)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapBuild)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TstMemory)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapMemory)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string path = argc > 1 ? argv[1] : KESTARIN_DEFAULT_CORPUS;
  if (!loadKeys(path)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
