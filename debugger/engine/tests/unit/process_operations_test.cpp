// What the start and the run requests ask of a program's process: temporary
// breakpoints on the patch manager, used up by their first hit; runs to an
// address; the entry of an image and public symbols by name, judged by
// readelf, objdump and llvm-readobj on real images.
#include "idsl/thread_command.hpp"
#include "images/pe_image_file.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program_debuggee_fakes.hpp"
#include "stepping_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string command_output(const std::string &command) {
  std::string out;
  std::FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

class Hit_Recorder : public Temporary_Breakpoint_Listener {
public:
  void breakpoint_hit(Temporary_Breakpoint *breakpoint) override { hits.push_back(breakpoint); }
  std::vector<Temporary_Breakpoint *> hits;
};

// Counts the stops the program hears of.
class Stop_Counter : public Program_Process_Listener {
public:
  void module_loaded(Program_Process *, Module_Debug_Model *, Module *) override {}
  void module_unloaded(Program_Process *, Module_Debug_Model *, Module *) override {}
  void process_note(Program_Process *) override {}
  void process_message(const IString &, uint8_t) override { ++stops; }
  void thread_added(Program_Thread *, uint8_t) override {}
  void thread_removed(Program_Thread *, uint8_t) override {}
  int stops = 0;
};

constexpr uint32_t code_base = 0x1000;
constexpr uint32_t target = 0x1010;

// One thread in straight code with push ebp; mov ebp,esp at the target.
struct Code_Debuggee {
  Step_Machine machine;
  Step_Process process;
  Step_Thread *thread;
  Program_Process wrapper{nullptr, &process};

  Code_Debuggee() {
    process.add_section(code_base, 0x100);
    std::vector<uint8_t> code(0x100, 0x90);
    code[target - code_base] = 0x55;
    code[target - code_base + 1] = 0x89;
    code[target - code_base + 2] = 0xE5;
    process.space().put(code_base, code);
    thread = new Step_Thread(&process, &machine.machine, code_base);
    process.threads().append(thread);
  }
  uint8_t shown_at(uint32_t address) {
    CUL_Buffer bytes;
    process.space().read(bytes, Unsigned_Bits(address), 1);
    return bytes.length() == 1 ? bytes.bytes()[0] : 0;
  }
  // The thread ran into the address and the debug event came.
  void arrive_at(uint32_t address) {
    thread->pc = address;
    thread->invalidate_location();
    process.pending_command()->stopped_at_patch(thread, 0);
  }
};

TEST(Process_Operations, ARunToAnAddressStopsThereOnceAndLeavesTheCodeAsItWas) {
  Code_Debuggee d;
  Stop_Counter stops;
  d.process.add_listener(&d.wrapper);
  d.wrapper.add_listener(&stops);
  Hit_Recorder hits;
  Temporary_Breakpoint *breakpoint = d.wrapper.run_to_address(Unsigned_Bits(target));
  ASSERT_NE(breakpoint, nullptr);
  breakpoint->add_listener(&hits);
  EXPECT_EQ(d.process.space().raw_at(target), 0xCC);
  EXPECT_EQ(d.shown_at(target), 0x55);
  // Planting does not run the debuggee: the caller does.
  EXPECT_TRUE(d.thread->events.empty());
  EXPECT_EQ(d.process.has_pending_command(), 0u);

  ASSERT_EQ(d.thread->run(), 0);
  EXPECT_EQ(d.thread->events, std::vector<std::string>{"continue"});
  d.arrive_at(target);
  EXPECT_EQ(hits.hits, std::vector<Temporary_Breakpoint *>{breakpoint});
  EXPECT_EQ(stops.stops, 1);
  EXPECT_EQ(d.process.space().raw_at(target), 0x55);
  EXPECT_EQ(d.process.space().patch_manager()->is_patched(Unsigned_Bits(target)), 0u);
  EXPECT_EQ(d.process.space().patch_manager()->triggers().count(), 0u);

  // From there the real instruction runs, and nothing stops there again.
  d.thread->events.clear();
  ASSERT_EQ(d.thread->run(), 0);
  EXPECT_EQ(d.thread->events, std::vector<std::string>{"continue"});
  d.wrapper.remove_breakpoint(breakpoint);
  EXPECT_EQ(d.process.space().raw_at(target), 0x55);
  EXPECT_EQ(stops.stops, 1);
}

