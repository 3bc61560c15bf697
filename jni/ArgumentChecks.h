// SPDX-License-Identifier: Apache-2.0
// The checks every native makes on the sizes Java passes before it touches
// an array: a size that is negative, or that does not fit the array the
// caller passed, would make the engine read or write outside the array; a
// size above its limit would let one call work for seconds.
#ifndef KESTARINCONIME_JNI_ARGUMENTCHECKS_H
#define KESTARINCONIME_JNI_ARGUMENTCHECKS_H

#include <jni.h>
#include <stdint.h>

#include "jni/NativeLimits.h"
#include "platform/Assert.h"

namespace kestarinconime {

// Whether array is not null and holds at least count elements. count is a
// size checked not to be negative, or a product of such sizes computed in
// 64 bits so that it cannot wrap.
inline bool arrayHolds(JNIEnv* env, jarray array, int64_t count) {
  KESTARIN_ASSERT(count >= 0);
  return array != nullptr && count <= static_cast<int64_t>(env->GetArrayLength(array));
}

// The number of elements in rows rows of width units, without overflow.
inline int64_t elementCount(jint rows, jint width) {
  KESTARIN_ASSERT(rows >= 0 && width >= 0);
  return static_cast<int64_t>(rows) * static_cast<int64_t>(width);
}

// Whether the sizes of a suggestion search lie between 0 and their limits
// (NativeLimits.h). A size above its limit is refused like a negative one.
inline bool searchSizesAccepted(jint typedLength, jint maxWordLength, jint maxWords,
                                jint maxAlternatives) {
  return typedLength >= 0 && typedLength <= kMaxNativeTypedLength && maxWordLength >= 0 &&
         maxWordLength <= kMaxNativeWordLength && maxWords >= 0 && maxWords <= kMaxNativeWords &&
         maxAlternatives >= 0 && maxAlternatives <= kMaxNativeAlternatives;
}

// What a suggestion native passes on to its search: the typed codes (rows
// of maxAlternatives codes, the key pressed first), the result slots and
// scores, and their sizes, as Java passed them.
struct SearchArguments {
  jintArray typedCodes;
  jint typedLength;
  jcharArray outWords;
  jintArray scores;
  jint maxWordLength;
  jint maxWords;
  jint maxAlternatives;
};

// Whether the sizes of a search lie within their limits and its three arrays
// hold what the sizes say; what a native's own arrays need, it checks itself.
inline bool searchArgumentsAccepted(JNIEnv* env, const SearchArguments& search) {
  return searchSizesAccepted(search.typedLength, search.maxWordLength, search.maxWords,
                             search.maxAlternatives) &&
         arrayHolds(env, search.scores, search.maxWords) &&
         arrayHolds(env, search.typedCodes,
                    elementCount(search.typedLength, search.maxAlternatives)) &&
         arrayHolds(env, search.outWords, elementCount(search.maxWords, search.maxWordLength));
}

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_ARGUMENTCHECKS_H
