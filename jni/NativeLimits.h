// SPDX-License-Identifier: Apache-2.0
// The largest sizes the suggestion natives accept. A call with a size above
// its limit is refused like any other bad argument (0, arrays untouched).
// With these limits and the work budget of the main dictionary's walk, no
// search costs more than a few tens of milliseconds whatever the image and
// the arguments (bench/HostileSearchBenchmark.cpp measures the worst ones
// known). The Java API documents the same numbers (BinaryDictionary).
#ifndef KESTARINCONIME_JNI_NATIVELIMITS_H
#define KESTARINCONIME_JNI_NATIVELIMITS_H

namespace kestarinconime {

// Typed positions: a typed position takes at least one letter of a word, and
// no word the library returns is longer than 128 units.
const int kMaxNativeTypedLength = 128;
// Codes per typed position: the key pressed and its nearby keys. A keyboard
// key has well under 32 neighbours.
const int kMaxNativeAlternatives = 32;
// Result slots: the ranked buffer holds at most 127 words.
const int kMaxNativeWords = 127;
// Width of a result slot, and the length of a previous word: 256 units, twice
// the longest word the library returns or learns.
const int kMaxNativeWordLength = 256;

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_NATIVELIMITS_H
