// SPDX-License-Identifier: Apache-2.0
// Running the kestarin tool as a child process, the way a user runs it:
// with arguments, standard input and output captured (runTool), or on a
// pseudo-terminal for the interactive mode (PtySession).
#ifndef KESTARIN_TESTS_TOOLS_TOOLPROCESS_H
#define KESTARIN_TESTS_TOOLS_TOOLPROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace kestarin_test {

struct ToolResult {
  int exitCode;  // -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

// Runs the tool with args (no shell involved), input as its standard input,
// and returns its exit code and what it wrote.
ToolResult runTool(const std::vector<std::string>& args, const std::string& input = "");

// The same for another program of the build, at path.
ToolResult runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::string& input = "");

// text between RIGHT-TO-LEFT ISOLATE and POP DIRECTIONAL ISOLATE, as the
// tool writes an Arabic run to a terminal in its isolate mode.
std::string isolated(const std::string& text);

// The tool running on a pseudo-terminal of 40 rows (120 columns unless
// start is told otherwise).
class PtySession {
 public:
  PtySession();
  ~PtySession();  // kills the tool if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Starts the tool with args, LANG=C.UTF-8 and TERM=xterm-256color, and
  // without the variables that tell a terminal's bidi support (MLTERM,
  // KONSOLE_VERSION, VTE_VERSION, XTERM_VERSION, KESTARIN_BIDI) unless env
  // sets them ("NAME=VALUE" each), on a terminal of columns columns.
  // Returns false when no terminal or process could be made.
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
             int columns = 120);
  // Sends bytes as typed keys.
  void send(const std::string& bytes);
  // Reads output until text appears in what arrived since the last call of
  // waitFor that succeeded (or since the start), or timeoutMs pass. Returns
  // whether it appeared.
  bool waitFor(const std::string& text, int timeoutMs = 5000);
  // Waits for the tool to exit, reading its output; returns the exit code,
  // or -1 when it did not exit within timeoutMs (it is then killed).
  int wait(int timeoutMs = 5000);
  // Everything the tool wrote so far.
  const std::string& output() const { return m_output; }

 private:
  // Reads what is available within ms milliseconds; false at end of output.
  bool pump(int ms);

  int m_master;
  pid_t m_pid;
  std::string m_output;
  size_t m_mark;
};

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_TOOLS_TOOLPROCESS_H
