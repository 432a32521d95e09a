// What the tests that drive the loaded engine library share: the processes
// this test program started, and a fixture that reads replies with the change
// packets they announce and hands both to the packet checker at the end.
#pragma once

#include "catalog_message.hpp"
#include "engine_library.hpp"
#include "epdc_checker.hpp"
#include "epdc_client.hpp"

#include <win32/debug_script.h>

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace road_test {

#ifdef ORX_DEBUGGEE_DIR
// A test debuggee by its file name.
inline std::string debuggee(const std::string &name) {
  return std::string(ORX_DEBUGGEE_DIR) + "/" + name;
}
#endif

#ifdef ORX_DWARF_CORPUS_DIR
// A program of the gcc -m32 -g corpus by its file name.
inline std::string corpus_program(const std::string &name) {
  return std::string(ORX_DWARF_CORPUS_DIR) + "/" + name;
}
#endif

// What a shell command prints.
inline std::string output_of(const std::string &command) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) != 0;)
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

// TEXT in single quotes, one word for the shell.
inline std::string in_quotes(const std::string &text) { return "'" + text + "'"; }

// What gdb -batch prints, given COMMANDS (its -ex options) after attaching to PROGRAM run with
// ARGUMENTS under qemu-i386 -g, through a socket named for NAME and this process; what the
// program prints goes to OUTPUT.
inline std::string gdb_under_qemu(const std::string &name, const std::string &program,
                                  const std::string &commands, const std::string &arguments = "",
                                  const std::string &output = "/dev/null") {
  const std::string socket = ::testing::TempDir() + name + "_gdb_" + std::to_string(getpid());
  std::remove(socket.c_str());
  const std::string text =
      output_of("qemu-i386 -g " + in_quotes(socket) + " " + in_quotes(program) +
                (arguments.empty() ? "" : " " + arguments) + " >" + in_quotes(output) +
                " 2>&1 & q=$!; while [ ! -S " + in_quotes(socket) +
                " ] && kill -0 $q 2>/dev/null; do sleep 0.05; done; gdb -batch -nx " +
                "-ex 'set remotetimeout 60' -ex 'target remote " + socket + "' " + commands + " " +
                in_quotes(program) + " 2>&1; kill $q 2>/dev/null; wait $q");
  std::remove(socket.c_str());
  return text;
}

// A folder of this process's own for a test's files, NAME and the process id, made afresh.
inline std::filesystem::path own_folder(const std::string &name) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// The address nm gives a symbol of an ELF file; 0 when absent.
inline uint32_t symbol_address(const std::string &file, const std::string &name) {
  std::istringstream lines(output_of("nm '" + file + "'"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string address, kind, symbol;
    words >> address >> kind >> symbol;
    if (symbol == name)
      return uint32_t(std::stoul(address, nullptr, 16));
  }
  return 0;
}

// The parent of process PID, or 0 once it is gone.
inline pid_t parent_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(file, line);
  const size_t end = line.rfind(')');
  if (end == std::string::npos)
    return 0;
  std::istringstream fields(line.substr(end + 2));
  std::string state;
  pid_t parent = 0;
  fields >> state >> parent;
  return parent;
}

// The processes below this one whose command line names PROGRAM (the
// emulator's included). Tests run side by side, so another test program's
// debuggee of the same name is not counted.
inline std::vector<int> own_processes_of(const std::string &program) {
  const pid_t self = getpid();
  std::vector<int> found;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream file(it->path() / "cmdline", std::ios::binary);
    bool named = false;
    for (std::string word; !named && std::getline(file, word, '\0');)
      named = word == program;
    if (!named)
      continue;
    const pid_t pid = std::stoi(name);
    for (pid_t up = parent_of(pid); up > 1; up = parent_of(up))
      if (up == self) {
        found.push_back(pid);
        break;
      }
  }
  return found;
}

// The offsets of the items of a change packet.
inline std::vector<size_t> items_of(const epdc_client::Bytes &packet) {
  epdc_client::Reader r(packet);
  const uint32_t count = r.u32(16);
  if (count == 1)
    return {20};
  std::vector<size_t> items;
  for (uint32_t i = 0; i < count; ++i)
    items.push_back(r.u32(20 + 4 * i));
  return items;
}

// The changed-information bits of the lists a reply announces: a list of
// kind K has bit 32 - K, and its change packets name K in their second word.
constexpr uint32_t changed_parts = 1u << 31;
constexpr uint32_t changed_breakpoints = 1u << 30;
constexpr uint32_t changed_modules = 1u << 20;
constexpr uint32_t changed_storage = 1u << 23;
constexpr uint32_t changed_stacks = 1u << 22;
constexpr uint32_t changed_registers = 1u << 18;
constexpr uint32_t changed_monitors = 1u << 28;

// The changed-information bit of the list a change packet belongs to; 0 for
// a kind that names no list.
inline uint32_t list_bit(const epdc_client::Bytes &packet) {
  const uint32_t kind = epdc_client::Reader(packet).u32(4);
  return kind >= 1 && kind <= 32 ? 1u << (32 - kind) : 0;
}

