// Watchpoints of a Win32 process over the scripted back end: the manager's
// checks, a watch planted on every thread in the slot each thread gives it,
// hits found per thread, removal from every thread, new threads, conditions
// and listeners.
#include "held_debuggee.hpp"

#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/watchpoint.hpp"
#include "idsl/watchpoint_manager.hpp"
#include "model/registers/intel_registers.hpp"
#include "nt/debug_register_watch.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr DWORD first_tid = 601;
constexpr DWORD second_tid = 602;

CONTEXT plain_context() {
  CONTEXT context{};
  context.ContextFlags = CONTEXT_ALL;
  context.Eip = 0x00401000;
  context.EFlags = 0x202;
  return context;
}

win32::script::Event thread_created(DWORD tid) {
  win32::script::Event event;
  event.event.dwDebugEventCode = CREATE_THREAD_DEBUG_EVENT;
  event.event.dwThreadId = tid;
  event.event.u.CreateThread.lpStartAddress = 0x00401100;
  return event;
}

win32::script::Script script(std::vector<win32::script::Event> events) {
  win32::script::Script s;
  s.program = "PROG.EXE";
  s.threads.push_back(win32::script::Thread{first_tid, plain_context(), 0});
  s.threads.push_back(win32::script::Thread{second_tid, plain_context(), 0});
  s.events = std::move(events);
  return s;
}

class Journal_Listener : public Watch_Listener {
public:
  explicit Journal_Listener(std::vector<std::string> &journal, std::string name = "l")
      : journal_(journal), name_(std::move(name)) {}
  void watch_written(Storage_Watch *w, uint32_t, Thread *t) override { note("written", w, t); }
  void watch_read(Storage_Watch *w, uint32_t, Thread *t) override { note("read", w, t); }
  void watch_executed(Storage_Watch *w, uint32_t, Thread *t) override { note("executed", w, t); }
  void watch_ended(Storage_Watch *w) override {
    journal_.push_back(name_ + " ended " + label(w));
    if (on_ended)
      on_ended(w);
  }
  void watch_changed(Storage_Watch *w, uint32_t, Thread *t) override { note("changed", w, t); }
  std::function<void(Storage_Watch *)> on_hit;
  std::function<void(Storage_Watch *)> on_ended;

private:
  static std::string label(Storage_Watch *w) {
    const auto *watch = static_cast<Watchpoint *>(w);
    char text[16];
    std::snprintf(text, sizeof text, "%X", watch->location().address().low_word());
    return text;
  }
  void note(const char *what, Storage_Watch *w, Thread *t) {
    journal_.push_back(name_ + " " + what + " " + label(w) + " on " + t->name().str());
    if (on_hit)
      on_hit(w);
  }
  std::vector<std::string> &journal_;
  std::string name_;
};

class Fixed_Condition : public Trigger_Condition {
public:
  explicit Fixed_Condition(uint32_t answer) : answer_(answer) {}
  uint32_t passes(Thread *) override {
    ++asked;
    return answer_;
  }
  uint32_t asked = 0;

private:
  uint32_t answer_;
};

class Watchpoints_Test : public ::testing::Test {
protected:
  // Both threads exist while the debuggee is held.
  void hold_with_two_threads() {
    debuggee_ = std::make_unique<Held_Debuggee>(script({thread_created(second_tid)}));
    ASSERT_NE(debuggee_->process(), nullptr);
    ASSERT_EQ(process()->threads().count(), 2u);
  }
  NT_Process *process() const { return debuggee_->process(); }
  NT_Thread *thread(DWORD tid) const { return process()->thread_by_id(tid); }
  Watchpoint_Manager *manager() const { return process()->address_space()->watchpoint_manager(); }
  Watchpoint *add(uint16_t &code, uint32_t address, uint32_t length, uint8_t kind,
                  Trigger_Condition *condition = nullptr) {
    return manager()->add(code,
                          Address_Location(process()->address_space(), Unsigned_Bits(address)),
                          length, kind, condition);
  }
  CONTEXT context(DWORD tid) { return *win32::script::thread_context(debuggee_->pid(), tid); }
  void set_status(DWORD tid, uint32_t dr6) {
    CONTEXT c = context(tid);
    c.Dr6 = dr6;
    ASSERT_TRUE(win32::script::set_thread_context(debuggee_->pid(), tid, c));
    thread(tid)->invalidate_context();
  }
  // Takes the thread's first free slots for another user of the registers.
  void occupy(DWORD tid, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t slot = 0;
      ASSERT_EQ(thread(tid)->registers().set_watch(Unsigned_Bits(0x00500000u + 16 * i), 1, 3, slot),
                0);
    }
  }

  std::unique_ptr<Held_Debuggee> debuggee_;
  std::vector<std::string> journal_;
};

