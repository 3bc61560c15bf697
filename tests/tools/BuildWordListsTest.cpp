// SPDX-License-Identifier: Apache-2.0
// The helper behind tools/make-wordlists.sh, run as a process on small
// inputs: what it takes from catalogues and string files, how it counts,
// and how counts become the frequencies of the shipped lists.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(BuildWordListsTest, LocaleStringsGivesJsonValuesAndUnescapedLines) {
  if (std::string(KESTARIN_NODE).empty()) GTEST_SKIP() << "node is not installed";
  kestarin_test::TempDir dir;
  // JSON: every string value at any depth, line breaks splitting it; keys,
  // numbers and empty strings give nothing.
  std::string json = dir.file("ar.json");
  writeBytes(json, "{\"menu\": {\"open\": \"افتح الملف\", \"n\": 3, \"e\": \"\",\n"
                   "  \"list\": [\"احفظ\\nالآن\", {\"deep\": \"\\u0646\\u0635\"}]}}\n");
  // A .properties file: the values of its lines, comments left out, the
  // \uXXXX escapes decoded, a "\n" inside a value splitting it.
  std::string properties = dir.file("messagebundle_ar.properties");
  writeBytes(properties,
             "#XBUT: Save\nSAVE=\\u062D\\u0641\\u0638 \\u0627\\u0644\\u0645\\u0644\\u0641\n\n"
             "TWO=\\u0633\\u0637\\u0631\\n\\u0622\\u062E\\u0631\n");
  // Any other file: its lines as they are, escapes decoded, blank ones left
  // out.
  std::string js = dir.file("ar.js");
  writeBytes(
      js,
      "export default {\n\n  save: '\\u062D\\u0641\\u0638 \\u0627\\u0644\\u0643\\u0644',\n};\n");
  ToolResult r = runProgram(KESTARIN_NODE, {KESTARIN_LOCALE_STRINGS, json, properties, js});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "افتح الملف\nاحفظ\nالآن\nنص\nحفظ الملف\nسطر\nآخر\nexport default {\n  save: 'حفظ "
            "الكل',\n};\n");
  // The helper then takes the Arabic running text from those lines.
  writeBytes(dir.file("strings.txt"), r.out);
  EXPECT_EQ(helper({"extract", "ar", dir.file("strings.txt")}).out,
            "افتح الملف\nحفظ الملف\nsave: 'حفظ الكل',\n");

  // A file that does not parse stops the run, naming it.
  std::string bad = dir.file("bad.json");
  writeBytes(bad, "{\"open\": \"افتح\"");
  ToolResult failed = runProgram(KESTARIN_NODE, {KESTARIN_LOCALE_STRINGS, json, bad});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.err.rfind("locale-strings: " + bad + ": ", 0), 0u) << failed.err;
  ToolResult missing = runProgram(KESTARIN_NODE, {KESTARIN_LOCALE_STRINGS, dir.file("none.json")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("locale-strings: " + dir.file("none.json") + ": ENOENT"),
            std::string::npos)
      << missing.err;
}

TEST(BuildWordListsTest, CountNormalisesWords) {
  // Diacritics and tatweels go; English is folded to lower case.
  ToolResult ar = helper({"count", "ar"}, "كَتَبَ كتب كـتب، قلم\n");
  EXPECT_EQ(ar.out, "كتب\t3\nقلم\t1\n");
  ToolResult en = helper({"count", "en"}, "The cat and the dog's bone. THE end café\n");
  EXPECT_EQ(en.out, "the\t3\nand\t1\nbone\t1\ncat\t1\ndog's\t1\nend\t1\n");
  // A typographic apostrophe counts as the ASCII one.
  EXPECT_EQ(helper({"count", "en"}, "don\xE2\x80\x99t don't\n").out, "don't\t2\n");
}

TEST(BuildWordListsTest, MergeMapsCountsToALogScaleWithAFloor) {
  kestarin_test::TempDir dir;
  writeBytes(dir.file("counts.tsv"), "a\t100\nb\t10\nc\t1\nzz\t50\n");
  writeBytes(dir.file("list.txt"), "a\nb\nc\ndo\nProper\ncafé\n'quoted\n");
  ToolResult run = helper({"merge", "en", dir.file("counts.tsv"), dir.file("list.txt")});
  EXPECT_EQ(run.exitCode, 0);
  // 2 + round(253 x ln(count) / ln(100)): 100 -> 255, 10 -> 129, 1 -> 2;
  // a listed word the text never shows gets 1 (do), a counted word that is not
  // listed (zz) is left out, and so are capitalised and non-ASCII entries.
  EXPECT_EQ(run.out, "a\t255\nb\t129\nc\t2\ndo\t1\n");
  EXPECT_EQ(run.err, "build-wordlists: 4 words (3 seen in the text, 3 list lines left out)\n");
}

