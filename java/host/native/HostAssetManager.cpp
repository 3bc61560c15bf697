// SPDX-License-Identifier: Apache-2.0
// Native peers for the host stand-in of android.content.res.AssetManager:
// a real android::AssetManager (libandroidfw) with one package added. The
// Java class keeps the peer's address in its long field mObject, as the
// platform has done since Android 5.0, and the host libandroid
// (NdkAssetManager.cpp) reads it back in AAssetManager_fromJava.
#include <androidfw/AssetManager.h>
#include <jni.h>
#include <stdint.h>

#include <new>

// Creates a peer with the package at apkPath added. Returns its address, or
// 0 when the path is null, memory is short or the package cannot be added.
extern "C" JNIEXPORT jlong JNICALL Java_android_content_res_AssetManager_nativeCreate(
    JNIEnv* env, jclass /*cls*/, jstring apkPath) {
  if (apkPath == nullptr) return 0;
  const char* path = env->GetStringUTFChars(apkPath, nullptr);
  if (path == nullptr) return 0;
  android::AssetManager* manager = new (std::nothrow) android::AssetManager();
  if (manager == nullptr) {
    env->ReleaseStringUTFChars(apkPath, path);
    return 0;
  }
  int32_t cookie = 0;
  bool added = manager->addAssetPath(android::String8(path), &cookie);
  env->ReleaseStringUTFChars(apkPath, path);
  if (!added) {
    delete manager;
    return 0;
  }
  return static_cast<jlong>(reinterpret_cast<uintptr_t>(manager));
}

// Destroys the peer whose address is peer; 0 is ignored.
extern "C" JNIEXPORT void JNICALL Java_android_content_res_AssetManager_nativeDestroy(
    JNIEnv* /*env*/, jclass /*cls*/, jlong peer) {
  if (peer == 0) return;
  delete reinterpret_cast<android::AssetManager*>(static_cast<uintptr_t>(peer));
}