TEST_F(Watchpoints_Test, KindsAndAlignmentAreCheckedFirst) {
  hold_with_two_threads();
  struct Case {
    uint32_t address;
    uint32_t length;
    uint8_t kind;
    uint16_t code;
  };
  const Case cases[] = {
      {0x1000, 4, 0, 4},  {0x1000, 4, 1, 4},  {0x1000, 4, 4, 4},
      {0x1002, 4, 2, 11}, {0x1000, 0, 2, 11}, {0x1003, 2, 3, 11},
      {0x1002, 2, 2, 0},  {0x1000, 8, 3, 0},  {0x1001, 1, 2, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.address) + "/" + std::to_string(c.length) + "/" +
                 std::to_string(c.kind));
    uint16_t code = 99;
    Watchpoint *watch = add(code, c.address, c.length, c.kind);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(watch != nullptr, c.code == 0);
    EXPECT_EQ(manager()->watchpoint_requests().count(), c.code == 0 ? 1u : 0u);
    if (watch != nullptr)
      manager()->remove(watch);
  }
  for (DWORD tid : {first_tid, second_tid})
    EXPECT_EQ(context(tid).Dr7, 0u);
}

TEST_F(Watchpoints_Test, CodesOfTheWatchKindAndLength) {
  struct Case {
    uint8_t kind;
    uint32_t length;
    uint8_t access;
    uint8_t length_code;
  };
  const Case cases[] = {{2, 1, 1, 0}, {3, 2, 3, 1}, {2, 4, 1, 3}, {0, 3, 1, 3},
                        {3, 8, 3, 3}, {1, 0, 1, 3}, {7, 5, 1, 3}};
  for (const Case &c : cases) {
    EXPECT_EQ(Debug_Register_Watch::access_code(c.kind), c.access) << int(c.kind);
    EXPECT_EQ(Debug_Register_Watch::length_code(c.length), c.length_code) << c.length;
  }
}

TEST_F(Watchpoints_Test, EachThreadKeepsItsOwnSlotForHitsAndRemoval) {
  hold_with_two_threads();
  occupy(first_tid, 2); // the first thread can only give slot 2
  uint16_t code = 99;
  Watchpoint *watch = add(code, 0x00402000, 4, 2);
  ASSERT_EQ(code, 0);
  ASSERT_NE(watch, nullptr);
  auto *planted = static_cast<Debug_Register_Watch *>(watch);
  EXPECT_EQ(planted->slot_number(thread(first_tid)), reg_DR2);
  EXPECT_EQ(planted->slot_number(thread(second_tid)), reg_DR0);
  EXPECT_EQ(context(first_tid).Dr2, 0x00402000u);
  EXPECT_EQ(context(second_tid).Dr0, 0x00402000u);
  Journal_Listener listener(journal_);
  watch->add_listener(&listener);

  set_status(first_tid, 1u << 2);
  EXPECT_EQ(manager()->collect_hits(thread(first_tid), 0), 1u);
  set_status(second_tid, 1u << 0);
  EXPECT_EQ(manager()->collect_hits(thread(second_tid), 0), 1u);
  // Slot 0 of the first thread is another user's.
  set_status(first_tid, 1u << 0);
  EXPECT_EQ(manager()->collect_hits(thread(first_tid), 0), 0u);
  EXPECT_EQ(manager()->hits().count(), 0u);
  EXPECT_EQ(journal_,
            (std::vector<std::string>{"l changed 402000 on 601", "l changed 402000 on 602"}));

  const uint32_t other_user = context(first_tid).Dr7 & 0x00FF000F;
  journal_.clear();
  manager()->remove(watch);
  EXPECT_EQ(journal_, (std::vector<std::string>{"l ended 402000"}));
  EXPECT_EQ(context(first_tid).Dr2, 0u);
  EXPECT_EQ(context(first_tid).Dr7 & 0x00FF000F, other_user);
  EXPECT_EQ(context(first_tid).Dr7 & (3u << 4), 0u);
  EXPECT_EQ(context(first_tid).Dr0, 0x00500000u);
  EXPECT_EQ(context(second_tid).Dr0, 0u);
  EXPECT_EQ(context(second_tid).Dr7, 0u);
  EXPECT_EQ(manager()->watchpoint_requests().count(), 0u);
}

