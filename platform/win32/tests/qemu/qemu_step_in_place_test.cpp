// Steps and continues past breakpoints on simple instructions, which the
// back end carries out itself without a stop of the stub, against real
// steps of the same instructions (dbg_emul's row, from the same registers):
// every register, the flags, the data and the stack agree after each one,
// no step reaches the stub, and the program, its breakpoints passed a
// thousand times and more, prints and ends as it does on its own.
#include "qemu_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace step_in_place_test {

using namespace qemu_test;

constexpr const char *kProgram = "dbg_emul";
constexpr int kRounds = 20; // dbg_emul.c's ROUNDS

// The addresses of the instructions from FIRST up to LAST, as objdump
// decodes them.
std::vector<uint32_t> instructions_between(uint32_t first, uint32_t last) {
  char range[96];
  std::snprintf(range, sizeof range, " --start-address=0x%x --stop-address=0x%x ", first, last);
  std::string text = output_of("objdump -d" + std::string(range) + "'" + debuggee(kProgram) + "'");
  std::vector<uint32_t> out;
  std::istringstream lines(text);
  std::regex row(R"(^ *([0-9a-f]+):\t[0-9a-f ]+\t.*$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, row))
      out.push_back(static_cast<uint32_t>(std::stoul(match[1].str(), nullptr, 16)));
  }
  return out;
}

// What a step leaves: the registers, the program's data and its stack.
struct Snapshot {
  uint32_t eip, eflags, eax, ecx, edx, ebx, esp, ebp, esi, edi;
  std::vector<uint8_t> data, stack;
  bool operator==(const Snapshot &) const = default;
};

std::string describe(const Snapshot &s) {
  char text[200];
  std::snprintf(text, sizeof text,
                "eip %x eflags %x eax %x ecx %x edx %x ebx %x esp %x ebp %x esi %x edi %x", s.eip,
                s.eflags, s.eax, s.ecx, s.edx, s.ebx, s.esp, s.ebp, s.esi, s.edi);
  return text;
}

Snapshot snapshot(Debuggee &program, DWORD tid, uint32_t data) {
  CONTEXT c = program.context(tid, CONTEXT_FULL);
  return {c.Eip,
          c.EFlags,
          c.Eax,
          c.Ecx,
          c.Edx,
          c.Ebx,
          c.Esp,
          c.Ebp,
          c.Esi,
          c.Edi,
          program.read(data, 64),
          program.read(c.Esp - 32, 64)};
}

// One trace step of TID from where it stands.
DEBUG_EVENT trace_step(Debuggee &program, DWORD tid) {
  CONTEXT context = program.context(tid, CONTEXT_CONTROL);
  context.EFlags |= 0x100;
  program.set_context(tid, context);
  return program.go();
}

std::vector<std::string> logged(const std::string &log) {
  std::vector<std::string> packets;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    packets.push_back(line);
  return packets;
}

std::string real_qemu() {
  std::string path = output_of("command -v qemu-i386");
  while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
    path.pop_back();
  return path;
}

