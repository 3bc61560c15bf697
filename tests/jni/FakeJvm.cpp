// SPDX-License-Identifier: Apache-2.0
// The fake virtual machine: one static function table each for the JavaVM
// and the JNIEnv, answering for the FakeJvm built last. The natives may be
// called from several threads at once: the records of element requests and
// releases are kept under one lock.
#include "FakeJvm.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kestarin_test {

namespace {

FakeJvm* g_active = nullptr;
// Guards the request count, the releases and the outstanding count.
std::mutex g_recordLock;

jclass const kAssetManagerClass = reinterpret_cast<jclass>(0x1001);
jclass const kNativesClass = reinterpret_cast<jclass>(0x1002);
jfieldID const kPeerField = reinterpret_cast<jfieldID>(0x2001);

// The two classes the load looks up exist unless the test says otherwise;
// any other lookup fails with an error pending, as in a JVM.
jclass JNICALL findClass(JNIEnv*, const char* name) {
  g_active->foundClasses.push_back(name);
  if (strcmp(name, "android/content/res/AssetManager") == 0 && !g_active->assetManagerMissing) {
    return kAssetManagerClass;
  }
  if (strcmp(name, "com/kestarin/inputmethod/arabic/BinaryDictionary") == 0 &&
      !g_active->nativesClassMissing) {
    return kNativesClass;
  }
  g_active->errorPending = true;  // NoClassDefFoundError
  return nullptr;
}

// Every object passed as an asset manager is one; its class is the asset
// manager class.
jclass JNICALL getObjectClass(JNIEnv*, jobject object) {
  EXPECT_NE(object, nullptr);
  return kAssetManagerClass;
}

void JNICALL deleteLocalRef(JNIEnv*, jobject) {}

// The asset manager class has the one field "mObject" of type long, unless
// the test says otherwise.
jfieldID JNICALL getFieldID(JNIEnv*, jclass cls, const char* name, const char* sig) {
  EXPECT_FALSE(g_active->errorPending);
  EXPECT_EQ(cls, kAssetManagerClass);
  g_active->fieldLookups.push_back(std::string(name) + ":" + sig);
  if (g_active->fieldMissing || strcmp(name, "mObject") != 0 || strcmp(sig, "J") != 0) {
    g_active->errorPending = true;  // NoSuchFieldError
    return nullptr;
  }
  return kPeerField;
}

jint JNICALL registerNatives(JNIEnv*, jclass cls, const JNINativeMethod* methods, jint count) {
  EXPECT_FALSE(g_active->errorPending);
  EXPECT_EQ(cls, kNativesClass);
  g_active->registerCalls++;
  for (jint i = 0; i < count; i++) {
    g_active->names.push_back(methods[i].name);
    g_active->signatures.push_back(methods[i].signature);
    g_active->registered.push_back(methods[i]);
  }
  if (g_active->registerFails) {
    g_active->errorPending = true;  // NoSuchMethodError
    return -1;
  }
  return 0;
}

jboolean JNICALL exceptionCheck(JNIEnv*) { return g_active->errorPending ? JNI_TRUE : JNI_FALSE; }
void JNICALL exceptionClear(JNIEnv*) { g_active->errorPending = false; }

jlong JNICALL getLongField(JNIEnv*, jobject object, jfieldID field) {
  EXPECT_NE(object, nullptr);
  EXPECT_EQ(field, kPeerField);
  return g_active->longField;
}

// Counts one request for elements or characters; false when it is the one
// arranged to fail (the runtime then has an OutOfMemoryError pending).
bool grant() {
  std::lock_guard<std::mutex> lock(g_recordLock);
  g_active->requests++;
  if (g_active->requests == g_active->failRequest) {
    g_active->errorPending = true;
    return false;
  }
  g_active->outstanding++;
  return true;
}

// Records one release of what a grant handed out.
void record(const void* object, jint mode) {
  std::lock_guard<std::mutex> lock(g_recordLock);
  g_active->releases.push_back(FakeRelease{object, mode});
  g_active->outstanding--;
}

jsize JNICALL getArrayLength(JNIEnv*, jarray array) {
  const FakeArray* a = reinterpret_cast<const FakeArray*>(array);
  return static_cast<jsize>(a->isChar ? a->chars.size() : a->ints.size());
}

// Elements are handed out as a malloc'ed copy, as HotSpot does; one extra
// byte keeps an empty array's pointer distinct from null.
template <typename T>
T* copyOut(const std::vector<T>& values) {
  T* copy = static_cast<T*>(malloc(values.size() * sizeof(T) + 1));
  if (!values.empty()) memcpy(copy, values.data(), values.size() * sizeof(T));
  return copy;
}

// Mode 0 copies back and frees, JNI_COMMIT copies back only, JNI_ABORT
// frees only.
template <typename T>
void copyBack(std::vector<T>* values, T* elements, jint mode) {
  if (mode == 0 || mode == JNI_COMMIT) {
    if (!values->empty()) memcpy(values->data(), elements, values->size() * sizeof(T));
  }
  if (mode != JNI_COMMIT) free(elements);
}

jint* JNICALL getIntArrayElements(JNIEnv*, jintArray array, jboolean* isCopy) {
  EXPECT_EQ(isCopy, nullptr);
  FakeArray* a = reinterpret_cast<FakeArray*>(array);
  EXPECT_FALSE(a->isChar);
  if (!grant()) return nullptr;
  return copyOut(a->ints);
}

void JNICALL releaseIntArrayElements(JNIEnv*, jintArray array, jint* elements, jint mode) {
  FakeArray* a = reinterpret_cast<FakeArray*>(array);
  record(a, mode);
  copyBack(&a->ints, elements, mode);
}

jchar* JNICALL getCharArrayElements(JNIEnv*, jcharArray array, jboolean* isCopy) {
  EXPECT_EQ(isCopy, nullptr);
  FakeArray* a = reinterpret_cast<FakeArray*>(array);
  EXPECT_TRUE(a->isChar);
  if (!grant()) return nullptr;
  return copyOut(a->chars);
}

void JNICALL releaseCharArrayElements(JNIEnv*, jcharArray array, jchar* elements, jint mode) {
  FakeArray* a = reinterpret_cast<FakeArray*>(array);
  record(a, mode);
  copyBack(&a->chars, elements, mode);
}

const char* JNICALL getStringUTFChars(JNIEnv*, jstring string, jboolean* isCopy) {
  EXPECT_EQ(isCopy, nullptr);
  const FakeString* s = reinterpret_cast<const FakeString*>(string);
  if (!grant()) return nullptr;
  return strdup(s->utf8.c_str());
}

void JNICALL releaseStringUTFChars(JNIEnv*, jstring string, const char* chars) {
  record(reinterpret_cast<const FakeString*>(string), -1);
  free(const_cast<char*>(chars));
}

JNINativeInterface_ makeEnvFunctions() {
  JNINativeInterface_ f;
  memset(&f, 0, sizeof f);
  f.FindClass = findClass;
  f.GetObjectClass = getObjectClass;
  f.DeleteLocalRef = deleteLocalRef;
  f.GetFieldID = getFieldID;
  f.RegisterNatives = registerNatives;
  f.ExceptionCheck = exceptionCheck;
  f.ExceptionClear = exceptionClear;
  f.GetLongField = getLongField;
  f.GetArrayLength = getArrayLength;
  f.GetIntArrayElements = getIntArrayElements;
  f.ReleaseIntArrayElements = releaseIntArrayElements;
  f.GetCharArrayElements = getCharArrayElements;
  f.ReleaseCharArrayElements = releaseCharArrayElements;
  f.GetStringUTFChars = getStringUTFChars;
  f.ReleaseStringUTFChars = releaseStringUTFChars;
  return f;
}

JNINativeInterface_ g_envFunctions = makeEnvFunctions();
JNIEnv_ g_env = {&g_envFunctions};

jint JNICALL getEnv(JavaVM*, void** env, jint version) {
  g_active->askedVersion = version;
  if (g_active->getEnvFails) return JNI_EVERSION;
  *env = &g_env;
  return JNI_OK;
}

JNIInvokeInterface_ makeVmFunctions() {
  JNIInvokeInterface_ f;
  memset(&f, 0, sizeof f);
  f.GetEnv = getEnv;
  return f;
}

JNIInvokeInterface_ g_vmFunctions = makeVmFunctions();
JavaVM_ g_vm = {&g_vmFunctions};

}  // namespace

