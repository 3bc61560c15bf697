// SPDX-License-Identifier: Apache-2.0
// Terminal: raw mode and key decoding for the interactive mode.
#include "tools/Terminal.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace kestarinconime {

Terminal::Terminal(int fd) : m_fd(fd), m_raw(false) {
  memset(&m_saved, 0, sizeof m_saved);
}

Terminal::~Terminal() {
  restore();
}

// Saves the settings and turns off echo, canonical input, signal keys,
// flow control and carriage-return translation, so that every key press
// arrives at once and as typed.
bool Terminal::enterRawMode(std::string* error) {
  if (!isatty(m_fd)) {
    *error = "standard input is not a terminal";
    return false;
  }
  if (tcgetattr(m_fd, &m_saved) != 0) {
    *error = std::string("cannot read the terminal settings: ") + strerror(errno);
    return false;
  }
  struct termios t = m_saved;
  t.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | BRKINT | INPCK | ISTRIP);
  t.c_lflag &= ~(ECHO | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(m_fd, TCSAFLUSH, &t) != 0) {
    *error = std::string("cannot switch the terminal to raw mode: ") + strerror(errno);
    return false;
  }
  m_raw = true;
  return true;
}

void Terminal::restore() {
  if (!m_raw) return;
  tcsetattr(m_fd, TCSAFLUSH, &m_saved);
  m_raw = false;
}

// Reads one byte, retrying when a signal interrupts the read.
bool Terminal::readByte(unsigned char* b) {
  for (;;) {
    ssize_t n = read(m_fd, b, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool Terminal::byteWaiting(int ms) {
  struct pollfd p;
  p.fd = m_fd;
  p.events = POLLIN;
  p.revents = 0;
  int r;
  do {
    r = poll(&p, 1, ms);
  } while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & POLLIN) != 0;
}

// Decodes the next key press (see the header).
Terminal::Key Terminal::readKey(unsigned* c, int escapeWaitMs) {
  unsigned char b;
  if (!readByte(&b)) return kEndOfInput;
  switch (b) {
  case '\r':
  case '\n':
    return kEnter;
  case ' ':
    return kSpace;
  case 0x7F:
  case 0x08:
    return kBackspace;
  case 0x03:
    return kInterrupt;
  case 0x04:
    return kEndOfInput;
  case 0x1B: {
    if (!byteWaiting(escapeWaitMs)) return kEscape;
    unsigned char next;
    if (!readByte(&next)) return kEscape;
    if (next == '[' || next == 'O') {
      // CSI or SS3 sequence: parameters, then one final byte.
      unsigned char s;
      while (readByte(&s)) {
        if (s >= 0x40 && s <= 0x7E) break;
      }
    }
    return kIgnored;
  }
  default:
    break;
  }
  if (b < 0x20) return kIgnored;
  if (b < 0x80) {
    *c = b;
    return kCharacter;
  }
  int extra;
  unsigned value;
  unsigned min;
  if ((b & 0xE0) == 0xC0) {
    extra = 1; value = b & 0x1F; min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2; value = b & 0x0F; min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3; value = b & 0x07; min = 0x10000;
  } else {
    return kIgnored;
  }
  for (int i = 0; i < extra; i++) {
    unsigned char cont;
    if (!readByte(&cont)) return kEndOfInput;
    if ((cont & 0xC0) != 0x80) return kIgnored;
    value = (value << 6) | (cont & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kIgnored;
  *c = value;
  return kCharacter;
}

}  // namespace kestarinconime
