// Loading of image files.
#include "ImageFile.h"

#include <limits.h>

#include "Commands.h"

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
  return true;
}

}  // namespace kestarin_tool
