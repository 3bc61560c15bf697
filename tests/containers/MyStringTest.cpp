// SPDX-License-Identifier: Apache-2.0
// Tests of myString: block sizes after each kind of construction and edit,
// the editing and search operations on tables of cases, the UTF-16 round
// trip and the case mapping.
#include "containers/myString.h"

#include <gtest/gtest.h>

#include <limits.h>

#include <string>
#include <vector>

namespace {

// The text of s as a std::string of exactly m_length bytes.
std::string text(const myString& s) { return std::string(s.c_str(), s.length()); }

// Checks the invariants that every operation must leave behind.
void expectConsistent(const myString& s) {
  // A capacity of 0 marks a string without a block: no data pointer and length 0, yet c_str() must
  // still point at a readable 0 byte.
  if (s.m_capacity == 0) {
    EXPECT_EQ(s.m_data, nullptr);
    EXPECT_EQ(s.m_length, 0u);
    EXPECT_EQ(s.c_str()[0], 0);
  } else {
    // Fatal, because the terminator check below reads through m_data. It ends this helper alone;
    // the calling test goes on.
    ASSERT_NE(s.m_data, nullptr);
    // Strictly less, since the capacity counts the terminator: "abc" has length 3 and needs at
    // least 4 bytes.
    EXPECT_LT(s.m_length, s.m_capacity);
    EXPECT_EQ(s.m_data[s.m_length], 0);
  }
  EXPECT_EQ(s.m_emptyChar, 0);
}

TEST(MyStringConstruct, DefaultHasNoBlockAndReadsEmpty) {
  myString s;
  EXPECT_EQ(s.m_data, nullptr);
  EXPECT_EQ(s.m_wideData, nullptr);
  EXPECT_EQ(s.m_capacity, 0u);
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_EQ(s.length(), 0u);
  // Copy construction keeps the state without a block, whereas assigning such a string allocates 1
  // byte, as the BlockReuseAndGrowth test shows.
  myString copy(s);
  EXPECT_EQ(copy.m_capacity, 0u);
  EXPECT_EQ(copy.m_data, nullptr);
  // An empty text and a null pointer differ: "" takes a block for its terminator, null takes none.
  myString fromEmpty("");
  EXPECT_EQ(fromEmpty.m_capacity, 1u);
  EXPECT_NE(fromEmpty.m_data, nullptr);
  myString fromNull(static_cast<const char*>(nullptr));
  EXPECT_EQ(fromNull.m_capacity, 0u);
}

// The constructors allocate length + 1 bytes. LLONG_MIN prints as a sign and 19 digits, 20
// characters, so its block has 21 bytes.
TEST(MyStringConstruct, ExactFitBlocks) {
  struct Case {
    const char* name;
    myString value;
    std::string text;
    unsigned int capacity;
  };
  std::vector<Case> cases;
  // The values are copied or moved on their way into the vector, so the capacities checked below
  // also depend on that step keeping an exact fit.
  cases.push_back({"text", myString("hello"), "hello", 6});
  cases.push_back({"copy", myString(myString("abc")), "abc", 4});
  cases.push_back({"char", myString('x'), "x", 2});
  // The expected text is built with an explicit count because a "\0" literal would convert to an
  // empty std::string.
  cases.push_back({"char 0", myString('\0'), std::string(1, '\0'), 2});
  cases.push_back({"count", myString(3u, 'z'), "zzz", 4});
  cases.push_back({"count 0", myString(0u, 'z'), "", 1});
  cases.push_back({"int -5", myString(-5), "-5", 3});
  cases.push_back({"int max", myString(INT_MAX), "2147483647", 11});
  cases.push_back({"long long min", myString(LLONG_MIN), "-9223372036854775808", 21});
  cases.push_back({"long long 0", myString(0LL), "0", 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(c.value), c.text);
    EXPECT_EQ(c.value.m_capacity, c.capacity);
    expectConsistent(c.value);
  }
  // The byte 0 counts in the length but c_str() reads as the empty text.
  myString zero('\0');
  EXPECT_EQ(zero.length(), 1u);
  EXPECT_STREQ(zero.c_str(), "");
}

TEST(MyStringConstruct, Substring) {
  struct Case {
    unsigned int start, count;
    const char* text;
  };
  // The count is clipped to what follows start: from 1, a count of 100 yields the 4 bytes "ello".
  // A start at or past the length yields an empty text, and so does count 0, which for remove()
  // means the rest of the string.
  const Case cases[] = {
      {1, 100, "ello"}, {0, 5, "hello"}, {1, 3, "ell"}, {5, 3, ""},
      {9, 3, ""},       {0, 0, ""},      {4, 1, "o"},
  };
  myString source("hello");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.count));
    myString cut(source, c.start, c.count);
    EXPECT_EQ(text(cut), c.text);
    // The block is sized for the cut, not for the source: "ell" takes 4 bytes although "hello"
    // holds 6.
    EXPECT_EQ(cut.m_capacity, strlen(c.text) + 1);
    expectConsistent(cut);
  }
  // The context search cuts both words of a pair key this way.
  myString key("w1;w2");
  // Here sep is 2, so the first word is 2 bytes from 0 and the second is 5 - 1 - 2 = 2 bytes from
  // 3.
  unsigned int sep = key.indexOf(";", 0, 1);
  EXPECT_EQ(text(myString(key, 0, sep)), "w1");
  EXPECT_EQ(text(myString(key, sep + 1, key.length() - 1 - sep)), "w2");
  // A source without a block yields a 1-byte block too.
  myString none;
  myString empty(none, 0, 4);
  EXPECT_EQ(empty.m_capacity, 1u);
}

