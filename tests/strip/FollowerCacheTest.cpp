// SPDX-License-Identifier: Apache-2.0
// The follower cache against the walk it saves: after every learned pair
// (raised counts, new followers, ties, stamps older than the pair had, a
// reload) its lists and totals are those of ContextDict::followers.
#include "strip/FollowerCache.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "StripTestSupport.h"
#include "storage/WordPair.h"
#include "support/TempDir.h"

namespace kestarin_test {
namespace {

using kestarinconime::ContextDict;
using kestarinconime::FollowerCache;

const int kFull = FollowerCache::kMaxFollowers;

// Compares the cache's answer for word with the walk's, field by field.
void expectSameFollowers(FollowerCache& cache, ContextDict& dict, const std::string& word) {
  static ContextDict::PairFollower cached[kFull], walked[kFull];
  std::vector<unsigned short> units = utf16(word);
  long long cachedTotal = -1, walkedTotal = -2;
  int n =
      cache.followers(&dict, units.data(), static_cast<int>(units.size()), cached, &cachedTotal);
  int m = dict.followers(units.data(), static_cast<int>(units.size()), walked, kFull, &walkedTotal);
  ASSERT_EQ(m, n) << word;
  EXPECT_EQ(walkedTotal, cachedTotal) << word;
  for (int i = 0; i < n; i++) {
    ASSERT_EQ(utf8(walked[i].word, walked[i].length), utf8(cached[i].word, cached[i].length))
        << word << " follower " << i;
    ASSERT_EQ(walked[i].frequency, cached[i].frequency) << word << " follower " << i;
    ASSERT_EQ(walked[i].recency, cached[i].recency) << word << " follower " << i;
  }
}

// Learns (previous, word) the way the session does, telling the cache.
void learn(FollowerCache& cache, ContextDict& dict, const std::string& previous,
           const std::string& word, int stamp) {
  std::vector<unsigned short> a = utf16(previous), b = utf16(word);
  const unsigned long long before = dict.revision();
  dict.learnPairDeferred(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                         stamp);
  cache.learned(&dict, before, a.data(), static_cast<int>(a.size()), b.data(),
                static_cast<int>(b.size()));
}

std::string wordOf(int i) {
  std::string w;
  for (int n = i + 1; n > 0; n /= 26) w += static_cast<char>('a' + n % 26);
  return w;
}

TEST(FollowerCacheTest, ListsStayThoseOfTheWalkThroughLearning) {
  TempDir dir;
  ContextDict dict(1, 1);
  dict.initData(dir.file("pairs.db").c_str());
  FollowerCache cache;
  std::mt19937 random(7);
  // Two busy words (more followers than a list holds) and a quiet one; the
  // followers' stamps and counts are close, so ties are common.
  const char* previous[] = {"busy", "Other", "quiet"};
  for (int i = 0; i < 2 * kFull; i++) {
    learn(cache, dict, "busy", wordOf(i), 10 + static_cast<int>(random() % 3));
    learn(cache, dict, "other", wordOf(i * 7 % (3 * kFull)), 10);
  }
  for (int i = 0; i < 20; i++) learn(cache, dict, "quiet", wordOf(i), 10);
  expectSameFollowers(cache, dict, "busy");
  expectSameFollowers(cache, dict, "other");
  EXPECT_EQ(2, cache.held());
  int heldAfterLearning = 0;
  for (int step = 0; step < 3000; step++) {
    const char* p = previous[random() % 3];
    // Mostly listed followers raised, some unlisted ones, some new ones.
    std::string follower = wordOf(static_cast<int>(random() % (3 * kFull)));
    // Now and then a stamp older than the pair's: its rank falls.
    int stamp = 12 + step / 500 - (random() % 10 == 0 ? 4 : 0);
    learn(cache, dict, p, follower, stamp);
    if (step % 3 == 0) {
      expectSameFollowers(cache, dict, "busy");
      expectSameFollowers(cache, dict, "other");
      expectSameFollowers(cache, dict, "quiet");
      heldAfterLearning += cache.held();
    }
    if (step == 1500) {
      // A write keeps the entries (it changes no count here: a session
      // writes at every sentence end); a reload that rebuilds the tree
      // drops them.
      const unsigned long long beforeWrite = dict.revision();
      EXPECT_EQ(0, dict.flushUnwritten());
      EXPECT_EQ(beforeWrite, dict.revision());
      std::string path = dir.file("pairs.db");
      myString p(path.c_str());
      dict.buildListFromFileDB(p);
      expectSameFollowers(cache, dict, "busy");
    }
    if (HasFatalFailure()) return;
  }
  // The entries were kept through learning, not dropped and walked again.
  EXPECT_GT(heldAfterLearning, 1000);
}

// A pair learned behind the cache's back (no learned() call) moves the
// revision: the next read walks again and is right.
TEST(FollowerCacheTest, AChangeItWasNotToldOfDropsTheEntries) {
  TempDir dir;
  ContextDict dict(1, 1);
  dict.initData(dir.file("pairs.db").c_str());
  FollowerCache cache;
  for (int i = 0; i < kFull + 10; i++) learn(cache, dict, "busy", wordOf(i), 5);
  expectSameFollowers(cache, dict, "busy");
  ASSERT_EQ(1, cache.held());
  std::vector<unsigned short> a = utf16("busy"), b = utf16(wordOf(kFull + 5));
  for (int k = 0; k < 3; k++)
    dict.learnPairDeferred(a.data(), 4, b.data(), static_cast<int>(b.size()), 6);
  expectSameFollowers(cache, dict, "busy");
  // And a learned() after such a change does not trust the old lists.
  for (int k = 0; k < 2; k++)
    dict.learnPairDeferred(a.data(), 4, b.data(), static_cast<int>(b.size()), 6);
  learn(cache, dict, "busy", wordOf(kFull + 6), 6);
  expectSameFollowers(cache, dict, "busy");
}

// A follower at the count's cap does not rise when learned again, and an
// older stamp moves it down: the cached list still agrees with the walk.
TEST(FollowerCacheTest, ACappedFollowerLearnedWithAnOlderStampFalls) {
  TempDir dir;
  ContextDict dict(1, 1);
  dict.initData(dir.file("pairs.db").c_str());
  FollowerCache cache;
  std::vector<unsigned short> a = utf16("busy");
  for (const char* top : {"capped", "second"}) {
    std::vector<unsigned short> b = utf16(top);
    for (unsigned k = 0; k < kestarinconime::WordPair::kMaxFrequency + 2; k++)
      dict.learnPairDeferred(a.data(), 4, b.data(), static_cast<int>(b.size()), 20);
  }
  for (int i = 0; i < kFull + 10; i++) learn(cache, dict, "busy", wordOf(i), 15);
  learn(cache, dict, "busy", "second", 19);
  expectSameFollowers(cache, dict, "busy");
  learn(cache, dict, "busy", "capped", 10);
  expectSameFollowers(cache, dict, "busy");
  static ContextDict::PairFollower walked[kFull];
  ASSERT_EQ(kFull, dict.followers(a.data(), 4, walked, kFull, nullptr));
  EXPECT_EQ("second", utf8(walked[0].word, walked[0].length));
  EXPECT_EQ("capped", utf8(walked[1].word, walked[1].length));
}

}  // namespace
}  // namespace kestarin_test
