// SPDX-License-Identifier: Apache-2.0
// Context-dictionary natives: marshalling between Java and ContextDict.
// As for the main dictionary, every size is checked against the arrays
// before any array is touched, and unknown handles are treated like 0.
#include "jni/ContextDictionaryNatives.h"

#include <mutex>
#include <new>

#include "context/ContextDict.h"
#include "jni/ArgumentChecks.h"
#include "jni/BridgeState.h"
#include "jni/JavaArrayElements.h"
#include "jni/JavaStringChars.h"
#include "jni/SearchArrays.h"

namespace kestarinconime {

jint openContextNative(JNIEnv* env, jobject /*self*/, jstring path, jint typedLetterMultiplier,
                       jint fullWordMultiplier) {
  if (path == nullptr) return 0;
  JavaStringChars pathChars(env, path);
  if (!pathChars.ok()) return 0;
  SharedContextDicts& contexts = bridgeState().contexts;
  SharedContextDicts::Entry* entry =
      contexts.acquire(pathChars.get(), typedLetterMultiplier, fullWordMultiplier);
  if (entry == nullptr) return 0;
  jint handle = bridgeState().dictionaries.add(entry, HandleTable::kContextDictionary);
  if (handle == 0) contexts.release(entry);
  return handle;
}

// The table's remove waits for the call in progress on the handle; the
// dictionary goes with the last handle on its file.
void closeContextNative(JNIEnv* /*env*/, jobject /*self*/, jint handle) {
  bridgeState().contexts.release(static_cast<SharedContextDicts::Entry*>(
      bridgeState().dictionaries.remove(handle, HandleTable::kContextDictionary)));
}

jint getSuggestionsContextNative(JNIEnv* env, jobject /*self*/, jint handle, jintArray typedCodes,
                                 jint typedLength, jboolean capitalise, jcharArray prevWord,
                                 jint prevLength, jcharArray outWords, jintArray scores,
                                 jint maxWordLength, jint maxWords, jint maxAlternatives,
                                 jint currentRecency) {
  DictionaryLease<SharedContextDicts::Entry> lease(handle, HandleTable::kContextDictionary);
  if (lease.get() == nullptr) return 0;
  // Other handles on the same file wait while this one searches.
  std::lock_guard<std::mutex> call(lease.get()->call);
  ContextDict* dictionary = lease.get()->dict;
  const SearchArguments search = {typedCodes,    typedLength, outWords,       scores,
                                  maxWordLength, maxWords,    maxAlternatives};
  if (prevLength < 0 || prevLength > kMaxNativeWordLength ||
      !searchArgumentsAccepted(env, search) || !arrayHolds(env, prevWord, prevLength)) {
    return 0;
  }
  SearchArrays arrays(env, search, nullptr, prevWord);
  if (!arrays.ok()) return 0;
  // The dictionary takes the previous word first, the typed codes after it.
  int result = dictionary->getSuggestions(
      arrays.previousWord(), prevLength, arrays.typedCodes(), typedLength, capitalise != JNI_FALSE,
      arrays.words(), arrays.scores(), maxWordLength, maxWords, maxAlternatives, currentRecency);
  arrays.finish();
  return result;
}

jint addWordPairNative(JNIEnv* env, jobject /*self*/, jint handle, jcharArray word1, jint length1,
                       jcharArray word2, jint length2, jint recency) {
  DictionaryLease<SharedContextDicts::Entry> lease(handle, HandleTable::kContextDictionary);
  if (lease.get() == nullptr) return 0;
  std::lock_guard<std::mutex> call(lease.get()->call);
  ContextDict* dictionary = lease.get()->dict;
  if (length1 < 0 || length2 < 0 || !arrayHolds(env, word1, length1) ||
      !arrayHolds(env, word2, length2)) {
    return 0;
  }
  CharArrayElements first(env, word1);
  if (!first.ok()) return 0;
  CharArrayElements second(env, word2);
  if (!second.ok()) return 0;
  int result = dictionary->AddWordPair(reinterpret_cast<unsigned short*>(first.get()), length1,
                                       reinterpret_cast<unsigned short*>(second.get()), length2,
                                       recency);
  first.release(JNI_ABORT);
  second.release(JNI_ABORT);
  return result;
}

}  // namespace kestarinconime
