// SPDX-License-Identifier: Apache-2.0
// Loads a dictionary image file for the subcommands that read one.
#ifndef KESTARIN_TOOLS_KESTARIN_IMAGEFILE_H
#define KESTARIN_TOOLS_KESTARIN_IMAGEFILE_H

#include <string>

#include "dictionary/ImageChecker.h"

namespace kestarin_tool {

// Reads the image at path into *bytes, without the structural check.
// Returns false, with *error set, when the file cannot be read, is empty or
// is too large for an int length. A command that opens a StaticWordDictionary
// over the bytes then asks imagePassed about the dictionary's own check, so
// that the image is checked once.
bool readImage(const std::string& path, std::string* bytes, std::string* error);

// Whether check, the structural check of the length bytes read from path,
// passed. Returns false with *error set to "PATH: not a dictionary image:
// what the check found" when it did not.
bool imagePassed(const std::string& path, const kestarinconime::ImageCheckResult& check,
                 int length, std::string* error);

// readImage, then the structural check: for the commands that read an image
// without opening a dictionary over it.
bool loadImage(const std::string& path, std::string* bytes, std::string* error);

}  // namespace kestarin_tool

#endif  // KESTARIN_TOOLS_KESTARIN_IMAGEFILE_H
