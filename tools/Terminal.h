// SPDX-License-Identifier: Apache-2.0
// Terminal: raw keyboard input for the tool's interactive mode.
//
// Puts a terminal into raw mode (no echo, no line editing, no signal keys)
// and hands out one key at a time: a UTF-8 letter as its code point, or one
// of the editing keys.  The terminal's previous settings come back when the
// object is destroyed.  Output processing stays on, so "\n" still starts a
// new line on the screen.
#ifndef KESTARIN_TOOLS_TERMINAL_H
#define KESTARIN_TOOLS_TERMINAL_H

#include <string>

#include <termios.h>

namespace kestarinconime {

class Terminal {
 public:
  enum Key {
    kCharacter,  // a character; its code point is returned alongside
    kEnter,      // Enter (carriage return or line feed)
    kSpace,      // the space bar
    kBackspace,  // Backspace or Delete
    kEscape,     // Escape pressed alone
    kInterrupt,  // Ctrl-C
    kEndOfInput, // Ctrl-D, or the terminal was closed
    kIgnored     // anything else: arrow and function keys, control keys,
           // invalid UTF-8
  };

  // A terminal on file descriptor fd (not yet raw).
  explicit Terminal(int fd);
  ~Terminal();

  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Switches to raw mode.  Returns false with a one-line message when fd is
  // not a terminal or its settings cannot be changed.
  bool enterRawMode(std::string* error);

  // Puts the saved settings back (also done by the destructor).
  void restore();

  // Waits for the next key and returns its kind; for kCharacter stores the
  // code point in *c.  An Escape counts as pressed alone when no further
  // byte follows within escapeWaitMs milliseconds; otherwise the escape
  // sequence (an arrow key, say) is read whole and ignored.
  Key readKey(unsigned* c, int escapeWaitMs = 40);

 private:
  // Reads one byte; false at the end of input.
  bool readByte(unsigned char* b);
  // Whether a byte arrives within ms milliseconds.
  bool byteWaiting(int ms);

  int m_fd;
  bool m_raw;
  struct termios m_saved;
};

}  // namespace kestarinconime

#endif  // KESTARIN_TOOLS_TERMINAL_H