TEST(MyStringAssign, BlockReuseAndGrowth) {
  myString s("abcdef");  // capacity 7
  // The block is kept while its capacity exceeds the new length: 7 holds the 6 characters of
  // "123456" and the terminator, but "1234567" needs 8.
  s = "xy";
  EXPECT_EQ(text(s), "xy");
  EXPECT_EQ(s.m_capacity, 7u) << "a large enough block is reused, never shrunk";
  s = "123456";
  EXPECT_EQ(s.m_capacity, 7u);
  s = "1234567";
  EXPECT_EQ(s.m_capacity, 8u) << "capacity <= new length: realloc to length + 1";
  expectConsistent(s);

  myString none;
  none = myString("abc");
  EXPECT_EQ(none.m_capacity, 4u);
  // Assigning a string without a block still takes a 1-byte block.
  myString target;
  target = myString();
  EXPECT_EQ(target.m_capacity, 1u);
  EXPECT_STREQ(target.c_str(), "");

  // Through a reference, as a self-assignment reaches it in real code (and
  // without clang's -Wself-assign-overloaded).
  myString self("same");
  const myString& same = self;
  self = same;
  EXPECT_EQ(text(self), "same");

  myString fromNull("abc");
  // Assigning null gives up the block, unlike assigning an empty string, which ends with one.
  fromNull = static_cast<const char*>(nullptr);
  EXPECT_EQ(fromNull.m_capacity, 0u);
  expectConsistent(fromNull);

  myString ch("long text");
  // Assigning a single character sets the capacity to exactly 2, even though the 10-byte block of
  // "long text" would have held it.
  ch = 'q';
  EXPECT_EQ(text(ch), "q");
  EXPECT_EQ(ch.m_capacity, 2u);
}

TEST(MyStringAssign, FromOwnTextMovesBytes) {
  myString s("abcdef");
  // The source lies in the destination's own block. Bytes 2 to 6 move to 0 to 4, so the ranges
  // overlap: the copy must tolerate that, and the block must not be released before the bytes are
  // read.
  s = s.c_str() + 2;
  EXPECT_EQ(text(s), "cdef");
  expectConsistent(s);
}

// The wide text has a block of its own. Neither assigning new text nor freeBuffer() replaces it,
// so the pointer from c_strW() stays the same.
TEST(MyStringAssign, LeavesWideCopyAlone) {
  myString s("ab");
  short* wide = s.c_strW();
  ASSERT_NE(wide, nullptr);
  s = "xyz";
  EXPECT_EQ(s.m_wideData, wide);
  s.freeBuffer();
  EXPECT_EQ(s.m_wideData, wide);
}

