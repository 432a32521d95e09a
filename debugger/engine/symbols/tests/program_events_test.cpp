// Code, watch and load events of a program over the scripted debuggee
// system: what they set and remove in the address spaces and processes, and
// what their listeners hear.
#include "eval/evaluation_context.hpp"
#include "idsl/module_address.hpp"
#include "program/code_event.hpp"
#include "program/debuggee_program.hpp"
#include "program/load_event.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program/watch_event.hpp"
#include "program_debuggee_fakes.hpp"
#include "symbol_fakes.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Writes down what an event tells its listeners, one word for each call, in the order heard. It
// does not note which event called, so a test that has to tell two events apart gives each its own
// log.
class Event_Log : public Program_Event_Listener {
public:
  void event_unresolved(Trigger *) override { lines.push_back("unresolved"); }
  void event_fired(Trigger *) override { lines.push_back("fired"); }
  void event_resolved(Trigger *) override { lines.push_back("resolved"); }
  void remove(Trigger *) override { lines.push_back("remove"); }
  // Counts whole lines equal to the word, so "resolved" does not also count "unresolved".
  size_t count(const std::string &what) const {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), what));
  }
  std::vector<std::string> lines;
};

// Answers the scripted values in turn, then 1.
class Scripted_Condition : public Evaluation_Context {
public:
  Scope_Node *scope() override { return nullptr; }
  uint32_t evaluate(Program_Thread *thread) override {
    // Noted before the answer is chosen, so `asked` also holds the calls that fall back to 1 and
    // its size is the number of evaluations.
    asked.push_back(thread);
    if (answers.empty())
      return 1;
    const uint32_t answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<uint32_t> answers;
  std::vector<Program_Thread *> asked;
};

// The program module of m.exe, over a scripted image with one code section.
void add_program_module(Debuggee_Program &program, Scripted_Image &image) {
  // The same image serves each module a test builds from it. The model gets plain pointers to the
  // image and the program, so callers declare the image ahead of the program and it is destroyed
  // later.
  image.add(1, 1, 0x1000);
  program.modules().append(new Module_Debug_Model(
      std::make_unique<Image_File>(IString("m.exe"), IString(), nullptr, nullptr), &image, nullptr,
      &program, nullptr));
}

// Two processes run the same m.exe at different bases, 0x401000 and 0x501000, so one module
// address gives a different machine address in each: offset 0x10 is 0x401010 in the first and
// 0x501010 in the second. Tests use wrapper(0) for the first process and wrapper(1) for the
// second, the order in which they were adopted.
class Program_Events_Test : public ::testing::Test {
protected:
  Program_Events_Test() {
    add_program_module(program_, image_);
    for (Scripted_Process *process : {&first_, &second_}) {
      Program_Process *wrapper = program_.adopt_process(process);
      (void)wrapper;
    }
    // This module is kept because a test unloads it later; the one of the second process stays
    // loaded.
    first_module_ = first_.load("m.exe", {{1, 0x401000, 0x1000}});
    second_.load("m.exe", {{1, 0x501000, 0x1000}});
    thread_ = first_.start_thread("T", 0x401010);
    // Announcing the thread gives the first process its program thread, which tests read as
    // threads().at(0). The second process gets none.
    first_.notify_thread_added(thread_, 1);
  }
  ~Program_Events_Test() override {
    // Events go before the process wrappers, while the processes they are set in still exist.
    // Deleting an event takes it off the list, so the loop runs from the end, where the remaining
    // indices stay valid. With an empty list the test `i-- > 0` fails at once and the unsigned
    // index is not used.
    for (uint32_t i = program_.events().count(); i-- > 0;)
      program_.delete_event(program_.events().at(i));
    for (uint32_t i = program_.processes().count(); i-- > 0;)
      delete program_.processes().at(i);
  }
  Program_Process *wrapper(int n) { return program_.processes().at(n); }
  // Builds a fresh list for each call, with offsets counted from the start of section 1 of m.exe.
  // The entries are owned by unique pointers, so a list is moved into an event and cannot be used
  // twice.
  Address_List module_addresses(std::initializer_list<uint32_t> offsets) {
    Address_List out;
    for (uint32_t offset : offsets)
      out.push_back(std::make_unique<Module_Address>("m.exe", 1, Unsigned_Bits(offset)));
    return out;
  }
  // A machine address belongs to one process, unlike a module address, which is resolved in each
  // process that loads the module.
  Address_Location at(Scripted_Process &process, uint32_t address) {
    return Address_Location(process.address_space(), Unsigned_Bits(address));
  }
  // The hits of ten stops at the patch that the listeners heard of.
  std::vector<int> firing(Scripted_Patch *patch, Event_Log &log, int hits) {
    std::vector<int> fired;
    for (int i = 1; i <= hits; ++i) {
      // Comparing the count before and after one hit tells whether that hit was reported, whatever
      // the log already holds. Hit numbers start at 1.
      const size_t before = log.count("fired");
      patch->hit(thread_);
      if (log.count("fired") != before)
        fired.push_back(i);
    }
    return fired;
  }

