// Processor faults and stack overflow in a pass: messages 5 and 7, after the
// stored clean-up.
#include "cgtest/support.h"

#include "driver/backend.h"
#include "driver/messages.h"
#include "driver/timer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

namespace {

class CleanupRecorder : public cgtest::RecordingServices {
public:
  void discard_temporary_files() override {
    const char text[] = "cleanup ran\n";
    ssize_t n = ::write(2, text, sizeof text - 1);
    (void)n;
  }
};

// A page that may not be touched: writing to it is a processor fault.
volatile int *no_access_page() {
  void *p = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return static_cast<volatile int *>(p);
}

volatile bool g_keep_going = true;

int recurse(int depth) {
  volatile char pad[4096];
  pad[0] = static_cast<char>(depth);
  if (!g_keep_going)
    return pad[0];
  return recurse(depth + 1) + pad[0];
}

class Faults : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    dir = cgtest::temp_dir() + "/faults";
    std::filesystem::create_directories(dir);
    wcb::UnitBuilder b;
    b.options({});
    b.declare("main", 10, 14, 0);
    b.entry_record("main", 7);
    b.op(40, 18, {{"sym", b.symbol("main")}});
    b.op(31, 1, {});
    b.op(35, 1, {});
    ASSERT_TRUE(b.write(dir + "/u"));
  }

  // Runs the back end with a translation that fails as `fail` does.
  static void run(const std::string &dir, void (*fail)()) {
    ::dup2(2, 1); // messages go to standard output
    static CleanupRecorder fake;
    fake.install();
    fake.on_translate = [fail](IlNode *node) {
      if (node->opcode == 40)
        fail();
    };
    if (::chdir(dir.c_str()) != 0)
      ::_exit(99);
    ::unsetenv("TMP");
    std::string args[] = {"backend", "-F", "u", "-S", "u.pli", "-O", "u.obj"};
    char *argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                    args[4].data(), args[5].data(), args[6].data(), nullptr};
    timer_construct(&phase_timer);
    ::_exit(backend_main(7, argv));
  }

  std::string dir;
};

// The unit's procedure has a 16-bit linkage (7): its body is named "._main",
// the 16-bit entry takes the name.
TEST_F(Faults, SegmentationFaultIs4005AfterTheCleanup) {
  EXPECT_EXIT(
      run(dir, [] { *no_access_page() = 1; }), ::testing::ExitedWithCode(16),
      "cleanup ran\nu\\.pli\\(0:0\\) : severe error ORX4005: [^\n]*u\\.pli, procedure \\._main");
}

TEST_F(Faults, RunawayRecursionIs4007) {
  EXPECT_EXIT(run(dir, [] { recurse(0); }), ::testing::ExitedWithCode(16),
              "cleanup ran\nu\\.pli\\(0:0\\) : severe error ORX4007: ");
}

TEST_F(Faults, UnrecoverableMessageRunsTheCleanupFirst) {
  EXPECT_EXIT(run(dir,
                  [] {
                    MsgContext *m = msg_get();
                    msg_fatal(m, MSG_OUT_OF_MEMORY);
                  }),
              ::testing::ExitedWithCode(16), "cleanup ran\n[^\n]*ORX4006");
}

} // namespace
