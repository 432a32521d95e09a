// Starts, steps, breakpoints and stack frames through the engine library's
// entry points only: scripted debuggees that end before their first stop, and
// dbg_basic under qemu-i386, judged by nm, objdump and gdb. Every reply and
// change packet goes through the packet checker.
#include "codec/epdc_return_codes.hpp"
#include "road_test.hpp"

#include <win32/debug_script.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using road_test::changed_breakpoints;
using road_test::changed_registers;
using road_test::changed_stacks;
using road_test::changed_storage;

using road_test::catalog_message;
using road_test::debuggee;
using road_test::output_of;
using road_test::symbol_address;

std::string hex_text(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// The processes below this one that run qemu-i386, whatever they run.
std::vector<pid_t> own_emulators() {
  std::vector<pid_t> found;
  const pid_t self = getpid();
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream file(it->path() / "cmdline", std::ios::binary);
    std::string program;
    std::getline(file, program, '\0');
    if (std::filesystem::path(program).filename() != "qemu-i386")
      continue;
    const pid_t pid = std::stoi(name);
    for (pid_t up = road_test::parent_of(pid); up > 1; up = road_test::parent_of(up))
      if (up == self) {
        found.push_back(pid);
        break;
      }
  }
  return found;
}

// Lends the set request the test's address breakpoints (location type 1).
void lend_address_breakpoints() {
  static void *maker = [] {
    Engine_Library::instance();
    void *module = dlopen(ORX_TEST_MAKER_PATH, RTLD_NOW);
    if (module != nullptr)
      if (auto lend =
              reinterpret_cast<void (*)()>(dlsym(module, "orx_test_register_address_breakpoints")))
        lend();
    return module;
  }();
  ASSERT_NE(maker, nullptr) << dlerror();
}

} // namespace

// Scripted debuggees: the real image, scripted events.
namespace {

// The entry address of the PE image, as objdump reads it.
uint32_t image_entry(const std::string &image) {
  std::istringstream lines(output_of("objdump -f '" + image + "'"));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("start address ", 0) == 0)
      return uint32_t(std::stoul(line.substr(14), nullptr, 16));
  return 0;
}

// The image base of the PE image, as objdump reads it.
uint32_t image_base(const std::string &image) {
  std::istringstream lines(output_of("objdump -p '" + image + "'"));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("ImageBase", 0) == 0)
      return uint32_t(std::stoul(line.substr(9), nullptr, 16));
  return 0;
}

enum class Then { ends, starts_a_child_and_ends };

// dbg_basic.exe stopping at its initial breakpoint; when run on it ends with
// code 7 before its entry is reached, after starting a dbg_loop.exe that
// lives on when asked. The entry's page is there for the start's stop.
void install_first_stop(Then then) {
  win32::script::Script script;
  script.program = "dbg_basic.exe";
  script.image_file = debuggee("dbg_basic.exe");
  script.process_info.lpBaseOfImage = image_base(script.image_file);
  script.threads = {{0}};
  const uint32_t entry = image_entry(script.image_file);
  ASSERT_NE(entry, 0u);
  win32::script::Page page;
  page.address = entry & ~0xFFFu;
  script.pages.push_back(page);
  win32::script::Event breakpoint;
  breakpoint.event.dwDebugEventCode = EXCEPTION_DEBUG_EVENT;
  breakpoint.event.u.Exception.ExceptionRecord.ExceptionCode = EXCEPTION_BREAKPOINT;
  script.events.push_back(breakpoint);
  if (then == Then::starts_a_child_and_ends) {
    auto started = std::make_shared<win32::script::Script>();
    started->program = "dbg_loop.exe";
    started->image_file = debuggee("dbg_loop.exe");
    started->threads = {{0}};
    win32::script::Event spawn;
    spawn.child = started;
    script.events.push_back(spawn);
  }
  win32::script::Event exit;
  exit.event.dwDebugEventCode = EXIT_PROCESS_DEBUG_EVENT;
  exit.event.u.ExitProcess.dwExitCode = 7;
  script.events.push_back(exit);
  win32::script::install(script);
}