  // Before the program: the events tell them when they go.
  Event_Log log_;
  Event_Log second_log_;
  // Members are destroyed in reverse order, so the program goes first, then the processes and the
  // image it points to, and the logs last.
  Scripted_Image image_;
  Scripted_Process first_{"1"};
  Scripted_Process second_{"2"};
  Debuggee_Program program_;
  Module *first_module_ = nullptr;
  Scripted_Thread *thread_ = nullptr;
};

TEST_F(Program_Events_Test, ModuleAddressesStopOncePerProcess) {
  // With no process given, the event is set in both. They share one event, which is also the
  // filter handed to each address space and so is asked about a hit.
  Trigger *event = program_.add_code_event(module_addresses({0x10}), nullptr, nullptr, nullptr,
                                           nullptr, 0, 1, 0, 1);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(first_.space().log, (std::vector<std::string>{"set " + std::to_string(0x401010)}));
  EXPECT_EQ(second_.space().log, (std::vector<std::string>{"set " + std::to_string(0x501010)}));
  EXPECT_EQ(first_.space().filters, (std::vector<Trigger_Condition *>{event}));
  EXPECT_EQ(program_.events().count(), 1u);
}

TEST_F(Program_Events_Test, FrequencyAndConditionDecideTheHit) {
  Address_Location address = at(first_, 0x401020);
  // Firing begins at the second hit and repeats at each third one after it: 2, 5, 8. The next
  // would be 11, past the ten hits made below.
  Trigger *every = program_.add_code_event_at(&address, nullptr, nullptr, nullptr, 0, 2, 0, 3);
  ASSERT_NE(every, nullptr);
  Event_Log &log = log_;
  every->clients().append(&log);
  EXPECT_EQ(firing(first_.space().patch_at(0x401020), log, 10), (std::vector<int>{2, 5, 8}));

  Scripted_Condition condition;
  // The first hit is refused and the second accepted. A third evaluation would get the default 1,
  // so it is the finished event, not the condition, that keeps hit 3 from firing.
  condition.answers = {0, 1};
  Address_Location other = at(first_, 0x401030);
  Trigger *conditional =
      program_.add_code_event_at(&other, nullptr, nullptr, &condition, 1, 1, 0, 1);
  ASSERT_NE(conditional, nullptr);
  Event_Log &second = second_log_;
  conditional->clients().append(&second);
  EXPECT_EQ(firing(first_.space().patch_at(0x401030), second, 3), (std::vector<int>{2}));
  EXPECT_EQ(conditional->fired_count(), 1u) << "the refused hit is not counted";
  // Three hits but two evaluations: once the event has finished, the condition is no longer asked.
  ASSERT_EQ(condition.asked.size(), 2u);
  // The condition is given the program's own thread object, not the scripted thread that made the
  // hit.
  EXPECT_EQ(condition.asked[0], wrapper(0)->threads().at(0));
  EXPECT_EQ(conditional->is_finished(), 1u);
  // The fired hits are queued on the thread's object, each time it fired.
  EXPECT_EQ(wrapper(0)->threads().at(0)->pending_events(),
            (std::vector<Trigger *>{every, every, every, conditional}));
}

TEST_F(Program_Events_Test, DisableAndEnableInstallEveryAddressAgain) {
  // Bound to the first process, so two addresses make two breakpoints; unbound they would make
  // four over both processes.
  auto *event = static_cast<Code_Event *>(program_.add_code_event(
      module_addresses({0x10, 0x20}), nullptr, wrapper(0), nullptr, nullptr, 0, 1, 0, 1));
  ASSERT_NE(event, nullptr);
  Event_Log &log = log_;
  event->clients().append(&log);
  EXPECT_EQ(event->breakpoints().size(), 2u);
  // Takes the patches out of the address space but keeps the addresses, which is what lets enable
  // put them back without resolving a module again.
  EXPECT_EQ(event->disable(), 0);
  EXPECT_TRUE(event->breakpoints().empty());
  EXPECT_TRUE(first_.space().patches.empty());
  EXPECT_TRUE(event->disabled());
  EXPECT_EQ(event->enable(), 0);
  EXPECT_EQ(event->breakpoints().size(), 2u);
  // Listeners hear a disable as "unresolved" and the following enable as "resolved", the same
  // words as for a module that goes and comes back.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"unresolved", "resolved"}));
  // A result of 0 means that enable had something to do, and 1 that the breakpoints were already
  // in place.
  EXPECT_EQ(event->enable(), 1) << "nothing is missing";
  EXPECT_TRUE(second_.space().log.empty()) << "bound to the first process";
}

TEST_F(Program_Events_Test, UnloadDeletesAOneAddressEvent) {
  // A machine address keeps no module name to resolve again, so once the storage is unmapped the
  // event has nothing to wait for.
  Address_Location address = at(first_, 0x401040);
  Trigger *event = program_.add_code_event_at(&address, nullptr, nullptr, nullptr, 0, 1, 0, 1);
  ASSERT_NE(event, nullptr);
  Event_Log &log = log_;
  event->clients().append(&log);
  // The program deletes the event during this call; `event` must not be used afterwards, and the
  // checks below read only the program, the log and the address space.
  first_.unload(first_module_);
  EXPECT_EQ(program_.events().count(), 0u);
  // The event goes without an "unresolved" before its "remove".
  EXPECT_EQ(log.lines, (std::vector<std::string>{"remove"}));
  EXPECT_EQ(first_.space().log.back(), "remove " + std::to_string(0x401040));
}

TEST_F(Program_Events_Test, ModuleAddressEventWaitsForItsModule) {
  struct Case {
    bool disable_between;
    // In the second case the event is disabled while its module is away. The reload still resolves
    // its address but sets no breakpoint, hence 0.
    size_t breakpoints_after_reload;
  } cases[] = {{false, 1}, {true, 0}};
  for (const Case &c : cases) {
    // Each case has its own image, process and program, so the fixture's modules and events play
    // no part. The program is declared last of the three and is destroyed first.
    Scripted_Image image;
    Scripted_Process process("9");
    Debuggee_Program program;
    add_program_module(program, image);
    Program_Process *wrapper = program.adopt_process(&process);
    Module *module = process.load("m.exe", {{1, 0x401000, 0x1000}});
    auto *event = static_cast<Code_Event *>(program.add_code_event(
        module_addresses({0x10}), nullptr, wrapper, nullptr, nullptr, 0, 1, 0, 1));
    ASSERT_NE(event, nullptr);
    Event_Log log;
    event->clients().append(&log);
    process.unload(module);
    // An event on a module address outlives the unload: it loses its machine addresses and
    // breakpoints but keeps the module address to resolve later.
    ASSERT_EQ(program.events().count(), 1u);
    EXPECT_TRUE(event->not_installed());
    EXPECT_TRUE(event->addresses().empty());
    // Gives 0 although nothing can be installed yet, as the event still has addresses to wait for;
    // 1 is kept for an event that is fully in place.
    EXPECT_EQ(event->enable(), 0) << "waits for its module";
    EXPECT_TRUE(process.space().patches.empty());
    if (c.disable_between)
      event->disable();
    // The module comes back at another base, so the address has to be worked out anew: 0x701000 +
    // 0x10 = 0x701010. Reusing the old 0x401010 would fail the check below.
    process.load("m.exe", {{1, 0x701000, 0x1000}});
    EXPECT_FALSE(event->not_installed());
    ASSERT_EQ(event->addresses().size(), 1u);
    EXPECT_EQ(event->addresses()[0]->address().low_word(), 0x701010u);
    EXPECT_EQ(event->breakpoints().size(), c.breakpoints_after_reload);
    // Done by hand while the log is still alive: the log was declared after the program and would
    // be gone before it, yet a deleted event tells its listeners "remove".
    program.delete_event(event);
    delete wrapper;
  }
}

TEST_F(Program_Events_Test, ShortEventWithoutFilterSetsUnfilteredBreakpoints) {
  Trigger *event =
      program_.add_short_code_event(module_addresses({0x10}), nullptr, wrapper(1), nullptr);
  ASSERT_NE(event, nullptr);
  // A null filter means that hits are not put to the event for a decision; the full event below
  // passes itself instead.
  EXPECT_EQ(second_.space().filters, (std::vector<Trigger_Condition *>{nullptr}));
  Address_Location address = at(first_, 0x401050);
  Trigger *full = program_.add_code_event_at(&address, nullptr, nullptr, nullptr, 0, 1, 0, 1);
  ASSERT_NE(full, nullptr);
  // One entry only: the short event was bound to the second process and left nothing in the first.
  EXPECT_EQ(first_.space().filters, (std::vector<Trigger_Condition *>{full}));
}

TEST_F(Program_Events_Test, NothingInstalledMakesNoEvent) {
  // Has to be arranged before the event is made, since installing happens inside the add call.
  first_.space().refused.insert(0x401060);
  Address_Location address = at(first_, 0x401060);
  EXPECT_EQ(program_.add_code_event_at(&address, nullptr, nullptr, nullptr, 0, 1, 0, 1), nullptr);
  // A list with no addresses ends the same way as a refused one: no event is returned and none is
  // left on the program's list.
  EXPECT_EQ(program_.add_code_event(Address_List(), nullptr, nullptr, nullptr, nullptr, 0, 1, 0, 1),
            nullptr);
  EXPECT_EQ(program_.events().count(), 0u);
}

TEST_F(Program_Events_Test, RefusedWatchIsNotKept) {
  for (uint16_t refusal : {4, 11}) {
    // The reason given by the address space comes back unchanged through the reference argument,
    // first 4 and then 11.
    first_.space().watch_refusal = refusal;
    Address_Location address = at(first_, 0x401100);
    uint16_t code = 0;
    EXPECT_EQ(program_.add_watch_event(code, &address, 4, nullptr, 0, 1, 0, 1), nullptr);
    EXPECT_EQ(code, refusal);
  }
  uint16_t code = 0;
  // Without a location the address space has nothing to refuse; the call reports 1 by itself.
  EXPECT_EQ(program_.add_watch_event(code, nullptr, 4, nullptr, 0, 1, 0, 1), nullptr);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(program_.events().count(), 0u);
}

TEST_F(Program_Events_Test, WatchDisableEnableSetsTheSameWatch) {
  Address_Location address = at(first_, 0x401104);
  // Starts at a value other than 0, so the check below proves that success writes the code.
  uint16_t code = 9;
  Program_Thread *bound = wrapper(0)->threads().at(0);
  auto *event =
      static_cast<Watch_Event *>(program_.add_watch_event(code, &address, 2, bound, 0, 1, 0, 1));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(first_.space().watches.size(), 1u);
  // A copy, because disabling frees the watch and a reference to it would dangle.
  const Scripted_Watch before = *first_.space().watches[0];
  event->disable();
  EXPECT_TRUE(first_.space().watches.empty());
  EXPECT_EQ(event->enable(), 0);
  ASSERT_EQ(first_.space().watches.size(), 1u);
  const Scripted_Watch &after = *first_.space().watches[0];
  EXPECT_EQ(after.address, before.address);
  EXPECT_EQ(after.length, 2u);
  EXPECT_EQ(after.kind, 3);
  // The filter is the event itself both times, so hits on the new watch are still decided by the
  // same event.
  EXPECT_EQ(after.filter, before.filter);
  EXPECT_EQ(after.filter, event);
  ASSERT_NE(event->module_address(), nullptr);
  // The watched address is turned back into a module address: 0x401104 lies 0x104 past the start
  // of section 1 at 0x401000.
  EXPECT_EQ(event->module_address()->offset().low_word(), 0x104u);
  EXPECT_EQ(event->module_address()->section(), 1u);
  // The watch is still set when the test ends; with its listeners cleared it has nobody to tell
  // when it goes.
  first_.space().watches[0]->listeners.clear();
}

// The address space ends a watch (the storage went away): the event forgets it, so that a later
// disable, enable or delete touches nothing freed, and its listeners hear `remove` once.
TEST_F(Program_Events_Test, EndedWatchIsForgotten) {
  Address_Location address = at(first_, 0x401104);
  uint16_t code = 9;
  auto *event =
      static_cast<Watch_Event *>(program_.add_watch_event(code, &address, 4, nullptr, 0, 1, 0, 1));
  ASSERT_NE(event, nullptr);
  Event_Log log;
  event->clients().append(&log);
  ASSERT_EQ(first_.space().watches.size(), 1u);
  first_.space().watches.clear(); // the watch tells its end and is freed
  // The event drops its pointer when told of the end. Without that, the disable below would reach
  // into freed memory.
  EXPECT_EQ(event->watch(), nullptr);
  EXPECT_EQ(log.count("remove"), 1u);
  // Disabling with no watch set is allowed and still gives 0.
  EXPECT_EQ(event->disable(), 0);
  EXPECT_EQ(event->enable(), 0); // a new watch over the same storage
  ASSERT_EQ(first_.space().watches.size(), 1u);
  // The watch is a new object, so the event has to hold the new pointer and not merely a non-null
  // one.
  EXPECT_EQ(event->watch(), first_.space().watches[0].get());
  program_.delete_event(event);
  EXPECT_TRUE(first_.space().watches.empty());
  // Still one: the "remove" was already heard when the first watch ended, and deleting the event
  // does not repeat it.
  EXPECT_EQ(log.count("remove"), 1u);
}

TEST_F(Program_Events_Test, WatchOutsideEverySegmentHasNoModuleAddress) {
  // Below the one segment of the first process, which runs from 0x401000 to 0x402000. The watch is
  // set all the same, since it needs an address and not a module.
  Address_Location address = at(first_, 0x300000);
  uint16_t code = 0;
  auto *event =
      static_cast<Watch_Event *>(program_.add_watch_event(code, &address, 4, nullptr, 0, 1, 0, 1));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->module_address(), nullptr);
  // Asked twice on purpose: a lookup that found nothing has to give the same answer when repeated.
  EXPECT_EQ(event->module_address(), nullptr);
  EXPECT_EQ(event->symbol(), nullptr);
}

