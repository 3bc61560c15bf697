// SPDX-License-Identifier: Apache-2.0
// The context dictionary beside the floors of the same work done with plain
// sqlite3 calls:
//
//   Load/*          ContextDict::initData of a table of N stored pairs, beside
//   SqliteRead/*    reading the same N rows (both words as UTF-16 and both
//                   numbers) with one prepared SELECT;
//   AddWordPair     learning one new pair, beside
//   SqliteInsert    one open, BEGIN, INSERT, COMMIT and close;
//   Suggest/A       a next-word search with A alternatives of the typed letter
//                   (every stage: conversion, matching, scoring, ranking),
//                   beside
//   SqliteQuery/A   the same question asked of a copy of the table indexed on
//                   (word1, word2): for each alternative one indexed query with
//                   word1 equal and a prefix range on word2, reading each row.
//
// The data and the floors are shared with bench/compare (ContextBenchData.h).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ContextBenchData.h"
#include "context/ContextDict.h"

namespace {

using kestarin_bench::copyOf;
using kestarin_bench::newFirstWord;
using kestarin_bench::newSecondWord;
using kestarin_bench::pairsFile;
using kestarin_bench::Question;
using kestarin_bench::question;
using kestarinconime::ContextDict;

// --- (a) loading ------------------------------------------------------------

void Load(benchmark::State& state) {
  std::string path = pairsFile((int)state.range(0));
  for (auto _ : state) {
    std::unique_ptr<ContextDict> dict(new ContextDict(2, 2));
    dict->initData(path.c_str());
    benchmark::DoNotOptimize(dict->pairTree().itemCount);
    state.PauseTiming();
    dict.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SqliteRead(benchmark::State& state) {
  std::string path = pairsFile((int)state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(kestarin_bench::sqliteReadAll(path));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(Load)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SqliteRead)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// --- (b) learning one pair --------------------------------------------------

void AddWordPair(benchmark::State& state) {
  std::string path = copyOf(pairsFile(100000), "learn.db");
  ContextDict dict(2, 2);
  dict.initData(path.c_str());
  int i = 0;
  for (auto _ : state) {
    std::u16string a = newFirstWord(i);  // never stored: a fresh row each time
    std::u16string b = newSecondWord(i);
    std::vector<unsigned short> w1(a.begin(), a.end()), w2(b.begin(), b.end());
    dict.AddWordPair(w1.data(), (int)w1.size(), w2.data(), (int)w2.size(), i++);
  }
}

void SqliteInsert(benchmark::State& state) {
  std::string path = copyOf(pairsFile(100000), "insert.db");
  int i = 0;
  for (auto _ : state) {
    kestarin_bench::sqliteInsertPair(path, newFirstWord(i), newSecondWord(i), i);
    i++;
  }
}

BENCHMARK(AddWordPair)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(SqliteInsert)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// --- (c) a next-word suggestion ---------------------------------------------

void Suggest(benchmark::State& state) {
  const int alternatives = (int)state.range(0);
  const Question& q = question();
  ContextDict dict(2, 2);
  dict.initData(pairsFile(100000).c_str());
  const int maxWords = 18, maxWordLength = 48;
  std::vector<unsigned short> words(maxWords * maxWordLength);
  std::vector<int> scores(maxWords);
  std::vector<unsigned short> previous(q.previous.begin(), q.previous.end());
  std::vector<int> codes(alternatives);
  long long found = 0;
  for (auto _ : state) {
    for (int a = 0; a < alternatives; a++) codes[a] = q.letters[a];  // converted in place
    found += dict.getSuggestions(previous.data(), (int)previous.size(), codes.data(), 1, false,
                                 words.data(), scores.data(), maxWordLength, maxWords,
                                 alternatives, 30000);
  }
  state.counters["words"] = (double)found / (double)state.iterations();
}

void SqliteQuery(benchmark::State& state) {
  const int alternatives = (int)state.range(0);
  kestarin_bench::SqlitePrefixQuery query(pairsFile(100000));
  long long found = 0;
  for (auto _ : state) found += query.run(question(), alternatives);
  state.counters["rows"] = (double)found / (double)state.iterations();
}

BENCHMARK(Suggest)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(SqliteQuery)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
