// SPDX-License-Identifier: Apache-2.0
// The natives of the built library called through a fake JNI environment
// that can refuse any request for array elements or string characters. It
// checks what the JVM tests cannot force: every refusal along the way makes
// the native return 0 after releasing exactly what it had obtained, and a
// completed call releases its arrays in order, results copied back (mode 0)
// and inputs discarded (JNI_ABORT). The race tests at the end call the
// natives on one handle from several threads, one of them closing and
// reopening it: every call gives its full result or 0/false, never a mix,
// and the sanitized builds (ASan, TSan) see no fault.
#include <androidfw/AssetManager.h>
#include <jni.h>
#include <stdint.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "FakeJvm.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using namespace std::string_literals;
using kestarin_test::FakeArray;
using kestarin_test::FakeJvm;
using kestarin_test::FakeRelease;
using kestarin_test::FakeString;
using kestarin_test::charArray;
using kestarin_test::charRef;
using kestarin_test::intArray;
using kestarin_test::ref;

typedef jint (*OpenNative)(JNIEnv*, jobject, jobject, jstring, jint, jint);
typedef void (*CloseNative)(JNIEnv*, jobject, jint);
typedef jint (*GetSuggestionsNative)(JNIEnv*, jobject, jint, jintArray, jint, jcharArray,
                                     jintArray, jint, jint, jint);
typedef jint (*GetCorrectionsNative)(JNIEnv*, jobject, jint, jintArray, jint, jcharArray,
                                     jintArray, jintArray, jint, jint, jint);
typedef jboolean (*IsValidWordNative)(JNIEnv*, jobject, jint, jcharArray, jint);
typedef jint (*OpenContextNative)(JNIEnv*, jobject, jstring, jint, jint);
typedef jint (*GetSuggestionsContextNative)(JNIEnv*, jobject, jint, jintArray, jint, jboolean,
                                            jcharArray, jint, jcharArray, jintArray, jint, jint,
                                            jint, jint);
typedef jint (*AddWordPairNative)(JNIEnv*, jobject, jint, jcharArray, jint, jcharArray, jint,
                                  jint);

const char kFixtureApk[] = KESTARIN_BINARY_DIR "/java/fixture/fixture.apk";
const char kDictPath[] = "main.dict";
// Stands for the Java asset manager object; only its long field is read.
jobject const kAssetManagerObject = reinterpret_cast<jobject>(0x3001);

// A real android::AssetManager over the fixture APK, the peer that the host
// libandroid's AAssetManager_fromJava finds in the long field mObject.
class FixtureAssetManager {
 public:
  FixtureAssetManager() {
    int32_t cookie = 0;
    m_added = m_manager.addAssetPath(android::String8(kFixtureApk), &cookie);
  }
  bool ok() const { return m_added; }
  jlong peer() { return static_cast<jlong>(reinterpret_cast<uintptr_t>(&m_manager)); }

 private:
  android::AssetManager m_manager;
  bool m_added = false;
};

class NativeMarshallingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kestarin_test::loadLibrary(&m_fake), 0x10004);
    m_open = reinterpret_cast<OpenNative>(m_fake.native("openNative"));
    m_close = reinterpret_cast<CloseNative>(m_fake.native("closeNative"));
    m_search = reinterpret_cast<GetSuggestionsNative>(m_fake.native("getSuggestionsNative"));
    m_check = reinterpret_cast<IsValidWordNative>(m_fake.native("isValidWordNative"));
    m_correct = reinterpret_cast<GetCorrectionsNative>(m_fake.native("getCorrectionsNative"));
    m_openContext = reinterpret_cast<OpenContextNative>(m_fake.native("openContextNative"));
    m_closeContext = reinterpret_cast<CloseNative>(m_fake.native("closeContextNative"));
    m_searchContext =
        reinterpret_cast<GetSuggestionsContextNative>(m_fake.native("getSuggestionsContextNative"));
    m_learn = reinterpret_cast<AddWordPairNative>(m_fake.native("addWordPairNative"));
    ASSERT_TRUE(m_assets.ok()) << kFixtureApk;
    m_fake.longField = m_assets.peer();
  }

  // A fresh request count and release list for the call under test.
  void arrange(int failRequest) {
    m_fake.requests = 0;
    m_fake.releases.clear();
    m_fake.errorPending = false;
    m_fake.failRequest = failRequest;
  }

  jint openMain() {
    FakeString path{kDictPath};
    arrange(0);
    return m_open(env(), nullptr, kAssetManagerObject, ref(path), 2, 3);
  }

  jint openContextDictionary() {
    FakeString path{m_dir.file("pairs.db")};
    arrange(0);
    return m_openContext(env(), nullptr, ref(path), 2, 3);
  }

  JNIEnv* env() { return m_fake.env(); }

  FakeJvm m_fake;
  FixtureAssetManager m_assets;
  kestarin_test::TempDir m_dir;
  OpenNative m_open;
  CloseNative m_close;
  GetSuggestionsNative m_search;
  GetCorrectionsNative m_correct;
  IsValidWordNative m_check;
  OpenContextNative m_openContext;
  CloseNative m_closeContext;
  GetSuggestionsContextNative m_searchContext;
  AddWordPairNative m_learn;
};

