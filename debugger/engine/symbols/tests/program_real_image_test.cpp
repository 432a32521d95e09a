// The program model over real images: m.c compiled by clang and linked by
// lld-link, its PDB grafted into copies of m.exe as HLL units, loaded into a
// scripted process that the program then adopts.
#include "engine_fakes.hpp"
#include "hll_fixture.hpp"
#include "host/engine_host_services.hpp"
#include "idsl/module.hpp"
#include "program/debuggee_program.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_model.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program_debuggee_fakes.hpp"

#include <filesystem>
#include <fstream>

namespace {

class Program_Real_Image_Test : public Image_Fixture {
protected:
  void SetUp() override {
    Image_Fixture::SetUp();
    first_ = path("m_hll.exe");
    std::string command = "/usr/bin/python3 " PDB_TO_HLL " '" ORX_PE_DIR "/m.exe' '" ORX_PE_DIR
                          "/m.pdb' '" +
                          first_ + "' '" PEFIX "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    second_ = path("n_hll.exe");
    std::filesystem::copy_file(first_, second_);
  }
  std::string first_, second_;
};

TEST_F(Program_Real_Image_Test, AdoptedProcessGetsItsModulesAndThreads) {
  Scripted_Process process("30");
  process.load(first_, {{1, 0x400000, 0x1000}});
  process.load(second_, {{1, 0x500000, 0x1000}});
  for (const char *name : {"T1", "T2", "T3"})
    process.start_thread(name);
  Debuggee_Program program;
  Program_Process *wrapper = program.adopt_process(&process);
  ASSERT_EQ(program.modules().count(), 2u);
  const std::string names[] = {first_, second_};
  for (uint32_t i = 0; i < 2; ++i) {
    Module_Debug_Model *module = program.modules().at(i);
    EXPECT_EQ(module->image_file()->name().str(), names[i]);
    ASSERT_EQ(module->units().count(), 1u) << names[i];
    EXPECT_EQ(module->attached_count(), size_t{1}) << names[i];
  }
  EXPECT_NE(program.modules().at(0), program.modules().at(1));
  ASSERT_EQ(wrapper->threads().size(), 3u);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(wrapper->threads()[i]->thread(), process.threads().at(i));
  EXPECT_EQ(program.release_process(wrapper), 1);
  EXPECT_EQ(program.modules().count(), 0u);
}

// .text at 0x401000: main at 0x40 (0x20 bytes, 3 bytes of entry code) with a
// line at 0x40, 0x43, 0x48 and 0x50.
class Program_Entry_Code_Test : public HLL_Fixture {
protected:
  std::string image_with_main() {
    namespace hll = pefix::hll;
    std::vector<pefix::Subsection> items{
        {0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 0x80}}, "u", false)},
        {0x102, 1, hll::public_record(4, 0x40, 1, "main")},
        {0x104, 1,
         hll::join(
             {hll::procedure(4, 0x01, 0x40, 0x20, "main", 3), hll::symbol_record(4, 0x02, {})})},
        {0x109, 1,
         hll::join(
             {hll::file_name_table(4, {"m.pli"}),
              hll::address_line_table(
                  0, 0x401000, {{10, 1, 0x40}, {11, 1, 0x43}, {12, 1, 0x48}, {13, 1, 0x50}})})}};
    EXPECT_NE(image_with_items(items), nullptr);
    return path("hll0.exe");
  }
};

TEST_F(Program_Entry_Code_Test, SkipRunsOnlyFromInsideTheEntryCode) {
  const std::string file = image_with_main();
  struct Case {
    uint32_t pc;
    int answer;
  } cases[] = {{0x401040, 1}, {0x401041, 1}, {0x401043, 0}, {0x401048, 0}, {0x401070, 0}};
  for (const Case &c : cases) {
    Scripted_Process process("40");
    Debuggee_Program program;
    Program_Process *wrapper = program.adopt_process(&process);
    Module *module = process.load(file, {{1, 0x401000, 0x80}});
    ASSERT_EQ(program.modules().count(), 1u);
    Scripted_Thread *thread = process.start_thread("T", c.pc);
    wrapper->thread_added(thread, 0);
    Program_Thread *object = wrapper->threads().at(0);
    EXPECT_EQ(object->module_cache(), nullptr);
    EXPECT_EQ(object->skip_entry_code(), c.answer) << std::hex << c.pc;
    if (c.answer == 0) {
      EXPECT_TRUE(thread->runs.empty()) << std::hex << c.pc;
    } else {
      ASSERT_EQ(thread->runs.size(), 1u);
      EXPECT_EQ(thread->runs[0].kind, 3);
      EXPECT_EQ(thread->runs[0].flag, 1);
      EXPECT_EQ(thread->runs[0].ranges,
                (std::vector<std::pair<uint32_t, uint32_t>>{{0x401040, 3}}));
    }
    EXPECT_TRUE(thread->steps.empty());
    // The thread keeps the program module it found until that module goes.
    if (c.pc < 0x401060) {
      EXPECT_EQ(object->module_cache(), program.modules().at(0)) << std::hex << c.pc;
    }
    process.unload(module);
    EXPECT_EQ(object->module_cache(), nullptr) << std::hex << c.pc;
    EXPECT_EQ(program.release_process(wrapper), 1);
  }
}

