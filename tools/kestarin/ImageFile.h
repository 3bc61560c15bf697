// SPDX-License-Identifier: Apache-2.0
// Loads a dictionary image file for the subcommands that read one.
#ifndef KESTARIN_TOOLS_KESTARIN_IMAGEFILE_H
#define KESTARIN_TOOLS_KESTARIN_IMAGEFILE_H

#include <string>

namespace kestarin_tool {

// Reads the image at path into *bytes. Returns false, with *error set, when
// the file cannot be read, is empty, is too large for an int length or
// fails the structural check of a dictionary image ("PATH: not a
// dictionary image: what the check found").
bool loadImage(const std::string& path, std::string* bytes, std::string* error);

}  // namespace kestarin_tool

#endif  // KESTARIN_TOOLS_KESTARIN_IMAGEFILE_H
