// SPDX-License-Identifier: Apache-2.0
// A database file that cannot take more data: a disk that fills up and a
// read-only file. In both the dictionary goes on learning in memory, every
// write that does not reach the file is logged, and what the file already
// held stays intact.
//
// The full disk is a file-size limit (RLIMIT_FSIZE) set in the learning
// child just above the file's size: SQLite's writes past it fail as they do
// on a full file system (with EFBIG instead of ENOSPC), whatever the file
// system and without privileges. A second variant mounts a real 64 KiB
// tmpfs in a private mount namespace when the process may do so (root or a
// user namespace) and is skipped otherwise. PRAGMA max_page_count is no
// substitute: it belongs to the connection that sets it and is not stored in
// the file, so a second connection cannot impose it on the library's own.
//
// The read-only file has its write permission removed (and the learning
// child drops root, which would ignore it); SQLite then opens it read-only.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "context/ContextDict.h"
#include "reliability/ReliabilitySupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestarin_test {
namespace {

// Learns every pair of vocabulary once into a dictionary on path.
void learnAll(const std::string& path, const std::vector<WordPair>& vocabulary) {
  kestarinconime::ContextDict dict(2, 2);
  dict.initData(path.c_str());
  for (const WordPair& p : vocabulary) {
    dict.AddWordPair(const_cast<unsigned short*>(p.first.data()), (int)p.first.size(),
                     const_cast<unsigned short*>(p.second.data()), (int)p.second.size(), 1);
  }
}

// The result of a child that learned on a failing file.
struct FaultRun {
  int calls = 0;
  int failedCalls = 0;       // calls that logged something
  int unnamedFailures = 0;   // failed calls that name neither the write nor the COMMIT
  int missingInMemory = 0;   // learned pairs the tree does not hold with their count
  int loadedPairs = 0;       // pairs the dictionary loaded from the file
  bool suggestionFound = false;
  std::vector<LearnRecord> records;  // one per call, in order
};

// In the child: loads the dictionary on path, learns `fresh` (new pairs) and
// every pair of `known` once more, capturing the log, then checks that the
// tree holds all of them and that a search offers a fresh one. Reports a
// FaultRun over fd.
int learnOnFailingFile(const std::string& path, const std::vector<WordPair>& known,
                       const std::vector<WordPair>& fresh, int fd) {
  LogCapture log;
  kestarinconime::ContextDict dict(2, 2);
  dict.initData(path.c_str());
  FaultRun run;
  TernarySearchTree<int>& tree = dict.pairTree();
  run.loadedPairs = tree.itemCount;
  std::vector<const WordPair*> order;
  for (const WordPair& p : fresh) order.push_back(&p);
  for (const WordPair& p : known) order.push_back(&p);
  for (size_t i = 0; i < order.size(); i++) {
    const WordPair& p = *order[i];
    size_t before = log.lines().size();
    dict.AddWordPair(const_cast<unsigned short*>(p.first.data()), (int)p.first.size(),
                     const_cast<unsigned short*>(p.second.data()), (int)p.second.size(), 2);
    int lines = (int)(log.lines().size() - before);
    run.calls++;
    if (lines > 0) {
      run.failedCalls++;
      // A failed write of the unwritten pairs is named by ContextDB; a pair
      // an unloaded dictionary keeps in memory by its own line.
      bool named = false;
      for (size_t l = before; l < log.lines().size(); l++) {
        const std::string& m = log.lines()[l].message;
        named = named || m.rfind("ContextDB::addPairs:", 0) == 0 ||
                m.rfind("ContextDict::AddWordPair:not loaded", 0) == 0;
      }
      run.unnamedFailures += !named;
    }
    std::string key = pairKey(p);
    int item = tree.search((const unsigned char*)key.c_str());
    unsigned expected = i < fresh.size() ? 1 : 2;
    uint32_t frequency = item >= 0 ? (uint32_t)tree.items[item]->value & 0xFFFF : 0;
    if (frequency != expected) run.missingInMemory++;
    run.records.push_back(LearnRecord{(int32_t)i, frequency, lines});
  }
  // The last fresh pair is offered after its first word, typed in full.
  const WordPair& last = fresh.back();
  std::vector<int> typed(last.second.begin(), last.second.end());
  int scores[8];
  unsigned short words[8 * 48];
  int count = dict.getSuggestions(const_cast<unsigned short*>(last.first.data()),
                                  (int)last.first.size(), typed.data(), (int)typed.size(), false,
                                  words, scores, 48, 8, 1, 3);
  for (int k = 0; k < count && !run.suggestionFound; k++) {
    Utf16 got;
    for (unsigned short* u = &words[k * 48]; *u != 0; u++) got.push_back(*u);
    std::string gotKey = pairKey(WordPair{last.first, got});
    run.suggestionFound = gotKey == pairKey(last);
  }
  // Counts first, then the records.
  LearnRecord header{run.calls, (uint32_t)run.failedCalls, run.unnamedFailures};
  LearnRecord header2{run.missingInMemory, (uint32_t)run.loadedPairs, run.suggestionFound};
  writeRecord(fd, header);
  writeRecord(fd, header2);
  for (const LearnRecord& r : run.records) writeRecord(fd, r);
  return 0;
}

// The FaultRun a child sent as records (two of counts, then one per call).
bool decodeFaultRun(const std::vector<LearnRecord>& records, FaultRun* run) {
  if (records.size() < 2) return false;
  run->calls = records[0].pair;
  run->failedCalls = (int)records[0].frequency;
  run->unnamedFailures = records[0].logLines;
  run->missingInMemory = records[1].pair;
  run->loadedPairs = (int)records[1].frequency;
  run->suggestionFound = records[1].logLines != 0;
  run->records.assign(records.begin() + 2, records.end());
  return true;
}

// Runs learnOnFailingFile in a child prepared by setup (which returns false
// to give up, reported as exit status 77) and collects its FaultRun.
bool runFaultChild(const std::function<bool()>& setup, const std::string& path,
                   const std::vector<WordPair>& known, const std::vector<WordPair>& fresh,
                   FaultRun* run, int* status) {
  ChildProcess child([&](int fd) {
    if (!setup()) return 77;
    return learnOnFailingFile(path, known, fresh, fd);
  });
  std::vector<LearnRecord> records;
  while (child.readRecords(&records, 1000)) {
  }
  *status = child.wait();
  return decodeFaultRun(records, run);
}

// The checks shared by the full-disk variants, on the file the child used:
// intact, every pair held before still there with its count, every fresh
// pair whose call logged nothing stored, and some writes failed.
void checkAfterFullDisk(const FileContents& before, const FileContents& after,
                        const FaultRun& run, const std::vector<WordPair>& known,
                        const std::vector<WordPair>& fresh) {
  EXPECT_EQ(after.integrity, "ok");
  EXPECT_EQ(run.loadedPairs, (int)known.size());
  EXPECT_EQ(run.calls, (int)(fresh.size() + known.size()));
  EXPECT_GT(run.failedCalls, 0) << "the disk never filled up";
  EXPECT_LT(run.failedCalls, run.calls) << "no write succeeded before the disk filled up";
  EXPECT_EQ(run.unnamedFailures, 0);
  EXPECT_EQ(run.missingInMemory, 0) << "learning did not go on in memory";
  EXPECT_TRUE(run.suggestionFound);
  for (const auto& pair : before.pairs) {
    auto it = after.pairs.find(pair.first);
    ASSERT_NE(it, after.pairs.end()) << "a pair stored before the disk filled up is gone";
    EXPECT_GE(it->second, pair.second);
  }
  ASSERT_EQ(run.records.size(), fresh.size() + known.size());
  for (size_t i = 0; i < run.records.size(); i++) {
    if (run.records[i].logLines > 0) continue;
    const WordPair& pair = i < fresh.size() ? fresh[i] : known[i - fresh.size()];
    auto it = after.pairs.find(pairKey(pair));
    ASSERT_NE(it, after.pairs.end())
        << "pair " << i << " was written without a logged failure and is missing";
    EXPECT_EQ(it->second, run.records[i].frequency)
        << "pair " << i << " was written without a logged failure and has another count";
  }
  printf("full disk: %d of %d writes failed and were logged\n", run.failedCalls, run.calls);
}

TEST(StorageFaultTest, FileSizeLimitReachedWhileLearning) {
  TempDir dir;
  const std::string path = dir.file("pairs.db");
  std::vector<WordPair> known = makeVocabulary(200, 41, 'f');
  std::vector<WordPair> fresh = makeVocabulary(1500, 42, 'g');
  learnAll(path, known);
  FileContents before = readDatabaseFile(path);
  ASSERT_EQ(before.integrity, "ok");
  ASSERT_EQ(before.pairs.size(), known.size());
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Room for two more pages (and for the rollback journal of a write).
  rlim_t limit = (rlim_t)st.st_size + 8192;

  FaultRun run;
  int status = 0;
  ASSERT_TRUE(runFaultChild(
      [&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {limit, limit};
        return setrlimit(RLIMIT_FSIZE, &rl) == 0;
      },
      path, known, fresh, &run, &status))
      << "status " << status;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  checkAfterFullDisk(before, readDatabaseFile(path), run, known, fresh);
}

// Pairs learned while the file could not grow are kept unwritten with their
// counts: once the limit is lifted, the next learning writes them all, and
// the file ends with every pair at exactly the count learned.
TEST(StorageFaultTest, PairsLearnedOnAFullDiskReachTheFileOnceThereIsRoom) {
  TempDir dir;
  const std::string path = dir.file("pairs.db");
  std::vector<WordPair> known = makeVocabulary(200, 43, 'f');
  std::vector<WordPair> fresh = makeVocabulary(1300, 44, 'g');
  const WordPair last = makeVocabulary(1, 45, 'q')[0];
  learnAll(path, known);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const rlim_t limit = (rlim_t)st.st_size + 8192;
  ChildProcess child([&](int fd) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {limit, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return 77;
    LogCapture log;
    kestarinconime::ContextDict dict(2, 2);
    dict.initData(path.c_str());
    for (const std::vector<WordPair>* list : {&fresh, &known}) {
      for (const WordPair& p : *list) {
        dict.AddWordPair(const_cast<unsigned short*>(p.first.data()), (int)p.first.size(),
                         const_cast<unsigned short*>(p.second.data()), (int)p.second.size(), 2);
      }
    }
    const int unwrittenWhileFull = dict.unwrittenCount();
    rl.rlim_cur = RLIM_INFINITY;
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return 78;
    dict.AddWordPair(const_cast<unsigned short*>(last.first.data()), (int)last.first.size(),
                     const_cast<unsigned short*>(last.second.data()), (int)last.second.size(), 3);
    writeRecord(fd, LearnRecord{unwrittenWhileFull, (uint32_t)dict.unwrittenCount(), 0});
    return 0;
  });
  std::vector<LearnRecord> records;
  while (child.readRecords(&records, 1000)) {
  }
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(records.size(), 1u);
  EXPECT_GT(records[0].pair, 0) << "the disk never filled up";
  EXPECT_EQ(records[0].frequency, 0u) << "pairs still unwritten after a write succeeded";

  FileContents after = readDatabaseFile(path);
  EXPECT_EQ(after.integrity, "ok");
  EXPECT_EQ(after.rows, (int)(known.size() + fresh.size() + 1));
  int wrong = 0;
  for (const WordPair& p : known) wrong += after.pairs[pairKey(p)] != 2;
  for (const WordPair& p : fresh) wrong += after.pairs[pairKey(p)] != 1;
  wrong += after.pairs[pairKey(last)] != 1;
  EXPECT_EQ(wrong, 0) << "pairs missing or miscounted in the file";
  printf("full disk lifted: %d pairs were unwritten while full, all %zu in the file after\n",
         records[0].pair, known.size() + fresh.size() + 1);
}

// Without the privilege to mount: a user namespace in which this process is
// root, with a mount namespace of its own. False when the system refuses.
bool enterUserAndMountNamespace() {
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  auto writeFile = [](const char* file, const std::string& text) {
    FILE* f = fopen(file, "w");
    if (f == nullptr) return false;
    bool ok = fputs(text.c_str(), f) >= 0;
    return fclose(f) == 0 && ok;
  };
  writeFile("/proc/self/setgroups", "deny");
  return writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// A real full file system: a 64 KiB tmpfs in the child's own mount
// namespace. The child builds the file there, fills the disk, then checks
// the file with the second reader itself (the mount is gone when it exits)
// and sends its FileContents as a list of keys.
TEST(StorageFaultTest, SmallFileSystemFillsUpWhileLearning) {
  TempDir dir;
  const std::string mountPoint = dir.file("small");
  ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
  const std::string path = mountPoint + "/pairs.db";
  std::vector<WordPair> known = makeVocabulary(200, 51, 'h');
  std::vector<WordPair> fresh = makeVocabulary(2500, 52, 'j');
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  ChildProcess child([&](int fd) {
    close(pipeFds[0]);
    if (unshare(CLONE_NEWNS) != 0 && !enterUserAndMountNamespace()) return 77;
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
      return 77;
    }
    learnAll(path, known);
    FileContents before = readDatabaseFile(path);
    if (before.pairs.size() != known.size()) return 3;  // the known pairs must fit
    int result = learnOnFailingFile(path, known, fresh, fd);
    FileContents after = readDatabaseFile(path);
    std::string verdict = after.integrity + "\n";
    for (const auto& pair : before.pairs) {
      auto it = after.pairs.find(pair.first);
      if (it == after.pairs.end() || it->second < pair.second) verdict += "lost\n";
    }
    for (const auto& pair : after.pairs) {
      verdict += pair.first + "\t" + std::to_string(pair.second) + "\n";
    }
    ssize_t ignored = write(pipeFds[1], verdict.data(), verdict.size());
    (void)ignored;
    close(pipeFds[1]);
    return result;
  });
  close(pipeFds[1]);
  std::vector<LearnRecord> records;
  while (child.readRecords(&records, 1000)) {
  }
  std::string verdict;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) verdict.append(buffer, (size_t)n);
  close(pipeFds[0]);
  int status = child.wait();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    GTEST_SKIP() << "no private mount namespace for a tmpfs here";
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  FaultRun run;
  ASSERT_TRUE(decodeFaultRun(records, &run));
  ASSERT_EQ(verdict.substr(0, 3), "ok\n") << verdict.substr(0, 200);
  EXPECT_EQ(verdict.find("lost\n"), std::string::npos) << "a pair stored before is gone";
  EXPECT_GT(run.failedCalls, 0) << "the file system never filled up";
  EXPECT_EQ(run.unnamedFailures, 0);
  EXPECT_EQ(run.missingInMemory, 0);
  EXPECT_TRUE(run.suggestionFound);
  ASSERT_EQ(run.records.size(), fresh.size() + known.size());
  for (size_t i = 0; i < run.records.size(); i++) {
    if (run.records[i].logLines > 0) continue;
    const WordPair& pair = i < fresh.size() ? fresh[i] : known[i - fresh.size()];
    std::string line =
        "\n" + pairKey(pair) + "\t" + std::to_string(run.records[i].frequency) + "\n";
    EXPECT_NE(verdict.find(line), std::string::npos)
        << "pair " << i << " was written without a logged failure and is missing or miscounted";
  }
  printf("small file system: %d of %d writes failed and were logged\n", run.failedCalls,
         run.calls);
}

