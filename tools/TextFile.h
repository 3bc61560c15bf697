// SPDX-License-Identifier: Apache-2.0
// TextFile: a whole file read into a string, and text split into lines.
// Used by the word-list builder and the quality evaluation, which both read
// their inputs whole; neither function logs, so each caller words its own
// error.
#ifndef KESTARIN_TOOLS_TEXTFILE_H
#define KESTARIN_TOOLS_TEXTFILE_H

#include <string>
#include <vector>

namespace kestarinconime {

class TextFile {
 public:
  // Reads the file at path into *out (replacing what it held). Returns false
  // when the file cannot be opened or a read fails; *out is then unspecified.
  static bool read(const char* path, std::string* out);

  // The lines of text, split at line feeds, without them. A final line feed
  // ends the last line and gives no empty line after it.
  static std::vector<std::string> splitLines(const std::string& text);
};

}  // namespace kestarinconime

#endif  // KESTARIN_TOOLS_TEXTFILE_H