// A debuggee held at its entry stands on the stop a run to the entry plants:
// the run ends there at once instead of stepping over it.
TEST(Process_Operations, ARunToWhereTheThreadStandsStopsWithoutRunning) {
  Code_Debuggee d;
  d.thread->pc = target;
  d.thread->invalidate_location();
  Stop_Counter stops;
  d.process.add_listener(&d.wrapper);
  d.wrapper.add_listener(&stops);
  Hit_Recorder hits;
  Temporary_Breakpoint *breakpoint = d.wrapper.run_to_address(Unsigned_Bits(target));
  ASSERT_NE(breakpoint, nullptr);
  breakpoint->add_listener(&hits);
  ASSERT_EQ(d.wrapper.run(), 0);
  EXPECT_TRUE(d.thread->events.empty());
  EXPECT_EQ(hits.hits, std::vector<Temporary_Breakpoint *>{breakpoint});
  EXPECT_EQ(stops.stops, 1);
  EXPECT_EQ(d.process.has_pending_command(), 0u);
  EXPECT_EQ(d.process.space().raw_at(target), 0x55);
  // Used up: the next run goes on from there.
  ASSERT_EQ(d.wrapper.run(), 0);
  EXPECT_EQ(stops.stops, 1);
  // A breakpoint elsewhere does not stop a run in place.
  ASSERT_NE(d.wrapper.temporary_breakpoint(Unsigned_Bits(target + 3)), nullptr);
  ASSERT_EQ(d.wrapper.run(), 0);
  EXPECT_EQ(stops.stops, 1);
}

// A user breakpoint at the same address keeps the patch in memory after the
// temporary one is used up.
TEST(Process_Operations, AUsedUpBreakpointLeavesAnotherAtItsAddressInPlace) {
  Code_Debuggee d;
  Patch_Trigger *user = d.process.space().plant_trigger(Unsigned_Bits(target), nullptr);
  ASSERT_NE(user, nullptr);
  Hit_Recorder hits;
  Temporary_Breakpoint *breakpoint = d.wrapper.temporary_breakpoint(Unsigned_Bits(target));
  ASSERT_NE(breakpoint, nullptr);
  breakpoint->add_listener(&hits);
  ASSERT_EQ(d.thread->run(), 0);
  d.arrive_at(target);
  EXPECT_EQ(hits.hits.size(), 1u);
  Patch_Manager &patches = *d.process.space().patch_manager();
  ASSERT_EQ(patches.triggers().count(), 1u);
  EXPECT_EQ(patches.triggers().at(0), user);
  // The patch is lifted while the thread stands on it; it goes back when
  // the thread has left.
  d.thread->events.clear();
  ASSERT_EQ(d.thread->run(), 0);
  EXPECT_EQ(d.thread->events, std::vector<std::string>{"step 0 0x1010"});
  d.thread->pc = target + 1;
  d.thread->invalidate_location();
  patches.note_stop(d.thread, 1);
  EXPECT_EQ(d.process.space().raw_at(target), 0xCC);
  // Removing a used-up breakpoint leaves the user's alone.
  d.wrapper.remove_breakpoint(breakpoint);
  EXPECT_EQ(d.process.space().raw_at(target), 0xCC);
  d.process.space().remove_patch_trigger(user);
  EXPECT_EQ(d.process.space().raw_at(target), 0x55);
}

// A return breakpoint stops only the thread it was planted for; another
// thread runs on through it, and it stays for its own.
TEST(Process_Operations, AReturnBreakpointStopsOnlyItsThread) {
  for (bool own : {false, true}) {
    SCOPED_TRACE(own);
    Code_Debuggee d;
    Step_Thread *other = new Step_Thread(&d.process, &d.machine.machine, code_base);
    d.process.threads().append(other);
    Program_Thread mine(&d.wrapper, d.thread);
    Hit_Recorder hits;
    Temporary_Breakpoint *breakpoint = d.wrapper.return_breakpoint(Unsigned_Bits(target), &mine);
    ASSERT_NE(breakpoint, nullptr);
    breakpoint->add_listener(&hits);
    EXPECT_EQ(d.process.space().raw_at(target), 0xCC);
    Step_Thread *arriving = own ? d.thread : other;
    ASSERT_EQ(arriving->run(), 0);
    arriving->pc = target;
    arriving->invalidate_location();
    d.process.pending_command()->stopped_at_patch(arriving, 0);
    EXPECT_EQ(hits.hits.size(), own ? 1u : 0u);
    EXPECT_EQ(d.process.space().patch_manager()->triggers().count(), own ? 0u : 1u);
    d.wrapper.remove_breakpoint(breakpoint);
    EXPECT_EQ(d.process.space().patch_manager()->triggers().count(), 0u);
  }
  // None for a thread without its system thread.
  Code_Debuggee d;
  Program_Thread none(&d.wrapper, nullptr);
  EXPECT_EQ(d.wrapper.return_breakpoint(Unsigned_Bits(target), &none), nullptr);
  EXPECT_EQ(d.wrapper.return_breakpoint(Unsigned_Bits(target), nullptr), nullptr);
  EXPECT_EQ(d.process.space().raw_at(target), 0x55);
}

