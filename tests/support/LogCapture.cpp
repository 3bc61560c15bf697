// SPDX-License-Identifier: Apache-2.0
#include "support/LogCapture.h"

#include <android/log.h>

namespace kestarin_test {
namespace {

// Routes the process-wide Android logger into a heap vector. The logger callback carries no user
// pointer, so the instance and the callback meet in this global, and a second live instance would
// replace the first one's lines.
std::vector<LogLine>* g_lines = nullptr;

void captureLine(const struct __android_logger_data* data, const char* message) {
  if (g_lines == nullptr) return;
  // A std::string cannot be built from null, so a null tag or message becomes empty.
  g_lines->push_back(LogLine{data->priority, data->tag ? data->tag : "", message ? message : ""});
}

}  // namespace

LogCapture::LogCapture() {
  g_lines = new std::vector<LogLine>();
  __android_log_set_logger(captureLine);
}

LogCapture::~LogCapture() {
  // The logger is switched back before the vector it fills is deleted.
  __android_log_set_logger(__android_log_stderr_logger);
  delete g_lines;
  g_lines = nullptr;
}

const std::vector<LogLine>& LogCapture::lines() const { return *g_lines; }

std::vector<std::string> LogCapture::messages() const {
  std::vector<std::string> out;
  for (const LogLine& line : *g_lines) out.push_back(line.message);
  return out;
}

bool LogCapture::contains(const std::string& text) const {
  for (const LogLine& line : *g_lines) {
    if (line.message == text) return true;
  }
  return false;
}

void LogCapture::clear() { g_lines->clear(); }

}  // namespace kestarin_test
