// Process wrappers and thread objects of the program model over the scripted
// debuggee system: address translation, relays, listener removal during a
// broadcast, the thread list and the steps without source information.
#include "idsl/module_address.hpp"
#include "program/debuggee_program.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program/trigger.hpp"
#include "program_debuggee_fakes.hpp"
#include "symbol_fakes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records every relay as a line; a hook may act during a call.
class Recording_Listener : public Program_Process_Listener,
                           public Program_Process_Notice_Listener,
                           public Stop_Listener,
                           public Program_Thread_Listener,
                           public Program_Thread_Notice_Listener {
public:
  // The log is held by reference, so several listeners can share one and their lines stand in the
  // order of the calls. It must outlive them.
  Recording_Listener(std::string name, std::vector<std::string> &log)
      : name_(std::move(name)), log_(log) {}
  void module_loaded(Program_Process *, Module_Debug_Model *, Module *) override {
    say("module loaded");
  }
  void module_unloaded(Program_Process *, Module_Debug_Model *, Module *) override {
    say("module unloaded");
  }
  void process_note(Program_Process *) override { say("note"); }
  void process_message(const IString &text, uint8_t kind) override {
    say("message " + text.str() + " " + std::to_string(kind));
  }
  void thread_added(Program_Thread *, uint8_t) override { say("thread added"); }
  void thread_removed(Program_Thread *, uint8_t) override { say("thread removed"); }
  void notice(Program_Process *, uint32_t value, uint32_t word) override {
    say("notice " + std::to_string(value) + " " + std::to_string(word));
  }
  void stopped(Process *, const IString &message) override { say("stopped " + message.str()); }
  void stopped_at(Process *, const Location &, Module *, const IString &) override {
    say("stopped at");
  }
  void stopped_quietly(Process *) override { say("stopped quietly"); }
  void file_known(Program_Thread *, uint32_t word) override {
    say("file known " + std::to_string(word));
  }
  void note_1(Program_Thread *) override { say("note 1"); }
  void signaled(Program_Thread *, uint32_t first, uint32_t second) override {
    say("signaled " + std::to_string(first) + " " + std::to_string(second));
  }
  void note_3(Program_Thread *) override { say("note 3"); }
  // The events are written as the decimal value of their pointers and are not followed, so made-up
  // pointers will do. An empty list gives just "thread stopped".
  void stopped(Program_Thread *, const std::vector<Trigger *> &pending) override {
    std::string line = "thread stopped";
    for (Trigger *event : pending)
      line += " " + std::to_string(reinterpret_cast<uintptr_t>(event));
    say(line);
  }
  void notice(Program_Thread *, const HSL_Register *) override { say("thread notice"); }
  std::function<void()> hook;

private:
  void say(const std::string &what) {
    // The line is written before the hook runs, so anything the hook sets off is logged after the
    // call that caused it.
    log_.push_back(name_ + ": " + what);
    if (hook)
      hook();
  }
  std::string name_;
  std::vector<std::string> &log_;
};

// Turns a small number into a pointer that serves only as an identity: event(8) is logged as "8".
// There is no object behind it, so it must not be dereferenced.
Trigger *event(uintptr_t n) { return reinterpret_cast<Trigger *>(n); }

class Program_Process_Test : public ::testing::Test {
protected:
  // m.exe is loaded twice at different addresses, the second time with section 2 listed before
  // section 1, so a lookup that takes the position for the section number gives wrong addresses.
  // The process has no listener yet, so the wrapper hears none of these loads.
  Program_Process_Test() {
    first_ = process_.load("m.exe", {{1, 0x401000, 0x1000}, {2, 0x402000, 0x100}});
    process_.load("other.dll", {{1, 0x601000, 0x1000}});
    second_ = process_.load("m.exe", {{2, 0x502000, 0x100}, {1, 0x501000, 0x1000}});
  }
  // Reduces the locations to the low words of their addresses and keeps their order, so a test can
  // also check that results come in load order.
  static std::vector<uint32_t> values(const std::vector<std::unique_ptr<Location>> &list) {
    std::vector<uint32_t> out;
    for (const std::unique_ptr<Location> &location : list)
      out.push_back(location->address().low_word());
    return out;
  }

