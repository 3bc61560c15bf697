// SPDX-License-Identifier: Apache-2.0
// Tests of Vector<T>: growth of single and multiple inserts, resize,
// assignment, the logged range and no-block cases, sorting, and the
// instantiations the library uses.
#include "containers/Vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/myString.h"
#include "support/LogCapture.h"

namespace {

using kestarin_test::LogCapture;

// Reads the block and count directly, so neither the range check of [] nor the block check of
// getElements can add a log line. An empty vector gives the range from null to null, which is an
// empty result.
std::vector<int> contents(Vector<int>& v) {
  return std::vector<int>(v.m_elements, v.m_elements + v.m_count);
}

// Appends one value at a time, so the capacity follows the single-insert doubling: three values
// leave capacity 4, five leave 8. Tests below rely on that spare room.
Vector<int> filled(std::initializer_list<int> values) {
  Vector<int> v;
  for (int x : values) v.insert(x, v.m_count);
  return v;
}

TEST(VectorInsert, SingleInsertDoublesFromOne) {
  Vector<int> v;
  EXPECT_EQ(v.m_capacity, 0u);
  EXPECT_EQ(v.m_elements, nullptr);
  // Capacity after each append: the block doubles only when it is full. The fifth append finds 4
  // of 4 slots used and moves to 8, the ninth moves to 16.
  const unsigned int expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
  for (unsigned int i = 0; i < 9; i++) {
    v.insert(static_cast<int>(i), v.m_count);
    EXPECT_EQ(v.m_capacity, expected[i]) << "after " << i + 1 << " appends";
  }
  EXPECT_EQ(contents(v), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(VectorInsert, AtFrontMiddleAndEnd) {
  struct Case {
    unsigned int index;
    std::vector<int> result;
  };
  // Index 7 lies past the count of 2: the value is appended there, with no gap left before it.
  const Case cases[] = {{0, {9, 1, 2}}, {1, {1, 9, 2}}, {2, {1, 2, 9}}, {7, {1, 2, 9}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Vector<int> v = filled({1, 2});
    v.insert(9, c.index);
    EXPECT_EQ(contents(v), c.result);
  }
}

TEST(VectorInsert, MultipleInsertGrowth) {
  const int values[] = {1, 2, 3};
  Vector<int> v;
  // An inserted run grows the block to twice the old capacity plus the run length, here 2 x 0 + 3.
  v.insert(values, 3, 0);
  EXPECT_EQ(v.m_capacity, 3u);
  v.insert(values, 2, v.m_count);
  EXPECT_EQ(v.m_capacity, 8u) << "2 x 3 + 2";
  EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3, 1, 2}));
  // 5 + 2 elements still fit the 8 slots, so only the tail from index 1 moves up by two.
  v.insert(values + 1, 2, 1);
  EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3, 2, 3, 1, 2}));
  EXPECT_EQ(v.m_capacity, 8u);

  Vector<int> roomy;
  roomy.resize(4);
  roomy.insert(7, 0);
  // Taken after the single insert, so a changed pointer could only come from the run insert that
  // follows.
  int* block = roomy.m_elements;
  roomy.insert(values, 2, roomy.m_count);
  EXPECT_EQ(roomy.m_elements, block) << "count 1 + 2 fits capacity 4";
  EXPECT_EQ(roomy.m_capacity, 4u);
  EXPECT_EQ(contents(roomy), (std::vector<int>{7, 1, 2}));

  Vector<int> nothing;
  nothing.insert(values, 0, 0);
  EXPECT_EQ(nothing.m_capacity, 0u);
}

TEST(VectorResize, CutsOrWidensWithoutRaisingCount) {
  Vector<int> five = filled({1, 2, 3, 4, 5});
  // Unlike insert, resize sets the capacity exactly: 8 drops to 2, and the count is cut with it.
  five.resize(2);
  EXPECT_EQ(five.m_count, 2u);
  EXPECT_EQ(five.m_capacity, 2u);
  EXPECT_EQ(contents(five), (std::vector<int>{1, 2}));
  five.resize(10);
  EXPECT_EQ(five.m_count, 2u);
  EXPECT_EQ(five.m_capacity, 10u);
  EXPECT_EQ(contents(five), (std::vector<int>{1, 2}));

  Vector<char> empty;
  empty.resize(10);
  EXPECT_EQ(empty.m_count, 0u);
  EXPECT_EQ(empty.m_capacity, 10u);
  empty.resize(0);
  EXPECT_EQ(empty.m_capacity, 0u);
  EXPECT_EQ(empty.m_elements, nullptr);
}

TEST(VectorAssign, CopiesCountCapacityAndElements) {
  Vector<int> source = filled({4, 5, 6});
  // The spare slot matters: with capacity equal to the count, the checks below could not tell
  // whether capacity is copied or recomputed.
  ASSERT_EQ(source.m_capacity, 4u);
  Vector<int> target = filled({9});
  target = source;
  EXPECT_EQ(target.m_count, 3u);
  EXPECT_EQ(target.m_capacity, 4u);
  EXPECT_NE(target.m_elements, source.m_elements) << "copies never share a block";
  EXPECT_EQ(contents(target), (std::vector<int>{4, 5, 6}));

  Vector<int> none;
  target = none;
  EXPECT_EQ(target.m_capacity, 0u);
  EXPECT_EQ(target.m_count, 0u);
  EXPECT_EQ(target.m_elements, nullptr);

  // Self-assignments, through references as they reach it in real code
  // (and without clang's -Wself-assign-overloaded).
  const Vector<int>& sameTarget = target;
  const Vector<int>& sameSource = source;
  // Covers both an empty and a filled vector. An assignment that released its own block before
  // copying would lose 4, 5, 6.
  target = sameTarget;
  source = sameSource;
  EXPECT_EQ(contents(source), (std::vector<int>{4, 5, 6}));

  Vector<int> copied(source);
  EXPECT_EQ(copied.m_capacity, 4u);
  EXPECT_NE(copied.m_elements, source.m_elements);
  EXPECT_EQ(contents(copied), (std::vector<int>{4, 5, 6}));
}

