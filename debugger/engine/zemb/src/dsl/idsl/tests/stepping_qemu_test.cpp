// Stepping and the call stack of dbg_basic run by qemu-i386, judged by
// objdump -d and gdb: an instruction step, a step over a call, a return
// out of a frame and the frames' return addresses.
#include "debuggee_test_support.hpp"
#include "qemu_test_support.h"
#include "stop_waiters.hpp"

#include "idsl/address_space.hpp"
#include "idsl/process_listeners.hpp"
#include "idsl/thread_command.hpp"
#include "nt/debug_event_items.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"
#include "program/stack_frame.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

namespace {

using qemu_test::output_of;

class Stepping_Qemu : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::string(std::getenv("ORX_BIN_DIR")) + "/debuggees";
    setenv("ORX_DEBUGGEE_DIR", dir_.c_str(), 1);
    console_ = folder_.path() + "/console.txt";
    setenv("ORX_CONSOLE_FILE", console_.c_str(), 1);
    elf_ = dir_ + "/dbg_basic";
    add_ = qemu_test::symbols("dbg_basic").at("add");
    for (const qemu_test::Instruction &i : qemu_test::disassembly("dbg_basic", "add"))
      add_code_.push_back(i.address);
    // main's call of add and the instruction after it.
    std::istringstream lines(output_of("objdump -d --disassemble=main '" + elf_ + "'"));
    const std::regex row(R"(^ *([0-9a-f]+):\t[0-9a-f ]+\t(.*)$)");
    bool after = false;
    for (std::string line; std::getline(lines, line);) {
      std::smatch match;
      if (!std::regex_match(line, match, row))
        continue;
      const uint32_t address = uint32_t(std::stoul(match[1].str(), nullptr, 16));
      if (after) {
        after_call_ = address;
        break;
      }
      if (match[2].str().find("call") != std::string::npos &&
          match[2].str().find("<add>") != std::string::npos) {
        call_ = address;
        after = true;
      }
    }
  }
  void TearDown() override {
    unsetenv("ORX_CONSOLE_FILE");
    if (process_ != nullptr && services_->os().find_process(process_->process_id()) != nullptr) {
      process_->remove_listener(&stops_);
      process_->remove_stop_listener(&stops_);
    }
    services_.reset();
  }
  std::unique_ptr<Queue_Work_Item> take() { return services_->queue().take(); }

  // A copy of dbg_basic alone in a folder, without the PE twin beside it:
  // its image is made from its DWARF data, with its call-frame information.
  std::string lone_copy() {
    const std::string copy = folder_.path() + "/dbg_basic";
    std::filesystem::copy_file(elf_, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
  }
  // Starts the PE twin (or PROGRAM) and runs it to a breakpoint at the
  // address, which is then taken out again.
  void start_and_run_to(uint32_t address, std::string program = {}) {
    const std::string twin = program.empty() ? elf_ + ".exe" : program;
    services_ = std::make_unique<Scripted_Services>(true, std::set<std::string>{twin}, true);
    services_->loader().images[twin] = twin;
    win32::script::install(win32::script::Script{"NOTHING.EXE", 0, "", {}, {}, {}, {}, {}});
    services_->os().start(1, IString(twin), IString(""), 0, 1);
    take()->execute();
    std::unique_ptr<Queue_Work_Item> created = take();
    ASSERT_NE(dynamic_cast<Create_Process_Item *>(created.get()), nullptr);
    const uint32_t pid = static_cast<Create_Process_Item &>(*created).process_id();
    created->execute();
    process_ = services_->os().find_process(pid);
    ASSERT_NE(process_, nullptr);
    process_->add_listener(&stops_);
    process_->add_stop_listener(&stops_);
    waiter_ = std::make_unique<Patch_Waiter>(process_);
    process_->set_pending_command_for_testing(waiter_.get());
    take()->execute();
    Patch_Trigger *trigger =
        process_->address_space()->plant_trigger(Unsigned_Bits(address), nullptr);
    ASSERT_NE(trigger, nullptr);
    process_->go();
    while (waiter_->patch_stops == 0)
      take()->execute();
    process_->address_space()->remove_patch_trigger(trigger);
    process_->clear_pending_command();
    ASSERT_EQ(thread()->current_pc().low_word(), address);
  }
  // Runs the step the call started until the process reports its stop.
  void until_stopped(uint16_t started) {
    ASSERT_EQ(started, 0);
    const int before = stops_.stops;
    while (stops_.stops == before)
      take()->execute();
    process_->clear_pending_command();
    thread()->invalidate_location();
  }
  NT_Thread *thread() { return static_cast<NT_Thread *>(process_->threads().at(0)); }

  qemu_test::TempFolder folder_;
  std::string dir_, console_, elf_;
  uint32_t add_ = 0, call_ = 0, after_call_ = 0;
  std::vector<uint32_t> add_code_;
  std::unique_ptr<Scripted_Services> services_;
  NT_Process *process_ = nullptr;
  Stop_Counter stops_;
  std::unique_ptr<Patch_Waiter> waiter_;
};

