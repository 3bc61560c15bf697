// SPDX-License-Identifier: Apache-2.0
#include "tools/TextFile.h"

#include <stdio.h>

namespace kestarinconime {

// Reads in blocks of 64 KiB, so that a file of any size needs no stat.
bool TextFile::read(const char* path, std::string* out) {
  FILE* f = fopen(path, "rb");
  if (f == NULL) return false;
  out->clear();
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

std::vector<std::string> TextFile::splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

}  // namespace kestarinconime
