// SPDX-License-Identifier: Apache-2.0
// What the context commands (learn, next, type --context) share: checking
// that a database file can be used before ContextDict is given it (the
// dictionary itself only logs a file it cannot open and goes on empty),
// the default recency stamp, and the next-word search with or without a
// typed beginning.
#ifndef KESTARIN_TOOLS_KESTARIN_CONTEXTSUPPORT_H
#define KESTARIN_TOOLS_KESTARIN_CONTEXTSUPPORT_H

#include <string>
#include <vector>

namespace kestarinconime {
class ContextDict;
}

namespace kestarin_tool {

// Checks the database at path. With create, a missing file is acceptable
// (the dictionary creates it) but it must be writable; without, the file
// must exist and hold the word-pair table. Returns false with a one-line
// *error: "cannot open database PATH: ...", "PATH is not a database",
// "PATH is read-only", "PATH holds no learned word pairs (no wordpairs
// table)".
bool checkContextDatabase(const std::string& path, bool create, std::string* error);

// The tool's recency stamp: whole days since 2025-01-01 (UTC), so that a
// pair learned today scores as the most recent and one learned a few days
// ago a little less. Fits the 16 bits the dictionary keeps until 2114.
int todayStamp();

// Parses "--recency N" at argv[*i]; same contract as parseKeyOption.
int parseRecencyOption(int argc, char** argv, int* i, int* recency, std::string* problem);

struct ContextSuggestion {
  std::vector<unsigned short> word;
  int score;
};

// Asks dictionary for the words learned after previous. With alternatives
// (one list per typed position, see TypedInput.h) the words must begin with
// the typed letters, the last one or one of its alternatives; without, every
// word learned after previous is a candidate (the dictionary's search with
// nothing typed), or with no previous word either every first word of the
// pairs. Returns the suggestions best first, at most maxWords.
std::vector<ContextSuggestion> contextSuggestions(kestarinconime::ContextDict* dictionary,
                                                  const std::vector<unsigned short>& previous,
                                                  const std::vector<std::vector<int>>& alternatives,
                                                  int maxWords, int recency);

// Whether every Latin letter of word is ASCII. The context dictionary keeps
// one byte per letter, so a letter such as U+00C7 (which shares its byte with
// an Arabic letter) or U+015F would not come back as itself.
bool storableInContext(const std::vector<unsigned short>& word);

}  // namespace kestarin_tool

#endif  // KESTARIN_TOOLS_KESTARIN_CONTEXTSUPPORT_H
