// SPDX-License-Identifier: Apache-2.0
// Captures the lines that the library writes to the Android log, so that a
// test can assert on their exact text.
#ifndef KESTARIN_TESTS_SUPPORT_LOGCAPTURE_H
#define KESTARIN_TESTS_SUPPORT_LOGCAPTURE_H

#include <string>
#include <vector>

namespace kestarin_test {

struct LogLine {
  int priority;
  std::string tag;
  std::string message;
};

// While an instance lives, every log line goes to it instead of standard
// error. One instance at a time; the destructor restores the stderr logger.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The captured lines, oldest first.
  const std::vector<LogLine>& lines() const;
  // Only the message texts, oldest first.
  std::vector<std::string> messages() const;
  // Whether some captured message equals text exactly.
  bool contains(const std::string& text) const;
  void clear();
};

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_SUPPORT_LOGCAPTURE_H