// A native that gives up releases what it had obtained, the latest first.
std::vector<FakeRelease> lastFirst(std::vector<FakeRelease> obtained) {
  return std::vector<FakeRelease>(obtained.rbegin(), obtained.rend());
}

void expectReleases(const FakeJvm& fake, const std::vector<FakeRelease>& expected) {
  ASSERT_EQ(fake.releases.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(fake.releases[i].object, expected[i].object) << "release " << i;
    EXPECT_EQ(fake.releases[i].mode, expected[i].mode) << "release " << i;
  }
  EXPECT_EQ(fake.outstanding, 0) << "elements obtained and never released";
}

TEST_F(NativeMarshallingTest, OpenReleasesThePathOnEveryPath) {
  FakeString path{kDictPath};
  FakeString missing{"res/raw/missing.dict"};

  arrange(1);  // the path's characters are refused
  EXPECT_EQ(m_open(env(), nullptr, kAssetManagerObject, ref(path), 2, 3), 0);
  expectReleases(m_fake, {});

  arrange(0);
  EXPECT_EQ(m_open(env(), nullptr, kAssetManagerObject, ref(missing), 2, 3), 0);
  expectReleases(m_fake, {{&missing, -1}});

  arrange(0);
  jint handle = m_open(env(), nullptr, kAssetManagerObject, ref(path), 2, 3);
  EXPECT_GT(handle, 0);
  expectReleases(m_fake, {{&path, -1}});
  m_close(env(), nullptr, handle);

  // No peer: nothing is asked of the path at all.
  m_fake.longField = 0;
  arrange(0);
  EXPECT_EQ(m_open(env(), nullptr, kAssetManagerObject, ref(path), 2, 3), 0);
  EXPECT_EQ(m_fake.requests, 0);
}

// A file that is not a dictionary image opens as before, with one log line
// that says what the check found; a real image opens without a line.
TEST_F(NativeMarshallingTest, OpenLogsOneLineForAFileThatIsNotADictionaryImage) {
  FakeString notImage{"words.tsv"};
  kestarin_test::LogCapture capture;
  arrange(0);
  jint handle = m_open(env(), nullptr, kAssetManagerObject, ref(notImage), 2, 3);
  EXPECT_GT(handle, 0);
  ASSERT_EQ(capture.messages().size(), 1u);
  const std::string line = capture.messages()[0];
  EXPECT_EQ(line.rfind("DICT: words.tsv: not a dictionary image: ", 0), 0u) << line;
  EXPECT_EQ(line.back(), '\n');
  // Its searches walk it fully checked and stay inside it.
  FakeArray codes = intArray({'h', 'e'});
  FakeArray words = charArray(std::u16string(4 * 8, u'z'));
  FakeArray scores = intArray({7, 7, 7, 7});
  arrange(0);
  jint found =
      m_search(env(), nullptr, handle, ref(codes), 2, charRef(words), ref(scores), 8, 4, 1);
  EXPECT_GE(found, 0);
  EXPECT_LE(found, 4);
  m_close(env(), nullptr, handle);

  capture.clear();
  handle = openMain();
  EXPECT_GT(handle, 0);
  EXPECT_TRUE(capture.messages().empty());
  m_close(env(), nullptr, handle);
}

