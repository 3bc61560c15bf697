// SPDX-License-Identifier: Apache-2.0
// A dictionary image read in place from a file of the application package:
// the asset is opened as one buffer, so that a file stored uncompressed is
// mapped rather than copied, and the buffer stays valid until it is closed.
#ifndef KESTARINCONIME_JNI_IMAGEASSET_H
#define KESTARINCONIME_JNI_IMAGEASSET_H

#include <android/asset_manager.h>
#include <jni.h>

namespace kestarinconime {

struct ImageAsset {
  AAsset* asset;      // to AAsset_close once the image is no longer read
  const void* image;  // the whole file
  int length;         // its length in bytes, at most INT_MAX
};

// The native asset manager behind a Java android.content.res.AssetManager,
// or null, having logged that there is none (also for a null Java object,
// which AAssetManager_fromJava need not accept).
AAssetManager* nativeAssetManager(JNIEnv* env, jobject assetManager);

// Opens the asset at path (relative to the package's assets/ folder) of
// manager as one buffer into *out. Returns false, having logged why and
// closed what it opened, when the package holds no such file or the
// runtime gives no buffer for it.
bool openImageAsset(AAssetManager* manager, const char* path, ImageAsset* out);

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_IMAGEASSET_H
