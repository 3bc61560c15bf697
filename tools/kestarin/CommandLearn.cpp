// SPDX-License-Identifier: Apache-2.0
// kestarin learn DB [TEXTFILE|-] [--recency N]: learns every pair of
// consecutive words of a text into a context database, the way the keyboard
// teaches the context dictionary each word the user commits after another.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <new>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "ContextSupport.h"
#include "context/ContextDict.h"
#include "text/Utf8.h"
#include "tools/ProgressBar.h"
#include "tools/WordTokenizer.h"

namespace kestarin_tool {

namespace {

// Texts of at least this many bytes get a progress bar (on a terminal):
// learning writes the database once per pair, a few hundred pairs a second.
const long kProgressBytes = 1024;

// Reads all of standard input, up to its first end of file: on a terminal
// one Ctrl-D ends it (stdio would read on after it if asked again).
bool readStandardInput(std::string* text, std::string* error) {
  text->clear();
  char block[65536];
  size_t got;
  while ((got = fread(block, 1, sizeof block, stdin)) > 0) {
    text->append(block, got);
    if (feof(stdin)) break;
  }
  if (ferror(stdin)) {
    *error = "cannot read standard input";
    return false;
  }
  return true;
}

// Seconds on the monotonic clock since start.
double secondsSince(const struct timespec& start) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9;
}

// The offset of the first byte of text that does not start well-formed
// UTF-8, or -1 when the whole text is UTF-8.
long firstInvalidUtf8(const std::string& text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = pos;
    if (kestarinconime::decodeUtf8(text.data(), text.size(), &pos) ==
        kestarinconime::kInvalidCodePoint) {
      return (long)start;
    }
  }
  return -1;
}

// How many examples of skipped words the summary names.
const size_t kSkippedExamples = 3;

// The key under which the dictionary counts a pair: Latin letters lowered.
std::string pairKey(const std::string& first, const std::string& second) {
  std::string key = first + ";" + second;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = (char)(c + ('a' - 'A'));
  }
  return key;
}

}  // namespace

// Reads the text first (a bad file changes no database), checks the
// database, then learns pair after pair; prints one summary line.
int runLearn(int argc, char** argv) {
  const char* database = nullptr;
  const char* source = nullptr;
  int recency = todayStamp();
  for (int i = 0; i < argc; i++) {
    std::string problem;
    int recencyOption = parseRecencyOption(argc, argv, &i, &recency, &problem);
    if (recencyOption < 0) return usageError("learn", problem);
    if (recencyOption > 0) continue;
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return usageError("learn", std::string("unknown option ") + argv[i]);
    }
    if (database == nullptr) {
      database = argv[i];
    } else if (source == nullptr) {
      source = argv[i];
    } else {
      return usageError("learn", std::string("unexpected argument ") + argv[i]);
    }
  }
  if (database == nullptr) return usageError("learn", "no database given");

  std::string text;
  std::string error;
  bool fromInput = source == nullptr || strcmp(source, "-") == 0;
  if (fromInput && isatty(STDIN_FILENO)) {
    fprintf(stderr, "kestarin learn: reading the text from standard input (end it with Ctrl-D)\n");
  }
  if (fromInput ? !readStandardInput(&text, &error) : !readFile(source, &text, &error)) {
    return fail(error);
  }
  long invalid = firstInvalidUtf8(text);
  if (invalid >= 0) {
    return fail(std::string(fromInput ? "standard input" : source) + ": not valid UTF-8 at byte " +
                std::to_string(invalid) + "; nothing learned");
  }
  if (!checkContextDatabase(database, true, &error)) return fail(error);

  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  // The pairs are learned in memory and written in one transaction at the
  // end, which is what tells whether they reached the file.
  kestarinconime::ContextDict* dictionaryOwner = new (std::nothrow)
      kestarinconime::ContextDict(kDefaultTypedLetterMultiplier, kDefaultFullWordMultiplier);
  if (dictionaryOwner == nullptr) return fail("out of memory");
  kestarinconime::ContextDict& dictionary = *dictionaryOwner;
  dictionary.initData(database);

  kestarinconime::ProgressBar progress(stderr, "learning", (long)text.size(), kProgressBytes);
  kestarinconime::WordTokenizer tokenizer(text.data(), text.size());
  std::string word;
  std::string previousText;
  std::vector<unsigned short> previous;
  std::vector<unsigned short> current;
  kestarinconime::WordTokenizer::Script script;
  long words = 0;
  long skipped = 0;
  long tooLong = 0;
  long pairs = 0;
  std::set<std::string> distinct;
  std::set<std::string> skippedDistinct;
  std::vector<std::string> skippedExamples;  // the first few of skippedDistinct, in text order
  bool sentenceBreak = false;
  while (tokenizer.nextInText(&word, &script, &sentenceBreak)) {
    progress.update((long)tokenizer.position());
    words++;
    // A pair never spans the end of a sentence or of a line.
    if (sentenceBreak) previous.clear();
    current.clear();
    kestarinconime::utf8ToUtf16(word.data(), word.size(), &current);
    if (current.size() > (size_t)kestarinconime::kMaxPairWordLength) {
      // The dictionary would refuse the pair; counted here so that the
      // summary does not call it learned.
      tooLong++;
      previous.clear();
      continue;
    }
    if (script == kestarinconime::WordTokenizer::kOther || !storableInContext(current)) {
      // A word the dictionary cannot store ends the chain of pairs.
      skipped++;
      if (skippedDistinct.insert(word).second && skippedExamples.size() < kSkippedExamples) {
        skippedExamples.push_back(word);
      }
      previous.clear();
      continue;
    }
    if (!previous.empty()) {
      dictionary.learnPairDeferred(previous.data(), (int)previous.size(), current.data(),
                                   (int)current.size(), recency);
      pairs++;
      distinct.insert(pairKey(previousText, word));
    }
    previous = current;
    previousText = word;
  }
  progress.finish();
  const int unwritten = dictionary.flushUnwritten();
  const bool wasLoaded = dictionary.isLoaded();
  // The close puts what could not be written into the side file.
  delete dictionaryOwner;
  char summary[256];
  snprintf(summary, sizeof summary, "%s (%zu different) from %s in %.1f s",
           countOf(pairs, "word pair", "word pairs").c_str(), distinct.size(),
           countOf(words, "word", "words").c_str(), secondsSince(start));
  std::string line = std::string(database) + ": learned " + summary;
  if (skipped > 0) {
    line += "; " + countOf(skipped, "word", "words") +
            " skipped, with letters the context dictionary cannot hold (";
    for (size_t k = 0; k < skippedExamples.size(); k++)
      line += (k > 0 ? " " : "") + skippedExamples[k];
    line += skippedDistinct.size() > skippedExamples.size() ? " ...)" : ")";
  }
  if (tooLong > 0) {
    line += "; " + countOf(tooLong, "word", "words") + " skipped, longer than " +
            std::to_string(kestarinconime::kMaxPairWordLength) + " units";
  }
  if (unwritten == 0) {
    printLine(line);
    return kExitOk;
  }
  // The reason (SQLite's, the system's) has been logged on standard error.
  struct stat st;
  const std::string side = std::string(database) + kestarinconime::ContextDB::kSideFileSuffix;
  const bool kept = stat(side.c_str(), &st) == 0;
  return fail(line + "; but " + std::to_string(unwritten) + " of " +
              std::to_string(distinct.size()) + " different pairs did not reach the file" +
              (wasLoaded ? "" : " (it could not be read)") +
              (kept ? ", kept in " + side + " for the next load" : ", and are lost"));
}

}  // namespace kestarin_tool
