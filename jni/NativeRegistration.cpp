// SPDX-License-Identifier: Apache-2.0
// The library's load entry. JNI_OnLoad checks that the asset manager class
// the natives take exists and registers the natives of BinaryDictionary
// (the eight, the correction search's, the typing session's) from one
// table, so that JNI_OnLoad is the only name the
// library exports. The native asset manager is reached at open time through
// the NDK's AAssetManager_fromJava, so no field of the Java class is needed.
#include <jni.h>
#include <stdio.h>

#include "jni/ContextDictionaryNatives.h"
#include "jni/MainDictionaryNatives.h"
#include "jni/TypingSessionNatives.h"
#include "platform/Log.h"

namespace kestarinconime {

namespace {

const char kAssetManagerClass[] = "android/content/res/AssetManager";
const char kNativesClass[] = "com/kestarin/inputmethod/arabic/BinaryDictionary";

// The natives in registration order.
const JNINativeMethod kNativeMethods[] = {
    {const_cast<char*>("openNative"),
     const_cast<char*>("(Landroid/content/res/AssetManager;Ljava/lang/String;II)I"),
     reinterpret_cast<void*>(openNative)},
    {const_cast<char*>("closeNative"), const_cast<char*>("(I)V"),
     reinterpret_cast<void*>(closeNative)},
    {const_cast<char*>("getSuggestionsNative"), const_cast<char*>("(I[II[C[IIII)I"),
     reinterpret_cast<void*>(getSuggestionsNative)},
    {const_cast<char*>("openContextNative"), const_cast<char*>("(Ljava/lang/String;II)I"),
     reinterpret_cast<void*>(openContextNative)},
    {const_cast<char*>("getSuggestionsContextNative"),
     const_cast<char*>("(I[IIZ[CI[C[IIIII)I"),
     reinterpret_cast<void*>(getSuggestionsContextNative)},
    {const_cast<char*>("addWordPairNative"), const_cast<char*>("(I[CI[CII)I"),
     reinterpret_cast<void*>(addWordPairNative)},
    {const_cast<char*>("closeContextNative"), const_cast<char*>("(I)V"),
     reinterpret_cast<void*>(closeContextNative)},
    {const_cast<char*>("isValidWordNative"), const_cast<char*>("(I[CI)Z"),
     reinterpret_cast<void*>(isValidWordNative)},
    {const_cast<char*>("getCorrectionsNative"), const_cast<char*>("(I[II[C[I[IIII)I"),
     reinterpret_cast<void*>(getCorrectionsNative)},
    // The typing session, after the eight dictionary natives.
    {const_cast<char*>("openSessionNative"),
     const_cast<char*>("(Landroid/content/res/AssetManager;Ljava/lang/String;Ljava/lang/String;)I"),
     reinterpret_cast<void*>(openSessionNative)},
    {const_cast<char*>("closeSessionNative"), const_cast<char*>("(I)V"),
     reinterpret_cast<void*>(closeSessionNative)},
    {const_cast<char*>("sessionKeyPressNative"), const_cast<char*>("(I[II)I"),
     reinterpret_cast<void*>(sessionKeyPressNative)},
    {const_cast<char*>("sessionDeleteBackwardNative"), const_cast<char*>("(I)I"),
     reinterpret_cast<void*>(sessionDeleteBackwardNative)},
    {const_cast<char*>("sessionCommitWordNative"), const_cast<char*>("(I[CIZI)I"),
     reinterpret_cast<void*>(sessionCommitWordNative)},
    {const_cast<char*>("sessionMoveCursorNative"), const_cast<char*>("(I[CI[CI[CI)I"),
     reinterpret_cast<void*>(sessionMoveCursorNative)},
    {const_cast<char*>("sessionIdleNative"), const_cast<char*>("(I)I"),
     reinterpret_cast<void*>(sessionIdleNative)},
    {const_cast<char*>("sessionFlushNative"), const_cast<char*>("(I)I"),
     reinterpret_cast<void*>(sessionFlushNative)},
    {const_cast<char*>("sessionStripNative"), const_cast<char*>("(I[C[I[III)I"),
     reinterpret_cast<void*>(sessionStripNative)},
    {const_cast<char*>("sessionTypedIsStoredNative"), const_cast<char*>("(I)Z"),
     reinterpret_cast<void*>(sessionTypedIsStoredNative)},
};
const jint kNativeMethodCount = sizeof(kNativeMethods) / sizeof(kNativeMethods[0]);

// A failed FindClass or RegisterNatives leaves a Java error
// pending. It is cleared so that the runtime reports the refused load itself
// (an UnsatisfiedLinkError) rather than the lookup's error, and so that no
// JNI call runs with an error pending.
void clearPendingError(JNIEnv* env) {
  if (env->ExceptionCheck()) env->ExceptionClear();
}

// Checks for the asset manager class and registers the natives. Returns
// false after writing the reason; the caller reports the failed load.
bool registerNatives(JNIEnv* env) {
  jclass assetManager = env->FindClass(kAssetManagerClass);
  if (assetManager == nullptr) {
    clearPendingError(env);
    logError("Can't find %s", kAssetManagerClass);
    return false;
  }
  env->DeleteLocalRef(assetManager);

  jclass natives = env->FindClass(kNativesClass);
  if (natives == nullptr) {
    clearPendingError(env);
    fprintf(stderr, "Native registration unable to find class '%s'\n", kNativesClass);
    logError("Native registration unable to find class '%s'", kNativesClass);
    return false;
  }
  jint registered = env->RegisterNatives(natives, kNativeMethods, kNativeMethodCount);
  if (registered < 0) {
    clearPendingError(env);
    fprintf(stderr, "RegisterNatives failed for '%s'\n", kNativesClass);
    logError("RegisterNatives failed for '%s'", kNativesClass);
    return false;
  }
  return true;
}

}  // namespace

}  // namespace kestarinconime

// Called once by the Java runtime when the library is loaded. Returns JNI
// version 1.4 when every native is registered, -1 (the runtime then refuses
// the library) otherwise.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  using kestarinconime::logError;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
    fprintf(stderr, "ERROR: GetEnv failed\n");
    logError("ERROR: GetEnv failed");
    return -1;
  }
  if (!kestarinconime::registerNatives(env)) {
    fprintf(stderr, "ERROR: BinaryDictionary native registration failed\n");
    logError("ERROR: BinaryContextDictionary native registration failed");
    return -1;
  }
  return JNI_VERSION_1_4;
}
