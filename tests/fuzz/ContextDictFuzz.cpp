// SPDX-License-Identifier: Apache-2.0
// Fuzz target: ContextDict learning and searching arbitrary pair sequences,
// against a std::map model of the learned pairs, on a real database file.
//
// Each input starts from an empty database file and is a sequence of
// learned pairs (words of a small UTF-16 alphabet: Latin letters of both
// cases, Arabic letters, U+00C7, whose small letter is a byte of its own,
// a fatha, which words lose, and units outside the alphabet: U+0100, whose
// small letter is above 255, U+00C1, whose small letter is the byte of
// lam, ";" and "*"; any recency stamp; sometimes a negative length) and of
// next-word searches (any previous word, typed codes of the same alphabet
// with -1 ending the last position's list, any current stamp).
//
// The model maps each word-pair key (both words as the key bytes of the
// table below, ";" between them) to its frequency and latest stamp; a pair
// with a unit outside the alphabet is not learned, a search after such a
// word finds nothing, and a typed code outside it matches no letter.
// Checks:
//  - after every learned pair, the tree holds exactly the model's keys, each
//    with the value (stamp << 16) + frequency;
//  - a search returns only words that the model offers for its patterns
//    (keys that begin with the previous word, ";" and the typed letters with
//    each alternative of the last position; without a previous word, the
//    first words of the keys, each once with the latest stamp and the
//    highest frequency of its pairs), short enough for a slot, best first;
//    at most as many as there are such keys and slots, and at least as many
//    as there are slots and such keys whose stamp is not after the current
//    one (those score above zero whatever the search does to its stamp);
//  - and exactly the words and scores of a literal replay of the search over
//    the model: matches pattern after pattern in ascending key order (a
//    pattern that an earlier alternative already gave is matched once), the
//    scoring rule with its bump of the current stamp, the raised first
//    letter, and the ranked buffer's rules (refusal of a recorded id, the
//    shorter word first among equal scores, the earlier arrival among equal
//    lengths);
//  - at the end a second dictionary loaded from the same file holds exactly
//    the model: nothing learned was lost or changed on its way to the table.
//
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "context/ContextDict.h"
#include "text/UnicodeHelper.h"

using kestarin_fuzz::FuzzInput;
using kestarinconime::ContextDict;
using kestarinconime::UnicodeHelper;