TEST(Process_Operations, BreakpointsNotHitGoWithTheirRemovalOrTheProcessWrapper) {
  Scripted_Process process("40");
  process.load("p.exe", {{1, 0x401000, 0x1000}});
  Debuggee_Program program;
  // No thread yet: the patch manager could not decode where to plant.
  {
    Program_Process wrapper(&program, &process);
    EXPECT_EQ(wrapper.temporary_breakpoint(Unsigned_Bits(0x401000u)), nullptr);
    EXPECT_EQ(wrapper.run_to_address(Unsigned_Bits(0x401000u)), nullptr);
  }
  EXPECT_TRUE(process.space().log.empty());
  Scripted_Thread *thread = process.start_thread("T1", 0x401000);
  process.space().refused.insert(0x401008);
  std::vector<std::string> &log = process.space().log;
  {
    Program_Process wrapper(&program, &process);
    EXPECT_EQ(wrapper.run_to_address(Unsigned_Bits(0x401008u)), nullptr);
    Temporary_Breakpoint *first = wrapper.temporary_breakpoint(Unsigned_Bits(0x401010u));
    Temporary_Breakpoint *second = wrapper.run_to_address(Unsigned_Bits(0x401020u));
    Temporary_Breakpoint *third = wrapper.temporary_breakpoint(Unsigned_Bits(0x401030u));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"set 4198416", "set 4198432", "set 4198448"}));
    // Each counts one hit only, whichever thread makes it.
    Hit_Recorder hits;
    second->add_listener(&hits);
    Scripted_Patch *patch = process.space().patch_at(0x401020);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->hit(thread), 1);
    EXPECT_EQ(patch->hit(thread), 0);
    EXPECT_EQ(hits.hits, std::vector<Temporary_Breakpoint *>{second});
    log.clear();
    wrapper.remove_breakpoint(second);
    EXPECT_EQ(log, std::vector<std::string>{"remove 4198432"});
    // One the wrapper does not hold is left alone.
    wrapper.remove_breakpoint(second);
    wrapper.remove_breakpoint(nullptr);
    EXPECT_EQ(log.size(), 1u);
    log.clear();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"remove 4198416", "remove 4198448"}));
  EXPECT_TRUE(process.space().patches.empty());
}

// A trigger its address space deleted first is not touched again.
TEST(Process_Operations, ABreakpointWhosePatchWentIsOnlyForgotten) {
  Scripted_Process process("41");
  process.load("p.exe", {{1, 0x401000, 0x1000}});
  process.start_thread("T1", 0x401000);
  Program_Process wrapper(nullptr, &process);
  Temporary_Breakpoint *breakpoint = wrapper.temporary_breakpoint(Unsigned_Bits(0x401010u));
  ASSERT_NE(breakpoint, nullptr);
  process.space().patches.clear();
  process.space().log.clear();
  wrapper.remove_breakpoint(breakpoint);
  EXPECT_TRUE(process.space().log.empty());
}

// A process with real images loaded as their section headers say, moved up
// by SHIFT.
class Image_Process : public ::testing::Test {
protected:
  struct Header {
    uint32_t number, size, address;
  };
  static std::vector<Header> section_headers(const std::string &file) {
    std::vector<Header> out;
    std::istringstream lines(command_output("objdump -h '" + file + "'"));
    const std::regex row(R"(^\s*(\d+)\s+\S+\s+([0-9a-f]+)\s+([0-9a-f]+)\s)");
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, row))
        out.push_back({uint32_t(std::stoul(m[1])) + 1, uint32_t(std::stoul(m[2], nullptr, 16)),
                       uint32_t(std::stoul(m[3], nullptr, 16))});
    }
    return out;
  }
  Module *load(const std::string &file, uint32_t shift) {
    files_.push_back(
        std::make_unique<PE_Image_File>(IString(file), nullptr, IString(), nullptr, nullptr));
    auto *module = new Module(&process_.space(), files_.back().get(), 0, shift);
    for (const Header &h : section_headers(file))
      module->add_section(new Section(&process_.space(), h.number, IString(".s"), 1, 0x20, h.size,
                                      h.address + shift, 0));
    EXPECT_GT(module->sections().count(), 1u) << file;
    process_.space().add_module(module);
    return module;
  }
  static uint32_t hex_after(const std::string &text, const std::string &pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern)))
      return 0;
    return uint32_t(std::stoul(m[1], nullptr, 16));
  }

  std::vector<std::unique_ptr<Image_File>> files_;
  Scripted_Process process_{"50"};
  Program_Process wrapper_{nullptr, &process_};
};

