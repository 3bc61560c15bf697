// SPDX-License-Identifier: Apache-2.0
// Key presses, backspaces and cursor moves through the session allocate
// nothing once the dictionaries' work lists have grown.
#include <gtest/gtest.h>

#include "strip/StripTestSupport.h"
#include "support/HeapCounter.h"

namespace kestarin_test {
namespace {

TEST(StripAllocationTest, KeyPressesAllocateNothingAfterWarmUp) {
  StripFixture f("the\t255\nhello\t100\nhelp\t90\nhelium\t30\nyou\t200\n");
  for (int i = 0; i < 5; i++) {
    f.commit("hello");
    f.commit("you");
    f.commit("help", true);
  }
  f.commit("hello");
  // The codes are made before the counting window: only the session's
  // calls are counted. Warm-up: the same calls once.
  const int h[] = {'h', 'g', 'j'}, e[] = {'e', 's', 'w', 'r'}, l[] = {'l', 'k', 'o', 'p'};
  kestarinconime::TypingSession& s = *f.session;
  for (int round = 0; round < 2; round++) {
    if (round == 1) HeapCounter::start();
    s.keyPress(h, 3);
    s.keyPress(e, 4);
    s.keyPress(l, 4);
    s.deleteBackward();
    s.keyPress(l, 1);
    s.deleteBackward();
    s.deleteBackward();
    s.deleteBackward();
    if (round == 1) {
      long long allocations = HeapCounter::stop();
      EXPECT_EQ(0, allocations);
    }
    EXPECT_GE(s.strip().candidateCount(), 1);
  }
}

}  // namespace
}  // namespace kestarin_test
