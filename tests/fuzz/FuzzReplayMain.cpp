// SPDX-License-Identifier: Apache-2.0
// The main() of the replay programs that ctest runs in builds without
// libFuzzer: it feeds every file named on the command line, or every file
// of every directory named there, once to LLVMFuzzerTestOneInput. A failed
// model check aborts, which fails the test. Finding no input at all is an
// error too, so that a missing corpus cannot pass silently.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Appends path, or the regular files inside it when it is a directory.
void collect(const std::string& path, std::vector<std::string>* files) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    files->push_back(path);
    return;
  }
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (struct dirent* e = readdir(dir)) {
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) collect(path + "/" + name, files);
}

// Reads a whole file; false when it cannot be read.
bool readFile(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
  fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; i++) collect(argv[i], &files);
  if (files.empty()) {
    fprintf(stderr, "no fuzz inputs found\n");
    return 1;
  }
  for (const std::string& file : files) {
    std::vector<uint8_t> data;
    if (!readFile(file, &data)) {
      fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    // A copy of exactly the file's size, so that ASan sees reads past it.
    uint8_t* copy = new uint8_t[data.empty() ? 1 : data.size()];
    std::copy(data.begin(), data.end(), copy);
    LLVMFuzzerTestOneInput(copy, data.size());
    delete[] copy;
  }
  printf("replayed %zu inputs\n", files.size());
  return 0;
}
