// SPDX-License-Identifier: Apache-2.0
// The four natives of the learned context dictionary: open it from its
// database file, ask it for next words, teach it a word pair, close it.
// They are registered by JNI_OnLoad and have no exported names.
#ifndef KESTARINCONIME_JNI_CONTEXTDICTIONARYNATIVES_H
#define KESTARINCONIME_JNI_CONTEXTDICTIONARYNATIVES_H

#include <jni.h>

namespace kestarinconime {

// Creates a ContextDict with the two multipliers and loads it from the
// database file at path. Returns its handle whatever the load found, or 0
// for a null path or when the characters or the object cannot be had.
jint openContextNative(JNIEnv* env, jobject self, jstring path, jint typedLetterMultiplier,
                       jint fullWordMultiplier);

// Destroys the context dictionary of handle; the database file stays. A
// handle that is 0, was never issued or is already closed is ignored.
void closeContextNative(JNIEnv* env, jobject self, jint handle);

// Asks the dictionary of handle for the words that followed prevWord, given
// the typed codes; returns the dictionary's result (a count, or -1 for
// sizes it refuses). Returns 0 without touching any array for an unknown
// handle, a null array, a negative size, a size above its limit (the
// previous word's length limit is kMaxNativeWordLength, NativeLimits.h) or
// sizes that do not fit the arrays. The typed codes are not copied back, the previous word is not
// changed.
jint getSuggestionsContextNative(JNIEnv* env, jobject self, jint handle, jintArray typedCodes,
                                 jint typedLength, jboolean capitalise, jcharArray prevWord,
                                 jint prevLength, jcharArray outWords, jintArray scores,
                                 jint maxWordLength, jint maxWords, jint maxAlternatives,
                                 jint currentRecency);

// Teaches the dictionary of handle the pair (word1, word2) with the recency
// stamp; returns the dictionary's result. Returns 0 and learns nothing for
// an unknown handle, a null word or a length that is negative or longer
// than its array.
jint addWordPairNative(JNIEnv* env, jobject self, jint handle, jcharArray word1, jint length1,
                       jcharArray word2, jint length2, jint recency);

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_CONTEXTDICTIONARYNATIVES_H
