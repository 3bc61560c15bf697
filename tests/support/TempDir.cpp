#include "support/TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace kestarin_test {

TempDir::TempDir() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/kestarin-test-XXXXXX";
  char* made = mkdtemp(pattern.data());
  path_ = made != nullptr ? made : "";
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

}  // namespace kestarin_test
