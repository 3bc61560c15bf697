// SPDX-License-Identifier: Apache-2.0
// Tests of Terminal on a pseudo-terminal: raw mode on and off, and the
// decoding of key presses as a terminal sends them.
#include "tools/Terminal.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace {

using kestarinconime::Terminal;

// Plays the keyboard for Terminal: each fixture test opens a pseudo-terminal pair, writes key
// bytes to the master side and lets Terminal read them from the slave side. The tests compare the
// slave's settings before, during and after a Terminal's life, and check which key each byte
// sequence decodes to. A separate test without the fixture hands Terminal a pipe, which it must
// refuse.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&m_master, &m_slave, nullptr, nullptr, nullptr), 0);
  }
  void TearDown() override {
    close(m_master);
    close(m_slave);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // -1 until openpty succeeds, because TearDown runs even when SetUp fails and must not close an
  // unrelated descriptor.
  int m_master = -1;
  int m_slave = -1;
};

TEST_F(TerminalTest, RawModeTurnsEchoAndLineEditingOffAndBack) {
  struct termios before;
  ASSERT_EQ(tcgetattr(m_slave, &before), 0);
  // Echo has to be on at the start, or finding it off later would prove nothing.
  ASSERT_TRUE(before.c_lflag & ECHO);
  {
    // Nothing here leaves raw mode explicitly; the end of this scope has to restore the settings.
    Terminal terminal(m_slave);
    std::string error;
    ASSERT_TRUE(terminal.enterRawMode(&error)) << error;
    struct termios raw;
    ASSERT_EQ(tcgetattr(m_slave, &raw), 0);
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(raw.c_iflag & ICRNL);
    EXPECT_TRUE(raw.c_oflag & OPOST);  // "\n" still moves to a new line
  }
  struct termios after;
  ASSERT_EQ(tcgetattr(m_slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST_F(TerminalTest, DecodesKeys) {
  Terminal terminal(m_slave);
  std::string error;
  // Without raw mode the terminal would hold bytes back until a line ends, turn "\r" into "\n" and
  // act on "\x03" itself.
  ASSERT_TRUE(terminal.enterRawMode(&error)) << error;
  struct Case {
    std::string bytes;
    Terminal::Key key;
    unsigned character;
  };
  // For beh, 0xD8 gives 0x18 and 0xA8 gives 0x28, and 0x18 * 64 + 0x28 is 0x0628.
  const Case cases[] = {
      {"a", Terminal::kCharacter, 'a'},
      {"\xD8\xA8", Terminal::kCharacter, 0x0628},      // beh, two bytes
      {"\xE2\x82\xAC", Terminal::kCharacter, 0x20AC},  // three bytes
      {"\r", Terminal::kEnter, 0},
      {"\n", Terminal::kEnter, 0},
      {" ", Terminal::kSpace, 0},
      {"\x7F", Terminal::kBackspace, 0},
      {"\x08", Terminal::kBackspace, 0},
      {"\x03", Terminal::kInterrupt, 0},
      {"\x04", Terminal::kEndOfInput, 0},
      {"\x1B[A", Terminal::kIgnored, 0},     // arrow up
      {"\x1B[3~", Terminal::kIgnored, 0},    // delete key
      {"\x1BOP", Terminal::kIgnored, 0},     // F1
      {"\x01", Terminal::kIgnored, 0},
      {"\xC0\xAF", Terminal::kIgnored, 0},   // overlong
      {"\xFF", Terminal::kIgnored, 0},
      {"\x1B", Terminal::kEscape, 0},        // alone: nothing follows in time
  };
  for (const Case& c : cases) {
    type(c.bytes);
    unsigned ch = 0;
    EXPECT_EQ(terminal.readKey(&ch, 100), c.key) << "bytes " << c.bytes;
    if (c.key == Terminal::kCharacter) {
      EXPECT_EQ(ch, c.character);
    }
  }
  // After an escape sequence the next key is read normally.
  type("\x1B[Bz");
  unsigned ch = 0;
  // One call must consume all three bytes of the sequence; a leftover "[" or "B" would arrive
  // before the z.
  EXPECT_EQ(terminal.readKey(&ch, 100), Terminal::kIgnored);
  EXPECT_EQ(terminal.readKey(&ch, 100), Terminal::kCharacter);
  EXPECT_EQ(ch, 'z');
}

TEST(TerminalNoTtyTest, RefusesWhatIsNoTerminal) {
  // A pipe is an open descriptor without terminal settings.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Terminal terminal(fds[0]);
  std::string error;
  EXPECT_FALSE(terminal.enterRawMode(&error));
  EXPECT_EQ(error, "standard input is not a terminal");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
