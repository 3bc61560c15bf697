// SPDX-License-Identifier: Apache-2.0
// The session's recent words: counts, the total, and which word makes room.
#include <gtest/gtest.h>

#include <string>

#include "strip/RecentWords.h"
#include "strip/StripTestSupport.h"

namespace kestarin_test {
namespace {

using kestarinconime::RecentWords;

int countOf(const RecentWords& recent, const std::string& word) {
  for (int i = 0; i < recent.count(); i++)
    if (utf8(recent.entry(i).units, recent.entry(i).length) == word) return recent.entry(i).count;
  return 0;
}

void remember(RecentWords& recent, const std::string& word) {
  std::vector<unsigned short> units = utf16(word);
  recent.remember(units.data(), static_cast<int>(units.size()));
}

// When the table is full, the word seen longest ago leaves with its count,
// however often it was seen.
TEST(RecentWordsTest, FullTableDropsTheWordSeenLongestAgo) {
  RecentWords* recent = new RecentWords();
  for (int i = 0; i < 5; i++) remember(*recent, "often");
  remember(*recent, "w0");
  for (int i = 1; i < RecentWords::kCapacity - 1; i++) remember(*recent, "w" + std::to_string(i));
  EXPECT_EQ(int{RecentWords::kCapacity}, recent->count());
  EXPECT_EQ(5 + RecentWords::kCapacity - 1, recent->totalCount());
  remember(*recent, "w0");  // seen again: now "often" is the oldest
  remember(*recent, "new");
  EXPECT_EQ(0, countOf(*recent, "often"));
  EXPECT_EQ(2, countOf(*recent, "w0"));
  EXPECT_EQ(1, countOf(*recent, "new"));
  EXPECT_EQ(RecentWords::kCapacity - 2 + 2 + 1, recent->totalCount());
  // Too long or empty: not remembered.
  remember(*recent, std::string(RecentWords::kMaxLength + 1, 'x'));
  remember(*recent, "");
  EXPECT_EQ(RecentWords::kCapacity - 2 + 2 + 1, recent->totalCount());
  delete recent;
}

// A rare word the user has just used comes first for its first letter,
// also after a word it never followed.
TEST(RecentWordsTest, RecentRareWordIsOffered) {
  StripFixture f("the\t255\npacify\t20\nplease\t150\npeople\t140\nput\t130\n");
  std::vector<unsigned short> please = utf16("please"), p = utf16("p");
  f.session->moveCursor(nullptr, 0, please.data(), 6, p.data(), 1);
  ASSERT_FALSE(f.words().empty());
  EXPECT_NE("pacify", f.words()[0]);
  f.commit("the");
  f.commit("pacify");
  f.commit("the");
  f.commit("pacify", true);
  f.session->moveCursor(nullptr, 0, please.data(), 6, p.data(), 1);
  ASSERT_FALSE(f.words().empty());
  EXPECT_EQ("pacify", f.words()[0]);
}

}  // namespace
}  // namespace kestarin_test
