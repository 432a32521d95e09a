// Java mode against a real VM running the recording Kicker fixture.
#include "attach_block.hpp"
#include "orxddbg1.hpp"

#include <gtest/gtest.h>

#include <jni.h>

#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

JavaVM *vm = nullptr;
JNIEnv *env = nullptr;

using Range = std::pair<std::uintptr_t, std::uintptr_t>;

// The readable mappings of this process.
std::set<Range> readable_mappings() {
  std::set<Range> ranges;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::uintptr_t begin = 0, end = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &begin, &end, perms) == 3 && perms[0] == 'r')
      ranges.insert({begin, end});
  }
  return ranges;
}

// The VM keeps its own allocations referenced from memory it maps itself
// (class metadata, compiled code, the class archive), which the leak checker
// does not scan: it would take everything the VM holds for lost. What the VM
// mapped beyond BEFORE is handed to the checker as memory to scan; the
// sanitizer's own heap (poisoned where it starts) is left out.
void scan_vm_memory(const std::set<Range> &before) {
#if defined(__SANITIZE_ADDRESS__)
  for (const Range &range : readable_mappings()) {
    if (before.count(range))
      continue;
    const auto *begin = reinterpret_cast<const char *>(range.first);
    if (__asan_address_is_poisoned(begin))
      continue;
    __lsan_register_root_region(begin, range.second - range.first);
  }
#else
  (void)before;
#endif
}

std::set<Range> before_vm;

class JavaMode : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    std::string path = std::string("-Djava.class.path=") + std::getenv("KICKER_CLASSES");
    // Interpreted only: the tests need no compiler, whose start-up keeps a
    // block the VM never frees.
    std::string interpreted = "-Xint";
    JavaVMOption options[2] = {{path.data(), nullptr}, {interpreted.data(), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    void *made = nullptr;
    before_vm = readable_mappings();
    ASSERT_EQ(JNI_CreateJavaVM(&vm, &made, &args), JNI_OK);
    env = static_cast<JNIEnv *>(made);
  }
  // The VM lives until the program ends (a VM cannot be made twice).
  static void TearDownTestSuite() { scan_vm_memory(before_vm); }

  void SetUp() override {
    ASSERT_NE(env, nullptr);
    kicker_ = env->FindClass("com/orx/debug/export/Kicker");
    ASSERT_NE(kicker_, nullptr);
    // The Kicker class keeps its script for the whole program: each test
    // starts from plain answers.
    for (const char *which : {"stop", "suspend", "attached", "attach"})
      answer(which, 0);
    throw_in("");
    take_calls();
  }

  jmethodID method(const char *name, const char *signature) {
    jmethodID id = env->GetStaticMethodID(kicker_, name, signature);
    EXPECT_NE(id, nullptr) << name;
    return id;
  }

  void answer(const char *which, int value) {
    jstring name = env->NewStringUTF(which);
    env->CallStaticVoidMethod(kicker_, method("answer", "(Ljava/lang/String;I)V"), name, value);
    ASSERT_FALSE(env->ExceptionCheck());
  }

  void throw_in(const char *which) {
    jstring name = env->NewStringUTF(which);
    env->CallStaticVoidMethod(kicker_, method("throwIn", "(Ljava/lang/String;)V"), name);
  }

  // The calls recorded since the last look.
  std::string take_calls() {
    auto text = static_cast<jstring>(
        env->CallStaticObjectMethod(kicker_, method("takeCalls", "()Ljava/lang/String;")));
    const char *chars = env->GetStringUTFChars(text, nullptr);
    std::string out = chars;
    env->ReleaseStringUTFChars(text, chars);
    return out;
  }

  jclass kicker_ = nullptr;
};

} // namespace

TEST_F(JavaMode, StopAndSuspendReturnTheMethodsResult) {
  answer("stop", 17);
  answer("suspend", -6);
  EXPECT_EQ(_debug_stop(1, 5), 17);
  EXPECT_EQ(_ms_debug_suspend(1, 5), -6);
  EXPECT_EQ(take_calls(), "stop(-1);suspend(-1);");
}

TEST_F(JavaMode, StartAndResumePassPositiveDepthsOnly) {
  _debug_start(1, 0);
  _debug_start(1, -5);
  _ms_debug_start(1, 3);
  _debug_resume(1, 3, 2, 9);
  _debug_resume(1, 0, 1, 0);
  EXPECT_EQ(take_calls(), "start(-1);start(-1);start(3);resume(3,2,9);resume(-1,1,0);");
  EXPECT_EQ(debug_call_depth, 0);
}