TEST(VectorAccess, LogsOutOfRangeAndMissingBlock) {
  LogCapture capture;
  Vector<int> v = filled({1, 2, 3});
  EXPECT_EQ(v[2], 3);
  v[1] = 20;
  EXPECT_EQ(v[1], 20);
  EXPECT_TRUE(capture.messages().empty());

  // Index 3 is still inside the block of 4 slots, so this shows that the check is against the
  // count of 3.
  v[3];
  Vector<int> none;
  none[0];
  EXPECT_EQ(none.getElements(), nullptr);
  none.sort();
  EXPECT_EQ(capture.messages(),
            (std::vector<std::string>{"vector::[]OP:[3,3]", "vector::[]OP:[0,0]",
                                      "vector::getElements", "vector::sort:0"}));
  // The failed accesses and the sort must not have created a block.
  EXPECT_EQ(none.m_count, 0u);
  EXPECT_EQ(none.m_elements, nullptr);

  capture.clear();
  EXPECT_EQ(v.getElements(), v.m_elements);
  EXPECT_TRUE(capture.messages().empty());
}

TEST(VectorClear, TwiceAndThenDestroyed) {
  Vector<myString> v;
  v.insert(myString("a"), 0);
  v.clear();
  EXPECT_EQ(v.m_capacity, 0u);
  EXPECT_EQ(v.m_elements, nullptr);
  v.clear();
  EXPECT_EQ(v.m_count, 0u);
  // The destructor then releases nothing more; the sanitized build would
  // report a double release.
}

TEST(VectorSort, SortsIntsAndStrings) {
  Vector<int> v = filled({5, -1, 3, 3, 0});
  v.sort();
  EXPECT_EQ(contents(v), (std::vector<int>{-1, 0, 3, 3, 5}));

  Vector<myString> words;
  // The byte C7 must sort last, so bytes compare as unsigned: as a signed char it would be -57 and
  // come before "a". A prefix sorts before the longer word.
  const char* in[] = {"\xC7", "b", "ab", "a", "abc"};
  for (const char* w : in) words.insert(myString(w), words.m_count);
  words.sort();
  std::vector<std::string> out;
  for (unsigned int i = 0; i < words.m_count; i++) out.push_back(words[i].c_str());
  EXPECT_EQ(out, (std::vector<std::string>{"a", "ab", "abc", "b", "\xC7"}));
  // The comparison takes pointers to elements; v is now -1, 0, 3, 3, 5, so the three calls compare
  // -1 with 0, 3 with 3, and 5 with -1.
  EXPECT_EQ(Vector<int>::compareElements(&v.m_elements[0], &v.m_elements[1]), -1);
  EXPECT_EQ(Vector<int>::compareElements(&v.m_elements[2], &v.m_elements[3]), 0);
  EXPECT_EQ(Vector<int>::compareElements(&v.m_elements[4], &v.m_elements[0]), 1);
}

TEST(VectorOfStrings, GrowthCopiesByAssignment) {
  Vector<myString> v;
  for (int i = 0; i < 5; i++) v.insert(myString(i * 1000), v.m_count);
  EXPECT_EQ(v.m_capacity, 8u);
  for (unsigned int i = 0; i < v.m_count; i++) {
    EXPECT_STREQ(v[i].c_str(), std::to_string(i * 1000).c_str());
    // Slots are default-constructed and then assigned: exact-fit blocks.
    EXPECT_EQ(v[i].m_capacity, v[i].length() + 1);
  }
  // The unused slots of the block are default-constructed strings.
  EXPECT_EQ(v.m_elements[7].m_capacity, 0u);
}

TEST(VectorInstantiations, PlainAndPointerTypes) {
  Vector<long long> big;
  // Needs more than 32 bits, so an element narrowed to int anywhere would read back as 0.
  big.insert(1LL << 40, 0);
  EXPECT_EQ(big[0], 1LL << 40);
  big.clear();
  Vector<double> real;
  real.insert(0.5, 0);
  EXPECT_EQ(real[0], 0.5);
  real.clear();
  Vector<char> bytes;
  bytes.resize(3);
  // resize leaves the count at 0, so the slot is written through the block and the count set by
  // hand before [] can accept index 0.
  bytes.m_elements[0] = 'x';
  bytes.m_count = 1;
  EXPECT_EQ(bytes[0], 'x');
  bytes.clear();

  // A vector of pointers never deletes what they point to.
  Vector<myString*> patterns;
  myString* owned = new myString("ab");
  patterns.insert(owned, patterns.m_count);
  EXPECT_EQ(patterns[0], owned);
  patterns.clear();
  EXPECT_STREQ(owned->c_str(), "ab");
  delete owned;
}

TEST(VectorMove, LeavesSourceEmpty) {
  Vector<int> a = filled({1, 2});
  int* block = a.m_elements;
  Vector<int> b(static_cast<Vector<int>&&>(a));
  EXPECT_EQ(b.m_elements, block);
  // The source must let go of the block, or both destructors would release it.
  EXPECT_EQ(a.m_elements, nullptr);
  EXPECT_EQ(a.m_capacity, 0u);
  EXPECT_EQ(contents(b), (std::vector<int>{1, 2}));
}

}  // namespace
