// The helper behind tools/make-wordlists.sh, run as a process on small
// inputs: what it takes from catalogues and string files, how it counts,
// and how counts become the frequencies of the shipped lists.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ToolProcess.h"
#include "support/TempDir.h"

namespace {

using kestarin_test::runProgram;
using kestarin_test::ToolResult;

ToolResult helper(const std::vector<std::string>& args, const std::string& input = "") {
  return runProgram(KESTARIN_WORDLIST_HELPER, args, input);
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void putU32(std::string* out, unsigned v) {
  for (int i = 0; i < 4; i++) out->push_back((char)((v >> (8 * i)) & 0xFF));
}

// A little-endian gettext catalogue holding the given (original,
// translation) pairs.
std::string catalogue(const std::vector<std::pair<std::string, std::string>>& pairs) {
  unsigned n = (unsigned)pairs.size();
  unsigned originals = 28;
  unsigned translations = originals + 8 * n;
  unsigned strings = translations + 8 * n;
  std::string head;
  putU32(&head, 0x950412de);
  putU32(&head, 0);
  putU32(&head, n);
  putU32(&head, originals);
  putU32(&head, translations);
  putU32(&head, 0);
  putU32(&head, 0);
  std::string tables1, tables2, data;
  for (const auto& p : pairs) {
    putU32(&tables1, (unsigned)p.first.size());
    putU32(&tables1, strings + (unsigned)data.size());
    data += p.first + '\0';
  }
  for (const auto& p : pairs) {
    putU32(&tables2, (unsigned)p.second.size());
    putU32(&tables2, strings + (unsigned)data.size());
    data += p.second + '\0';
  }
  return head + tables1 + tables2 + data;
}

TEST(BuildWordListsTest, ExtractTakesTranslationsOrOriginalsWithoutMarkup) {
  kestarin_test::TempDir dir;
  std::string mo = dir.file("ar.mo");
  writeBytes(mo, catalogue({{"ctx\004_Open the file", "_افتح الملف"},
                            {"%d files", std::string("%d ملف واحد") + '\0' + "%d ملفات كثيرة"},
                            {"<b>Save</b> now", "<b>احفظ</b> الآن"},
                            {"One", "واحد"},  // one word: no running text
                            {"Again", "افتح الملف"}}));  // a repeated line
  ToolResult ar = helper({"extract", "ar", mo});
  EXPECT_EQ(ar.exitCode, 0) << ar.err;
  EXPECT_EQ(ar.out, "افتح الملف\nملف واحد\nملفات كثيرة\nاحفظ الآن\n");
  ToolResult en = helper({"extract", "en", mo});
  EXPECT_EQ(en.out, "Open the file\nSave now\n");

  std::string ftl = dir.file("x.ftl");
  writeBytes(ftl, "# comment\nopen-button = افتح { $name } الآن\n    .label = زر الفتح\n");
  std::string dtd = dir.file("x.dtd");
  writeBytes(dtd, "<!ENTITY save.label \"احفظ &brandName; هنا\">\n");
  EXPECT_EQ(helper({"extract", "ar", ftl, dtd}).out, "افتح الآن\nزر الفتح\nاحفظ هنا\n");

  writeBytes(dir.file("bad.mo"), "not a catalogue at all, just text");
  ToolResult bad = helper({"extract", "ar", dir.file("bad.mo")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err, "build-wordlists: " + dir.file("bad.mo") + ": not a gettext catalogue\n");
}

TEST(BuildWordListsTest, CountNormalisesWords) {
  // Diacritics and tatweels go; English is folded to lower case.
  ToolResult ar = helper({"count", "ar"}, "كَتَبَ كتب كـتب، قلم\n");
  EXPECT_EQ(ar.out, "كتب\t3\nقلم\t1\n");
  ToolResult en = helper({"count", "en"}, "The cat and the dog's bone. THE end café\n");
  EXPECT_EQ(en.out, "the\t3\nand\t1\nbone\t1\ncat\t1\ndog's\t1\nend\t1\n");
}

TEST(BuildWordListsTest, MergeMapsCountsToALogScaleWithAFloor) {
  kestarin_test::TempDir dir;
  writeBytes(dir.file("counts.tsv"), "a\t100\nb\t10\nc\t1\nzz\t50\n");
  writeBytes(dir.file("list.txt"), "a\nb\nc\nd\nProper\ncafé\n'quoted\n");
  ToolResult run = helper({"merge", "en", dir.file("counts.tsv"), dir.file("list.txt")});
  EXPECT_EQ(run.exitCode, 0);
  // 2 + round(253 x ln(count) / ln(100)): 100 -> 255, 10 -> 129, 1 -> 2;
  // a listed word the text never shows gets 1, a counted word that is not
  // listed (zz) is left out, and so are capitalised and non-ASCII entries.
  EXPECT_EQ(run.out, "a\t255\nb\t129\nc\t2\nd\t1\n");
  EXPECT_EQ(run.err, "build-wordlists: 4 words (3 seen in the text, 3 list lines left out)\n");
}

}  // namespace
