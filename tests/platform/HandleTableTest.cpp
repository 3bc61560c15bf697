#include "platform/HandleTable.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

using kestarinconime::HandleTable;

const int kMain = HandleTable::kMainDictionary;
const int kContext = HandleTable::kContextDictionary;

TEST(HandleTableTest, IssuesPositiveHandlesThatFindTheirObjects) {
  HandleTable table;
  int a = 1, b = 2;
  int32_t ha = table.add(&a, kMain);
  int32_t hb = table.add(&b, kContext);
  EXPECT_GT(ha, 0);
  EXPECT_GT(hb, 0);
  EXPECT_NE(ha, hb);
  EXPECT_EQ(table.find(ha, kMain), &a);
  EXPECT_EQ(table.find(hb, kContext), &b);
  EXPECT_EQ(table.size(), 2);
}

TEST(HandleTableTest, ZeroUnknownAndOtherKindFindNothing) {
  HandleTable table;
  int a = 1;
  EXPECT_EQ(table.find(1, kMain), nullptr) << "empty table";
  int32_t ha = table.add(&a, kMain);
  for (int32_t handle : {0, -1, ha + 1, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(table.find(handle, kMain), nullptr) << handle;
    EXPECT_EQ(table.remove(handle, kMain), nullptr) << handle;
  }
  EXPECT_EQ(table.find(ha, kContext), nullptr);
  EXPECT_EQ(table.remove(ha, kContext), nullptr);
  EXPECT_EQ(table.find(ha, kMain), &a) << "failed removals removed nothing";
  EXPECT_EQ(table.size(), 1);
}

TEST(HandleTableTest, RefusesNullObjectsAndKindZero) {
  HandleTable table;
  int a = 1;
  EXPECT_EQ(table.add(nullptr, kMain), 0);
  EXPECT_EQ(table.add(&a, 0), 0);
  EXPECT_EQ(table.size(), 0);
}

TEST(HandleTableTest, RemovedHandlesAreStaleAndNotIssuedAgain) {
  HandleTable table;
  int a = 1;
  std::set<int32_t> issued;
  // One object at a time, as a keyboard opening and closing one dictionary:
  // every cycle gets a handle never seen before, and each old one is stale.
  for (int i = 0; i < 100000; i++) {
    int32_t handle = table.add(&a, kMain);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(issued.insert(handle).second) << "handle " << handle << " issued twice";
    ASSERT_EQ(table.remove(handle, kMain), &a);
    ASSERT_EQ(table.find(handle, kMain), nullptr);
    ASSERT_EQ(table.remove(handle, kMain), nullptr);
  }
  EXPECT_EQ(table.size(), 0);
}

TEST(HandleTableTest, KeepsEveryLiveHandleThroughGrowthAndRemovals) {
  HandleTable table;
  std::vector<int> objects(5000);
  std::vector<int32_t> handles;
  for (int& object : objects) handles.push_back(table.add(&object, kContext));
  // Remove every third one, scattered over the probe runs, then check all.
  for (size_t i = 0; i < handles.size(); i += 3) {
    ASSERT_EQ(table.remove(handles[i], kContext), &objects[i]);
  }
  for (size_t i = 0; i < handles.size(); i++) {
    void* expected = i % 3 == 0 ? nullptr : &objects[i];
    ASSERT_EQ(table.find(handles[i], kContext), expected) << i;
  }
  EXPECT_EQ(table.size(), 5000 - 1667);
  // New handles never collide with live ones.
  std::set<int32_t> live;
  for (size_t i = 0; i < handles.size(); i++) {
    if (i % 3 != 0) live.insert(handles[i]);
  }
  int extra = 0;
  for (int i = 0; i < 1000; i++) {
    int32_t handle = table.add(&extra, kMain);
    ASSERT_TRUE(live.insert(handle).second);
  }
}

TEST(HandleTableTest, ConcurrentUseFromSeveralThreads) {
  HandleTable table;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&table, t] {
      int object = t;
      for (int i = 0; i < 20000; i++) {
        int32_t handle = table.add(&object, kMain);
        if (handle == 0 || table.find(handle, kMain) != &object ||
            table.remove(handle, kMain) != &object) {
          ADD_FAILURE() << "thread " << t << " lost its handle";
          return;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(table.size(), 0);
}

}  // namespace
