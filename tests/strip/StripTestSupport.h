// SPDX-License-Identifier: Apache-2.0
// Helpers of the strip tests: a session over a compiled word list and a
// temporary pair file, typed and read in UTF-8.
#ifndef KESTARIN_TESTS_STRIP_STRIPTESTSUPPORT_H
#define KESTARIN_TESTS_STRIP_STRIPTESTSUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "strip/TypingSession.h"
#include "support/TempDir.h"

namespace kestarin_test {

std::vector<unsigned short> utf16(const std::string& utf8);
std::string utf8(const unsigned short* units, int length);

// A session over the image of wordList, learning into a file of dir.
struct StripFixture {
  explicit StripFixture(const std::string& wordList,
                        kestarinconime::TypingSession::MillisecondClock clock = nullptr);
  // Types one letter with its nearby keys (UTF-8 letters, the key first).
  void press(const std::string& keys);
  // Commits a word with the next stamp.
  void commit(const std::string& word, bool sentenceEnd = false);
  // The strip's words, best first.
  std::vector<std::string> words() const;
  // The source of word in the strip, or -1.
  int sourceOf(const std::string& word) const;

  TempDir dir;
  std::string path;
  std::vector<unsigned char> image;
  std::unique_ptr<kestarinconime::TypingSession> session;
  int stamp = 100;
};

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_STRIP_STRIPTESTSUPPORT_H
