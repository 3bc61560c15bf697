// SPDX-License-Identifier: Apache-2.0
// kestarin makedict WORDLIST -o IMAGE [--counts] [--keep-marks]: compiles a
// word list into an image. With --counts the numbers of the list are raw
// counts, mapped to frequencies on a log scale (see frequencyOfCount).
// Arabic presentation forms are read as their letters with a warning; the
// Arabic combining marks and tatweels of the words are dropped with a
// warning unless --keep-marks is given; a word that cleaning makes equal to
// an earlier one (كتاب and كتـاب) is merged into it, keeping the larger
// number, with a warning; a list without a word is compiled into an empty
// image with a warning.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "Commands.h"
#include "WordListReader.h"
#include "dictionary/DictionaryCompiler.h"
#include "tools/ProgressBar.h"

namespace kestarin_tool {

namespace {

// Lists of at least this many lines get a progress bar (on a terminal).
const long kProgressLines = 50000;

// Maps a raw count to a frequency 1..255: 1 + 254 x ln(1 + count) /
// ln(1 + maxCount), rounded. The largest count gets 255, a count of 0 gets
// 1, and equal ratios of counts give equal steps of frequency. When every
// count is 0 every word gets 1.
int frequencyOfCount(unsigned long long count, unsigned long long maxCount) {
  if (maxCount == 0) return 1;
  double scaled = 254.0 * log1p((double)count) / log1p((double)maxCount);
  int frequency = 1 + (int)(scaled + 0.5);
  return std::min(255, std::max(1, frequency));
}

// Whether both paths name one existing file (the same device and inode, so
// links and other spellings of the path count too).
bool sameFile(const char* a, const char* b) {
  struct stat first;
  struct stat second;
  if (stat(a, &first) != 0 || stat(b, &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

// Reads the list (a progress bar for long ones), compiles it and writes the
// image; prints words, bytes and bytes per word.
int runMakedict(int argc, char** argv) {
  const char* input = nullptr;
  const char* output = nullptr;
  bool counts = false;
  bool keepMarks = false;
  for (int i = 0; i < argc; i++) {
    if (strcmp(argv[i], "-o") == 0) {
      if (i + 1 >= argc) return usageError("makedict", "-o needs a file name");
      output = argv[++i];
    } else if (strcmp(argv[i], "--counts") == 0) {
      counts = true;
    } else if (strcmp(argv[i], "--keep-marks") == 0) {
      keepMarks = true;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return usageError("makedict", std::string("unknown option ") + argv[i]);
    } else if (input == nullptr) {
      input = argv[i];
    } else {
      return usageError("makedict", std::string("unexpected argument ") + argv[i]);
    }
  }
  if (input == nullptr) return usageError("makedict", "no word list given");
  if (output == nullptr) return usageError("makedict", "no output image given (-o IMAGE)");
  if (sameFile(input, output)) {
    return usageError("makedict",
                      std::string("the image ") + output +
                          " is the word list itself; writing it would destroy the list");
  }

  std::string text;
  std::string error;
  if (!readFile(input, &text, &error)) return fail(error);
  long lines = (long)std::count(text.begin(), text.end(), '\n');
  kestarinconime::ProgressBar progress(stderr, "reading words", (long)text.size(),
                                       lines >= kProgressLines ? 0 : (long)text.size() + 1);

  // The entries are collected first: counts take their scale from the
  // largest one, and a word that cleaning made equal to an earlier one is
  // merged into it. A repeat that no cleaning made is left for the
  // compiler to refuse, naming both lines.
  WordListReader reader(text, counts ? "count" : "frequency", counts ? ~0ULL : 255, keepMarks);
  kestarinconime::DictionaryCompiler compiler;
  std::vector<WordListReader::Entry> entries;
  std::unordered_map<std::u16string, size_t> indexOf;
  unsigned long long maxCount = 0;
  int merged = 0;
  int firstMergedLine = 0;
  WordListReader::Entry entry;
  int status;
  while ((status = reader.next(&entry, &error)) > 0) {
    progress.update((long)reader.position());
    std::u16string key(entry.word.begin(), entry.word.end());
    auto found = indexOf.find(key);
    if (found != indexOf.end() && (entry.cleaned || entries[found->second].cleaned)) {
      WordListReader::Entry& earlier = entries[found->second];
      earlier.number = std::max(earlier.number, entry.number);
      if (merged++ == 0) firstMergedLine = entry.line;
      continue;
    }
    if (found == indexOf.end()) indexOf.emplace(key, entries.size());
    maxCount = std::max(maxCount, entry.number);
    entries.push_back(entry);
  }
  for (size_t i = 0; status == 0 && i < entries.size(); i++) {
    int frequency = counts ? frequencyOfCount(entries[i].number, maxCount) : (int)entries[i].number;
    if (!compiler.addWord(entries[i].word, frequency, entries[i].line, &error)) status = -1;
  }
  progress.finish();
  if (status < 0) return fail(std::string(input) + ": " + error);
  if (reader.shapedWords() > 0) {
    fprintf(stderr,
            "kestarin makedict: warning: %s: read the Arabic presentation forms of %s as their "
            "letters (the first on line %d)\n",
            input, countOf(reader.shapedWords(), "word", "words").c_str(),
            reader.firstShapedLine());
  }
  if (reader.markedWords() > 0) {
    fprintf(stderr,
            "kestarin makedict: warning: %s: dropped the Arabic marks and tatweels of %s "
            "(the first on line %d); --keep-marks keeps them\n",
            input, countOf(reader.markedWords(), "word", "words").c_str(),
            reader.firstMarkedLine());
  }
  if (merged > 0) {
    fprintf(stderr,
            "kestarin makedict: warning: %s: merged %s into an earlier word that %s the same once "
            "cleaned, keeping the larger %s (the first on line %d)\n",
            input, countOf(merged, "word", "words").c_str(), merged == 1 ? "reads" : "read",
            counts ? "count" : "frequency", firstMergedLine);
  }
  if (compiler.wordCount() == 0) {
    fprintf(stderr, "kestarin makedict: warning: %s: the word list yields no word\n", input);
  }

  std::vector<unsigned char> image;
  if (!compiler.compile(&image, &error)) return fail(std::string(input) + ": " + error);
  if (!writeFile(output, image, &error)) return fail(error);
  int words = compiler.wordCount();
  printf("%s: %s, %s, %.2f bytes per word\n", output, countOf(words, "word", "words").c_str(),
         countOf((long)image.size(), "byte", "bytes").c_str(),
         words > 0 ? (double)image.size() / words : 0.0);
  return kExitOk;
}

}  // namespace kestarin_tool
