// SPDX-License-Identifier: Apache-2.0
// ContextNativesTest: the fixture of the tests that call the context natives
// of the built library through the fake virtual machine. It loads the
// library, finds the natives, names a database file in a fresh folder and
// learns pairs; each test opens, searches and reads the file as it needs.
#ifndef KESTARIN_TESTS_JNI_CONTEXTNATIVESTEST_H
#define KESTARIN_TESTS_JNI_CONTEXTNATIVESTEST_H

#include <jni.h>

#include <gtest/gtest.h>

#include <string>

#include "FakeJvm.h"
#include "support/TempDir.h"

namespace kestarin_test {

typedef jint (*OpenContextNative)(JNIEnv*, jobject, jstring, jint, jint);
typedef void (*CloseNative)(JNIEnv*, jobject, jint);
typedef jint (*GetSuggestionsContextNative)(JNIEnv*, jobject, jint, jintArray, jint, jboolean,
                                            jcharArray, jint, jcharArray, jintArray, jint, jint,
                                            jint, jint);
typedef jint (*AddWordPairNative)(JNIEnv*, jobject, jint, jcharArray, jint, jcharArray, jint,
                                  jint);

class ContextNativesTest : public ::testing::Test {
 protected:
  // The suggestion slots and their width in units that the searches ask for.
  static constexpr int kSlots = 4;
  static constexpr int kWidth = 16;

  // Loads the library and finds the natives; m_path names pairs.db in a
  // folder of this test's own.
  void SetUp() override {
    ASSERT_EQ(loadLibrary(&m_fake), 0x10004);
    m_open = reinterpret_cast<OpenContextNative>(m_fake.native("openContextNative"));
    m_close = reinterpret_cast<CloseNative>(m_fake.native("closeContextNative"));
    m_search =
        reinterpret_cast<GetSuggestionsContextNative>(m_fake.native("getSuggestionsContextNative"));
    m_learn = reinterpret_cast<AddWordPairNative>(m_fake.native("addWordPairNative"));
    m_path = m_dir.file("pairs.db");
  }

  // Learns first then second through handle, as the keyboard's Java does.
  void learn(jint handle, const std::u16string& first, const std::u16string& second,
             int recency) {
    FakeArray one = charArray(first);
    FakeArray two = charArray(second);
    m_learn(m_fake.env(), nullptr, handle, charRef(one), (jint)first.size(), charRef(two),
            (jint)second.size(), recency);
  }

  FakeJvm m_fake;
  TempDir m_dir;
  std::string m_path;
  OpenContextNative m_open = nullptr;
  CloseNative m_close = nullptr;
  GetSuggestionsContextNative m_search = nullptr;
  AddWordPairNative m_learn = nullptr;
};

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_JNI_CONTEXTNATIVESTEST_H
