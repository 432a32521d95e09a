// The generic process: listener passes, the trace line, stop reasons,
// exception actions, halts, threads and the initial state, with recording
// fakes over services that have the Win32 exception kinds.
#include "debuggee_test_support.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/cul_exception.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/exception_kind.hpp"
#include "idsl/exception_registry.hpp"
#include "idsl/module.hpp"
#include "idsl/process.hpp"
#include "idsl/process_description.hpp"
#include "idsl/process_listeners.hpp"
#include "idsl/thread.hpp"
#include "idsl/thread_listeners.hpp"
#include "program/stack_frame.hpp"
#include "test_exception_info.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One journal for all fakes, so a test can check the order of calls across listeners and thread
// deletions, not just that they came. SetUp empties it, and tests clear it again to look at a
// single step.
std::vector<std::string> journal;

// A thread that does nothing but serve the frames a test gives it. It is ready from construction
// on, and its destructor writes to the journal, which is how the tests see the process delete a
// thread.
class Test_Thread : public Thread {
public:
  Test_Thread(Process *process, const char *name) : Thread(process, nullptr, IString(name)) {
    set_state(ready);
  }
  ~Test_Thread() override { journal.push_back("deleted " + name().str()); }
  uint16_t freeze() override { return 0; }
  uint16_t run() override { return 0; }
  uint16_t thaw() override { return 0; }
  void keep_exception() override {}
  void drop_exception() override {}
  Unsigned_Bits &stack_pointer(Unsigned_Bits &out) override { return out = Unsigned_Bits(0u); }
  Register_Context *register_context() override { return nullptr; }
  void refresh_location() override { set_pc_value(Unsigned_Bits(0x401000u)); }
  void continue_execution() override {}
  uint16_t set_pc_register(const Unsigned_Bits &) override { return 0; }
  // Fills the frame from the pair at this index: the first number becomes the frame base, the
  // second the frame word. Past the last pair it returns 6, which ends the walk: with three pairs,
  // frame_count() gets 0 for indices 0 to 2, then 6, and gives 3.
  uint16_t get_frame(Stack_Frame &frame, uint32_t index) override {
    ++frames_asked;
    if (index >= frames.size())
      return 6;
    frame.set(process()->address_space(), Unsigned_Bits(0u), Unsigned_Bits(0u), Unsigned_Bits(0u),
              Unsigned_Bits(frames[index].first), frames[index].second, 1);
    return 0;
  }

  // Base and frame word of each frame, the innermost first.
  std::vector<std::pair<uint32_t, uint32_t>> frames;
  // Counts the calls that fail as well, so 0 means the thread was not asked at all.
  int frames_asked = 0;
};

// Process 77 with parent 0. A halt is just counted, so a test can tell whether request_halt() went
// through to it.
class Test_Process : public Process {
public:
  Test_Process(Debuggee_OS *os, Address_Space *space)
      : Process(os, nullptr, IString("77"), IString("0"), space, IString("PROG.EXE")) {}
  uint16_t run() override { return 1; }
  void halt() override { ++halts; }
  int halts = 0;
};

// One object hears the process, its stops and its threads' stops, so that their relative order
// lands in the journal. The overrides with empty bodies leave no entry; a call to one of them goes
// unseen.
class Recorder : public Process_Listener, public Stop_Listener, public Thread_Stop_Listener {
public:
  explicit Recorder(std::string name) : name_(std::move(name)) {}
  void module_added(Module *) override { note("module added"); }
  void module_removed(Module *) override { note("module removed"); }
  void process_event(Process *) override { note("event"); }
  void process_stopped(const IString &message, uint8_t reason) override {
    note("process stopped '" + message.str() + "' " + std::to_string(reason));
  }
  void thread_added(Thread *thread, uint8_t reason) override {
    note("thread added " + thread->name().str() + " " + std::to_string(reason));
  }
  void thread_removed(Thread *thread, uint8_t reason) override {
    note("thread removed " + thread->name().str() + " " + std::to_string(reason));
  }
  void stopped(Process *, const IString &message) override { note("stopped " + message.str()); }
  void stopped_at(Process *, const Location &, Module *, const IString &) override {
    note("stopped at");
  }
  void stopped_quietly(Process *) override { note("stopped quietly"); }
  void stopped_with(Thread *, uint32_t) override {}
  void stopped(Thread *) override {}
  void signaled(Thread *, uint32_t, uint32_t) override {}
  void process_stopped(Thread *thread) override { note("initial stop " + thread->name().str()); }
  void stopped_for_report(Thread *) override {}