TEST(MyStringBlocks, ReserveResizeSqueezeFreeClear) {
  myString s("abc");
  // The argument is the block size including the terminator, and the old text is dropped. Use
  // resize() to keep it.
  s.reserve(64);
  EXPECT_EQ(text(s), "");
  EXPECT_EQ(s.m_capacity, 64u);
  expectConsistent(s);
  s.reserve(0);
  EXPECT_EQ(s.m_capacity, 0u);
  expectConsistent(s);

  myString r("abc");
  r.resize(10);
  EXPECT_EQ(text(r), "abc");
  EXPECT_EQ(r.m_capacity, 10u);
  r.squeeze();
  EXPECT_EQ(r.m_capacity, 4u);
  EXPECT_EQ(text(r), "abc");
  // Below length + 1 the text is cut so that the terminator still fits.
  r.resize(2);
  EXPECT_EQ(text(r), "a");
  expectConsistent(r);

  myString none;
  // Squeezing a string without a block allocates the byte for the terminator, while clear()
  // further down leaves such a string as it is.
  none.squeeze();
  EXPECT_EQ(none.m_capacity, 1u);
  expectConsistent(none);

  myString c("abc");
  // Clearing empties the text but keeps the block for reuse.
  c.clear();
  EXPECT_EQ(c.m_capacity, 4u);
  EXPECT_EQ(text(c), "");
  myString noBlock;
  noBlock.clear();
  EXPECT_EQ(noBlock.m_capacity, 0u);

  myString f("abc");
  f.freeBuffer();
  expectConsistent(f);
  EXPECT_EQ(f.m_capacity, 0u);
}

TEST(MyStringBlocks, InPlaceFillingThroughReserve) {
  myString s;
  s.reserve(6);
  strcpy(s.c_str(), "hello");
  // Writing through c_str() bypasses the class, so the length must be set by hand; it would
  // otherwise stay 0 and the text would read as empty. The 6 reserved bytes hold "hello" and its
  // terminator exactly.
  s.m_length = static_cast<unsigned int>(strlen(s.c_str()));
  EXPECT_EQ(text(s), "hello");
  expectConsistent(s);
}

TEST(MyStringAppend, SingleByteGrowsByOne) {
  myString s("ab");  // capacity 3 = length + 1
  s.append('c');
  EXPECT_EQ(s.m_capacity, 4u);
  EXPECT_EQ(text(s), "abc");

  myString r;
  r.reserve(64);
  // 63 characters and the terminator fill the 64 bytes, so the loop stays within the reserved
  // block and the next append is the first to enlarge it, by one byte.
  for (int i = 0; i < 63; i++) r.append('x');
  EXPECT_EQ(r.m_capacity, 64u);
  EXPECT_EQ(r.length(), 63u);
  r.append('y');
  EXPECT_EQ(r.m_capacity, 65u);
  EXPECT_EQ(r.length(), 64u);
  expectConsistent(r);

  myString z;
  z.append('\0');
  EXPECT_EQ(z.length(), 1u) << "a 0 byte is stored and counted";
  EXPECT_EQ(z.m_capacity, 2u);
}

// When text is appended and the block is too small, the new capacity is twice the length needed
// with its terminator, unlike the single-byte form. The count n is an upper limit, as a 0 byte
// ends the text earlier.
TEST(MyStringAppend, TextTakesTwiceTheNeed) {
  struct Case {
    const char* start;
    const char* add;
    unsigned int n;
    const char* result;
    unsigned int capacity;
  };
  const Case cases[] = {
      {nullptr, "abc", 3, "abc", 8},      // no block: 2 x (0 + 3 + 1)
      {"ab", "xyz", 2, "abxy", 10},       // n cuts the text: 2 x (2 + 2 + 1)
      {"ab", "x\0z", 3, "abx", 8},        // stops at the first 0 byte
      {"ab", "", 5, "ab", 3},             // nothing to add: no allocation
      {"ab", nullptr, 5, "ab", 3},        // null: nothing
      {"ab", "xyz", 0, "ab", 3},          // n 0: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start ? c.start : "(none)") + "+" + (c.add ? c.add : "(null)"));
    myString s(c.start);
    char* before = s.m_data;
    s.append(c.add, c.n);
    EXPECT_EQ(text(s), c.result);
    EXPECT_EQ(s.m_capacity, c.capacity);
    // Selects the rows that add nothing, where the capacity is still the exact fit of the start
    // text. The pointer comparison then shows that the block was not replaced.
    if (c.capacity == strlen(c.result) + 1 && c.start != nullptr) {
      EXPECT_EQ(s.m_data, before) << "no new block";
    }
    expectConsistent(s);
  }
  myString grown;
  grown.append("abc", 3);
  char* block = grown.m_data;
  // The first append took 2 x 4 = 8 bytes. "abcd" and "abcde" need 5 and 6, so both later appends
  // stay in the same block.
  grown.append("d", 1);
  EXPECT_EQ(grown.m_data, block) << "a further one-byte append fits";
  EXPECT_EQ(grown.m_capacity, 8u);
  grown.append('e');
  EXPECT_EQ(grown.m_data, block);
  EXPECT_EQ(text(grown), "abcde");
}

