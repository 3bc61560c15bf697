// JNI_OnLoad of the built libjni_kestarinconime.so, called with a fake
// virtual machine whose environment answers each lookup as a test case
// wants. It shows what the JVM tests cannot: the exact registration table
// (order, names, signatures, count), the version asked of GetEnv, and the
// GetEnv failure, with the exact standard-error and log lines of each path.
#include <dlfcn.h>
#include <fcntl.h>
#include <jni.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// How the fake environment answers, and what it saw.
struct FakeJvm {
  bool getEnvFails = false;
  bool assetManagerMissing = false;
  bool fieldMissing = false;
  bool nativesClassMissing = false;
  bool registerFails = false;

  jint askedVersion = 0;
  std::vector<std::string> foundClasses;
  bool errorPending = false;
  int registerCalls = 0;
  jint registeredCount = 0;
  std::vector<std::string> names;
  std::vector<std::string> signatures;
  std::vector<void*> functions;
};

FakeJvm* g_fake = nullptr;

// Distinct non-null values for the class and field references.
jclass const kAssetManagerClass = reinterpret_cast<jclass>(0x1001);
jclass const kNativesClass = reinterpret_cast<jclass>(0x1002);
jfieldID const kPeerField = reinterpret_cast<jfieldID>(0x2001);

jint JNICALL fakeGetEnv(JavaVM* vm, void** env, jint version);

jclass JNICALL fakeFindClass(JNIEnv* /*env*/, const char* name) {
  g_fake->foundClasses.push_back(name);
  if (strcmp(name, "android/content/res/AssetManager") == 0 && !g_fake->assetManagerMissing) {
    return kAssetManagerClass;
  }
  if (strcmp(name, "com/kestarin/inputmethod/arabic/BinaryDictionary") == 0 &&
      !g_fake->nativesClassMissing) {
    return kNativesClass;
  }
  g_fake->errorPending = true;  // NoClassDefFoundError
  return nullptr;
}

jfieldID JNICALL fakeGetFieldID(JNIEnv* /*env*/, jclass cls, const char* name, const char* sig) {
  EXPECT_FALSE(g_fake->errorPending);
  EXPECT_EQ(cls, kAssetManagerClass);
  EXPECT_STREQ(name, "mObject");
  EXPECT_STREQ(sig, "I");
  if (g_fake->fieldMissing) {
    g_fake->errorPending = true;  // NoSuchFieldError
    return nullptr;
  }
  return kPeerField;
}

jint JNICALL fakeRegisterNatives(JNIEnv* /*env*/, jclass cls, const JNINativeMethod* methods,
                                 jint count) {
  EXPECT_FALSE(g_fake->errorPending);
  EXPECT_EQ(cls, kNativesClass);
  g_fake->registerCalls++;
  g_fake->registeredCount = count;
  for (jint i = 0; i < count; i++) {
    g_fake->names.push_back(methods[i].name);
    g_fake->signatures.push_back(methods[i].signature);
    g_fake->functions.push_back(methods[i].fnPtr);
  }
  if (g_fake->registerFails) {
    g_fake->errorPending = true;  // NoSuchMethodError
    return -1;
  }
  return 0;
}

jboolean JNICALL fakeExceptionCheck(JNIEnv* /*env*/) {
  return g_fake->errorPending ? JNI_TRUE : JNI_FALSE;
}

void JNICALL fakeExceptionClear(JNIEnv* /*env*/) { g_fake->errorPending = false; }

JNINativeInterface_ makeEnvFunctions() {
  JNINativeInterface_ functions;
  memset(&functions, 0, sizeof functions);
  functions.FindClass = fakeFindClass;
  functions.GetFieldID = fakeGetFieldID;
  functions.RegisterNatives = fakeRegisterNatives;
  functions.ExceptionCheck = fakeExceptionCheck;
  functions.ExceptionClear = fakeExceptionClear;
  return functions;
}

JNINativeInterface_ g_envFunctions = makeEnvFunctions();
JNIEnv_ g_env = {&g_envFunctions};

jint JNICALL fakeGetEnv(JavaVM* /*vm*/, void** env, jint version) {
  g_fake->askedVersion = version;
  if (g_fake->getEnvFails) return JNI_EVERSION;
  *env = &g_env;
  return JNI_OK;
}

JNIInvokeInterface_ makeVmFunctions() {
  JNIInvokeInterface_ functions;
  memset(&functions, 0, sizeof functions);
  functions.GetEnv = fakeGetEnv;
  return functions;
}

JNIInvokeInterface_ g_vmFunctions = makeVmFunctions();
JavaVM_ g_vm = {&g_vmFunctions};

typedef jint (*OnLoad)(JavaVM*, void*);

// What one call of JNI_OnLoad returned and wrote.
struct LoadResult {
  jint result;
  std::string stderrText;
  std::vector<std::string> logLines;
};

// Calls the library's JNI_OnLoad against fake, with standard error sent to
// a file and the log captured.
LoadResult load(FakeJvm* fake) {
  void* library = dlopen(KESTARIN_JNI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << dlerror();
  OnLoad onLoad = reinterpret_cast<OnLoad>(dlsym(library, "JNI_OnLoad"));
  EXPECT_NE(onLoad, nullptr);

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
    g_fake = fake;
    out.result = onLoad(&g_vm, nullptr);
    g_fake = nullptr;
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

TEST(NativeRegistrationTest, RegistersTheEightNativesInTableOrder) {
  FakeJvm fake;
  LoadResult out = load(&fake);
  EXPECT_EQ(out.result, 0x10004);
  EXPECT_EQ(fake.askedVersion, 0x10004);
  EXPECT_EQ(out.stderrText, "");
  EXPECT_TRUE(out.logLines.empty());
  EXPECT_EQ(fake.foundClasses,
            (std::vector<std::string>{"android/content/res/AssetManager", kNatives}));
  EXPECT_EQ(fake.registerCalls, 1);
  EXPECT_EQ(fake.registeredCount, 8);
  EXPECT_EQ(fake.names,
            (std::vector<std::string>{"openNative", "closeNative", "getSuggestionsNative",
                                      "openContextNative", "getSuggestionsContextNative",
                                      "addWordPairNative", "closeContextNative",
                                      "isValidWordNative"}));
  EXPECT_EQ(fake.signatures,
            (std::vector<std::string>{"(Landroid/content/res/AssetManager;Ljava/lang/String;II)I",
                                      "(I)V", "(I[II[C[IIII)I", "(Ljava/lang/String;II)I",
                                      "(I[IIZ[CI[C[IIIII)I", "(I[CI[CII)I", "(I)V",
                                      "(I[CI)Z"}));
  for (void* function : fake.functions) EXPECT_NE(function, nullptr);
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
        FailureCase{"PeerFieldMissing", [](FakeJvm* f) { f->fieldMissing = true; },
                    kFinalStderr, {kFinalLog}, false},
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