  // Runs inside the notification pass, right after the entry is written, so a test can change the
  // listener list while the process is walking it.
  std::function<void()> on_module;

private:
  void note(const std::string &what) {
    journal.push_back(name_ + ": " + what);
    if (what == "module added" && on_module)
      on_module();
  }
  std::string name_;
};

// The services and the space are declared before the process that points to them: they are built
// first and destroyed after it.
class Process_Test : public ::testing::Test {
protected:
  void SetUp() override { journal.clear(); }
  Scripted_Services services_;
  Plain_Space space_;
  Test_Process process_{&services_.os(), &space_};
};

// The process must survive a listener list that changes under its own pass: those still in the
// list are told once, in order, and one removed before its turn is not told.
TEST_F(Process_Test, ListenersRemovedDuringAPassSkipNoOne) {
  Module module(&space_, nullptr, 0, 0);
  struct Case {
    const char *name;
    int remover;
    int removed;
    std::vector<std::string> told;
  };
  // The numbers index a, b and c. In the second case b removes a while being told: the list
  // shrinks from a b c to b c, and c moves from place 2 to 1. A pass that just stepped on from b's
  // old place 1 to 2 would miss c. In the last case a removes c before its turn, so two entries
  // remain.
  const Case cases[] = {
      {"itself", 1, 1, {"a: module added", "b: module added", "c: module added"}},
      {"an earlier one", 1, 0, {"a: module added", "b: module added", "c: module added"}},
      {"the first itself", 0, 0, {"a: module added", "b: module added", "c: module added"}},
      {"a later one", 0, 2, {"a: module added", "b: module added"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Recorder a("a"), b("b"), c_("c");
    Recorder *all[] = {&a, &b, &c_};
    for (Recorder *r : all)
      process_.add_listener(r);
    // The hook captures the loop's variables by reference, so it must be gone before this round
    // ends; it is reset below.
    all[c.remover]->on_module = [&] { process_.remove_listener(all[c.removed]); };
    journal.clear();
    process_.notify_module_added(&module);
    EXPECT_EQ(journal, c.told);
    all[c.remover]->on_module = nullptr;
    // The recorders are locals of this round and must not stay in the process's list. One of them
    // has already been removed by the hook, so this also shows that removing an absent listener
    // does no harm.
    for (Recorder *r : all)
      process_.remove_listener(r);
  }
  // A removal outside a pass: the next pass starts at the first.
  Recorder a("a"), b("b");
  process_.add_listener(&a);
  process_.add_listener(&b);
  process_.notify_module_added(&module);
  process_.remove_listener(&a);
  journal.clear();
  process_.notify_module_added(&module);
  EXPECT_EQ(journal, (std::vector<std::string>{"b: module added"}));
  process_.remove_listener(&b);
}

// The trace line goes to stderr only while the switch is on. With two listeners it carries the
// numbers 1 and 2 before its closing words. The text is compared to the character, blanks and line
// end included.
TEST_F(Process_Test, TraceLineOfAModuleAdded) {
  Module module(&space_, nullptr, 0, 0);
  Recorder a("a"), b("b");
  process_.add_listener(&a);
  process_.add_listener(&b);
  testing::internal::CaptureStderr();
  process_.notify_module_added(&module);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  process_.set_trace_switch(1);
  testing::internal::CaptureStderr();
  process_.notify_module_added(&module);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Process::notify_module_added ... 1 ...2 ... notifications sent ... \n");
}

TEST_F(Process_Test, StopsReasonsAndCommands) {
  Recorder a("a");
  process_.add_listener(&a);
  process_.add_stop_listener(&a);
  // The mark holds for one stop: the next notification carries reason 2 and uses it up, so the one
  // after it has reason 0 again.
  process_.mark_report_stop();
  process_.notify_stopped(IString("x"));
  process_.notify_stopped(IString("y"));
  EXPECT_EQ(journal,
            (std::vector<std::string>{"a: process stopped 'x' 2", "a: process stopped 'y' 0"}));
  // Asking for the pending command when there is none throws; has_pending_command() is the
  // question that does not. Code, file and line of the exception are part of what is checked.
  try {
    process_.pending_command();
    ADD_FAILURE() << "nothing thrown";
  } catch (const CUL_Exception &e) {
    EXPECT_EQ(e.code(), 999);
    EXPECT_EQ(e.file(), "zemb/src/dsl/idsl/idcpros");
    EXPECT_EQ(e.line(), 175u);
  }
  EXPECT_EQ(process_.has_pending_command(), 0u);
  // A pending heap check shields the debuggee from a halt: the request returns 0 and halt() is not
  // reached. A pending step does not, nor does having no command, so the counter goes 0, 1, 2 over
  // the three requests.
  process_.set_heap_check_pending();
  EXPECT_EQ(process_.request_halt(), 0u);
  EXPECT_EQ(process_.halts, 0);
  // The refused request left the heap check pending, so the command can still be fetched without a
  // throw.
  EXPECT_NE(process_.pending_command(), nullptr);
  process_.set_step_pending(nullptr);
  process_.request_halt();
  EXPECT_EQ(process_.halts, 1);
  process_.clear_pending_command();
  process_.request_halt();
  EXPECT_EQ(process_.halts, 2);
  // A report clears the pending command.
  process_.set_step_pending(nullptr);
  journal.clear();
  process_.report_stop(IString("here"));
  EXPECT_EQ(process_.no_pending_command(), 1u);
  process_.report_stop_quietly();
  EXPECT_EQ(journal, (std::vector<std::string>{"a: stopped here", "a: stopped quietly"}));
  // Without a heap-check function: message 119.
  journal.clear();
  // With no function to call, the check does not leave the listeners waiting: they are told of a
  // stop at once, with the message as its text.
  process_.heap_check();
  EXPECT_EQ(journal, (std::vector<std::string>{"a: stopped " + services_.message(119)}));
}

TEST_F(Process_Test, ExceptionActions) {
  Exception_Registry *registry = services_.os().exception_registry();
  // The two lookups below register kinds the registry did not have, so the count rises by exactly
  // two. They differ in the second number alone, which is therefore part of a kind's identity.
  const uint32_t kinds_before = registry->kind_count();
  // Kinds this process was not told of: the defaults fill in between.
  Exception_Kind *first = registry->find_kind(Test_Exception_Info(0xC0000135, 0));
  Exception_Kind *last = registry->find_kind(Test_Exception_Info(0xC0000135, 1));
  ASSERT_EQ(registry->kind_count(), kinds_before + 2);
  // The later kind is asked for first, so the process has to extend its actions across the earlier
  // one as well; the next line checks that the one in between got its own default.
  EXPECT_EQ(process_.exception_action(last), last->default_action());
  EXPECT_EQ(process_.exception_action(first), first->default_action());
  // A refused action keeps the old byte.
  Exception_Kind *violation = registry->kind_at(0);
  const uint8_t old = process_.exception_action(violation);
  uint8_t refused = 0;
  // Counts up from 0 to the lowest action byte the registry refuses for this kind, so the test
  // does not depend on which bytes are allowed.
  while (registry->is_allowed(violation, refused) != 0)
    ++refused;
  // The return value tells the two outcomes apart: 0 for a refused action, 1 for one that was
  // taken.
  EXPECT_EQ(process_.set_exception_action(violation, refused), 0u);
  EXPECT_EQ(process_.exception_action(violation), old);
  const uint8_t allowed = violation->allowed_actions().at(0);
  EXPECT_EQ(process_.set_exception_action(violation, allowed), 1u);
  EXPECT_EQ(process_.exception_action(violation), allowed);
}

TEST_F(Process_Test, ThreadsAndTheInitialState) {
  Recorder a("a");
  process_.add_listener(&a);
  auto *module = new Module(&space_, nullptr, 0, 0x400000);
  space_.add_module(module);
  auto *first = new Test_Thread(&process_, "11");
  auto *second = new Test_Thread(&process_, "12");
  process_.threads().append(first);
  process_.threads().append(second);
  // A thread's stop listeners are separate from the process's listeners. Without these two lines
  // the initial stops would be missing from the journal.
  first->add_stop_listener(&a);
  second->add_stop_listener(&a);
  // Modules come first, then each thread with its addition (reason 1) directly followed by its
  // initial stop, and last one stop of the process with an empty message and reason 0. The first
  // thread becomes the current one.
  process_.report_initial_state();
  EXPECT_EQ(journal, (std::vector<std::string>{"a: module added", "a: thread added 11 1",
                                               "a: initial stop 11", "a: thread added 12 1",
                                               "a: initial stop 12", "a: process stopped '' 0"}));
  EXPECT_EQ(process_.current_thread(), first);

  // A stranger is ignored; a thread of the process leaves with reason 1.
  Test_Thread stranger(&process_, "99");
  // The stranger names this process as its own but was not appended to its threads, and membership
  // is what counts. It lives on the stack, so a process that deleted it would break the test.
  journal.clear();
  process_.remove_thread(&stranger);
  EXPECT_TRUE(journal.empty());
  // The listeners are told before the thread is deleted, so they may still use it, as the recorder
  // does for its name. The pointer is dangling from here on.
  process_.remove_thread(second);
  EXPECT_EQ(journal, (std::vector<std::string>{"a: thread removed 12 1", "deleted 12"}));
  EXPECT_EQ(process_.threads().count(), 1u);

  // The end: threads leave first, then every module is reported removed.
  journal.clear();
  // Ending reports the module as removed but leaves it in the address space, hence the count of 1
  // below.
  process_.process_ended();
  EXPECT_EQ(journal, (std::vector<std::string>{"a: thread removed 11 1", "deleted 11",
                                               "a: module removed"}));
  EXPECT_EQ(space_.modules().count(), 1u);
  // The recorder is a local and the fixture's process outlives it, so it must leave the list
  // before it goes.
  process_.remove_listener(&a);
}

TEST_F(Process_Test, DescriptionAndItsCopy) {
  EXPECT_EQ(process_.description().text(0), IString("77"));
  EXPECT_EQ(process_.description().text(1), IString("0"));
  EXPECT_EQ(process_.description().text(2), IString("PROG.EXE"));
  // The copy is a separate object, made once: a second call gives the same address. Its owner is
  // the debuggee OS, as for the descriptions in the process list.
  const Process_Description &copy = process_.description_copy();
  EXPECT_NE(&copy, &process_.description());
  EXPECT_EQ(&process_.description_copy(), &copy);
  EXPECT_EQ(copy.text(2), IString("PROG.EXE"));
  EXPECT_EQ(copy.owner(), &services_.os());
}

// A frame covers the addresses from its base up to, but not including, base plus frame word:
// 0x1000 with 0x10 holds 0x1000 to 0x100F. A frame word of 0 covers nothing, not even its own
// base, yet the search goes on to the frames after it, as 0x3000 shows.
TEST_F(Process_Test, FramesHoldTheirStackArea) {
  Test_Thread thread(&process_, "11");
  EXPECT_EQ(thread.frame_count(), 0u);
  thread.frames = {{0x1000, 0x10}, {0x2000, 0}, {0x3000, 0x20}};
  EXPECT_EQ(thread.frame_count(), 3u);
  struct Case {
    uint32_t address;
    uint32_t held;
  };
  const Case cases[] = {
      {0x1000, 1}, {0x100F, 1}, {0x1010, 0}, {0x0FFF, 0}, {0x2000, 0},
      {0x3000, 1}, {0x301F, 1}, {0x3020, 0}, {0x5000, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(thread.has_frame_in(Address_Location(&space_, Unsigned_Bits(c.address))), c.held)
        << std::hex << c.address;
}

// The search runs from the last thread back and stops at the first hit. 0x2004 lies in the second
// thread's frame, so the first thread's counter stays 0; 0x1004 is found only after the second
// thread has failed to hold it.
TEST_F(Process_Test, AnyThreadAsksTheLastThreadFirst) {
  auto *first = new Test_Thread(&process_, "11");
  auto *second = new Test_Thread(&process_, "12");
  process_.threads().append(first);
  process_.threads().append(second);
  first->frames = {{0x1000, 0x10}};
  second->frames = {{0x2000, 0x10}};
  EXPECT_EQ(process_.any_thread_has_frame_in(Address_Location(&space_, Unsigned_Bits(0x2004u))),
            1u);
  EXPECT_EQ(first->frames_asked, 0);
  EXPECT_EQ(process_.any_thread_has_frame_in(Address_Location(&space_, Unsigned_Bits(0x1004u))),
            1u);
  EXPECT_EQ(process_.any_thread_has_frame_in(Address_Location(&space_, Unsigned_Bits(0x3004u))),
            0u);
  // The threads were made with new and belong to the process's list; ending the process deletes
  // them.
  process_.process_ended();
}

// Copying and assigning must duplicate the locations a frame points to, and equality must compare
// their contents, not their pointers. An empty frame has no locations at all, and two empty frames
// are equal.
TEST(Stack_Frame_Test, CopiesOwnTheirLocations) {
  Plain_Space space;
  Stack_Frame empty;
  EXPECT_EQ(empty.frame_base(), nullptr);
  EXPECT_TRUE(empty == Stack_Frame());
  auto frame = std::make_unique<Stack_Frame>();
  frame->set(&space, Unsigned_Bits(0x1000u), Unsigned_Bits(0x401000u), Unsigned_Bits(0x401234u),
             Unsigned_Bits(0xFF0u), 0x10, 1);
  EXPECT_FALSE(*frame == empty);
  Stack_Frame copy(*frame);
  EXPECT_TRUE(copy == *frame);
  Stack_Frame other;
  // The same addresses as above with 0x14 instead of 0x10, so the frame word alone makes the
  // difference. It also gives the assignment below a frame that already has locations to replace.
  other.set(&space, Unsigned_Bits(0x1000u), Unsigned_Bits(0x401000u), Unsigned_Bits(0x401234u),
            Unsigned_Bits(0xFF0u), 0x14, 1);
  EXPECT_FALSE(other == *frame) << "another frame word";
  other = *frame;
  EXPECT_TRUE(other == *frame);
  // The source is destroyed before the copies are read. A copy that shared its locations would now
  // point to freed memory.
  frame.reset();
  for (const Stack_Frame *f : {&copy, &other}) {
    EXPECT_EQ(f->first()->address(), Unsigned_Bits(0x1000u));
    EXPECT_EQ(f->code_address()->address(), Unsigned_Bits(0x401000u));
    EXPECT_EQ(f->location_address()->address(), Unsigned_Bits(0x401234u));
    EXPECT_EQ(f->frame_base()->address(), Unsigned_Bits(0xFF0u));
    // The address space is the one thing still shared: the copies refer to the same space and do
    // not duplicate it.
    EXPECT_EQ(f->frame_base()->address_space(), &space);
    EXPECT_EQ(f->frame_word(), 0x10u);
  }
}

} // namespace
