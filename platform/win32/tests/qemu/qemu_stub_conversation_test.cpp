// What the back end says to the stub: a breakpoint hit that a debugger
// judges (registers, an argument read, the breakpoint stepped over and put
// back) takes few packets, counted by a recording proxy that stands in for
// qemu-i386 on PATH; and a qemu-i386 on PATH that is a script running the
// real one serves as well as the real one.
#include "qemu_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qemu_test;

std::string real_qemu() {
  std::string path = output_of("command -v qemu-i386");
  while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
    path.pop_back();
  return path;
}

// PATH with FOLDER first while it lives.
class PathFirst {
public:
  explicit PathFirst(const std::string &folder) : old_(std::getenv("PATH")) {
    setenv("PATH", (folder + ":" + old_).c_str(), 1);
  }
  ~PathFirst() { setenv("PATH", old_.c_str(), 1); }

private:
  std::string old_;
};

// While it lives, the qemu-i386 found first on PATH is the recording proxy: it
// runs REAL and writes each packet it passes to log().
class Recorded_Stub {
public:
  Recorded_Stub(const char *proxy, const std::string &real)
      : log_(scripts_.path() + "/packets"), path_(linked(proxy)) {
    // The child's environment is the platform's, not the C library's.
    SetEnvironmentVariableA("ORX_REAL_QEMU", real.c_str());
    SetEnvironmentVariableA("ORX_PACKET_LOG", log_.c_str());
  }
  ~Recorded_Stub() { stop(); }
  const std::string &log() const { return log_; }
  // Programs started from now on run the real qemu-i386 unrecorded.
  void stop() {
    SetEnvironmentVariableA("ORX_PACKET_LOG", nullptr);
    SetEnvironmentVariableA("ORX_REAL_QEMU", nullptr);
  }

private:
  std::string linked(const char *proxy) {
    std::filesystem::create_symlink(proxy, scripts_.path() + "/qemu-i386");
    return scripts_.path();
  }
  TempFolder scripts_;
  std::string log_;
  PathFirst path_;
};

// A debugged start of NAME's twin, held at its entry.
struct Stub_Run {
  TempFolder folder;
  Debuggee program;
  DWORD tid = 0;
  bool start(const std::string &name) {
    std::string command = "\"" + debuggee(name) + ".exe\"";
    if (!program.start(command, {}, folder.path(), folder.path() + "/console"))
      return false;
    DEBUG_EVENT event = program.next();
    tid = event.dwThreadId;
    return event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT &&
           exception_code(program.go()) == EXCEPTION_BREAKPOINT;
  }
  // Continues to the end; the exit code.
  DWORD finish() {
    DEBUG_EVENT event = program.go();
    while (event.dwDebugEventCode != EXIT_PROCESS_DEBUG_EVENT &&
           event.dwDebugEventCode != EXCEPTION_DEBUG_EVENT)
      event = program.go();
    EXPECT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
    program.resume();
    return event.u.ExitProcess.dwExitCode;
  }
};

// The processes whose parent is PARENT.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::string stat = read_text(entry.path().string() + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    pid_t up = 0;
    rest >> state >> up;
    if (up == parent)
      found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

