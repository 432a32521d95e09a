// The program model and its programs over a scripted debuggee system:
// starting and restarting programs, processes made and ended, observers told
// once each while they come and go, and the program's module list.
#include "engine_fakes.hpp"
#include "program/debuggee_program.hpp"
#include "program/load_event.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_model.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program_debuggee_fakes.hpp"
#include "symbol_fakes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records the starts it is asked for.
class Scripted_OS : public Fake_Debuggee_OS {
public:
  // Flattens a call into one string, so a test compares whole calls at once: restarting /p/a.exe
  // with "x y" is recorded as "0 /p/a.exe (x y) 0 2", which is cookie, program, arguments,
  // reserved and mode.
  void start(uint32_t cookie, const IString &program, const IString &arguments, uint32_t reserved,
             uint8_t mode) override {
    starts.push_back(std::to_string(cookie) + " " + program.str() + " (" + arguments.str() + ") " +
                     std::to_string(reserved) + " " + std::to_string(mode));
  }
  std::vector<std::string> starts;
};

// A model whose system is the scripted one, attached on first use.
class Scripted_Model : public Program_Model {
public:
  explicit Scripted_Model(Debuggee_OS *os) : Program_Model(nullptr, nullptr), os_(os) {}
  // Detaches only if system() was called, since that is where the attach happens. The system has
  // to outlive the model.
  ~Scripted_Model() override {
    if (attached_)
      detach_system(os_);
  }
  Debuggee_OS *system() override {
    // The model may ask for its system many times; the flag keeps the later calls from attaching
    // it again.
    if (!attached_)
      attach_system(os_);
    attached_ = true;
    return os_;
  }

private:
  Debuggee_OS *os_;
  bool attached_ = false;
};

// Writes one line per event, its own name first, into a log that several observers can share, so
// that a test sees both who was told and in what order. The log is held by reference and must
// outlive the observer.
class Observer : public Program_Model_Observer {
public:
  Observer(std::string name, std::vector<std::string> &log) : name_(std::move(name)), log_(log) {}
  void program_started() override { say("started"); }
  void program_start_failed(const char *message) override { say(std::string("failed ") + message); }
  void system_attached(void *, uint32_t) override { say("attached"); }
  void unused() override {}
  void process_added(void *) override { say("added"); }
  void process_removed(void *) override { say("removed"); }
  // Runs inside the model's broadcast, after the event is logged, so a test can change the
  // observer list while the model is walking it.
  std::function<void()> hook;

private:
  void say(const std::string &what) {
    // The line is logged before the hook runs, so an observer that removes itself still shows up
    // as told.
    log_.push_back(name_ + " " + what);
    if (hook)
      hook();
  }
  std::string name_;
  std::vector<std::string> &log_;
};

class Program_Root_Test : public ::testing::Test {
protected:
  // Declared before model_ and so destroyed after it: the model's destructor still detaches from
  // this system.
  Scripted_OS os_;
  Scripted_Model model_{&os_};
  std::vector<std::string> log_;
};

// The numbers index a, b and c. When b removes a, the observers behind shift down by one place,
// yet c must still be told, and once. When a removes c, c has not been reached and must not be
// told any more.
TEST_F(Program_Root_Test, ObserversRemovedDuringABroadcast) {
  struct Case {
    const char *name;
    int remover, removed;
    std::vector<std::string> told;
  } cases[] = {
      {"itself", 1, 1, {"a", "b", "c"}},
      {"one before it", 1, 0, {"a", "b", "c"}},
      {"a later one", 0, 2, {"a", "b"}},
  };
  for (const Case &c : cases) {
    Scripted_OS os;
    Scripted_Model model(&os);
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Observer>> observers;
    for (const char *name : {"a", "b", "c"}) {
      observers.push_back(std::make_unique<Observer>(name, log));
      model.add_observer(observers.back().get());
    }
    Observer *removed = observers[c.removed].get();
    // The hook runs in both broadcasts below; the flag limits the removal to the first one.
    bool done = false;
    observers[c.remover]->hook = [&] {
      if (!done)
        model.remove_observer(removed);
      done = true;
    };
    model.os_start_done(4);
    // Each log line is cut to its first letter, the observer's name, because the order of those
    // told is what the cases differ in.
    std::vector<std::string> told;
    for (const std::string &line : log)
      told.push_back(line.substr(0, 1));
    EXPECT_EQ(told, c.told) << c.name;
    log.clear();
    model.os_start_failed(4, 1, IString("no"));
    // Two observers are left in each case. Which one comes first depends on the case, so the name
    // is cut off before the text is compared: "a failed no" becomes " failed no".
    EXPECT_EQ(log.size(), 2u) << c.name;
    EXPECT_EQ(log[0].substr(1), " failed no") << c.name;
  }
}

