// SPDX-License-Identifier: Apache-2.0
// The arrays of one suggestion search (SearchArrays.h).
#include "jni/SearchArrays.h"

namespace kestarinconime {

// The && chain stops at the first refusal, and an optional array passed as null counts as
// obtained, so m_ok can be true while m_masks or m_previous holds nothing.
SearchArrays::SearchArrays(JNIEnv* env, const SearchArguments& search, jintArray editMasks,
                           jcharArray previousWord) {
  m_ok = m_scores.obtain(env, search.scores) &&
         (editMasks == nullptr || m_masks.obtain(env, editMasks)) &&
         m_codes.obtain(env, search.typedCodes) && m_words.obtain(env, search.outWords) &&
         (previousWord == nullptr || m_previous.obtain(env, previousWord));
}

void SearchArrays::finish() {
  // Mode 0 copies the elements back and frees them, while JNI_ABORT frees them without copying.
  m_scores.release(0);
  m_masks.release(0);
  m_codes.release(JNI_ABORT);
  m_words.release(0);
  m_previous.release(JNI_ABORT);
}

}  // namespace kestarinconime