TEST_F(Watchpoints_Test, AWatchNotSetOnEveryThreadIsTakenOffTheOthers) {
  for (DWORD full : {first_tid, second_tid}) {
    SCOPED_TRACE(full);
    hold_with_two_threads();
    occupy(full, 4);
    const DWORD other = full == first_tid ? second_tid : first_tid;
    uint16_t code = 99;
    EXPECT_EQ(add(code, 0x00402000, 4, 3), nullptr);
    EXPECT_EQ(code, 10);
    EXPECT_EQ(manager()->watchpoint_requests().count(), 0u);
    EXPECT_EQ(context(other).Dr7, 0u);
    for (const NT_Watch_Slot &slot : thread(other)->registers().watch_slots())
      EXPECT_EQ(slot.in_use, 0u);
    debuggee_.reset();
  }
}

TEST_F(Watchpoints_Test, ListenersHearThroughTheCallOfTheKind) {
  hold_with_two_threads();
  uint16_t code = 99;
  Watchpoint *writes = add(code, 0x00402000, 4, 2);
  Watchpoint *access = add(code, 0x00402010, 2, 3);
  ASSERT_NE(access, nullptr);
  Journal_Listener listener(journal_);
  writes->add_listener(&listener);
  access->add_listener(&listener);
  set_status(second_tid, 0x3);
  EXPECT_EQ(manager()->collect_hits(thread(second_tid), 0), 1u);
  EXPECT_EQ(journal_,
            (std::vector<std::string>{"l changed 402000 on 602", "l executed 402010 on 602"}));
  manager()->remove(writes);
  manager()->remove(access);
}

TEST_F(Watchpoints_Test, AFiredWatchWhoseConditionSaysNoIsNotTold) {
  hold_with_two_threads();
  Fixed_Condition no(0), yes(1);
  uint16_t code = 99;
  Watchpoint *held_back = add(code, 0x00402000, 4, 2, &no);
  Watchpoint *reported = add(code, 0x00402004, 4, 2, &yes);
  Journal_Listener listener(journal_);
  held_back->add_listener(&listener);
  reported->add_listener(&listener);
  set_status(first_tid, 0x1);
  EXPECT_EQ(manager()->collect_hits(thread(first_tid), 0), 0u);
  ASSERT_EQ(manager()->hits().count(), 1u);
  EXPECT_EQ(manager()->hits().at(0), held_back);
  EXPECT_EQ(no.asked, 1u);
  EXPECT_TRUE(journal_.empty());
  set_status(first_tid, 0x3);
  EXPECT_EQ(manager()->collect_hits(thread(first_tid), 0), 1u);
  EXPECT_EQ(journal_, (std::vector<std::string>{"l changed 402004 on 601"}));
  manager()->remove(held_back);
  manager()->remove(reported);
}

TEST_F(Watchpoints_Test, AListenerMayRemoveItselfOrTheWatchWhileItIsTold) {
  hold_with_two_threads();
  uint16_t code = 99;
  Watchpoint *watch = add(code, 0x00402000, 4, 2);
  Journal_Listener a(journal_, "a"), b(journal_, "b"), c(journal_, "c");
  watch->add_listener(&a);
  watch->add_listener(&b);
  watch->add_listener(&c);
  a.on_hit = [&](Storage_Watch *w) { w->remove_listener(&a); };
  set_status(first_tid, 0x1);
  EXPECT_EQ(manager()->collect_hits(thread(first_tid), 0), 1u);
  EXPECT_EQ(journal_,
            (std::vector<std::string>{"a changed 402000 on 601", "b changed 402000 on 601",
                                      "c changed 402000 on 601"}));
  // A listener that removes the watch when it hears it end finds nothing
  // left to remove.
  journal_.clear();
  b.on_ended = [&](Storage_Watch *w) {
    process()->address_space()->remove_watch(w);
    manager()->remove(static_cast<Watchpoint *>(w));
  };
  manager()->remove(watch);
  EXPECT_EQ(journal_, (std::vector<std::string>{"b ended 402000", "c ended 402000"}));
  EXPECT_EQ(manager()->watchpoint_requests().count(), 0u);
  EXPECT_EQ(context(first_tid).Dr7, 0u);
}

TEST_F(Watchpoints_Test, RemovingAWatchTheManagerDoesNotHoldChangesNothing) {
  hold_with_two_threads();
  uint16_t code = 99;
  Watchpoint *kept = add(code, 0x00402000, 4, 2);
  Journal_Listener listener(journal_);
  // Made outside the manager: it plants itself, but the manager does not
  // hold it.
  Debug_Register_Watch stranger(
      code, Address_Location(process()->address_space(), Unsigned_Bits(0x00402000u)), 4, 2,
      nullptr);
  ASSERT_EQ(code, 0);
  stranger.add_listener(&listener);
  const CONTEXT before = context(first_tid);
  manager()->remove(&stranger);
  manager()->remove(nullptr);
  const CONTEXT after = context(first_tid);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_TRUE(journal_.empty());
  ASSERT_EQ(manager()->watchpoint_requests().count(), 1u);
  EXPECT_EQ(manager()->watchpoint_requests().at(0), kept);
  for (DWORD tid : {first_tid, second_tid})
    EXPECT_EQ(stranger.clear_from_thread(thread(tid)), 0);
  manager()->remove(kept);
}

