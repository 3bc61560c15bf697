// SPDX-License-Identifier: Apache-2.0
// Two context handles on one database file, as an app that opens a second
// before closing the first: through the natives they share one dictionary,
// so a pair learned through both is counted once per learning, stored in
// one row, and offered through either; closing one leaves the other working.
#include <jni.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContextNativesTest.h"
#include "FakeJvm.h"

namespace {

using kestarin_test::ContextNativesTest;
using kestarin_test::FakeArray;
using kestarin_test::FakeString;
using kestarin_test::charArray;
using kestarin_test::charRef;
using kestarin_test::intArray;
using kestarin_test::ref;

class NativeSharedFileTest : public ContextNativesTest {
 protected:
  jint open(const std::string& path, int typedLetterMultiplier = 2) {
    FakeString chars{path};
    return m_open(m_fake.env(), nullptr, ref(chars), typedLetterMultiplier, 2);
  }
  // The scores of the words offered after previous with nothing typed.
  std::vector<jint> scores(jint handle, const std::u16string& previous) {
    FakeArray codes = intArray({0});
    FakeArray prev = charArray(previous);
    FakeArray words = charArray(std::u16string(kSlots * kWidth, u'z'));
    FakeArray scores = intArray(std::vector<jint>(kSlots, 7));
    jint count =
        m_search(m_fake.env(), nullptr, handle, ref(codes), 0, JNI_FALSE, charRef(prev),
                 (jint)previous.size(), charRef(words), ref(scores), kWidth, kSlots, 1, 50);
    return std::vector<jint>(scores.ints.begin(), scores.ints.begin() + (count > 0 ? count : 0));
  }
  // "frequency" of every row, in row order.
  std::vector<long long> frequencies() {
    std::vector<long long> out;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT frequency FROM wordpairs ORDER BY _id", -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) out.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
  }

};

// في→بيت learned 3 times on one handle and 2 on another was two rows of 2.
TEST_F(NativeSharedFileTest, TwoHandlesOnOneFileCountInOneDictionary) {
  jint first = open(m_path);
  jint second = open(m_path);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  ASSERT_NE(first, second);
  for (int i = 0; i < 3; i++) learn(first, u"في", u"بيت", 10);
  for (int i = 0; i < 2; i++) learn(second, u"في", u"بيت", 10);
  // (1000 / (50 - 10) + 5) * 2 through either handle.
  EXPECT_EQ(scores(first, u"في"), std::vector<jint>{60});
  EXPECT_EQ(scores(second, u"في"), std::vector<jint>{60});
  EXPECT_EQ(frequencies(), std::vector<long long>{5});

  m_close(m_fake.env(), nullptr, first);
  learn(second, u"في", u"بيت", 10);
  EXPECT_EQ(scores(second, u"في"), std::vector<jint>{62});
  EXPECT_EQ(scores(first, u"في"), std::vector<jint>{}) << "a closed handle still answers";
  m_close(m_fake.env(), nullptr, second);
  EXPECT_EQ(frequencies(), std::vector<long long>{6});

  // Reopened after both closed: a fresh dictionary loads the file.
  jint again = open(m_path);
  EXPECT_EQ(scores(again, u"في"), std::vector<jint>{62});
  m_close(m_fake.env(), nullptr, again);
}

// Another path naming the same file (a hard link) finds the same
// dictionary; other multipliers get a dictionary of their own, which
// still adds its counts to the same rows.
TEST_F(NativeSharedFileTest, TheFileIsFoundByItsIdentityAndMultipliersKeepTheirOwn) {
  jint first = open(m_path);
  ASSERT_GT(first, 0);
  const std::string link = m_dir.file("link.db");
  ASSERT_EQ(::link(m_path.c_str(), link.c_str()), 0);
  jint linked = open(link);
  jint other = open(m_path, 3);
  learn(first, u"a", u"b", 10);
  learn(linked, u"a", u"b", 10);
  EXPECT_EQ(scores(first, u"a"), std::vector<jint>{(1000 / 40 + 2) * 2});
  learn(other, u"a", u"b", 10);
  EXPECT_EQ(frequencies(), std::vector<long long>{3});
  m_close(m_fake.env(), nullptr, first);
  m_close(m_fake.env(), nullptr, linked);
  m_close(m_fake.env(), nullptr, other);
  EXPECT_EQ(frequencies(), std::vector<long long>{3});
}

}  // namespace
