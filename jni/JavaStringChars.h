// SPDX-License-Identifier: Apache-2.0
// Scoped access to the modified UTF-8 characters of a Java string for the
// length of one native call.
#ifndef KESTARINCONIME_JNI_JAVASTRINGCHARS_H
#define KESTARINCONIME_JNI_JAVASTRINGCHARS_H

#include <jni.h>

namespace kestarinconime {

// The modified UTF-8 characters of a Java string, released when the scope
// ends.
class JavaStringChars {
 public:
  // Obtains the characters of string (not null); ok() tells whether the
  // runtime provided them.
  JavaStringChars(JNIEnv* env, jstring string)
      : m_env(env), m_string(string), m_chars(env->GetStringUTFChars(string, nullptr)) {}
  ~JavaStringChars() {
    if (m_chars != nullptr) m_env->ReleaseStringUTFChars(m_string, m_chars);
  }
  JavaStringChars(const JavaStringChars&) = delete;
  JavaStringChars& operator=(const JavaStringChars&) = delete;

  bool ok() const { return m_chars != nullptr; }
  const char* get() const { return m_chars; }

 private:
  JNIEnv* m_env;
  jstring m_string;
  const char* m_chars;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_JAVASTRINGCHARS_H
