// Which program module a process module picks, through the program's index:
// the first listed module attached to it or named like its image, also after
// modules were attached, detached, removed or appended to the list directly,
// and the unloads told to every matching module.
#include "program/debuggee_program.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program_debuggee_fakes.hpp"
#include "symbol_fakes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Keeps the modules whose unload was told, in the order they were told. The pointers are compared
// but not followed, so an entry may outlive its module.
class Unload_Listener : public Program_Process_Listener {
public:
  void module_loaded(Program_Process *, Module_Debug_Model *, Module *) override {}
  void module_unloaded(Program_Process *, Module_Debug_Model *module, Module *) override {
    // Recorded before the hook runs, so whatever the hook removes or deletes cannot change this
    // entry or its place in the order.
    unloaded.push_back(module);
    if (hook)
      hook(module);
  }
  void process_note(Program_Process *) override {}
  void process_message(const IString &, uint8_t) override {}
  void thread_added(Program_Thread *, uint8_t) override {}
  void thread_removed(Program_Thread *, uint8_t) override {}
  std::vector<Module_Debug_Model *> unloaded;
  std::function<void(Module_Debug_Model *)> hook;
};

class Program_Module_Index_Test : public ::testing::Test {
protected:
  // Both images are loaded before the wrapper listens to the process, so no program module is
  // attached at the start: a_ and b_ match m.exe by name alone, c_ matches neither image and
  // nothing is named like y.dll.
  Program_Module_Index_Test() {
    image_.add(1, 1, 0x1000);
    m_exe_ = process_.load("m.exe", {{1, 0x401000, 0x1000}});
    y_dll_ = process_.load("y.dll", {{1, 0x601000, 0x1000}});
    a_ = add("m.exe");
    b_ = add("m.exe");
    c_ = add("x.dll");
  }
  // Appended to the list directly, as the program's callers may.
  Module_Debug_Model *add(const char *name) {
    auto *module = new Module_Debug_Model(
        std::make_unique<Image_File>(IString(name), IString(), nullptr, nullptr), &image_, nullptr,
        &program_, nullptr);
    program_.modules().append(module);
    return module;
  }
  // What a full walk over the list answers.
  Module_Debug_Model *walk(Module *loaded) {
    // Deliberately asks every module afresh in list order, so it can serve as the yardstick for
    // the indexed lookup after the list has changed.
    for (uint32_t i = 0; i < program_.modules().count(); ++i)
      if (program_.modules().at(i)->matches(loaded) != 0)
        return program_.modules().at(i);
    return nullptr;
  }

  // The wrapper points to the process and the program, and the program's modules point to the
  // image. Members are destroyed in reverse order, so this order keeps the targets alive longest.
  Scripted_Process process_{"1"};
  Scripted_Image image_;
  Debuggee_Program program_;
  Program_Process wrapper_{&program_, &process_};
  Module *m_exe_;
  Module *y_dll_;
  Module_Debug_Model *a_, *b_, *c_;
};