TEST_F(Program_Events_Test, LoadEventWatchesEveryProcessOrItsThreadsOnly) {
  // A local that is gone before the fixture's destructor runs, so its wrapper has to be deleted
  // and taken off the list at the end of this test.
  Scripted_Process third("3");
  program_.adopt_process(&third);
  auto *unbound = static_cast<Load_Event *>(
      program_.add_load_event(IString("d.dll"), nullptr, nullptr, 0, 1, 0, 1));
  ASSERT_NE(unbound, nullptr);
  EXPECT_EQ(unbound->watches().size(), 3u);
  // Installs once more in the three processes and returns how many watches were set. Each process
  // has therefore been asked for d.dll twice, as the recorded names show.
  EXPECT_EQ(unbound->install(), 3);
  EXPECT_EQ(first_.load_watch_names, (std::vector<std::string>{"d.dll", "d.dll"}));

  Program_Thread *bound_thread = wrapper(0)->threads().at(0);
  auto *bound = static_cast<Load_Event *>(
      program_.add_load_event(IString("e.dll"), wrapper(1), bound_thread, 0, 1, 0, 1));
  ASSERT_NE(bound, nullptr);
  // The thread decides: it belongs to the first process, so the second process passed with it is
  // ignored. That is also why e.dll does not appear among the names of the second process.
  EXPECT_EQ(bound->process(), wrapper(0));
  EXPECT_EQ(bound->watches().size(), 1u);
  EXPECT_EQ(second_.load_watch_names, (std::vector<std::string>{"d.dll", "d.dll"}));

  EXPECT_EQ(program_.add_load_event(IString(), nullptr, nullptr, 0, 1, 0, 1), nullptr);
  bound->disable();
  EXPECT_TRUE(bound->watches().empty());
  EXPECT_EQ(bound->enable(), 0);
  program_.delete_event(unbound);
  program_.delete_event(bound);
  EXPECT_TRUE(first_.load_watches.empty());
  EXPECT_TRUE(third.load_watches.empty());
  delete program_.processes().at(2);
  // Deleting the wrapper leaves its pointer in the list; without this the fixture's destructor
  // would delete it a second time.
  program_.processes().remove_at(2);
}