TEST(MyStringEdit, Insert) {
  struct Case {
    const char* start;
    unsigned int pos;
    const char* add;
    unsigned int n;
    const char* result;
  };
  // A position equal to the length appends, while one past it leaves the string unchanged: "cd"
  // accepts 2 and ignores 3. A string without a block accepts position 0.
  const Case cases[] = {
      {"cd", 0, "ab", 2, "abcd"}, {"cd", 2, "ab", 2, "cdab"}, {"cd", 1, "xy", 2, "cxyd"},
      {"cd", 3, "ab", 2, "cd"},   {"cd", 0, "ab", 0, "cd"},   {"cd", 0, nullptr, 2, "cd"},
      {"", 0, "w1", 2, "w1"},     {nullptr, 0, "w1", 2, "w1"}, {"cd", 1, "abc", 1, "cad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start ? c.start : "(none)") + " at " + std::to_string(c.pos));
    myString s(c.start);
    s.insert(c.pos, c.add, c.n);
    EXPECT_EQ(text(s), c.result);
    expectConsistent(s);
  }
  // n bytes exactly: a 0 byte among them is copied like any other.
  myString z("ab");
  // Unlike append(), which stops at a 0 byte, insert() trusts n. Length 2 plus 3 inserted bytes
  // plus the terminator gives 6.
  z.insert(1, "x\0y", 3);
  EXPECT_EQ(text(z), std::string("ax\0yb", 5));
  EXPECT_EQ(z.m_capacity, 6u) << "realloc to exactly length + n + 1";
  // The myString form inserts the other's text.
  myString p;
  p.insert(0, myString("prev"));
  EXPECT_EQ(text(p), "prev");
}

TEST(MyStringEdit, InsertOfItsOwnText) {
  // The text to insert lies in the block that insert reallocates and shifts.
  myString s("abcd");
  // The argument is the receiver itself, so its length changes along with its text. The length to
  // insert must be the one from before the edit.
  s.insert(0, s);
  EXPECT_EQ(text(s), "abcdabcd");
  myString t("abcd");
  // The source bytes 1 to 3 straddle the insertion point: "b" stays in place while "cd" is shifted
  // by 3. Reading from the old offset after the shift would give wrong bytes, and the old pointer
  // may be invalid after reallocation.
  t.insert(2, t.c_str() + 1, 3);  // "bcd" inserted at 2
  EXPECT_EQ(text(t), "abbcdcd");
  myString u("abcd");
  u.insert(1, u.c_str(), 2);  // "ab" inserted at 1
  EXPECT_EQ(text(u), "aabbcd");
  expectConsistent(u);
}

TEST(MyStringEdit, RemoveAndReplace) {
  struct Case {
    unsigned int pos, count;
    const char* result;
  };
  // Count 0 removes everything from the position on, so {1, 0} leaves "a". A count past the end is
  // clipped, and a position at the length changes nothing.
  const Case cases[] = {
      {1, 2, "ade"}, {1, 0, "a"},    {3, 10, "abc"}, {5, 1, "abcde"},
      {0, 5, ""},    {0, 1, "bcde"}, {4, 1, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pos) + "," + std::to_string(c.count));
    myString s("abcde");
    s.remove(c.pos, c.count);
    EXPECT_EQ(text(s), c.result);
    expectConsistent(s);
  }
  myString none;
  none.remove(0, 1);
  EXPECT_EQ(none.m_capacity, 0u);

  myString r("hello world");
  r.replace(6, 5, "there", 5);
  EXPECT_EQ(text(r), "hello there");
  r.replace(0, 5, myString("HELLO"));
  EXPECT_EQ(text(r), "HELLO there");
  // count 0 removes everything from the position on before inserting.
  myString cut("abcdef");
  // The removal leaves "ab", so position 2 is now its end and the new text lands there.
  cut.replace(2, 0, "X", 1);
  EXPECT_EQ(text(cut), "abX");
}

