// A write watch on a real i386 program under qemu-i386: the store into the
// watched variable stops the thread on the next instruction (objdump), with
// the watch's hit reported for that thread.
#include "debuggee_test_support.hpp"
#include "qemu_test_support.h"

#include "hsl/hsl_machine.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/exception_info.hpp"
#include "idsl/thread_command.hpp"
#include "idsl/watchpoint.hpp"
#include "idsl/watchpoint_manager.hpp"
#include "nt/debug_event_items.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

using qemu_test::output_of;

std::string debuggee_dir() { return std::string(std::getenv("ORX_BIN_DIR")) + "/debuggees"; }

// Each stop after a step asks the manager for the watches that fired.
class Watch_Stop_Recorder : public Thread_Command {
public:
  using Thread_Command::Thread_Command;
  void exception_raised(Thread *, const Exception_Info &info) override {
    codes.push_back(info.exception_code());
  }
  void stopped_at_patch(Thread *thread, uint32_t) override { stepped(thread); }
  void module_loaded(Thread *, uint32_t, const CUL_Pointer_List<Module_Load_Record> &) override {}
  void single_stepped(Thread *thread, uint32_t) override { stepped(thread); }
  void stepped(Thread *thread) {
    stops.push_back(thread->current_pc().low_word());
    told.push_back(process()->address_space()->watchpoint_manager()->collect_hits(thread, 0));
  }
  std::vector<uint32_t> codes;
  std::vector<uint32_t> stops;
  std::vector<uint32_t> told;
};

class Hit_Recorder : public Watch_Listener {
public:
  void watch_written(Storage_Watch *, uint32_t, Thread *) override { hits.push_back("written"); }
  void watch_read(Storage_Watch *, uint32_t, Thread *) override { hits.push_back("read"); }
  void watch_executed(Storage_Watch *, uint32_t, Thread *) override { hits.push_back("executed"); }
  void watch_ended(Storage_Watch *) override { hits.push_back("ended"); }
  void watch_changed(Storage_Watch *, uint32_t, Thread *thread) override {
    hits.push_back("changed on " + thread->name().str());
  }
  std::vector<std::string> hits;
};

TEST(Watch_Qemu, AWriteWatchStopsOnTheInstructionAfterTheStore) {
  qemu_test::TempFolder folder;
  setenv("ORX_CONSOLE_FILE", (folder.path() + "/console.txt").c_str(), 1);
  const std::string elf = debuggee_dir() + "/dbg_loop";
  const std::string twin = elf + ".exe";

  std::smatch match;
  const std::string symbols = output_of("nm '" + elf + "'");
  ASSERT_TRUE(std::regex_search(symbols, match, std::regex(R"(([0-9a-f]{8}) [bBdD] watched\n)")));
  const uint32_t watched = uint32_t(std::stoul(match[1].str(), nullptr, 16));
  char store_pattern[96];
  std::snprintf(store_pattern, sizeof store_pattern,
                R"( ([0-9a-f]+):\tmov +%%eax,0x%x\n +([0-9a-f]+):)", watched);
  const std::string listing = output_of("objdump -d --no-show-raw-insn '" + elf + "'");
  ASSERT_TRUE(std::regex_search(listing, match, std::regex(store_pattern))) << listing;
  const uint32_t store = uint32_t(std::stoul(match[1].str(), nullptr, 16));
  const uint32_t after_store = uint32_t(std::stoul(match[2].str(), nullptr, 16));

  Scripted_Services services(true, std::set<std::string>{twin}, true);
  services.loader().images[twin] = twin;
  win32::script::install(win32::script::Script{"NOTHING.EXE"});
  services.os().start(1, IString(twin), IString(), 0, 1);
  services.queue().take()->execute();
  std::unique_ptr<Queue_Work_Item> created = services.queue().take();
  ASSERT_NE(dynamic_cast<Create_Process_Item *>(created.get()), nullptr);
  const uint32_t pid = static_cast<Create_Process_Item &>(*created).process_id();
  created->execute();
  NT_Process *process = services.os().find_process(pid);
  ASSERT_NE(process, nullptr);
  Watch_Stop_Recorder command(process);
  process->set_pending_command_for_testing(&command);
  std::unique_ptr<Queue_Work_Item> initial = services.queue().take();
  ASSERT_NE(dynamic_cast<Breakpoint_Item *>(initial.get()), nullptr);
  initial->execute();

  // The thread goes straight to the store, with a value that changes the
  // variable.
  auto *thread = static_cast<NT_Thread *>(process->threads().at(0));
  const HSL_Machine &machine = *services.host().machine();
  ASSERT_EQ(thread->set_register(Unsigned_Bits(store), *machine.find_register("EIP")), 0);
  ASSERT_EQ(thread->set_register(Unsigned_Bits(0x00C0FFEEu), *machine.find_register("EAX")), 0);
  Address_Space *space = process->address_space();
  uint16_t code = 99;
  Watchpoint *watch = space->watchpoint_manager()->add(
      code, Address_Location(space, Unsigned_Bits(watched)), 4, 2, nullptr);
  ASSERT_EQ(code, 0);
  ASSERT_NE(watch, nullptr);
  Hit_Recorder hits;
  watch->add_listener(&hits);

  process->go();
  while (command.stops.empty() && command.codes.empty()) {
    std::unique_ptr<Queue_Work_Item> item = services.queue().take();
    const bool ended = dynamic_cast<Exit_Process_Item *>(item.get()) != nullptr;
    item->execute();
    ASSERT_FALSE(ended) << "the program ended without stopping";
  }
  EXPECT_TRUE(command.codes.empty());
  EXPECT_EQ(command.stops, std::vector<uint32_t>{after_store});
  EXPECT_EQ(command.told, std::vector<uint32_t>{1});
  EXPECT_EQ(hits.hits, std::vector<std::string>{"changed on " + thread->name().str()});
  CUL_Buffer value;
  ASSERT_EQ(Address_Location(space, Unsigned_Bits(watched)).read(value, 4), 4u);
  EXPECT_EQ(std::vector<uint8_t>(value.bytes(), value.bytes() + 4),
            (std::vector<uint8_t>{0xEE, 0xFF, 0xC0, 0x00}));

  space->watchpoint_manager()->remove(watch);
  EXPECT_EQ(hits.hits.back(), "ended");
  services.os().terminate(process);
  signal_go(pid);
  for (;;) {
    std::unique_ptr<Queue_Work_Item> item = services.queue().take();
    if (dynamic_cast<Exit_Process_Item *>(item.get()) != nullptr) {
      item->execute();
      break;
    }
    signal_go(pid);
  }
  unsetenv("ORX_CONSOLE_FILE");
}

} // namespace