jint loadLibrary(FakeJvm* fake) {
  static void* library = dlopen(KESTARIN_JNI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << dlerror();
  if (library == nullptr) return -2;
  typedef jint (*OnLoad)(JavaVM*, void*);
  OnLoad onLoad = reinterpret_cast<OnLoad>(dlsym(library, "JNI_OnLoad"));
  EXPECT_NE(onLoad, nullptr);
  if (onLoad == nullptr) return -2;
  return onLoad(fake->vm(), nullptr);
}

FakeArray intArray(std::vector<jint> values) {
  FakeArray a;
  a.ints = std::move(values);
  return a;
}

FakeArray charArray(const std::u16string& text) {
  FakeArray a;
  a.isChar = true;
  a.chars.assign(text.begin(), text.end());
  return a;
}

FakeJvm::FakeJvm() { g_active = this; }

FakeJvm::~FakeJvm() {
  if (g_active == this) g_active = nullptr;
}

JavaVM* FakeJvm::vm() { return &g_vm; }
JNIEnv* FakeJvm::env() { return &g_env; }

void* FakeJvm::native(const std::string& name) const {
  for (size_t i = 0; i < registered.size(); i++) {
    if (names[i] == name) return registered[i].fnPtr;
  }
  return nullptr;
}

}  // namespace kestarin_test