TEST_F(NativeMarshallingTest, MainSearchReleasesInOrderWithTheRightModes) {
  jint handle = openMain();
  ASSERT_GT(handle, 0);
  FakeArray codes = intArray({'H', 'e', 'l'});
  FakeArray words = charArray(std::u16string(4 * 8, u'z'));
  FakeArray scores = intArray({7, 7, 7, 7});
  arrange(0);
  EXPECT_EQ(m_search(env(), nullptr, handle, ref(codes), 3, charRef(words), ref(scores), 8, 4, 1),
            4);
  expectReleases(m_fake, {{&scores, 0}, {&codes, JNI_ABORT}, {&words, 0}});
  EXPECT_EQ(codes.ints, (std::vector<jint>{'H', 'e', 'l'})) << "typed codes were copied back";
  EXPECT_EQ(scores.ints, (std::vector<jint>{800, 720, 640, 320}));
  EXPECT_EQ(std::u16string(words.chars.begin(), words.chars.begin() + 6), u"Hello\0"s);
  m_close(env(), nullptr, handle);
}

TEST_F(NativeMarshallingTest, MainSearchRefusedElementsReleaseWhatWasObtained) {
  jint handle = openMain();
  ASSERT_GT(handle, 0);
  for (int fail = 1; fail <= 3; fail++) {
    FakeArray codes = intArray({'h', 'e', 'l'});
    FakeArray words = charArray(std::u16string(4 * 8, u'z'));
    FakeArray scores = intArray({7, 7, 7, 7});
    arrange(fail);
    EXPECT_EQ(m_search(env(), nullptr, handle, ref(codes), 3, charRef(words), ref(scores), 8, 4, 1),
              0)
        << "request " << fail << " refused";
    std::vector<FakeRelease> obtained = {{&scores, JNI_ABORT}, {&codes, JNI_ABORT}};
    obtained.resize(fail - 1);
    expectReleases(m_fake, lastFirst(obtained));
    EXPECT_EQ(scores.ints, (std::vector<jint>{7, 7, 7, 7}));
    EXPECT_EQ(words.chars, std::vector<jchar>(32, u'z'));
  }

  FakeArray word = charArray(u"hello");
  arrange(1);
  EXPECT_EQ(m_check(env(), nullptr, handle, charRef(word), 5), JNI_FALSE);
  expectReleases(m_fake, {});
  arrange(0);
  EXPECT_EQ(m_check(env(), nullptr, handle, charRef(word), 5), JNI_TRUE);
  expectReleases(m_fake, {{&word, JNI_ABORT}});
  m_close(env(), nullptr, handle);
}

// The correction native: results and masks copied back, the typed codes
// discarded, in order; a refusal at any of its four requests releases what
// it had, and no array changes.
TEST_F(NativeMarshallingTest, CorrectionSearchReleasesInOrderAndOnRefusal) {
  jint handle = openMain();
  ASSERT_GT(handle, 0);
  for (int fail = 0; fail <= 4; fail++) {
    FakeArray codes = intArray({'h', 'e', 'l', 'o'});
    FakeArray words = charArray(std::u16string(4 * 8, u'z'));
    FakeArray scores = intArray({7, 7, 7, 7});
    FakeArray masks = intArray({7, 7, 7, 7});
    arrange(fail);
    jint found = m_correct(env(), nullptr, handle, ref(codes), 4, charRef(words), ref(scores),
                           ref(masks), 8, 4, 1);
    if (fail == 0) {
      EXPECT_EQ(found, 4);
      expectReleases(m_fake, {{&scores, 0}, {&masks, 0}, {&codes, JNI_ABORT}, {&words, 0}});
      EXPECT_EQ(masks.ints, (std::vector<jint>{1, 4, 4, 4}));  // omitted, then extra keys
      EXPECT_EQ(std::u16string(words.chars.begin(), words.chars.begin() + 6), u"hello\0"s);
      continue;
    }
    EXPECT_EQ(found, 0) << "request " << fail << " refused";
    std::vector<FakeRelease> obtained = {{&scores, JNI_ABORT}, {&masks, JNI_ABORT},
                                         {&codes, JNI_ABORT}};
    obtained.resize(fail - 1);
    expectReleases(m_fake, lastFirst(obtained));
    EXPECT_EQ(scores.ints, (std::vector<jint>{7, 7, 7, 7}));
    EXPECT_EQ(masks.ints, (std::vector<jint>{7, 7, 7, 7}));
  }
  m_close(env(), nullptr, handle);
}

