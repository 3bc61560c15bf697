// SPDX-License-Identifier: Apache-2.0
#include "reliability/ReliabilitySupport.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

#include "text/UnicodeHelper.h"

namespace kestarin_test {

namespace {

// A few real words: Arabic (UTF-16) and Latin, capitals included (the
// dictionary folds them).
const char16_t* const kWords[] = {
    u"\u0643\u062a\u0627\u0628",
    u"\u0627\u0644\u0639\u0631\u0628\u064a\u0629",
    u"\u0645\u062f\u0631\u0633\u0629",
    u"\u0628\u064a\u062a",
    u"\u0634\u0645\u0633",
    u"\u0642\u0644\u0645",
    u"\u0628\u0627\u0628",
    u"\u0643\u0628\u064a\u0631",
    u"\u0635\u063a\u064a\u0631",
    u"\u062c\u062f\u064a\u062f",
    u"\u0641\u064a",
    u"\u0645\u0646",
    u"\u0625\u0644\u0649",
    u"\u0639\u0644\u0649",
    u"\u0647\u0630\u0627",
    u"\u0627\u0644\u0630\u064a",
    u"The",
    u"quick",
    u"Brown",
    u"fox",
    u"jumps",
    u"over",
    u"LAZY",
    u"dog",
    u"keyboard",
    u"word",
    u"Pair",
    u"learn",
};
const int kWordCount = sizeof kWords / sizeof kWords[0];

// The word is returned without a closing zero, so callers take its length from size(). index must
// be below kWordCount.
Utf16 taggedWord(int index, unsigned short tag) {
  Utf16 w;
  w.push_back(tag);
  for (const char16_t* u = kWords[index]; *u != 0; u++) w.push_back((unsigned short)*u);
  return w;
}

}  // namespace

std::vector<WordPair> makeVocabulary(int count, unsigned seed, unsigned short tag) {
  std::mt19937 rng(seed);
  std::set<std::pair<int, int>> used;
  std::vector<WordPair> out;
  while ((int)out.size() < count) {
    // Past 700 pairs (of the 784 combinations) a number appended to the
    // second word keeps the pairs distinct.
    int variant = (int)out.size() / 700;
    int a = (int)(rng() % kWordCount), b = (int)(rng() % kWordCount);
    // a * kWordCount + b gives each ordered pair its own number: with 28 words, a = 2 and b = 3
    // give 59. A repeat is drawn again without growing out. The count starts afresh with each
    // variant and takes at most 700 of 784 numbers, so the loop always finds a free one.
    if (!used.insert(std::make_pair(variant, a * kWordCount + b)).second) continue;
    WordPair pair{taggedWord(a, tag), taggedWord(b, tag)};
    if (variant > 0) {
      for (char c : std::to_string(variant)) pair.second.push_back((unsigned short)c);
    }
    out.push_back(pair);
  }
  return out;
}

std::string pairKey(const WordPair& pair) {
  kestarinconime::UnicodeHelper helper;
  std::string key;
  for (unsigned short u : pair.first) key += (char)(helper.toAnsiAndLowerCase(u) & 0xFF);
  key += ';';
  for (unsigned short u : pair.second) key += (char)(helper.toAnsiAndLowerCase(u) & 0xFF);
  return key;
}

FileContents readDatabaseFile(const std::string& path) {
  FileContents out;
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error and is not created. Write access is
  // needed to roll back a journal. On failure integrity holds the error text, so a comparison with
  // "ok" fails.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    out.integrity = std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : "?");
    sqlite3_close(db);
    return out;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
    // An intact file gives the single row "ok"; otherwise each problem is a row of its own, joined
    // here by newlines.
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (!out.integrity.empty()) out.integrity += "\n";
      out.integrity += (const char*)sqlite3_column_text(st, 0);
    }
  } else {
    out.integrity = std::string("integrity_check failed: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  kestarinconime::UnicodeHelper helper;
  // A NULL column becomes an empty string. Unlike pairKey this does not call toAnsiAndLowerCase,
  // so a row matches a pairKey only if its words are stored in lower case.
  auto narrow = [&](const void* text) {
    std::string s;
    for (const unsigned short* u = (const unsigned short*)text; u && *u; u++) {
      s += (char)(helper.UnicodeToAnsi1256(*u) & 0xFF);
    }
    return s;
  };
  if (sqlite3_prepare_v2(db, "SELECT word1, word2, frequency FROM wordpairs", -1, &st, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string key = narrow(sqlite3_column_text16(st, 0));
      key += ';';
      key += narrow(sqlite3_column_text16(st, 1));
      unsigned frequency = (unsigned)sqlite3_column_int(st, 2);
      // A new key starts at 0. Two rows of one key with frequencies 3 and 5 leave 5 in pairs but
      // add 2 to rows, so a test can detect duplicates by comparing rows.
      unsigned& best = out.pairs[key];
      if (frequency > best) best = frequency;
      out.rows++;
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

std::string fileBytes(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  fclose(f);
  return out;
}

ChildProcess::ChildProcess(const std::function<int(int)>& body)
    : m_pid(-1), m_readFd(-1), m_reaped(false), m_status(0) {
  int fds[2];
  if (pipe(fds) != 0) {
    perror("pipe");
    abort();
  }
  // fork copies unflushed stdio buffers, and text left in them could then be printed by both
  // processes.
  fflush(stdout);
  fflush(stderr);
  m_pid = fork();
  if (m_pid < 0) {
    perror("fork");
    abort();
  }
  if (m_pid == 0) {
    close(fds[0]);
    // The body works on a copy of the parent's memory: what it changes there never reaches the
    // parent, so results must go through the pipe or the exit status.
    int result = body(fds[1]);
    close(fds[1]);
    // No destructors, no atexit handlers of the parent's test framework.
    _exit(result);
  }
  // While the parent held a write end itself, its reads would never see the end of the stream.
  close(fds[1]);
  m_readFd = fds[0];
}

ChildProcess::~ChildProcess() {
  // A test that leaves early on a failed assertion thus leaves neither a running child nor a
  // zombie.
  if (!m_reaped) kill();
  if (m_readFd >= 0) close(m_readFd);
}

bool ChildProcess::readRecords(std::vector<LearnRecord>* out, int timeoutMs) {
  struct pollfd p = {m_readFd, POLLIN, 0};
  bool open = true;
  while (true) {
    int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    ssize_t n = read(m_readFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      open = false;
      break;
    }
    m_partial.append(buffer, (size_t)n);
    // Once something has arrived, the rest is drained without waiting.
    timeoutMs = 0;
  }
  // A read can end inside a record: 4096 bytes hold 341 records of 12 bytes and 4 bytes of the
  // next. Those stay in m_partial until a later call completes them.
  while (m_partial.size() >= sizeof(LearnRecord)) {
    LearnRecord r;
    memcpy(&r, m_partial.data(), sizeof r);
    out->push_back(r);
    m_partial.erase(0, sizeof r);
  }
  return open;
}

int ChildProcess::kill() {
  // A child that has ended but is not yet reaped keeps its pid, so the signal changes nothing and
  // wait returns its real status. After reaping, the pid may belong to another process.
  if (!m_reaped) ::kill(m_pid, SIGKILL);
  return wait();
}

int ChildProcess::wait() {
  // A child can be reaped only once, so later calls return the stored status.
  if (!m_reaped) {
    while (waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
  }
  return m_status;
}

void writeRecord(int fd, const LearnRecord& record) {
  // The raw bytes of the struct can be sent because the forked child and its parent share one
  // memory layout.
  const char* p = (const char*)&record;
  size_t left = sizeof record;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= (size_t)n;
  }
}

}  // namespace kestarin_test
