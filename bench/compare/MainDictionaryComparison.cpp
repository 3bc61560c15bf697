// SPDX-License-Identifier: Apache-2.0
// The main dictionary beside marisa-trie, and its proximity search's growth.
#include "MainDictionaryComparison.h"

#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <random>

#include "support/HeapCounter.h"
#include "dictionary/ImageChecker.h"
#include "dictionary/StaticWordDictionary.h"
#include "text/Utf8.h"

namespace kestarin_bench {

namespace {

using kestarin_test::HeapCounter;
using kestarinconime::StaticWordDictionary;

// Draws, not distinct words: prepare draws with replacement, so a word can occur twice among them.
const int kTypedWords = 64;
const int kCompletionMaxLength = kMaxTypedLength;
// Completions are compared with a full-word multiplier of 1: every word
// below a prefix then scores typedLetterMultiplier^length x frequency, so
// the main dictionary ranks by frequency, shorter first, exactly as the
// top-k beside it does. The multiplier changes no work of the walk.
const int kTypedLetterMultiplier = 2;
const int kCompletionFullWordMultiplier = 1;
const int kProximityFullWordMultiplier = 2;
const size_t kTypedFrom = 10000;  // typed words come from this many most frequent words

// The best kMaxResults keys of one predictive search, ranked as the main
// dictionary's buffer ranks: higher frequency first, then shorter, then
// earlier arrival.
struct TopKeys {
  // Entries 0 to count - 1 of the three arrays are in use and stay sorted best first; the same
  // index in each array describes one key.
  int count = 0;
  int frequency[kMaxResults];
  int length[kMaxResults];
  size_t id[kMaxResults];

