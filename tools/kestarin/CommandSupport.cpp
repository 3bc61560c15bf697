// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the subcommands: messages, files and argument parsing.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// Writes all of contents to fd, going on after short writes and signals.
bool writeAll(int fd, const std::vector<unsigned char>& contents) {
  size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

// The folder path is in ("." for a bare name).
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// The new contents go to a temporary file in the same folder, which is
// synced and then renamed over path: a write that fails (a full disk) leaves
// the old file as it was, and a crash leaves either the old or the new one.
// The file keeps the permissions of the one it replaces (a new one gets
// 0666 less the umask).
bool writeFile(const std::string& path, const std::vector<unsigned char>& contents,
               std::string* error) {
  std::string temporary = folderOf(path) + "/.kestarin-XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = "cannot create " + path + ": " + strerror(errno);
    return false;
  }
  temporary = name.data();
  struct stat st;
  mode_t mode;
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = fchmod(fd, mode) == 0 && writeAll(fd, contents) && fsync(fd) == 0;
  int failure = errno;
  ok = close(fd) == 0 && ok;
  if (!ok) failure = failure != 0 ? failure : errno;
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    failure = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temporary.c_str());
    *error = "cannot write " + path + ": " + strerror(failure);
    return false;
  }
  // The rename itself lasts once the folder is synced.
  int folder = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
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
