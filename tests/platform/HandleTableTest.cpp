// SPDX-License-Identifier: Apache-2.0
#include "platform/HandleTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

using kestarinconime::HandleTable;

// The kind is given when a handle is added and again at each lookup, so these tests pass one of
// these two to check that a handle answers only under its own kind.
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
  // Zero and negatives can't be handles, since add gives positive ones. ha + 1 was never issued by
  // this table, and the two int32_t limits stand for garbage a caller might pass.
  for (int32_t handle : {0, -1, ha + 1, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(table.find(handle, kMain), nullptr) << handle;
    EXPECT_EQ(table.remove(handle, kMain), nullptr) << handle;
  }
  // The number is right and only the kind is wrong. The lookup must fail, and the failed remove
  // must leave the entry where it is, which the find below confirms.
  EXPECT_EQ(table.find(ha, kContext), nullptr);
  EXPECT_EQ(table.remove(ha, kContext), nullptr);
  EXPECT_EQ(table.find(ha, kMain), &a) << "failed removals removed nothing";
  EXPECT_EQ(table.size(), 1);
}

TEST(HandleTableTest, RefusesNullObjectsAndKindZero) {
  HandleTable table;
  int a = 1;
  // A refused add returns 0, which is never a valid handle, so a caller can test the result
  // without another error channel.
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
    // insert gives false in second when the value is already in the set, so one repeat in the
    // 100,000 cycles stops the test.
    ASSERT_TRUE(issued.insert(handle).second) << "handle " << handle << " issued twice";
    ASSERT_EQ(table.remove(handle, kMain), &a);
    ASSERT_EQ(table.find(handle, kMain), nullptr);
    // A second remove of the same handle gets null, so a caller that closes twice is not handed
    // the object twice.
    ASSERT_EQ(table.remove(handle, kMain), nullptr);
  }
  EXPECT_EQ(table.size(), 0);
}

TEST(HandleTableTest, KeepsEveryLiveHandleThroughGrowthAndRemovals) {
  HandleTable table;
  // Sized once and never grown, because the table is given pointers to these elements and a
  // reallocation would leave them dangling.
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
  // Indices 0, 3, ... 4998 were removed, which is 4998 / 3 + 1 = 1667 handles, so 3333 remain.
  EXPECT_EQ(table.size(), 5000 - 1667);
  // New handles never collide with live ones.
  std::set<int32_t> live;
  // Only the survivors go into the set. The new handles are inserted into it as well, so a clash
  // between two of them is also caught.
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
    // t is copied because the loop changes it while the thread runs; the table is shared by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&table, t] {
      // Each thread adds the address of its own local, so getting another thread's object back
      // shows up as a pointer mismatch.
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

TEST(HandleTableTest, LeasesHoldTheirObjectOrNothing) {
  HandleTable table;
  int a = 1;
  int32_t ha = table.add(&a, kMain);
  // A second handle to the same object. Removing it must not disturb ha, which the first case
  // still expects to reach the object.
  int32_t removed = table.add(&a, kMain);
  ASSERT_EQ(table.remove(removed, kMain), &a);
  struct Case {
    int32_t handle;
    int kind;
    void* object;
  } cases[] = {{ha, kMain, &a},       {ha, kContext, nullptr}, {0, kMain, nullptr},
               {-1, kMain, nullptr},  {removed, kMain, nullptr}, {ha + 7, kMain, nullptr}};
  for (const Case& c : cases) {
    // The Lease ends with each pass of the loop, so no case has to wait for the one before it.
    HandleTable::Lease lease(table, c.handle, c.kind);
    EXPECT_EQ(lease.object(), c.object) << c.handle << " kind " << c.kind;
  }
  EXPECT_EQ(table.size(), 1);
}

TEST(HandleTableTest, LeasesOnOneHandleTakeTurnsAndOtherHandlesRunBeside) {
  HandleTable table;
  int a = 1, b = 2;
  int32_t ha = table.add(&a, kMain);
  int32_t hb = table.add(&b, kMain);
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  long calls = 0;  // counted without atomics: only serialised leases keep it exact
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; i++) {
        HandleTable::Lease lease(table, ha, kMain);
        if (lease.object() != &a) return;
        // fetch_add returns the value from before the addition, so anything but 0 means another
        // thread is inside its own Lease on the same handle.
        if (inside.fetch_add(1) != 0) overlaps++;
        calls++;
        inside.fetch_sub(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(calls, 4 * 5000);

  // While a Lease on one handle is held, a Lease on another one is granted
  // (were it not, this would never finish).
  HandleTable::Lease held(table, ha, kMain);
  // Taken on a second thread while held stays alive on this one until the test ends.
  std::thread other([&] {
    HandleTable::Lease lease(table, hb, kMain);
    EXPECT_EQ(lease.object(), &b);
  });
  other.join();
}

TEST(HandleTableTest, RemoveWaitsForTheLeaseInProgress) {
  HandleTable table;
  int a = 1;
  int32_t handle = table.add(&a, kMain);
  std::atomic<bool> leaseTaken{false};
  std::atomic<bool> callFinished{false};
  std::thread call([&] {
    HandleTable::Lease lease(table, handle, kMain);
    // Set only once the Lease exists, so the main thread can't call remove before there is a Lease
    // to wait for.
    leaseTaken = true;
    // Long enough for the remove below to be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Stored before the Lease is destroyed at the end of the lambda, so a remove that waits for
    // that must find it true. It also shows the object was still the leased one.
    callFinished = lease.object() == &a;
  });
  while (!leaseTaken.load()) std::this_thread::yield();
  EXPECT_EQ(table.remove(handle, kMain), &a);
  EXPECT_TRUE(callFinished.load()) << "remove returned while the call was still running";
  call.join();
  HandleTable::Lease after(table, handle, kMain);
  EXPECT_EQ(after.object(), nullptr);
  EXPECT_EQ(table.size(), 0);
}

TEST(HandleTableTest, LeasesRacingRemovesNeverSeeARemovedObject) {
  // Callers take Leases on the handle of the moment while one thread
  // replaces it; the object of a removed handle is marked dead right after
  // its remove returns, and no Lease may ever see a dead object.
  HandleTable table;
  const int kCycles = 2000;
  // One slot for the object added before the threads start and one for each cycle, 2001 in all,
  // indexed like objects.
  std::vector<std::atomic<bool>> dead(kCycles + 1);
  std::vector<int> objects(kCycles + 1);
  std::atomic<int32_t> current{table.add(&objects[0], kMain)};
  std::atomic<bool> stop{false};
  std::atomic<int> deadSeen{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        // The handle may be removed between the load and the Lease. A null object is then a
        // correct answer, so only a non-null one is checked.
        HandleTable::Lease lease(table, current.load(), kMain);
        int* object = static_cast<int*>(lease.object());
        if (object != nullptr && dead[object - objects.data()].load()) deadSeen++;
      }
    });
  }
  for (int i = 1; i <= kCycles; i++) {
    // The new handle is published before the old one is removed, so callers that load current from
    // here on get a live handle.
    int32_t old = current.exchange(table.add(&objects[i], kMain));
    int* object = static_cast<int*>(table.remove(old, kMain));
    ASSERT_NE(object, nullptr);
    // Must follow remove: marking it earlier would count Leases that were still rightly held.
    dead[object - objects.data()] = true;
  }
  stop = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(deadSeen.load(), 0);
  // 2001 objects were added and 2000 removed, so the last one is left.
  EXPECT_EQ(table.size(), 1);
}

}  // namespace