TEST_F(Image_Process, TheImageEntryIsTheHeadersEntryInTheLoadedSection) {
  const std::string basic = std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic.exe";
  const std::string pe = std::string(ORX_PE_DIR) + "/a.exe";
  const uint32_t elf_entry =
      hex_after(command_output("readelf -h '" ORX_DEBUGGEE_DIR "/dbg_basic'"),
                R"(Entry point address:\s+0x([0-9a-f]+))");
  ASSERT_NE(elf_entry, 0u);
  const std::string pe_header = command_output("objdump -p '" + pe + "'");
  const uint32_t pe_entry = hex_after(pe_header, R"(AddressOfEntryPoint\s+([0-9a-fA-F]+))") +
                            hex_after(pe_header, R"(ImageBase\s+([0-9a-fA-F]+))");
  load(basic, 0);
  load(pe, 0x01000000);
  struct Case {
    std::string name;
    bool found;
    uint32_t address;
  } cases[] = {
      {basic, true, elf_entry},
      {"dbg_basic.exe", true, elf_entry},
      {"C:\\bin\\DBG_BASIC.EXE", true, elf_entry},
      {pe, true, pe_entry + 0x01000000},
      {"dbg_basic", false, 0},
      {"other.exe", false, 0},
      {"", false, 0},
  };
  for (const Case &c : cases) {
    Unsigned_Bits address(0xDEADu);
    EXPECT_EQ(wrapper_.image_entry(IString(c.name), address), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(address.low_word(), c.address) << c.name;
    }
  }
}

TEST_F(Image_Process, SymbolsAreFoundByTheirExactNameInTheLoadedModule) {
  const std::string pe = std::string(ORX_PE_DIR) + "/a.exe";
  load(std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic.exe", 0);
  constexpr uint32_t shift = 0x00200000;
  load(pe, shift);
  const std::string exports = command_output("llvm-readobj-14 --coff-exports '" + pe + "'");
  const uint32_t image_base =
      hex_after(command_output("objdump -p '" + pe + "'"), R"(ImageBase\s+([0-9a-fA-F]+))");
  // Export names are cut at their decoration.
  struct Case {
    const char *name;
    const char *exported; // none: not found
  } cases[] = {{"main", "main"},  {"_bar", "_bar@8"}, {"_bar@8", nullptr},
               {"MAIN", nullptr}, {"bar", nullptr},   {"", nullptr}};
  for (const Case &c : cases) {
    Unsigned_Bits address(0xDEADu);
    EXPECT_EQ(wrapper_.find_symbol(IString(c.name), address), c.exported != nullptr) << c.name;
    if (c.exported == nullptr)
      continue;
    const uint32_t rva =
        hex_after(exports, "Name: " + std::string(c.exported) + R"(\s+RVA: 0x([0-9A-Fa-f]+))");
    ASSERT_NE(rva, 0u) << c.name;
    EXPECT_EQ(address.low_word(), image_base + rva + shift) << c.name;
  }
}

// A symbol of one module: the module by its full name or file name in any
// case, its debug units first, then its exports.
TEST_F(Image_Process, AModuleSymbolIsLookedUpInThatModuleOnly) {
  const std::string pe = std::string(ORX_PE_DIR) + "/a.exe";
  load(std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic.exe", 0);
  constexpr uint32_t shift = 0x00200000;
  load(pe, shift);
  const std::string exports = command_output("llvm-readobj-14 --coff-exports '" + pe + "'");
  const uint32_t image_base =
      hex_after(command_output("objdump -p '" + pe + "'"), R"(ImageBase\s+([0-9a-fA-F]+))");
  const uint32_t main_rva = hex_after(exports, R"(Name: main\s+RVA: 0x([0-9A-Fa-f]+))");
  ASSERT_NE(main_rva, 0u);
  struct Case {
    std::string module;
    const char *name;
    bool found;
  } cases[] = {{pe, "main", true},          {"A.EXE", "main", true},
               {"a.exe", "_bar", true},     {"a.exe", "MAIN", false},
               {"other.exe", "main", false}, {"", "main", false}};
  for (const Case &c : cases) {
    Unsigned_Bits address(0xDEADu);
    EXPECT_EQ(wrapper_.find_module_symbol(IString(c.module), IString(c.name), address), c.found)
        << c.module << " " << c.name;
    if (c.found && std::string(c.name) == "main") {
      EXPECT_EQ(address.low_word(), image_base + main_rva + shift) << c.module;
    }
  }
}

} // namespace