TEST(BuildWordListsTest, EnglishKeepsPossessivesAndVowellessWordsOnlyWhenTheTextShowsThem) {
  kestarin_test::TempDir dir;
  writeBytes(dir.file("counts.tsv"), "cat's\t3\ncat\t9\nhtml\t2\n");
  writeBytes(dir.file("list.txt"), "cat\ncat's\ndog\ndog's\nhtml\nxml\nb\n");
  ToolResult run = helper({"merge", "en", dir.file("counts.tsv"), dir.file("list.txt")});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "cat\t255\ncat's\t129\nhtml\t82\ndog\t1\n");
  EXPECT_NE(run.err.find("3 left out unattested"), std::string::npos) << run.err;
}

TEST(BuildWordListsTest, ArabicFormsFollowTheProductiveRules) {
  struct Case {
    const char* stem;
    std::vector<std::string> forms;  // some of the forms it must yield
  };
  const Case cases[] = {
      {"مسافة", {"المسافة", "للمسافة", "المسافات", "مسافته", "بمسافتها", "مسافتين", "والمسافة"}},
      {"مبرمج", {"المبرمجين", "مبرمجة", "مبرمجون", "مبرمجا", "لمبرمجي", "المبرمجات"}},
      {"تشيكي", {"التشيكية", "تشيكية", "بالتشيكية"}},
      {"مغلق", {"مغلقا", "مغلقة", "المغلق"}},
      {"لغة", {"للغة", "اللغات"}},  // lam, article, lam: two lams are written
      {"يخرج", {"سيخرج", "وسيخرج"}},  // the future prefix of an imperfect
      {"ضغط", {"ضغطت", "وضغطوا", "ضغطنا"}},  // past-tense endings
      {"المسافة", {"للمسافة", "والمسافة", "بالمسافة"}},  // a stem with the article
  };
  for (const Case& c : cases) {
    ToolResult run = helper({"inflect", "ar"}, std::string(c.stem) + "\n");
    EXPECT_EQ(run.exitCode, 0);
    for (const std::string& f : c.forms) {
      EXPECT_NE(("\n" + run.out).find("\n" + f + "\t" + c.stem + "\t"), std::string::npos)
          << c.stem << " -> " << f;
    }
    EXPECT_EQ(("\n" + run.out).find("\n" + std::string(c.stem) + "\t"), std::string::npos)
        << c.stem;
  }
  // The article takes no pronoun suffix, and a stem with it takes no ending.
  ToolResult run = helper({"inflect", "ar"}, "المسافة\nكتاب\n");
  EXPECT_EQ(run.out.find("\nالمسافات\t"), std::string::npos);
  EXPECT_EQ(run.out.find("\nالكتابه\t"), std::string::npos);
  EXPECT_NE(run.out.find("\nكتابه\tكتاب\t||ه\n"), std::string::npos);  // the rule names the pieces
  EXPECT_EQ(helper({"inflect", "ar"}, "و\n").out, "");
  // A stem that already starts with lam and the article: ل before it would
  // write three lams, which Arabic never does.
  run = helper({"inflect", "ar"}, "للقراءة\n");
  EXPECT_NE(("\n" + run.out).find("\nوللقراءة\t"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("للل"), std::string::npos) << run.out;
}

TEST(BuildWordListsTest, VariantsAreTheOtherSpellingsOfAlefAndTheLastLetter) {
  struct Case {
    const char* word;
    const char* variant;
  };
  const Case cases[] = {
      {"هذة", "هذه"}, {"إصعد", "اصعد"}, {"ألاطراف", "الأطراف"}, {"الي", "إلى"}, {"على", "علي"}};
  for (const Case& c : cases) {
    ToolResult run = helper({"variants", "ar"}, std::string(c.word) + "\n");
    EXPECT_NE(run.out.find(std::string(c.word) + "\t" + c.variant + "\n"), std::string::npos)
        << c.word;
    EXPECT_EQ(run.out.find(std::string("\t") + c.word + "\n"), std::string::npos)
        << "not itself: " << c.word;
  }
  // Four alef forms at each alef (one, then three), each with and without
  // the last letter swapped when it is one that swaps, less the word itself.
  ToolResult run = helper({"variants", "ar"}, "أعلى\n");
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4 * 2 - 1);
  run = helper({"variants", "ar"}, "الأطراف\n");
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4 * 4 * 4 - 1);
}

