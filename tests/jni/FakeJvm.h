// SPDX-License-Identifier: Apache-2.0
// A fake Java virtual machine for calling the built library's JNI_OnLoad and
// natives from GoogleTest: the JNI functions the library uses, each
// answering as the test arranges and recording what it was asked. Arrays
// and strings are FakeArray and FakeString objects passed as references;
// elements are handed out as copies, as HotSpot does, so release modes
// matter exactly as in a real JVM. The natives may be called from several
// threads at once, each with arrays of its own.
#ifndef KESTARIN_TESTS_JNI_FAKEJVM_H
#define KESTARIN_TESTS_JNI_FAKEJVM_H

#include <jni.h>

#include <string>
#include <vector>

namespace kestarin_test {

struct FakeArray {
  std::vector<jint> ints;    // an int[] when chars is empty
  std::vector<jchar> chars;  // a char[]
  bool isChar = false;
};

FakeArray intArray(std::vector<jint> values);
FakeArray charArray(const std::u16string& text);

struct FakeString {
  std::string utf8;
};

// One release of array elements or string characters.
struct FakeRelease {
  const void* object;  // the FakeArray or FakeString
  jint mode;           // 0, JNI_ABORT; -1 for a string
};

struct FakeJvm {
  // Answers of the load.
  bool getEnvFails = false;
  bool assetManagerMissing = false;
  bool fieldMissing = false;  // the asset manager class has no "mObject"
  bool nativesClassMissing = false;
  bool registerFails = false;
  // Answers of the natives: the value of every long field (the asset
  // manager's peer), and the 1-based number of the element or character
  // request that fails (0: none does).
  jlong longField = 0;
  int failRequest = 0;

  // What was seen.
  jint askedVersion = 0;
  std::vector<std::string> foundClasses;
  std::vector<std::string> fieldLookups;  // "name:signature"
  bool errorPending = false;
  int registerCalls = 0;
  std::vector<JNINativeMethod> registered;  // names and signatures copied
  std::vector<std::string> names;
  std::vector<std::string> signatures;
  int requests = 0;
  std::vector<FakeRelease> releases;
  int outstanding = 0;  // elements or characters handed out, not released

  // The JavaVM and JNIEnv that answer for this object; one FakeJvm is
  // active at a time (the latest one built).
  FakeJvm();
  ~FakeJvm();
  FakeJvm(const FakeJvm&) = delete;
  FakeJvm& operator=(const FakeJvm&) = delete;
  JavaVM* vm();
  JNIEnv* env();

  // The registered function of the native called name, or null.
  void* native(const std::string& name) const;
};

// Calls JNI_OnLoad of the built library (dlopen'ed once, never closed) with
// fake's virtual machine and returns its result.
jint loadLibrary(FakeJvm* fake);

// The reference a native receives for an array or string.
inline jintArray ref(FakeArray& a) { return reinterpret_cast<jintArray>(&a); }
inline jcharArray charRef(FakeArray& a) { return reinterpret_cast<jcharArray>(&a); }
inline jstring ref(FakeString& s) { return reinterpret_cast<jstring>(&s); }

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_JNI_FAKEJVM_H
