// SPDX-License-Identifier: Apache-2.0
// The containers when malloc, realloc, calloc or nothrow new fail: what each
// operation leaves behind, the log lines it writes, and the exact block
// sizes it asks for. Leaks and dangling blocks on these paths are reported
// by the sanitized build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FailingAllocator.h"
#include "containers/TernarySearchTree.h"
#include "containers/Vector.h"
#include "containers/myString.h"
#include "support/LogCapture.h"

namespace {

using kestarin_test::AllocationFailure;
using kestarin_test::AllocationRecorder;
using kestarin_test::kCalloc;
using kestarin_test::kMalloc;
using kestarin_test::kNew;
using kestarin_test::kNewArray;
using kestarin_test::kRealloc;
using kestarin_test::LogCapture;

// Makes chosen allocations fail inside myString, Vector and TernarySearchTree and compares the
// fields, log lines and request sizes that result with exact expectations. Most tests walk a table
// of cases whose captureless lambdas each perform one operation. The objects under test are
// usually built first, then an AllocationFailure is armed for the operation, often in a block of
// its own so that later checks run with memory working again. LogCapture collects the lines logged
// meanwhile, and AllocationRecorder lists the requests where nothing is made to fail.
const unsigned char* u(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

std::string text(const myString& s) { return std::string(s.c_str(), s.length()); }

void expectNoBlock(const myString& s) {
  // All three fields must agree: a length or capacity left over beside a null m_data would let a
  // later edit write through it. c_str() still has to give an empty text rather than null.
  EXPECT_EQ(s.m_capacity, 0u);
  EXPECT_EQ(s.m_data, nullptr);
  EXPECT_EQ(s.m_length, 0u);
  EXPECT_STREQ(s.c_str(), "");
}

// --- myString ---------------------------------------------------------------

TEST(MyStringOutOfMemory, ConstructorsLeaveNoBlock) {
  const short units[] = {0x0627, 0x41, 0};
  myString source("abc");
  struct Case {
    const char* name;
    int kind;
    // A plain function pointer cannot capture, so the source string and the units come in as
    // arguments. That also keeps their own allocations ahead of the armed failure.
    myString (*make)(const myString&, const short*);
  };
  const Case cases[] = {
      {"text", kMalloc, [](const myString&, const short*) { return myString("abc"); }},
      {"copy", kMalloc, [](const myString& s, const short*) { return myString(s); }},
      {"substring", kMalloc, [](const myString& s, const short*) { return myString(s, 1, 2); }},
      {"char", kCalloc, [](const myString&, const short*) { return myString('x'); }},
      {"count", kMalloc | kRealloc,
       [](const myString&, const short*) { return myString(3u, 'x'); }},
      {"int", kMalloc, [](const myString&, const short*) { return myString(-5); }},
      {"long long", kMalloc, [](const myString&, const short*) { return myString(7LL); }},
      {"utf-16", kMalloc, [](const myString&, const short* w) { return myString(w); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AllocationFailure fail(c.kind, 1);
    // The result is built in place from the lambda's return value, so the constructor under test
    // makes the request that fails. The count of 1 proves that the failure was really reached and
    // the case did not pass by allocating in some other way.
    myString made = c.make(source, units);
    EXPECT_EQ(fail.failures(), 1);
    expectNoBlock(made);
    EXPECT_EQ(made.m_wideData, nullptr);
  }
}

TEST(MyStringOutOfMemory, FailedReallocReleasesTheOldBlock) {
  // The old block stays valid after a failed realloc; leaving it would leak
  // it, keeping the pointer would leave the string on a block it no longer
  // describes. Each case must end without a block (and no leak).
  struct Case {
    const char* name;
    void (*edit)(myString&);
  };
  // Only realloc is armed, so the temporary myString("x") in the third case still gets its block
  // from malloc. The squeeze case relies on squeeze() calling realloc even though the 4 byte block
  // of "abc" has nothing to spare.
  const Case cases[] = {
      {"append(char)", [](myString& s) { s.append('d'); }},
      {"insert", [](myString& s) { s.insert(1, "xy", 2); }},
      {"insert myString", [](myString& s) { s.insert(0, myString("x")); }},
      {"squeeze", [](myString& s) { s.squeeze(); }},
      {"resize", [](myString& s) { s.resize(40); }},
      {"replace", [](myString& s) { s.replace(0, 1, "xyz", 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    myString s("abc");
    AllocationFailure fail(kRealloc, 1);
    c.edit(s);
    EXPECT_EQ(fail.failures(), 1);
    expectNoBlock(s);
  }
}

TEST(MyStringOutOfMemory, AssignmentsLeaveNoBlock) {
  const short units[] = {0x41, 0x42, 0x43, 0x44, 0x45, 0};
  const myString right("long enough");  // made before any failure is armed
  struct Case {
    const char* name;
    const char* start;  // null: a string without a block (malloc path)
    int kind;
    void (*assign)(myString&, const myString&, const short*);
  };
  // The realloc cases start from "ab", whose 3 byte block is too small for any of the right sides,
  // which forces growth. The last two cases also start from "ab" but ask for a new block, by
  // calloc or malloc, and still must end with none.
  const Case cases[] = {
      {"string, malloc", nullptr, kMalloc,
       [](myString& s, const myString& r, const short*) { s = r; }},
      {"string, realloc", "ab", kRealloc,
       [](myString& s, const myString& r, const short*) { s = r; }},
      {"text, malloc", nullptr, kMalloc,
       [](myString& s, const myString&, const short*) { s = "long enough"; }},
      {"text, realloc", "ab", kRealloc,
       [](myString& s, const myString&, const short*) { s = "long enough"; }},
      {"utf-16, malloc", nullptr, kMalloc,
       [](myString& s, const myString&, const short* w) { s = w; }},
      {"utf-16, realloc", "ab", kRealloc,
       [](myString& s, const myString&, const short* w) { s = w; }},
      {"char", "ab", kCalloc, [](myString& s, const myString&, const short*) { s = 'x'; }},
      {"reserve", "ab", kMalloc, [](myString& s, const myString&, const short*) { s.reserve(64); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built before the failure is armed; otherwise the malloc for "ab" could be the request that
    // fails.
    myString s(c.start);
    {
      AllocationFailure fail(c.kind, 1);
      c.assign(s, right, units);
      EXPECT_EQ(fail.failures(), 1);
    }
    expectNoBlock(s);
  }
}

TEST(MyStringOutOfMemory, TextAppendKeepsTheString) {
  myString s("ab");
  char* block = s.m_data;
  {
    AllocationFailure fail(kMalloc, 1);
    // Appending text asks malloc for a second block and so can leave the first untouched on
    // failure. Appending a single character goes through realloc and loses the string, as the
    // table for failed reallocs shows. The capacity of 3 is "ab" and its terminator.
    s.append("xyz", 3);
    EXPECT_EQ(fail.failures(), 1);
  }
  EXPECT_EQ(text(s), "ab");
  EXPECT_EQ(s.m_data, block);
  EXPECT_EQ(s.m_capacity, 3u);
}

TEST(MyStringOutOfMemory, WideCopyFailsAlone) {
  // The literal is split because a hex escape takes every hex digit after it, and the b would
  // become part of the number.
  myString s("\xC7" "b");
  // This first call leaves a wide copy in m_wideData. The second call, under failure, must replace
  // that copy and not hand it out again, and the last call shows that the string can be widened
  // once memory is back.
  ASSERT_NE(s.c_strW(), nullptr);
  {
    AllocationFailure fail(kMalloc, 1);
    EXPECT_EQ(s.c_strW(), nullptr);
    EXPECT_EQ(fail.failures(), 1);
  }
  EXPECT_EQ(s.m_wideData, nullptr) << "the earlier copy is freed, not left dangling";
  EXPECT_EQ(text(s), "\xC7" "b");
  EXPECT_NE(s.c_strW(), nullptr);
}

TEST(MyStringOutOfMemory, NoAllocationWhereNoneIsNeeded) {
  myString s("abcdef");
  myString r;
  r.reserve(64);
  // Every kind of allocation fails from the first one on, so a single hidden request would raise
  // failures() above 0. The 7 byte block of "abcdef" holds everything put into s below; "abc"
  // needs only 4 bytes of it.
  AllocationFailure fail(kestarin_test::kAnyAllocation, 1, 0, true);
  s = "ab";            // reuses the block
  s.append("c", 1);    // fits
  s.append("", 4);     // nothing to add
  r.append('x');       // fits the reserved block
  s.remove(0, 1);
  s.trimStart("b");
  s.clear();
  myString none;
  myString copy(none);  // a copy of no block
  // Searching a string without a block must report not found, the largest 32-bit unsigned value,
  // without touching m_data.
  EXPECT_EQ(none.indexOf("a", 0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(myString().getOccurrence("a"), 0);
  EXPECT_EQ(fail.failures(), 0);
}

TEST(MyStringAllocationSizes, ExactRequests) {
  struct Expected {
    kestarin_test::AllocationKind kind;
    size_t size;
  };
  struct Case {
    const char* name;
    void (*run)();
    std::vector<Expected> calls;
  };
  // Constructors, insert and assignment ask for the exact length plus a terminator: "abc" takes 4
  // bytes and "-5" takes 3. Appending text leaves room to grow, with 8 bytes for three letters.
  // The wide copy of "ab" is three units of 2 bytes, so 6. In the last case 2 bytes fit "c", 3 fit
  // "ab", 8 match the text append and 4 fit the finished "abc".
  const Case cases[] = {
      {"text constructor", [] { myString s("abc"); }, {{kMalloc, 4}}},
      {"char constructor", [] { myString s('x'); }, {{kCalloc, 2}}},
      {"number constructor", [] { myString s(-5); }, {{kMalloc, 3}}},
      {"append text to none",
       [] {
         myString s;
         s.append("abc", 3);
       },
       {{kMalloc, 8}}},
      {"append char when full",
       [] {
         myString s("ab");
         s.append('c');
       },
       {{kMalloc, 3}, {kRealloc, 4}}},
      {"insert",
       [] {
         myString s("cd");
         s.insert(0, "ab", 2);
       },
       {{kMalloc, 3}, {kRealloc, 5}}},
      {"assign larger",
       [] {
         myString s("ab");
         s = "abcd";
       },
       {{kMalloc, 3}, {kRealloc, 5}}},
      {"reserve",
       [] {
         myString s;
         s.reserve(64);
       },
       {{kMalloc, 64}}},
      {"squeeze",
       [] {
         myString s;
         s.reserve(64);
         s.squeeze();
       },
       {{kMalloc, 64}, {kRealloc, 1}}},
      {"c_strW",
       [] {
         myString s("ab");
         s.c_strW();
       },
       {{kMalloc, 3}, {kMalloc, 6}}},
      {"operator+",
       [] { myString s = "ab" + myString("c"); },
       {{kMalloc, 2}, {kMalloc, 3}, {kMalloc, 8}, {kMalloc, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created inside the loop, after the table, so neither the table's own vectors nor an earlier
    // case's requests are counted.
    AllocationRecorder record;
    c.run();
    // Stops the test on a mismatch, because the loop below indexes the recorded calls by the
    // expected count.
    ASSERT_EQ(record.count(), c.calls.size());
    for (size_t i = 0; i < c.calls.size(); i++) {
      EXPECT_EQ(record.at(i).kind, c.calls[i].kind) << i;
      EXPECT_EQ(record.at(i).size, c.calls[i].size) << i;
    }
  }
}

// --- Vector -----------------------------------------------------------------

Vector<int> ints(int n) {
  Vector<int> v;
  // Each value equals its index, which the failure test uses to check the surviving elements.
  // Capacity doubles from 1, so ints(4) is exactly full and the next insert has to allocate.
  for (int i = 0; i < n; i++) v.insert(i, v.m_count);
  return v;
}

TEST(VectorOutOfMemory, FailuresLogAndKeepTheVector) {
  struct Case {
    const char* name;
    void (*run)(Vector<int>&);
    const char* line;
    unsigned int count, capacity;
  };
  // The sizes follow from four 4 byte elements in a full vector. insert1 doubles to 8 slots, 32
  // bytes; insert2 asks for 2 x 4 + 2 slots, 40 bytes. A failed shrink still cuts the count to 2
  // but keeps the block and its capacity of 4.
  const Case cases[] = {
      {"insert1", [](Vector<int>& v) { v.insert(9, v.m_count); },
       "vector::insert1 Failed allocating 32 bytes", 4, 4},
      {"insert2",
       [](Vector<int>& v) {
         const int x[] = {7, 8};
         v.insert(x, 2, 0);
       },
       "vector::insert2 Failed allocating 40 bytes", 4, 4},
      {"resize up", [](Vector<int>& v) { v.resize(100); },
       "vector::resize Failed allocating 400 bytes", 4, 4},
      {"resize down", [](Vector<int>& v) { v.resize(2); },
       "vector::resize Failed allocating 8 bytes", 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vector<int> v = ints(4);
    int* block = v.m_elements;
    LogCapture capture;
    {
      AllocationFailure fail(kNewArray, 1);
      c.run(v);
      EXPECT_EQ(fail.failures(), 1);
    }
    EXPECT_EQ(capture.messages(), std::vector<std::string>{c.line});
    // The same pointer shows that the old block was neither replaced nor released before the new
    // one was in hand.
    EXPECT_EQ(v.m_elements, block);
    EXPECT_EQ(v.m_count, c.count);
    EXPECT_EQ(v.m_capacity, c.capacity);
    for (unsigned int i = 0; i < v.m_count; i++) EXPECT_EQ(v.m_elements[i], static_cast<int>(i));
  }
}

TEST(VectorOutOfMemory, FailedAssignmentLeavesEmptyVector) {
  Vector<int> source = ints(3);  // capacity 4
  Vector<int> target = ints(5);
  LogCapture capture;
  {
    AllocationFailure fail(kNewArray, 1);
    target = source;
  }
  // The logged 4 is the capacity of source, not its count of 3. Unlike insert and resize,
  // assignment does not keep the old contents when it fails, so the five elements of target are
  // gone.
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"vector::assignOP:4"});
  EXPECT_EQ(target.m_capacity, 0u);
  EXPECT_EQ(target.m_count, 0u);
  EXPECT_EQ(target.m_elements, nullptr);
}

TEST(VectorOutOfMemory, FirstInsertAndClassElements) {
  LogCapture capture;
  Vector<myString> strings;
  {
    AllocationFailure fail(kNewArray, 1);
    // The temporary string gets its text by malloc, so the armed new[] failure falls on the
    // vector's first slot. The expected size is therefore one whole myString object.
    strings.insert(myString("a"), 0);
  }
  EXPECT_EQ(strings.m_count, 0u);
  EXPECT_EQ(strings.m_elements, nullptr);
  Vector<long long> wide;
  {
    AllocationFailure fail(kNewArray, 1);
    wide.insert(1, 0);
  }
  Vector<char> bytes;
  {
    AllocationFailure fail(kNewArray, 1);
    bytes.resize(5);
  }
  EXPECT_EQ(bytes.m_capacity, 0u);
  const size_t stringBlock = sizeof(myString);
  EXPECT_EQ(capture.messages(),
            (std::vector<std::string>{
                "vector::insert1 Failed allocating " + std::to_string(stringBlock) + " bytes",
                "vector::insert1 Failed allocating 8 bytes",
                "vector::resize Failed allocating 5 bytes"}));
}

TEST(VectorAllocationSizes, GrowthRequests) {
  AllocationRecorder record;
  Vector<int> v;
  for (int i = 0; i < 5; i++) v.insert(i, v.m_count);  // 1, 2, 4, 8 slots
  const int more[] = {1, 2, 3};
  v.insert(more, 3, v.m_count);                        // 8 fits 5 + 3
  v.insert(more, 1, v.m_count);                        // 2 x 8 + 1
  v.resize(3);
  ASSERT_EQ(record.count(), 6u);
  // The fifth insert brings the fourth request, for 8 slots. Adding three elements then fills
  // those 8 without a request, the next one asks for 17 slots, 68 bytes, and resize(3) moves to an
  // exact block of 12.
  const size_t expected[] = {4, 8, 16, 32, 68, 12};
  for (size_t i = 0; i < 6; i++) {
    EXPECT_EQ(record.at(i).kind, kNewArray);
    EXPECT_EQ(record.at(i).size, expected[i]) << i;
  }
}

// --- TernarySearchTree ------------------------------------------------------

using Tree = TernarySearchTree<int>;

// A tree holding "a" and "b" with items 0 and 1 (item list capacity 2).
void fillTwo(Tree& tree) {
  // Two items fill the list's two slots, so a third add must request a longer list. The item list
  // failure below depends on that.
  tree.add(u("a"), 10);
  tree.add(u("b"), 11);
}

void expectConsistentTree(Tree& tree, int items) {
  EXPECT_EQ(tree.itemCount, items);
  EXPECT_EQ(tree.items.m_count, static_cast<unsigned int>(items));
  for (int i = 0; i < items; i++) {
    // An item's position in the list must be the index its key finds. An item dropped from the
    // list but still counted, or the reverse, would break this.
    EXPECT_EQ(tree.search(u(tree.items.m_elements[i]->key.c_str())), i);
  }
}

TEST(TernarySearchTreeOutOfMemory, ItemFailuresKeepCountEqualToItems) {
  struct Case {
    const char* name;
    int kind;
    size_t size;
    std::vector<std::string> lines;
  };
  const std::string itemLine =
      "TernarySearchTree::add1 Failed allocating item, tree item count was 3";
  // These are the allocations made for the item of a new key: the item, its key copy and the
  // longer list. The logged 3 already includes the item being added, so itemCount has to return to
  // 2 afterwards.
  const Case cases[] = {
      {"item", kNew, sizeof(TstItem<int>), {itemLine}},
      {"key copy", kMalloc, 4, {itemLine}},  // "abc" and its terminator
      // Four pointers: 32 bytes on a 64-bit processor, 16 on a 32-bit one.
      {"item list",
       kNewArray,
       4 * sizeof(TstItem<int>*),
       {"vector::insert1 Failed allocating " + std::to_string(4 * sizeof(TstItem<int>*)) +
        " bytes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    fillTwo(tree);
    LogCapture capture;
    TstNode* node;
    {
      // The size picks out one request. Tree nodes also come from new, and without it the first
      // node for "abc" would fail instead of the item.
      AllocationFailure fail(c.kind, 1, c.size);
      node = tree.add(u("abc"), 12);
      EXPECT_EQ(fail.failures(), 1);
    }
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(capture.messages(), c.lines);
    expectConsistentTree(tree, 2);
    EXPECT_EQ(tree.search(u("abc")), -1) << "the key stays, with no item";
    EXPECT_EQ(tree.matchPattern(u("ab")).m_elements[0], -1);
    // Once memory is back, adding the key again gives it the next index.
    ASSERT_NE(tree.add(u("abc"), 13), nullptr);
    expectConsistentTree(tree, 3);
    // The value is 13, from the second add; nothing of the failed add's 12 remains.
    EXPECT_EQ(tree.items.m_elements[2]->value, 13);
  }
}

TEST(TernarySearchTreeOutOfMemory, NodeFailureLeavesTreeAsItWas) {
  for (int nth = 1; nth <= 4; nth++) {  // "xyz" needs four nodes
    SCOPED_TRACE(nth);
    Tree tree;
    fillTwo(tree);
    LogCapture capture;
    {
      // Each round fails a different node of the chain, so the nodes already made for "xyz" number
      // 0 to 3. The logged count is 2, not 3, because the nodes are made before the item is
      // counted.
      AllocationFailure fail(kNew, nth, sizeof(TstNode));
      EXPECT_EQ(tree.add(u("xyz"), 5), nullptr);
    }
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{
                  "TernarySearchTree::add Failed allocating node, tree item count was 2"});
    EXPECT_EQ(tree.lastFoundIndex, -1);
    expectConsistentTree(tree, 2);
    EXPECT_EQ(tree.search(u("xyz")), -1);
    EXPECT_EQ(tree.matchPattern(u("x")).m_count, 0u) << "no partial chain is left in the tree";
  }
}

TEST(TernarySearchTreeOutOfMemory, MatchingUnderFailure) {
  Tree tree;
  fillTwo(tree);
  tree.add(u("ab"), 12);
  // The pattern copy cannot be made: no result rather than a match of all.
  {
    // Matching needs both a malloc and a realloc before it can search, so each is made to fail in
    // turn.
    AllocationFailure fail(kMalloc, 1);
    EXPECT_EQ(tree.matchPattern(u("a")).m_count, 0u);
  }
  {
    AllocationFailure fail(kRealloc, 1);
    EXPECT_EQ(tree.matchPattern(u("a")).m_count, 0u);
  }
  // The result vector cannot grow past its first slot.
  LogCapture capture;
  Vector<int> found;
  {
    // The first array request gives the result one slot, and the second, for two slots of 4 bytes,
    // fails. Both "a" and "ab" match, but only index 0 is kept.
    AllocationFailure fail(kNewArray, 2);
    found = tree.matchPattern(u("a"));
  }
  EXPECT_EQ(found.m_count, 1u);
  EXPECT_EQ(found.m_elements[0], 0);
  EXPECT_EQ(capture.messages(),
            std::vector<std::string>{"vector::insert1 Failed allocating 8 bytes"});
}

TEST(TernarySearchTreeOutOfMemory, BalancedBuildWithoutPresizedItems) {
  Vector<TstItem<int>> source;
  const char* keys[] = {"d", "b", "a", "c", "e"};
  for (int i = 0; i < 5; i++) source.insert(TstItem<int>(keys[i], i), source.m_count);
  Tree tree;
  LogCapture capture;
  {
    // The size of five pointers singles out the request that would size the item list in advance.
    AllocationFailure fail(kNewArray, 1, 5 * sizeof(TstItem<int>*));
    tree.buildBalancedTree(source);
    EXPECT_EQ(fail.failures(), 1);
  }
  // Five pointers: 40 bytes on a 64-bit processor, 20 on a 32-bit one.
  EXPECT_EQ(capture.messages(),
            std::vector<std::string>{"vector::resize Failed allocating " +
                                     std::to_string(5 * sizeof(TstItem<int>*)) + " bytes"});
  // The item list grows by doubling instead; the build is complete.
  expectConsistentTree(tree, 5);
  // The build adds the middle key of the sorted order first: of a, b, c, d, e that is "c", so it
  // gets index 0 although it stands fourth in source.
  EXPECT_EQ(tree.search(u("c")), 0);
  // Doubling through 1, 2, 4 and 8 slots leaves 8; the list sized in advance would have had 5.
  EXPECT_EQ(tree.items.m_capacity, 8u);
}

// The nodes in preorder (byte, then item index for an end, "-" for an empty
// side) and the items: equal for two trees exactly when they have the same
// nodes in the same places and the same items.
std::string shapeOf(Tree& tree) {
  std::string shape;
  std::vector<TstNode*> pending = {tree.root};
  while (!pending.empty()) {
    TstNode* node = pending.back();
    pending.pop_back();
    if (node == nullptr) {
      shape += "-";
      continue;
    }
    shape += std::to_string(node->splitChar);
    if (node->splitChar == 0) shape += "#" + std::to_string(node->itemIndex);
    shape += " ";
    // The last one pushed is popped first, so the sides are visited as loKid, eqKid, hiKid. An end
    // node's eqKid is not followed; its item index is printed instead. A tree with only "a" and
    // value 5 gives "97 -0#0 ---|a=5".
    pending.push_back(node->hiKid);
    if (node->splitChar != 0) pending.push_back(node->eqKid);
    pending.push_back(node->loKid);
  }
  for (unsigned int i = 0; i < tree.items.m_count; i++) {
    shape += "|" + std::string(tree.items.m_elements[i]->key.c_str()) + "=" +
             std::to_string(tree.items.m_elements[i]->value);
  }
  return shape;
}

// The keys of a build from arrays, made afresh for each build (it sorts them
// in place).
struct KeyArrays {
  std::string block;
  std::vector<size_t> starts;
  std::vector<int> values;
  std::vector<unsigned int> order;
  explicit KeyArrays(const std::vector<std::string>& keys) {
    for (size_t i = 0; i < keys.size(); i++) {
      // Offsets are stored rather than pointers because block may move while it grows. The keys
      // "db" and "b" give starts 0 and 3, each key being followed by a zero byte.
      starts.push_back(block.size());
      block += keys[i] + '\0';
      values.push_back(static_cast<int>(i));
    }
    order.resize(keys.size());
  }
  void build(Tree& tree) {
    tree.buildBalancedTree(&block[0], starts.data(), values.data(),
                           static_cast<unsigned int>(starts.size()), order.data());
  }
};

// Whichever allocation of a build from arrays fails (the sort's work array,
// the sorted copy, the blocks, the build's work arrays, a key copy, the item
// list), the build takes another way to the same tree; only a key copy and
// the item list log a line.
TEST(TernarySearchTreeOutOfMemory, BuildFromArraysGivesTheSameTreeWhateverFails) {
  // "b" and "a;x" appear twice, with values 1 and 5 and values 2 and 11. shapeOf() prints the
  // values, so a fallback that treated equal keys in another order would be noticed.
  const std::vector<std::string> keys = {
      "db", "b", "a;x", "ca",  "e",  "b",    "abc", "a;y",
      "ab", "d", "cab", "a;x", "ee", "abcd", "f;g", "abcdefghijklmnopq"};
  Tree reference;
  KeyArrays(keys).build(reference);
  const std::string expected = shapeOf(reference);
  const std::string itemLine =
      "TernarySearchTree::add1 Failed allocating item, tree item count was ";
  int failed = 0;
  // Each round fails one allocation later than the round before, until a build finishes without
  // meeting the failure. The 200 only bounds the loop.
  for (int nth = 1; nth < 200; nth++) {
    SCOPED_TRACE(nth);
    KeyArrays arrays(keys);
    Tree tree;
    LogCapture capture;
    int failures;
    {
      AllocationFailure fail(kMalloc | kRealloc | kCalloc | kNew | kNewArray, nth);
      arrays.build(tree);
      // Copied out because the failure must be disarmed before shapeOf() and the checks allocate.
      failures = fail.failures();
    }
    if (failures == 0) break;  // past the build's last allocation
    failed++;
    EXPECT_EQ(shapeOf(tree), expected);
    for (const std::string& line : capture.messages()) {
      EXPECT_TRUE(line.compare(0, itemLine.size(), itemLine) == 0 ||
                  line.compare(0, 8, "vector::") == 0)
          << line;
    }
  }
  // Without this lower limit, a build that never met a failure would leave the loop in its first
  // round and pass with nothing checked.
  EXPECT_GT(failed, 10) << "the build allocates in several places";
}

TEST(TernarySearchTreeOutOfMemory, PersistentFailureThenClear) {
  Tree tree;
  fillTwo(tree);
  LogCapture capture;
  {
    AllocationFailure fail(kestarin_test::kAnyAllocation, 1, 0, true);
    for (int i = 0; i < 20; i++) {
      // The key lives on the stack, so the allocations that fail are those of add(). The keys run
      // from "ka" to "kt", and each add logs exactly one line, 20 in all.
      char key[] = {'k', static_cast<char>('a' + i), 0};
      tree.add(u(key), i);
    }
  }
  expectConsistentTree(tree, 2);
  EXPECT_EQ(capture.messages().size(), 20u);
  // Clearing must also cope with whatever the twenty failed adds left in the tree.
  tree.clear();
  EXPECT_EQ(tree.itemCount, 0);
}

}  // namespace