TEST_F(NativeMarshallingTest, ContextOpenReleasesThePath) {
  FakeString path{m_dir.file("open.db")};
  arrange(1);
  EXPECT_EQ(m_openContext(env(), nullptr, ref(path), 2, 3), 0);
  expectReleases(m_fake, {});
  arrange(0);
  jint handle = m_openContext(env(), nullptr, ref(path), 2, 3);
  EXPECT_GT(handle, 0);
  expectReleases(m_fake, {{&path, -1}});
  m_closeContext(env(), nullptr, handle);
}

TEST_F(NativeMarshallingTest, ContextCallsReleaseInOrderAndOnRefusal) {
  jint handle = openContextDictionary();
  ASSERT_GT(handle, 0);

  // Learning: a refused word learns nothing.
  for (int fail = 1; fail <= 2; fail++) {
    FakeArray first = charArray(u"the");
    FakeArray second = charArray(u"cat");
    arrange(fail);
    EXPECT_EQ(m_learn(env(), nullptr, handle, charRef(first), 3, charRef(second), 3, 4), 0);
    std::vector<FakeRelease> obtained = {{&first, JNI_ABORT}};
    obtained.resize(fail - 1);
    expectReleases(m_fake, lastFirst(obtained));
  }
  FakeArray codes = intArray({'C', -1});
  FakeArray previous = charArray(u"the");
  FakeArray words = charArray(std::u16string(2 * 6, u'z'));
  FakeArray scores = intArray({7, 7});
  arrange(0);
  EXPECT_EQ(m_searchContext(env(), nullptr, handle, ref(codes), 1, JNI_FALSE, charRef(previous), 3,
                           charRef(words), ref(scores), 6, 2, 2, 5),
            0)
      << "a refused learning call learned the pair";

  FakeArray first = charArray(u"the");
  FakeArray second = charArray(u"cat");
  arrange(0);
  EXPECT_EQ(m_learn(env(), nullptr, handle, charRef(first), 3, charRef(second), 3, 4), 0);
  expectReleases(m_fake, {{&first, JNI_ABORT}, {&second, JNI_ABORT}});

  // Searching: release order and modes, then each refusal.
  arrange(0);
  EXPECT_EQ(m_searchContext(env(), nullptr, handle, ref(codes), 1, JNI_FALSE, charRef(previous), 3,
                           charRef(words), ref(scores), 6, 2, 2, 5),
            1);
  expectReleases(m_fake, {{&scores, 0}, {&codes, JNI_ABORT}, {&words, 0}, {&previous, JNI_ABORT}});
  EXPECT_EQ(codes.ints, (std::vector<jint>{'C', -1}));
  // (1000 / (5 - 4) + 1) * 2, times 2 for the matching first letter.
  EXPECT_EQ(scores.ints, (std::vector<jint>{4004, 0}));
  EXPECT_EQ(std::u16string(words.chars.begin(), words.chars.begin() + 4), u"Cat\0"s);

  for (int fail = 1; fail <= 4; fail++) {
    FakeArray marked = intArray({7, 7});
    FakeArray slots = charArray(std::u16string(2 * 6, u'z'));
    arrange(fail);
    EXPECT_EQ(m_searchContext(env(), nullptr, handle, ref(codes), 1, JNI_FALSE, charRef(previous),
                             3, charRef(slots), ref(marked), 6, 2, 2, 5),
              0)
        << "request " << fail << " refused";
    std::vector<FakeRelease> obtained = {
        {&marked, JNI_ABORT}, {&codes, JNI_ABORT}, {&slots, JNI_ABORT}};
    obtained.resize(fail - 1);
    expectReleases(m_fake, lastFirst(obtained));
    EXPECT_EQ(marked.ints, (std::vector<jint>{7, 7}));
    EXPECT_EQ(slots.chars, std::vector<jchar>(12, u'z'));
  }
  m_closeContext(env(), nullptr, handle);
}

