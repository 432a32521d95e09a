// The commands that handle a process's stops, over a recording thread and
// process: exception actions, the heap check's candidates and reports, and
// what the heap-check command does with loads, exceptions and watches.
#include "debuggee_test_support.hpp"
#include "test_exception_info.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/cul_exception.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/debuggee_call.hpp"
#include "idsl/module.hpp"
#include "idsl/module_load_watch_list.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/process.hpp"
#include "idsl/process_listeners.hpp"
#include "idsl/thread.hpp"
#include "idsl/thread_command.hpp"
#include "idsl/thread_listeners.hpp"
#include "images/image_file.hpp"
#include "program/stack_frame.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> journal;

class Test_Thread : public Thread {
public:
  explicit Test_Thread(Process *process) : Thread(process, nullptr, IString("7")) {
    set_state(ready);
  }
  uint16_t freeze() override { return 0; }
  uint16_t thaw() override { return 0; }
  void keep_exception() override { journal.push_back("keep"); }
  void drop_exception() override { journal.push_back("drop"); }
  Unsigned_Bits &stack_pointer(Unsigned_Bits &out) override { return out = Unsigned_Bits(0u); }
  Register_Context *register_context() override { return nullptr; }
  void refresh_location() override { set_pc_value(Unsigned_Bits(0x401000u)); }
  void continue_execution() override { journal.push_back("continue"); }
  uint16_t set_pc_register(const Unsigned_Bits &) override { return 0; }
  uint16_t get_frame(Stack_Frame &, uint32_t) override { return 6; }
  void record_stop(const Exception_Info &exception) override {
    journal.push_back("record " + std::to_string(exception.exception_code()));
  }
  void resume_pending_command() override { journal.push_back("back to the command"); }
  void single_step(uint8_t mode, const Instruction_Info *) override {
    journal.push_back("single step " + std::to_string(mode));
  }
};

class Test_Process : public Process {
public:
  Test_Process(Debuggee_OS *os, Address_Space *space)
      : Process(os, nullptr, IString("77"), IString("0"), space, IString("PROG.EXE")) {}
  uint16_t run() override { return 1; }
  void halt() override {}
  uint8_t exception_action(const Exception_Kind *) override { return action; }
  uint32_t stop_on_all_exceptions() override { return stop_on_all; }
  // Each load makes a module of every image listed.
  uint32_t load_module(CUL_Pointer_List<Module> &modules, uint32_t,
                       const CUL_Pointer_List<Module_Load_Record> &) override {
    for (Image_File *image : images) {
      auto *module = new Module(address_space(), image, 0, 0x10000000);
      address_space()->add_module(module);
      modules.append(module);
    }
    return images.empty() ? 1 : 0;
  }
  uint8_t action = 0;
  uint32_t stop_on_all = 0;
  std::vector<Image_File *> images;
};

class Recorder : public Process_Listener, public Stop_Listener, public Thread_Stop_Listener {
public:
  void module_added(Module *) override {}
  void module_removed(Module *) override {}
  void process_event(Process *) override {}
  void process_stopped(const IString &message, uint8_t) override {
    journal.push_back("process stopped '" + message.str() + "'");
  }
  void thread_added(Thread *, uint8_t) override {}
  void thread_removed(Thread *, uint8_t) override {}
  void stopped(Process *, const IString &message) override {
    journal.push_back("stopped '" + message.str() + "'");
  }
  void stopped_at(Process *, const Location &location, Module *module,
                  const IString &text) override {
    journal.push_back("stopped at " + location.address().to_hex_string().str() + " " +
                      (module == nullptr ? "-" : "module") + " '" + text.str() + "'");
  }
  void stopped_quietly(Process *) override { journal.push_back("stopped quietly"); }
  void stopped_with(Thread *, uint32_t word) override {
    journal.push_back("stopped with " + std::to_string(word));
  }
  void stopped(Thread *) override { journal.push_back("thread stopped"); }
  void signaled(Thread *, uint32_t, uint32_t) override { journal.push_back("signaled"); }
  void process_stopped(Thread *) override {}
  void stopped_for_report(Thread *) override { journal.push_back("stopped for report"); }
};