  // Declared before the wrapper, which holds its address, so that it is destroyed after it.
  Scripted_Process process_{"100"};
  Module *first_;
  Module *second_;
  Debuggee_Program program_;
  Program_Process wrapper_{&program_, &process_};
  std::vector<std::string> log_;
};

TEST_F(Program_Process_Test, ModuleLoadedTwiceGivesTwoAddresses) {
  // Each load of the named image that has the section gives its base plus the offset: section 1 at
  // 0x10 gives 0x401000 + 0x10 and 0x501000 + 0x10. A name in other case or an unknown section
  // gives an empty list, not an error.
  struct Case {
    const char *module;
    uint32_t section, offset;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"m.exe", 1, 0x10, {0x401010, 0x501010}},
      {"m.exe", 2, 0x4, {0x402004, 0x502004}},
      {"other.dll", 1, 0x20, {0x601020}},
      {"M.EXE", 1, 0x10, {}},
      {"m.exe", 3, 0x10, {}},
  };
  for (const Case &c : cases) {
    std::vector<std::unique_ptr<Location>> out;
    wrapper_.to_machine_addresses(out,
                                  Module_Address(c.module, c.section, Unsigned_Bits(c.offset)));
    EXPECT_EQ(values(out), c.expected) << c.module << " " << c.section;
    for (const std::unique_ptr<Location> &location : out)
      EXPECT_EQ(location->address_space(), process_.address_space());
  }
  std::vector<std::unique_ptr<Location>> out;
  wrapper_.to_machine_addresses(out, Module_Address("m.exe", 2, Unsigned_Bits(0u)));
  // The translation passes through both loads of m.exe, and the wrapper remembers the last one
  // that matched together with its section.
  EXPECT_EQ(wrapper_.last_module(), second_);
  ASSERT_NE(wrapper_.last_section(), nullptr);
  EXPECT_EQ(wrapper_.last_section()->number(), 2u);
  EXPECT_EQ(wrapper_.last_section()->module(), second_);
}

TEST_F(Program_Process_Test, RangesTakeTheLowWordOfTheLength) {
  std::vector<std::unique_ptr<Location_Range>> out;
  Unsigned_Bits length(0x30u);
  // A range is translated like an address, once for each load: the start moves to 0x401010 and
  // 0x501010 while the length stays 0x30.
  wrapper_.to_machine_ranges(out, Module_Range("m.exe", 1, Unsigned_Bits(0x10u), length));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->start()->address().low_word(), 0x401010u);
  EXPECT_EQ(out[1]->start()->address().low_word(), 0x501010u);
  for (const std::unique_ptr<Location_Range> &range : out)
    EXPECT_EQ(range->length().low_word(), 0x30u);
}

TEST_F(Program_Process_Test, ModuleAddressOfAMachineAddress) {
  // The end of a section is exclusive: 0x401FFF is the last address of section 1, at offset 0xFFF,
  // while 0x402100 is 0x402000 + 0x100, the first one past section 2, and is not found.
  struct Case {
    uint32_t address;
    bool found;
    uint32_t section, offset;
  } cases[] = {
      {0x401000, true, 1, 0}, {0x401FFF, true, 1, 0xFFF}, {0x402010, true, 2, 0x10},
      {0x501004, true, 1, 4}, {0x402100, false, 0, 0},    {0x300000, false, 0, 0},
  };
  for (const Case &c : cases) {
    std::vector<Module_Address> out;
    wrapper_.to_module_address(out, Unsigned_Bits(c.address));
    // Stops the test on a wrong count, since the checks below read the first entry.
    ASSERT_EQ(out.size(), c.found ? 1u : 0u) << std::hex << c.address;
    if (!c.found)
      continue;
    // The way back keeps the name but not which load it was: 0x501004 lies in the second m.exe and
    // still gives plain m.exe, section 1, offset 4.
    EXPECT_EQ(out[0].module_name().str(), "m.exe");
    EXPECT_EQ(out[0].section(), c.section);
    EXPECT_EQ(out[0].offset().low_word(), c.offset);
  }
}