TEST(MyStringEdit, Trim) {
  struct Case {
    const char* start;
    bool atStart;
    const char* what;
    const char* result;
  };
  // One call removes at most one occurrence of the whole sequence: "abab" becomes "ab", and "ba"
  // does not match the start of "ab". It is not a set of characters. Null stands for a single
  // space.
  const Case cases[] = {
      {"  ab", true, nullptr, " ab"}, {"ab  ", false, nullptr, "ab "}, {"abab", false, "ab", "ab"},
      {"abab", true, "ab", "ab"},     {"xy", true, "xyz", "xy"},       {"xy", false, "xyz", "xy"},
      {"ab", true, "ba", "ab"},       {"ab", true, "", "ab"},          {"ab", true, "ab", ""},
      {"", true, nullptr, ""},        {"ab", true, "b", "ab"},         {"ab", false, "a", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + (c.atStart ? " start " : " end ") +
                 (c.what ? c.what : "(null)"));
    myString s(c.start);
    if (c.atStart) {
      s.trimStart(c.what);
    } else {
      s.trimEnd(c.what);
    }
    EXPECT_EQ(text(s), c.result);
    expectConsistent(s);
  }
  myString none;
  none.trimStart(nullptr);
  none.trimEnd("x");
  EXPECT_EQ(none.m_capacity, 0u);
}

TEST(MyStringSearch, IndexOf) {
  // The result for "not found" is the largest 32-bit unsigned value, so a caller must test for it
  // before using the result as a position.
  const unsigned int kNone = 0xFFFFFFFFu;
  struct Case {
    const char* pattern;
    unsigned int start, m, expected;
  };
  // m is the number of pattern bytes compared: "w1x" with m 2 matches "w1". The result counts from
  // the beginning of the text, not from start, so "w" searched from 1 is found at 3. With m 0 the
  // match is at start itself.
  const Case cases[] = {
      {";", 0, 1, 2},     {"w2", 3, 2, 3},   {"w3", 0, 2, kNone}, {";", 5, 1, kNone},
      {"", 1, 0, 1},      {"w1;w2x", 0, 6, kNone}, {"w1x", 0, 2, 0}, {"w", 1, 1, 3},
      {"w1;w2", 0, 5, 0}, {nullptr, 0, 1, kNone}, {"2", 4, 1, 4}, {";", 3, 1, kNone},
      {"", 0, 1, kNone},  // the 0 byte that ends the text is not part of it
  };
  myString s("w1;w2");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern ? c.pattern : "(null)") + " from " +
                 std::to_string(c.start));
    EXPECT_EQ(s.indexOf(c.pattern, c.start, c.m), c.expected);
  }
  myString none;
  // Without a block even the empty pattern is not found, although it matches in a string that has
  // text.
  EXPECT_EQ(none.indexOf("", 0, 0), kNone);
  // Bytes above 0x7F are compared and indexed as unsigned values.
  myString arabic("\xC7\xE1\xD3\xE1\xC7\xE3");
  // The E1 at index 1 is followed by D3, so the pair first matches at 3. As a signed char E1 would
  // be -31, which is no valid table index.
  EXPECT_EQ(arabic.indexOf("\xE1\xC7", 0, 2), 3u);
  EXPECT_EQ(arabic.indexOf("\xE3", 0, 1), 5u);
}