  // Finds the place by walking past better entries, then shifts the rest down by one. On equal
  // frequency and length the walk goes on, so the earlier key stays ahead. Offering (50, length
  // 5), (80, 7) and (50, 4) leaves 80/7, 50/4, 50/5. A key without a positive frequency is not
  // taken.
  void offer(int f, int len, size_t keyId) {
    if (f <= 0) return;
    int k = 0;
    while (k < count && (f < frequency[k] || (f == frequency[k] && len >= length[k]))) k++;
    // The list is full and the new key ranks below the last entry.
    if (k >= kMaxResults) return;
    // With room left, the entries from k on move down: count 3 and k 1 move two. When the list is
    // full, one fewer moves and the last entry is overwritten, which keeps the writes inside the
    // arrays.
    int moved = (count < kMaxResults ? count : kMaxResults - 1) - k;
    if (moved > 0) {
      memmove(frequency + k + 1, frequency + k, moved * sizeof(int));
      memmove(length + k + 1, length + k, moved * sizeof(int));
      memmove(id + k + 1, id + k, moved * sizeof(size_t));
    }
    frequency[k] = f;
    length[k] = len;
    id[k] = keyId;
    if (count < kMaxResults) count++;
  }
};

// One completion query on the marisa side: the predictive search of prefix,
// the top keys by frequency (the prefix itself left out, as the main
// dictionary leaves out the typed word), and the top keys' text restored
// into out. Returns the number of keys placed.
int marisaComplete(const marisa::Trie& trie, const std::vector<unsigned char>& frequencyById,
                   marisa::Agent& agent, const std::string& prefix, TopKeys* top,
                   char (*out)[2 * kResultSlotUnits]) {
  // The caller reuses one TopKeys for many queries, so the previous result is dropped first.
  top->count = 0;
  agent.set_query(prefix.data(), prefix.size());
  while (trie.predictive_search(agent)) {
    const marisa::Key& key = agent.key();
    // A predictive search yields only keys that begin with the prefix, so a key of the same length
    // is the prefix itself.
    if (key.length() == prefix.size()) continue;
    top->offer(frequencyById[key.id()], (int)key.length(), key.id());
  }
  for (int k = 0; k < top->count; k++) {
    // Replaces the prefix query in the same agent, so the predictive search has to be finished by
    // now. Copying text only for the final ranking limits this loop to kMaxResults lookups,
    // however many keys matched.
    agent.set_query(top->id[k]);
    trie.reverse_lookup(agent);
    size_t n = agent.key().length();
    // Text that does not fit is cut so that the closing zero still has its byte; the cut counts
    // bytes, not characters.
    if (n >= sizeof out[k]) n = sizeof out[k] - 1;
    memcpy(out[k], agent.key().ptr(), n);
    out[k][n] = 0;
  }
  return top->count;
}

// Three doubles are passed whatever the format uses, and spare ones are ignored. Each conversion
// in fmt must therefore be one for doubles, which is why the callers cast counts and print them
// with %.0f. Text beyond 255 characters is cut.
std::string format(const char* fmt, double a, double b = 0, double c = 0) {
  char text[256];
  snprintf(text, sizeof text, fmt, a, b, c);
  return text;
}

// Runs searches over image with the typed codes of one length, cycling
// through the typed words; the codes are copied first because the search
// converts them in place. checkedWalk makes the dictionary walk the image
// as one that failed the structural check.
void runSearches(benchmark::State& state, const std::vector<unsigned char>* image,
                 const std::vector<std::vector<int>>* codes, int length, int alternatives,
                 int fullWordMultiplier, bool checkedWalk = false) {
  // Opened once ahead of the loop, so the time of a search does not include the open. The image is
  // borrowed and must stay in place for the whole run.
  StaticWordDictionary dictionary(const_cast<unsigned char*>(image->data()),
                                  kTypedLetterMultiplier, fullWordMultiplier,
                                  (int)image->size());
  // The walk an image that failed the structural check gets.
  if (checkedWalk) dictionary.imageCheck.passed = false;
  // Also sets how much is copied per iteration: length * alternatives ints, which each entry of
  // codes must hold. For length 3 with 4 alternatives that is 12.
  std::vector<int> scratch((size_t)length * alternatives);
  std::vector<unsigned short> outWords((size_t)kMaxResults * kResultSlotUnits);
  std::vector<int> scores(kMaxResults);
  long long found = 0;
  size_t next = 0;
  for (auto _ : state) {
    memcpy(scratch.data(), (*codes)[next].data(), scratch.size() * sizeof(int));
    found += dictionary.getSuggestions(scratch.data(), length, outWords.data(), scores.data(),
                                       kResultSlotUnits, kMaxResults, alternatives);
    benchmark::DoNotOptimize(outWords.data());
    next = (next + 1) % codes->size();
  }
  state.counters["words"] = (double)found / (double)state.iterations();
}

}  // namespace

// Builds the data the benchmarks read: an image per size, the trie over the same words, and the
// typed words with their codes. It appends to the members, so it is meant to be called once per
// object, before registerBenchmarks takes pointers into them.
bool MainDictionaryComparison::prepare(const WordList& list,
                                       const kestarinconime::KeyboardLayout& layout,
                                       std::string* error) {
  const std::vector<ListWord>& all = list.words();
  m_words = all.size();
  for (size_t size : {(size_t)10000, (size_t)30000, (size_t)100000}) {
    // Only sizes below the list's own are taken, and the whole list is added after the loop, so
    // sizes ascend without a repeat. A list of 60000 words gives 10000, 30000 and 60000; one of
    // exactly 30000 gives 10000 and 30000; one of 8000 gives just 8000.
    if (size >= all.size()) break;
    m_sizes.push_back(size);
  }
  m_sizes.push_back(all.size());
  for (size_t size : m_sizes) {
    m_images.emplace_back();
    std::vector<ListWord> words = size == all.size() ? all : list.mostFrequent(size);
    if (!WordList::compile(words, &m_images.back(), error)) return false;
  }

  marisa::Keyset keyset;
  // Pushed in list order, so keyset[i] belongs to all[i]. The build writes the trie's ids back
  // into the keyset, and the loop below relies on both facts to find the frequency of an id.
  for (const ListWord& word : all) keyset.push_back(word.utf8.data(), word.utf8.size());
  m_trie.build(keyset);
  // One byte per key, indexed by key id, so the array adds num_keys bytes to the size given for
  // marisa in the figures.
  m_frequencyById.assign(m_trie.num_keys(), 0);
  for (size_t i = 0; i < keyset.size(); i++) {
    m_frequencyById[keyset[i].id()] = (unsigned char)all[i].frequency;
  }

  std::vector<ListWord> frequent = list.mostFrequent(kTypedFrom);
  // These pointers lead into frequent, which must not change until the typed words have been
  // copied out.
  std::vector<const ListWord*> candidates;
  for (const ListWord& word : frequent) {
    // Words this long can be cut at any typed length from 1 to kMaxTypedLength, which the code
    // here, the completion benchmarks and ContextComparison::prepare do without checking again.
    if (word.units.size() >= (size_t)kMaxTypedLength) candidates.push_back(&word);
  }
  if (candidates.size() < (size_t)kTypedWords) {
    *error = "too few words of 8 letters among the most frequent";
    return false;
  }
  // The seed is fixed and the standard defines the generator's output, so the same list gives the
  // same typed words in each run.
  std::mt19937 random(1256);
  for (int i = 0; i < kTypedWords; i++) {
    m_typed.push_back(candidates[random() % candidates.size()]->units);
  }

  // Variant 0 holds one code per position, for completions; variant 1 holds kProximityCodes per
  // position, for the proximity search. typedCodes picks between them by the same rule.
  for (int variant = 0; variant < 2; variant++) {
    int alternatives = variant == 0 ? 1 : kProximityCodes;
    m_codes[variant].resize(kMaxTypedLength + 1);
    for (int length = 1; length <= kMaxTypedLength; length++) {
      for (const std::vector<unsigned short>& word : m_typed) {
        std::vector<unsigned> letters(word.begin(), word.begin() + length);
        std::vector<int> codes;
        layout.typedCodes(letters, alternatives, alternatives > 1, 0, &codes);
        m_codes[variant][length].push_back(codes);
      }
    }
  }
  for (const std::vector<unsigned short>& word : m_typed) {
    std::string utf8;
    kestarinconime::utf16ToUtf8(word.data(), (int)word.size(), &utf8);
    m_typedUtf8.push_back(utf8);
  }
  return true;
}

// Length runs from 1 to kMaxTypedLength. A codes value other than 1 selects the proximity table.
// The result refers to the stored codes, so a caller copies them before a search that converts
// them in place.
const std::vector<int>& MainDictionaryComparison::typedCodes(int length, int codes, int i) const {
  return m_codes[codes == 1 ? 0 : 1][length][i];
}

// Asks both sides for the completions of each typed word cut to length, and returns how many
// queries gave the same ranking. It uses the full-word multiplier of 1, without which the scores
// could not be compared with plain frequencies.
int MainDictionaryComparison::crossCheck(int length, int* asked) {
  const std::vector<unsigned char>& image = fullImage();
  StaticWordDictionary dictionary(const_cast<unsigned char*>(image.data()),
                                  kTypedLetterMultiplier, kCompletionFullWordMultiplier,
                                  (int)image.size());
  marisa::Agent agent;
  TopKeys top;
  char marisaOut[kMaxResults][2 * kResultSlotUnits];
  std::vector<unsigned short> outWords((size_t)kMaxResults * kResultSlotUnits);
  std::vector<int> scores(kMaxResults);
  int agree = 0;
  *asked = 0;
  for (int i = 0; i < (int)m_typed.size(); i++) {
    // A copy, because the search converts the codes and the benchmarks still need the stored ones.
    std::vector<int> codes = m_codes[0][length][i];
    int found = dictionary.getSuggestions(codes.data(), length, outWords.data(), scores.data(),
                                          kResultSlotUnits, kMaxResults, 1);
    std::string prefix;
    kestarinconime::utf16ToUtf8(m_typed[i].data(), length, &prefix);
    int theirs = marisaComplete(m_trie, m_frequencyById, agent, prefix, &top, marisaOut);
    bool same = found == theirs;
    // Two to the power of length, which ties this line to kTypedLetterMultiplier being 2. At
    // length 3 the weight is 8, so a word of frequency 120 must score 960.
    int weight = 1 << length;
    for (int k = 0; same && k < found; k++) {
      // Results lie in slots of fixed width, each a word closed by a zero unit, so the word's
      // length is found by looking for that zero.
      const unsigned short* slot = outWords.data() + (size_t)k * kResultSlotUnits;
      std::string word;
      kestarinconime::utf16ToUtf8(slot, (int)std::char_traits<char16_t>::length(
                                            reinterpret_cast<const char16_t*>(slot)), &word);
      // Compares score and UTF-8 length, not the text: words equal in both may come in a different
      // order on the two sides without the ranking being different.
      same = scores[k] == weight * top.frequency[k] && (int)word.size() == top.length[k];
    }
    (*asked)++;
    if (same) agree++;
  }
  return agree;
}

// Returns the allocations per search and puts the cost of opening into *heapFigure. If the image
// cannot be written or mapped, the returned text says so and *heapFigure is left as it was.
std::string MainDictionaryComparison::allocationFigure(std::string* heapFigure) {
  // The image as the keyboard gets it: a read-only mapping of a file.
  char path[] = "/tmp/kestarin-compare-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return "not measured: no temporary file";
  const std::vector<unsigned char>& image = fullImage();
  bool written = write(fd, image.data(), image.size()) == (ssize_t)image.size();
  // An incomplete write takes the same exit as a failed mapping. The descriptor and the file name
  // are given up before that test, so no exit leaves them behind; a successful mapping keeps the
  // data available without either.
  void* mapped = written ? mmap(nullptr, image.size(), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  close(fd);
  unlink(path);
  if (mapped == MAP_FAILED) return "not measured: cannot map the image";

  struct mallinfo2 before = mallinfo2();
  HeapCounter::start();
  // Created with new so that the object itself is among the counted allocations. The counter runs
  // just around this statement, inside the two mallinfo2 samples.
  StaticWordDictionary* dictionary =
      new StaticWordDictionary(mapped, kTypedLetterMultiplier, kProximityFullWordMultiplier,
                               (int)image.size());
  long long openCalls = HeapCounter::stop();
  struct mallinfo2 after = mallinfo2();
  *heapFigure = format("%.0f bytes in %.0f allocations (the object, its UnicodeHelper and, on "
                       "a checked image, the index of the root's children; "
                       "sizeof(StaticWordDictionary) = %.0f); the image is mapped, not copied",
                       (double)(after.uordblks - before.uordblks), (double)openCalls,
                       (double)sizeof(StaticWordDictionary));
  *heapFigure += dictionary->imageCheck.passed ? "; the image passed the check"
                                               : "; the image FAILED the check";

  std::vector<unsigned short> outWords((size_t)kMaxResults * kResultSlotUnits);
  std::vector<int> scores(kMaxResults);
  std::vector<int> scratch;
  long long searches = 0;
  long long calls = 0;
  for (int variant = 0; variant < 2; variant++) {
    int alternatives = variant == 0 ? 1 : kProximityCodes;
    for (int length = 1; length <= kMaxTypedLength; length++) {
      for (const std::vector<int>& codes : m_codes[variant][length]) {
        // Copied before the counter starts, so that growth of scratch is not charged to the
        // search. The result buffers above are allocated early for the same reason.
        scratch = codes;
        HeapCounter::start();
        dictionary->getSuggestions(scratch.data(), length, outWords.data(), scores.data(),
                                   kResultSlotUnits, kMaxResults, alternatives);
        calls += HeapCounter::stop();
        searches++;
      }
    }
  }
  // The dictionary reads the mapped image, so it goes before the mapping does.
  delete dictionary;
  munmap(mapped, image.size());
  // Two variants, 8 lengths and 64 typed words make 1024 searches; 2048 calls would print as 2 per
  // search.
  return format("%.0f allocation calls in %.0f searches (%.0f per search)", (double)calls,
                (double)searches, (double)calls / (double)searches) +
         (HeapCounter::countsMalloc() ? "; new and malloc counted" : "; only new counted");
}

// The bodies stored here hold this and pointers into m_codes and m_images, so the object must
// neither move nor be prepared again before the run is over. The figures at the end, the
// cross-check among them, are worked out during this call, before a benchmark has run.
void MainDictionaryComparison::registerBenchmarks(RatioReport* report) {
  for (int length = 1; length <= kCompletionMaxLength; length++) {
    std::string suffix = "/typed:" + std::to_string(length);
    std::string ours = "Completion/kestarin" + suffix;
    std::string theirs = "Completion/marisa" + suffix;
    const std::vector<std::vector<int>>* codes = &m_codes[0][length];
    benchmark::RegisterBenchmark(ours.c_str(), [this, codes, length](benchmark::State& state) {
      runSearches(state, &fullImage(), codes, length, 1, kCompletionFullWordMultiplier);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(theirs.c_str(), [this, length](benchmark::State& state) {
      // The prefixes are converted to UTF-8 ahead of the loop, because the other side gets its
      // codes ready made too. They are cut from the same typed words in the same order.
      std::vector<std::string> prefixes;
      for (const std::vector<unsigned short>& word : m_typed) {
        std::string prefix;
        kestarinconime::utf16ToUtf8(word.data(), length, &prefix);
        prefixes.push_back(prefix);
      }
      marisa::Agent agent;
      TopKeys top;
      char out[kMaxResults][2 * kResultSlotUnits];
      long long found = 0;
      size_t next = 0;
      for (auto _ : state) {
        found += marisaComplete(m_trie, m_frequencyById, agent, prefixes[next], &top, out);
        // Keeps the compiler from dropping the copy of the key text, which nothing reads
        // afterwards.
        benchmark::DoNotOptimize(out);
        next = (next + 1) % prefixes.size();
      }
      state.counters["words"] = (double)found / (double)state.iterations();
    })->Unit(benchmark::kMicrosecond);
    report->addSpeedup("completions, typed " + std::to_string(length) + " (vs marisa)", ours,
                       theirs, 2.0);
  }
  // The same completions on the fully checked walk, as context for the fast one.
  for (int length = 1; length <= kCompletionMaxLength; length++) {
    std::string suffix = "/typed:" + std::to_string(length);
    // The row below pairs this name with the plain completion benchmark of the same length, so
    // both names must keep the same suffix.
    std::string checked = "Completion/kestarin-checked-walk" + suffix;
    const std::vector<std::vector<int>>* codes = &m_codes[0][length];
    benchmark::RegisterBenchmark(checked.c_str(), [this, codes, length](benchmark::State& state) {
      runSearches(state, &fullImage(), codes, length, 1, kCompletionFullWordMultiplier, true);
    })->Unit(benchmark::kMicrosecond);
    report->addSpeedup("fast walk vs checked walk, completions " + std::to_string(length),
                       "Completion/kestarin" + suffix, checked, 0);
  }

  // The structural check that every open makes, and the whole open.
  benchmark::RegisterBenchmark("Open/check", [this](benchmark::State& state) {
    const std::vector<unsigned char>& image = fullImage();
    long long passed = 0;
    for (auto _ : state) {
      // Adds 1 for a check that passed, so the counter reads 1 for an image that passes and 0 for
      // one that does not.
      passed += kestarinconime::ImageChecker::check(image.data(), (int)image.size()).passed;
    }
    state.counters["passed"] = (double)passed / (double)state.iterations();
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Open/dictionary", [this](benchmark::State& state) {
    const std::vector<unsigned char>& image = fullImage();
    for (auto _ : state) {
      // Constructed and destroyed within the iteration, so the time covers the release as well as
      // the open.
      StaticWordDictionary dictionary(const_cast<unsigned char*>(image.data()),
                                      kTypedLetterMultiplier, kProximityFullWordMultiplier,
                                      (int)image.size());
      benchmark::DoNotOptimize(dictionary.imageCheck.passed);
    }
  })->Unit(benchmark::kMicrosecond);
  // The limit is in seconds: 2 ms for checking the image of the whole list.
  report->addLimit("image check at open (whole list)", "Open/check", 2e-3);
  report->addLimit("dictionary open, check included", "Open/dictionary", 0);

  for (size_t s = 0; s < m_sizes.size(); s++) {
    for (int length = 1; length <= kMaxTypedLength; length++) {
      std::string name = "Proximity/kestarin/words:" + std::to_string(m_sizes[s]) +
                         "/typed:" + std::to_string(length);
      // A pointer, so that the images are not copied into the stored bodies; m_images must not
      // grow from here on.
      const std::vector<unsigned char>* image = &m_images[s];
      const std::vector<std::vector<int>>* codes = &m_codes[1][length];
      benchmark::RegisterBenchmark(name.c_str(), [image, codes, length](benchmark::State& state) {
        runSearches(state, image, codes, length, kProximityCodes, kProximityFullWordMultiplier);
      })->Unit(benchmark::kMicrosecond);
    }
  }
  // Growth with the dictionary: the whole list against the smallest image.
  for (int length = 1; length <= kMaxTypedLength; length++) {
    std::string suffix = "/typed:" + std::to_string(length);
    // Front is the smallest image and back the whole list. For a list of 10000 words or fewer
    // there is just one size, and the row compares a benchmark with itself.
    report->addWithin("proximity growth " + std::to_string(m_sizes.front()) + " -> " +
                          std::to_string(m_sizes.back()) + " words, typed " +
                          std::to_string(length),
                      "Proximity/kestarin/words:" + std::to_string(m_sizes.back()) + suffix,
                      "Proximity/kestarin/words:" + std::to_string(m_sizes.front()) + suffix, 0);
  }

  report->addFigure("words in the list", format("%.0f", (double)m_words));
  report->addFigure("image bytes per word (kestarin)",
                    format("%.2f (%.0f bytes)", (double)fullImage().size() / (double)m_words,
                           (double)fullImage().size()));
  report->addFigure("marisa bytes per word",
                    format("%.2f (%.0f bytes), %.2f with the frequency array",
                           (double)m_trie.io_size() / (double)m_words, (double)m_trie.io_size(),
                           (double)(m_trie.io_size() + m_frequencyById.size()) / (double)m_words));
  // Summed over the lengths: 64 typed words at 8 lengths are 512 queries.
  int agreeTotal = 0;
  int askedTotal = 0;
  for (int length = 1; length <= kCompletionMaxLength; length++) {
    int asked = 0;
    agreeTotal += crossCheck(length, &asked);
    askedTotal += asked;
  }
  report->addFigure("completion results agree with marisa's",
                    format("%.0f of %.0f queries (same frequencies and lengths, rank by rank)",
                           (double)agreeTotal, (double)askedTotal));
  std::string heap;
  // Has to run before the two rows below, since it fills heap as well as returning calls.
  std::string calls = allocationFigure(&heap);
  report->addFigure("main dictionary: heap of an open dictionary", heap);
  report->addFigure("main dictionary: heap allocations per search", calls);
  // A fixed text, not a measurement: 128 nodes of 64 bytes are 8192 bytes, and 1024 more make
  // 9216, or 9 KiB. It must be edited by hand if the checker's stack use changes.
  report->addFigure("image check: memory",
                    "no heap and no index kept; about 9 KiB of stack whatever the image size "
                    "(a path of up to 128 nodes of 64 bytes, each with a 256-bit character "
                    "bitmap, and 1 KiB to compare escaped characters)");
}

}  // namespace kestarin_bench
