// SPDX-License-Identifier: Apache-2.0
// HeapCounter: counts the calls of the global allocation functions (operator
// new in all its forms, and malloc, calloc and realloc when the binary is not
// built with the sanitizers, whose allocator cannot be replaced) while a
// counting window is open. A binary that links it has these replacements for
// its whole life; the allocation test and the compare benchmark use it to show
// that a main dictionary search allocates nothing.
#ifndef KESTARIN_TESTS_SUPPORT_HEAPCOUNTER_H
#define KESTARIN_TESTS_SUPPORT_HEAPCOUNTER_H

namespace kestarin_test {

class HeapCounter {
 public:
  // Opens a counting window with a count of 0.
  static void start();
  // Closes the window and returns the number of allocation calls made in it.
  static long long stop();
  // Whether malloc and its kin are counted too (not only operator new).
  static bool countsMalloc();
};

}  // namespace kestarin_test

#endif  // KESTARIN_TESTS_SUPPORT_HEAPCOUNTER_H