class Scripted_Steps_Road : public road_test::Road_Test {
protected:
  Scripted_Steps_Road() : Road_Test("run_steps_scripted_") {}
  void prepare(const std::string &program) {
    Bytes reply = round_trip(epdc_client::prepare_request(program));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
  }
  // Nothing more is waiting at the transport.
  void expect_nothing_pending() {
    void *packet = nullptr;
    uint32_t length = 0, length2 = 0;
    EXPECT_NE(engine().receive_raw(&packet, &length, &length2, 0), 0) << length;
  }
};

// The program ends while the start runs it to its entry: the start's reply
// says so with stop reason 11, whether the ended process was the only one
// (reason 3) or had started another (reason 13), and the next request finds
// a fresh model with nothing to start.
TEST_F(Scripted_Steps_Road, AnEndBeforeTheFirstStopAnswersReason11) {
  const std::string ended = catalog_message(239);
  ASSERT_FALSE(ended.empty());
  for (bool child : {false, true}) {
    SCOPED_TRACE(child ? "with a child" : "alone");
    win32::script::reset();
    initialize();
    install_first_stop(child ? Then::starts_a_child_and_ends : Then::ends);
    prepare(debuggee("dbg_basic.exe"));
    Bytes reply = round_trip(epdc_client::code_request(31));
    Reader r(reply);
    EXPECT_EQ(r.u32(0), 31u);
    EXPECT_EQ(r.u32(4), 0u);
    EXPECT_EQ(r.u16(28), 11u);
    EXPECT_EQ(r.u32(30), 0u);
    EXPECT_EQ(r.u32(12), 34u);
    EXPECT_EQ(r.text(34), ended);
    EXPECT_EQ(reply.size(), 36 + ended.size());
    EXPECT_FALSE(r.overrun);
    // The start planted its stop at the entry, and the child was there when
    // the program ended.
    const uint32_t entry = image_entry(debuggee("dbg_basic.exe"));
    bool planted = false;
    size_t created = 0;
    for (const win32::script::LogEntry &logged : win32::script::log()) {
      if (logged.call == "WriteProcessMemory" &&
          std::stoul(logged.argument("address"), nullptr, 0) == entry)
        planted = true;
      if (logged.call == "WaitForDebugEvent" &&
          std::stoul(logged.argument("code"), nullptr, 0) == CREATE_PROCESS_DEBUG_EVENT)
        ++created;
    }
    EXPECT_TRUE(planted);
    EXPECT_EQ(created, child ? 2u : 1u);
    reply = round_trip(epdc_client::code_request(31));
    EXPECT_EQ(Reader(reply).u32(4), EPDC_RC_FAILED);
    EXPECT_EQ(Reader(reply).text(24), catalog_message(126));
    EXPECT_EQ(engine().disconnect(), 0);
  }
}

TEST_F(Scripted_Steps_Road, CloseWithoutADebuggeeIsTheBareHeader) {
  initialize();
  Bytes reply = round_trip(epdc_client::code_request(42));
  ASSERT_EQ(reply.size(), 24u);
  const uint32_t expected[] = {42, 0, 0, 0};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(Reader(reply).u32(4 * i), expected[i]) << i;
  EXPECT_EQ(Reader(reply).u32(20), 24u);
  expect_nothing_pending();
}

// The end of the process leaves changes (its thread and module gone); the
// terminate reply drops them and is the six fixed words. The started
// program is let go rather than ended, so the script lets it end.
TEST_F(Scripted_Steps_Road, TerminateDropsThePendingChanges) {
  initialize();
  install_first_stop(Then::ends);
  prepare(debuggee("dbg_basic.exe"));
  Bytes reply = round_trip(epdc_client::code_request(25));
  ASSERT_EQ(reply.size(), 24u);
  const uint32_t expected[] = {25, 0, 0, 0, 0, 24};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(Reader(reply).u32(4 * i), expected[i]) << i;
  expect_nothing_pending();
}

} // namespace