// A test over the loaded engine library. Every reply and change packet is
// checked as it arrives and again, all together, by the packet checker. No
// scripted debuggee is left over from another test, nor left for the next.
class Road_Test : public ::testing::Test {
protected:
  explicit Road_Test(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override { win32::script::reset(); }
  void TearDown() override {
    engine().disconnect();
    win32::script::reset();
    EXPECT_EQ(run_epdc_checker(replies, name() + "_replies", false, 1), 0);
    EXPECT_EQ(run_epdc_checker(changes, name() + "_changes", true), 0);
  }
  static Engine_Library &engine() { return Engine_Library::instance(); }
  // A file name: a parameterised test's "/" becomes "_".
  std::string name() const {
    std::string out = prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(out.begin(), out.end(), '/', '_');
    return out;
  }
  epdc_client::Bytes round_trip(const epdc_client::Bytes &request) {
    EXPECT_EQ(engine().send(request), 0);
    return take_reply(request);
  }
  // The reply; the change packets it announces are kept by the bit of their
  // list. The lists come in the engine's order, each as one or more packets.
  epdc_client::Bytes take_reply(const epdc_client::Bytes &request) {
    using epdc_client::Reader;
    last_changes.clear();
    auto reply = engine().receive();
    if (!reply) {
      ADD_FAILURE() << "no reply to " << Reader(request).u32(0);
      return {};
    }
    EXPECT_EQ(epdc_client::check_reply(*reply), "");
    replies.push_back(*reply);
    const uint32_t changed = Reader(*reply).u32(8);
    for (uint32_t bits = changed; bits != 0; bits &= bits - 1) {
      uint32_t seen = 0, total = 1;
      while (seen < total) {
        auto packet = engine().receive();
        if (!packet) {
          ADD_FAILURE() << "announced change packet missing";
          return *reply;
        }
        EXPECT_EQ(epdc_client::check_change_packet(*packet), "");
        const uint32_t bit = list_bit(*packet);
        EXPECT_NE(changed & bit, 0u)
            << "a packet of kind " << Reader(*packet).u32(4) << " that the reply did not announce";
        total = Reader(*packet).u32(12);
        seen += Reader(*packet).u32(16);
        changes.push_back(*packet);
        last_changes[bit].push_back(*packet);
      }
    }
    return *reply;
  }
  void initialize() {
    ASSERT_EQ(engine().connect(1), 0);
    epdc_client::Bytes reply = round_trip(epdc_client::initialize_request({}));
    ASSERT_EQ(epdc_client::Reader(reply).u32(4), 0u);
  }
  // Initialized and PROGRAM prepared, to run with ARGUMENTS; PART is the part with lines of the
  // source file SOURCE.
  void prepare_part(const std::string &program, const std::string &source, uint16_t &part,
                    const std::string &arguments = "") {
    using epdc_client::Reader;
    initialize();
    epdc_client::Bytes reply = round_trip(epdc_client::prepare_request(program, arguments));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
    for (const epdc_client::Bytes &packet : last_changes[changed_parts])
      for (size_t at : items_of(packet)) {
        Reader r(packet);
        if ((r.u8(at + 2) & 2) != 0 && r.text(r.u32(at + 8)).find(source) != std::string::npos)
          part = r.u16(at);
      }
    ASSERT_NE(part, 0) << "a part with lines for " << source;
  }
  // A line breakpoint at LINE of PART, the only one set, and a run to it; REPLY is the run's.
  void run_to_breakpoint(uint16_t part, uint32_t line, epdc_client::Bytes &reply) {
    using epdc_client::Reader;
    epdc_client::Breakpoint_Set set;
    set.part = part;
    set.line = line;
    reply = round_trip(epdc_client::breakpoint_set_request(set));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
    ASSERT_EQ(last_changes[changed_breakpoints].size(), 1u);
    const uint32_t breakpoint = Reader(last_changes[changed_breakpoints].back()).u32(20);
    epdc_client::Step run;
    run.type = 5;
    run.view = 1;
    reply = round_trip(epdc_client::step_request(run));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
    ASSERT_EQ(Reader(reply).u32(38), breakpoint);
  }
  // The prepared program started, and the registers of thread 1 shown.
  void start_with_registers() {
    using epdc_client::Reader;
    epdc_client::Bytes reply = round_trip(epdc_client::code_request(31));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
    reply = round_trip(epdc_client::words_request(11, {1, 0, 1}));
    ASSERT_EQ(Reader(reply).u32(4), 0u);
  }

  std::vector<epdc_client::Bytes> replies;
  std::vector<epdc_client::Bytes> changes;
  std::map<uint32_t, std::vector<epdc_client::Bytes>> last_changes;

private:
  std::string prefix_;
};

// A test over a copy of the program ORIGINAL, in a folder of its own that the test may write
// in, removed at the end.
class Program_Copy_Road_Test : public Road_Test {
protected:
  Program_Copy_Road_Test(std::string prefix, std::string folder, std::string original)
      : Road_Test(std::move(prefix)), folder_name_(std::move(folder)),
        original_(std::move(original)) {}
  void SetUp() override {
    Road_Test::SetUp();
    folder_ = own_folder(folder_name_);
    program_ = (folder_ / std::filesystem::path(original_).filename()).string();
    std::filesystem::copy_file(original_, program_,
                               std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    Road_Test::TearDown();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;
  std::string program_;

private:
  std::string folder_name_, original_;
};

} // namespace road_test
