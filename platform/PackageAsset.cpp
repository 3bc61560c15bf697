// Package files through android::AssetManager and android::Asset.
#include "platform/PackageAsset.h"

#include <androidfw/Asset.h>
#include <androidfw/AssetManager.h>

namespace kestarinconime {

void* openPackageAsset(void* assetManager, const char* path) {
  android::AssetManager* manager = static_cast<android::AssetManager*>(assetManager);
  return manager->openNonAsset(path, static_cast<android::Asset::AccessMode>(3));
}

// The buffer is asked for unaligned (false): the image is read byte by byte.
const void* packageAssetBuffer(void* asset, int64_t* length) {
  android::Asset* file = static_cast<android::Asset*>(asset);
  const void* buffer = file->getBuffer(false);
  *length = buffer == nullptr ? 0 : static_cast<int64_t>(file->getLength());
  return buffer;
}

// close() releases the mapping and the file; the object itself was made with
// new by openNonAsset and would otherwise stay behind on every open.
void closePackageAsset(void* asset) {
  if (asset == nullptr) return;
  android::Asset* file = static_cast<android::Asset*>(asset);
  file->close();
  delete file;
}

}  // namespace kestarinconime