TEST(StorageFaultTest, ReadOnlyFileKeepsItsContentAndLearningGoesOnInMemory) {
  TempDir dir;
  const std::string path = dir.file("pairs.db");
  std::vector<WordPair> known = makeVocabulary(40, 61, 'r');
  std::vector<WordPair> fresh = makeVocabulary(30, 62, 's');
  learnAll(path, known);
  const std::string bytesBefore = fileBytes(path);
  ASSERT_FALSE(bytesBefore.empty());
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);

  FaultRun run;
  int status = 0;
  bool ran = runFaultChild(
      [&] {
        // Root ignores permissions; learn as nobody.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return false;
        return access(path.c_str(), W_OK) != 0;
      },
      path, known, fresh, &run, &status);
  chmod(dir.path().c_str(), 0700);
  chmod(path.c_str(), 0644);
  ASSERT_TRUE(ran) << "status " << status;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  EXPECT_EQ(run.loadedPairs, (int)known.size()) << "the read-only file was not loaded";
  EXPECT_EQ(run.failedCalls, run.calls) << "a write to a read-only file did not log";
  EXPECT_EQ(run.unnamedFailures, 0);
  EXPECT_EQ(run.missingInMemory, 0) << "learning did not go on in memory";
  EXPECT_TRUE(run.suggestionFound);
  EXPECT_TRUE(fileBytes(path) == bytesBefore) << "the read-only file changed";
  EXPECT_EQ(readDatabaseFile(path).integrity, "ok");
  printf("read-only file: %d of %d writes failed and were logged\n", run.failedCalls, run.calls);
}

}  // namespace
}  // namespace kestarin_test