// Each listener may remove someone while it is told; the broadcast goes on
// with the entry after it.
TEST_F(Program_Process_Test, ListenerRemovalDuringBroadcast) {
  struct Case {
    const char *name;
    int remover; // index of the listener that removes
    int removed; // index it removes
    // Removing an earlier entry shifts the rest down. When "c" at index 2 removes "a", "d" moves
    // from 3 to 2, and a cursor that simply went on to 3 would miss it. A later entry removed
    // before its turn is not told at all.
    std::vector<std::string> told;
  } cases[] = {
      {"itself", 1, 1, {"a", "b", "c", "d"}},
      {"one before it", 2, 0, {"a", "b", "c", "d"}},
      {"a later one", 1, 2, {"a", "b", "d"}},
      {"the first, itself", 0, 0, {"a", "b", "c", "d"}},
  };
  for (const Case &c : cases) {
    // A fresh process and wrapper for each case, so that no removal carries over. These broadcasts
    // work without a program, hence the null.
    Scripted_Process process("7");
    Program_Process wrapper(nullptr, &process);
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Recording_Listener>> listeners;
    for (const char *name : {"a", "b", "c", "d"}) {
      listeners.push_back(std::make_unique<Recording_Listener>(name, log));
      wrapper.add_listener(listeners.back().get());
    }
    Recording_Listener *removed = listeners[c.removed].get();
    bool done = false;
    // The hook runs at each call to the remover, which may still be listed in the second
    // broadcast, so the flag limits the removal to one.
    listeners[c.remover]->hook = [&] {
      if (!done)
        wrapper.remove_listener(removed);
      done = true;
    };
    wrapper.process_event(&process);
    std::vector<std::string> told;
    // The log lines start with the one-letter listener name, so the first character tells who was
    // called.
    for (const std::string &line : log)
      told.push_back(line.substr(0, 1));
    EXPECT_EQ(told, c.told) << c.name;
    log.clear();
    wrapper.process_event(&process);
    // One of the four is gone, whichever case it was.
    EXPECT_EQ(log.size(), 3u) << c.name << ": removed for good";
  }
}

TEST_F(Program_Process_Test, NoticeRemovalMovesOnlyTheNoticeCursor) {
  Recording_Listener a("a", log_), b("b", log_), c("c", log_);
  wrapper_.add_listener(&a);
  wrapper_.add_listener(&b);
  // "b" stands at index 1 in both lists, so a cursor shared between them, or moved for the wrong
  // list, would go unnoticed less easily. "c" is in the notice list only and so gets no note.
  wrapper_.add_notice_listener(&a);
  wrapper_.add_notice_listener(&b);
  wrapper_.add_notice_listener(&c);
  bool once = false;
  // While a process broadcast is under way at "b", "b" leaves the notice list.
  b.hook = [&] {
    if (once)
      return;
    // Must be set before the notice below: that notice reaches "b" too and runs this hook again,
    // which would otherwise recurse without end.
    once = true;
    uint32_t word = 9;
    // The word is passed by pointer, and the listeners receive its value, here 9.
    wrapper_.notice(5, &word);
    wrapper_.remove_notice_listener(&b);
  };
  wrapper_.process_event(&process_);
  // The nested notice runs to its end, "c" included, before "b" leaves that list. The outer
  // broadcast tells "b" its note once, neither repeated nor lost.
  EXPECT_EQ(log_, (std::vector<std::string>{"a: note", "b: note", "a: notice 5 9", "b: notice 5 9",
                                            "c: notice 5 9"}));
  log_.clear();
  uint32_t word = 1;
  wrapper_.notice(2, &word);
  EXPECT_EQ(log_, (std::vector<std::string>{"a: notice 2 1", "c: notice 2 1"}));
}

TEST_F(Program_Process_Test, StateListenerRegistrationFollowsTheList) {
  Recording_Listener a("a", log_);
  // Nobody is registered yet. This stop must leave no line, and must not be delivered later when
  // the listener joins.
  process_.report_stop(IString("before"));
  wrapper_.add_state_listener(&a);
  process_.report_stop(IString("one"));
  wrapper_.remove_state_listener(&a);
  process_.report_stop(IString("after"));
  wrapper_.add_state_listener(&a);
  // Adding the same listener twice is not merged: it is then told twice of a single stop.
  wrapper_.add_state_listener(&a);
  process_.report_stop_quietly();
  EXPECT_EQ(log_, (std::vector<std::string>{"a: stopped one", "a: stopped quietly",
                                            "a: stopped quietly"}));
}

