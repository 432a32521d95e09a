// The debuggee services end to end on real i386 programs run by qemu-i386:
// the model after the initial breakpoint, registers at the program's own
// int3 against gdb, the x87 stack against the program's own fnsave image,
// memory against objcopy, breakpoints against nm and objdump, and how a
// debuggee's end is reported.
#include "debuggee_test_support.hpp"
#include "qemu_test_support.h"

#include "cul/cul_buffer.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/exception_info.hpp"
#include "idsl/module.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/process_listeners.hpp"
#include "idsl/thread_command.hpp"
#include "nt/debug_event_items.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qemu_test::output_of;

std::string debuggee_dir() { return std::string(std::getenv("ORX_BIN_DIR")) + "/debuggees"; }

// Keeps plain pointers and drops none on removal, so they may be followed only while the process
// still holds those objects.
class Model_Recorder : public Process_Listener {
public:
  void module_added(Module *module) override { modules.push_back(module); }
  void module_removed(Module *) override {}
  void process_event(Process *) override {}
  void process_stopped(const IString &, uint8_t) override {}
  void thread_added(Thread *thread, uint8_t) override { threads.push_back(thread); }
  void thread_removed(Thread *, uint8_t) override {}
  std::vector<Module *> modules;
  std::vector<Thread *> threads;
};

// Keeps what the services hand to the process's pending command. The fixture's run functions watch
// these lists grow to know when to stop; module loads and single steps leave no trace.
class Stop_Recorder : public Thread_Command {
public:
  using Thread_Command::Thread_Command;
  void exception_raised(Thread *, const Exception_Info &info) override {
    codes.push_back(info.exception_code());
  }
  void stopped_at_patch(Thread *thread, uint32_t) override {
    // Read at the stop itself, since the thread's position changes once it goes on.
    patch_stops.push_back(thread->current_pc().low_word());
  }
  void module_loaded(Thread *, uint32_t, const CUL_Pointer_List<Module_Load_Record> &) override {}
  void single_stepped(Thread *, uint32_t) override {}
  std::vector<uint32_t> codes;
  // Where the thread stood at each stop at a patch.
  std::vector<uint32_t> patch_stops;
};

// gdb's `info registers` where ELF, run by a second `qemu-i386 -g SOCKET`
// with the engine's environment, first stops by itself.
std::map<std::string, uint32_t> gdb_at_first_stop(const std::string &elf,
                                                  const std::vector<std::string> &args) {
  qemu_test::TempFolder folder;
  const std::string socket = folder.path() + "/stub";
  std::vector<std::string> argv{"qemu-i386", "-g", socket, elf};
  argv.insert(argv.end(), args.begin(), args.end());
  // The environment strings lie on the program's initial stack, so a different environment could
  // shift ESP and EBP and spoil the comparison with the engine's registers.
  const pid_t pid = qemu_test::spawn(argv, qemu_test::environment_with("VRQ4ZOLT=on"));
  struct stat info {};
  // Waits for the stub's socket to appear, but gives up if qemu ends first; waitpid answers 0 as
  // long as it runs.
  while (::stat(socket.c_str(), &info) != 0 && ::waitpid(pid, nullptr, WNOHANG) == 0)
    std::this_thread::yield();
  // On connecting, the program stands at its start; the continue takes it to its own first stop,
  // where the registers are printed.
  const std::string text =
      output_of("gdb -batch -nx -ex 'set remotetimeout 60' -ex 'target remote " + socket +
                "' -ex continue -ex 'info registers' '" + elf + "' </dev/null 2>&1");
  ::kill(pid, SIGKILL);
  // Reaps the killed emulator, so that no ended child is left behind.
  qemu_test::wait_status(pid);
  std::map<std::string, uint32_t> registers;
  std::istringstream lines(text);
  // A row such as "eax 0x5 5" gives "eax" and 5. Lines of any other form, gdb's messages among
  // them, are skipped, so a failed run gives an empty map.
  const std::regex row(R"(^([a-z0-9_]+) +0x([0-9a-f]+) .*$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, row))
      registers[match[1]] = static_cast<uint32_t>(std::stoul(match[2].str(), nullptr, 16));
  }
  return registers;
}