TEST(MyStringSearch, BoyerMooreFindsLeftmostMatch) {
  myString any;
  struct Case {
    const char* text;
    const char* pattern;
    int expected;
  };
  // Both texts come in as arguments, so the receiver can stay empty. A miss is -1 here, not the
  // unsigned value of indexOf(). In "abababc" the match at 2 overlaps a failed attempt at 0, so
  // too long a shift would skip it.
  const Case cases[] = {
      {"abcabcabd", "abd", 6}, {"aaaa", "aa", 0}, {"abc", "", 0}, {"abc", "abcd", -1},
      {"xxabxxab", "ab", 2},   {"hello", "lo", 3}, {"hello", "z", -1}, {"", "a", -1},
      {"abababc", "ababc", 2}, {"a\xFF" "b", "\xFF", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
    EXPECT_EQ(any.BoyerMooreSearch(c.text, c.pattern, static_cast<unsigned int>(strlen(c.pattern))),
              c.expected);
  }
  // Compare with a plain scan on every pattern cut from a text with repeats.
  const std::string hay = "abaabbabababbbaabab";
  // Each needle is cut from the text, so find() always succeeds. It may occur before the place it
  // was cut from: "ab" taken at 3 is expected at 0.
  for (size_t from = 0; from < hay.size(); from++) {
    for (size_t len = 1; from + len <= hay.size() && len <= 5; len++) {
      std::string needle = hay.substr(from, len);
      int expected = static_cast<int>(hay.find(needle));
      EXPECT_EQ(any.BoyerMooreSearch(hay.c_str(), needle.c_str(), static_cast<unsigned int>(len)),
                expected)
          << needle;
    }
  }
}

TEST(MyStringSearch, GetOccurrenceCountsOverlaps) {
  // The matches start at 0, 1 and 2, so the search resumes one byte after a hit, not after the
  // whole pattern. By the same count an empty pattern matches once per character.
  EXPECT_EQ(myString("aaaa").getOccurrence("aa"), 3);
  EXPECT_EQ(myString("abc").getOccurrence(""), 3);
  EXPECT_EQ(myString("abc").getOccurrence(nullptr), 0);
  EXPECT_EQ(myString("a;b;c").getOccurrence(";"), 2);
  EXPECT_EQ(myString("abc").getOccurrence("x"), 0);
  EXPECT_EQ(myString().getOccurrence("a"), 0);
}

TEST(MyStringWide, CStrWMapsArabicBytes) {
  // alef, lam, meem and a Latin letter.
  myString s("\xC7\xE1\xE3" "A");
  short* wide = s.c_strW();
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide[0], 0x0627);
  EXPECT_EQ(wide[1], 0x0644);
  EXPECT_EQ(wide[2], 0x0645);
  EXPECT_EQ(wide[3], 0x0041);
  EXPECT_EQ(wide[4], 0);
  EXPECT_EQ(strlenw(wide), 4);
  // A second call replaces (and frees, as the sanitized build checks) the first.
  short* again = s.c_strW();
  // From here on the pointer in wide must not be used. The string owns the wide block and the
  // caller does not free it.
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(s.m_wideData, again);

  myString empty;
  // Even a string without a block gets a wide block, holding just the terminating 0 unit.
  short* lone = empty.c_strW();
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(lone[0], 0);
}

TEST(MyStringWide, FromUtf16) {
  const short units[] = {0x0627, 0x0041, 0x00E9, 0x0644, 0};
  myString s(units);
  // The literal is split because a hex escape takes in all hex digits that follow: "\xC7A" would
  // be read as one escape.
  EXPECT_EQ(text(s), "\xC7" "A" "\xE9" "\xE1");
  EXPECT_EQ(s.m_capacity, 5u);
  // U+0100 keeps its low 8 bits: a 0 byte that the length counts.
  const short high[] = {0x0041, 0x0100, 0x0042, 0};
  myString h(high);
  // The end is decided on the 16-bit unit, not on the byte it becomes. 0x0100 is not 0, so
  // conversion goes on to the "B".
  EXPECT_EQ(h.length(), 3u);
  EXPECT_EQ(text(h), std::string("A\0B", 3));
  // Negative units (above U+7FFF) keep their low 8 bits too.
  const short negative[] = {static_cast<short>(0xFE41), 0};
  EXPECT_EQ(text(myString(negative)), "A");

  myString assigned("a much longer text");
  unsigned int capacity = assigned.m_capacity;
  // Assigning UTF-16 text reuses a large enough block, as narrow text does: 4 characters and a
  // terminator fit in the 19 bytes.
  assigned = units;
  EXPECT_EQ(text(assigned), "\xC7" "A" "\xE9" "\xE1");
  EXPECT_EQ(assigned.m_capacity, capacity);
  // The cast picks the UTF-16 overload, as a bare nullptr would fit the char version too. Both
  // give up the block.
  assigned = static_cast<const short*>(nullptr);
  EXPECT_EQ(assigned.m_capacity, 0u);
  EXPECT_EQ(myString(static_cast<const short*>(nullptr)).m_capacity, 0u);
  EXPECT_EQ(strlenw(nullptr), 0);
}

