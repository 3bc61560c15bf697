// kestarin learn DB [TEXTFILE|-] [--recency N]: learns every pair of
// consecutive words of a text into a context database, the way the keyboard
// teaches the context dictionary each word the user commits after another.
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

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

// Reads all of standard input.
bool readStandardInput(std::string* text, std::string* error) {
  text->clear();
  char block[65536];
  size_t got;
  while ((got = fread(block, 1, sizeof block, stdin)) > 0) text->append(block, got);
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
      return usageError("learn", "too many arguments");
    }
  }
  if (database == nullptr) return usageError("learn", "no database given");

  std::string text;
  std::string error;
  bool fromInput = source == nullptr || strcmp(source, "-") == 0;
  if (fromInput ? !readStandardInput(&text, &error) : !readFile(source, &text, &error)) {
    return fail(error);
  }
  if (!checkContextDatabase(database, true, &error)) return fail(error);

  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  kestarinconime::ContextDict dictionary(kDefaultTypedLetterMultiplier, kDefaultFullWordMultiplier);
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
  while (tokenizer.next(&word, &script)) {
    progress.update((long)tokenizer.position());
    words++;
    current.clear();
    kestarinconime::utf8ToUtf16(word.data(), word.size(), &current);
    if (current.size() > (size_t)kestarinconime::kMaxPairWordLength) {
      // The dictionary would refuse the pair; counted here so that the
      // summary does not call it learned.
      tooLong++;
      previous.clear();
      continue;
    }
    if (!storableInContext(current)) {
      // A word the dictionary cannot store ends the chain of pairs.
      skipped++;
      previous.clear();
      continue;
    }
    if (!previous.empty()) {
      dictionary.AddWordPair(previous.data(), (int)previous.size(), current.data(),
                             (int)current.size(), recency);
      pairs++;
      distinct.insert(pairKey(previousText, word));
    }
    previous = current;
    previousText = word;
  }
  progress.finish();
  printf("%s: learned %ld word pairs (%zu different) from %ld words in %.1f s", database, pairs,
         distinct.size(), words, secondsSince(start));
  if (skipped > 0) printf("; %ld of them skipped (letters the context dictionary cannot store)", skipped);
  if (tooLong > 0) {
    printf("; %ld of them skipped (longer than %d units)", tooLong, kestarinconime::kMaxPairWordLength);
  }
  printf("\n");
  return kExitOk;
}

}  // namespace kestarin_tool
