// SPDX-License-Identifier: Apache-2.0
// Foreign text through the context natives of the built library, called
// through the fake JNI environment as a keyboard would: a Persian pair is
// not stored as other Arabic letters and suggests nothing, and a word with
// harakat is learned and suggested without them.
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

class NativeForeignTextTest : public ContextNativesTest {
 protected:
  void SetUp() override {
    ContextNativesTest::SetUp();
    if (HasFatalFailure()) return;
    FakeString path{m_path};
    m_handle = m_open(m_fake.env(), nullptr, ref(path), 2, 2);
    ASSERT_GT(m_handle, 0);
  }
  void TearDown() override {
    if (m_close != nullptr) m_close(m_fake.env(), nullptr, m_handle);
  }

  void learn(const std::u16string& first, const std::u16string& second, int recency) {
    ContextNativesTest::learn(m_handle, first, second, recency);
  }

  // The words suggested after previous for one typed letter.
  std::vector<std::u16string> next(const std::u16string& previous, char16_t letter) {
    FakeArray codes = intArray({(jint)letter});
    FakeArray prev = charArray(previous);
    FakeArray words = charArray(std::u16string(kSlots * kWidth, u'z'));
    FakeArray scores = intArray(std::vector<jint>(kSlots, 7));
    jint count = m_search(m_fake.env(), nullptr, m_handle, ref(codes), 1, JNI_FALSE, charRef(prev),
                         (jint)previous.size(), charRef(words), ref(scores), kWidth, kSlots, 1, 50);
    std::vector<std::u16string> out;
    for (int k = 0; k < count; k++) {
      const jchar* slot = words.chars.data() + k * kWidth;
      std::u16string word;
      for (int i = 0; i < kWidth && slot[i] != 0; i++) word.push_back((char16_t)slot[i]);
      out.push_back(word);
    }
    return out;
  }

  // The stored words of every row as UTF-16, "word1|word2".
  std::vector<std::u16string> rows() {
    std::vector<std::u16string> out;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT word1 || '|' || word2 FROM wordpairs ORDER BY _id",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const char16_t* text = (const char16_t*)sqlite3_column_text16(stmt, 0);
      out.push_back(std::u16string(text, sqlite3_column_bytes16(stmt, 0) / 2));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
  }

  jint m_handle = 0;
};

// learn("پدر", "گل") was stored as "~در|¯ل" and "گل" came back as "¯ل".
TEST_F(NativeForeignTextTest, PersianPairIsNotStoredAsOtherLetters) {
  learn(u"\u067E\u062F\u0631", u"\u06AF\u0644", 40);
  EXPECT_TRUE(rows().empty());
  EXPECT_TRUE(next(u"\u067E\u062F\u0631", u'\u06AF').empty());
  EXPECT_TRUE(next(u"~\u062F\u0631", u'\u00AF').empty());
  // A typed U+00AF (macron), whose byte the gaf took before, finds nothing
  // either: nothing was stored.
  EXPECT_TRUE(next(u"\u067E\u062F\u0631", u'\u00AF').empty());
}

// كَتَبَ was stored as "كNتNبN": the fatha's low byte is N.
TEST_F(NativeForeignTextTest, HarakatAreDroppedFromLearnedAndSearchedWords) {
  const std::u16string marked = u"\u0643\u064E\u062A\u064E\u0628\u064E";
  const std::u16string bare = u"\u0643\u062A\u0628";
  learn(u"\u0647\u0648", marked, 40);  // huwa kataba
  learn(marked, u"\u062F\u0631\u0633\u064B\u0627", 41);  // kataba darsan
  EXPECT_EQ(rows(), (std::vector<std::u16string>{u"\u0647\u0648|" + bare,
                                                   bare + u"|\u062F\u0631\u0633\u0627"}));
  EXPECT_EQ(next(u"\u0647\u0648", u'\u0643'), (std::vector<std::u16string>{bare}));
  EXPECT_EQ(next(marked, u'\u062F'), (std::vector<std::u16string>{u"\u062F\u0631\u0633\u0627"}));
  EXPECT_EQ(next(bare, u'\u062F'), (std::vector<std::u16string>{u"\u062F\u0631\u0633\u0627"}));
}

}  // namespace
