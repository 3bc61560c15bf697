// SPDX-License-Identifier: Apache-2.0
// The session's learning and the batching of its writes: what reaches the
// file when, and what a killed process keeps.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "dictionary/DictionaryFixtures.h"
#include "strip/StripTestSupport.h"
#include "support/LogCapture.h"

namespace kestarin_test {
namespace {

using kestarinconime::TypingSession;

const char kList[] = "the\t255\nword\t100\n";

long long fakeNow = 0;
long long fakeClock() { return fakeNow; }

// Rows of table in the file at path (plain sqlite3), -1 when unreadable.
long long rowsOf(const std::string& path, const char* table) {
  sqlite3* db = nullptr;
  long long rows = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      rows = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return rows;
}

bool fileIsWhole(const std::string& path) {
  sqlite3* db = nullptr;
  bool ok = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      ok = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "ok";
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return ok;
}

// Distinct words w0, w1, ... (letters only: a..j for the digits).
std::string wordNumber(int n) {
  std::string w = "w";
  do {
    w += static_cast<char>('a' + n % 10);
    n /= 10;
  } while (n > 0);
  return w;
}

// The child commits words distinct words in one sentence, then (with
// sentenceEnd) ends it with one more, and is killed without any cleanup.
void commitThenKill(const std::string& path, int words, bool sentenceEnd) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<unsigned char> image = compileList(kList);
    TypingSession* session = new TypingSession(image.data(), static_cast<int>(image.size()),
                                               kestarinconime::StripWeights::fitted());
    session->open(path.c_str());
    for (int i = 0; i < words; i++) {
      std::vector<unsigned short> w = utf16(wordNumber(i));
      session->commitWord(w.data(), static_cast<int>(w.size()), false, 100 + i);
    }
    if (sentenceEnd) {
      std::vector<unsigned short> w = utf16("the");
      session->commitWord(w.data(), static_cast<int>(w.size()), true, 100 + words);
    }
    kill(getpid(), SIGKILL);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(SIGKILL, WTERMSIG(status));
}

// Killed in the middle of a sentence, the file holds every word but the
// ones committed after the last batch: fewer than kFlushEveryWords.
TEST(TypingSessionTest, KillLosesAtMostTheLastBatch) {
  for (int words : {5, TypingSession::kFlushEveryWords, 40}) {
    TempDir dir;
    const std::string path = dir.file("pairs.db");
    commitThenKill(path, words, false);
    EXPECT_TRUE(fileIsWhole(path)) << words;
    // One triple per word (the first is a sentence start), one pair per word after the first.
    const long long triples = rowsOf(path, "wordtriples");
    const long long pairs = rowsOf(path, "wordpairs");
    const long long written =
        (words / TypingSession::kFlushEveryWords) * TypingSession::kFlushEveryWords;
    EXPECT_EQ(written, triples < 0 ? 0 : triples) << words;
    EXPECT_EQ(written > 0 ? written - 1 : 0, pairs < 0 ? 0 : pairs) << words;
  }
}

// A sentence end writes at once: nothing is lost.
TEST(TypingSessionTest, SentenceEndWritesEverything) {
  TempDir dir;
  const std::string path = dir.file("pairs.db");
  commitThenKill(path, 5, true);
  EXPECT_TRUE(fileIsWhole(path));
  EXPECT_EQ(6, rowsOf(path, "wordtriples"));
  EXPECT_EQ(5, rowsOf(path, "wordpairs"));
}

// The idle tick writes only after the idle time since the last commit, and
// any call writes once the oldest unwritten word is old enough.
TEST(TypingSessionTest, IdleAndAgeFlushFollowTheClock) {
  fakeNow = 1000;
  StripFixture f(kList, &fakeClock);
  f.commit("word");
  f.commit("the");
  EXPECT_EQ(2, f.session->unwrittenWords());
  fakeNow += TypingSession::kIdleFlushMilliseconds - 1;
  EXPECT_EQ(2, f.session->idle());
  fakeNow += 1;
  EXPECT_EQ(0, f.session->idle());
  EXPECT_EQ(1, rowsOf(f.path, "wordpairs"));

  // A word committed every second: the idle tick never fires, the age
  // bound does, at the first call that finds the oldest word old enough.
  f.commit("word");
  const long long first = fakeNow;
  int commits = 0;
  while (f.session->unwrittenWords() > 0 && commits < TypingSession::kFlushEveryWords - 2) {
    fakeNow += 1000;
    EXPECT_EQ(f.session->unwrittenWords(), f.session->idle());
    f.commit(commits % 2 ? "the" : "word");
    commits++;
  }
  EXPECT_EQ(0, f.session->unwrittenWords());
  EXPECT_EQ(first + TypingSession::kMaxUnwrittenMilliseconds, fakeNow);
}

// What a session learned is there for the next one on the same file.
TEST(TypingSessionTest, LearningSurvivesReopen) {
  TempDir dir;
  const std::string path = dir.file("pairs.db");
  std::vector<unsigned char> image = compileList(kList);
  {
    TypingSession first(image.data(), static_cast<int>(image.size()),
                        kestarinconime::StripWeights::fitted());
    first.open(path.c_str());
    int stamp = 1;
    for (const char* w : {"zeta", "word", "yak"}) {
      std::vector<unsigned short> units = utf16(w);
      first.commitWord(units.data(), static_cast<int>(units.size()), false, stamp++);
    }
  }
  TypingSession again(image.data(), static_cast<int>(image.size()),
                      kestarinconime::StripWeights::fitted());
  again.open(path.c_str());
  std::vector<unsigned short> zeta = utf16("zeta"), word = utf16("word");
  again.moveCursor(zeta.data(), 4, word.data(), 4, nullptr, 0);
  ASSERT_GE(again.strip().candidateCount(), 1);
  EXPECT_EQ("yak", utf8(again.strip().candidate(0).word, again.strip().candidate(0).length));
  again.moveCursor(nullptr, 0, nullptr, 0, nullptr, 0);
  EXPECT_EQ("zeta", utf8(again.strip().candidate(0).word, again.strip().candidate(0).length));
}

// The write bounds in numbers, as the header gives them: the 16th unwritten
// word writes the batch, an idle tick 2 s after the last commit writes, and
// so does any call 10 s after the oldest unwritten word.
TEST(TypingSessionTest, TheBatchBoundsAreSixteenWordsTwoSecondsAndTenSeconds) {
  fakeNow = 1000;
  StripFixture f(kList, &fakeClock);
  for (int i = 0; i < 15; i++) f.commit(wordNumber(i));
  EXPECT_EQ(15, f.session->unwrittenWords());
  f.commit(wordNumber(15));
  EXPECT_EQ(0, f.session->unwrittenWords());

  f.commit("word");
  fakeNow += 1999;
  EXPECT_EQ(1, f.session->idle());
  fakeNow += 1;
  EXPECT_EQ(0, f.session->idle());

  f.commit("word");
  fakeNow += 9999;
  f.press("t");
  EXPECT_EQ(1, f.session->unwrittenWords());
  fakeNow += 1;
  f.press("h");
  EXPECT_EQ(0, f.session->unwrittenWords());
}

// The words before the cursor after each kind of commit, as the rows they
// leave: a sentence end and an empty commit both start a new sentence (the
// next word is learned as a first word, with no pair), and so does a word
// too long to be learned (129 units); every case ends with a sentence end,
// which writes.
TEST(TypingSessionTest, WhatACommitLeavesBeforeTheCursor) {
  const std::string tooLong(129, 'x');
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, bool>> commits;  // word, sentence end
    long long pairs;
    long long triples;
  } cases[] = {
      {"two sentences", {{"a", false}, {"b", true}, {"c", false}, {"d", true}}, 2, 4},
      {"an empty commit", {{"a", false}, {"", false}, {"b", true}}, 0, 2},
      {"a word too long", {{tooLong, false}, {"b", true}}, 0, 1},
      {"one sentence", {{"a", false}, {"b", false}, {"c", true}}, 2, 3},
  };
  for (const Case& c : cases) {
    fakeNow = 1000;
    StripFixture f(kList, &fakeClock);
    for (const auto& commit : c.commits) f.commit(commit.first, commit.second);
    EXPECT_EQ(c.pairs, rowsOf(f.path, "wordpairs")) << c.what;
    EXPECT_EQ(c.triples, rowsOf(f.path, "wordtriples")) << c.what;
  }
}

// A write that fails (another connection holds the write lock) leaves the
// words unwritten and restarts their age: the next key press does not try
// again (each try waits a busy timeout, which a key press must not).
TEST(TypingSessionTest, AFailedWriteIsNotRetriedAtTheNextKeyPress) {
  fakeNow = 1000;
  StripFixture f(kList, &fakeClock);
  f.commit("word", true);  // the table exists
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open_v2(f.path.c_str(), &locker, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  f.commit("the");
  fakeNow += TypingSession::kMaxUnwrittenMilliseconds;
  LogCapture log;
  f.press("w");
  EXPECT_EQ(1, f.session->unwrittenWords());
  const size_t afterFirstTry = log.lines().size();
  EXPECT_GT(afterFirstTry, 0u);
  fakeNow += 1;
  f.press("o");
  EXPECT_EQ(afterFirstTry, log.lines().size());
  sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
  fakeNow += TypingSession::kMaxUnwrittenMilliseconds;
  f.press("r");
  EXPECT_EQ(0, f.session->unwrittenWords());
}

}  // namespace
}  // namespace kestarin_test