TEST(BuildWordListsTest, MergeDropsMisspellingsAddsFormsAndDerivesTheirCounts) {
  kestarin_test::TempDir dir;
  // The rule "||ه" made كتابه (seen 10 times) from كتاب (100) and مكتبه
  // (never seen) from مكتب (1000): its share is 10 / 1100, so مكتبه's
  // derived count is 1000 x 10 / 1100 = 9.1.
  writeBytes(dir.file("counts.tsv"), "مكتب\t1000\nكتاب\t100\nكتابه\t10\n");
  writeBytes(dir.file("list.txt"), "مكتب\nكتاب\nهذة\nقلم\n");
  writeBytes(dir.file("drop.txt"), "هذة\n");
  writeBytes(dir.file("forms.tsv"),
             "كتابه\tكتاب\t||ه\nمكتبه\tمكتب\t||ه\nقلمه\tقلم\t||ه\nوقلم\tقلم\tو||\n");
  std::vector<std::string> args = {"merge",
                                   "ar",
                                   "--drop",
                                   dir.file("drop.txt"),
                                   "--forms",
                                   dir.file("forms.tsv"),
                                   dir.file("counts.tsv"),
                                   dir.file("list.txt")};
  ToolResult run = helper(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // 2 + round(253 ln(c) / ln(1000)): 1000 -> 255, 100 -> 171, 10 -> 86,
  // 9.1 -> 83; قلم is never seen, so its forms stay at the floor.
  EXPECT_EQ(run.out, "مكتب\t255\nكتاب\t171\nكتابه\t86\nمكتبه\t83\nقلم\t1\nقلمه\t1\nوقلم\t1\n");
  EXPECT_NE(run.err.find(
                "1 dropped as misspellings, 0 left out unattested, 4 generated forms added of 4, "
                "1 unseen words with a frequency from their stem"),
            std::string::npos)
      << run.err;
  // A limit keeps the list and cuts the forms with the lowest derived counts.
  args.insert(args.begin() + 2, {"--limit", "5"});
  run = helper(args);
  EXPECT_EQ(run.out, "مكتب\t255\nكتاب\t171\nكتابه\t86\nمكتبه\t83\nقلم\t1\n") << run.err;
  // Among forms of unseen stems the commoner rule wins: "||ه" made a form
  // the text shows, "ب||" none, so قلمه goes before بقلم.
  writeBytes(
      dir.file("forms.tsv"),
      "كتابه\tكتاب\t||ه\nمكتبه\tمكتب\t||ه\nقلمه\tقلم\t||ه\nبقلم\tقلم\tب||\nبكتاب\tكتاب\tب||\n");
  args[3] = "6";
  run = helper(args);
  EXPECT_EQ(run.out, "مكتب\t255\nكتاب\t171\nكتابه\t86\nمكتبه\t83\nقلم\t1\nقلمه\t1\n") << run.err;
}

// A seen floor puts every word the text shows above every form it never
// shows: a stem of a thousand gives no unseen form the rank of a seen word.
TEST(BuildWordListsTest, MergeWithASeenFloorRanksSeenWordsAboveUnseenForms) {
  kestarin_test::TempDir dir;
  writeBytes(dir.file("counts.tsv"), "مكتب\t1000\nكتاب\t100\nكتابه\t10\nقلم\t1\n");
  writeBytes(dir.file("list.txt"), "مكتب\nكتاب\nقلم\nدفتر\n");
  writeBytes(dir.file("forms.tsv"), "كتابه\tكتاب\t||ه\nمكتبه\tمكتب\t||ه\nدفتره\tدفتر\t||ه\n");
  writeBytes(dir.file("frequent.txt"), "دفتره\n");
  std::vector<std::string> args = {"merge",
                                   "ar",
                                   "--seen-floor",
                                   "8",
                                   "--forms",
                                   dir.file("forms.tsv"),
                                   "--attested",
                                   dir.file("frequent.txt"),
                                   dir.file("counts.tsv"),
                                   dir.file("list.txt")};
  ToolResult run = helper(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Seen: 8 + round(247 ln(c) / ln(1000)); مكتبه's derived 9.1 gets
  // 2 + round(5 ln(9.1) / ln(1000)) = 4, below قلم seen once (8); the named
  // دفتره gets the seen-once 8, the unnamed, unseen دفتر the floor.
  EXPECT_EQ(run.out, "مكتب\t255\nكتاب\t173\nكتابه\t90\nدفتره\t8\nقلم\t8\nمكتبه\t4\nدفتر\t1\n");
  EXPECT_NE(run.err.find("1 raised to 8 as frequent words"), std::string::npos) << run.err;
  // The named form is kept before the derived one when the limit cuts.
  args.insert(args.begin() + 2, {"--limit", "6"});
  run = helper(args);
  EXPECT_EQ(run.out, "مكتب\t255\nكتاب\t173\nكتابه\t90\nدفتره\t8\nقلم\t8\nدفتر\t1\n") << run.err;
  for (const char* bad : {"1", "129", "x"}) {
    args[5] = bad;
    run = helper(args);
    EXPECT_EQ(run.exitCode, 2) << bad;
  }
}

TEST(BuildWordListsTest, MergeTakesTheLargerOfTheTextAndTheWeightedGeneralFrequency) {
  kestarin_test::TempDir dir;
  writeBytes(dir.file("counts.tsv"), "ant\t100\ncat\t10\n");
  writeBytes(dir.file("list.txt"), "ant\nbee\ncat\ndog\n");
  // General counts in any case, folded; zoo is not listed and stays out.
  writeBytes(dir.file("general.tsv"), "Bee\t1000\nant\t10\ncat\t1000\nzoo\t5\n");
  std::vector<std::string> args = {"merge",
                                   "en",
                                   "--general",
                                   dir.file("general.tsv"),
                                   "--general-weight",
                                   "0.5",
                                   dir.file("counts.tsv"),
                                   dir.file("list.txt")};
  ToolResult run = helper(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Text: ant 100 -> 255, cat 10 -> 129. General, 2 + round(253 ln(c) / ln(1000))
  // halved: 1000 -> 255 / 2 = 128, 10 -> 86 / 2 = 43. bee (unseen in the
  // text) gets 128, cat keeps its 129, ant its 255; dog has no count at all.
  EXPECT_EQ(run.out, "ant\t255\ncat\t129\nbee\t128\ndog\t1\n");
  EXPECT_NE(run.err.find("1 words rated higher by the general counts, 0 raised to 2"),
            std::string::npos)
      << run.err;
  // The weight lies in (0, 1]: the text's frequencies stay the reference.
  for (const char* bad : {"0", "1.5", "x"}) {
    args[5] = bad;
    run = helper(args);
    EXPECT_EQ(run.exitCode, 2) << bad;
    EXPECT_EQ(run.err.find("usage: build-wordlists merge"), 0u) << bad << ": " << run.err;
  }
}

// With --keep-case an English list keeps its capitalised words as written
// when a text shows them (I'm, Monday), leaves out those no text shows, and
// keeps only the lower-case word of a pair (may, not May) unless the cased
// counts show the capital four times as often (I, not i). Several general
// files each count on their own scale.
TEST(BuildWordListsTest, MergeKeepsCapitalisedWordsATextShows) {
  kestarin_test::TempDir dir;
  writeBytes(dir.file("counts.tsv"), "may\t100\n");
  writeBytes(dir.file("list.txt"), "I\ni\nI'm\nMay\nmay\nMonday\nAaliyah\nhe's\nUSA\n");
  writeBytes(dir.file("subtitles.tsv"), "i\t1000\nmonday\t10\nusa\t10\n");
  writeBytes(dir.file("prose.tsv"), "i'm\t100\nhe's\t100\nmay\t1\n");
  writeBytes(dir.file("cased.tsv"), "I\t500\ni\t3\nMay\t20\nmay\t80\n");
  std::vector<std::string> args = {"merge",
                                   "en",
                                   "--general",
                                   dir.file("subtitles.tsv"),
                                   "--general",
                                   dir.file("prose.tsv"),
                                   "--general-weight",
                                   "0.5",
                                   "--keep-case",
                                   "--cased",
                                   dir.file("cased.tsv"),
                                   dir.file("counts.tsv"),
                                   dir.file("list.txt")};
  ToolResult run = helper(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // may 100 -> 255 from the text; each general file's largest count gives
  // 255 / 2 = 128 (I from the subtitles; I'm and he's from the prose);
  // Monday 10 of 1000 -> 2 + round(253 x ln 10 / ln 1000) = 86, halved 43;
  // an acronym is lowered (usa), as its capitals would each cost a key.
  EXPECT_EQ(run.out, "may\t255\nI\t128\nI'm\t128\nhe's\t128\nMonday\t43\nusa\t43\n");
  EXPECT_NE(run.err.find("3 words kept with their capitals, 2 left to their lower-case form"),
            std::string::npos)
      << run.err;
  // Without --keep-case the capitalised lines are left out, as before.
  ToolResult plain = helper({"merge", "en", "--general", dir.file("prose.tsv"),
                             dir.file("counts.tsv"), dir.file("list.txt")});
  EXPECT_EQ(plain.out, "he's\t255\nmay\t255\ni\t1\n");
  // --cased needs --keep-case, and --keep-case is for English.
  ToolResult bad = helper({"merge", "en", "--cased", dir.file("cased.tsv"), dir.file("counts.tsv"),
                           dir.file("list.txt")});
  EXPECT_EQ(bad.exitCode, 2);
  bad = helper({"merge", "ar", "--keep-case", dir.file("counts.tsv"), dir.file("list.txt")});
  EXPECT_EQ(bad.exitCode, 2);
}

// count --keep-case tallies English words as written; a Chromium resource
// pack (format 5) gives its strings to extract.
TEST(BuildWordListsTest, CountKeepsCaseAndExtractReadsResourcePacks) {
  EXPECT_EQ(helper({"count", "en", "--keep-case"}, "I said I'm in. i\n").out,
            "I\t1\nI'm\t1\ni\t1\nin\t1\nsaid\t1\n");
  EXPECT_EQ(helper({"count", "ar", "--keep-case"}, "").exitCode, 2);

  kestarin_test::TempDir dir;
  const std::vector<std::string> strings = {"افتح الملف", "<b>احفظ</b> الآن", "كلمة"};
  std::string pak;
  putU32(&pak, 5);
  pak += std::string("\x01\0\0\0", 4);  // encoding UTF-8, padding
  pak += std::string("\x03\0\0\0", 4);  // 3 resources, no alias
  unsigned offset = 12 + 6 * 4;
  for (size_t i = 0; i <= strings.size(); i++) {
    pak += std::string("\0\0", 2);  // the id
    putU32(&pak, offset);
    if (i < strings.size()) offset += (unsigned)strings[i].size();
  }
  for (const std::string& s : strings) pak += s;
  writeBytes(dir.file("ar.pak"), pak);
  ToolResult run = helper({"extract", "ar", dir.file("ar.pak")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "افتح الملف\nاحفظ الآن\n");
  // A table that points past the end is no pack.
  pak[12 + 6 * 3 + 5] = '\x7f';  // the high byte of the end offset
  writeBytes(dir.file("bad.pak"), pak);
  ToolResult bad = helper({"extract", "ar", dir.file("bad.pak")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err, "build-wordlists: " + dir.file("bad.pak") + ": not a resource pack\n");
}

TEST(BuildWordListsTest, MergeRanksFormsOfAFrequentWordListFirstAndRaisesItsWordsToTwo) {
  kestarin_test::TempDir dir;
  writeBytes(dir.file("counts.tsv"), "كتاب\t100\n");
  writeBytes(dir.file("list.txt"), "كتاب\nقلم\n");
  // قلم is never seen: both its forms have no derived count and no share.
  writeBytes(dir.file("forms.tsv"), "قلمه\tقلم\t||ه\nبقلم\tقلم\tب||\n");
  // Marks in the frequent-word list are dropped like the text's.
  writeBytes(dir.file("frequent.txt"), "قَلَمه\nقلم\nكتاب\n");
  std::vector<std::string> args = {"merge", "ar", "--forms", dir.file("forms.tsv"), "--limit", "3",
                                   dir.file("counts.tsv"), dir.file("list.txt")};
  // Without the list, byte order picks بقلم for the one free place.
  ToolResult run = helper(args);
  EXPECT_EQ(run.out, "كتاب\t255\nبقلم\t1\nقلم\t1\n") << run.err;
  // With it, قلمه takes the place, and the listed words it names that had
  // the floor get 2; كتاب keeps its count's 255.
  args.insert(args.end() - 2, {"--attested", dir.file("frequent.txt")});
  run = helper(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "كتاب\t255\nقلم\t2\nقلمه\t2\n") << run.err;
  EXPECT_NE(run.err.find("0 words rated higher by the general counts, 2 raised to 2"),
            std::string::npos)
      << run.err;
}

}  // namespace
