// SPDX-License-Identifier: Apache-2.0
// Loading of image files.
#include "ImageFile.h"

#include <limits.h>

#include "Commands.h"
#include "dictionary/ImageChecker.h"

namespace kestarin_tool {

bool loadImage(const std::string& path, std::string* bytes, std::string* error) {
  if (!readFile(path, bytes, error)) return false;
  if (bytes->empty()) {
    *error = path + ": empty image";
    return false;
  }
  if (bytes->size() > (size_t)INT_MAX) {
    *error = path + ": image too large";
    return false;
  }
  const int length = (int)bytes->size();
  kestarinconime::ImageCheckResult check = kestarinconime::ImageChecker::check(
      reinterpret_cast<const unsigned char*>(bytes->data()), length);
  if (!check.passed) {
    char what[200];
    kestarinconime::ImageChecker::describe(check, length, what, sizeof what);
    *error = path + ": not a dictionary image: " + what;
    return false;
  }
  return true;
}

}  // namespace kestarin_tool