TEST(MyStringWide, EveryNonZeroByteSurvivesTheRoundTrip) {
  char bytes[256];
  // Byte b is stored at index b - 1. Starting at 1 keeps 0 out, which would end the text early,
  // and leaves the last of the 256 places for the terminator.
  for (int b = 1; b < 256; b++) bytes[b - 1] = static_cast<char>(b);
  bytes[255] = 0;
  myString s(bytes);
  myString back(s.c_strW());
  // Equality here means that no two byte values share a UTF-16 unit and that none of them turns
  // into 0 on the way.
  EXPECT_EQ(text(back), text(s));
  EXPECT_EQ(back.length(), 255u);
}

TEST(MyStringCase, OnlyAsciiLettersChange) {
  myString s("ABC\xC7z");
  myString lower = s.toLower();
  myString upper = s.toUpper();
  EXPECT_EQ(text(lower), "abc\xC7z");
  EXPECT_EQ(text(upper), "ABC\xC7Z");
  EXPECT_EQ(text(s), "ABC\xC7z") << "the receiver is unchanged";
  // Every byte against the POSIX rule.
  char bytes[256];
  for (int b = 1; b < 256; b++) bytes[b - 1] = static_cast<char>(b);
  bytes[255] = 0;
  myString all(bytes);
  myString l = all.toLower();
  myString u = all.toUpper();
  for (int b = 1; b < 256; b++) {
    // The expected value is computed from plain ranges, independent of the locale: 'A' is 65 and
    // becomes 97, while '[' at 91 is left alone.
    unsigned char wantLower = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    unsigned char wantUpper = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 32 : b);
    EXPECT_EQ(static_cast<unsigned char>(l[b - 1]), wantLower) << b;
    EXPECT_EQ(static_cast<unsigned char>(u[b - 1]), wantUpper) << b;
  }
  // Bytes after an embedded 0 byte are not mapped.
  myString z(std::string("A\0B", 3).c_str());
  // The constructor above stops at the 0 byte and takes just "A". The two single-byte appends add
  // the 0 and the "B", giving length 3.
  z.append('\0');
  z.append('B');
  myString zl = z.toLower();
  // All 3 bytes are carried over, but the mapping ends at the 0 byte, so the "B" stays upper case.
  EXPECT_EQ(text(zl), std::string("a\0B", 3));
  EXPECT_EQ(myString().toLower().m_capacity, 0u);
}

TEST(MyStringJoin, OperatorPlus) {
  myString n(1);
  myString pragma = "PRAGMA synchronous = " + n;
  EXPECT_EQ(text(pragma), "PRAGMA synchronous = 1");
  // Joining allocates length + 1, not the doubled size that appending text takes, so appending to
  // the result needs a new block.
  EXPECT_EQ(pragma.m_capacity, pragma.length() + 1) << "the result has an exact-fit block";
  EXPECT_EQ(text(myString("w1") + ';'), "w1;");
  EXPECT_EQ(text(myString("w1") + ";w2"), "w1;w2");
  EXPECT_EQ(text(myString("w1;") + myString("w2")), "w1;w2");
  EXPECT_EQ(text(myString() + "x"), "x");
  EXPECT_EQ((myString("ab") + "cd").m_capacity, 5u);
}

TEST(MyStringCompare, UnsignedByteOrder) {
  EXPECT_TRUE(myString("abc") < myString("abd"));
  EXPECT_TRUE(myString("ab") < myString("abc"));
  EXPECT_FALSE(myString("abc") < myString("abc"));
  // 'z' is 0x7A and the letter is 0xC7, 199 as an unsigned byte. Compared as signed char it would
  // be -57 and sort first.
  EXPECT_TRUE(myString("z") < myString("\xC7")) << "code page letters sort after ASCII";
  EXPECT_TRUE(myString() < myString("a"));
  EXPECT_TRUE(myString("abc") == myString("abc"));
  // Equality looks at the text, not at the block: one side has none and the other has 1 byte.
  EXPECT_TRUE(myString() == myString(""));
  EXPECT_FALSE(myString("abc") == myString("abd"));
  // Equal up to an embedded 0 byte but of different lengths.
  myString longer("ab");
  longer.append('\0');
  // A comparison that stops at the first 0 byte would call these equal. The lengths 3 and 2 tell
  // them apart.
  EXPECT_FALSE(longer == myString("ab"));
}

}  // namespace
