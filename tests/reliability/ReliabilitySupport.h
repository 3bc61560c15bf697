// SPDX-License-Identifier: Apache-2.0
// Support for the reliability tests: a vocabulary of word pairs in UTF-16,
// the word-pair key the context dictionary makes of each, child processes
// that report over a pipe, and a second, independent reader of a database
// file (plain sqlite3 calls, no library code) that checks its integrity and
// returns the pairs it holds.
#ifndef KESTARIN_TESTS_RELIABILITY_RELIABILITYSUPPORT_H
#define KESTARIN_TESTS_RELIABILITY_RELIABILITYSUPPORT_H

#include <stdint.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestarin_test {

typedef std::vector<unsigned short> Utf16;

struct WordPair {
  Utf16 first;
  Utf16 second;
};

// count distinct pairs of Arabic and Latin words (some with capitals),
// chosen by a generator seeded with seed. Words are taken from a list whose
// tag (a letter, an Arabic or a Latin one) is prefixed to every word, so
// that two vocabularies with different tags share no key.
std::vector<WordPair> makeVocabulary(int count, unsigned seed, unsigned short tag);

// The word-pair key of a pair as the context dictionary builds it: both
// words in lower-case Windows-1256 bytes with ";" between them.
std::string pairKey(const WordPair& pair);

// What a second reader finds in a database file.
struct FileContents {
  std::string integrity;                   // the answer of PRAGMA integrity_check
  std::map<std::string, unsigned> pairs;   // key -> highest frequency of its rows
  int rows = 0;
};

// Opens the file with its own sqlite3 connection (which also rolls back a
// hot journal left by a killed writer), runs PRAGMA integrity_check and
// reads every row of wordpairs, words narrowed to code page bytes.
FileContents readDatabaseFile(const std::string& path);

// The bytes of a whole file ("" when it cannot be read).
std::string fileBytes(const std::string& path);

// One record a learning child writes after each AddWordPair returns.
struct LearnRecord {
  int32_t pair;        // index into the child's vocabulary
  uint32_t frequency;  // the pair's frequency in the child's tree afterwards
  int32_t logLines;    // lines the call wrote to the log
};

// A forked child that runs body(writeFd) and exits with its result; the
// parent reads what the child writes to writeFd.
class ChildProcess {
 public:
  explicit ChildProcess(const std::function<int(int writeFd)>& body);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return m_pid; }
  int readFd() const { return m_readFd; }
  // Reads whole records that have arrived, waiting at most timeoutMs for
  // the first byte (0: no wait). Returns false at the end of the stream.
  bool readRecords(std::vector<LearnRecord>* out, int timeoutMs);
  // SIGKILL, then wait. Returns the wait status.
  int kill();
  // Waits for the child to end. Returns the wait status.
  int wait();

 private:
  pid_t m_pid;
  int m_readFd;
  std::string m_partial;
  bool m_reaped;
  int m_status;
};

// Writes one record, retrying on EINTR. Records are smaller than PIPE_BUF, so
// each arrives whole or not at all.
void writeRecord(int fd, const LearnRecord& record);

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_RELIABILITY_RELIABILITYSUPPORT_H
