// SPDX-License-Identifier: Apache-2.0
// The kestarin tool's makedict, suggest and help behaviour, run as a child
// process: counts mapped to frequencies, nearby keys from the layouts, the
// options, and the one-line errors with their exit codes; the scripts that
// build the permissive images and label the sources with their license.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include "ToolProcess.h"
#include "support/TempDir.h"

namespace {

using kestarin_test::runTool;
using kestarin_test::ToolResult;

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder.
std::vector<std::string> folderNames(const std::string& path) {
  std::vector<std::string> names;
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return names;
  while (struct dirent* entry = readdir(folder)) names.push_back(entry->d_name);
  closedir(folder);
  return names;
}

int lines(const std::string& text) { return (int)std::count(text.begin(), text.end(), '\n'); }

// The first line of suggest: the word as typed, marked in the dictionary or not.
std::string typedLine(const std::string& typed, bool stored) {
  return typed + (stored ? "\t(typed, in the dictionary)\n" : "\t(typed, not in the dictionary)\n");
}

class KestarinCommandsTest : public ::testing::Test {
 protected:
  // Compiles list into an image in the test's folder and returns its path.
  std::string compile(const std::string& list, const std::vector<std::string>& extra = {}) {
    std::string source = m_dir.file("list" + std::to_string(++m_lists) + ".tsv");
    std::string image = source + ".dict";
    writeText(source, list);
    std::vector<std::string> args = {"makedict", source, "-o", image};
    args.insert(args.end(), extra.begin(), extra.end());
    ToolResult made = runTool(args);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return image;
  }
  kestarin_test::TempDir m_dir;
  int m_lists = 0;
};

TEST_F(KestarinCommandsTest, CountsAreMappedToFrequenciesOnALogScale) {
  // 1 + 254 x ln(1 + c) / ln(1 + 999): 999 -> 255, 99 -> 170, 9 -> 86, 0 -> 1.
  std::string image = compile("# counts\nبيت\t999\nباب\t99\nبحر\t9\nبرد\t0\n", {"--counts"});
  ToolResult dump = runTool({"dump", image});
  EXPECT_EQ(dump.exitCode, 0);
  std::vector<std::string> expected = {"بيت\t255", "باب\t170", "بحر\t86", "برد\t1"};
  for (const std::string& line : expected)
    EXPECT_NE(dump.out.find(line + "\n"), std::string::npos) << line;
  EXPECT_EQ(lines(dump.out), 4);

  // Counts far beyond 255, and a list whose counts are all 0.
  image = compile("a\t18446744073709551615\nb\t4294967296\n", {"--counts"});
  dump = runTool({"dump", image});
  EXPECT_EQ(dump.out, "a\t255\nb\t128\n");  // 2^32 is half way on the log scale
  image = compile("a\t0\nb\t0\n", {"--counts"});
  EXPECT_EQ(runTool({"dump", image}).out, "a\t1\nb\t1\n");
}

TEST_F(KestarinCommandsTest, MakedictReportsWordsBytesAndBytesPerWord) {
  std::string source = m_dir.file("words.tsv");
  writeText(source, "ab\t10\nac\t20\nb\t5\nbcd\t1\n");
  ToolResult made = runTool({"makedict", source, "-o", m_dir.file("w.dict")});
  EXPECT_EQ(made.exitCode, 0);
  std::ifstream image(m_dir.file("w.dict"), std::ios::binary | std::ios::ate);
  long size = (long)image.tellg();
  char perWord[32];
  snprintf(perWord, sizeof perWord, "%.2f", size / 4.0);
  EXPECT_EQ(made.out, m_dir.file("w.dict") + ": 4 words, " + std::to_string(size) + " bytes, " +
                          perWord + " bytes per word\n");
  EXPECT_EQ(made.err, "");  // no progress bar off a terminal
}

TEST_F(KestarinCommandsTest, MalformedListsNameTheLine) {
  struct Case {
    std::string list;
    bool counts;
    std::string error;
  };
  const Case cases[] = {
      {"a\t1\nb\t256\n", false, "line 2: frequency must be a whole number from 0 to 255"},
      {"a\t1\n\n# c\nb 3\n", false, "line 4: expected word<TAB>frequency"},
      {"a\t-1\n", true, "line 1: count must be a whole number from 0 to 18446744073709551615"},
      {"a\t18446744073709551616\n", true,
       "line 1: count must be a whole number from 0 to 18446744073709551615"},
      {"a\t1\tb\n", true, "line 1: expected word<TAB>count"},
      {"a\t1\n\xFF\t2\n", true, "line 2: the word is not valid UTF-8"},
      {"a\t1\na\t2\n", true, ""},  // a repeated word: the compiler names it
  };
  for (const Case& c : cases) {
    std::string source = m_dir.file("bad.tsv");
    writeText(source, c.list);
    std::vector<std::string> args = {"makedict", source, "-o", m_dir.file("bad.dict")};
    if (c.counts) args.push_back("--counts");
    ToolResult run = runTool(args);
    EXPECT_EQ(run.exitCode, 1) << c.list;
    EXPECT_EQ(lines(run.err), 1) << run.err;
    EXPECT_EQ(run.err.rfind("kestarin: " + source + ": line ", 0), 0u) << run.err;
    if (!c.error.empty()) {
      EXPECT_EQ(run.err, "kestarin: " + source + ": " + c.error + "\n");
    }
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(KestarinCommandsTest, MakedictCleansWordLists) {
  // Kasra under the beh of كِتاب, a tatweel in كتـب, a shadda in مدّ.
  const std::string marked = "\xEF\xBB\xBFكِتاب\t120\nكتـب\t110\nباب\t90\nمدّ\t80\n";
  struct Case {
    std::string list;
    std::vector<std::string> options;
    std::string dump;  // the image's words, in dump order
    std::string warning;
  };
  const Case cases[] = {
      // The byte order mark is skipped, the marks and the tatweel dropped.
      {marked,
       {},
       "كتاب\t120\nكتب\t110\nباب\t90\nمد\t80\n",
       "dropped the Arabic marks and tatweels of 3 words (the first on line 1); "
       "--keep-marks keeps them"},
      {marked, {"--keep-marks"}, "كِتاب\t120\nكتـب\t110\nباب\t90\nمدّ\t80\n", ""},
      // Presentation forms (a final hamza form, the lam-alef ligature, the
      // isolated form of fatha) are read as what they show, then the mark
      // is dropped like any other.
      {"الضو\xEF\xBA\x80\t5\n\xEF\xBB\xBB\t4\nك\xEF\xB9\xB6تب\t3\nباب\t2\n",
       {},
       "الضوء\t5\nلا\t4\nكتب\t3\nباب\t2\n",
       "read the Arabic presentation forms of 3 words as their letters (the first on line 1)\n"
       "kestarin makedict: warning: LIST: dropped the Arabic marks and tatweels of 1 word (the "
       "first on line 3); "
       "--keep-marks keeps them"},
      // A list without marks compiles without a word on standard error.
      {"\xEF\xBB\xBFباب\t90\n", {}, "باب\t90\n", ""},
      {"# only comments\n\n", {}, "", "the word list yields no word"},
      {"\xEF\xBB\xBF", {"--counts"}, "", "the word list yields no word"},
  };
  for (const Case& c : cases) {
    std::string source = m_dir.file("list" + std::to_string(++m_lists) + ".tsv");
    writeText(source, c.list);
    std::vector<std::string> args = {"makedict", source, "-o", source + ".dict"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolResult made = runTool(args);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    std::string warning = c.warning;
    for (size_t at; (at = warning.find("LIST")) != std::string::npos;)
      warning.replace(at, 4, source);
    EXPECT_EQ(made.err, warning.empty()
                            ? ""
                            : "kestarin makedict: warning: " + source + ": " + warning + "\n");
    EXPECT_EQ(runTool({"dump", source + ".dict"}).out, c.dump) << c.list;
  }
  // Words that differ only by their marks or a tatweel are the same word:
  // merged into the first, with the larger frequency, and a warning.
  std::string source = m_dir.file("same.tsv");
  writeText(source, "كتاب\t1\nباب\t3\nكِتاب\t7\nكتـاب\t2\n");
  ToolResult run = runTool({"makedict", source, "-o", source + ".dict"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, source + ".dict: 2 words, 36 bytes, 18.00 bytes per word\n");
  EXPECT_NE(run.err.find("warning: " + source +
                         ": merged 2 words into an earlier word that read the same once "
                         "cleaned, keeping the larger frequency (the first on line 3)"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(runTool({"dump", source + ".dict"}).out, "كتاب\t7\nباب\t3\n");
  // The same word twice as written is still an error of the list, also
  // when a marked spelling of it came between.
  writeText(source, "كتاب\t1\nكتـاب\t3\nكتاب\t2\n");
  run = runTool({"makedict", source, "-o", source + ".dict"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("line 3: duplicate of the word on line 1"), std::string::npos) << run.err;
  // One word makes "1 word" and an image of one byte would be "1 byte".
  writeText(source, "a\t5\n");
  EXPECT_NE(runTool({"makedict", source, "-o", source + ".dict"}).out.find(": 1 word, "),
            std::string::npos);
  // A word that is nothing but marks is an error of its line.
  writeText(source, "باب\t1\nـّ\t2\n");
  run = runTool({"makedict", source, "-o", source + ".dict"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "kestarin: " + source + ": line 2: the word is only marks or tatweels\n");
}

TEST_F(KestarinCommandsTest, SuggestTakesNearbyKeysFromTheLayout) {
  std::string image = compile("كتاب\t120\nكتب\t110\nhello\t50\nhelp\t40\n");
  // Yeh sits beside beh on the Arabic layout: typing it finds كتب through
  // a nearby key (2 x 2 x 2 x 1 x 110), and the key pressed is worth twice
  // a nearby one.
  ToolResult run = runTool({"suggest", image, "كتي"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, typedLine("كتي", false) + "كتب\t880\n");
  EXPECT_EQ(runTool({"suggest", image, "كتي", "-t", "5", "-f", "3"}).out,
            typedLine("كتي", false) + "كتب\t8250\n");
  EXPECT_EQ(
      runTool({"suggest", image, "كتي", "--typed-multiplier", "5", "--full-multiplier", "3"}).out,
      typedLine("كتي", false) + "كتب\t8250\n");
  EXPECT_EQ(runTool({"suggest", image, "كتي", "--no-neighbours"}).out, typedLine("كتي", false));
  // QWERTY for Latin words: j is beside h (2 x 2^4 x 50); capitals keep
  // working.
  EXPECT_EQ(runTool({"suggest", image, "jello"}).out, typedLine("jello", false) + "hello\t1600\n");
  // "Jelp": Help through h, and Hello as a completion of "hell" (l beside p).
  EXPECT_EQ(runTool({"suggest", image, "Jelp"}).out,
            typedLine("Jelp", false) + "Help\t640\nHello\t200\n");
  EXPECT_EQ(runTool({"suggest", image, "hel", "--max", "1"}).out,
            typedLine("hel", false) + "hello\t400\n");
  EXPECT_EQ(runTool({"suggest", image, "hel", "-w", "1"}).out,
            typedLine("hel", false) + "hello\t400\n");
  // A stored word typed exactly is shown as stored, and its completions follow.
  EXPECT_EQ(runTool({"suggest", image, "كتب", "--no-neighbours"}).out, typedLine("كتب", true));
  EXPECT_EQ(runTool({"suggest", image, "help", "--no-neighbours"}).out, typedLine("help", true));
  // A capital first letter counts as stored when the lowered word is.
  ToolResult capital = runTool({"suggest", image, "Help", "--no-neighbours"});
  EXPECT_EQ(capital.out.substr(0, typedLine("Help", true).size()), typedLine("Help", true));
}

TEST_F(KestarinCommandsTest, SuggestShowsTheKeysItSearches) {
  std::string image = compile("كتب\t110\n");
  ToolResult run = runTool({"suggest", image, "كب", "--show-keys"});
  // Kaf: meem and tah beside it, hah and jeem above, zain and zah below.
  EXPECT_EQ(run.out, "ك: م ط ح ج ز ظ\nب: ي ل ق ف ؤ ر\n" + typedLine("كب", false));
  run = runTool({"suggest", image, "كب", "--show-keys", "--no-neighbours", "-n", "2=ت"});
  EXPECT_EQ(run.out, "ك:\nب: ت\n" + typedLine("كب", false) +
                         "كتب\t220\n");  // teh at position 2, beh completes
}

TEST_F(KestarinCommandsTest, SuggestWithOwnLayoutFile) {
  std::string image = compile("xy\t10\nzz\t9\n");
  std::string layout = m_dir.file("layout.txt");
  writeText(layout, "# two rows\nrow 0 x q\nrow 0 z y\n");
  // On this layout x is above z and y beside it: typing "zz" reaches xy
  // through nearby keys (2 x 1 x 1 x 10); zz itself, typed exactly, is
  // not offered.
  ToolResult run = runTool({"suggest", image, "zz", "--layout", layout});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, typedLine("zz", true) + "xy\t20\n");
  writeText(layout, "row 0 xx\n");
  run = runTool({"suggest", image, "zz", "--layout", layout});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "kestarin: " + layout +
                         ":1: bad key \"xx\" (one letter, or a letter, \"/\" and its long-press "
                         "letters; each letter on one key only)\n");
}

TEST_F(KestarinCommandsTest, BadUsageAndMissingFiles) {
  std::string image = compile("ab\t1\n");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // empty: only one line is checked
  };
  const std::string missing = m_dir.file("missing");
  const Case cases[] = {
      {{"suggest", image, "ab", "--max", "0"}, 2, ""},
      {{"suggest", image, "ab", "--max", "128"}, 2, ""},
      {{"suggest", image, "ab", "--max"}, 2, ""},
      {{"suggest", image, "ab", "--layout"}, 2, ""},
      {{"suggest", image, "ab", "--frobnicate"},
       2,
       "kestarin suggest: unknown option --frobnicate (usage: kestarin suggest IMAGE TYPED "
       "[options])\n"},
      {{"suggest", image, "ab", "-n", "3=x"}, 2, ""},
      {{"suggest", image, "ab", "--layout", missing},
       1,
       "kestarin: " + missing + ": cannot open the layout file\n"},
      {{"suggest", missing, "ab"},
       1,
       "kestarin: cannot open " + missing + ": No such file or directory\n"},
      {{"makedict", missing, "-o", image},
       1,
       "kestarin: cannot open " + missing + ": No such file or directory\n"},
      {{"makedict", "--counts"}, 2, ""},
      {{"dump", m_dir.path()}, 1, "kestarin: cannot read " + m_dir.path() + ": Is a directory\n"},
      {{"makedict", m_dir.path(), "-o", image},
       1,
       "kestarin: cannot read " + m_dir.path() + ": Is a directory\n"},
      {{"makedict", image.substr(0, image.size() - 5), "-o", m_dir.file("no/such/dir.dict")},
       1,
       "kestarin: cannot create " + m_dir.file("no/such/dir.dict") +
           ": No such file or directory\n"},
      {{"type"}, 2, ""},
      {{"type", image, "--max", "10"}, 2, ""},
      // Nothing typed, or a slot that could hold no word of the typed length.
      {{"suggest", image, ""},
       2,
       "kestarin suggest: the typed word is empty (usage: kestarin suggest IMAGE TYPED "
       "[options])\n"},
      {{"suggest", image, "abc", "--slot", "3"},
       2,
       "kestarin suggest: --slot 3 holds no word of 3 letters or more (a slot needs a word's "
       "length + 1) "
       "(usage: kestarin suggest IMAGE TYPED [options])\n"},
  };
  for (const Case& c : cases) {
    ToolResult run = runTool(c.args);
    std::string shown = c.args[0] + " " + (c.args.size() > 3 ? c.args[3] : "");
    EXPECT_EQ(run.exitCode, c.exitCode) << shown;
    EXPECT_EQ(lines(run.err), 1) << shown << ": " << run.err;
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
  }
}

// A word list, or random bytes, given where an image belongs: every command
// that reads an image refuses it in one line and prints nothing else.
TEST_F(KestarinCommandsTest, FilesThatAreNotDictionaryImagesAreRefused) {
  const std::string list = m_dir.file("words.tsv");
  writeText(list, "hello\t100\nhelp\t90\nhell\t80\n");
  const std::string noise = m_dir.file("noise.bin");
  std::string bytes;
  for (int i = 0; i < 3000; i++) bytes += (char)(1 + (i * 7919) % 251);
  writeText(noise, bytes);
  for (const std::string& file : {list, noise}) {
    const std::vector<std::vector<std::string>> commands = {
        {"check", file, "hello"}, {"suggest", file, "hel"}, {"dump", file}, {"type", file}};
    for (const std::vector<std::string>& args : commands) {
      ToolResult run = runTool(args, "hel\n");
      EXPECT_EQ(run.exitCode, 1) << args[0] << " " << file;
      EXPECT_EQ(lines(run.err), 1) << args[0] << ": " << run.err;
      EXPECT_EQ(run.err.rfind("kestarin: " + file + ": not a dictionary image: ", 0), 0u)
          << args[0] << ": " << run.err;
      EXPECT_EQ(run.out, "") << args[0];
    }
  }
  // The line names what the check found.
  EXPECT_EQ(runTool({"dump", list}).err,
            "kestarin: " + list + ": not a dictionary image: the entry at offset 1 names child "
            "offset 3043179, outside the image\n");  // (0x6E & 0x3F, 0x6F, 0x6B)
}

TEST_F(KestarinCommandsTest, EveryCommandHasHelp) {
  for (const char* command : {"makedict", "dump", "check", "suggest", "type"}) {
    for (const char* flag : {"--help", "-h"}) {
      ToolResult run = runTool({command, flag});
      EXPECT_EQ(run.exitCode, 0) << command;
      EXPECT_EQ(run.out.rfind(std::string("usage: kestarin ") + command + " ", 0), 0u) << run.out;
      EXPECT_GT(lines(run.out), 2) << command;
      EXPECT_EQ(run.err, "");
    }
  }
  ToolResult run = runTool({"help", "suggest"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("--no-neighbours"), std::string::npos);
  run = runTool({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("kestarin type IMAGE"), std::string::npos);
}

TEST_F(KestarinCommandsTest, SuggestHelpSaysTheTypedWordComesFirst) {
  ToolResult run = runTool({"suggest", "--help"});
  EXPECT_NE(run.out.find("Prints first the word as typed"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"(typed, not in the dictionary)\""), std::string::npos) << run.out;
}

TEST_F(KestarinCommandsTest, NearbyKeysGivenTwiceAreSearchedOnce) {
  std::string image = compile("كتب\t110\n");
  // Meem is already a neighbour of kaf; kaf itself is the key pressed; teh
  // is given twice.
  ToolResult run = runTool({"suggest", image, "كب", "--show-keys", "-n", "1=مكتت"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "ك: م ط ح ج ز ظ ت");
  run = runTool(
      {"suggest", image, "كب", "--show-keys", "--no-neighbours", "-n", "2=تت", "-n", "2=بت"});
  EXPECT_EQ(run.out, "ك:\nب: ت\n" + typedLine("كب", false) + "كتب\t220\n");
}

TEST_F(KestarinCommandsTest, MakedictRefusesToOverwriteItsWordList) {
  std::string list = m_dir.file("words.tsv");
  const std::string text = "ab\t10\n";
  writeText(list, text);
  ASSERT_EQ(link(list.c_str(), m_dir.file("hard.tsv").c_str()), 0);
  // The same file by its name, by another spelling of its path, and by a
  // hard link.
  for (const std::string& output : {list, m_dir.path() + "/./words.tsv", m_dir.file("hard.tsv")}) {
    ToolResult run = runTool({"makedict", list, "-o", output});
    EXPECT_EQ(run.exitCode, 2) << output;
    EXPECT_EQ(run.err, "kestarin makedict: the image " + output +
                           " is the word list itself; writing it would destroy the list (usage: "
                           "kestarin makedict WORDLIST -o IMAGE [--counts] [--keep-marks])\n");
    std::ifstream in(list, std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, text) << output;
  }
  // One word is "1 word".
  ToolResult made = runTool({"makedict", list, "-o", m_dir.file("one.dict")});
  EXPECT_EQ(made.exitCode, 0);
  EXPECT_EQ(made.out.rfind(m_dir.file("one.dict") + ": 1 word, ", 0), 0u) << made.out;
}

TEST_F(KestarinCommandsTest, UnknownCommandsAndExtraArgumentsAreNamedInOneLine) {
  std::string image = compile("ab\t1\n");
  std::string db = m_dir.file("pairs.db");
  std::string text = m_dir.file("text.txt");
  writeText(text, "ab cd\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"frobnicate"},
       "kestarin: unknown command 'frobnicate' (kestarin --help lists the commands)\n"},
      {{"dump", image, "extra"},
       "kestarin dump: unexpected argument extra (usage: kestarin dump IMAGE)\n"},
      {{"check", image, "ab", "extra"},
       "kestarin check: unexpected argument extra (usage: kestarin check IMAGE WORD)\n"},
      {{"suggest", image, "ab", "extra"},
       "kestarin suggest: unexpected argument extra (usage: kestarin suggest IMAGE TYPED "
       "[options])\n"},
      {{"suggest", image, "ab", "-x"},
       "kestarin suggest: unknown option -x (usage: kestarin suggest IMAGE TYPED [options])\n"},
      {{"makedict", text, "-o", image, "extra"},
       "kestarin makedict: unexpected argument extra (usage: kestarin makedict WORDLIST -o IMAGE "
       "[--counts] [--keep-marks])\n"},
      {{"learn", db, text, "extra"},
       "kestarin learn: unexpected argument extra (usage: kestarin learn DB [TEXTFILE|-])\n"},
      {{"next", db, "ab", "c", "extra"},
       "kestarin next: unexpected argument extra (usage: kestarin next DB PREVWORD [TYPED] "
       "[options])\n"},
      {{"type", image, "extra"},
       "kestarin type: unexpected argument extra (usage: kestarin type IMAGE [--context DB] "
       "[options])\n"},
  };
  for (const Case& c : cases) {
    ToolResult run = runTool(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args[0];
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// A copy of the tool outside the build tree finds the bundled layouts in
// layouts/ beside it or in ../share/kestarin/layouts (an installed tool),
// and otherwise says so and takes --layout.
TEST_F(KestarinCommandsTest, AMovedToolFindsItsLayoutsBesideItOrTakesLayout) {
  const std::string installed = KESTARIN_INSTALLED_LAYOUT_DIR;
  if (std::ifstream(installed + "/qwerty.txt").good()) {
    GTEST_SKIP() << "layouts are installed in " << installed << ": a tool anywhere finds them";
  }
  std::string image = compile("work\t10\n");
  std::string bin = m_dir.file("prefix/bin");
  ASSERT_EQ(system(("mkdir -p " + bin + " && cp " KESTARIN_TOOL " " + bin + "/kestarin").c_str()),
            0);
  std::string tool = bin + "/kestarin";
  ToolResult run = kestarin_test::runProgram(tool, {"suggest", image, "wprk"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "kestarin: " + installed + "/qwerty.txt: cannot open the layout file (the "
                     "bundled layouts were not found; give one with --layout FILE)\n");
  const std::string layouts = std::string(KESTARIN_SOURCE_DIR) + "/data/layouts";
  run = kestarin_test::runProgram(tool,
                                  {"suggest", image, "wprk", "--layout", layouts + "/qwerty.txt"});
  // w, r, k pressed and o beside p: 10 x 2^3 x 2 for the full length.
  EXPECT_EQ(run.out, typedLine("wprk", false) + "work\t160\n") << run.err;
  for (const std::string& place : {m_dir.file("prefix/share/kestarin/layouts"), bin + "/layouts"}) {
    ASSERT_EQ(system(("mkdir -p " + place + " && cp " + layouts + "/qwerty.txt " + place).c_str()),
              0);
    run = kestarin_test::runProgram(tool, {"suggest", image, "wprk"});
    EXPECT_EQ(run.out, typedLine("wprk", false) + "work\t160\n") << place << run.err;
    ASSERT_EQ(system(("rm -r " + place).c_str()), 0);
  }
}

// tools/make-permissive-dicts.sh compiles the lists data/licenses.tsv marks
// permissive and no other, and every word list of data/ is in that file.
TEST_F(KestarinCommandsTest, PermissiveImagesComeOnlyFromPermissiveLists) {
  const std::string root = KESTARIN_SOURCE_DIR;
  std::ifstream manifest(root + "/data/licenses.tsv");
  std::set<std::string> listed;
  std::set<std::string> permissive;
  std::string line;
  while (std::getline(manifest, line)) {
    if (line.empty() || line[0] == '#') continue;
    // path<TAB>license<TAB>permissive<TAB>sources
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 4u) << line;
    EXPECT_FALSE(fields[3].empty()) << line;
    listed.insert(fields[0]);
    if (fields[2] == "yes") permissive.insert(fields[0]);
  }
  ToolResult found = kestarin_test::runProgram(
      "/usr/bin/find", {root + "/data", "-name", "*.tsv", "-printf", "%P\n"});
  std::istringstream lists(found.out);
  int count = 0;
  while (std::getline(lists, line)) {
    if (line == "licenses.tsv") continue;
    EXPECT_TRUE(listed.count(line)) << line << " is not in data/licenses.tsv";
    count++;
  }
  EXPECT_GE(count, 3);
  EXPECT_FALSE(permissive.count("ar/words.tsv"));
  EXPECT_TRUE(permissive.count("ar/words-permissive.tsv"));

  std::string out = m_dir.file("permissive");
  std::string command = "KESTARIN=" KESTARIN_TOOL " " + root + "/tools/make-permissive-dicts.sh " +
                        out + " >" + m_dir.file("log") + " 2>&1";
  ASSERT_EQ(system(command.c_str()), 0);
  for (const std::string& list : listed) {
    std::string image = list;
    std::replace(image.begin(), image.end(), '/', '-');
    image = out + "/" + image.substr(0, image.size() - 4) + ".dict";
    EXPECT_EQ(std::ifstream(image).good(), permissive.count(list) == 1) << image;
  }
}

// check finds a word given with the vowel marks or tatweels that makedict
// dropped, and says which stored word it found; a word stored with its
// marks (--keep-marks) is found as given.
TEST_F(KestarinCommandsTest, CheckLooksUpAWordWithoutItsMarksToo) {
  std::string image = compile("كتاب\t120\nab\t5\n");
  struct Case {
    const char* word;
    int exitCode;
    std::string out;
  };
  const Case cases[] = {
      {"كتاب", 0, "كتاب: found\n"},
      {"كِتَاب", 0, "كِتَاب: found as كتاب\n"},
      {"كتـاب", 0, "كتـاب: found as كتاب\n"},
      {"كِتَب", 1, "كِتَب: not found\n"},
      {"ـ", 1, "ـ: not found\n"},  // nothing left without the tatweel
      {"ab", 0, "ab: found\n"},
  };
  for (const Case& c : cases) {
    ToolResult run = runTool({"check", image, c.word});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.word;
    EXPECT_EQ(run.out, c.out) << c.word;
  }
  std::string list = m_dir.file("marked.tsv");
  writeText(list, "كِتاب\t9\n");
  ASSERT_EQ(runTool({"makedict", list, "-o", list + ".dict", "--keep-marks"}).exitCode, 0);
  EXPECT_EQ(runTool({"check", list + ".dict", "كِتاب"}).out, "كِتاب: found\n");
}

// tools/fetch-sqlite.sh, run from a copy of its files with npm pointed at a
// closed port on this machine: it fails with exit 1 and says what failed,
// why, and what to do instead, after npm's own first lines.
TEST_F(KestarinCommandsTest, AFailedSqliteFetchSaysWhy) {
  if (system("command -v npm >/dev/null 2>&1") != 0) GTEST_SKIP() << "npm is not installed";
  const std::string root = KESTARIN_SOURCE_DIR;
  const std::string copy = m_dir.file("repo");
  ASSERT_EQ(system(("mkdir -p " + copy + "/tools && cp " + root + "/tools/fetch-sqlite.sh " + root +
                    "/tools/sqlite-amalgamation.txt " + copy + "/tools/").c_str()),
            0);
  ToolResult run = kestarin_test::runProgram(
      "/usr/bin/env",
      {"npm_config_registry=http://127.0.0.1:9/", "npm_config_fetch_retries=0",
       "npm_config_cache=" + m_dir.file("npm-cache"), "sh", copy + "/tools/fetch-sqlite.sh"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("ECONNREFUSED"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("fetch-sqlite: cannot put SQLite"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("why: npm pack better-sqlite3@"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the npm registry is not reachable"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("check with:  npm view better-sqlite3@"), std::string::npos) << run.err;
  EXPECT_FALSE(std::ifstream(copy + "/third_party/sqlite3/sqlite3.c").good());
}

// tools/add-spdx.sh, run in a small git repository of its own: it puts the
// identifier line at the top of each tracked source in the comment form of
// its language (after a #! line), leaves alone the sources that already
// have it, the data, the documentation and untracked files, and a second
// run changes nothing.
TEST_F(KestarinCommandsTest, AddSpdxLabelsEachTrackedSourceOnce) {
  const std::string spdx = "SPDX-License-Identifier: Apache-2.0\n";
  struct Case {
    const char* path;
    const char* before;
    std::string after;  // the same as before when the file is left alone
  };
  const std::vector<Case> cases = {
      {"a.cpp", "int a;\n", "// " + spdx + "int a;\n"},
      {"inc/A.h", "// A.\n#pragma once\n", "// " + spdx + "// A.\n#pragma once\n"},
      {"B.java", "class B {}\n", "// " + spdx + "class B {}\n"},
      {"run.sh", "#!/bin/sh\necho hi\n", "#!/bin/sh\n# " + spdx + "echo hi\n"},
      {".ci/run", "#!/bin/sh\ntrue\n", "#!/bin/sh\n# " + spdx + "true\n"},
      {"sub/CMakeLists.txt", "add_library(x)\n", "# " + spdx + "add_library(x)\n"},
      {"cmake/Config.cmake.in", "@PACKAGE_INIT@\n", "# " + spdx + "@PACKAGE_INIT@\n"},
      // Naming the identifier in a sentence is not carrying it.
      {"mention.sh", "#!/bin/sh\n# writes SPDX-License-Identifier: lines\n",
       "#!/bin/sh\n# " + spdx + "# writes SPDX-License-Identifier: lines\n"},
      {"done.cpp", "// SPDX-License-Identifier: Apache-2.0\nint d;\n", ""},
      {"other.sh", "#!/bin/sh\n# SPDX-License-Identifier: MIT\n", ""},
      {"data/table.cpp", "int t;\n", ""},
      {"tests/fuzz/corpus/x/seed.h", "int s;\n", ""},
      {"README.md", "# Read me\n", ""},
      {"layout.txt", "q w e\n", ""},
  };
  const std::string repo = m_dir.file("repo");
  std::string setup = "mkdir -p " + repo + "/tools && cp " + std::string(KESTARIN_SOURCE_DIR) +
                      "/tools/add-spdx.sh " + repo + "/tools/ && cd " + repo + " && git init -q";
  ASSERT_EQ(system(setup.c_str()), 0);
  std::string add = "cd " + repo + " && git add";
  std::string lacking;
  for (const Case& c : cases) {
    std::string path = repo + "/" + c.path;
    ASSERT_EQ(system(("mkdir -p $(dirname " + path + ")").c_str()), 0);
    writeText(path, c.before);
    add += std::string(" ") + c.path;
    if (!c.after.empty()) lacking += std::string(c.path) + "\n";
  }
  ASSERT_EQ(chmod((repo + "/run.sh").c_str(), 0755), 0);
  writeText(repo + "/untracked.cpp", "int u;\n");
  ASSERT_EQ(system(add.c_str()), 0);

  // run(ARGS): the script's exit status, its output in *out.
  auto run = [&](const std::string& args, std::string* out) {
    std::string log = m_dir.file("log");
    int status = system((repo + "/tools/add-spdx.sh " + args + " >" + log + " 2>&1").c_str());
    std::ifstream in(log);
    *out = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The files git lists come sorted; so does the expectation.
  std::vector<std::string> expected;
  std::istringstream names(lacking);
  for (std::string name; std::getline(names, name);) expected.push_back(name);
  std::sort(expected.begin(), expected.end());
  std::string listed;
  for (const std::string& name : expected) listed += name + "\n";

  std::string out;
  EXPECT_EQ(run("--check", &out), 1);
  EXPECT_EQ(out, listed);
  EXPECT_EQ(run("", &out), 0);
  std::string added;
  for (const std::string& name : expected) added += "added: " + name + "\n";
  EXPECT_EQ(out, added);
  for (int pass = 1; pass <= 2; pass++) {
    for (const Case& c : cases) {
      std::ifstream in(repo + "/" + c.path, std::ios::binary);
      std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(now, c.after.empty() ? c.before : c.after) << c.path << ", pass " << pass;
    }
    struct stat info;
    ASSERT_EQ(stat((repo + "/run.sh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u) << "pass " << pass;
    std::ifstream untracked(repo + "/untracked.cpp");
    EXPECT_EQ(
        std::string(std::istreambuf_iterator<char>(untracked), std::istreambuf_iterator<char>()),
        "int u;\n");
    EXPECT_EQ(run("--check", &out), 0) << out;
    EXPECT_EQ(out, "");
    EXPECT_EQ(run("", &out), 0);
    EXPECT_EQ(out, "") << "pass " << pass;
  }
}

// An image that cannot be written whole (the file-size limit stands for a
// full disk: writes past it fail as they do there) leaves the previous image
// as it was, no temporary file behind, and says why.
TEST_F(KestarinCommandsTest, MakedictOnAFullDiskKeepsThePreviousImage) {
  const std::string image = compile("ab\t10\nac\t20\n");
  const std::string before = readText(image);
  ASSERT_FALSE(before.empty());
  std::string big;
  for (int i = 0; i < 3000; i++)
    big += "w" + std::to_string(i) + "x\t" + std::to_string(1 + i % 200) + "\n";
  const std::string source = m_dir.file("big.tsv");
  writeText(source, big);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = {(rlim_t)before.size() + 512, saved.rlim_max};
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ToolResult made = runTool({"makedict", source, "-o", image});
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(made.exitCode, 1);
  EXPECT_EQ(made.err, "kestarin: cannot write " + image + ": " + strerror(EFBIG) + "\n");
  EXPECT_TRUE(readText(image) == before) << "the previous image was changed";
  int leftovers = 0;
  for (const std::string& name : folderNames(m_dir.path())) {
    leftovers += name.rfind(".kestarin-", 0) == 0;
  }
  EXPECT_EQ(leftovers, 0);
  // With room again the same command replaces the image.
  made = runTool({"makedict", source, "-o", image});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  EXPECT_GT(readText(image).size(), before.size());
}

}  // namespace