TEST_F(Watchpoints_Test, ClearRemovesEveryWatchLastFirstAndTellsEachOnce) {
  hold_with_two_threads();
  uint16_t code = 99;
  Watchpoint *first = add(code, 0x00402000, 4, 2);
  Watchpoint *second = add(code, 0x00402010, 4, 3);
  ASSERT_NE(second, nullptr);
  Journal_Listener listener(journal_);
  first->add_listener(&listener);
  second->add_listener(&listener);
  manager()->clear();
  EXPECT_EQ(journal_, (std::vector<std::string>{"l ended 402010", "l ended 402000"}));
  EXPECT_EQ(manager()->watchpoint_requests().count(), 0u);
  for (DWORD tid : {first_tid, second_tid}) {
    EXPECT_EQ(context(tid).Dr7, 0u);
    for (const NT_Watch_Slot &slot : thread(tid)->registers().watch_slots())
      EXPECT_EQ(slot.in_use, 0u);
  }
}

TEST_F(Watchpoints_Test, TheAddressSpaceSetsAndRemovesWatchesThroughItsManager) {
  hold_with_two_threads();
  Address_Space *space = process()->address_space();
  uint16_t code = 99;
  EXPECT_EQ(
      space->set_watch(code, Address_Location(space, Unsigned_Bits(0x00402001u)), 4, 2, nullptr),
      nullptr);
  EXPECT_EQ(code, 11);
  Storage_Watch *watch =
      space->set_watch(code, Address_Location(space, Unsigned_Bits(0x00402000u)), 4, 2, nullptr);
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(context(first_tid).Dr0, 0x00402000u);
  Journal_Listener listener(journal_);
  watch->add_listener(&listener);
  space->remove_watch(watch);
  EXPECT_EQ(journal_, (std::vector<std::string>{"l ended 402000"}));
  EXPECT_EQ(context(first_tid).Dr7, 0u);
  EXPECT_EQ(manager()->watchpoint_requests().count(), 0u);
}

TEST_F(Watchpoints_Test, TheEndOfTheProcessClearsItsWatches) {
  hold_with_two_threads();
  uint16_t code = 99;
  Watchpoint *watch = add(code, 0x00402000, 4, 2);
  Journal_Listener listener(journal_);
  watch->add_listener(&listener);
  debuggee_->services().os().remove_process(process(), 1);
  EXPECT_EQ(journal_, (std::vector<std::string>{"l ended 402000"}));
}

TEST_F(Watchpoints_Test, AfterTheFirstOfTwoWatchesGoesTheSecondIsFirst) {
  hold_with_two_threads();
  uint16_t code = 99;
  Watchpoint *first = add(code, 0x00402000, 4, 2);
  Watchpoint *second = add(code, 0x00402010, 4, 2);
  ASSERT_NE(second, nullptr);
  manager()->remove(first);
  ASSERT_EQ(manager()->watchpoint_requests().count(), 1u);
  EXPECT_EQ(manager()->watchpoint_requests().at(0), second);
  // Its slot stays where it was; the freed one is given next.
  EXPECT_EQ(static_cast<Debug_Register_Watch *>(second)->slot_number(thread(first_tid)), reg_DR1);
  Watchpoint *third = add(code, 0x00402020, 4, 2);
  EXPECT_EQ(static_cast<Debug_Register_Watch *>(third)->slot_number(thread(first_tid)), reg_DR0);
  EXPECT_EQ(context(first_tid).Dr0, 0x00402020u);
  manager()->clear();
}

TEST_F(Watchpoints_Test, AThreadChecksItsWatchesAndClearsItsDebugStatus) {
  hold_with_two_threads();
  uint16_t code = 99;
  Watchpoint *watch = add(code, 0x00402000, 4, 2);
  Journal_Listener listener(journal_);
  watch->add_listener(&listener);
  set_status(second_tid, 0x1);
  EXPECT_EQ(thread(first_tid)->check_watchpoints(0), 0u);
  EXPECT_EQ(thread(second_tid)->check_watchpoints(0), 1u);
  EXPECT_EQ(journal_, (std::vector<std::string>{"l changed 402000 on 602"}));
  EXPECT_EQ(thread(second_tid)->watch_triggered(), 1u);
  thread(second_tid)->clear_debug_status();
  EXPECT_EQ(context(second_tid).Dr6, 0u);
  EXPECT_EQ(thread(second_tid)->check_watchpoints(0), 0u);
  manager()->remove(watch);
}

} // namespace
