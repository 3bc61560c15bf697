// SPDX-License-Identifier: Apache-2.0
// Host stand-in for the asset functions of the platform's libandroid (the
// NDK's android/asset_manager.h and android/asset_manager_jni.h), built as a
// libandroid.so of its own for the tests on a machine without Android. Each
// function does what the platform's does, over Debian's real
// android::AssetManager and android::Asset (libandroidfw):
//
// - AAssetManager_fromJava reads the long field "mObject" of an
//   android.content.res.AssetManager, as the platform does, and takes it as
//   the address of an android::AssetManager (the host stand-in class keeps
//   one there, see HostAssetManager.cpp);
// - AAssetManager_open opens a file under the package's assets/ folder;
// - AAsset_getBuffer maps a file stored uncompressed in place.
//
// Only the functions the dictionary library calls are provided; the library
// itself is the same code that a phone build links against the platform's
// libandroid.
#include <android/asset_manager.h>
#include <android/asset_manager_jni.h>
#include <androidfw/Asset.h>
#include <androidfw/AssetManager.h>
#include <jni.h>
#include <stdint.h>

namespace {

android::Asset* hostAsset(AAsset* asset) { return reinterpret_cast<android::Asset*>(asset); }

}  // namespace

// Returns the native manager behind assetManager, or null when the object is
// null, has no long field "mObject" (the error is cleared) or holds 0.
extern "C" AAssetManager* AAssetManager_fromJava(JNIEnv* env, jobject assetManager) {
  if (assetManager == nullptr) return nullptr;
  jclass cls = env->GetObjectClass(assetManager);
  if (cls == nullptr) return nullptr;
  jfieldID field = env->GetFieldID(cls, "mObject", "J");
  env->DeleteLocalRef(cls);
  if (field == nullptr) {
    env->ExceptionClear();
    return nullptr;
  }
  jlong peer = env->GetLongField(assetManager, field);
  return reinterpret_cast<AAssetManager*>(static_cast<uintptr_t>(peer));
}

// Opens assets/filename of the package in the access mode given (the
// AASSET_MODE_* values equal android::Asset's access modes). Returns null
// for a null argument or a missing file.
extern "C" AAsset* AAssetManager_open(AAssetManager* mgr, const char* filename, int mode) {
  if (mgr == nullptr || filename == nullptr) return nullptr;
  android::AssetManager* manager = reinterpret_cast<android::AssetManager*>(mgr);
  return reinterpret_cast<AAsset*>(
      manager->open(filename, static_cast<android::Asset::AccessMode>(mode)));
}

// The whole contents as one read-only buffer, valid until AAsset_close, or
// null. The buffer is asked for unaligned, as the platform does.
extern "C" const void* AAsset_getBuffer(AAsset* asset) {
  return hostAsset(asset)->getBuffer(false);
}

// The length of the file in bytes.
extern "C" off64_t AAsset_getLength64(AAsset* asset) { return hostAsset(asset)->getLength(); }

// The length of the file in bytes, in an off_t (64 bits wide on a host build
// with _FILE_OFFSET_BITS=64 or a 64-bit processor).
extern "C" off_t AAsset_getLength(AAsset* asset) {
  return static_cast<off_t>(hostAsset(asset)->getLength());
}

// Closes the asset and frees it; the platform's AAsset_close does both.
extern "C" void AAsset_close(AAsset* asset) {
  android::Asset* file = hostAsset(asset);
  file->close();
  delete file;
}
