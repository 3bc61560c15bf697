// SPDX-License-Identifier: Apache-2.0
// Scoped access to the elements of a Java array for the length of one native
// call. The elements are released exactly once: explicitly, with the mode
// the call chooses (0 to copy results back, JNI_ABORT to discard), or by the
// destructor with JNI_ABORT, which is how a native that gives up half way
// releases what it had already obtained.
#ifndef KESTARINCONIME_JNI_JAVAARRAYELEMENTS_H
#define KESTARINCONIME_JNI_JAVAARRAYELEMENTS_H

#include <jni.h>

#include "platform/Assert.h"

namespace kestarinconime {

template <typename ArrayType, typename ElementType,
          ElementType* (JNIEnv::*Get)(ArrayType, jboolean*),
          void (JNIEnv::*Release)(ArrayType, ElementType*, jint)>
class JavaArrayElements {
 public:
  // Holds nothing until obtain().
  JavaArrayElements() : m_env(nullptr), m_array(nullptr), m_elements(nullptr) {}
  // Obtains the elements of array at once (see obtain).
  JavaArrayElements(JNIEnv* env, ArrayType array) : JavaArrayElements() { obtain(env, array); }
  ~JavaArrayElements() { release(JNI_ABORT); }
  JavaArrayElements(const JavaArrayElements&) = delete;
  JavaArrayElements& operator=(const JavaArrayElements&) = delete;

  // Obtains the elements of array (not null), without asking whether they
  // are a copy, and returns ok(): whether the runtime provided them.
  // Assumes this object holds none.
  bool obtain(JNIEnv* env, ArrayType array) {
    KESTARIN_ASSERT(m_elements == nullptr);
    m_env = env;
    m_array = array;
    m_elements = (env->*Get)(array, nullptr);
    return ok();
  }

  bool ok() const { return m_elements != nullptr; }
  ElementType* get() const { return m_elements; }

  // Releases the elements with mode (0 or JNI_ABORT); later calls and the
  // destructor do nothing.
  void release(jint mode) {
    if (m_elements == nullptr) return;
    (m_env->*Release)(m_array, m_elements, mode);
    m_elements = nullptr;
  }

 private:
  JNIEnv* m_env;
  ArrayType m_array;
  ElementType* m_elements;
};

typedef JavaArrayElements<jintArray, jint, &JNIEnv::GetIntArrayElements,
                          &JNIEnv::ReleaseIntArrayElements>
    IntArrayElements;
typedef JavaArrayElements<jcharArray, jchar, &JNIEnv::GetCharArrayElements,
                          &JNIEnv::ReleaseCharArrayElements>
    CharArrayElements;

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_JAVAARRAYELEMENTS_H
