// Breakpoints, registers and the stack view through the engine library's
// entry points only, on i386 programs under qemu-i386, judged by nm, objdump
// and gdb over a second qemu-i386. Every reply and change packet goes through
// the packet checker.
#include "codec/epdc_return_codes.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using road_test::changed_breakpoints;
using road_test::changed_registers;
using road_test::changed_stacks;
using road_test::changed_storage;

using road_test::debuggee;
using road_test::output_of;
using road_test::symbol_address;

struct Instruction {
  uint32_t address;
  std::string text;
};

// The instructions objdump -d prints for FUNCTION of an ELF file.
std::vector<Instruction> disassembly(const std::string &file, const std::string &function) {
  std::istringstream lines(
      output_of("objdump -d --no-show-raw-insn --disassemble=" + function + " '" + file + "'"));
  const std::regex row(R"(^ *([0-9a-f]+):\s+(.*\S)\s*$)");
  std::vector<Instruction> out;
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, row))
      out.push_back({uint32_t(std::stoul(match[1].str(), nullptr, 16)), match[2].str()});
  }
  return out;
}

std::string hex(uint32_t value, const char *format = "0x%X") {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A value text of hexadecimal digits, with or without "0x"; 0xFFFFFFFF for
// any other text.
uint32_t hex_value(const std::string &text) {
  const std::string digits = text.rfind("0x", 0) == 0 ? text.substr(2) : text;
  if (digits.empty() || digits.size() > 8 ||
      digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return 0xFFFFFFFF;
  return uint32_t(std::stoul(digits, nullptr, 16));
}

// The offsets of the items of change packets, over all their packets.
std::vector<std::pair<const Bytes *, size_t>> items_of(const std::vector<Bytes> &packets) {
  std::vector<std::pair<const Bytes *, size_t>> items;
  for (const Bytes &packet : packets) {
    Reader r(packet);
    const uint32_t count = r.u32(16);
    for (uint32_t i = 0; i < count; ++i)
      items.emplace_back(&packet, count == 1 ? 20 : r.u32(20 + 4 * i));
  }
  return items;
}

// The message texts of the engine's catalog, by number.
std::map<uint32_t, std::string> catalog() {
  std::ifstream file(ORX_ENGINE_MESSAGES);
  std::map<uint32_t, std::string> texts;
  const std::regex row(R"(^([0-9]+) (.*)$)");
  for (std::string line; std::getline(file, line);) {
    std::smatch match;
    if (std::regex_match(line, match, row))
      texts[uint32_t(std::stoul(match[1].str()))] = match[2].str();
  }
  return texts;
}

// One row of a register change packet.
struct Register_Row {
  uint32_t thread, group, row;
  std::string name, value;
};

std::vector<Register_Row> register_rows(const std::vector<Bytes> &packets) {
  std::vector<Register_Row> rows;
  for (const auto &[packet, at] : items_of(packets)) {
    Reader r(*packet);
    rows.push_back(
        {r.u32(at), r.u32(at + 4), r.u32(at + 8), r.text(r.u32(at + 12)), r.text(r.u32(at + 16))});
    EXPECT_FALSE(r.overrun);
  }
  return rows;
}

// The row of a register NAME; in group GROUP when not 0 (names of flag
// fields repeat those of registers: ES is also a status-word bit).
const Register_Row *row_named(const std::vector<Register_Row> &rows, const std::string &name,
                              uint32_t group = 0) {
  for (const Register_Row &row : rows)
    if (row.name == name && (group == 0 || row.group == group))
      return &row;
  return nullptr;
}

// The registers gdb's "info registers" shows, by their names in upper case.
std::map<std::string, uint32_t> gdb_registers(const std::string &text) {
  std::map<std::string, uint32_t> values;
  std::istringstream lines(text);
  const std::regex row(R"(^([a-z]+) +0x([0-9a-f]+)\s.*$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, row))
      continue;
    std::string name = match[1].str();
    for (char &c : name)
      c = char(std::toupper(static_cast<unsigned char>(c)));
    values[name] = uint32_t(std::stoul(match[2].str(), nullptr, 16));
  }
  return values;
}

// The words of a NUL-separated /proc file.
std::vector<std::string> proc_words(int pid, const char *file) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file, std::ios::binary);
  std::vector<std::string> words;
  for (std::string word; std::getline(in, word, '\0');)
    words.push_back(word);
  return words;
}