// Sizes above the natives' limits are refused before any array is touched,
// even when the arrays hold them; sizes at the limits are served.
TEST_F(NativeMarshallingTest, SizesAboveTheLimitsAreRefused) {
  jint main = openMain();
  jint context = openContextDictionary();
  ASSERT_GT(main, 0);
  ASSERT_GT(context, 0);
  FakeArray first = charArray(u"the");
  FakeArray second = charArray(u"cat");
  arrange(0);
  ASSERT_EQ(m_learn(env(), nullptr, context, charRef(first), 3, charRef(second), 3, 4), 0);

  struct Sizes {
    const char* what;
    jint typedLength, maxWordLength, maxWords, maxAlternatives, prevLength;
    bool mainServed, contextServed;
  } cases[] = {
      {"all at their limits", 128, 256, 127, 32, 256, true, true},
      {"typed positions", 129, 8, 4, 2, 3, false, false},
      {"slot width", 1, 257, 4, 2, 3, false, false},
      {"slots", 1, 8, 128, 2, 3, false, false},
      {"alternatives", 1, 8, 4, 33, 3, false, false},
      {"previous word (context only)", 1, 8, 4, 2, 257, true, false},
  };
  for (const Sizes& c : cases) {
    // Arrays that hold every size asked for: positions of 'c' then -1 (the
    // context's end of a position), a previous word starting with "the".
    std::vector<jint> typed((size_t)c.typedLength * c.maxAlternatives, 'c');
    for (size_t p = 1; p < typed.size(); p += c.maxAlternatives) typed[p] = -1;
    FakeArray codes = intArray(typed);
    FakeArray words = charArray(std::u16string((size_t)c.maxWords * c.maxWordLength, u'z'));
    FakeArray scores = intArray(std::vector<jint>(c.maxWords, 7));
    FakeArray previous = charArray(u"the" + std::u16string(c.prevLength - 3, u'e'));
    const std::vector<jchar> untouchedWords = words.chars;
    const std::vector<jint> untouchedScores = scores.ints;

    arrange(0);
    jint count = m_search(env(), nullptr, main, ref(codes), c.typedLength, charRef(words),
                         ref(scores), c.maxWordLength, c.maxWords, c.maxAlternatives);
    EXPECT_EQ(m_fake.requests > 0, c.mainServed) << "main: " << c.what;
    if (!c.mainServed) {
      EXPECT_EQ(count, 0) << "main: " << c.what;
      EXPECT_EQ(words.chars, untouchedWords) << "main: " << c.what;
      EXPECT_EQ(scores.ints, untouchedScores) << "main: " << c.what;
    }

    words.chars = untouchedWords;
    scores.ints = untouchedScores;
    arrange(0);
    count = m_searchContext(env(), nullptr, context, ref(codes), c.typedLength, JNI_FALSE,
                           charRef(previous), c.prevLength, charRef(words), ref(scores),
                           c.maxWordLength, c.maxWords, c.maxAlternatives, 5);
    EXPECT_EQ(m_fake.requests > 0, c.contextServed) << "context: " << c.what;
    if (!c.contextServed) {
      EXPECT_EQ(count, 0) << "context: " << c.what;
      EXPECT_EQ(words.chars, untouchedWords) << "context: " << c.what;
      EXPECT_EQ(scores.ints, untouchedScores) << "context: " << c.what;
    }
  }
  m_close(env(), nullptr, main);
  m_closeContext(env(), nullptr, context);
}

