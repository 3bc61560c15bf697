// SPDX-License-Identifier: Apache-2.0
// Fuzz target: a context database file of arbitrary bytes, opened by
// ContextDict::initData.
//
// The input is written as the database file. The dictionary must load it
// (nothing, for a file that is not a database, has no usable table or cannot
// be read to its end, and no row with a word longer than 128 letters)
// without crashing, leaking or reading out of bounds, and must stay
// usable: its tree is consistent (every item's key leads back to the item),
// a search over it returns the buffer's shape, and a pair learned into it is
// found in memory with frequency 1 (or one more than a loaded count) whether
// or not the file accepts the write (more only when the write found the pair
// stored in a row the load did not take). A second dictionary then opens the
// same, possibly rewritten, file.
//
// The seeds are real database files made by the library and by sqlite3
// (small pages): tables with the expected columns, with too few columns,
// with NULL, numeric and blob words, and a file with a hot journal's worth
// of garbage, so that mutations start close to what SQLite accepts.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "FuzzInput.h"
#include "context/ContextDict.h"

using kestarinconime::ContextDict;

namespace {

void checkTree(ContextDict& dict) {
  TernarySearchTree<int>& tree = dict.pairTree();
  FUZZ_CHECK(tree.itemCount == (int)tree.items.m_count, "itemCount %d, items %u", tree.itemCount,
             tree.items.m_count);
  for (int i = 0; i < tree.itemCount; i++) {
    TstItem<int>* item = tree.items.m_elements[i];
    FUZZ_CHECK(item != nullptr, "item %d missing", i);
    // A key cut at an embedded 0 byte of a stored word is found under its
    // shorter text, which may be another item's; every key is found.
    FUZZ_CHECK(tree.search(reinterpret_cast<const unsigned char*>(item->key.c_str())) >= 0,
               "item %d not found by its key", i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = kestarin_fuzz::scratchDir() + "/file.db";
  kestarin_fuzz::removeDatabase(path);
  FILE* f = fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr, "cannot write %s", path.c_str());
  if (size > 0) FUZZ_CHECK(fwrite(data, 1, size, f) == size, "short write");
  fclose(f);

  {
    ContextDict dict(2, 2);
    dict.initData(path.c_str());
    checkTree(dict);

    // The learned pair ("zq", "kw") is new unless the file held it.
    unsigned short w1[] = {'z', 'q'}, w2[] = {'k', 'w'};
    const unsigned char* key = reinterpret_cast<const unsigned char*>("zq;kw");
    TernarySearchTree<int>& tree = dict.pairTree();
    int before = tree.search(key);
    unsigned int loaded = before >= 0 ? (unsigned int)tree.items.m_elements[before]->value & 0xFFFF
                                      : 0;
    dict.AddWordPair(w1, 2, w2, 2, 5);
    int index = tree.search(key);
    FUZZ_CHECK(index >= 0, "the learned pair is not in memory");
    unsigned int frequency = (unsigned int)tree.items.m_elements[index]->value & 0xFFFF;
    unsigned int expected = loaded < 0xFFFF ? loaded + 1 : loaded;
    // A write adds to what the file holds for the pair; a damaged file can
    // show a row to the write's lookup that its load did not take, and then
    // the count in memory follows the file's. Only a loaded dictionary writes.
    FUZZ_CHECK(frequency == expected || (dict.isLoaded() && frequency > expected),
               "frequency %u, expected %u", frequency, expected);
    checkTree(dict);

    int typed[] = {'k', 'w'};
    int scores[4];
    unsigned short words[4 * 8];
    int count = dict.getSuggestions(w1, 2, typed, 1, false, words, scores, 8, 4, 2, 6);
    FUZZ_CHECK(count >= 1 && count <= 4, "search count %d", count);
    for (int k = 1; k < count; k++) FUZZ_CHECK(scores[k] <= scores[k - 1], "scores rise");
  }
  ContextDict again(1, 1);
  again.initData(path.c_str());
  checkTree(again);
  return 0;
}
