// SPDX-License-Identifier: Apache-2.0
// The natives of the typing session (TypingSession): open one over a
// dictionary file of the package and a learned-pairs file, tell it each key
// press, backspace, committed word and cursor move, read its strip, tick it
// when idle, flush and close it. Registered by JNI_OnLoad after the eight
// dictionary natives; no exported names.
//
// Every native but open takes the session's handle first; a handle that is
// 0, unknown or closed does nothing and yields 0 (false). Sizes are checked
// against the arrays before any array is touched; a bad size yields 0 and
// changes nothing.
#ifndef KESTARINCONIME_JNI_TYPINGSESSIONNATIVES_H
#define KESTARINCONIME_JNI_TYPINGSESSIONNATIVES_H

#include <jni.h>

namespace kestarinconime {

// Opens the dictionary file dictionaryPath of the package (read in place,
// as openNative does) and the learned pairs and triples at contextPath.
// Returns the session's handle, or 0 when the asset manager, the file or
// memory cannot be had (logged).
jint openSessionNative(JNIEnv* env, jobject self, jobject assetManager, jstring dictionaryPath,
                       jstring contextPath);
// Writes what is unwritten, closes the session and its asset.
void closeSessionNative(JNIEnv* env, jobject self, jint handle);
// A key press: codes[0 .. count-1], the key pressed first, then its nearby
// keys (count 1..kMaxNativeAlternatives). Returns the strip's word count.
jint sessionKeyPressNative(JNIEnv* env, jobject self, jint handle, jintArray codes, jint count);
// Removes the last typed letter. Returns the strip's word count.
jint sessionDeleteBackwardNative(JNIEnv* env, jobject self, jint handle);
// Commits word[0 .. length-1] with the recency stamp; sentenceEnd: the next
// word starts a sentence. Returns the strip's word count for the next word.
jint sessionCommitWordNative(JNIEnv* env, jobject self, jint handle, jcharArray word, jint length,
                             jboolean sentenceEnd, jint recency);
// The cursor moved: the two words before it (either may be null with
// length 0) and the letters typed of the word at it. Returns the strip's
// word count.
jint sessionMoveCursorNative(JNIEnv* env, jobject self, jint handle, jcharArray beforePrevious,
                             jint beforePreviousLength, jcharArray previous, jint previousLength,
                             jcharArray typed, jint typedLength);
// The idle tick. Returns the words still unwritten.
jint sessionIdleNative(JNIEnv* env, jobject self, jint handle);
// Writes now. Returns the words still unwritten.
jint sessionFlushNative(JNIEnv* env, jobject self, jint handle);
// Copies the strip, best first, into outWords (maxWords slots of
// maxWordLength chars, zero-terminated when shorter), scores and sources
// (maxWords each). A word longer than a slot is left out. Returns the
// number of words copied.
jint sessionStripNative(JNIEnv* env, jobject self, jint handle, jcharArray outWords,
                        jintArray scores, jintArray sources, jint maxWordLength, jint maxWords);
// Whether the keys pressed of the word at the cursor spell a stored word.
jboolean sessionTypedIsStoredNative(JNIEnv* env, jobject self, jint handle);

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_TYPINGSESSIONNATIVES_H