TEST(QemuStepInPlace, StepsPastBreakpointsOnSimpleInstructionsMatchRealStepsAndTheProgramsRun) {
  const auto table = symbols(kProgram);
  const uint32_t cases = table.at("emul_cases"), first = table.at("emul_first"),
                 last = table.at("emul_last"), data = table.at("emul_data");
  const std::vector<uint32_t> row = instructions_between(first, last);
  ASSERT_GT(row.size(), 60u);

  // Both runs go through the recording proxy, their environments and so
  // their stacks the same.
  const std::string qemu = real_qemu();
  ASSERT_FALSE(qemu.empty());
  const std::string plain = output_of("'" + qemu + "' '" + debuggee(kProgram) + "'");
  ASSERT_NE(plain.find("sum "), std::string::npos) << plain;
  TempFolder scripts;
  std::filesystem::create_symlink(std::getenv("ORX_STUB_PROXY"), scripts.path() + "/qemu-i386");
  const std::string log = scripts.path() + "/packets";
  SetEnvironmentVariableA("ORX_REAL_QEMU", qemu.c_str());
  SetEnvironmentVariableA("ORX_PACKET_LOG", log.c_str());
  const std::string path = std::getenv("PATH");
  setenv("PATH", (scripts.path() + ":" + path).c_str(), 1);
  struct PathBack {
    std::string path;
    ~PathBack() { setenv("PATH", path.c_str(), 1); }
  } path_back{path};

  // Real steps, every round: from a breakpoint at the routine's start (its
  // first step passes that breakpoint), through the row, none from a
  // breakpoint. The program then ends as it does on its own.
  std::vector<std::vector<Snapshot>> real(kRounds);
  {
    TempFolder folder;
    Debuggee program;
    ASSERT_TRUE(program.start("\"" + debuggee(kProgram) + ".exe\"", {}, folder.path(),
                              folder.path() + "/console"));
    DEBUG_EVENT event = program.next();
    ASSERT_EQ(exception_code(program.go()), EXCEPTION_BREAKPOINT);
    const DWORD tid = event.dwThreadId;
    const uint8_t original = program.plant(cases);
    for (int round = 0; round < kRounds; ++round) {
      event = program.go();
      ASSERT_EQ(exception_address(event), cases);
      program.lift(tid, cases, original);
      for (uint32_t eip = cases; eip != last;) {
        event = trace_step(program, tid);
        ASSERT_EQ(exception_code(event), EXCEPTION_SINGLE_STEP) << std::hex << eip;
        Snapshot after = snapshot(program, tid, data);
        ASSERT_GT(after.eip, eip);
        if (eip >= first)
          real[round].push_back(after);
        eip = after.eip;
        if (eip == cases + 1)
          EXPECT_TRUE(program.write(cases, {0xCC}));
      }
      ASSERT_EQ(real[round].size(), row.size());
    }
    event = program.go();
    ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
    program.resume();
    EXPECT_EQ(read_text(folder.path() + "/console"), plain) << "stepped for real";
  }

  // Breakpoints on every instruction of the row, each passed as a debugger
  // passes one: lifted, a trace step, planted again.
  TempFolder folder;
  Debuggee program;
  ASSERT_TRUE(program.start("\"" + debuggee(kProgram) + ".exe\"", {}, folder.path(),
                            folder.path() + "/console"));
  DEBUG_EVENT event = program.next();
  const DWORD tid = event.dwThreadId;
  ASSERT_EQ(exception_code(program.go()), EXCEPTION_BREAKPOINT);
  std::vector<uint8_t> originals;
  for (uint32_t address : row)
    originals.push_back(program.plant(address));
  // Even rounds pass each breakpoint by a trace step, odd ones by a plain
  // continue, which stops at the next one.
  size_t first_packet = 0;
  std::optional<size_t> passed; // lifted for a continue, planted again at the next stop
  for (int round = 0; round < kRounds; ++round) {
    const bool by_continue = round % 2 == 1;
    event = program.go();
    for (size_t at = 0; at < row.size(); ++at) {
      ASSERT_EQ(exception_code(event), EXCEPTION_BREAKPOINT) << round << " " << at;
      ASSERT_EQ(exception_address(event), row[at]) << round << " " << at;
      if (round == 0 && at == 0)
        first_packet = logged(log).size();
      if (passed) {
        if (by_continue && *passed + 1 == at) {
          Snapshot after = snapshot(program, tid, data);
          after.eip -= 1; // past the int3 it stopped on
          EXPECT_EQ(after, real[round][at - 1])
              << round << " " << std::hex << row[at - 1] << "\n in place " << describe(after)
              << "\n real     " << describe(real[round][at - 1]);
        }
        EXPECT_TRUE(program.write(row[*passed], {0xCC}));
        passed.reset();
      }
      program.lift(tid, row[at], originals[at]);
      if (by_continue) {
        passed = at;
        if (at + 1 < row.size())
          event = program.go();
        continue;
      }
      event = trace_step(program, tid);
      ASSERT_EQ(exception_code(event), EXCEPTION_SINGLE_STEP) << round << " " << at;
      Snapshot after = snapshot(program, tid, data);
      EXPECT_EQ(after, real[round][at])
          << round << " " << std::hex << row[at] << "\n in place " << describe(after)
          << "\n real     " << describe(real[round][at]);
      EXPECT_TRUE(program.write(row[at], {0xCC}));
      if (at + 1 < row.size())
        event = program.go();
    }
    if (round == 1) {
      // Up to the continue from the row's last instruction, which runs on.
      const std::vector<std::string> packets = logged(log);
      size_t steps = 0, continues = 0;
      for (size_t at = first_packet; at < packets.size(); ++at) {
        steps += packets[at].rfind("vCont;s", 0) == 0;
        // c, or c ADDR once the instruction carried out in place moved Eip
        continues += packets[at] == "c" ||
                     (packets[at].size() > 1 && packets[at][0] == 'c' &&
                      packets[at].find_first_not_of("0123456789abcdef", 1) == std::string::npos);
      }
      EXPECT_EQ(steps, 0u) << "every step of the row carried out in place";
      EXPECT_EQ(continues, 1u) << "the one from the end of the first round";
    }
  }
  SetEnvironmentVariableA("ORX_PACKET_LOG", nullptr);
  SetEnvironmentVariableA("ORX_REAL_QEMU", nullptr);
  event = program.go();
  ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
  EXPECT_EQ(event.u.ExitProcess.dwExitCode, 0u);
  program.resume();
  EXPECT_EQ(read_text(folder.path() + "/console"), plain);
}

// An instruction outside the forms is stepped for real: pushf, after the row.
TEST(QemuStepInPlace, AStepPastABreakpointOnAnyOtherInstructionIsARealOne) {
  const auto table = symbols(kProgram);
  const uint32_t last = table.at("emul_last");
  TempFolder folder;
  Debuggee program;
  ASSERT_TRUE(program.start("\"" + debuggee(kProgram) + ".exe\"", {}, folder.path(),
                            folder.path() + "/console"));
  DEBUG_EVENT event = program.next();
  const DWORD tid = event.dwThreadId;
  ASSERT_EQ(exception_code(program.go()), EXCEPTION_BREAKPOINT);
  const uint8_t original = program.plant(last);
  ASSERT_EQ(exception_address(program.go()), last);
  const uint32_t esp = program.context(tid, CONTEXT_CONTROL).Esp;
  program.lift(tid, last, original);
  event = trace_step(program, tid);
  ASSERT_EQ(exception_code(event), EXCEPTION_SINGLE_STEP);
  CONTEXT after = program.context(tid, CONTEXT_FULL);
  EXPECT_EQ(after.Eip, last + 1);
  EXPECT_EQ(after.Esp, esp - 4);
  // The flags pushed, as the program has them (TF is the debugger's own, RF
  // is never pushed).
  EXPECT_EQ(program.read32(after.Esp) & ~0x10100u, after.EFlags & ~0x10100u);
  ASSERT_TRUE(TerminateProcess(program.process(), 1));
  while (program.go().dwDebugEventCode != EXIT_PROCESS_DEBUG_EVENT) {
  }
  program.resume();
}

} // namespace step_in_place_test
