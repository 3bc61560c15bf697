// SPDX-License-Identifier: Apache-2.0
#include "strip/StripTestSupport.h"

#include "dictionary/DictionaryFixtures.h"
#include "text/Utf8.h"

namespace kestarin_test {

using kestarinconime::StripWeights;
using kestarinconime::TypingSession;

// The caller must keep the returned vector alive while a session call reads its data().
std::vector<unsigned short> utf16(const std::string& text) {
  std::vector<unsigned short> units;
  kestarinconime::utf8ToUtf16(text.data(), text.size(), &units);
  return units;
}

std::string utf8(const unsigned short* units, int length) {
  std::string out;
  kestarinconime::utf16ToUtf8(units, length, &out);
  return out;
}

// Members are destroyed in reverse order of declaration, so the session goes before the image and
// the directory it was given.
StripFixture::StripFixture(const std::string& wordList, TypingSession::MillisecondClock clock)
    : path(dir.file("pairs.db")), image(compileList(wordList)) {
  // A null clock is not passed on; the session then takes its constructor's default.
  if (clock != nullptr) {
    session.reset(new TypingSession(image.data(), static_cast<int>(image.size()),
                                    StripWeights::fitted(), clock));
  } else {
    session.reset(new TypingSession(image.data(), static_cast<int>(image.size()),
                                    StripWeights::fitted()));
  }
  session->open(path.c_str());
}

void StripFixture::press(const std::string& keys) {
  std::vector<unsigned short> units = utf16(keys);
  // Each UTF-16 unit becomes one code, so "gfhtyvb" is a single press of g with six nearby keys,
  // not seven presses.
  std::vector<int> codes(units.begin(), units.end());
  session->keyPress(codes.data(), static_cast<int>(codes.size()));
}

void StripFixture::commit(const std::string& word, bool sentenceEnd) {
  std::vector<unsigned short> units = utf16(word);
  // The stamp rises before use: the first commit carries 101, and after a test sets stamp to 20000
  // the next carries 20001.
  session->commitWord(units.data(), static_cast<int>(units.size()), sentenceEnd, ++stamp);
}

std::vector<std::string> StripFixture::words() const {
  std::vector<std::string> out;
  const kestarinconime::SuggestionStrip& strip = session->strip();
  for (int i = 0; i < strip.candidateCount(); i++)
    out.push_back(utf8(strip.candidate(i).word, strip.candidate(i).length));
  return out;
}

int StripFixture::sourceOf(const std::string& word) const {
  const kestarinconime::SuggestionStrip& strip = session->strip();
  // The match is exact, so "Delete" does not find "delete".
  for (int i = 0; i < strip.candidateCount(); i++)
    if (utf8(strip.candidate(i).word, strip.candidate(i).length) == word)
      return strip.candidate(i).source;
  return -1;
}

}  // namespace kestarin_test