TEST_F(Program_Module_Index_Test, FirstListedMatchAfterEachChange) {
  Module_Debug_Model *d = nullptr;
  // The steps build on each other: each change acts on the state left by the one before, so they
  // cannot be reordered or run alone.
  struct Step {
    const char *what;
    std::function<void()> change;
    std::function<Module_Debug_Model *()> for_m_exe, for_y_dll, named_m_exe;
  };
  // Holds a reference to the pointer variable, not its value: d is still null when the table is
  // built and gets its module in a later step.
  auto is = [](Module_Debug_Model *&module) { return [&module] { return module; }; };
  auto none = [] { return static_cast<Module_Debug_Model *>(nullptr); };
  const Step steps[] = {
      {"as made", [] {}, is(a_), none, is(a_)},
      {"c attached to m.exe: a is listed first", [&] { c_->attach(m_exe_); }, is(a_), none, is(a_)},
      {"c attached to y.dll", [&] { c_->attach(y_dll_); }, is(a_), is(c_), is(a_)},
      {"attached twice, detached once",
       [&] {
         // c_ is attached to y.dll from the previous step, so this makes two attachments and the
         // detach leaves one. Only the next step's detach brings it to none.
         c_->attach(y_dll_);
         c_->detach(y_dll_);
       },
       is(a_), is(c_), is(a_)},
      {"detached again", [&] { c_->detach(y_dll_); }, is(a_), none, is(a_)},
      {"a removed: b by name before c by attachment", [&] { program_.remove_module(a_); }, is(b_),
       none, is(b_)},
      {"d appended directly", [&] { d = add("y.dll"); }, is(b_), is(d), is(b_)},
      {"d taken out of the list directly",
       [&] { program_.modules().remove_at(program_.modules().count() - 1); }, is(b_), none, is(b_)},
      {"b held by y.dll is not discarded",
       [&] {
         // b_ now answers for both images: for m.exe by its name, for y.dll by this attachment,
         // which also makes the discard return 0.
         b_->attach(y_dll_);
         EXPECT_EQ(program_.discard_module(b_), 0);
       },
       is(b_), is(b_), is(b_)},
      {"b removed: c by attachment", [&] { program_.remove_module(b_); }, is(c_), none, none},
  };
  for (const Step &step : steps) {
    step.change();
    EXPECT_EQ(program_.known_module_for(m_exe_), step.for_m_exe()) << step.what;
    EXPECT_EQ(program_.known_module_for(y_dll_), step.for_y_dll()) << step.what;
    // The table fixes the expected module and the walk checks the index against the live list, so
    // a wrong index entry shows even where the table has a mistake.
    EXPECT_EQ(program_.known_module_for(m_exe_), walk(m_exe_)) << step.what;
    EXPECT_EQ(program_.known_module_for(y_dll_), walk(y_dll_)) << step.what;
    // Goes by name alone: after the last step c_ still answers for m.exe through its attachment,
    // yet no module has that name.
    EXPECT_EQ(program_.module_by_name(IString("m.exe")), step.named_m_exe()) << step.what;
  }
  // Out of the program: they forget their attachments as they go.
  delete a_;
  delete b_;
  delete d;
  // b_ was still attached to y.dll when it was deleted, so a leftover entry would show up here as
  // a dangling pointer.
  EXPECT_EQ(program_.known_module_for(y_dll_), nullptr);
  // c_ has kept its attachment to m.exe since the second step.
  EXPECT_EQ(program_.modules_matching(m_exe_), std::vector<Module_Debug_Model *>{c_});
}

// Each matching module hears the unload once, in list order; one a listener
// takes out of the program on the way is left alone.
TEST_F(Program_Module_Index_Test, UnloadReachesEveryMatchingModule) {
  Unload_Listener listener;
  wrapper_.add_listener(&listener);
  process_.add_listener(&wrapper_);
  // The image was loaded before the wrapper listened, so its load has to be announced now. Only
  // a_, the first match, is attached by it.
  process_.notify_module_added(m_exe_);
  EXPECT_EQ(a_->attached_count(), 1u);
  b_->attach(m_exe_);
  c_->attach(m_exe_);
  process_.unload(m_exe_);
  EXPECT_EQ(listener.unloaded, (std::vector<Module_Debug_Model *>{a_, b_, c_}));
  for (Module_Debug_Model *module : {a_, b_, c_})
    EXPECT_EQ(module->attached_count(), 0u);
  Module *again = process_.load("m.exe", {{1, 0x401000, 0x1000}});
  EXPECT_EQ(a_->attached_count(), 1u) << "the first listed module takes the load";
  EXPECT_EQ(program_.modules_matching(again), (std::vector<Module_Debug_Model *>{a_, b_}))
      << "c by nothing";
  // Puts c_ behind b_ among the matches, so the unload has to carry on past the module that the
  // hook removes.
  c_->attach(again);
  listener.unloaded.clear();
  listener.hook = [&](Module_Debug_Model *module) {
    if (module != a_)
      return;
    // b_ leaves the program before it is deleted, and this happens while a_ is being told: an
    // unload working from a list gathered beforehand would go on to a freed module.
    EXPECT_EQ(program_.remove_module(b_), 1);
    delete b_;
    b_ = nullptr;
  };
  process_.unload(again);
  EXPECT_EQ(listener.unloaded, (std::vector<Module_Debug_Model *>{a_, c_}));
  EXPECT_EQ(c_->attached_count(), 0u);
  // The listener is local to the test while the wrapper belongs to the fixture and lives longer,
  // so it must not keep the pointer.
  wrapper_.remove_listener(&listener);
}

} // namespace
