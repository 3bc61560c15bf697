// SPDX-License-Identifier: Apache-2.0
// The Java arrays of one suggestion search, obtained for the call once the
// native has checked them, and released so that results reach Java and
// inputs stay as Java passed them.
#ifndef KESTARINCONIME_JNI_SEARCHARRAYS_H
#define KESTARINCONIME_JNI_SEARCHARRAYS_H

#include <jni.h>

#include "jni/ArgumentChecks.h"
#include "jni/JavaArrayElements.h"

namespace kestarinconime {

class SearchArrays {
 public:
  // Obtains, in this order, the scores, editMasks (the correction search's
  // results), the typed codes, the result slots and previousWord (the
  // context search's), leaving out editMasks and previousWord when null,
  // and stops at the first array the runtime refuses. Assumes the arrays
  // passed searchArgumentsAccepted, and the two optional ones the native's
  // own checks. ok() tells whether all were obtained; an object that is not
  // ok releases what it holds, the latest first, and discards it.
  SearchArrays(JNIEnv* env, const SearchArguments& search, jintArray editMasks = nullptr,
               jcharArray previousWord = nullptr);
  SearchArrays(const SearchArrays&) = delete;
  SearchArrays& operator=(const SearchArrays&) = delete;

  bool ok() const { return m_ok; }
  int* typedCodes() const { return reinterpret_cast<int*>(m_codes.get()); }
  unsigned short* words() const { return reinterpret_cast<unsigned short*>(m_words.get()); }
  int* scores() const { return reinterpret_cast<int*>(m_scores.get()); }
  int* editMasks() const { return reinterpret_cast<int*>(m_masks.get()); }
  unsigned short* previousWord() const {
    return reinterpret_cast<unsigned short*>(m_previous.get());
  }

  // After the search: releases the arrays in the order obtained, copying
  // back the results (scores, masks, slots) and discarding the inputs. The
  // search converts and lowers the typed codes in place; those changes are
  // its own and never reach Java.
  void finish();

 private:
  // Declared in the order obtained, so that the destructors release the
  // latest first.
  IntArrayElements m_scores;
  IntArrayElements m_masks;
  IntArrayElements m_codes;
  CharArrayElements m_words;
  CharArrayElements m_previous;
  bool m_ok;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_SEARCHARRAYS_H