// dbg_basic under qemu-i386.
namespace {

struct Instruction {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
  std::string text;
};

// The instructions of FUNCTION as objdump -d prints them.
std::vector<Instruction> disassembly(const std::string &elf, const std::string &function) {
  std::vector<Instruction> out;
  std::istringstream lines(output_of("objdump -d --disassemble=" + function + " '" + elf + "'"));
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<" + function + ">:") != std::string::npos) {
      inside = true;
      continue;
    }
    const size_t colon = line.find(":\t");
    if (!inside || colon == std::string::npos)
      continue;
    const size_t text_at = line.find('\t', colon + 2);
    std::istringstream hex(line.substr(
        colon + 2, text_at == std::string::npos ? std::string::npos : text_at - colon - 2));
    std::vector<uint8_t> bytes;
    for (std::string byte; hex >> byte;)
      bytes.push_back(uint8_t(std::stoul(byte, nullptr, 16)));
    // A long instruction's bytes go on in a line of their own.
    if (text_at == std::string::npos && !out.empty()) {
      out.back().bytes.insert(out.back().bytes.end(), bytes.begin(), bytes.end());
      continue;
    }
    Instruction instruction;
    instruction.address = uint32_t(std::stoul(line.substr(0, colon), nullptr, 16));
    instruction.bytes = bytes;
    instruction.text = text_at == std::string::npos ? "" : line.substr(text_at + 1);
    out.push_back(instruction);
  }
  return out;
}

using road_test::items_of;

// The return-address column of each frame of a stack packet's one stack,
// by frame number (0 the innermost).
std::map<uint32_t, std::string> return_addresses(const Bytes &packet) {
  std::map<uint32_t, std::string> frames;
  Reader r(packet);
  if (r.u32(16) != 1)
    return frames;
  const size_t item = 20;
  const uint32_t n = r.u32(item + 4);
  for (uint32_t k = 0; k < n; ++k) {
    const size_t record = n > 1 ? r.u32(item + 16 + 4 * k) : item + 16;
    const uint16_t number = r.u16(record);
    if (number == 0 || number > n)
      continue;
    // The entry number, then the offsets of columns 0 to 7.
    frames[n - number] = r.text(r.u32(record + 2 + 4 * 3));
  }
  EXPECT_FALSE(r.overrun);
  return frames;
}

// The frames gdb's bt lists with their code address: frame number and the
// address as the engine writes it, or "Line N" where gdb gives the line too
// (code with debug data), as the engine's stack shows a caller's line.
std::map<uint32_t, std::string> gdb_frames(const std::string &elf, uint32_t stop) {
  const std::string socket = ::testing::TempDir() + "run_steps_gdb_" + std::to_string(getpid());
  std::remove(socket.c_str());
  const std::string command =
      "qemu-i386 -g '" + socket + "' '" + elf + "' >/dev/null 2>&1 & q=$!; " + "while [ ! -S '" +
      socket + "' ] && kill -0 $q 2>/dev/null; do sleep 0.05; done; " +
      "gdb -batch -nx -ex 'set remotetimeout 60' -ex 'target remote " + socket +
      "' -ex 'break *0x" + hex_text(stop) + "' -ex continue -ex bt '" + elf +
      "' 2>&1; kill $q 2>/dev/null; wait $q 2>/dev/null";
  std::istringstream lines(output_of(command));
  std::remove(socket.c_str());
  std::map<uint32_t, std::string> frames;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 2 || line[0] != '#')
      continue;
    std::istringstream words(line.substr(1));
    uint32_t number = 0;
    std::string address;
    words >> number >> address;
    if (address.rfind("0x", 0) != 0)
      continue;
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", uint32_t(std::stoul(address, nullptr, 16)));
    frames[number] = text;
    if (const size_t colon = line.rfind(':'); line.find(" at ") != std::string::npos &&
                                              colon != std::string::npos && colon + 1 < line.size())
      frames[number] = "Line " + line.substr(colon + 1);
  }
  return frames;
}

