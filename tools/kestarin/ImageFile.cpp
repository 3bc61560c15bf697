// SPDX-License-Identifier: Apache-2.0
// Loading of image files.
#include "ImageFile.h"

#include <limits.h>

#include "Commands.h"

namespace kestarin_tool {

// Turns a path into image bytes that are ready to be read as a dictionary. Reading with the size
// limits and judging a structural check are separate steps, so a caller that already holds a check
// result need not run a second one; loadImage chains both.
bool readImage(const std::string& path, std::string* bytes, std::string* error) {
  if (!readFile(path, bytes, error)) return false;
  if (bytes->empty()) {
    *error = path + ": empty image";
    return false;
  }
  // Lengths are passed on as int, so this limit keeps the cast in loadImage from overflowing.
  if (bytes->size() > (size_t)INT_MAX) {
    *error = path + ": image too large";
    return false;
  }
  return true;
}

bool imagePassed(const std::string& path, const kestarinconime::ImageCheckResult& check,
                 int length, std::string* error) {
  // On success *error is left as it was.
  if (check.passed) return true;
  char what[200];
  kestarinconime::ImageChecker::describe(check, length, what, sizeof what);
  *error = path + ": not a dictionary image: " + what;
  return false;
}

bool loadImage(const std::string& path, std::string* bytes, std::string* error) {
  if (!readImage(path, bytes, error)) return false;
  const int length = (int)bytes->size();
  return imagePassed(path,
                     kestarinconime::ImageChecker::check(
                         reinterpret_cast<const unsigned char*>(bytes->data()), length),
                     length, error);
}

}  // namespace kestarin_tool