// A name made of blanks gives no program and no start. A name that leads to no file gives none
// either, and leaves no half-made program behind: once the empty one is removed, the list is
// empty.
TEST_F(Program_Root_Test, StartWithoutAFileMakesNothing) {
  EXPECT_EQ(model_.start_program(1, IString(" \t "), IString(), 0, 1), nullptr);
  EXPECT_EQ(model_.programs().count(), 0u);
  EXPECT_TRUE(os_.starts.empty());
  Debuggee_Program *empty = model_.new_program();
  EXPECT_EQ(model_.current(), nullptr) << "new_program leaves the current program";
  EXPECT_EQ(model_.programs().count(), 1u);
  model_.clear_current_program();
  EXPECT_EQ(model_.start_program(2, IString("nowhere"), IString(), 0, 1), nullptr);
  model_.remove_program(empty);
  EXPECT_EQ(model_.programs().count(), 0u);
}

// The child is placed by its related process alone. Neither program is current, and the first one
// in the list must not get it just for being first.
TEST_F(Program_Root_Test, NewProcessesGoToTheProgramOfTheirRelatedProcess) {
  Debuggee_Program *first = model_.new_program();
  Debuggee_Program *second = model_.new_program();
  Observer observer("o", log_);
  model_.add_observer(&observer);
  Scripted_Process parent("10"), child("11"), stranger("12");
  second->adopt_process(&parent);
  // "10" is the string the parent was made with, and the second program has adopted the parent;
  // this is the link that leads the child there.
  child.related = std::make_unique<Process_Description>(nullptr, IString("10"), IString("0"),
                                                        IString(), IString(), IString());
  model_.os_process_added(&child, 1, 0);
  EXPECT_EQ(second->processes().count(), 2u);
  EXPECT_EQ(first->processes().count(), 0u);
  // No related program and no current program: ignored.
  model_.os_process_added(&stranger, 1, 0);
  EXPECT_EQ(first->processes().count() + second->processes().count(), 2u);
  // One line for the adopted parent and one for the child; the ignored stranger is not announced.
  EXPECT_EQ(log_, (std::vector<std::string>{"o added", "o added"}));
  // The ended process's wrapper goes, and is announced.
  model_.os_process_removed(&child, 0);
  EXPECT_EQ(second->processes().count(), 1u);
  EXPECT_EQ(log_.back(), "o removed");
  model_.os_process_removed(&parent, 0);
  EXPECT_EQ(second->processes().count(), 0u);
  // The observer is a local and the model a fixture member that outlives it, so it has to leave
  // the model's list before the test body ends.
  model_.remove_observer(&observer);
}

