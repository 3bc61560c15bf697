// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the subcommands: messages, files and argument parsing.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Commands.h"
#include "text/Utf8.h"

namespace kestarin_tool {

namespace {

kestarinconime::BidiText::Mode gDisplayMode = kestarinconime::BidiText::kOff;

}  // namespace

void setDisplayMode(kestarinconime::BidiText::Mode mode) { gDisplayMode = mode; }

kestarinconime::BidiText::Mode displayMode() { return gDisplayMode; }

void printLine(const std::string& line) {
  std::string shown = kestarinconime::BidiText::apply(gDisplayMode, line);
  fwrite(shown.data(), 1, shown.size(), stdout);
  fputc('\n', stdout);
}

int fail(const std::string& message) {
  fprintf(stderr, "kestarin: %s\n", message.c_str());
  return kExitFailure;
}

bool readFile(const std::string& path, std::string* contents, std::string* error) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot open " + path + ": " + strerror(errno);
    return false;
  }
  contents->clear();
  char block[65536];
  size_t got;
  while ((got = fread(block, 1, sizeof block, file)) > 0) contents->append(block, got);
  bool failed = ferror(file) != 0;
  int readErrno = errno;
  fclose(file);
  if (failed) {
    *error = "cannot read " + path + ": " + strerror(readErrno);
    return false;
  }
  return true;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& contents,
               std::string* error) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create " + path + ": " + strerror(errno);
    return false;
  }
  bool ok = fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  ok = (fclose(file) == 0) && ok;
  if (!ok) *error = "cannot write " + path;
  return ok;
}

std::string unexpectedArgument(const char* argument) {
  bool option = argument[0] == '-' && argument[1] != '\0';
  return std::string(option ? "unknown option " : "unexpected argument ") + argument;
}

std::string countOf(long count, const char* singular, const char* plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

bool parseInt(const char* text, int* value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  long parsed = strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || parsed < INT_MIN || parsed > INT_MAX) return false;
  *value = (int)parsed;
  return true;
}

bool argumentUnits(const char* text, std::vector<unsigned short>* units) {
  units->clear();
  return kestarinconime::utf8ToUtf16(text, strlen(text), units);
}

}  // namespace kestarin_tool
