// SPDX-License-Identifier: Apache-2.0
// JNI_OnLoad of the built libjni_kestarinconime.so, called with a fake
// virtual machine whose environment answers each lookup as a test case
// wants. It shows what the JVM tests cannot: the exact registration table
// (order, names, signatures, count), the version asked of GetEnv, and the
// GetEnv failure, with the exact standard-error and log lines of each path.
#include <fcntl.h>
#include <jni.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "FakeJvm.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using kestarin_test::FakeJvm;

// What one call of JNI_OnLoad returned and wrote.
struct LoadResult {
  jint result;
  std::string stderrText;
  std::vector<std::string> logLines;
};

// Calls the library's JNI_OnLoad against fake, with standard error sent to
// a file and the log captured.
LoadResult load(FakeJvm* fake) {
  kestarin_test::TempDir dir;
  std::string errPath = dir.file("stderr.txt");
  fflush(stderr);
  int saved = dup(2);
  int file = open(errPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  dup2(file, 2);
  close(file);

  LoadResult out;
  {
    kestarin_test::LogCapture capture;
    out.result = kestarin_test::loadLibrary(fake);
    out.logLines = capture.messages();
  }
  fflush(stderr);
  dup2(saved, 2);
  close(saved);

  FILE* in = fopen(errPath.c_str(), "r");
  char buffer[4096];
  size_t n = fread(buffer, 1, sizeof buffer, in);
  fclose(in);
  out.stderrText.assign(buffer, n);
  return out;
}

const char kNatives[] = "com/kestarin/inputmethod/arabic/BinaryDictionary";

// The eight natives of the keyboard first, unchanged, then the correction
// search's, then the typing session's.
TEST(NativeRegistrationTest, RegistersTheNativesInTableOrder) {
  FakeJvm fake;
  LoadResult out = load(&fake);
  EXPECT_EQ(out.result, 0x10004);
  EXPECT_EQ(fake.askedVersion, 0x10004);
  EXPECT_EQ(out.stderrText, "");
  EXPECT_TRUE(out.logLines.empty());
  EXPECT_EQ(fake.foundClasses,
            (std::vector<std::string>{"android/content/res/AssetManager", kNatives}));
  EXPECT_EQ(fake.registerCalls, 1);
  EXPECT_EQ(fake.names,
            (std::vector<std::string>{"openNative", "closeNative", "getSuggestionsNative",
                                      "openContextNative", "getSuggestionsContextNative",
                                      "addWordPairNative", "closeContextNative",
                                      "isValidWordNative", "getCorrectionsNative",
                                      "openSessionNative",
                                      "closeSessionNative", "sessionKeyPressNative",
                                      "sessionDeleteBackwardNative", "sessionCommitWordNative",
                                      "sessionMoveCursorNative", "sessionIdleNative",
                                      "sessionFlushNative", "sessionStripNative",
                                      "sessionTypedIsStoredNative"}));
  EXPECT_EQ(fake.signatures,
            (std::vector<std::string>{"(Landroid/content/res/AssetManager;Ljava/lang/String;II)I",
                                      "(I)V", "(I[II[C[IIII)I", "(Ljava/lang/String;II)I",
                                      "(I[IIZ[CI[C[IIIII)I", "(I[CI[CII)I", "(I)V",
                                      "(I[CI)Z", "(I[II[C[I[IIII)I",
                                      "(Landroid/content/res/AssetManager;Ljava/lang/String;"
                                      "Ljava/lang/String;)I",
                                      "(I)V", "(I[II)I", "(I)I", "(I[CIZI)I", "(I[CI[CI[CI)I",
                                      "(I)I", "(I)I", "(I[C[I[III)I", "(I)Z"}));
  for (const JNINativeMethod& method : fake.registered) EXPECT_NE(method.fnPtr, nullptr);
}

// The asset manager is reached through AAssetManager_fromJava when a
// dictionary is opened, so the load asks for no field: an asset manager
// class whose peer field is missing or of another type (an int on Android
// 4, a long since 5.0) no longer refuses the library.
TEST(NativeRegistrationTest, LoadsWithoutLookingUpAnyField) {
  FakeJvm fake;
  fake.fieldMissing = true;
  LoadResult out = load(&fake);
  EXPECT_EQ(out.result, 0x10004);
  EXPECT_TRUE(fake.fieldLookups.empty());
  EXPECT_EQ(fake.registerCalls, 1);
  EXPECT_TRUE(out.logLines.empty());
}

// One failed load: what the fake answers, and the exact lines expected.
struct FailureCase {
  const char* name;
  void (*arrange)(FakeJvm*);
  const char* stderrText;
  std::vector<std::string> logLines;
  bool registers;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class NativeRegistrationFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NativeRegistrationFailureTest, RefusesTheLoadWithTheExactLines) {
  const FailureCase& c = GetParam();
  FakeJvm fake;
  c.arrange(&fake);
  LoadResult out = load(&fake);
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(out.stderrText, c.stderrText);
  EXPECT_EQ(out.logLines, c.logLines);
  EXPECT_EQ(fake.registerCalls, c.registers ? 1 : 0);
  EXPECT_FALSE(fake.errorPending) << "the lookup's pending error was not cleared";
}

const std::string kFinalLog = "ERROR: BinaryContextDictionary native registration failed";
const char kFinalStderr[] = "ERROR: BinaryDictionary native registration failed\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, NativeRegistrationFailureTest,
    ::testing::Values(
        FailureCase{"GetEnvFails", [](FakeJvm* f) { f->getEnvFails = true; },
                    "ERROR: GetEnv failed\n", {"ERROR: GetEnv failed"}, false},
        FailureCase{"AssetManagerMissing", [](FakeJvm* f) { f->assetManagerMissing = true; },
                    kFinalStderr,
                    {"Can't find android/content/res/AssetManager", kFinalLog}, false},
        FailureCase{"NativesClassMissing", [](FakeJvm* f) { f->nativesClassMissing = true; },
                    "Native registration unable to find class "
                    "'com/kestarin/inputmethod/arabic/BinaryDictionary'\n"
                    "ERROR: BinaryDictionary native registration failed\n",
                    {"Native registration unable to find class "
                     "'com/kestarin/inputmethod/arabic/BinaryDictionary'",
                     kFinalLog},
                    false},
        FailureCase{"RegisterNativesFails", [](FakeJvm* f) { f->registerFails = true; },
                    "RegisterNatives failed for "
                    "'com/kestarin/inputmethod/arabic/BinaryDictionary'\n"
                    "ERROR: BinaryDictionary native registration failed\n",
                    {"RegisterNatives failed for "
                     "'com/kestarin/inputmethod/arabic/BinaryDictionary'",
                     kFinalLog},
                    true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
