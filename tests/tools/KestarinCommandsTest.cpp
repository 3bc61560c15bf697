// The kestarin tool's makedict, suggest and help behaviour, run as a child
// process: counts mapped to frequencies, nearby keys from the layouts, the
// options, and the one-line errors with their exit codes.
#include <gtest/gtest.h>

#include <algorithm>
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

int lines(const std::string& text) { return (int)std::count(text.begin(), text.end(), '\n'); }

class KestarinCommandsTest : public ::testing::Test {
 protected:
  // Compiles list into an image in the test's folder and returns its path.
  std::string compile(const std::string& list, const std::vector<std::string>& extra = {}) {
    std::string source = dir_.file("list" + std::to_string(++lists_) + ".tsv");
    std::string image = source + ".dict";
    writeText(source, list);
    std::vector<std::string> args = {"makedict", source, "-o", image};
    args.insert(args.end(), extra.begin(), extra.end());
    ToolResult made = runTool(args);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return image;
  }
  kestarin_test::TempDir dir_;
  int lists_ = 0;
};

TEST_F(KestarinCommandsTest, CountsAreMappedToFrequenciesOnALogScale) {
  // 1 + 254 x ln(1 + c) / ln(1 + 999): 999 -> 255, 99 -> 170, 9 -> 86, 0 -> 1.
  std::string image = compile("# counts\nبيت\t999\nباب\t99\nبحر\t9\nبرد\t0\n", {"--counts"});
  ToolResult dump = runTool({"dump", image});
  EXPECT_EQ(dump.exitCode, 0);
  std::vector<std::string> expected = {"بيت\t255", "باب\t170", "بحر\t86", "برد\t1"};
  for (const std::string& line : expected) EXPECT_NE(dump.out.find(line + "\n"), std::string::npos) << line;
  EXPECT_EQ(lines(dump.out), 4);

  // Counts far beyond 255, and a list whose counts are all 0.
  image = compile("a\t18446744073709551615\nb\t4294967296\n", {"--counts"});
  dump = runTool({"dump", image});
  EXPECT_EQ(dump.out, "a\t255\nb\t128\n");  // 2^32 is half way on the log scale
  image = compile("a\t0\nb\t0\n", {"--counts"});
  EXPECT_EQ(runTool({"dump", image}).out, "a\t1\nb\t1\n");
}

