// SPDX-License-Identifier: Apache-2.0
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>

#include "support/LogCapture.h"

namespace {

TEST(LogTest, WritesFormattedLineAtErrorPriorityUnderTheTag) {
  kestarin_test::LogCapture capture;
  kestarinconime::logError("vector::[]OP:[%d,%d]", 3, 3);
  ASSERT_EQ(capture.lines().size(), 1u);
  // 6 is Android's error priority, ANDROID_LOG_ERROR.
  EXPECT_EQ(capture.lines()[0].priority, 6);
  EXPECT_EQ(capture.lines()[0].tag, "KestarinIME");
  EXPECT_EQ(capture.lines()[0].message, "vector::[]OP:[3,3]");
}

TEST(LogTest, KeepsTrailingLineFeedAndCutsOverlongLines) {
  kestarin_test::LogCapture capture;
  kestarinconime::logError("DICT: Couldn't get asset %s\n", "main.dict");
  std::string huge(10000, 'x');
  kestarinconime::logError("%s", huge.c_str());
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].message, "DICT: Couldn't get asset main.dict\n");
  const std::string& cut = capture.lines()[1].message;
  // The exact limit is left open: the 10,000 characters must be cut, but more than 1,000 must
  // survive.
  EXPECT_GT(cut.size(), 1000u);
  EXPECT_LT(cut.size(), huge.size());
  // What is left must be purely the start of the message, with no ellipsis, line feed or stray
  // byte added at the cut.
  EXPECT_EQ(cut, std::string(cut.size(), 'x'));
}

}  // namespace
