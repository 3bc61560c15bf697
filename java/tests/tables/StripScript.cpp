// SPDX-License-Identifier: Apache-2.0
// kestarin-strip-script IMAGE SCRIPT DB: runs the calls of SCRIPT (see
// tests/fixtures/strip-script.txt) on a typing session over IMAGE learning
// into DB (removed first) and prints, for each call, the strip it left:
// one line of "word score source" triples separated by "|". The JVM test
// runs the same script through the Java API and compares the lines.
#include <stdio.h>

#include <string>
#include <vector>

#include "strip/TypingSession.h"
#include "text/Utf8.h"
#include "tools/TextFile.h"

using namespace kestarinconime;

namespace {

std::vector<unsigned short> units(const std::string& text) {
  std::vector<unsigned short> out;
  if (text != "-") utf8ToUtf16(text.data(), text.size(), &out);
  return out;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < line.size()) {
    size_t space = line.find(' ', start);
    if (space == std::string::npos) space = line.size();
    if (space > start) out.push_back(line.substr(start, space - start));
    start = space + 1;
  }
  return out;
}

void printStrip(const SuggestionStrip& strip) {
  std::string line;
  for (int i = 0; i < strip.candidateCount(); i++) {
    const StripCandidate& c = strip.candidate(i);
    if (i > 0) line += "|";
    utf16ToUtf8(c.word, c.length, &line);
    line += " " + std::to_string(c.score) + " " + std::to_string(c.source);
  }
  printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: kestarin-strip-script IMAGE SCRIPT DB\n");
    return 2;
  }
  std::string image, script;
  if (!TextFile::read(argv[1], &image) || !TextFile::read(argv[2], &script)) {
    fprintf(stderr, "kestarin-strip-script: cannot read the image or the script\n");
    return 1;
  }
  remove(argv[3]);
  TypingSession session(reinterpret_cast<const unsigned char*>(image.data()),
                        static_cast<int>(image.size()), StripWeights::fitted());
  session.open(argv[3]);
  for (const std::string& line : TextFile::splitLines(script)) {
    std::vector<std::string> f = fields(line);
    if (f.empty() || f[0][0] == '#') continue;
    if (f[0] == "press" && f.size() == 2) {
      std::vector<unsigned short> keys = units(f[1]);
      std::vector<int> codes(keys.begin(), keys.end());
      session.keyPress(codes.data(), static_cast<int>(codes.size()));
    } else if (f[0] == "back") {
      session.deleteBackward();
    } else if ((f[0] == "commit" || f[0] == "commit.") && f.size() == 3) {
      std::vector<unsigned short> w = units(f[1]);
      session.commitWord(w.data(), static_cast<int>(w.size()), f[0] == "commit.", std::stoi(f[2]));
    } else if (f[0] == "move" && f.size() == 4) {
      std::vector<unsigned short> b = units(f[1]), p = units(f[2]), t = units(f[3]);
      session.moveCursor(b.data(), static_cast<int>(b.size()), p.data(), static_cast<int>(p.size()),
                         t.data(), static_cast<int>(t.size()));
    } else if (f[0] != "strip") {
      fprintf(stderr, "kestarin-strip-script: bad line: %s\n", line.c_str());
      return 2;
    }
    printStrip(session.strip());
  }
  return 0;
}