// gdb's "info registers" at the first stop at ADDRESS of a second emulator
// started as the engine's debuggee PID was: its command line with another
// stub socket and its environment, so the stack lies where the debuggee's
// does.
std::string gdb_registers_at(int pid, const std::string &elf, uint32_t address) {
  std::vector<std::string> arguments = proc_words(pid, "cmdline");
  std::vector<std::string> environment = proc_words(pid, "environ");
  const std::string folder = ::testing::TempDir() + "breakpoint_road_" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  const std::string socket = folder + "/stub";
  std::filesystem::remove(socket);
  for (size_t i = 0; i + 1 < arguments.size(); ++i)
    if (arguments[i] == "-g")
      arguments[i + 1] = socket;
  std::vector<char *> argv, envp;
  for (std::string &a : arguments)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string &e : environment)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t emulator = 0;
  if (arguments.empty() ||
      posix_spawn(&emulator, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
    return {};
  struct stat info {};
  while (::stat(socket.c_str(), &info) != 0 && ::waitpid(emulator, nullptr, WNOHANG) == 0)
    std::this_thread::yield();
  const std::string text = output_of(
      "gdb -batch -nx -ex 'set remotetimeout 60' -ex 'target remote " + socket + "' -ex 'break *" +
      hex(address) + "' -ex continue -ex 'info registers' '" + elf + "' </dev/null 2>&1");
  ::kill(emulator, SIGKILL);
  ::waitpid(emulator, nullptr, 0);
  std::filesystem::remove_all(folder);
  return text;
}

// Run all, from thread THREAD.
Bytes run_request(uint32_t thread = 1) {
  epdc_client::Step step;
  step.thread = thread;
  step.type = 5;
  return epdc_client::step_request(step);
}

// A form-1 set request of location type 1 with the address text TEXT.
Bytes address_breakpoint(const std::string &text) {
  epdc_client::Breakpoint_Set set;
  set.type = 1;
  set.texts[0] = text;
  return epdc_client::breakpoint_set_request(set);
}

class Breakpoint_Road : public road_test::Road_Test {
protected:
  Breakpoint_Road() : Road_Test("breakpoint_road_") {}

  // Prepared and started: the program waits at its first stop.
  void start(const std::string &program) {
    Bytes reply = round_trip(epdc_client::prepare_request(debuggee(program + ".exe")));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
    reply = round_trip(epdc_client::code_request(31));
    ASSERT_EQ(Reader(reply).u32(4), 0u);
  }
  // The live breakpoint item of the last reply's change packets.
  size_t breakpoint_item(const Bytes *&packet, uint32_t identifier) {
    for (const auto &[p, at] : items_of(last_changes[changed_breakpoints]))
      if (Reader(*p).u32(at) == identifier) {
        packet = p;
        return at;
      }
    packet = nullptr;
    return 0;
  }
  // A run that stops at a breakpoint: the identifiers and types it lists.
  std::vector<std::pair<uint32_t, uint8_t>> run_to_a_breakpoint() {
    Bytes reply = round_trip(run_request());
    Reader r(reply);
    EXPECT_EQ(r.u32(0), 2u);
    EXPECT_EQ(r.u32(4), 0u) << r.text(r.u32(12));
    EXPECT_EQ(r.u32(24), 1u) << "the first thread";
    std::vector<std::pair<uint32_t, uint8_t>> hits;
    const uint32_t count = r.u32(34);
    for (uint32_t i = 0; i < count && !r.overrun; ++i)
      hits.emplace_back(r.u32(38 + 8 * i), r.u8(42 + 8 * i));
    EXPECT_FALSE(r.overrun);
    return hits;
  }
  // The rows of every register group of thread 1, opened with view word 1.
  std::vector<Register_Row> open_registers() {
    Bytes reply = round_trip(epdc_client::words_request(11, {1, 0, 1}));
    EXPECT_EQ(Reader(reply).u32(4), 0u);
    EXPECT_EQ(reply.size(), 24u);
    EXPECT_NE(Reader(reply).u32(8) & changed_registers, 0u);
    return register_rows(last_changes[changed_registers]);
  }
  // EIP, from the first open of the registers.
  uint32_t eip() {
    std::vector<Register_Row> rows = open_registers();
    const Register_Row *row = row_named(rows, "EIP");
    return row != nullptr ? hex_value(row->value) : 0;
  }
  // The address a disassembly-view line of PART shows.
  uint32_t listing_address(uint16_t part, uint32_t line) {
    Bytes reply = round_trip(epdc_client::pfget_request(part, 2, 1, line, 1));
    Reader r(reply);
    EXPECT_EQ(r.u32(4), 0u);
    EXPECT_EQ(r.u32(24), 1u) << "one line";
    const std::string text = r.text(r.u32(29));
    EXPECT_FALSE(r.overrun);
    std::smatch match;
    static const std::regex address(R"(^0x([0-9A-F]{8}) .*)");
    if (!std::regex_match(text, match, address)) {
      ADD_FAILURE() << "no address in [" << text << "]";
      return 0;
    }
    return uint32_t(std::stoul(match[1].str(), nullptr, 16));
  }
  // dbg_basic started and stopped at add by an address breakpoint.
  void stop_at_add() {
    add = symbol_address(debuggee("dbg_basic"), "add");
    ASSERT_NE(add, 0u);
    initialize();
    start("dbg_basic");
    Bytes reply = round_trip(address_breakpoint(hex(add)));
    ASSERT_EQ(Reader(reply).u32(4), 0u);
    ASSERT_EQ(run_to_a_breakpoint(), (std::vector<std::pair<uint32_t, uint8_t>>{{1, 1}}));
  }
  uint32_t add = 0;
};

// An address breakpoint at add, its text with "0x" and without: both name
// the same address and line, and the run stops with EIP at add.
TEST_F(Breakpoint_Road, AnAddressBreakpointStopsAtItsAddressWithOrWithoutThePrefix) {
  const uint32_t add = symbol_address(debuggee("dbg_basic"), "add");
  ASSERT_NE(add, 0u);
  initialize();
  start("dbg_basic");
  std::vector<uint32_t> lines;
  uint16_t part = 0;
  for (const std::string &text : {hex(add), hex(add, "%X")}) {
    Bytes reply = round_trip(address_breakpoint(text));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << text;
    const Bytes *packet = nullptr;
    const size_t at = breakpoint_item(packet, uint32_t(lines.size() + 1));
    ASSERT_NE(packet, nullptr) << text;
    Reader item(*packet);
    EXPECT_EQ(item.u16(at + 6), 1u) << "type";
    ASSERT_NE(item.u32(at + 74), 0u) << "an address text";
    EXPECT_EQ(hex_value(item.text(item.u32(at + 74))), add) << text;
    // The disassembly view of the three views after the fixed words.
    const size_t view = at + 84 + 12;
    EXPECT_EQ(item.u16(view + 2), 2u);
    EXPECT_EQ(item.u32(view + 4), 1u);
    part = item.u16(view);
    lines.push_back(item.u32(view + 8));
    EXPECT_FALSE(item.overrun);
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(listing_address(part, lines[0]), add);
  EXPECT_EQ(run_to_a_breakpoint(), (std::vector<std::pair<uint32_t, uint8_t>>{{1, 1}, {2, 1}}));
  EXPECT_EQ(eip(), add);
}

// A write watch on watched: the loop stores into it when the counter
// reaches a multiple of 2^20, two turns after the counter is set near one.
TEST_F(Breakpoint_Road, AStorageChangeBreakpointStopsAfterTheStore) {
  const std::string elf = debuggee("dbg_loop");
  const uint32_t main = symbol_address(elf, "main");
  const uint32_t counter = symbol_address(elf, "counter");
  const uint32_t watched = symbol_address(elf, "watched");
  ASSERT_NE(main, 0u);
  ASSERT_NE(counter, 0u);
  ASSERT_NE(watched, 0u);
  const std::vector<Instruction> code = disassembly(elf, "main");
  uint32_t after = 0;
  for (size_t i = 0; i + 1 < code.size(); ++i)
    if (code[i].text.starts_with("mov") && code[i].text.ends_with("," + hex(watched, "0x%x")))
      after = code[i + 1].address;
  ASSERT_NE(after, 0u) << "no store into watched";

  initialize();
  start("dbg_loop");
  Bytes reply = round_trip(address_breakpoint(hex(main)));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  ASSERT_EQ(run_to_a_breakpoint(), (std::vector<std::pair<uint32_t, uint8_t>>{{1, 1}}));
  reply = round_trip(epdc_client::word_request(32, 1));
  ASSERT_EQ(Reader(reply).u32(4), 0u);

  reply = round_trip(epdc_client::storage_open2_request(0, 0, hex(counter, "0x%08X")));
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  ASSERT_EQ(last_changes[changed_storage].size(), 1u);
  const uint16_t monitor = Reader(last_changes[changed_storage][0]).u16(20);
  reply =
      round_trip(epdc_client::storage_update_request(monitor, hex(counter, "%08X"), "FEFF0F00"));
  ASSERT_EQ(Reader(reply).u32(4), 0u);

  epdc_client::Breakpoint_Set2 watch;
  watch.type = 6;
  watch.location = hex(watched);
  watch.length = 4;
  reply = round_trip(epdc_client::breakpoint_set2_request(watch));
  ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
  const Bytes *packet = nullptr;
  const size_t at = breakpoint_item(packet, 2);
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(Reader(*packet).u16(at + 6), 6u);
  EXPECT_EQ(run_to_a_breakpoint(), (std::vector<std::pair<uint32_t, uint8_t>>{{2, 6}}));
  EXPECT_EQ(eip(), after);
}

// Refused and kept set requests of the second form: a storage-change
// breakpoint for a thread that is not there, and a load breakpoint for a
// module that is nowhere on the search path.
TEST_F(Breakpoint_Road, AWatchForNoThreadIsRefusedAndALoadWatchForNoFileIsKept) {
  const uint32_t watched = symbol_address(debuggee("dbg_loop"), "watched");
  ASSERT_NE(watched, 0u);
  initialize();
  start("dbg_loop");
  epdc_client::Breakpoint_Set2 watch;
  watch.type = 6;
  watch.location = hex(watched);
  watch.length = 4;
  watch.thread = 99;
  Bytes reply = round_trip(epdc_client::breakpoint_set2_request(watch));
  EXPECT_EQ(Reader(reply).u32(4), EPDC_RC_NOT_SUPPORTED);
  EXPECT_EQ(Reader(reply).u32(8) & changed_breakpoints, 0u) << "nothing listed";

  epdc_client::Breakpoint_Set2 load;
  load.type = 5;
  load.location = "NOSUCH";
  reply = round_trip(epdc_client::breakpoint_set2_request(load));
  Reader r(reply);
  EXPECT_EQ(r.u32(4), EPDC_RC_NOT_ON_PATH);
  ASSERT_NE(r.u32(8) & changed_breakpoints, 0u);
  const Bytes *packet = nullptr;
  const size_t at = breakpoint_item(packet, 1);
  ASSERT_NE(packet, nullptr) << "the refused watch used no identifier";
  Reader item(*packet);
  EXPECT_EQ(item.u16(at + 6), 5u);
  ASSERT_NE(item.u32(at + 26), 0u);
  EXPECT_EQ(item.text(item.u32(at + 26)), "NOSUCH.DLL");
  EXPECT_FALSE(item.overrun);
  // Still in the table: a clear of its identifier finds it.
  reply = round_trip(epdc_client::word_request(32, 1));
  EXPECT_EQ(Reader(reply).u32(4), 0u);
  reply = round_trip(epdc_client::word_request(32, 1));
  EXPECT_NE(Reader(reply).u32(4), 0u) << "gone once cleared";
}

// At add, every machine group's rows come in the register packet, with the
// values gdb shows at the same stop of a second emulator.
TEST_F(Breakpoint_Road, RegistersAtAddAreWhatGdbShows) {
  stop_at_add();
  std::vector<Register_Row> rows = open_registers();
  Bytes details = round_trip(epdc_client::code_request(216));
  Reader d(details);
  const uint32_t g = d.u32(24), n = d.u32(32);
  ASSERT_EQ(g, 5u) << "the five Intel groups";
  std::set<uint32_t> machine_groups, row_groups;
  for (uint32_t k = 0; k < g; ++k)
    machine_groups.insert(d.u32(36 + 4 * n + 8 * k));
  for (const Register_Row &row : rows) {
    EXPECT_EQ(row.thread, 1u);
    row_groups.insert(row.group);
  }
  EXPECT_EQ(row_groups, machine_groups);

  const std::vector<int> pids = road_test::own_processes_of(debuggee("dbg_basic"));
  ASSERT_EQ(pids.size(), 1u);
  const std::string text = gdb_registers_at(pids[0], debuggee("dbg_basic"), add);
  const std::map<std::string, uint32_t> gdb = gdb_registers(text);
  ASSERT_EQ(gdb.count("EIP"), 1u) << text;
  ASSERT_EQ(gdb.at("EIP"), add) << text;
  const Register_Row *cs = row_named(rows, "CS");
  ASSERT_NE(cs, nullptr);
  for (const char *name : {"EAX", "EBX", "ECX", "EDX", "ESP", "EBP", "ESI", "EDI", "EIP", "EFLAGS",
                           "CS", "DS", "ES", "FS", "GS", "SS"}) {
    const bool selector = name[1] == 'S' && name[2] == '\0';
    const Register_Row *row = row_named(rows, name, selector ? cs->group : 0);
    ASSERT_NE(row, nullptr) << name;
    ASSERT_EQ(gdb.count(name), 1u) << name << "\n" << text;
    EXPECT_EQ(hex_value(row->value), gdb.at(name)) << name;
  }
}

// A register write answers in the same reply with the row's new value.
TEST_F(Breakpoint_Road, WritingEcxShowsTheValueInTheSameReply) {
  stop_at_add();
  std::vector<Register_Row> rows = open_registers();
  const Register_Row *ecx = row_named(rows, "ECX");
  ASSERT_NE(ecx, nullptr);
  Bytes reply = round_trip(epdc_client::register_setvalue_request(1, ecx->row, "1234"));
  Reader r(reply);
  EXPECT_EQ(r.u32(4), 0u) << r.text(r.u32(12));
  ASSERT_NE(r.u32(8) & changed_registers, 0u);
  std::vector<Register_Row> changed = register_rows(last_changes[changed_registers]);
  const Register_Row *written = row_named(changed, "ECX");
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->row, ecx->row);
  EXPECT_EQ(written->value, "00001234");
}

// The register details at a stop: the session's default groups and the
// five machine groups, last first, with their names after the records.
TEST_F(Breakpoint_Road, RegisterDetailsListTheGroupsLastFirst) {
  stop_at_add();
  Bytes reply = round_trip(epdc_client::code_request(216));
  Reader r(reply);
  EXPECT_EQ(r.u32(4), 0u);
  EXPECT_EQ(r.u32(8), 0u);
  const uint32_t g = r.u32(24), n = r.u32(32);
  ASSERT_EQ(g, 5u);
  EXPECT_EQ(r.u32(28), 36 + 4 * n);
  for (uint32_t i = 0; i < n; ++i) {
    EXPECT_GE(r.u32(36 + 4 * i), 1u);
    EXPECT_LE(r.u32(36 + 4 * i), g);
  }
  size_t names = 0;
  size_t name_at = 36 + 4 * n + 8 * g;
  for (uint32_t k = 0; k < g; ++k) {
    const size_t record = 36 + 4 * n + 8 * k;
    EXPECT_EQ(r.u32(record), g - k) << "group number + 1, last group first";
    EXPECT_EQ(r.u32(record + 4), name_at) << k;
    const std::string name = r.text(name_at);
    EXPECT_FALSE(name.empty()) << k;
    name_at += 2 + name.size();
    names += 2 + name.size();
  }
  EXPECT_EQ(reply.size(), 24 + 12 + 4 * n + 8 * g + names);
  EXPECT_FALSE(r.overrun);
}

// The stack view's columns: eight, columns 2 and 3 shown at start, titles
// from the catalog; column 2 is titled 178 for a client of type 6.
TEST_F(Breakpoint_Road, StackDetailsNameTheCatalogsColumns) {
  const std::map<uint32_t, std::string> texts = catalog();
  for (uint8_t client : {3, 6}) {
    ASSERT_EQ(engine().connect(1), 0);
    epdc_client::Initialize init;
    init.client_type = client;
    ASSERT_EQ(Reader(round_trip(epdc_client::initialize_request(init))).u32(4), 0u);
    Bytes reply = round_trip(epdc_client::code_request(218));
    Reader r(reply);
    EXPECT_EQ(r.u32(4), 0u);
    EXPECT_EQ(r.u32(8), 0u);
    ASSERT_EQ(r.u32(24), 8u);
    EXPECT_EQ(r.u32(28), 44u);
    ASSERT_EQ(r.u32(32), 2u);
    EXPECT_EQ(r.u32(36), 2u);
    EXPECT_EQ(r.u32(40), 3u);
    size_t title_at = 44 + 16 * 8;
    for (uint32_t c = 1; c <= 8; ++c) {
      const size_t record = 44 + 16 * (c - 1);
      EXPECT_EQ(r.u32(record), c);
      EXPECT_EQ(r.u32(record + 4), title_at) << c;
      const uint32_t number = c == 2 && client == 6 ? 178 : 164 + c;
      ASSERT_EQ(texts.count(number), 1u) << number;
      EXPECT_EQ(r.text(title_at), texts.at(number)) << c;
      title_at += 2 + r.text(title_at).size();
    }
    EXPECT_EQ(reply.size(), title_at);
    EXPECT_FALSE(r.overrun);
    EXPECT_EQ(engine().disconnect(), 0);
  }
}

// The innermost stack entry's view is the disassembly line at EIP; entry
// numbers 0 and one past the count select nothing. In an image without
// debug data or call-frame information add's callers are not guessed: the
// stack is add and the row that says the walk could not go on, which has no
// view, and the stack's opening answers the walk's failure with that text.
TEST_F(Breakpoint_Road, TheInnermostStackEntryViewsTheLineAtEip) {
  stop_at_add();
  Bytes reply = round_trip(epdc_client::word_request(13, 1));
  const std::string cut = catalog().at(225);
  ASSERT_EQ(Reader(reply).u32(4), EPDC_RC_WALK_FAILED);
  EXPECT_EQ(Reader(reply).text(Reader(reply).u32(12)), cut);
  const auto stacks = items_of(last_changes[changed_stacks]);
  ASSERT_EQ(stacks.size(), 1u);
  const Reader packet(*stacks[0].first);
  const size_t item = stacks[0].second;
  const uint32_t count = packet.u32(item + 4);
  ASSERT_EQ(count, 2u) << "add and the row that ends the stack";
  std::map<uint16_t, std::string> functions; // column 1 of each entry, by its number
  for (uint32_t k = 0; k < count; ++k) {
    const size_t record = packet.u32(item + 16 + 4 * k);
    functions[packet.u16(record)] = packet.text(packet.u32(record + 6));
  }
  EXPECT_EQ(functions[1], cut);
  char add_text[16];
  std::snprintf(add_text, sizeof add_text, "0x%08X", add);
  EXPECT_EQ(functions[2], add_text) << "code the image names by no function";
  reply = round_trip(epdc_client::words_request(15, {1, 1}));
  EXPECT_EQ(Reader(reply).u32(4), EPDC_RC_BAD_VIEW) << "the row has no view";
  reply = round_trip(epdc_client::words_request(15, {1, count}));
  Reader r(reply);
  EXPECT_EQ(r.u32(4), 0u);
  ASSERT_EQ(reply.size(), 36u);
  EXPECT_EQ(r.u16(26), 2u);
  EXPECT_EQ(r.u32(28), 1u);
  const uint32_t at = eip();
  EXPECT_EQ(at, add);
  EXPECT_EQ(listing_address(r.u16(24), r.u32(32)), at);
  for (uint32_t number : {0u, count + 1}) {
    reply = round_trip(epdc_client::words_request(15, {1, number}));
    EXPECT_EQ(Reader(reply).u32(4), EPDC_RC_WALK_FAILED) << number;
    ASSERT_EQ(reply.size(), 36u);
    for (size_t at = 24; at < 36; ++at)
      EXPECT_EQ(reply[at], 0u) << number;
  }
}

} // namespace
