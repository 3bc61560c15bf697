// SPDX-License-Identifier: Apache-2.0
// The natives of the main word dictionary: open a dictionary image from a
// file of the application package, search it (with or without corrections),
// look a word up, close it.
// They are registered by JNI_OnLoad and have no exported names.
#ifndef KESTARINCONIME_JNI_MAINDICTIONARYNATIVES_H
#define KESTARINCONIME_JNI_MAINDICTIONARYNATIVES_H

#include <jni.h>

namespace kestarinconime {

// Opens the asset at path (relative to the package's assets/ folder) of
// assetManager (a Java android.content.res.AssetManager) as one buffer,
// through the NDK's AAssetManager_fromJava and AAssetManager_open, and
// creates a StaticWordDictionary over it. Returns its handle, or 0.
jint openNative(JNIEnv* env, jobject self, jobject assetManager, jstring path,
                jint typedLetterMultiplier, jint fullWordMultiplier);

// Closes the asset and destroys the dictionary of handle. A handle that is
// 0, was never issued or is already closed is ignored.
void closeNative(JNIEnv* env, jobject self, jint handle);

// Runs one suggestion search and returns the number of words placed in
// outWords and scores, best first. Returns 0 without touching any array for
// an unknown handle, a null array, a negative size, a size above its limit
// (NativeLimits.h) or sizes that do not fit the arrays. The typed codes are
// not copied back.
jint getSuggestionsNative(JNIEnv* env, jobject self, jint handle, jintArray typedCodes,
                          jint typedLength, jcharArray outWords, jintArray scores,
                          jint maxWordLength, jint maxWords, jint maxAlternatives);

// The search of getSuggestionsNative through CorrectionSearch: also the
// words a letter left out, typed twice or too many, or two exchanged
// letters lead to, each with its edit mask (CorrectionSearch.h) in
// editMasks. Refuses what getSuggestionsNative refuses, and a null
// editMasks or one shorter than maxWords.
jint getCorrectionsNative(JNIEnv* env, jobject self, jint handle, jintArray typedCodes,
                          jint typedLength, jcharArray outWords, jintArray scores,
                          jintArray editMasks, jint maxWordLength, jint maxWords,
                          jint maxAlternatives);

// Whether word[0 .. length-1], taken unit for unit, is stored in the
// dictionary of handle. False for an unknown handle, a null word or a length
// that is negative or longer than the array.
jboolean isValidWordNative(JNIEnv* env, jobject self, jint handle, jcharArray word,
                           jint length);

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_MAINDICTIONARYNATIVES_H