TEST_F(Program_Process_Test, RelaysMessagesAndThreads) {
  Recording_Listener a("a", log_);
  wrapper_.add_listener(&a);
  // From here the process's own announcements reach the wrapper. Starting a thread announces
  // nothing by itself, which is why each one is notified explicitly below.
  process_.add_listener(&wrapper_);
  Scripted_Thread *t1 = process_.start_thread("T");
  Scripted_Thread *t2 = process_.start_thread("U");
  process_.notify_thread_added(t1, 1);
  process_.notify_thread_added(t2, 1);
  // A stop of the process comes out of the wrapper as a message with the same text and kind 0.
  process_.notify_stopped(IString("m"));
  ASSERT_EQ(wrapper_.threads().size(), 2u);
  EXPECT_EQ(wrapper_.threads()[0]->thread(), t1);
  EXPECT_EQ(wrapper_.threads()[1]->process(), &wrapper_);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"a: thread added", "a: thread added", "a: message m 0"}));
  // The thread objects hear their threads.
  Recording_Listener b("b", log_);
  // Only the object of t1 gets this listener, so the signal of t2 that follows must not add a line
  // after "b: signaled 3 4".
  wrapper_.threads()[0]->add_listener(&b);
  t1->notify_signaled(3, 4);
  t2->notify_signaled(5, 6);
  EXPECT_EQ(log_.back(), "b: signaled 3 4");
}

TEST_F(Program_Process_Test, ThreadEndedDeletesEveryThreadOfThatName) {
  Recording_Listener a("a", log_);
  wrapper_.add_listener(&a);
  Scripted_Thread *t1 = process_.start_thread("T");
  Scripted_Thread *t2 = process_.start_thread("U");
  Scripted_Thread *t3 = process_.start_thread("T");
  for (Thread *thread :
       {static_cast<Thread *>(t1), static_cast<Thread *>(t2), static_cast<Thread *>(t3)})
    wrapper_.thread_added(thread, 0);
  log_.clear();
  // Only t1 is reported as ended, but threads are matched by name, so the object for t3, also
  // called "T", goes as well. The listener is told once for each of the two.
  wrapper_.thread_removed(t1, 2);
  ASSERT_EQ(wrapper_.threads().size(), 1u);
  EXPECT_EQ(wrapper_.threads()[0]->thread(), t2);
  EXPECT_EQ(log_, (std::vector<std::string>{"a: thread removed", "a: thread removed"}));
  // The deleted objects left their threads.
  log_.clear();
  // The threads themselves live on. Had a deleted object stayed registered with its thread, this
  // signal would call into freed memory.
  t1->notify_signaled(1, 1);
  t3->notify_signaled(1, 1);
  EXPECT_TRUE(log_.empty());
}

// A program module for the image name, made over a scripted image.
class Program_Module_Test : public Program_Process_Test {
protected:
  // The base fixture has already loaded its images by the time the wrapper starts to listen, so no
  // load has been heard and nothing is attached. A test that needs a load announces it itself.
  Program_Module_Test() {
    image_.add(1, 1, 0x1000);
    program_.modules().append(new Module_Debug_Model(
        std::make_unique<Image_File>(IString("m.exe"), IString(), nullptr, nullptr), &image_,
        nullptr, &program_, nullptr));
    process_.add_listener(&wrapper_);
    wrapper_.add_listener(&listener_);
  }
  Module_Debug_Model *program_module() { return program_.modules().at(0); }
  Scripted_Image image_;
  Recording_Listener listener_{"a", log_};
};

