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
      : env_(env), string_(string), chars_(env->GetStringUTFChars(string, nullptr)) {}
  ~JavaStringChars() {
    if (chars_ != nullptr) env_->ReleaseStringUTFChars(string_, chars_);
  }
  JavaStringChars(const JavaStringChars&) = delete;
  JavaStringChars& operator=(const JavaStringChars&) = delete;

  bool ok() const { return chars_ != nullptr; }
  const char* get() const { return chars_; }

 private:
  JNIEnv* env_;
  jstring string_;
  const char* chars_;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_JAVASTRINGCHARS_H