// A size of -1, the negative size nearest the accepted ones, is refused as
// every negative size is: 0 before any array is touched, while the same
// call with that size at 0 or more would be served (the previous word's
// length counts for the context search only).
TEST_F(NativeMarshallingTest, SizesOfMinusOneAreRefused) {
  jint main = openMain();
  jint context = openContextDictionary();
  ASSERT_GT(main, 0);
  ASSERT_GT(context, 0);
  struct Sizes {
    const char* what;
    jint typedLength, maxWordLength, maxWords, maxAlternatives, prevLength;
    bool mainRefused;
  } cases[] = {
      {"typed positions", -1, 8, 4, 2, 3, true}, {"slot width", 1, -1, 4, 2, 3, true},
      {"slots", 1, 8, -1, 2, 3, true},           {"alternatives", 1, 8, 4, -1, 3, true},
      {"previous word", 1, 8, 4, 2, -1, false},
  };
  for (const Sizes& c : cases) {
    FakeArray codes = intArray(std::vector<jint>(8, 'c'));
    FakeArray words = charArray(std::u16string(64, u'z'));
    FakeArray scores = intArray(std::vector<jint>(8, 7));
    FakeArray previous = charArray(u"the");
    const std::vector<jchar> untouchedWords = words.chars;
    const std::vector<jint> untouchedScores = scores.ints;
    arrange(0);
    jint count = m_search(env(), nullptr, main, ref(codes), c.typedLength, charRef(words),
                         ref(scores), c.maxWordLength, c.maxWords, c.maxAlternatives);
    if (c.mainRefused) {
      EXPECT_EQ(count, 0) << "main: " << c.what;
      EXPECT_EQ(m_fake.requests, 0) << "main: " << c.what;
      EXPECT_EQ(words.chars, untouchedWords) << "main: " << c.what;
      EXPECT_EQ(scores.ints, untouchedScores) << "main: " << c.what;
    }
    words.chars = untouchedWords;
    scores.ints = untouchedScores;
    arrange(0);
    count = m_searchContext(env(), nullptr, context, ref(codes), c.typedLength, JNI_FALSE,
                           charRef(previous), c.prevLength, charRef(words), ref(scores),
                           c.maxWordLength, c.maxWords, c.maxAlternatives, 5);
    EXPECT_EQ(count, 0) << "context: " << c.what;
    EXPECT_EQ(m_fake.requests, 0) << "context: " << c.what;
    EXPECT_EQ(words.chars, untouchedWords) << "context: " << c.what;
    EXPECT_EQ(scores.ints, untouchedScores) << "context: " << c.what;
  }
  m_close(env(), nullptr, main);
  m_closeContext(env(), nullptr, context);
}

// The race: threads on the handles of the moment while one thread closes
// and reopens both dictionaries. Each call must see a whole dictionary or
// none: the full result, or 0/false after a close.
class NativeRaceTest : public NativeMarshallingTest {
 protected:
  // One main search for "hel" with 4 slots of 8 units; the count, the
  // scores and the words are returned in result.
  struct MainResult {
    jint count;
    std::vector<jint> scores;
    std::vector<jchar> words;
    bool operator==(const MainResult& o) const {
      return count == o.count && scores == o.scores && words == o.words;
    }
  };
  MainResult searchMain(jint handle, const std::vector<jint>& typed) {
    FakeArray codes = intArray(typed);
    FakeArray words = charArray(std::u16string(4 * 8, u'z'));
    FakeArray scores = intArray({7, 7, 7, 7});
    jint count = m_search(env(), nullptr, handle, ref(codes), static_cast<jint>(typed.size()),
                         charRef(words), ref(scores), 8, 4, 1);
    return MainResult{count, scores.ints, words.chars};
  }
  // The result of a search on a closed or unknown handle: 0, arrays untouched.
  static MainResult refused() {
    return MainResult{0, {7, 7, 7, 7}, std::vector<jchar>(32, u'z')};
  }

  jint searchContext(jint handle) {
    FakeArray codes = intArray({'c', -1});
    FakeArray previous = charArray(u"the");
    FakeArray words = charArray(std::u16string(2 * 6, u'z'));
    FakeArray scores = intArray({7, 7});
    return m_searchContext(env(), nullptr, handle, ref(codes), 1, JNI_FALSE, charRef(previous), 3,
                          charRef(words), ref(scores), 6, 2, 2, 5);
  }

  jint learnPair(jint handle) {
    FakeArray first = charArray(u"the");
    FakeArray second = charArray(u"cat");
    return m_learn(env(), nullptr, handle, charRef(first), 3, charRef(second), 3, 4);
  }

  // openMain and openContextDictionary without touching the request
  // records, which other threads are using.
  jint reopenMain() {
    FakeString path{kDictPath};
    return m_open(env(), nullptr, kAssetManagerObject, ref(path), 2, 3);
  }
  jint reopenContext() {
    FakeString path{m_dir.file("pairs.db")};
    return m_openContext(env(), nullptr, ref(path), 2, 3);
  }
};