class Engine_Qemu : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("ORX_DEBUGGEE_DIR", debuggee_dir().c_str(), 1);
    // The debuggees' output goes to a file of the test's own.
    console_ = folder_.path() + "/console.txt";
    setenv("ORX_CONSOLE_FILE", console_.c_str(), 1);
  }

  // Starts NAME's PE twin and executes events up to its initial breakpoint.
  void start(const std::string &name, const std::string &arguments) {
    elf_ = debuggee_dir() + "/" + name;
    twin_ = elf_ + ".exe";
    // On a second start in one test the new services are made before the old ones are destroyed,
    // and that destruction resets the script again. The script is therefore installed after this
    // assignment.
    services_ = std::make_unique<Scripted_Services>(true, std::set<std::string>{twin_}, true);
    services_->loader().images[twin_] = twin_;
    win32::script::install(win32::script::Script{"NOTHING.EXE"});
    services_->os().start(1, IString(twin_), IString(arguments), 0, 1);
    // The first item is the start's own; the creation of the process follows it.
    take()->execute();
    std::unique_ptr<Queue_Work_Item> created = take();
    ASSERT_NE(dynamic_cast<Create_Process_Item *>(created.get()), nullptr);
    const uint32_t pid = static_cast<Create_Process_Item &>(*created).process_id();
    created->execute();
    // The process is looked up after its creation item has been executed, as that is what enters
    // it in the model.
    process_ = services_->os().find_process(pid);
    ASSERT_NE(process_, nullptr);
    // Listener and command are attached before the initial breakpoint is executed, so that what it
    // reports reaches them.
    process_->add_listener(&model_);
    command_ = std::make_unique<Stop_Recorder>(process_);
    process_->set_pending_command_for_testing(command_.get());
    std::unique_ptr<Queue_Work_Item> initial = take();
    ASSERT_NE(dynamic_cast<Breakpoint_Item *>(initial.get()), nullptr);
    initial->execute();
  }
  void TearDown() override {
    unsetenv("ORX_CONSOLE_FILE");
    // Tests that run the debuggee to its end set process_ to null, as the process is gone by then.
    // For one that is still there the listener is taken off before the services go.
    if (process_ != nullptr && services_->os().find_process(process_->process_id()) != nullptr)
      process_->remove_listener(&model_);
    // Done here and not left to the destructor, so that the recorders are still alive while the
    // services shut down.
    services_.reset();
  }
  std::unique_ptr<Queue_Work_Item> take() { return services_->queue().take(); }
  // Lets the debuggee go until the next exception is handed on.
  void run_to_exception() {
    // The count is taken before the debuggee goes. Events arrive only as this thread executes
    // them, so the loop ends right after the item that added a code.
    const size_t before = command_->codes.size();
    process_->go();
    while (command_->codes.size() == before)
      take()->execute();
  }
  // Lets the debuggee go until it stops at a patch.
  void run_to_patch() {
    const size_t before = command_->patch_stops.size();
    process_->go();
    while (command_->patch_stops.size() == before)
      take()->execute();
  }
  // Lets every event go until the exit, which is executed.
  void run_to_exit() {
    // The id is copied and the listener removed up front, because process_ must not be used once
    // the exit has been executed.
    const uint32_t pid = process_->process_id();
    process_->remove_listener(&model_);
    // Releases the stop the debuggee is held in now; the signal in the loop releases each later
    // event, none of which is executed.
    signal_go(pid);
    for (;;) {
      std::unique_ptr<Queue_Work_Item> item = take();
      if (dynamic_cast<Exit_Process_Item *>(item.get()) != nullptr) {
        item->execute();
        return;
      }
      signal_go(pid);
    }
  }
  const HSL_Machine &machine() { return *services_->host().machine(); }
  NT_Thread *thread() { return static_cast<NT_Thread *>(process_->threads().at(0)); }
  Unsigned_Bits value_of(const HSL_Register *reg) {
    // A missing register or a failed read is reported as a test failure, and the caller still gets
    // a value to go on with.
    Unsigned_Bits value;
    uint8_t tag = 0;
    EXPECT_NE(reg, nullptr);
    if (reg != nullptr) {
      EXPECT_EQ(thread()->get_register(value, *reg, tag), 0) << reg->name();
    }
    return value;
  }
  uint32_t named(const char *name) { return value_of(machine().find_register(name)).low_word(); }
  std::vector<uint8_t> memory(uint32_t address, uint32_t length) {
    CUL_Buffer bytes;
    // Fewer bytes than asked for may come back, and the result is then shorter, so a partial read
    // shows as a difference in size. This path hides planted breakpoints, which read_raw on the
    // address space doesn't.
    const uint32_t got =
        Address_Location(process_->address_space(), Unsigned_Bits(address)).read(bytes, length);
    return std::vector<uint8_t>(bytes.bytes(), bytes.bytes() + got);
  }

  qemu_test::TempFolder folder_;
  std::string console_;
  std::string elf_;
  std::string twin_;
  std::unique_ptr<Scripted_Services> services_;
  NT_Process *process_ = nullptr;
  Model_Recorder model_;
  std::unique_ptr<Stop_Recorder> command_;
};