namespace {

// The units of the words and typed codes, with the key byte each one
// stands for: kDropped for a combining mark (in a typed code it is outside
// the alphabet like the units marked kOutside).
const int kOutside = -1;
const int kDropped = -2;
struct Unit {
  unsigned short unit;
  int byte;
};
const Unit kUnits[] = {{'a', 'a'},         {'b', 'b'},        {'x', 'x'},
                       {'A', 'a'},         {'B', 'b'},        {0x0628, 0xC8},
                       {0x062A, 0xCA},     {0x0627, 0xC7},    {0x00C7, 0xE7},
                       {0x064E, kDropped}, {0x0100, kOutside}, {0x00C1, kOutside},
                       {';', kOutside},    {'*', kOutside}};
const int kUnitCount = sizeof kUnits / sizeof kUnits[0];
// What a typed code outside the alphabet is left as.
const int kOutsideCode = ContextDict::kOutsideAlphabet;

int byteOf(unsigned short unit) {
  for (const Unit& u : kUnits) {
    if (u.unit == unit) return u.byte;
  }
  return kOutside;
}

// A typed code as the search leaves it: its key byte, 65535 for -1, and
// kOutsideCode for a code outside the alphabet.
int typedCode(int code) {
  if ((code & 0xFFFF) == 0xFFFF) return 65535;
  int byte = byteOf((unsigned short)code);
  return byte >= 0 ? byte : kOutsideCode;
}

struct Pair {
  unsigned int frequency;
  int recency;
};
typedef std::map<std::string, Pair> Model;

std::vector<unsigned short> word(FuzzInput& in) {
  std::vector<unsigned short> w(in.range(0, 5));
  for (unsigned short& u : w) u = kUnits[in.byte() % kUnitCount].unit;
  return w;
}

// What the dictionary stores for a word: the key bytes of its units, the
// marks dropped. Returns false for a word with a unit outside the alphabet.
bool convert(const std::vector<unsigned short>& w, int length, std::string* bytes) {
  bytes->clear();
  for (int i = 0; i < length; i++) {
    int byte = byteOf(w[i]);
    if (byte == kOutside) return false;
    if (byte != kDropped) bytes->push_back((char)byte);
  }
  return true;
}

int pack(int recency, unsigned int frequency) {
  return (int)(((uint32_t)recency << 16) + frequency);
}

void checkTree(ContextDict& dict, const Model& model, const char* when) {
  TernarySearchTree<int>& tree = dict.pairTree();
  FUZZ_CHECK(tree.itemCount == (int)model.size(), "%s: %d keys, model %zu", when, tree.itemCount,
             model.size());
  for (const auto& e : model) {
    int index = tree.search(reinterpret_cast<const unsigned char*>(e.first.c_str()));
    FUZZ_CHECK(index >= 0, "%s: a learned key is missing", when);
    int value = tree.items.m_elements[index]->value;
    FUZZ_CHECK(value == pack(e.second.recency, e.second.frequency),
               "%s: value %d, model frequency %u stamp %d", when, value, e.second.frequency,
               e.second.recency);
  }
}

// The parameters of one search, as the replay needs them.
struct SearchArgs {
  std::string prevBytes;
  std::vector<int> converted;  // the typed codes after the search's conversion
  int typedLength, maxAlternatives, maxWords, maxWordLength, currentRecency;
  int typedLetterMultiplier, fullWordMultiplier;
  bool firstCapital;
};

struct Slot {
  std::string word;
  int score;
};

// The first words of the model's keys, each with the latest stamp and the
// highest frequency among its pairs: what a search without a previous word
// offers.
Model firstWordsOf(const Model& model) {
  Model words;
  for (const auto& e : model) {
    int value = pack(e.second.recency, e.second.frequency);
    Pair pair = {(uint32_t)value & 0xFFFF, value >> 16};
    auto inserted = words.insert(std::make_pair(e.first.substr(0, e.first.find(';')), pair));
    Pair& held = inserted.first->second;
    if (held.recency < pair.recency) held.recency = pair.recency;
    if (held.frequency < pair.frequency) held.frequency = pair.frequency;
  }
  return words;
}

// A literal replay of the search over the model (over firstWordsOf(model)
// without a previous word); returns the held slots.
std::vector<Slot> replaySearch(const SearchArgs& a, const Model& model, UnicodeHelper& helper) {
  std::string letters;
  for (int p = 0; p < a.typedLength; p++) {
    int code = a.converted[p * a.maxAlternatives];
    if (p < a.typedLength - 1 && code > 0xFF) return std::vector<Slot>();
    letters += (char)(code & 0xFF);
  }
  std::vector<std::string> matches;  // keys, in match order; the key stands for the item id
  int last = (a.typedLength - 1) * a.maxAlternatives;
  std::set<char> taken;  // a byte seen before gives a pattern matched before: skipped
  for (int alt = 0; alt < a.maxAlternatives && a.converted[last + alt] != 65535; alt++) {
    if (a.converted[last + alt] > 0xFF) continue;
    if (!taken.insert((char)(a.converted[last + alt] & 0xFF)).second) continue;
    letters[a.typedLength - 1] = (char)(a.converted[last + alt] & 0xFF);
    std::string pattern = (a.prevBytes.empty() ? std::string() : a.prevBytes + ";") + letters;
    for (const auto& e : model) {
      if (e.first.compare(0, pattern.size(), pattern) == 0) matches.push_back(e.first);
    }
  }
  int slots = std::min(a.maxWords, 127);
  std::vector<Slot> buffer;
  std::vector<std::string> recorded;  // ids of the first `slots` insertions
  int current = a.currentRecency;
  for (const std::string& key : matches) {
    size_t sep = key.find(';');
    std::string candidate = a.prevBytes.empty() ? key.substr(0, sep) : key.substr(sep + 1);
    if ((int)candidate.size() >= a.maxWordLength) continue;
    const Pair& pair = model.at(key);
    int value = pack(pair.recency, pair.frequency);
    int recency = value >> 16;
    uint32_t frequency = (uint32_t)value & 0xFFFF;
    if (current == recency) current = recency + 1;
    int age = (int)((uint32_t)current - (uint32_t)recency);
    uint32_t score = ((uint32_t)(1000 / age) + frequency) * 2u;
    for (int k = 0; k < a.typedLength && k < (int)candidate.size(); k++) {
      if ((int)(unsigned char)candidate[k] != a.converted[k * a.maxAlternatives]) break;
      score *= (uint32_t)a.typedLetterMultiplier;
    }
    if ((int)candidate.size() == a.typedLength) score *= (uint32_t)a.fullWordMultiplier;
    if (a.firstCapital && !candidate.empty()) {
      candidate[0] = (char)(helper.toUpperCaseCodePage((unsigned char)candidate[0]) & 0xFF);
    }
    // The ranked buffer.
    if (std::find(recorded.begin(), recorded.end(), key) != recorded.end()) continue;
    int s = (int)score;
    size_t k = 0;
    while (k < buffer.size() &&
           !(s > buffer[k].score ||
             (s == buffer[k].score && candidate.size() < buffer[k].word.size()))) {
      k++;
    }
    bool fits = k < buffer.size() || ((int)buffer.size() < slots && s > 0);
    if (!fits || s <= 0) continue;
    buffer.insert(buffer.begin() + k, Slot{candidate, s});
    if ((int)buffer.size() > slots) {
      buffer.pop_back();
    } else {
      recorded.push_back(key);
    }
  }
  return buffer;
}

void search(FuzzInput& in, ContextDict& dict, const Model& all, UnicodeHelper& helper,
            int typedLetterMultiplier, int fullWordMultiplier) {
  const Model firstWords = firstWordsOf(all);
  std::vector<unsigned short> prev = word(in);
  int typedLength = in.range(1, 3);
  int maxAlternatives = in.range(1, 3);
  int maxWords = in.range(1, 8);
  int maxWordLength = in.range(2, 8);
  int currentRecency = in.byte() < 128 ? in.range(-3, 40) : in.i32() / 65536;
  std::vector<int> codes(typedLength * maxAlternatives);
  for (int& c : codes) {
    uint8_t b = in.byte();
    c = b % 16 == 15 ? -1 : kUnits[b % kUnitCount].unit;
  }
  std::vector<int> typed(codes);

  // The model's patterns and candidates: none after a previous word outside
  // the alphabet or with a typed code outside it before the last position.
  std::string prevBytes;
  bool searchable = convert(prev, (int)prev.size(), &prevBytes);
  const Model& model = prevBytes.empty() ? firstWords : all;
  std::string letters;
  for (int p = 0; p < typedLength; p++) {
    int code = typedCode(codes[p * maxAlternatives]);
    if (p < typedLength - 1 && code > 0xFF) searchable = false;
    letters += (char)(code & 0xFF);
  }
  std::vector<std::string> candidates;  // one per matching key and pattern; may repeat
  std::map<std::string, bool> keysSeen;
  int positiveKeys = 0;
  int last = (typedLength - 1) * maxAlternatives;
  for (int a = 0; searchable && a < maxAlternatives; a++) {
    int code = typedCode(codes[last + a]);
    if (code == 65535) break;
    if (code > 0xFF) continue;
    letters[typedLength - 1] = (char)(code & 0xFF);
    std::string pattern = (prevBytes.empty() ? std::string() : prevBytes + ";") + letters;
    for (const auto& e : model) {
      if (e.first.compare(0, pattern.size(), pattern) != 0) continue;
      size_t sep = e.first.find(';');
      std::string candidate = prevBytes.empty() ? e.first.substr(0, sep) : e.first.substr(sep + 1);
      if ((int)candidate.size() >= maxWordLength) continue;
      candidates.push_back(candidate);
      if (!keysSeen.count(e.first)) {
        keysSeen[e.first] = true;
        if ((int16_t)e.second.recency <= currentRecency) positiveKeys++;
      }
    }
  }

  std::vector<int> scores(maxWords, -7);
  std::vector<unsigned short> out((size_t)maxWords * maxWordLength, 0x5A5A);
  bool capitalise = in.byte() % 4 == 0;
  int count = dict.getSuggestions(prev.data(), (int)prev.size(), typed.data(), typedLength,
                                  capitalise, out.data(), scores.data(), maxWordLength,
                                  maxWords, maxAlternatives, currentRecency);
  int distinct = (int)keysSeen.size();
  FUZZ_CHECK(count >= 0 && count <= std::min(maxWords, distinct), "count %d, %d keys, %d slots",
             count, distinct, maxWords);
  FUZZ_CHECK(count >= std::min(maxWords, positiveKeys), "count %d, %d keys score above zero",
             count, positiveKeys);
  for (int k = 0; k < maxWords; k++) {
    const unsigned short* slot = &out[(size_t)k * maxWordLength];
    if (k >= count) {
      FUZZ_CHECK(scores[k] == 0 && slot[0] == 0, "slot %d past the count not empty", k);
      continue;
    }
    FUZZ_CHECK(scores[k] > 0, "slot %d score %d", k, scores[k]);
    if (k > 0) FUZZ_CHECK(scores[k] <= scores[k - 1], "scores rise at slot %d", k);
    std::string got;
    int n = 0;
    while (n < maxWordLength && slot[n] != 0) {
      got += (char)(helper.toAnsiAndLowerCase(slot[n]) & 0xFF);
      n++;
    }
    FUZZ_CHECK(n < maxWordLength, "slot %d not zero-terminated", k);
    FUZZ_CHECK(std::find(candidates.begin(), candidates.end(), got) != candidates.end(),
               "slot %d holds a word that no matching key offers", k);
  }

  for (size_t i = 0; i < codes.size(); i++) {
    FUZZ_CHECK(typed[i] == typedCode(codes[i]), "typed code %zu left as %d, model %d", i, typed[i],
               typedCode(codes[i]));
  }
  if (!searchable) {
    FUZZ_CHECK(count == 0, "count %d for a search that can match nothing", count);
    return;
  }
  SearchArgs args;
  args.prevBytes = prevBytes;
  for (int c : codes) args.converted.push_back(typedCode(c));
  args.typedLength = typedLength;
  args.maxAlternatives = maxAlternatives;
  args.maxWords = maxWords;
  args.maxWordLength = maxWordLength;
  args.currentRecency = currentRecency;
  args.typedLetterMultiplier = typedLetterMultiplier;
  args.fullWordMultiplier = fullWordMultiplier;
  args.firstCapital = capitalise || (codes[0] >= 'A' && codes[0] <= 'Z');
  std::vector<Slot> replay = replaySearch(args, model, helper);
  FUZZ_CHECK(count == (int)replay.size(), "count %d, replay %zu", count, replay.size());
  for (int k = 0; k < count; k++) {
    std::string got;
    for (const unsigned short* u = &out[(size_t)k * maxWordLength]; *u != 0; u++) {
      got += (char)(helper.UnicodeToAnsi1256(*u) & 0xFF);
    }
    FUZZ_CHECK(got == replay[k].word && scores[k] == replay[k].score,
               "slot %d: score %d, replay %d (%s)", k, scores[k], replay[k].score,
               got == replay[k].word ? "same word" : "another word");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = kestarin_fuzz::scratchDir() + "/pairs.db";
  kestarin_fuzz::removeDatabase(path);
  FuzzInput in(data, size);
  UnicodeHelper helper;
  Model model;
  {
    int typedLetterMultiplier = in.range(1, 3);
    int fullWordMultiplier = in.range(1, 3);
    ContextDict dict(typedLetterMultiplier, fullWordMultiplier);
    dict.initData(path.c_str());
    for (int step = 0; step < 24 && !in.empty(); step++) {
      if (in.byte() % 3 != 0) {
        std::vector<unsigned short> w1 = word(in), w2 = word(in);
        int l1 = in.byte() % 16 == 0 ? -1 : (int)w1.size();
        int l2 = in.byte() % 16 == 0 ? -2 : (int)w2.size();
        int recency = in.byte() < 200 ? in.range(-3, 40) : in.i32();
        dict.AddWordPair(w1.data(), l1, w2.data(), l2, recency);
        std::string first, second;
        if (!convert(w1, l1, &first) || !convert(w2, l2, &second)) {
          checkTree(dict, model, "after a pair outside the alphabet");
          continue;
        }
        std::string key = first + ";" + second;
        auto it = model.find(key);
        if (it == model.end()) {
          model[key] = Pair{1, recency};
        } else {
          if (it->second.frequency < 0xFFFF) it->second.frequency++;
          it->second.recency = recency;
        }
        checkTree(dict, model, "after learning");
      } else {
        search(in, dict, model, helper, typedLetterMultiplier, fullWordMultiplier);
      }
    }
  }
  ContextDict reloaded(1, 1);
  reloaded.initData(path.c_str());
  checkTree(reloaded, model, "after reloading");
  return 0;
}
