// SPDX-License-Identifier: Apache-2.0
// A fresh temporary directory for one test, removed with its contents when
// the object goes.
#ifndef KESTARIN_TESTS_SUPPORT_TEMPDIR_H
#define KESTARIN_TESTS_SUPPORT_TEMPDIR_H

#include <string>

namespace kestarin_test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  // path() + "/" + name.
  std::string file(const std::string& name) const;

 private:
  std::string m_path;
};

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_SUPPORT_TEMPDIR_H
