// SPDX-License-Identifier: Apache-2.0
// Link-time stand-in for the platform's libandroid in the NDK-shaped sysroot
// (tools/test-android-build.sh): the asset functions of
// <android/asset_manager.h> and <android/asset_manager_jni.h> present at
// API level 21, with the headers' signatures, so that a library linked
// against it records libandroid.so as needed. Never loaded; on a phone the
// platform's libandroid answers. The JVM tests run against a working
// stand-in over libandroidfw instead (java/host/native/NdkAssetManager.cpp).
// off64_t, which bionic always declares, needs this on glibc.
#define _LARGEFILE64_SOURCE 1

#include <android/asset_manager.h>
#include <android/asset_manager_jni.h>

AAssetManager* AAssetManager_fromJava(JNIEnv* env, jobject assetManager) {
  (void)env, (void)assetManager;
  return 0;
}

AAssetDir* AAssetManager_openDir(AAssetManager* mgr, const char* dirName) {
  (void)mgr, (void)dirName;
  return 0;
}

AAsset* AAssetManager_open(AAssetManager* mgr, const char* filename, int mode) {
  (void)mgr, (void)filename, (void)mode;
  return 0;
}

const char* AAssetDir_getNextFileName(AAssetDir* assetDir) {
  (void)assetDir;
  return 0;
}

void AAssetDir_rewind(AAssetDir* assetDir) { (void)assetDir; }

void AAssetDir_close(AAssetDir* assetDir) { (void)assetDir; }

int AAsset_read(AAsset* asset, void* buf, size_t count) {
  (void)asset, (void)buf, (void)count;
  return -1;
}

off_t AAsset_seek(AAsset* asset, off_t offset, int whence) {
  (void)asset, (void)offset, (void)whence;
  return -1;
}

off64_t AAsset_seek64(AAsset* asset, off64_t offset, int whence) {
  (void)asset, (void)offset, (void)whence;
  return -1;
}

void AAsset_close(AAsset* asset) { (void)asset; }

const void* AAsset_getBuffer(AAsset* asset) {
  (void)asset;
  return 0;
}

off_t AAsset_getLength(AAsset* asset) {
  (void)asset;
  return 0;
}

off64_t AAsset_getLength64(AAsset* asset) {
  (void)asset;
  return 0;
}

off_t AAsset_getRemainingLength(AAsset* asset) {
  (void)asset;
  return 0;
}

off64_t AAsset_getRemainingLength64(AAsset* asset) {
  (void)asset;
  return 0;
}

int AAsset_openFileDescriptor(AAsset* asset, off_t* outStart, off_t* outLength) {
  (void)asset, (void)outStart, (void)outLength;
  return -1;
}

int AAsset_openFileDescriptor64(AAsset* asset, off64_t* outStart, off64_t* outLength) {
  (void)asset, (void)outStart, (void)outLength;
  return -1;
}

int AAsset_isAllocated(AAsset* asset) {
  (void)asset;
  return 0;
}