TEST_F(Program_Events_Test, HitsWithoutAProgramThreadStillReachTheListeners) {
  auto *event = static_cast<Load_Event *>(
      program_.add_load_event(IString("d.dll"), wrapper(0), nullptr, 0, 1, 0, 1));
  ASSERT_NE(event, nullptr);
  Event_Log &log = log_;
  event->clients().append(&log);
  // Never announced to the program, so there is no program thread to go with it.
  Scripted_Thread stranger(&first_, "nobody");
  first_.load_watches[0]->hit(&stranger);
  first_.load_watches[0]->hit(thread_);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"fired", "fired"}));
  // Both hits were heard, but only the one on the known thread could be queued, so the event
  // stands here once.
  EXPECT_EQ(wrapper(0)->threads().at(0)->pending_events(), (std::vector<Trigger *>{event}));
}

} // namespace

namespace {

// Loads and unloads reach the events of their own module and those on machine
// addresses; an event deleted before is not reached.
TEST(Program_Events_By_Module_Test, LoadsAndUnloadsReachOnlyTheirOwnEvents) {
  Scripted_Image image;
  image.add(1, 1, 0x1000);
  Scripted_Process process("7");
  Debuggee_Program program;
  for (const char *name : {"a.dll", "b.dll"})
    program.modules().append(new Module_Debug_Model(
        std::make_unique<Image_File>(IString(name), IString(), nullptr, nullptr), &image, nullptr,
        &program, nullptr));
  Program_Process *wrapper = program.adopt_process(&process);
  Module *a = process.load("a.dll", {{1, 0x10000000, 0x1000}});
  Module *b = process.load("b.dll", {{1, 0x20000000, 0x1000}});
  // Builds the same place, offset 0x10 of section 1, in whichever module is named; the modules
  // differ only in name and base.
  auto in = [](const char *name) {
    Address_List out;
    out.push_back(std::make_unique<Module_Address>(name, 1, Unsigned_Bits(0x10u)));
    return out;
  };
  auto *on_a = static_cast<Code_Event *>(
      program.add_code_event(in("a.dll"), nullptr, wrapper, nullptr, nullptr, 0, 1, 0, 1));
  // Lies inside a.dll, at 0x20 past its base, but is given as a machine address and so carries no
  // module name of its own.
  Address_Location in_a(process.address_space(), Unsigned_Bits(0x10000020u));
  Trigger *machine = program.add_code_event_at(&in_a, wrapper, nullptr, nullptr, 0, 1, 0, 1);
  auto *on_b = static_cast<Code_Event *>(
      program.add_code_event(in("b.dll"), nullptr, wrapper, nullptr, nullptr, 0, 1, 0, 1));
  ASSERT_NE(on_a, nullptr);
  ASSERT_NE(machine, nullptr);
  ASSERT_NE(on_b, nullptr);
  // Declared after the program, so both events that write to these logs are deleted by hand before
  // the test ends.
  Event_Log a_log, b_log;
  on_a->clients().append(&a_log);
  on_b->clients().append(&b_log);

  // Takes both events in a.dll out of the process: the one on a module address stays and waits,
  // while `machine` is deleted and must not be used from here on.
  process.unload(a);
  ASSERT_EQ(program.events().count(), 2u) << "the one-address event in a.dll goes";
  EXPECT_EQ(program.events().at(0), on_a);
  EXPECT_EQ(program.events().at(1), on_b);
  EXPECT_TRUE(on_a->not_installed());
  EXPECT_FALSE(on_b->not_installed());
  EXPECT_EQ(on_b->breakpoints().size(), 1u);
  EXPECT_TRUE(b_log.lines.empty());

  Module *again = process.load("a.dll", {{1, 0x30000000, 0x1000}});
  // One address and not two: the one from the first load was dropped at the unload. The new one is
  // 0x30000000 + 0x10.
  ASSERT_EQ(on_a->addresses().size(), 1u);
  EXPECT_EQ(on_a->addresses()[0]->address().low_word(), 0x30000010u);
  EXPECT_EQ(on_a->breakpoints().size(), 1u);
  EXPECT_EQ(a_log.count("unresolved"), 1u);
  EXPECT_NE(a_log.count("resolved"), 0u);
  EXPECT_TRUE(b_log.lines.empty());

  // Deleted before its module goes, so the unload that follows must no longer find it; a leftover
  // entry would lead to freed memory.
  program.delete_event(on_b);
  process.unload(b);
  EXPECT_EQ(program.events().count(), 1u);
  // Unloading b.dll leaves the event in a.dll installed.
  EXPECT_FALSE(on_a->not_installed());
  // A second unload works like the first, this time on the module from the reload.
  process.unload(again);
  EXPECT_TRUE(on_a->not_installed());
  // The event goes before the wrapper of the process it is bound to.
  program.delete_event(on_a);
  delete wrapper;
}

} // namespace
