// SPDX-License-Identifier: Apache-2.0
// Main-dictionary natives: marshalling between Java and StaticWordDictionary,
// and the life of the asset that holds the dictionary image.
//
// Every argument is checked before any array is touched (see
// ArgumentChecks.h), and a handle that the table does not know is treated
// like 0, so a Java caller cannot make the library read or write outside its
// arrays or reach a closed dictionary.
#include "jni/MainDictionaryNatives.h"

#include <android/asset_manager.h>

#include <new>

#include "correction/CorrectionSearch.h"
#include "dictionary/StaticWordDictionary.h"
#include "jni/ArgumentChecks.h"
#include "jni/BridgeState.h"
#include "jni/ImageAsset.h"
#include "jni/JavaArrayElements.h"
#include "jni/JavaStringChars.h"
#include "jni/SearchArrays.h"
#include "platform/Log.h"

namespace kestarinconime {

namespace {

// Whether the arguments of a main or correction search are sound: those of
// every search (searchArgumentsAccepted), and at least one code in every
// typed position, since the main search reads the key pressed whatever
// maxAlternatives says.
bool mainSearchAccepted(JNIEnv* env, const SearchArguments& search) {
  if (search.typedLength > 0 && search.maxAlternatives == 0) return false;
  return searchArgumentsAccepted(env, search);
}

}  // namespace

jint openNative(JNIEnv* env, jobject /*self*/, jobject assetManager, jstring path,
                jint typedLetterMultiplier, jint fullWordMultiplier) {
  AAssetManager* manager = nativeAssetManager(env, assetManager);
  if (manager == nullptr) return 0;
  if (path == nullptr) return 0;
  JavaStringChars pathChars(env, path);
  if (!pathChars.ok()) return 0;
  ImageAsset asset;
  if (!openImageAsset(manager, pathChars.get(), &asset)) return 0;
  StaticWordDictionary* dictionary = new (std::nothrow) StaticWordDictionary(
      const_cast<void*>(asset.image), typedLetterMultiplier, fullWordMultiplier, asset.length);
  if (dictionary == nullptr) {
    AAsset_close(asset.asset);
    return 0;
  }
  // An image that fails the structural check is still opened, as it
  // always was; its searches take the fully checked walk.
  if (!dictionary->imageCheck.passed) {
    char what[200];
    ImageChecker::describe(dictionary->imageCheck, asset.length, what, sizeof what);
    logError("DICT: %s: not a dictionary image: %s\n", pathChars.get(), what);
  }
  dictionary->asset = asset.asset;
  jint handle = bridgeState().dictionaries.add(dictionary, HandleTable::kMainDictionary);
  if (handle == 0) {
    delete dictionary;
    AAsset_close(asset.asset);
  }
  return handle;
}

// The table's remove waits for the call in progress on the handle, and
// calls that were waiting behind it find nothing.
void closeNative(JNIEnv* /*env*/, jobject /*self*/, jint handle) {
  StaticWordDictionary* dictionary = static_cast<StaticWordDictionary*>(
      bridgeState().dictionaries.remove(handle, HandleTable::kMainDictionary));
  if (dictionary == nullptr) return;
  AAsset_close(static_cast<AAsset*>(dictionary->asset));
  delete dictionary;
}

jint getSuggestionsNative(JNIEnv* env, jobject /*self*/, jint handle, jintArray typedCodes,
                          jint typedLength, jcharArray outWords, jintArray scores,
                          jint maxWordLength, jint maxWords, jint maxAlternatives) {
  DictionaryLease<StaticWordDictionary> lease(handle, HandleTable::kMainDictionary);
  StaticWordDictionary* dictionary = lease.get();
  if (dictionary == nullptr) return 0;
  const SearchArguments search = {typedCodes,    typedLength, outWords,       scores,
                                  maxWordLength, maxWords,    maxAlternatives};
  if (!mainSearchAccepted(env, search)) return 0;
  SearchArrays arrays(env, search);
  if (!arrays.ok()) return 0;
  int count = dictionary->getSuggestions(arrays.typedCodes(), typedLength, arrays.words(),
                                         arrays.scores(), maxWordLength, maxWords, maxAlternatives);
  arrays.finish();
  return count;
}

jint getCorrectionsNative(JNIEnv* env, jobject /*self*/, jint handle, jintArray typedCodes,
                          jint typedLength, jcharArray outWords, jintArray scores,
                          jintArray editMasks, jint maxWordLength, jint maxWords,
                          jint maxAlternatives) {
  DictionaryLease<StaticWordDictionary> lease(handle, HandleTable::kMainDictionary);
  StaticWordDictionary* dictionary = lease.get();
  if (dictionary == nullptr) return 0;
  const SearchArguments search = {typedCodes,    typedLength, outWords,       scores,
                                  maxWordLength, maxWords,    maxAlternatives};
  if (!mainSearchAccepted(env, search) || !arrayHolds(env, editMasks, maxWords)) return 0;
  SearchArrays arrays(env, search, editMasks);
  if (!arrays.ok()) return 0;
  // The search lives on the stack for this one call; it allocates nothing.
  CorrectionSearch correction(dictionary);
  int count =
      correction.getCorrections(arrays.typedCodes(), typedLength, arrays.words(), arrays.scores(),
                                arrays.editMasks(), maxWordLength, maxWords, maxAlternatives);
  arrays.finish();
  return count;
}

jboolean isValidWordNative(JNIEnv* env, jobject /*self*/, jint handle, jcharArray word,
                           jint length) {
  DictionaryLease<StaticWordDictionary> lease(handle, HandleTable::kMainDictionary);
  StaticWordDictionary* dictionary = lease.get();
  if (dictionary == nullptr) return JNI_FALSE;
  if (length < 0 || !arrayHolds(env, word, length)) return JNI_FALSE;
  CharArrayElements wordElements(env, word);
  if (!wordElements.ok()) return JNI_FALSE;
  bool found =
      dictionary->isValidWord(reinterpret_cast<unsigned short*>(wordElements.get()), length);
  wordElements.release(JNI_ABORT);
  return found ? JNI_TRUE : JNI_FALSE;
}

}  // namespace kestarinconime