// A call whose report kinds the test gives, one per candidate.
class Scripted_Call : public Debuggee_Call {
public:
  Scripted_Call(Process *process, Thread *thread, std::vector<uint32_t> kinds, bool *destroyed)
      : Debuggee_Call(process, thread, locations(process, kinds.size())), kinds_(std::move(kinds)),
        stub_(process->address_space()->make_location(Unsigned_Bits(0x402000u))),
        saved_(process->address_space()->make_location(Unsigned_Bits(0x401234u))),
        destroyed_(destroyed) {}
  ~Scripted_Call() override { *destroyed_ = true; }
  uint32_t start() override {
    journal.push_back("call " + std::to_string(next_index()));
    return start_answer;
  }
  uint32_t read_report(CUL_Buffer &block) override {
    if (report_readable == 0)
      return 0;
    const uint8_t kind = uint8_t(kinds_.at(next_index()));
    block = CUL_Buffer(1, kind);
    return 1;
  }
  uint32_t report_kind(const CUL_Buffer &block) override { return block.bytes()[0]; }
  void format_report(const CUL_Buffer &, IString &text) override { text = IString("bad heap"); }
  const Location *stub_location() override { return no_stub ? nullptr : stub_.get(); }
  const Location *saved_location() const override { return saved_.get(); }
  void finish() override {
    journal.push_back("finish");
    Debuggee_Call::finish();
  }

  uint32_t start_answer = 1;
  uint32_t report_readable = 1;
  bool no_stub = false;

private:
  static std::vector<std::unique_ptr<Location>> locations(Process *process, size_t count) {
    std::vector<std::unique_ptr<Location>> out;
    for (size_t i = 0; i < count; ++i)
      out.push_back(
          process->address_space()->make_location(Unsigned_Bits(uint32_t(0x403000 + 0x40 * i))));
    return out;
  }
  std::vector<uint32_t> kinds_;
  std::unique_ptr<Location> stub_;
  std::unique_ptr<Location> saved_;
  bool *destroyed_;
};

class Thread_Command_Test : public ::testing::Test {
protected:
  Thread_Command_Test() {
    journal.clear();
    process_.threads().append(thread_);
    process_.add_listener(&recorder_);
    process_.add_stop_listener(&recorder_);
    thread_->add_stop_listener(&recorder_);
  }
  // Starts a heap check over the kinds, as the process's heap check does.
  Scripted_Call *start_heap_check(std::vector<uint32_t> kinds) {
    auto call = std::make_unique<Scripted_Call>(&process_, thread_, std::move(kinds), &destroyed_);
    Scripted_Call *raw = call.get();
    process_.set_active_call(std::move(call));
    thread_->start_run_object();
    return raw;
  }
  void routine_returned() { process_.pending_command()->stopped_at_patch(thread_, 0); }

  Scripted_Services services_;
  Plain_Space space_;
  Test_Process process_{&services_.os(), &space_};
  Test_Thread *thread_ = new Test_Thread(&process_);
  Recorder recorder_;
  bool destroyed_ = false;
};

