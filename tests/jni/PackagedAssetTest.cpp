// SPDX-License-Identifier: Apache-2.0
// The fixture package as an Android build makes it (aapt -0, zipalign -p 4)
// read through the host libandroid, the NDK asset functions the JNI library
// calls: the dictionary's buffer in buffer mode is the APK file itself,
// mapped in place at a 4-byte-aligned offset, not a copy.
#include <android/asset_manager.h>
#include <androidfw/AssetManager.h>
#include <stdint.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char kFixtureApk[] = KESTARIN_BINARY_DIR "/java/fixture/fixture.apk";
const char kStagedDict[] = KESTARIN_BINARY_DIR "/java/fixture/stage/assets/main.dict";

// One line of /proc/self/maps.
struct Mapping {
  uintptr_t start = 0;
  uintptr_t end = 0;
  uint64_t offset = 0;
  std::string path;
};

// The mapping of this process that holds address, or one with an empty
// path and start 0 when none does.
Mapping mappingOf(const void* address) {
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long long start = 0, end = 0, offset = 0;
    char perms[8] = {0};
    int pathStart = 0;
    if (sscanf(line.c_str(), "%llx-%llx %7s %llx %*s %*s %n", &start, &end, perms, &offset,
               &pathStart) < 4) {
      continue;
    }
    if (at < start || at >= end) continue;
    Mapping found;
    found.start = static_cast<uintptr_t>(start);
    found.end = static_cast<uintptr_t>(end);
    found.offset = offset;
    if (pathStart > 0 && static_cast<size_t>(pathStart) <= line.size()) {
      found.path = line.substr(static_cast<size_t>(pathStart));
    }
    return found;
  }
  return Mapping();
}

std::vector<char> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Resolves symbolic links and dots, so that the paths compare.
std::string realPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string result(resolved);
  free(resolved);
  return result;
}

TEST(PackagedAssetTest, BufferModeMapsTheAlignedEntryOfTheApkInPlace) {
  android::AssetManager manager;
  int32_t cookie = 0;
  ASSERT_TRUE(manager.addAssetPath(android::String8(kFixtureApk), &cookie));
  AAssetManager* mgr = reinterpret_cast<AAssetManager*>(&manager);

  AAsset* asset = AAssetManager_open(mgr, "main.dict", AASSET_MODE_BUFFER);
  ASSERT_NE(asset, nullptr);
  const void* buffer = AAsset_getBuffer(asset);
  ASSERT_NE(buffer, nullptr);
  std::vector<char> dict = readFile(kStagedDict);
  ASSERT_FALSE(dict.empty());
  EXPECT_EQ(AAsset_getLength64(asset), static_cast<off64_t>(dict.size()));
  EXPECT_EQ(AAsset_getLength(asset), static_cast<off_t>(dict.size()));

  Mapping mapping = mappingOf(buffer);
  EXPECT_EQ(realPath(mapping.path), realPath(kFixtureApk))
      << "the buffer is not in a mapping of the APK (a copy?)";
  uintptr_t last = reinterpret_cast<uintptr_t>(buffer) + dict.size() - 1;
  EXPECT_LT(last, mapping.end) << "the entry runs past the mapping";

  // The entry's offset in the APK file, and its bytes there.
  uint64_t fileOffset = mapping.offset + (reinterpret_cast<uintptr_t>(buffer) - mapping.start);
  EXPECT_EQ(fileOffset % 4, 0u) << "zipalign -p 4 leaves uncompressed entries 4-aligned";
  std::vector<char> apk = readFile(kFixtureApk);
  ASSERT_LE(fileOffset + dict.size(), apk.size());
  EXPECT_TRUE(std::equal(dict.begin(), dict.end(), apk.begin() + fileOffset))
      << "the APK's bytes at the entry are not the dictionary";
  EXPECT_EQ(memcmp(buffer, dict.data(), dict.size()), 0);
  AAsset_close(asset);
}

// AAssetManager_open reaches only the assets/ folder, as the platform's
// does: the entry is not found by its path in the package.
TEST(PackagedAssetTest, OpenReachesOnlyTheAssetsFolder) {
  android::AssetManager manager;
  int32_t cookie = 0;
  ASSERT_TRUE(manager.addAssetPath(android::String8(kFixtureApk), &cookie));
  AAssetManager* mgr = reinterpret_cast<AAssetManager*>(&manager);
  for (const char* path : {"assets/main.dict", "AndroidManifest.xml", "missing.dict"}) {
    EXPECT_EQ(AAssetManager_open(mgr, path, AASSET_MODE_BUFFER), nullptr) << path;
  }
}

}  // namespace