// Mode 2 keeps the event, disabled, and both modules. Mode 1 deletes the event and keeps both
// modules. Mode 0 deletes the event and also the module that nobody holds.
TEST_F(Program_Root_Test, RestartModesKeepOrDeleteEventsAndModules) {
  struct Case {
    uint8_t mode;
    uint32_t events_after;
    bool events_disabled;
    uint32_t modules_after;
  } cases[] = {{2, 1, true, 2}, {1, 0, false, 2}, {0, 0, false, 1}};
  for (const Case &c : cases) {
    Scripted_OS os;
    Scripted_Model model(&os);
    Scripted_Image image;
    image.add(1, 1, 0x1000);
    // Made with its file and arguments already set, as restart_program hands these on to the
    // system's start. It is put into the model's list by hand, since new_program is not used here.
    auto *program = new Debuggee_Program(&model, &os, IString("/p/a.exe"), IString("x y"));
    model.programs().append(program);
    Scripted_Process process("5");
    Program_Process *wrapper = program->adopt_process(&process);
    for (const char *name : {"held.dll", "free.dll"})
      program->modules().append(new Module_Debug_Model(
          std::make_unique<Image_File>(IString(name), IString(), nullptr, nullptr), &image, &model,
          program, nullptr));
    // Attaching marks held.dll as in use, which is what saves it in mode 0; free.dll is not
    // attached and goes.
    program->modules().at(0)->attach(nullptr);
    ASSERT_NE(program->add_load_event(IString("d.dll"), nullptr, nullptr, 0, 1, 0, 1), nullptr);
    model.restart_program(program, c.mode);
    EXPECT_EQ(program->processes().count(), 0u) << "the wrappers leave the program";
    ASSERT_EQ(program->events().count(), c.events_after);
    if (c.events_after != 0) {
      EXPECT_TRUE(program->events().at(0)->disabled());
    }
    ASSERT_EQ(program->modules().count(), c.modules_after);
    EXPECT_EQ(program->modules().at(0)->image_file()->name().str(), "held.dll");
    EXPECT_EQ(model.current(), program);
    // The last number is the mode of the start, which is 2 in all three cases, not the restart
    // mode of the case.
    EXPECT_EQ(os.starts, (std::vector<std::string>{"0 /p/a.exe (x y) 0 2"}));
    // The restart takes the wrapper out of the program's list without deleting it, so the test has
    // to. This must come before the process it wraps goes out of scope.
    delete wrapper;
    model.remove_program(program);
    EXPECT_EQ(model.current(), nullptr);
  }
}

// Threads that were running before the adoption get their wrappers too, in the order of the
// process's own list.
TEST_F(Program_Root_Test, AdoptAndReleaseAProcess) {
  Debuggee_Program *program = model_.new_program();
  Observer observer("o", log_);
  model_.add_observer(&observer);
  Scripted_Process process("20");
  for (const char *name : {"A", "B", "C"})
    process.start_thread(name);
  Program_Process *wrapper = program->adopt_process(&process);
  ASSERT_EQ(wrapper->threads().size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(wrapper->threads()[i]->thread(), process.threads().at(static_cast<uint32_t>(i)));
  EXPECT_EQ(program->release_process(wrapper), 1);
  EXPECT_EQ(program->processes().count(), 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"o added", "o removed"}));
  // This wrapper is for the same process but was not made by the program, so the release is
  // refused with 0: what counts is the wrapper, not the process behind it.
  Program_Process stranger(nullptr, &process);
  EXPECT_EQ(program->release_process(&stranger), 0);
  model_.remove_observer(&observer);
}

// An attached module is refused with 0 and stays in the list. After the matching detach the same
// call answers 1 and the module leaves the list, so its pointer is not used again.
TEST_F(Program_Root_Test, DiscardKeepsAHeldModule) {
  Debuggee_Program *program = model_.new_program();
  Scripted_Image image;
  image.add(1, 1, 0x1000);
  auto *module = new Module_Debug_Model(
      std::make_unique<Image_File>(IString("h.dll"), IString(), nullptr, nullptr), &image, &model_,
      program, nullptr);
  program->modules().append(module);
  module->attach(nullptr);
  EXPECT_EQ(program->discard_module(module), 0);
  module->detach(nullptr);
  EXPECT_EQ(program->discard_module(module), 1);
  EXPECT_EQ(program->modules().count(), 0u);
  EXPECT_EQ(program->module_by_name(IString("h.dll")), nullptr) << "no image loader";
}

} // namespace