TEST_F(Engine_Qemu, TheModelAndTheRegistersAtTheProgramsOwnInt3) {
  start("dbg_fault", "int3");
  // The load base is checked against the PE twin and the entry point against the ELF, each read by
  // an outside tool.
  const uint32_t image_base = qemu_test::hex_field(
      output_of("llvm-readobj-14 --file-headers '" + twin_ + "'"), R"(ImageBase: 0x([0-9A-F]+))");
  const uint32_t entry = qemu_test::hex_field(output_of("readelf -h '" + elf_ + "'"),
                                              R"(Entry point address: +0x([0-9a-f]+))");
  ASSERT_EQ(model_.modules.size(), 1u);
  EXPECT_EQ(model_.modules[0]->load_base(), image_base);
  EXPECT_NE(model_.modules[0]->sections().count(), 0u);
  ASSERT_EQ(model_.threads.size(), 1u);
  EXPECT_EQ(model_.threads[0]->location().address(), Unsigned_Bits(entry));

  run_to_exception();
  // This is the Win32 code EXCEPTION_BREAKPOINT.
  EXPECT_EQ(command_->codes, std::vector<uint32_t>{0x80000003});
  const uint32_t eip = named("EIP");
  const uint32_t function = qemu_test::symbols("dbg_fault").at("fault_int3");
  // The int3 instruction is the single byte 0xCC, and EIP already stands behind it, so the
  // instruction is at EIP - 1. It has to lie within the first 16 bytes of the function.
  EXPECT_EQ(memory(eip - 1, 1), std::vector<uint8_t>{0xCC});
  EXPECT_GE(eip - 1, function);
  EXPECT_LT(eip - 1, function + 16);

  auto gdb = gdb_at_first_stop(elf_, {"int3"});
  // Checked first because indexing the map with a missing name would quietly add a zero.
  ASSERT_TRUE(gdb.count("eip")) << "gdb gave no registers";
  EXPECT_EQ(gdb["eip"], eip);
  const std::pair<const char *, const char *> rows[] = {
      {"EAX", "eax"}, {"ECX", "ecx"}, {"EDX", "edx"}, {"EBX", "ebx"},       {"ESP", "esp"},
      {"EBP", "ebp"}, {"ESI", "esi"}, {"EDI", "edi"}, {"EFLAGS", "eflags"}, {"CS", "cs"},
      {"SS", "ss"},   {"DS", "ds"},   {"ES", "es"},   {"FS", "fs"},         {"GS", "gs"}};
  for (const auto &[mine, theirs] : rows) {
    ASSERT_TRUE(gdb.count(theirs)) << theirs;
    EXPECT_EQ(named(mine), gdb[theirs]) << mine;
  }
}

TEST_F(Engine_Qemu, TheX87StackIsTheProgramsOwnSavedImage) {
  start("dbg_x87", "");
  run_to_exception();
  // The 32-bit fnsave image has 28 bytes of environment and eight registers of 10 bytes: 28 + 80 =
  // 108.
  const std::vector<uint8_t> image = memory(qemu_test::symbols("dbg_x87").at("fpu_image"), 108);
  ASSERT_EQ(image.size(), 108u);
  for (uint32_t i = 0; i < 3; ++i) {
    // For i = 1 this compares register 68 with bytes 38 to 47 of the image. The registers are
    // saved in stack order, ST0 first.
    const Unsigned_Bits st = value_of(machine().register_at(67 + i));
    const auto *bytes = static_cast<const uint8_t *>(st.resolved());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 10),
              std::vector<uint8_t>(image.begin() + 28 + 10 * i, image.begin() + 38 + 10 * i))
        << "ST" << i;
  }
  EXPECT_EQ(value_of(machine().register_at(60)).low_word(), 5u);
  // The image begins with the control word, low byte first: 0x7F and 0x03 would give 0x037F.
  EXPECT_EQ(value_of(machine().register_at(41)).low_word(),
            static_cast<uint32_t>(image[0] | image[1] << 8));
}