TEST_F(KestarinCommandsTest, MakedictReportsWordsBytesAndBytesPerWord) {
  std::string source = dir_.file("words.tsv");
  writeText(source, "ab\t10\nac\t20\nb\t5\nbcd\t1\n");
  ToolResult made = runTool({"makedict", source, "-o", dir_.file("w.dict")});
  EXPECT_EQ(made.exitCode, 0);
  std::ifstream image(dir_.file("w.dict"), std::ios::binary | std::ios::ate);
  long size = (long)image.tellg();
  char perWord[32];
  snprintf(perWord, sizeof perWord, "%.2f", size / 4.0);
  EXPECT_EQ(made.out, dir_.file("w.dict") + ": 4 words, " + std::to_string(size) + " bytes, " +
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
    std::string source = dir_.file("bad.tsv");
    writeText(source, c.list);
    std::vector<std::string> args = {"makedict", source, "-o", dir_.file("bad.dict")};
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

TEST_F(KestarinCommandsTest, SuggestTakesNearbyKeysFromTheLayout) {
  std::string image = compile("كتاب\t120\nكتب\t110\nhello\t50\nhelp\t40\n");
  // Yeh sits beside beh on the Arabic layout: typing it finds كتب through
  // a nearby key (2 x 2 x 2 x 1 x 110), and the key pressed is worth twice
  // a nearby one.
  ToolResult run = runTool({"suggest", image, "كتي"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "كتب\t880\n");
  EXPECT_EQ(runTool({"suggest", image, "كتي", "-t", "5", "-f", "3"}).out, "كتب\t8250\n");
  EXPECT_EQ(runTool({"suggest", image, "كتي", "--typed-multiplier", "5", "--full-multiplier", "3"}).out,
            "كتب\t8250\n");
  EXPECT_EQ(runTool({"suggest", image, "كتي", "--no-neighbours"}).out, "");
  // QWERTY for Latin words: j is beside h (2 x 2^4 x 50); capitals keep
  // working.
  EXPECT_EQ(runTool({"suggest", image, "jello"}).out, "hello\t1600\n");
  // "Jelp": Help through h, and Hello as a completion of "hell" (l beside p).
  EXPECT_EQ(runTool({"suggest", image, "Jelp"}).out, "Help\t640\nHello\t200\n");
  EXPECT_EQ(runTool({"suggest", image, "hel", "--max", "1"}).out, "hello\t400\n");
  EXPECT_EQ(runTool({"suggest", image, "hel", "-w", "1"}).out, "hello\t400\n");
}

TEST_F(KestarinCommandsTest, SuggestShowsTheKeysItSearches) {
  std::string image = compile("كتب\t110\n");
  ToolResult run = runTool({"suggest", image, "كب", "--show-keys"});
  // Kaf: meem and tah beside it, hah and jeem above, zain and zah below.
  EXPECT_EQ(run.out, "ك: م ط ح ج ز ظ\nب: ي ل ق ف ؤ ر\n");
  run = runTool({"suggest", image, "كب", "--show-keys", "--no-neighbours", "-n", "2=ت"});
  EXPECT_EQ(run.out, "ك:\nب: ت\nكتب\t220\n");  // teh at position 2, beh completes
}

TEST_F(KestarinCommandsTest, SuggestWithOwnLayoutFile) {
  std::string image = compile("xy\t10\nzz\t9\n");
  std::string layout = dir_.file("layout.txt");
  writeText(layout, "# two rows\nrow 0 x q\nrow 0 z y\n");
  // On this layout x is above z and y beside it: typing "zz" reaches xy
  // through nearby keys (2 x 1 x 1 x 10); zz itself, typed exactly, is
  // not offered.
  ToolResult run = runTool({"suggest", image, "zz", "--layout", layout});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "xy\t20\n");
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
  const std::string missing = dir_.file("missing");
  const Case cases[] = {
      {{"suggest", image, "ab", "--max", "0"}, 2, ""},
      {{"suggest", image, "ab", "--max", "128"}, 2, ""},
      {{"suggest", image, "ab", "--max"}, 2, ""},
      {{"suggest", image, "ab", "--layout"}, 2, ""},
      {{"suggest", image, "ab", "--frobnicate"}, 2,
       "kestarin suggest: unknown option --frobnicate (usage: kestarin suggest IMAGE TYPED "
       "[options])\n"},
      {{"suggest", image, "ab", "-n", "3=x"}, 2, ""},
      {{"suggest", image, "ab", "--layout", missing}, 1,
       "kestarin: " + missing + ": cannot open the layout file\n"},
      {{"suggest", missing, "ab"}, 1,
       "kestarin: cannot open " + missing + ": No such file or directory\n"},
      {{"makedict", missing, "-o", image}, 1,
       "kestarin: cannot open " + missing + ": No such file or directory\n"},
      {{"makedict", "--counts"}, 2, ""},
      {{"dump", dir_.path()}, 1, "kestarin: cannot read " + dir_.path() + ": Is a directory\n"},
      {{"makedict", dir_.path(), "-o", image}, 1,
       "kestarin: cannot read " + dir_.path() + ": Is a directory\n"},
      {{"makedict", image.substr(0, image.size() - 5), "-o", dir_.file("no/such/dir.dict")}, 1,
       "kestarin: cannot create " + dir_.file("no/such/dir.dict") + ": No such file or directory\n"},
      {{"type"}, 2, ""},
      {{"type", image, "--max", "10"}, 2, ""},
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
  const std::string list = dir_.file("words.tsv");
  writeText(list, "hello\t100\nhelp\t90\nhell\t80\n");
  const std::string noise = dir_.file("noise.bin");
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

}  // namespace