TEST_F(Thread_Command_Test, ExceptionActions) {
  const Test_Exception_Info access_violation(0xC0000005, 0);
  struct Case {
    const char *what;
    uint8_t action;
    uint32_t stop_on_all;
    int events;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"reported once, then passed on, then reported again",
       3,
       0,
       3,
       {"record 3221225477", "signaled", "keep", "continue", "record 3221225477", "keep",
        "continue", "record 3221225477", "signaled", "keep", "continue"}},
      {"reported and dropped every time",
       1,
       0,
       2,
       {"record 3221225477", "signaled", "drop", "continue", "record 3221225477", "signaled",
        "drop", "continue"}},
      {"bit 4 stops even with bit 2", 6, 0, 1, {"record 3221225477", "process stopped ''"}},
      {"reported and stopped", 5, 0, 1, {"record 3221225477", "signaled", "process stopped ''"}},
      {"quietly dropped", 0, 0, 1, {"record 3221225477", "drop", "continue"}},
      {"every exception stops", 2, 1, 1, {"record 3221225477", "signaled", "process stopped ''"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Test_Process process(&services_.os(), &space_);
    Test_Thread *thread = new Test_Thread(&process);
    process.threads().append(thread);
    process.add_listener(&recorder_);
    process.add_stop_listener(&recorder_);
    thread->add_stop_listener(&recorder_);
    process.action = c.action;
    process.stop_on_all = c.stop_on_all;
    journal.clear();
    for (int i = 0; i < c.events; ++i) {
      process.set_step_pending(thread);
      process.pending_command()->exception_raised(thread, access_violation);
    }
    EXPECT_EQ(journal, c.told);
  }
}

TEST_F(Thread_Command_Test, CandidatesWithQuietReportsEndInOneQuietStop) {
  start_heap_check({0, 0, 0});
  routine_returned();
  routine_returned();
  routine_returned();
  EXPECT_EQ(journal, (std::vector<std::string>{"call 0", "continue", "finish", "call 1", "continue",
                                               "finish", "call 2", "continue", "finish",
                                               "stopped quietly"}));
  EXPECT_EQ(process_.active_call(), nullptr);
  EXPECT_TRUE(destroyed_);
  EXPECT_EQ(process_.has_pending_command(), 0u);
}

TEST_F(Thread_Command_Test, AReportOfHeapErrorsStopsAtOnceWithItsText) {
  start_heap_check({2, 0, 0});
  routine_returned();
  EXPECT_EQ(journal, (std::vector<std::string>{"call 0", "continue", "finish",
                                               "stopped at 00401234 - 'bad heap'"}));
  EXPECT_TRUE(destroyed_);
}

TEST_F(Thread_Command_Test, ReportsWithoutErrorRecordsAndFailures) {
  struct Case {
    const char *what;
    std::vector<uint32_t> kinds;
    uint32_t readable;
    uint32_t start_answer;
    std::vector<std::string> told;
    bool no_stub = false;
  };
  const std::string m117 = services_.message(117), m118 = services_.message(118),
                    m121 = services_.message(121);
  const Case cases[] = {
      {"kind 1 of the last candidate",
       {1},
       1,
       1,
       {"call 0", "continue", "finish", "stopped '" + m117 + "'"}},
      {"kind 1 then kind 0",
       {1, 0},
       1,
       1,
       {"call 0", "continue", "finish", "call 1", "continue", "finish", "stopped quietly"}},
      {"no report", {0}, 0, 1, {"call 0", "continue", "finish", "stopped '" + m121 + "'"}},
      {"the call cannot be set up", {0}, 1, 0, {"call 0", "stopped '" + m118 + "'"}},
      {"no stub to call from", {0, 0}, 1, 1, {"stopped quietly"}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    journal.clear();
    destroyed_ = false;
    auto call = std::make_unique<Scripted_Call>(&process_, thread_, c.kinds, &destroyed_);
    call->report_readable = c.readable;
    call->start_answer = c.start_answer;
    call->no_stub = c.no_stub;
    process_.set_active_call(std::move(call));
    thread_->start_run_object();
    while (process_.has_pending_command() != 0)
      routine_returned();
    EXPECT_EQ(journal, c.told);
    EXPECT_TRUE(destroyed_);
  }
  // A heap-check stop without a call under way.
  journal.clear();
  process_.set_heap_check_pending();
  routine_returned();
  EXPECT_EQ(journal, (std::vector<std::string>{"stopped '" + m121 + "'"}));
}

TEST_F(Thread_Command_Test, TheHeapCheckPassesExceptionsLoadsAndWatchesOn) {
  start_heap_check({0});
  journal.clear();
  Thread_Command *command = process_.pending_command();
  EXPECT_EQ(command->is_heap_check(), 1u);
  EXPECT_STREQ(command->name(), "CmdT_Heap_Check");
  command->exception_raised(thread_, Test_Exception_Info(0xC0000005, 0));
  command->single_stepped(thread_, 0);
  CUL_Pointer_List<Module_Load_Record> records;
  command->module_loaded(thread_, 0, records);
  EXPECT_EQ(journal, (std::vector<std::string>{"record 3221225477", "keep", "continue",
                                               "back to the command", "continue"}));
  try {
    command->module_loaded(nullptr, 0, records);
    ADD_FAILURE() << "nothing thrown";
  } catch (const CUL_Exception &e) {
    EXPECT_EQ(e.code(), 999);
    EXPECT_EQ(e.file(), "zemb/src/dsl/idsl/idcchpck");
    EXPECT_EQ(e.line(), 49u);
  }
  EXPECT_EQ(process_.pending_command(), command);
}

TEST_F(Thread_Command_Test, TheStepCommandsNameAndItsPlainStops) {
  process_.set_step_pending(thread_);
  Thread_Command *step = process_.pending_command();
  EXPECT_STREQ(step->name(), "CmdT_Step");
  EXPECT_EQ(step->is_heap_check(), 0u);
  process_.set_heap_check_pending();
  EXPECT_TRUE(*step != *process_.pending_command());
  EXPECT_FALSE(*step != *step);
  journal.clear();
  step->stopped_with(thread_, 9);
  step->stopped(thread_);
  EXPECT_EQ(journal, (std::vector<std::string>{"stopped with 9", "process stopped ''",
                                               "thread stopped", "process stopped ''"}));
}

TEST_F(Thread_Command_Test, TheStepCommandGoesOnOrReportsByTheKindOfStop) {
  struct Case {
    const char *what;
    uint32_t single_step;
    uint8_t category; // of the single step that ended
    uint8_t step_mode;
    bool bound; // the step is bound to the thread
    std::vector<std::string> told;
    bool still_pending;
  };
  const Case cases[] = {
      {"a breakpoint that is none of ours",
       0,
       0,
       2,
       true,
       {"stopped for report", "process stopped ''"},
       false},
      {"a halt stop of an unbound step runs on",
       1,
       Patch_Manager::halt,
       3,
       false,
       {"continue"},
       true},
      {"a halt stop of the stepping thread runs on",
       1,
       Patch_Manager::halt,
       3,
       true,
       {"continue"},
       true},
      {"in range, stepping into calls: one more instruction",
       1,
       Patch_Manager::in_range,
       2,
       true,
       {"single step 2"},
       true},
      {"in range, stepping over calls",
       1,
       Patch_Manager::in_range,
       3,
       true,
       {"single step 2"},
       true},
      {"an exit outside the ranges ends the step",
       1,
       Patch_Manager::exit,
       2,
       true,
       {"process stopped ''"},
       false},
      {"a return outside the ranges ends the step",
       1,
       Patch_Manager::call_return,
       3,
       true,
       {"process stopped ''"},
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    thread_->prepare_step(c.step_mode, c.bound ? thread_ : nullptr);
    auto *step = static_cast<CmdT_Step *>(process_.pending_command());
    EXPECT_EQ(step->stepping_thread(), c.bound ? thread_ : nullptr);
    process_.patch_manager()->set_step_category(c.category);
    journal.clear();
    step->stopped_at_patch(thread_, c.single_step);
    EXPECT_EQ(journal, c.told);
    EXPECT_EQ(process_.has_pending_command(), c.still_pending ? 1u : 0u);
    if (c.category == Patch_Manager::in_range && c.step_mode == 3)
      EXPECT_EQ(step->stepping_thread(), nullptr);
    process_.clear_pending_command();
  }
}

// An image known by its file name only.
class Named_Image : public Image_File {
public:
  explicit Named_Image(const std::string &name)
      : Image_File(IString(name), IString(), nullptr, nullptr), file_(name) {}
  const IString &file_name() override { return file_; }

private:
  IString file_;
};

TEST(Module_Load_Command_Test, ALoadStopsOnlyWhereAWatchNamesTheModule) {
  struct Case {
    const char *what;
    std::vector<std::string> loaded;
    uint32_t word;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"a watched module", {"B.DLL", "A.DLL"}, 0, {"stopped for report", "process stopped ''"}},
      {"no watched module", {"B.DLL"}, 0, {"continue"}},
      {"another case is another name", {"a.dll"}, 0, {"continue"}},
      {"no module: left as it stands", {}, 0, {}},
      {"not a load event: left as it stands", {"A.DLL"}, 1, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<Image_File>> images;
    for (const std::string &name : c.loaded)
      images.push_back(std::make_unique<Named_Image>(name));
    Scripted_Services services;
    Plain_Space space;
    Test_Process process(&services.os(), &space);
    for (auto &image : images)
      process.images.push_back(image.get());
    auto *thread = new Test_Thread(&process);
    process.threads().append(thread);
    Recorder recorder;
    process.add_listener(&recorder);
    thread->add_stop_listener(&recorder);
    space.module_load_watches()->add(IString("A.DLL"), nullptr);
    process.set_step_pending(thread);
    journal.clear();
    CUL_Pointer_List<Module_Load_Record> records;
    process.pending_command()->module_loaded(thread, c.word, records);
    EXPECT_EQ(journal, c.told);
    process.remove_listener(&recorder);
  }
}

} // namespace
