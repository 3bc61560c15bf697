// SPDX-License-Identifier: Apache-2.0
// Fuzz target: a word-triple file of arbitrary bytes, opened by
// WordTripleDict::open.
//
// The input is written as the database file. The dictionary must load it
// (nothing, for a file that is not a database or cannot be read to its end)
// without crashing, leaking or reading out of bounds, and must stay usable:
// the followers of a few contexts come in rank order with counts in
// 1..65535 and a total that is their sum, a triple learned into it is found
// with one more than its loaded count (or the cap), and a flush either
// writes everything or keeps everything unwritten. A second dictionary then
// opens the same, possibly rewritten, file.
//
// The seeds are files made by the library and by sqlite3: the table as it
// is written, a table of the same name with other columns, words that are
// NULL, numbers or blobs, a word of 200 letters, and a file of pairs only.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "FuzzInput.h"
#include "triples/WordTripleDict.h"

using kestarinconime::TripleFollower;
using kestarinconime::WordTripleDict;

namespace {

const int kSlots = 64;

// Checks the followers of (w1, w2) and returns the frequency of the follower
// equal to w3 (0 when it is not among the first kSlots).
int checkContext(WordTripleDict& dict, const unsigned short* w1, int l1, const unsigned short* w2,
                 int l2, const unsigned short* w3, int l3) {
  static TripleFollower out[kSlots];
  long long total = -1;
  const int n = dict.followers(w1, l1, w2, l2, out, kSlots, &total);
  FUZZ_CHECK(n >= 0 && n <= kSlots, "%d followers", n);
  long long sum = 0;
  int found = 0;
  for (int i = 0; i < n; i++) {
    FUZZ_CHECK(out[i].frequency >= 1 && out[i].frequency <= 65535, "frequency %d",
               out[i].frequency);
    FUZZ_CHECK(out[i].length >= 1 && out[i].length <= 128, "length %d", out[i].length);
    FUZZ_CHECK(out[i].word[out[i].length] == 0, "follower %d not terminated", i);
    if (i > 0) {
      const bool ordered =
          out[i - 1].frequency > out[i].frequency ||
          (out[i - 1].frequency == out[i].frequency && out[i - 1].recency >= out[i].recency);
      FUZZ_CHECK(ordered, "follower %d out of rank order", i);
    }
    sum += out[i].frequency;
    if (out[i].length == l3 && memcmp(out[i].word, w3, sizeof(unsigned short) * l3) == 0) {
      found = out[i].frequency;
    }
  }
  FUZZ_CHECK(n == 0 ? total == 0 || total > 0 : total >= sum, "total %lld below the sum %lld",
             total, sum);
  if (n < kSlots) FUZZ_CHECK(total == sum, "total %lld, sum %lld", total, sum);
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = kestarin_fuzz::scratchDir() + "/triples.db";
  kestarin_fuzz::removeDatabase(path);
  FILE* f = fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr, "cannot write %s", path.c_str());
  if (size > 0) FUZZ_CHECK(fwrite(data, 1, size, f) == size, "short write");
  fclose(f);

  const unsigned short a[] = {'a'}, b[] = {'b'}, w1[] = {'z', 'q'}, w2[] = {'k', 'w'},
                       w3[] = {'x', 'y'};
  {
    WordTripleDict dict;
    dict.open(path.c_str());
    checkContext(dict, nullptr, 0, nullptr, 0, w3, 2);
    checkContext(dict, a, 1, b, 1, w3, 2);
    const int loaded = checkContext(dict, w1, 2, w2, 2, w3, 2);
    FUZZ_CHECK(dict.learn(w1, 2, w2, 2, w3, 2, 7), "the triple was refused");
    const int learned = checkContext(dict, w1, 2, w2, 2, w3, 2);
    // A context with more than kSlots followers may hide it; otherwise it is there.
    if (learned != 0 || loaded != 0) {
      FUZZ_CHECK(learned == (loaded < 65535 ? loaded + 1 : 65535), "frequency %d after %d", learned,
                 loaded);
    }
    const int unwritten = dict.unwrittenCount();
    const int left = dict.flush();
    FUZZ_CHECK(left == 0 || left == unwritten, "%d of %d left unwritten", left, unwritten);
    FUZZ_CHECK(dict.unwrittenCount() == left, "unwritten %d, flush said %d", dict.unwrittenCount(),
               left);
  }
  WordTripleDict again;
  // A damaged file may read back without the flushed row and without an
  // error (SQLite does not detect every damaged page), so only the shape of
  // what the second dictionary holds is checked.
  again.open(path.c_str());
  checkContext(again, w1, 2, w2, 2, w3, 2);
  return 0;
}
