// SPDX-License-Identifier: Apache-2.0
// Child processes of the tool for the tests: plain pipes-through-files runs
// and pseudo-terminal sessions.
#include "ToolProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/TempDir.h"

namespace kestarin_test {

namespace {

// Runs child processes for the tests in two ways. runProgram forks with the three standard streams
// tied to temporary files, waits for the exit and reads the files back. PtySession keeps the tool
// running on a pseudo-terminal: start comes first, send writes keys to the master side, and pump
// appends what arrives to m_output, where waitFor searches. Whoever reaps the child sets m_pid to
// -1, so the destructor kills only a tool that still runs.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// argv for execv: the program, then args.
std::vector<char*> argvOf(const std::vector<std::string>& args,
                          const char* program = KESTARIN_TOOL) {
  // The pointers borrow the strings of args and program, so both must outlive the array's use.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// A child ended by a signal has no exit code and gives -1.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

long long nowMs() {
  struct timespec t;
  // The monotonic clock does not jump when the system time is set, so deadlines built on it hold.
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

ToolResult runTool(const std::vector<std::string>& args, const std::string& input) {
  return runProgram(KESTARIN_TOOL, args, input);
}

ToolResult runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::string& input) {
  TempDir dir;
  std::string in = dir.file("stdin");
  std::string out = dir.file("stdout");
  std::string err = dir.file("stderr");
  // The stream closes at the end of this statement, so the child finds the whole input. With files
  // instead of pipes, long output cannot block it either.
  std::ofstream(in, std::ios::binary) << input;
  std::vector<char*> argv = argvOf(args, path.c_str());
  ToolResult result{-1, "", ""};
  pid_t pid = fork();
  if (pid == 0) {
    int fdIn = open(in.c_str(), O_RDONLY);
    int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and stdio buffers copied from the test process, which exit
    // would run and flush a second time.
    if (fdIn < 0 || fdOut < 0 || fdErr < 0) _exit(127);
    dup2(fdIn, 0);
    dup2(fdOut, 1);
    dup2(fdErr, 2);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  if (pid < 0) return result;
  int status = 0;
  // A signal can interrupt the wait; without the retry, status would still be 0 and read as
  // success.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = exitCodeOf(status);
  result.out = readAll(out);
  result.err = readAll(err);
  return result;
}

PtySession::PtySession() : m_master(-1), m_pid(-1), m_mark(0) {}

PtySession::~PtySession() {
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_master >= 0) close(m_master);
}

// The bytes are the UTF-8 forms of U+2067 and U+2069.
std::string isolated(const std::string& text) { return "\xE2\x81\xA7" + text + "\xE2\x81\xA9"; }

bool PtySession::start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       int columns) {
  struct winsize size = {};
  size.ws_row = 40;
  size.ws_col = static_cast<unsigned short>(columns);
  std::vector<char*> argv = argvOf(args);
  // In the child, forkpty makes the slave side the standard streams and the controlling terminal.
  m_pid = forkpty(&m_master, nullptr, nullptr, &size);
  if (m_pid == 0) {
    setenv("LANG", "C.UTF-8", 1);
    // The same terminal wherever the tests run: none of the variables by
    // which the tool tells a terminal's bidi support, unless env sets them.
    for (const char* name :
         {"KESTARIN_BIDI", "MLTERM", "KONSOLE_VERSION", "VTE_VERSION", "XTERM_VERSION"}) {
      unsetenv(name);
    }
    setenv("TERM", "xterm-256color", 1);
    // Applied last so that env can override the settings above. putenv keeps the pointer instead
    // of copying, which works because env's strings last until execv.
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    execv(KESTARIN_TOOL, argv.data());
    _exit(127);
  }
  return m_pid > 0;
}

void PtySession::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from done.
    ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += (size_t)n;
  }
}

bool PtySession::pump(int ms) {
  struct pollfd p = {m_master, POLLIN, 0};
  int r = poll(&p, 1, ms);
  // A timeout returns true: nothing arrived, but the output has not ended.
  if (r <= 0) return r == 0;
  char buffer[4096];
  ssize_t n = read(m_master, buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO once the tool has exited
  m_output.append(buffer, (size_t)n);
  return true;
}

bool PtySession::waitFor(const std::string& text, int timeoutMs) {
  long long deadline = nowMs() + timeoutMs;
  for (;;) {
    size_t found = m_output.find(text, m_mark);
    if (found != std::string::npos) {
      // The next search starts behind this match: after finding "ab" at position 10 it starts at
      // 12, so the same text cannot satisfy two calls.
      m_mark = found + text.size();
      return true;
    }
    long long left = deadline - nowMs();
    if (left <= 0) return false;
    if (!pump((int)left)) return m_output.find(text, m_mark) != std::string::npos;
  }
}

int PtySession::wait(int timeoutMs) {
  long long deadline = nowMs() + timeoutMs;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
      m_pid = -1;
      // Text written just before the exit may still wait in the terminal, so it is read until pump
      // reports the end.
      while (pump(50)) {
      }
      return exitCodeOf(status);
    }
    if (nowMs() >= deadline) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
      m_pid = -1;
      return -1;
    }
    // Reading between the checks keeps the terminal's buffer from filling up, which would block
    // the tool before it could exit.
    pump(20);
  }
}

}  // namespace kestarin_test