TEST_F(Stepping_Qemu, AnInstructionStepLandsOnTheSecondInstruction) {
  ASSERT_GE(add_code_.size(), 2u);
  start_and_run_to(add_);
  until_stopped(thread()->step_instruction());
  EXPECT_EQ(thread()->current_pc().low_word(), add_code_[1]);
}

TEST_F(Stepping_Qemu, AStepOverACallStopsAfterIt) {
  ASSERT_NE(call_, 0u) << "no call of add in main";
  start_and_run_to(call_);
  until_stopped(thread()->step_over_instruction());
  EXPECT_EQ(thread()->current_pc().low_word(), after_call_);
}

TEST_F(Stepping_Qemu, AReturnOutOfAFrameStopsAtTheCallersReturnAddress) {
  start_and_run_to(add_, lone_copy());
  Stack_Frame caller;
  ASSERT_EQ(thread()->get_frame(caller, 1), 0);
  EXPECT_EQ(caller.location_address()->address().low_word(), after_call_);
  thread()->prepare_step(3, nullptr);
  thread()->step_return_frames(1);
  until_stopped(0);
  EXPECT_EQ(thread()->current_pc().low_word(), after_call_);
}

TEST_F(Stepping_Qemu, FramesReturnWhereGdbSays) {
  start_and_run_to(add_, lone_copy());
  std::vector<uint32_t> mine;
  Stack_Frame frame;
  for (uint32_t i = 1; thread()->get_frame(frame, i) == 0; ++i)
    mine.push_back(frame.location_address()->address().low_word());

  // gdb over a second qemu-i386 at the same stop.
  qemu_test::TempFolder folder;
  const std::string socket = folder.path() + "/stub";
  const pid_t pid = qemu_test::spawn({"qemu-i386", "-g", socket, elf_},
                                     qemu_test::environment_with("VRQ4ZOLT=on"));
  struct stat info {};
  while (::stat(socket.c_str(), &info) != 0 && ::waitpid(pid, nullptr, WNOHANG) == 0)
    std::this_thread::yield();
  char breakpoint[32];
  std::snprintf(breakpoint, sizeof breakpoint, "break *0x%x", add_);
  const std::string text =
      output_of("gdb -batch -nx -ex 'set remotetimeout 60' -ex 'target remote " + socket +
                "' -ex '" + breakpoint + "' -ex continue -ex bt '" + elf_ + "' </dev/null 2>&1");
  ::kill(pid, SIGKILL);
  qemu_test::wait_status(pid);
  std::vector<uint32_t> gdb;
  std::istringstream lines(text);
  const std::regex row(R"(^#([0-9]+) +0x([0-9a-f]+) in .*$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, row) && match[1] != "0")
      gdb.push_back(uint32_t(std::stoul(match[2].str(), nullptr, 16)));
  }
  ASSERT_FALSE(gdb.empty()) << text;
  ASSERT_FALSE(mine.empty());
  EXPECT_EQ(gdb[0], after_call_);
  const size_t common = std::min(mine.size(), gdb.size());
  EXPECT_EQ(std::vector<uint32_t>(mine.begin(), mine.begin() + common),
            std::vector<uint32_t>(gdb.begin(), gdb.begin() + common))
      << text;
}

// The PE twin without debug data or call-frame information: add's frame is
// the one the walk gives, none of its callers guessed, and past it the walk
// says it could not go on.
TEST_F(Stepping_Qemu, WithoutCallFramesOrDebugDataAddIsTheOneFrame) {
  start_and_run_to(add_);
  Stack_Frame frame;
  ASSERT_EQ(thread()->get_frame(frame, 0), 0);
  EXPECT_EQ(frame.code_address()->address().low_word(), add_);
  EXPECT_EQ(thread()->get_frame(frame, 1), 2);
}

} // namespace