TEST(QemuStubConversation, AScriptOnPathThatRunsTheRealEmulatorServesTheSame) {
  const std::string real = real_qemu();
  ASSERT_FALSE(real.empty());
  TempFolder scripts;
  const std::string script = scripts.path() + "/qemu-i386";
  {
    // Not exec: the stub is the script's child, not the process started.
    std::ofstream out(script);
    out << "#!/bin/sh\n'" << real << "' \"$@\"\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  PathFirst path(scripts.path());
  Stub_Run run;
  ASSERT_TRUE(run.start("dbg_loop")) << GetLastError();
  const pid_t started = static_cast<pid_t>(run.program.info().dwProcessId);
  ASSERT_EQ(children_of(started).size(), 1u) << "the script runs the emulator as its child";
  ASSERT_TRUE(run.program.resume());
  // The stop asked for while it runs reaches the emulator, not the script: stopped again
  // until the program has got to its loop in main, which a loaded machine may take long
  // to reach.
  const uint32_t main = symbols("dbg_loop").at("main");
  HANDLE thread = run.program.thread(run.tid);
  CONTEXT context{};
  for (int turn = 0; turn < 2000; ++turn) {
    ASSERT_EQ(SuspendThread(thread), 0u) << GetLastError();
    context.ContextFlags = CONTEXT_CONTROL;
    ASSERT_TRUE(GetThreadContext(thread, &context)) << GetLastError();
    if (context.Eip >= main && context.Eip < main + 0x40)
      break;
    ASSERT_EQ(ResumeThread(thread), 1u) << GetLastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(context.Eip, main);
  EXPECT_LT(context.Eip, main + 0x40);
  ASSERT_TRUE(TerminateProcess(run.program.process(), 9));
  DEBUG_EVENT last{};
  ASSERT_TRUE(WaitForDebugEvent(&last, INFINITE));
  ASSERT_EQ(last.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(last.u.ExitProcess.dwExitCode, 9u);
  EXPECT_TRUE(ContinueDebugEvent(last.dwProcessId, last.dwThreadId, DBG_CONTINUE));
  EXPECT_TRUE(children_of(started).empty());
}

// The packets the proxy logged, one a line.
std::vector<std::string> logged(const std::string &log) {
  std::vector<std::string> packets;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    packets.push_back(line);
  return packets;
}

// At a stop, a read of the stack fetches the aligned 64 bytes around it:
// the argument beside the return address, and the rest of the block, take
// no packet of their own, and read as the stub holds them.
TEST(QemuStubConversation, ReadsInTheBlockOfOneAlreadyMadeAtTheStopTakeNoPacket) {
  const char *proxy = std::getenv("ORX_STUB_PROXY");
  ASSERT_NE(proxy, nullptr);
  const std::string real = real_qemu();
  ASSERT_FALSE(real.empty());
  Recorded_Stub stub(proxy, real);
  const std::string &log = stub.log();
  Stub_Run run;
  ASSERT_TRUE(run.start("dbg_calls")) << GetLastError();
  const uint32_t f = symbols("dbg_calls").at("f");
  const uint8_t original = run.program.plant(f);
  DEBUG_EVENT event = run.program.go();
  ASSERT_EQ(exception_address(event), f);
  const CONTEXT context = run.program.context(event.dwThreadId, CONTEXT_FULL);
  auto memory_reads = [&] {
    size_t count = 0;
    for (const std::string &packet : logged(log))
      count += packet.rfind("m", 0) == 0;
    return count;
  };
  const uint32_t block = context.Esp & ~63u;
  const size_t before = memory_reads();
  const uint32_t main = symbols("dbg_calls").at("main");
  const uint32_t returns_to = run.program.read32(context.Esp);
  EXPECT_GT(returns_to, main) << "f returns into main";
  EXPECT_LT(returns_to, main + 0x100);
  EXPECT_EQ(run.program.read32(context.Esp + 4), 0u) << "the first call's argument";
  std::vector<uint8_t> words;
  for (uint32_t offset = 0; offset < 64; offset += 4) {
    const std::vector<uint8_t> word = run.program.read(block + offset, 4);
    words.insert(words.end(), word.begin(), word.end());
  }
  EXPECT_EQ(memory_reads(), before + 1) << "one packet for the block";
  // A read the block does not hold asks the stub again: the same bytes.
  const std::vector<uint8_t> fresh = run.program.read(block - 64, 128);
  EXPECT_EQ(memory_reads(), before + 2);
  EXPECT_EQ(std::vector<uint8_t>(fresh.begin() + 64, fresh.end()), words);
  run.program.lift(event.dwThreadId, f, original);
  stub.stop();
  EXPECT_EQ(run.finish(), 0u);
}

// The bytes objdump -s shows of SIZE bytes at ADDRESS in NAME's file.
std::vector<uint8_t> file_contents(const std::string &name, uint32_t address, uint32_t size) {
  char range[96];
  std::snprintf(range, sizeof range, " --start-address=0x%x --stop-address=0x%x ", address,
                address + size);
  std::istringstream lines(
      output_of("objdump -s" + std::string(range) + "'" + debuggee(name) + "'"));
  std::vector<uint8_t> bytes;
  // " 80496d5 5589e5 8b15dcd2 0e088b45 0801d0a3 dc U.........E.....": the address, then
  // sixteen bytes in groups aligned to four, then their characters.
  std::regex row(R"(^ ([0-9a-f]+) (.*)$)");
  for (std::string line; std::getline(lines, line) && bytes.size() < size;) {
    std::smatch match;
    if (!std::regex_match(line, match, row))
      continue;
    std::istringstream words(match[2].str());
    size_t in_line = 0;
    for (std::string word; in_line < 16 && bytes.size() < size && words >> word;) {
      if (word.size() % 2 != 0 || word.find_first_not_of("0123456789abcdef") != std::string::npos)
        break;
      for (size_t at = 0; at < word.size(); at += 2, ++in_line)
        bytes.push_back(static_cast<uint8_t>(std::stoul(word.substr(at, 2), nullptr, 16)));
    }
  }
  return bytes;
}

// The program's code, which it cannot write, is read from its file: what the
// emulator loaded from it, without a packet; stack memory still from the stub.
TEST(QemuStubConversation, CodeIsReadFromTheProgramsFileWithoutAPacket) {
  const char *proxy = std::getenv("ORX_STUB_PROXY");
  ASSERT_NE(proxy, nullptr);
  const std::string real = real_qemu();
  ASSERT_FALSE(real.empty());
  Recorded_Stub stub(proxy, real);
  const std::string &log = stub.log();
  Stub_Run run;
  ASSERT_TRUE(run.start("dbg_calls")) << GetLastError();
  auto memory_reads = [&] {
    size_t count = 0;
    for (const std::string &packet : logged(log))
      count += packet.rfind("m", 0) == 0;
    return count;
  };
  const size_t before = memory_reads();
  // Two functions' code, and a read of several kilobytes of the text.
  const std::map<std::string, uint32_t> table = symbols("dbg_calls");
  for (const auto &[address, size] : {std::pair<uint32_t, uint32_t>{table.at("f"), 48},
                                      std::pair<uint32_t, uint32_t>{table.at("main"), 64},
                                      std::pair<uint32_t, uint32_t>{table.at("f"), 3000}}) {
    SCOPED_TRACE(address);
    const std::vector<uint8_t> expected = file_contents("dbg_calls", address, size);
    ASSERT_EQ(expected.size(), size) << "objdump -s shows them";
    EXPECT_EQ(run.program.read(address, size), expected);
  }
  EXPECT_EQ(memory_reads(), before) << "the code took no packet";
  const CONTEXT context = run.program.context(run.tid, CONTEXT_FULL);
  run.program.read(context.Esp, 4);
  EXPECT_EQ(memory_reads(), before + 1) << "the stack is the stub's";
  stub.stop();
  EXPECT_EQ(run.finish(), 0u);
}

TEST(QemuStubConversation, AJudgedBreakpointHitTakesAtMostEightPackets) {
  const char *proxy = std::getenv("ORX_STUB_PROXY");
  ASSERT_NE(proxy, nullptr);
  const std::string real = real_qemu();
  ASSERT_FALSE(real.empty());
  Recorded_Stub stub(proxy, real);
  const std::string &log = stub.log();
  Stub_Run run;
  ASSERT_TRUE(run.start("dbg_calls")) << GetLastError();
  const uint32_t f = symbols("dbg_calls").at("f");
  const uint8_t original = run.program.plant(f);
  // As a debugger tests "i == 199" at each call: the argument read, the
  // breakpoint lifted, stepped over and planted again.
  constexpr int hits = 200, counted_from = 10;
  size_t first = 0;
  int stops = 0;
  for (int hit = 0; hit < hits; ++hit) {
    DEBUG_EVENT event = run.program.go();
    ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT) << hit;
    ASSERT_EQ(exception_address(event), f) << hit;
    if (hit == counted_from)
      first = logged(log).size();
    CONTEXT context = run.program.context(event.dwThreadId, CONTEXT_FULL);
    ASSERT_EQ(run.program.read(f, 1), std::vector<uint8_t>{0xCC});
    const uint32_t i = run.program.read32(context.Esp + 4);
    ASSERT_EQ(i, static_cast<uint32_t>(hit));
    stops += i == 199;
    run.program.lift(event.dwThreadId, f, original);
    context = run.program.context(event.dwThreadId, CONTEXT_CONTROL);
    context.EFlags |= 0x100;
    run.program.set_context(event.dwThreadId, context);
    event = run.program.go();
    ASSERT_EQ(exception_code(event), EXCEPTION_SINGLE_STEP) << hit;
    EXPECT_TRUE(run.program.write(f, {0xCC}));
  }
  const std::vector<std::string> packets = logged(log);
  ASSERT_GT(packets.size(), first);
  EXPECT_EQ(stops, 1);
  std::map<std::string, int> kinds;
  for (size_t at = first; at < packets.size(); ++at)
    ++kinds[packets[at].substr(0, packets[at].find_first_of(",:;0123456789"))];
  const double per_hit = double(packets.size() - first) / double(hits - counted_from);
  std::string seen;
  for (const auto &[kind, count] : kinds)
    seen += kind + " " + std::to_string(count) + "; ";
  RecordProperty("packets_per_hit", std::to_string(per_hit));
  RecordProperty("packet_kinds", seen);
  EXPECT_LE(per_hit, 8.0) << seen;
  // Breakpoints by Z0 and z0 alone: a hit's one store is f's push of %ebp,
  // carried out in place of the step past the breakpoint.
  size_t code_writes = 0;
  char at_f[16];
  std::snprintf(at_f, sizeof at_f, "M%x,", f);
  for (size_t at = first; at < packets.size(); ++at)
    code_writes += packets[at].rfind(at_f, 0) == 0;
  EXPECT_EQ(code_writes, 0u) << seen;
  EXPECT_EQ(kinds.count("vCont"), 0u) << "no stop for the step past: " << seen;
  EXPECT_EQ(kinds.count("qfThreadInfo"), 0u) << "one thread throughout: " << seen;
  EXPECT_TRUE(run.program.write(f, {original}));
  stub.stop();
  EXPECT_EQ(run.finish(), 0u);
}

// As a debugger steps over a loop's instructions: a breakpoint planted on the
// next one (after a call: on the instruction it returns to; at the loop's
// branch: on both its ends), the one stopped at lifted. Each stop is where
// the program goes, the loop's counter moves once a round, and once the loop
// has gone round the stub hears no Z0 or z0.
TEST(QemuStubConversation, StepsOverALoopsInstructionsStopWhereThePlantedBreakpointsAre) {
  const char *proxy = std::getenv("ORX_STUB_PROXY");
  ASSERT_NE(proxy, nullptr);
  const std::string real = real_qemu();
  ASSERT_FALSE(real.empty());
  Recorded_Stub stub(proxy, real);
  const std::string &log = stub.log();
  // main's loop, from its first instruction to its branch back.
  const std::vector<Instruction> code = disassembly("dbg_calls", "main");
  size_t top = 0, branch = 0;
  for (size_t at = 0; at < code.size(); ++at) {
    if (code[at].text.rfind("call", 0) == 0 && top == 0)
      top = at - 1; // the argument's push
    if (code[at].text.rfind("jle", 0) == 0)
      branch = at;
  }
  ASSERT_GT(top, 0u);
  ASSERT_GT(branch, top);
  ASSERT_LT(branch + 1, code.size());
  Stub_Run run;
  ASSERT_TRUE(run.start("dbg_calls")) << GetLastError();
  std::map<uint32_t, uint8_t> planted;
  auto plant = [&](uint32_t address) {
    if (!planted.count(address))
      planted[address] = run.program.plant(address);
  };
  auto lift = [&](DWORD tid, uint32_t address) {
    run.program.lift(tid, address, planted.at(address));
    planted.erase(address);
  };
  plant(code[top].address);
  DEBUG_EVENT event = run.program.go();
  ASSERT_EQ(exception_address(event), code[top].address);
  constexpr int rounds = 30, counted_from = 2;
  size_t first = 0;
  uint32_t counter = 0;
  for (int round = 0; round < rounds; ++round) {
    if (round == counted_from)
      first = logged(log).size();
    // The counter at [ebp-4]: one more each round.
    CONTEXT context = run.program.context(event.dwThreadId, CONTEXT_FULL);
    const uint32_t i = run.program.read32(context.Ebp - 4);
    if (round > 0) {
      EXPECT_EQ(i, counter + 1) << round;
    }
    counter = i;
    for (size_t at = top; at < branch; ++at) {
      ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT) << round << " " << at;
      ASSERT_EQ(exception_address(event), code[at].address) << round << " " << at;
      // The compare before the branch goes on to both of the branch's ends.
      const bool last = at + 1 == branch;
      if (last) {
        plant(code[top].address);
        plant(code[branch + 1].address);
      } else {
        plant(code[at + 1].address);
      }
      lift(event.dwThreadId, code[at].address);
      event = run.program.go();
    }
    ASSERT_EQ(exception_address(event), code[top].address) << round;
    // The loop's exit is never reached: it stays planted.
  }
  const std::vector<std::string> packets = logged(log);
  ASSERT_GT(packets.size(), first);
  std::map<std::string, int> kinds;
  for (size_t at = first; at < packets.size(); ++at)
    ++kinds[packets[at].substr(0, packets[at].find_first_of(",:;0123456789"))];
  std::string seen;
  for (const auto &[kind, count] : kinds)
    seen += kind + " " + std::to_string(count) + "; ";
  RecordProperty("packet_kinds", seen);
  EXPECT_EQ(kinds.count("Z"), 0u) << seen;
  EXPECT_EQ(kinds.count("z"), 0u) << seen;
  // The stores are the program's own, of instructions carried out in place
  // (the argument's push, the counter's add): none goes to the code.
  size_t code_writes = 0;
  for (size_t at = first; at < packets.size(); ++at) {
    if (packets[at].rfind("M", 0) != 0)
      continue;
    const uint32_t address = static_cast<uint32_t>(std::stoul(packets[at].substr(1), nullptr, 16));
    code_writes += address >= code.front().address && address <= code.back().address;
  }
  EXPECT_EQ(code_writes, 0u) << seen;
  lift(event.dwThreadId, code[top].address);
  for (const auto &[address, original] : planted) {
    EXPECT_TRUE(run.program.write(address, {original}));
  }
  stub.stop();
  EXPECT_EQ(run.finish(), 0u);
}

} // namespace
