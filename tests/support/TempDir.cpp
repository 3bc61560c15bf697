// SPDX-License-Identifier: Apache-2.0
#include "support/TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace kestarin_test {

// Creates the directory with mkdtemp, which fills in the six X's in place. On failure the path
// stays empty, and the destructor then removes nothing.
TempDir::TempDir() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/kestarin-test-XXXXXX";
  char* made = mkdtemp(pattern.data());
  m_path = made != nullptr ? made : "";
}

TempDir::~TempDir() {
  if (m_path.empty()) return;
  // With an error_code, remove_all reports failure without throwing from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::file(const std::string& name) const { return m_path + "/" + name; }

}  // namespace kestarin_test