TEST_F(Engine_Qemu, ReadOnlyDataReadsAsObjcopyWritesIt) {
  start("dbg_basic", "");
  const std::string sections = output_of("readelf -SW '" + elf_ + "'");
  std::smatch match;
  // After the type come address, file offset and size. The offset is matched but not captured, so
  // the groups are address and size.
  ASSERT_TRUE(std::regex_search(
      sections, match, std::regex(R"(\.rodata +PROGBITS +([0-9a-f]+) [0-9a-f]+ ([0-9a-f]+))")));
  const uint32_t address = static_cast<uint32_t>(std::stoul(match[1].str(), nullptr, 16));
  const uint32_t size = static_cast<uint32_t>(std::stoul(match[2].str(), nullptr, 16));
  qemu_test::TempFolder folder;
  const std::string out = folder.path() + "/rodata.bin";
  ASSERT_EQ(std::system(
                ("objcopy -O binary --only-section=.rodata '" + elf_ + "' '" + out + "'").c_str()),
            0);
  const std::string expected = qemu_test::read_text(out);
  // Makes sure that readelf and objcopy agree on the section before the debuggee's memory is
  // compared with it.
  ASSERT_EQ(expected.size(), size);
  const std::vector<uint8_t> read = memory(address, size);
  EXPECT_EQ(std::string(read.begin(), read.end()), expected);
}

TEST_F(Engine_Qemu, ABreakpointStopsAtItsAddressAndReadsShowTheCodeBytes) {
  start("dbg_basic", "");
  const uint32_t add = qemu_test::symbols("dbg_basic").at("add");
  char range[64];
  // A range of one byte is enough for objdump to list the one instruction that starts there.
  std::snprintf(range, sizeof range, "--start-address=0x%x --stop-address=0x%x", add, add + 1);
  const std::string listing = output_of("objdump -d " + std::string(range) + " '" + elf_ + "'");
  std::smatch match;
  // Captures the byte column between the tabs: a row with "55" followed by "push" gives "55 ".
  ASSERT_TRUE(
      std::regex_search(listing, match, std::regex(R"(\n +[0-9a-f]+:\t((?:[0-9a-f]{2} )+))")))
      << listing;
  std::vector<uint8_t> first_instruction;
  std::istringstream hex(match[1].str());
  for (unsigned byte; hex >> std::hex >> byte;)
    first_instruction.push_back(uint8_t(byte));
  const uint32_t length = uint32_t(first_instruction.size());

  Patch_Trigger *trigger = process_->address_space()->plant_trigger(Unsigned_Bits(add), nullptr);
  ASSERT_NE(trigger, nullptr);
  CUL_Buffer raw;
  // The raw read shows the planted 0xCC at once, while the ordinary read below puts the program's
  // own bytes back in its place.
  process_->address_space()->read_raw(raw, Unsigned_Bits(add), 1);
  EXPECT_EQ(raw.bytes()[0], 0xCC);
  EXPECT_EQ(memory(add, length), first_instruction);
  run_to_patch();
  EXPECT_EQ(command_->patch_stops, std::vector<uint32_t>{add});
  // The processor leaves EIP at add + 1 after the planted int3, but the stop must show add itself.
  // At the program's own int3, by contrast, EIP stays behind the instruction.
  EXPECT_EQ(named("EIP"), add);
  EXPECT_EQ(memory(add, length), first_instruction);
  process_->address_space()->remove_patch_trigger(trigger);
  // With the trigger removed, even the raw read must give the original bytes, so nothing of the
  // breakpoint is left in memory.
  process_->address_space()->read_raw(raw, Unsigned_Bits(add), length);
  EXPECT_EQ(std::vector<uint8_t>(raw.bytes(), raw.bytes() + raw.length()), first_instruction);
}

TEST_F(Engine_Qemu, TheEndIsReportedWithItsReason) {
  start("dbg_loop", "");
  // The debuggee is still held at its initial breakpoint here, so it has to be let go before its
  // exit can arrive.
  services_->os().terminate(process_);
  run_to_exit();
  ASSERT_FALSE(services_->listener().calls.empty());
  // Reason 2 stands for an end through terminate. The second half expects 1 for a program that
  // exits by itself, even with the nonzero code 2.
  EXPECT_EQ(services_->listener().calls.back().text, "removed 2");
  // The process is gone after its exit; null keeps TearDown from touching it.
  process_ = nullptr;

  // This start replaces the services and their listener, so the calls checked below come from the
  // second debuggee alone.
  start("dbg_basic", "exit=2");
  run_to_exit();
  EXPECT_EQ(services_->listener().calls.back().text, "removed 1");
  process_ = nullptr;
}

} // namespace