// A step into from a source line that stops in a function's entry code runs
// on past it (the run of skip_entry_code); any other step, or a stop past the
// entry code, ends where it stopped. The flag goes with the first answer.
TEST_F(Program_Entry_Code_Test, AStepIntoFromALineRunsOnPastTheEntryCode) {
  const std::string file = image_with_main();
  struct Case {
    const char *what;
    bool from_line;
    uint8_t mode;
    uint32_t lands;
    uint32_t answer;
  } cases[] = {{"into, in the entry code", true, 1, 0x401040, 1},
               {"into, past the entry code", true, 1, 0x401043, 0},
               {"over, in the entry code", true, 0, 0x401040, 0},
               {"into an instruction, in the entry code", false, 1, 0x401040, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Scripted_Process process("41");
    Debuggee_Program program;
    Program_Process *wrapper = program.adopt_process(&process);
    Module *module = process.load(file, {{1, 0x401000, 0x80}});
    Scripted_Thread *thread = process.start_thread("T", 0x401048);
    wrapper->thread_added(thread, 0);
    Program_Thread *object = wrapper->threads().at(0);
    std::unique_ptr<Program_Position> line = object->current_position();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(object->run_in_line_ranges(c.from_line ? line.get() : nullptr, c.mode), 0);
    ASSERT_EQ(thread->runs.size(), 1u);
    thread->move_to(c.lands);
    EXPECT_EQ(object->continue_step(), c.answer);
    EXPECT_EQ(thread->runs.size(), 1u + c.answer);
    if (c.answer == 1) {
      EXPECT_EQ(thread->runs[1].kind, 3);
      EXPECT_EQ(thread->runs[1].ranges,
                (std::vector<std::pair<uint32_t, uint32_t>>{{0x401040, 3}}));
    }
    EXPECT_EQ(object->continue_step(), 0u) << "the next stop ends the step";
    process.unload(module);
    EXPECT_EQ(program.release_process(wrapper), 1);
  }
}

// A thread whose stack has a given number of frames.
class Framed_Thread : public Scripted_Thread {
public:
  using Scripted_Thread::Scripted_Thread;
  uint16_t get_frame(Stack_Frame &, uint32_t index) override { return index < frames ? 0 : 6; }
  uint32_t frames = 1;
};

// A line step from line 12 (0x48) that stops inside a line, or back at the
// start of line 12 in its own frame or an outer one, runs on in the ranges
// of the line it stopped in, in its mode; the start of another line, or of
// line 12 in a frame the step went into, ends it. Other runs end where they
// stop.
TEST_F(Program_Entry_Code_Test, ALineStepThatStopsInsideALineRunsOnInThatLine) {
  const std::string file = image_with_main();
  struct Case {
    const char *what;
    bool from_line;
    uint8_t mode;
    uint32_t lands;
    uint32_t frames;
    std::vector<std::pair<uint32_t, uint32_t>> runs_on; // none: the step ends
  } cases[] = {
      {"over, inside line 11", true, 3, 0x401045, 1, {{0x401043, 5}}},
      {"into, inside line 11", true, 1, 0x401045, 1, {{0x401043, 5}}},
      {"over, inside line 12", true, 3, 0x40104C, 1, {{0x401048, 8}}},
      {"over, returned into the middle of line 13", true, 3, 0x401052, 0, {{0x401050, 0x30}}},
      {"over, at the start of line 13", true, 3, 0x401050, 1, {}},
      {"into, at the start of line 11", true, 1, 0x401043, 1, {}},
      {"over, back at the start of line 12", true, 3, 0x401048, 1, {{0x401048, 8}}},
      {"over, at the start of line 12 in an outer frame", true, 3, 0x401048, 0, {{0x401048, 8}}},
      {"into, at the start of line 12 in a frame entered", true, 1, 0x401048, 2, {}},
      {"an instruction step, inside line 11", false, 3, 0x401045, 1, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Scripted_Process process("42");
    Debuggee_Program program;
    Program_Process *wrapper = program.adopt_process(&process);
    Module *module = process.load(file, {{1, 0x401000, 0x80}});
    auto *thread = new Framed_Thread(&process, "T", 0x401048);
    process.threads().append(thread);
    wrapper->thread_added(thread, 0);
    Program_Thread *object = wrapper->threads().at(0);
    std::unique_ptr<Program_Position> line = object->current_position();
    ASSERT_NE(line, nullptr);
    if (c.mode == 1)
      EXPECT_EQ(object->run_in_line_ranges(c.from_line ? line.get() : nullptr, 1), 0);
    else if (c.from_line)
      object->step_from(*line, c.mode);
    else
      EXPECT_EQ(object->run_in_line_ranges(nullptr, c.mode), 0);
    ASSERT_EQ(thread->runs.size(), 1u);
    thread->frames = c.frames;
    thread->move_to(c.lands);
    EXPECT_EQ(object->continue_step(), c.runs_on.empty() ? 0u : 1u);
    ASSERT_EQ(thread->runs.size(), c.runs_on.empty() ? 1u : 2u);
    if (!c.runs_on.empty()) {
      EXPECT_EQ(thread->runs[1].kind, c.mode);
      EXPECT_EQ(thread->runs[1].ranges, c.runs_on);
    }
    process.unload(module);
    EXPECT_EQ(program.release_process(wrapper), 1);
  }
}

// Records the starts it is asked for.
class Starting_OS : public Fake_Debuggee_OS {
public:
  void start(uint32_t cookie, const IString &program, const IString &arguments, uint32_t,
             uint8_t mode) override {
    starts.push_back({cookie, program.str(), arguments.str(), mode});
  }
  struct Start {
    uint32_t cookie;
    std::string program, arguments;
    uint8_t mode;
  };
  std::vector<Start> starts;
};

// The engine host's own services: its file search and image loader.
class Hosted_Model : public Program_Model {
public:
  Hosted_Model(Engine_Host_Services *host, Debuggee_OS *os)
      : Program_Model(host, nullptr), os_(os) {}
  Debuggee_OS *system() override { return os_; }

private:
  Debuggee_OS *os_;
};

class Program_Hosted_Test : public Program_Real_Image_Test {
protected:
  Engine_Host_Services host_{nullptr};
  Starting_OS os_;
  Hosted_Model model_{&host_, &os_};
};

TEST_F(Program_Hosted_Test, ModuleByNameIsMadeOnceAndAskedAgainForNoImage) {
  Debuggee_Program *program = model_.new_program();
  Module_Debug_Model *module = program->module_by_name(IString(first_));
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->units().count(), 1u);
  EXPECT_EQ(program->module_by_name(IString(first_)), module) << module->image_file()->name().str();
  EXPECT_EQ(program->modules().count(), 1u);

  const std::string later = path("later.exe");
  std::ofstream(later) << "no image";
  EXPECT_EQ(program->module_by_name(IString(later)), nullptr);
  EXPECT_EQ(program->modules().count(), 1u);
  std::filesystem::copy_file(second_, later, std::filesystem::copy_options::overwrite_existing);
  Module_Debug_Model *now = program->module_by_name(IString(later));
  ASSERT_NE(now, nullptr) << "a file that was no image is read again";
  EXPECT_NE(now, module);
  EXPECT_EQ(program->modules().count(), 2u);
  model_.remove_program(program);
}

TEST_F(Program_Hosted_Test, StartFindsTheProgramFile) {
  Debuggee_Program *program = model_.start_program(7, IString(first_), IString("a b"), 0, 1);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(model_.current(), program);
  IString file;
  program->file(file);
  ASSERT_FALSE(file.isEmpty());
  // The host's form of the name: upper case, back slashes.
  std::string host_form = first_;
  for (char &c : host_form)
    c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(file.str(), host_form);
  ASSERT_EQ(os_.starts.size(), 1u);
  EXPECT_EQ(os_.starts[0].cookie, 7u);
  EXPECT_EQ(os_.starts[0].program, file.str());
  EXPECT_EQ(os_.starts[0].arguments, "a b");
  EXPECT_EQ(os_.starts[0].mode, 1);
  model_.remove_program(program);
}

} // namespace
