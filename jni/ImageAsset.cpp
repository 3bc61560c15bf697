// SPDX-License-Identifier: Apache-2.0
// A dictionary image read in place from the package (ImageAsset.h).
#include "jni/ImageAsset.h"

#include <android/asset_manager_jni.h>
#include <limits.h>
#include <stdint.h>

#include "platform/Log.h"

namespace kestarinconime {

AAssetManager* nativeAssetManager(JNIEnv* env, jobject assetManager) {
  AAssetManager* manager =
      assetManager == nullptr ? nullptr : AAssetManager_fromJava(env, assetManager);
  if (manager == nullptr) logError("DICT: Couldn't get AssetManager native peer\n");
  return manager;
}

bool openImageAsset(AAssetManager* manager, const char* path, ImageAsset* out) {
  AAsset* asset = AAssetManager_open(manager, path, AASSET_MODE_BUFFER);
  if (asset == nullptr) {
    logError("DICT: Couldn't get asset %s\n", path);
    return false;
  }
  const void* image = AAsset_getBuffer(asset);
  if (image == nullptr) {
    logError("DICT: Dictionary buffer is null\n");
    AAsset_close(asset);
    return false;
  }
  // Image addresses are 22 bits wide, so a file longer than an int holds
  // nothing the dictionary could reach past INT_MAX.
  int64_t length = AAsset_getLength64(asset);
  out->asset = asset;
  out->image = image;
  out->length = length > INT_MAX ? INT_MAX : static_cast<int>(length);
  return true;
}

}  // namespace kestarinconime