TEST_F(JavaMode, AttachPassesAddressAndPortAsTheBlockCoversThem) {
  answer("attach", 5);
  Block b = block("10.1.2.3", 4711);
  struct Case {
    unsigned length;
    const char *call;
  } cases[] = {
      {0, "attached();attach(0.0.0.0,0,0);"},     {3, "attached();attach(0.0.0.0,0,0);"},
      {4, "attached();attach(10.1.2.3,0,0);"},    {7, "attached();attach(10.1.2.3,0,0);"},
      {8, "attached();attach(10.1.2.3,4711,0);"}, {64, "attached();attach(10.1.2.3,4711,0);"}};
  for (const Case &c : cases) {
    // A block as long as LENGTH claims, padded beyond the two words.
    unsigned char bytes[64] = {};
    std::memcpy(bytes, b.bytes, sizeof b.bytes);
    EXPECT_EQ(_debug_attach(1, c.length, bytes), 5) << c.length;
    EXPECT_EQ(take_calls(), c.call) << c.length;
  }
}

TEST_F(JavaMode, AlreadyAttachedComparesTheLastPair) {
  Block first = block("1.2.3.4", 99);
  answer("attach", 0);
  ASSERT_EQ(_debug_attach(1, sizeof first, &first), 0);
  take_calls();
  answer("attached", 1);
  EXPECT_EQ(_debug_attach(1, sizeof first, &first), 0);
  EXPECT_EQ(take_calls(), "attached();");
  Block other = block("1.2.3.4", 98);
  EXPECT_EQ(_ms_debug_attach(1, sizeof other, &other), -4);
  EXPECT_EQ(take_calls(), "attached();");
}

TEST_F(JavaMode, DetachCallsTheJavaSide) {
  EXPECT_EQ(_debug_detach(1), 0);
  EXPECT_EQ(take_calls(), "detach();");
}

TEST_F(JavaMode, ThrowingMethodLeavesNoPendingException) {
  struct Case {
    const char *method;
    int (*call)();
    int expected;
  } cases[] = {
      {"stop", [] { return _debug_stop(1, 0); }, -1},
      {"suspend", [] { return _debug_suspend(1, 0); }, -1},
      {"attach",
       [] {
         Block b = block("1.2.3.4", 1);
         return _debug_attach(1, sizeof b, &b);
       },
       -8},
      {"detach", [] { return _debug_detach(1); }, -8},
      {"start",
       [] {
         _debug_start(1, 1);
         return 0;
       },
       0},
  };
  answer("stop", 3);
  answer("suspend", 3);
  answer("attach", 3);
  for (const Case &c : cases) {
    throw_in(c.method);
    EXPECT_EQ(c.call(), c.expected) << c.method;
    EXPECT_FALSE(env->ExceptionCheck()) << c.method;
  }
  throw_in("");
  // The VM is still usable: a plain call goes through.
  EXPECT_EQ(_debug_stop(1, 0), 3);
}

TEST_F(JavaMode, ThrowingAttachedCountsAsNotAttached) {
  throw_in("attached");
  answer("attach", 12);
  Block b = block("1.2.3.4", 1);
  EXPECT_EQ(_debug_attach(1, sizeof b, &b), 12);
  EXPECT_FALSE(env->ExceptionCheck());
  EXPECT_EQ(take_calls(), "attached();attach(1.2.3.4,1,0);");
}

TEST_F(JavaMode, NativeThreadIsAttachedForTheCallOnly) {
  answer("stop", 23);
  int result = 0;
  jint before = JNI_OK, after = JNI_OK;
  std::thread native([&] {
    void *unused = nullptr;
    before = vm->GetEnv(&unused, JNI_VERSION_1_8);
    result = _debug_stop(1, 0);
    after = vm->GetEnv(&unused, JNI_VERSION_1_8);
  });
  native.join();
  EXPECT_EQ(before, JNI_EDETACHED);
  EXPECT_EQ(result, 23);
  EXPECT_EQ(after, JNI_EDETACHED);
  EXPECT_EQ(take_calls(), "stop(-1);");

  // A thread the VM already knows stays attached.
  void *unused = nullptr;
  EXPECT_EQ(_debug_stop(1, 0), 23);
  EXPECT_EQ(vm->GetEnv(&unused, JNI_VERSION_1_8), JNI_OK);
}