TEST_F(Program_Module_Test, LoadAttachesAndUnloadClearsTheCache) {
  process_.notify_module_added(first_);
  EXPECT_EQ(program_module()->attached_count(), 1u);
  // An image without a matching program module is passed over: no listener is told, and no program
  // module is made for it.
  process_.notify_module_added(process_.space().modules().at(1)); // other.dll: no program module
  EXPECT_EQ(log_, (std::vector<std::string>{"a: module loaded"}));
  EXPECT_EQ(program_.modules().count(), 1u);

  std::vector<std::unique_ptr<Location>> out;
  // Fills the wrapper's memory of the last module and section with second_, the later of the two
  // matches.
  wrapper_.to_machine_addresses(out, Module_Address("m.exe", 1, Unsigned_Bits(0u)));
  ASSERT_EQ(wrapper_.last_module(), second_);
  // Only first_ was announced as loaded, so its unload takes the attachment count from 1 to 0. The
  // remembered module is second_ and has to survive.
  process_.unload(first_);
  EXPECT_EQ(wrapper_.last_module(), second_) << "another module went";
  EXPECT_EQ(program_module()->attached_count(), 0u);
  // second_ was never announced, yet its unload must still clear both remembered pointers, which
  // would otherwise point into a module that is gone.
  process_.unload(second_);
  EXPECT_EQ(wrapper_.last_module(), nullptr);
  EXPECT_EQ(wrapper_.last_section(), nullptr);
  EXPECT_EQ(log_.back(), "a: module unloaded");
}

class Program_Thread_Test : public Program_Process_Test {
protected:
  Program_Thread_Test() {
    // The address lies inside section 1 of the first m.exe, but the program has no modules here,
    // so no source information can be found for it.
    thread_ = process_.start_thread("T", 0x401020);
    wrapper_.thread_added(thread_, 0);
    // The wrapper owns this object: the pointer is good only until the thread is removed from it.
    object_ = wrapper_.threads().at(0);
  }
  Scripted_Thread *thread_;
  Program_Thread *object_;
};

TEST_F(Program_Thread_Test, StepsWithoutSourceInformation) {
  // Without a source line to step over, kinds 0 and 1 become a run over a range of one byte at the
  // current address, while kinds 2 and 3 become a plain step that carries their own number.
  struct Case {
    int kind;
    size_t runs;
    std::vector<int> steps;
  } cases[] = {{0, 1, {}}, {1, 1, {}}, {2, 0, {2}}, {3, 0, {3}}};
  for (const Case &c : cases) {
    // All cases share one thread, so its records are emptied to keep an earlier case from being
    // counted again.
    thread_->runs.clear();
    thread_->steps.clear();
    switch (c.kind) {
    case 0:
      object_->step_0();
      break;
    case 1:
      object_->step_1();
      break;
    case 2:
      object_->step_2();
      break;
    default:
      object_->step_3();
      break;
    }
    ASSERT_EQ(thread_->runs.size(), c.runs) << c.kind;
    EXPECT_EQ(thread_->steps, c.steps) << c.kind;
    // Nothing more to check for a plain step, and reading the first run would go past the end of
    // an empty list.
    if (c.runs == 0)
      continue;
    EXPECT_EQ(thread_->runs[0].kind, c.kind);
    EXPECT_EQ(thread_->runs[0].flag, 0);
    EXPECT_EQ(thread_->runs[0].ranges, (std::vector<std::pair<uint32_t, uint32_t>>{{0x401020, 1}}));
  }
  EXPECT_EQ(object_->skip_entry_code(), 0);
  // The last case left the list of runs empty, so whatever stands here comes from the call above.
  // Both no run and a single one are accepted.
  EXPECT_TRUE(thread_->runs.empty() || thread_->runs.size() == 1u);
}

TEST_F(Program_Thread_Test, StoppedRelaysThePendingEventsOnce) {
  // The event with number 8 is queued twice on purpose: the pending list keeps duplicates and
  // their order.
  object_->add_pending(event(8));
  object_->add_pending(event(9));
  object_->add_pending(event(8));
  // The report empties the list even though nobody listens, so a listener that joins later is not
  // handed old events.
  object_->stopped_for_report(thread_);
  EXPECT_TRUE(object_->pending_events().empty()) << "emptied without listeners";
  Recording_Listener a("a", log_);
  object_->add_listener(&a);
  object_->add_pending(event(8));
  object_->add_pending(event(9));
  object_->add_pending(event(8));
  // Gives only "note 3" and leaves the pending events in place; they go out with the report that
  // follows.
  thread_->notify_process_stopped();
  object_->stopped_for_report(thread_);
  // A second report still tells the listeners of a stop, but with no events, since the first one
  // used them up.
  object_->stopped_for_report(thread_);
  EXPECT_EQ(log_, (std::vector<std::string>{"a: note 3", "a: thread stopped 8 9 8",
                                            "a: thread stopped"}));
}

