// SPDX-License-Identifier: Apache-2.0
// The session's recent sentence starts: ages, the full ring, refused words.
#include <gtest/gtest.h>

#include <string>

#include "strip/RecentStarts.h"
#include "strip/StripTestSupport.h"

namespace kestarin_test {
namespace {

using kestarinconime::RecentStarts;

void remember(RecentStarts& starts, const std::string& word) {
  std::vector<unsigned short> units = utf16(word);
  starts.remember(units.data(), static_cast<int>(units.size()));
}

std::string at(const RecentStarts& starts, int age) {
  return utf8(starts.start(age).units, starts.start(age).length);
}

// Age 0 is the latest start; a full ring loses its oldest, and repeated
// words are kept once per sentence.
TEST(RecentStartsTest, AgesAndTheFullRing) {
  RecentStarts starts;
  EXPECT_EQ(0, starts.count());
  remember(starts, "one");
  remember(starts, "two");
  remember(starts, "two");
  ASSERT_EQ(3, starts.count());
  EXPECT_EQ("two", at(starts, 0));
  EXPECT_EQ("two", at(starts, 1));
  EXPECT_EQ("one", at(starts, 2));
  for (int i = 0; i < RecentStarts::kCapacity - 2; i++) remember(starts, "w" + std::to_string(i));
  ASSERT_EQ(int{RecentStarts::kCapacity}, starts.count());
  EXPECT_EQ("two", at(starts, RecentStarts::kCapacity - 1));  // "one" has left
  EXPECT_EQ("w" + std::to_string(RecentStarts::kCapacity - 3), at(starts, 0));
  // Empty or too long: not recorded.
  remember(starts, "");
  remember(starts, std::string(RecentStarts::kMaxLength + 1, 'x'));
  EXPECT_EQ("w" + std::to_string(RecentStarts::kCapacity - 3), at(starts, 0));
  remember(starts, std::string(RecentStarts::kMaxLength, 'x'));
  EXPECT_EQ(std::string(RecentStarts::kMaxLength, 'x'), at(starts, 0));
}

}  // namespace
}  // namespace kestarin_test
