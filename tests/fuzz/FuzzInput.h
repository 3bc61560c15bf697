// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the fuzz targets: a reader that takes typed values from
// the front of a fuzz input (running out yields zeros, never an error), and
// FUZZ_CHECK, which stops the run with a message when a target's model and
// the library disagree, so that libFuzzer records the input as a crash.
#ifndef KESTARIN_TESTS_FUZZ_FUZZINPUT_H
#define KESTARIN_TESTS_FUZZ_FUZZINPUT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#define FUZZ_CHECK(cond, ...)                                               \
  do {                                                                      \
    if (!(cond)) {                                                          \
      fprintf(stderr, "FUZZ_CHECK failed at %s:%d: %s\n  ", __FILE__,      \
              __LINE__, #cond);                                             \
      fprintf(stderr, __VA_ARGS__);                                         \
      fprintf(stderr, "\n");                                                \
      abort();                                                              \
    }                                                                       \
  } while (0)

namespace kestarin_fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size), m_pos(0) {}

  bool empty() const { return m_pos >= m_size; }
  size_t remaining() const { return m_size - m_pos; }

  // The next byte, or 0 once the input is used up.
  uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

  // A value in [lo, hi] taken from one byte (hi - lo must be below 256).
  int range(int lo, int hi) { return lo + byte() % (hi - lo + 1); }

  // The next 16 or 32 bits, little-endian, zero-padded.
  uint16_t u16() { return (uint16_t)(byte() | (byte() << 8)); }
  int32_t i32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= (uint32_t)byte() << (8 * i);
    return (int32_t)v;
  }

  // Everything that is left, consumed.
  std::vector<uint8_t> rest() {
    std::vector<uint8_t> out(m_data + m_pos, m_data + m_size);
    m_pos = m_size;
    return out;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos;
};

// A scratch directory for the targets that need files, made once per
// process: on /dev/shm when it exists (SQLite's syncs cost nothing there,
// which keeps executions fast), else in $TMPDIR or /tmp. It is removed,
// with the files the target left in it, when the process exits normally.
inline const std::string& scratchDir() {
  static std::string dir;
  if (dir.empty()) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/kestarin-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) == nullptr) {
      perror("mkdtemp");
      abort();
    }
    dir = buffer.data();
    atexit([] {
      std::string command = "rm -rf '" + dir + "'";
      if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
    });
  }
  return dir;
}

// Removes a database file and whatever SQLite may have left beside it (a
// rollback journal, or the WAL and shared-memory files of a file in WAL
// mode), so that nothing of one input reaches the next.
inline void removeDatabase(const std::string& path) {
  // The side file of pairs a close could not write belongs to the path too:
  // left behind, it would carry one input's counts into the next.
  for (const char* suffix : {"", "-journal", "-wal", "-shm", "-unwritten", "-unwritten-journal",
                             "-unwritten-wal", "-unwritten-shm"}) {
    unlink((path + suffix).c_str());
  }
}

}  // namespace kestarin_fuzz

#endif  // KESTARIN_TESTS_FUZZ_FUZZINPUT_H