// A program event that fires when told to.
class Firing_Event : public Trigger {
public:
  explicit Firing_Event(Debuggee_Program *owner) : Trigger(owner, nullptr, 0, 1, 0, 1) {}
  // Switching on and off has no effect here, so the test alone decides when the event fires.
  uint16_t disable() override { return 0; }
  uint16_t enable() override { return 0; }
  // Equal only to itself, so two events made with the same arguments stay distinct.
  bool operator==(const Trigger &other) const override { return &other == this; }
  void fire(Thread *thread) { fire_for(thread); }
};

// A process the system reported and the loader adopted is wrapped twice in
// the program, and the adopted wrapper may hold the thread twice (found
// running, then heard created): a fired event reaches every one of them, so
// that the one the engine core listens to reports the stop as the event's.
TEST_F(Program_Thread_Test, AFiredEventReachesEveryProgramThreadOfItsThread) {
  Program_Process adopted(&program_, &process_);
  program_.processes().append(&wrapper_);
  program_.processes().append(&adopted);
  adopted.thread_added(thread_, 0);
  // The same thread is added again and is not merged: this wrapper now holds two objects for it,
  // which with the one in wrapper_ makes the three counted below.
  adopted.thread_added(thread_, 0);
  Scripted_Thread *other = process_.start_thread("U", 0x401030);
  // A second thread in the same process shows that firing goes by thread and not by process: its
  // object must report a stop without any event.
  wrapper_.thread_added(other, 0);
  ASSERT_EQ(program_.program_threads_of(thread_).size(), 3u);
  Recording_Listener first("first", log_), second("second", log_), third("third", log_),
      bystander("other", log_);
  object_->add_listener(&first);
  adopted.threads().at(0)->add_listener(&second);
  adopted.threads().at(1)->add_listener(&third);
  wrapper_.threads().at(1)->add_listener(&bystander);
  Firing_Event event(&program_);
  // Only queues the event with the matching thread objects. The listeners hear of it when each
  // object makes its report.
  event.fire(thread_);
  // Written the same way as the listener writes it, so that the two texts can be compared.
  const std::string fired = std::to_string(reinterpret_cast<uintptr_t>(&event));
  for (Program_Thread *each : program_.program_threads_of(thread_))
    each->stopped_for_report(thread_);
  wrapper_.threads().at(1)->stopped_for_report(other);
  // The lines follow the order of the program's process list: the object in wrapper_ first, then
  // the two in the adopted wrapper.
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "first: thread stopped " + fired, "second: thread stopped " + fired,
                      "third: thread stopped " + fired, "other: thread stopped"}));
  // Neither wrapper was allocated for the list: one is local to this test, the other a member of
  // the fixture. Both are taken out, from the end, so that the program keeps no pointer to them.
  while (program_.processes().count() != 0)
    program_.processes().remove_at(program_.processes().count() - 1);
}

TEST_F(Program_Thread_Test, NoticeRegistrationAddRemoveAdd) {
  Recording_Listener a("a", log_);
  object_->add_notice_listener(&a);
  object_->remove_notice_listener(&a);
  // Adding again after a removal must leave exactly one registration: none would give no line
  // below, a leftover one would give two.
  object_->add_notice_listener(&a);
  thread_->notify_context_changed(nullptr);
  EXPECT_EQ(log_, (std::vector<std::string>{"a: thread notice"}));
  object_->remove_notice_listener(&a);
  thread_->notify_context_changed(nullptr);
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(Program_Thread_Test, SameNameIsTheSameThread) {
  // Both are new objects in the same process, unlike the thread that the object was made for, so
  // only the name can decide. It is compared with case: "T" matches and "t" does not.
  Scripted_Thread same(&process_, "T"), other(&process_, "t");
  EXPECT_EQ(object_->is_for(&same), 1);
  EXPECT_EQ(object_->is_for(&other), 0);
  EXPECT_EQ(object_->location_at(thread_->location()), nullptr) << "no program module";
}

} // namespace