TEST_F(NativeRaceTest, EightThreadsWithOneClosingAndReopening) {
  std::atomic<jint> mainHandle{openMain()};
  std::atomic<jint> contextHandle{openContextDictionary()};
  ASSERT_GT(mainHandle.load(), 0);
  ASSERT_GT(contextHandle.load(), 0);
  ASSERT_EQ(learnPair(contextHandle.load()), 0);
  const MainResult full = searchMain(mainHandle.load(), {'h', 'e', 'l'});
  ASSERT_EQ(full.count, 4);
  const jint contextFull = searchContext(contextHandle.load());
  ASSERT_EQ(contextFull, 1);

  std::atomic<bool> stop{false};
  std::atomic<int> wholeCalls{0};
  std::atomic<int> faults{0};
  std::vector<std::thread> threads;
  // Seven callers, each on both dictionaries in turn.
  for (int t = 0; t < 7; t++) {
    threads.emplace_back([&, t] {
      FakeArray word = charArray(u"hello");
      while (!stop.load()) {
        jint main = mainHandle.load();
        MainResult got = searchMain(main, {'h', 'e', 'l'});
        if (!(got == full) && !(got == refused())) faults++;
        if (got.count == 4) wholeCalls++;
        jboolean valid = m_check(env(), nullptr, main, charRef(word), 5);
        if (valid != JNI_TRUE && valid != JNI_FALSE) faults++;
        jint context = contextHandle.load();
        if (t % 2 == 0) {
          if (learnPair(context) != 0) faults++;
        } else {
          jint count = searchContext(context);
          if (count != contextFull && count != 0) faults++;
        }
      }
    });
  }
  // The eighth closes and reopens both, each new handle published before
  // the old one is closed, so callers meet open, closing and closed handles.
  threads.emplace_back([&] {
    for (int cycle = 0; cycle < 30; cycle++) {
      jint main = reopenMain();
      jint context = reopenContext();
      if (main == 0 || context == 0) faults++;
      m_close(env(), nullptr, mainHandle.exchange(main));
      m_closeContext(env(), nullptr, contextHandle.exchange(context));
    }
    // On a busy machine the 30 cycles can end before any caller finished a
    // search; the callers go on with the last handles until one has, so
    // that the count below says something (bounded, so a fault fails the
    // test instead of hanging it).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (wholeCalls.load() == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    stop = true;
  });
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(faults.load(), 0) << "a call saw part of a dictionary";
  EXPECT_GT(wholeCalls.load(), 0);
  m_close(env(), nullptr, mainHandle.load());
  m_closeContext(env(), nullptr, contextHandle.load());
  EXPECT_EQ(m_fake.outstanding, 0) << "elements obtained and never released";
  // A closed handle gives 0/false and leaves the arrays alone.
  EXPECT_TRUE(searchMain(mainHandle.load(), {'h', 'e', 'l'}) == refused());
  EXPECT_EQ(searchContext(contextHandle.load()), 0);
  EXPECT_EQ(learnPair(contextHandle.load()), 0);
}

TEST_F(NativeRaceTest, TwoThreadsSearchingOneMainHandle) {
  jint handle = openMain();
  ASSERT_GT(handle, 0);
  // Two searches with different results, each checked against what it
  // gives alone.
  const std::vector<std::vector<jint>> typed = {{'h', 'e', 'l'}, {'c', 'a'}};
  std::vector<MainResult> alone;
  for (const std::vector<jint>& codes : typed) alone.push_back(searchMain(handle, codes));
  ASSERT_FALSE(alone[0] == alone[1]);
  ASSERT_GT(alone[1].count, 0);

  std::atomic<int> mixed{0};
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < typed.size(); t++) {
    threads.emplace_back([&, t] {
      // Both start together, so that their searches overlap.
      ready++;
      while (ready.load() < static_cast<int>(typed.size())) std::this_thread::yield();
      for (int i = 0; i < 20000; i++) {
        if (!(searchMain(handle, typed[t]) == alone[t])) mixed++;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mixed.load(), 0) << "searches on one handle mixed their results";
  m_close(env(), nullptr, handle);
}

}  // namespace