class Qemu_Steps_Road : public road_test::Road_Test {
protected:
  Qemu_Steps_Road() : Road_Test("run_steps_qemu_") {}
  void SetUp() override {
    Road_Test::SetUp();
    lend_address_breakpoints();
    elf_ = debuggee("dbg_basic");
    add_ = disassembly(elf_, "add");
    ASSERT_GE(add_.size(), 2u);
    ASSERT_EQ(add_[0].address, symbol_address(elf_, "add"));
    for (const Instruction &instruction : disassembly(elf_, "main"))
      if (call_site_ == 0 && instruction.text.find("call") != std::string::npos &&
          instruction.text.find("<add>") != std::string::npos)
        call_site_ = instruction.address;
      else if (call_site_ != 0 && after_call_ == 0)
        after_call_ = instruction.address;
    ASSERT_NE(after_call_, 0u);
  }
  // PROGRAM (the PE twin without debug data, unless given) prepared, started,
  // registers open and a breakpoint at ADDRESS.
  void start_with_breakpoint_at(uint32_t address, const std::string &program = {}) {
    initialize();
    Bytes reply =
        round_trip(epdc_client::prepare_request(program.empty() ? elf_ + ".exe" : program));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
    reply = round_trip(epdc_client::code_request(31));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
    reply = round_trip(epdc_client::words_request(11, {1, 0, 1}));
    ASSERT_EQ(Reader(reply).u32(4), 0u);
    note_registers();
    ASSERT_FALSE(eip_.empty());
    epdc_client::Breakpoint_Set set;
    set.type = 1;
    set.view = 0;
    set.file = 0;
    set.texts[0] = hex_text(address);
    reply = round_trip(epdc_client::breakpoint_set_request(set));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
    ASSERT_EQ(last_changes[changed_breakpoints].size(), 1u);
    breakpoint_ = Reader(last_changes[changed_breakpoints][0]).u32(20);
  }
  // Runs to the breakpoint: the reply lists it with its type.
  void run_to_breakpoint() {
    epdc_client::Step run;
    run.type = 5;
    Bytes reply = round_trip(epdc_client::step_request(run));
    Reader r(reply);
    ASSERT_EQ(r.u32(4), 0u) << r.text(r.u32(12));
    ASSERT_EQ(r.u32(34), 1u) << "one breakpoint hit";
    EXPECT_EQ(r.u32(38), breakpoint_);
    EXPECT_EQ(r.u8(42), 1u) << "its type";
    note_registers();
  }
  // A step of TYPE from the current instruction (view 2), WORD for the step
  // return: the number of breakpoints its reply lists.
  uint32_t step(uint8_t type, uint32_t word = 0) {
    epdc_client::Step step;
    step.type = type;
    step.view = 2;
    step.word = word;
    Bytes reply = round_trip(epdc_client::step_request(step));
    Reader r(reply);
    EXPECT_EQ(r.u32(4), 0u) << int(type) << ": " << r.text(r.u32(12));
    EXPECT_EQ(r.u32(24), 1u);
    note_registers();
    return r.u32(34);
  }
  // EIP as the register rows of the last reply's packets left it.
  void note_registers() {
    for (const Bytes &packet : last_changes[changed_registers])
      for (size_t item : items_of(packet)) {
        Reader r(packet);
        const uint32_t name_at = r.u32(item + 12);
        if (name_at != 0 && r.text(name_at) == "EIP")
          eip_ = r.text(r.u32(item + 16));
      }
  }
  uint32_t eip() const { return eip_.empty() ? 0 : uint32_t(std::stoul(eip_, nullptr, 16)); }
  // A copy of dbg_basic alone in a folder of its own, without the twin image beside it: the
  // engine reads its DWARF data.
  std::string lone_copy() {
    folder_ = road_test::own_folder("run_steps_lone");
    const std::filesystem::path copy = folder_ / "dbg_basic";
    std::filesystem::copy_file(elf_, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
  }
  void TearDown() override {
    Road_Test::TearDown();
    if (!folder_.empty())
      std::filesystem::remove_all(folder_);
  }
  void terminate() {
    Bytes reply = round_trip(epdc_client::code_request(25));
    EXPECT_EQ(reply.size(), 24u);
    EXPECT_TRUE(road_test::own_processes_of(elf_).empty());
    EXPECT_TRUE(own_emulators().empty());
  }

  std::string elf_;
  std::vector<Instruction> add_;
  uint32_t call_site_ = 0;
  uint32_t after_call_ = 0;
  uint32_t breakpoint_ = 0;
  std::string eip_;
  std::filesystem::path folder_;
};

// Stopped at add by a breakpoint: EIP is add, the code reads as objdump
// shows it and the frames' return addresses are gdb's at the same stop (the
// program's own image, with its call-frame information).
TEST_F(Qemu_Steps_Road, ABreakpointAtAddStopsThereWithTheCodeAndFramesAsTheToolsShowThem) {
  const uint32_t add = add_[0].address;
  start_with_breakpoint_at(add, lone_copy());
  run_to_breakpoint();
  EXPECT_EQ(eip(), add);

  Bytes reply = round_trip(epdc_client::storage_open2_request(0, 0, "0x" + hex_text(add)));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  ASSERT_EQ(last_changes[changed_storage].size(), 1u);
  {
    const Bytes &packet = last_changes[changed_storage][0];
    Reader r(packet);
    const size_t item = 20;
    uint32_t starts[4];
    for (int c = 0; c < 4; ++c)
      starts[c] = r.u32(item + 34 + 4 * c);
    const uint32_t record = r.u32(r.u32(item + 60) + 4);
    std::string shown;
    for (uint32_t at = record + 2 + starts[2]; at < record + 2 + starts[3] - 1; ++at)
      shown += char(std::toupper(r.u8(at)));
    std::string expected;
    for (const Instruction &instruction : add_)
      for (uint8_t byte : instruction.bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        expected += pair;
      }
    ASSERT_GE(expected.size(), 32u);
    EXPECT_EQ(shown.substr(0, 32), expected.substr(0, 32));
    EXPECT_FALSE(r.overrun);
  }

  reply = round_trip(epdc_client::word_request(13, 1));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  ASSERT_EQ(last_changes[changed_stacks].size(), 1u);
  const std::map<uint32_t, std::string> ours = return_addresses(last_changes[changed_stacks][0]);
  const std::map<uint32_t, std::string> gdbs = gdb_frames(elf_, add);
  ASSERT_FALSE(gdbs.empty());
  ASSERT_TRUE(gdbs.count(1)) << "gdb lists the caller";
  EXPECT_EQ(gdbs.at(1).rfind("Line ", 0), 0u) << "main has debug data";
  for (const auto &[number, address] : gdbs) {
    ASSERT_TRUE(ours.count(number)) << number;
    EXPECT_EQ(ours.at(number), address) << number;
  }
  terminate();
}

// From add's first instruction the instruction step and the step over land
// on its second; the step return then stops at the caller's return address.
TEST_F(Qemu_Steps_Road, StepsFromAddLandOnItsSecondInstructionAndTheReturnAfterTheCall) {
  start_with_breakpoint_at(add_[0].address, lone_copy());
  for (uint8_t type : {3, 2}) {
    SCOPED_TRACE(int(type));
    run_to_breakpoint();
    ASSERT_EQ(eip(), add_[0].address);
    EXPECT_EQ(step(type), 0u);
    EXPECT_EQ(eip(), add_[1].address);
  }
  EXPECT_EQ(step(4, 1), 0u);
  EXPECT_EQ(eip(), after_call_);
  terminate();
}

// At the call of add: the step over stops after the call and the
// instruction step at add's first instruction. The range step (type 1) steps
// into the call too, but add's image has no debug data (its debug directory
// is empty), so it runs through the code section to the next stop: the
// breakpoint at the call, one round of the loop later.
TEST_F(Qemu_Steps_Road, StepsAtTheCallOfAddGoOverOrIntoIt) {
  ASSERT_NE(call_site_, 0u);
  ASSERT_NE(output_of("objdump -p '" + elf_ + ".exe'").find("00000000 00000000 Debug Directory"),
            std::string::npos);
  start_with_breakpoint_at(call_site_);
  const struct {
    uint8_t type;
    uint32_t lands;
    uint32_t hits;
  } steps[] = {{2, after_call_, 0}, {3, add_[0].address, 0}, {1, call_site_, 1}};
  for (const auto &row : steps) {
    SCOPED_TRACE(int(row.type));
    run_to_breakpoint();
    ASSERT_EQ(eip(), call_site_);
    EXPECT_EQ(step(row.type), row.hits);
    EXPECT_EQ(eip(), row.lands);
  }
  terminate();
}

// Before the start the thread stands at the program's entry, where no source line is known:
// a step into steps the one instruction there, with the program's DWARF data or without debug
// data (the twin image).
TEST_F(Qemu_Steps_Road, AStepIntoBeforeTheStartStepsOneInstruction) {
  const std::vector<Instruction> entry = disassembly(elf_, "_start");
  ASSERT_GE(entry.size(), 2u);
  for (const std::string &program : {lone_copy(), elf_ + ".exe"}) {
    SCOPED_TRACE(program);
    initialize();
    Bytes reply = round_trip(epdc_client::prepare_request(program));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
    reply = round_trip(epdc_client::words_request(11, {1, 0, 1}));
    ASSERT_EQ(Reader(reply).u32(4), 0u);
    eip_.clear();
    note_registers();
    ASSERT_EQ(eip(), entry[0].address);
    epdc_client::Step into;
    into.type = 1;
    into.view = 1;
    reply = round_trip(epdc_client::step_request(into));
    Reader r(reply);
    ASSERT_EQ(r.u32(4), 0u) << r.text(r.u32(12));
    EXPECT_EQ(r.u32(24), 1u) << "the stop is thread 1's";
    EXPECT_NE(r.u16(28), 3u) << "the program has not ended";
    EXPECT_NE(r.u16(28), 13u) << "the program has not ended";
    EXPECT_EQ(r.u32(34), 0u) << "no breakpoint hit";
    note_registers();
    EXPECT_EQ(eip(), entry[1].address);
    terminate();
    EXPECT_EQ(engine().disconnect(), 0);
  }
}

// A source request loads a part, noted for a later reply; the close then drops the program and
// its parts. The start after it has no program to start, and no gone part is reported.
TEST_F(Qemu_Steps_Road, AStartAfterACloseAnswers1With126) {
  const std::string program = lone_copy();
  uint16_t part = 0;
  prepare_part(program, "dbg_basic.c", part);
  Bytes reply = round_trip(epdc_client::pfget_request(part, 1, 1, 1, 20));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  ASSERT_EQ(Reader(reply).u32(8), 0u) << "the loaded part is left for a later reply";
  reply = round_trip(epdc_client::code_request(42));
  ASSERT_EQ(reply.size(), 24u);
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  reply = round_trip(epdc_client::code_request(31));
  Reader r(reply);
  EXPECT_EQ(r.u32(0), 31u);
  EXPECT_EQ(r.u32(4), EPDC_RC_FAILED);
  EXPECT_EQ(r.u32(12), 24u);
  EXPECT_EQ(r.text(24), catalog_message(126));
  EXPECT_EQ(r.u32(8) & road_test::changed_parts, 0u);
  EXPECT_TRUE(road_test::own_processes_of(program).empty());
}

} // namespace
