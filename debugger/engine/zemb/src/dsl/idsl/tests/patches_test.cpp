// Code patches, the patch manager, breakpoint triggers and module-load
// watches over a debuggee of the scripted back end; sections and modules
// over images written by the fixture builder.
#include "held_debuggee.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/unsigned_bits.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/code_patch.hpp"
#include "idsl/cul_object.hpp"
#include "idsl/debuggee_triggers.hpp"
#include "idsl/module.hpp"
#include "idsl/module_load_watch_list.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/section.hpp"
#include "idsl/thread.hpp"
#include "images/pe_image_file.hpp"
#include "nt/nt_process.hpp"
#include "pefix.hpp"
#include "transport/request_queue.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Base of the single scripted code page. It is a multiple of 4096, so offsets 0 to 0xFFF from it
// lie in one page. The first 13 bytes are real instructions for the breakpoint-placement test; the
// other tests work at 0x100 and beyond, in the pattern.
constexpr uint32_t code = 0x401000;

// The code at CODE; the rest of the page is a byte pattern.
const std::vector<uint8_t> code_bytes = {
    0x55,                         // 401000 push ebp
    0x89, 0xE5,                   // 401001 mov ebp, esp
    0x8E, 0xD0,                   // 401003 mov ss, ax
    0x17,                         // 401005 pop ss
    0x90,                         // 401006 nop
    0xA9, 0x01, 0x00, 0x00, 0x00, // 401007 test eax, 1
    0x90,                         // 40100C nop
};

// Gives the byte the debuggee had before any patch, which the tests compare memory with. Offset 1
// gives 0x89 from the table, offset 0x100 gives 256 * 7 + 3 = 0x703, cut to 0x03. Offsets ending
// in 0xAF give 0xCC themselves, so a patch planted there could not be told from the original byte.
uint8_t original(uint32_t address) {
  // The subtraction is unsigned: an address below the base wraps to a huge offset and falls
  // through to the pattern instead of indexing the table.
  const uint32_t offset = address - code;
  return offset < code_bytes.size() ? code_bytes[offset] : uint8_t(offset * 7 + 3);
}

std::vector<uint8_t> originals(uint32_t address, uint32_t count) {
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < count; ++i)
    bytes.push_back(original(address + i));
  return bytes;
}

// Builds the scripted process for the patch tests: threads 601 and 602 in one code page, with
// their pcs 0x10 apart.
win32::script::Script two_threads() {
  win32::script::Script script;
  script.program = "PROG.EXE";
  script.threads = {{601}, {602}};
  for (size_t i = 0; i < 2; ++i) {
    // The selector put in SegCs has to match the one described further down, so that the thread's
    // code segment can be looked up.
    script.threads[i].context.SegCs = 0x1B;
    script.threads[i].context.Eip = code + uint32_t(i) * 0x10;
  }
  // The second thread has to be announced by an event of its own; SetUp then insists on finding
  // two threads.
  win32::script::Event second;
  second.event.dwDebugEventCode = CREATE_THREAD_DEBUG_EVENT;
  second.event.dwThreadId = 602;
  script.events.push_back(second);
  // A flat code selector.
  script.selectors.push_back({0x1B, LDT_ENTRY{0xFFFF, 0, {{0, 0xFB, 0xCF, 0}}}});
  // The whole page is filled from original(), so any address in it can be checked against that
  // function without keeping a copy.
  win32::script::Page page;
  page.address = code;
  for (uint32_t i = 0; i < 4096; ++i)
    page.bytes[i] = original(code + i);
  script.pages.push_back(page);
  return script;
}

// Hears a trigger; may do something from within trigger_fired.
struct Listener : Trigger_Listener {
  void trigger_deleted(Debuggee_Trigger *) override { ++deleted; }
  // The counts and the thread are recorded before the callback runs, so they hold even when the
  // callback removes this listener from the trigger. The check is needed because calling an empty
  // std::function throws.
  void trigger_fired(Debuggee_Trigger *trigger, Thread *thread) override {
    ++fired;
    last_thread = thread;
    if (on_fire)
      on_fire(trigger);
  }
  int deleted = 0;
  int fired = 0;
  // Stays null until a trigger fires, so a test can also use it to show that a refused trigger
  // told nobody.
  Thread *last_thread = nullptr;
  std::function<void(Debuggee_Trigger *)> on_fire;
};

// A condition that is also an engine object, which can be used up.
struct Counted_Condition : CUL_Object, Trigger_Condition {
  // Answers with whatever the test has set and counts the question, which shows whether a trigger
  // got as far as its condition at all.
  uint32_t passes(Thread *) override {
    ++asked;
    return pass;
  }
  uint32_t is_finished() const override { return finished; }
  uint32_t pass = 1;
  // Independent of pass: a condition can still let its trigger fire at a stop and be used up at
  // that same stop.
  uint32_t finished = 0;
  int asked = 0;
};

// Gives each test a fresh scripted debuggee and two views of its memory. memory() asks the script
// directly and sees planted 0xCC bytes; read() goes through the address space, which shows the
// debuggee's own bytes. Mixing up the two would make a patch test prove nothing.
class Patches : public ::testing::Test {
protected:
  void SetUp() override {
    debuggee_ = std::make_unique<Held_Debuggee>(two_threads(), true);
    ASSERT_NE(process(), nullptr);
    ASSERT_EQ(process()->threads().count(), 2u);
  }
  // Runs after the test body has ended, when listeners and conditions on its stack are gone. A
  // test therefore has to remove the triggers that point to such objects before it returns.
  void TearDown() override { debuggee_.reset(); }

  NT_Process *process() { return debuggee_->process(); }
  Address_Space *space() { return process()->address_space(); }
  Patch_Manager &manager() { return *process()->patch_manager(); }
  Thread *thread(uint32_t index) { return process()->threads().at(index); }
  // value() throws when the script has no such memory, so an unreadable address fails the test
  // rather than yielding a made-up byte.
  uint8_t memory(uint32_t address) {
    return win32::script::memory(debuggee_->pid(), address, 1).value().at(0);
  }
  std::vector<uint8_t> memory(uint32_t address, uint32_t count) {
    return win32::script::memory(debuggee_->pid(), address, count).value();
  }
  // A short read is reported by the expectation, but the bytes that did arrive are still returned,
  // since a function with a result cannot use ASSERT.
  std::vector<uint8_t> read(uint32_t address, uint32_t count) {
    CUL_Buffer buffer;
    EXPECT_EQ(space()->read(buffer, Unsigned_Bits(address), count), count);
    return std::vector<uint8_t>(buffer.bytes(), buffer.bytes() + buffer.length());
  }
  // Tests take this count before and after a step to prove that the step wrote nothing; comparing
  // bytes would miss a write of the same value.
  size_t writes() { return logged("WriteProcessMemory").size(); }
  // The thread stands at the address and stops there.
  void stop_at(Thread *stopped, uint32_t address, uint32_t single_step = 0) {
    // The pc goes first: note_stop is handed just the thread and the single-step flag, so the
    // place of the stop has to come from the thread itself.
    stopped->set_pc(Unsigned_Bits(address));
    manager().note_stop(stopped, single_step);
  }

  std::unique_ptr<Held_Debuggee> debuggee_;
};

// A breakpoint and a return stop at one address share one patch. Both removal orders are run, to
// show that 0xCC stays while either user is left and that the original byte returns with the
// second removal, whichever kind that is.
TEST_F(Patches, OnePatchServesEveryUserAndGoesWithTheLast) {
  const uint32_t at = code + 0x100;
  for (bool trigger_first : {true, false}) {
    SCOPED_TRACE(trigger_first ? "trigger goes first" : "return stop goes first");
    // Made anew in each round, so the final count of one deletion belongs to that round's trigger
    // alone.
    Listener listener;
    Patch_Trigger *trigger = manager().plant_trigger(Unsigned_Bits(at), nullptr);
    ASSERT_NE(trigger, nullptr);
    trigger->add_listener(&listener);
    // The second user joins the existing patch: the count stays 1 and the trigger's patch is the
    // one find() gives.
    manager().add_patch(Patch_Manager::call_return, Unsigned_Bits(at));
    ASSERT_EQ(manager().patches().count(), 1u);
    EXPECT_EQ(trigger->patch(), manager().find(Unsigned_Bits(at)));
    EXPECT_EQ(trigger->location()->address(), Unsigned_Bits(at));
    EXPECT_EQ(memory(at), 0xCC);
    EXPECT_EQ(manager().is_patched(Unsigned_Bits(at)), 1u);
    EXPECT_EQ(manager().has_call_return_stops(), 1u);

    // The breakpoint goes through the address space, the return stop through drop_transient with
    // argument 1; with 0 the return stop would survive.
    if (trigger_first)
      space()->remove_patch_trigger(trigger);
    else
      manager().drop_transient(1);
    EXPECT_EQ(memory(at), 0xCC) << "one user is left";
    EXPECT_EQ(manager().patches().count(), 1u);
    if (trigger_first)
      manager().drop_transient(1);
    else
      space()->remove_patch_trigger(trigger);
    EXPECT_EQ(memory(at), original(at));
    EXPECT_EQ(manager().patches().count(), 0u);
    EXPECT_EQ(manager().is_patched(Unsigned_Bits(at)), 0u);
    EXPECT_EQ(manager().has_call_return_stops(), 0u);
    EXPECT_EQ(listener.deleted, 1);
  }
}

// drop_transient(0) clears exit, in-range, control and halt stops and keeps return stops; argument
// 1 takes those too. Five patches therefore shrink to one and then to none.
TEST_F(Patches, TransientStopsGoButCallReturnStopsStayUnlessAsked) {
  // The category is added to exit_at, so each of the four kinds gets a patch of its own: 0x210 for
  // halt, 0x212 to 0x214 for exit, in-range and control. Sharing an address would make the count
  // of five wrong.
  const uint32_t call_return_at = code + 0x200, exit_at = code + 0x210;
  for (uint8_t category :
       {Patch_Manager::exit, Patch_Manager::in_range, Patch_Manager::control, Patch_Manager::halt})
    manager().add_patch(category, Unsigned_Bits(exit_at + category));
  manager().add_patch(Patch_Manager::call_return, Unsigned_Bits(call_return_at));
  // A number outside the known categories is ignored: no patch is made, and kind_list has no list
  // to give for it.
  manager().add_patch(7, Unsigned_Bits(code + 0x300));
  EXPECT_EQ(manager().patches().count(), 5u) << "category 7 plants nothing";
  EXPECT_EQ(manager().kind_list(7), nullptr);
  manager().drop_transient(0);
  EXPECT_EQ(manager().patches().count(), 1u);
  // Category 1 is skipped because nothing was planted at exit_at + 1; the return stop has its own
  // address and is checked separately.
  for (uint8_t category = 0; category <= 4; ++category) {
    if (category == Patch_Manager::call_return)
      continue;
    EXPECT_EQ(memory(exit_at + category), original(exit_at + category)) << int(category);
  }
  EXPECT_EQ(memory(call_return_at), 0xCC);
  manager().drop_transient(1);
  EXPECT_EQ(manager().patches().count(), 0u);
  EXPECT_EQ(memory(call_return_at), original(call_return_at));
}

// Reads through the address space replace patch bytes with the saved ones wherever a patch falls
// in the range, while read_raw shows what is really in memory.
TEST_F(Patches, ReadsShowTheDebuggeesOwnBytes) {
  // The patches lie 8 bytes apart, so a 16-byte read can take in both. Starting at at - 5 it meets
  // them at offsets 5 and 13.
  const uint32_t at = code + 0x100, second = code + 0x108;
  manager().add_patch(Patch_Manager::exit, Unsigned_Bits(at));
  manager().add_patch(Patch_Manager::exit, Unsigned_Bits(second));
  ASSERT_EQ(memory(at), 0xCC);
  struct Case {
    const char *name;
    uint32_t start, count;
  };
  // The short rows check the edges: 4 bytes from at - 4 end at at - 1, and 4 bytes from at + 1
  // begin just past the patch, so neither contains a patched byte.
  const Case cases[] = {
      {"16 bytes, the patch at offset 5", at - 5, 16},
      {"16 bytes, the patch at offset 6", at - 6, 16},
      {"16 bytes over both patches", at - 2, 16},
      {"ends at the patch's start", at - 4, 4},
      {"starts after the patch", at + 1, 4},
      {"the patch alone", at, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.start, c.count), originals(c.start, c.count));
  }
  // Shows that the clean result above came from substitution and not from patches that had gone
  // missing: offset 5 is the first patch, offset 13 the second.
  CUL_Buffer raw;
  space()->read_raw(raw, Unsigned_Bits(at - 5), 16);
  EXPECT_EQ(raw.bytes()[5], 0xCC) << "the patch is in memory";
  EXPECT_EQ(raw.bytes()[13], 0xCC);
}

// A write that covers a patch must not wipe out the 0xCC. The byte meant for that address goes
// into the patch's saved bytes and reaches memory when the patch is removed.
TEST_F(Patches, AWriteOverAPatchChangesItsSavedBytesAndKeepsItInMemory) {
  const uint32_t at = code + 0x100;
  const uint8_t written[] = {0xA1, 0xA2, 0xA3, 0xA4};
  struct Case {
    const char *name;
    uint32_t start;
    std::optional<uint8_t> saved; // none: the saved byte stays the original
  };
  // Starting at at - 2, the third byte written, 0xA3, falls on the patch; starting at at, it is
  // the first, 0xA1. The last two rows touch only neighbouring bytes, so the saved byte remains
  // the original.
  const Case cases[] = {
      {"from 2 bytes before", at - 2, 0xA3},
      {"from the patch", at, 0xA1},
      {"ending at the patch", at - 4, std::nullopt},
      {"after the patch", at + 1, std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    manager().add_patch(Patch_Manager::control, Unsigned_Bits(at));
    EXPECT_EQ(space()->write(CUL_Buffer(written, 4), Unsigned_Bits(c.start), 4, 0), 4u);
    const Code_Patch *patch = manager().find(Unsigned_Bits(at));
    ASSERT_NE(patch, nullptr);
    const uint8_t saved = c.saved.value_or(original(at));
    EXPECT_EQ(patch->saved_bytes().bytes()[0], saved);
    EXPECT_EQ(memory(at), 0xCC);
    std::vector<uint8_t> expected = originals(c.start, 4);
    for (uint32_t i = 0; i < 4; ++i)
      expected[i] = written[i];
    // The reader gets back exactly what was written, although memory still holds 0xCC at the
    // patch.
    EXPECT_EQ(read(c.start, 4), expected);
    // Removing the control stop puts the saved byte into memory, which proves that the written
    // value was kept and not the one from before the write.
    manager().drop_transient(0);
    EXPECT_EQ(memory(at), saved);
    // Undoes the write for the next row; otherwise 0xA1 from the second row would still stand
    // where the third expects the original 0x03. No patch is planted at this point, so the raw
    // write cannot overwrite one.
    const uint8_t put_back[] = {original(c.start), original(c.start + 1), original(c.start + 2),
                                original(c.start + 3)};
    space()->write_raw(CUL_Buffer(put_back, 4), Unsigned_Bits(c.start), 4);
  }
}

// One patch at a time is lifted: its own byte is back in memory, but it stays registered, so
// find() still returns it. Lifting at another address first puts the earlier patch back, even when
// the new address has no patch.
TEST_F(Patches, LiftingTwiceAtOneAddressChangesNothingTheSecondTime) {
  const uint32_t first = code + 0x100, second = code + 0x120;
  manager().add_patch(Patch_Manager::exit, Unsigned_Bits(first));
  manager().add_patch(Patch_Manager::exit, Unsigned_Bits(second));
  manager().lift_at(Unsigned_Bits(first));
  EXPECT_EQ(memory(first), original(first));
  EXPECT_EQ(manager().lifted(), manager().find(Unsigned_Bits(first)));
  // Counted after the first lift, so equality below means that the repeated lift made no write at
  // all.
  const size_t before = writes();
  manager().lift_at(Unsigned_Bits(first));
  EXPECT_EQ(writes(), before);
  EXPECT_EQ(memory(first), original(first));
  EXPECT_EQ(manager().lifted(), manager().find(Unsigned_Bits(first)));
  // Lifting elsewhere puts the first back.
  manager().lift_at(Unsigned_Bits(second));
  EXPECT_EQ(memory(first), 0xCC);
  EXPECT_EQ(memory(second), original(second));
  // Where there is no patch nothing is lifted, and the last one goes back.
  manager().lift_at(Unsigned_Bits(code + 0x140));
  EXPECT_EQ(manager().lifted(), nullptr);
  EXPECT_EQ(memory(second), 0xCC);
}

// Checks how note_stop turns the users of a patch, the stepping thread and the stopping thread
// into one stop kind. Whatever the verdict, the patch under the thread is out of memory
// afterwards, so the real instruction can run.
TEST_F(Patches, AStopTellsWhatTheThreadRanInto) {
  const uint32_t at = code + 0x100;
  enum class Trigger { none, plain, refusing };
  struct Case {
    const char *name;
    int stepping; // index of the stepping thread, -1: none
    int stopped;  // index of the thread that stops
    std::vector<uint8_t> users;
    Trigger trigger;
    // 0 is both the halt category and the answer when no user claims the stop, so at_patch is
    // checked as well to show that the thread did run into a patch.
    uint8_t stop_kind;
    // Kept apart from the stop kind: a breakpoint beside a return stop gives kind 5, and yet the
    // return stop still counts as hit.
    uint32_t call_return_hit;
    bool call_return_left; // a call-return stop is still planted afterwards
  };
  // Exit and in-range stops together give 3 in either planting order. A return stop counts just
  // for the stepping thread: with A stepping, A's hit gives kind 1 and uses the stop up, while B's
  // hit gives 0 and leaves it planted. A breakpoint fires for B as well.
  const Case cases[] = {
      {"exit and in-range stops", 0, 0, {2, 3}, Trigger::none, 3, 0, false},
      {"in-range and exit stops", 0, 0, {3, 2}, Trigger::none, 3, 0, false},
      {"a return stop of thread A hit by A", 0, 0, {1}, Trigger::none, 1, 1, false},
      {"a return stop of thread A hit by B", 0, 1, {1}, Trigger::none, 0, 0, true},
      {"a control stop for any thread", -1, 1, {4}, Trigger::none, 4, 0, false},
      {"a halt stop", 0, 0, {0}, Trigger::none, 0, 0, false},
      {"a breakpoint, whoever steps", 0, 1, {}, Trigger::plain, 5, 0, false},
      {"a breakpoint beside a return stop", 0, 0, {1}, Trigger::plain, 5, 1, false},
      {"a breakpoint whose condition refuses", 0, 0, {}, Trigger::refusing, 0, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Condition and listener belong to one row. The trigger planted below refers to them, so it
    // has to be removed before the row ends.
    Counted_Condition refusing;
    refusing.pass = 0;
    Listener listener;
    Patch_Trigger *trigger = nullptr;
    if (c.trigger != Trigger::none) {
      trigger = manager().plant_trigger(Unsigned_Bits(at),
                                        c.trigger == Trigger::refusing ? &refusing : nullptr);
      trigger->add_listener(&listener);
    }
    for (uint8_t category : c.users)
      manager().add_patch(category, Unsigned_Bits(at));
    // Set after planting and before the stop: add_patch takes no thread, and the return stop is
    // matched with the thread that is stepping when the stop comes. An index of -1 becomes null,
    // meaning that nobody steps.
    manager().set_stepping_thread(c.stepping < 0 ? nullptr : thread(uint32_t(c.stepping)));
    stop_at(thread(uint32_t(c.stopped)), at);

    EXPECT_EQ(manager().at_patch(), 1u);
    EXPECT_EQ(manager().stop_kind(), c.stop_kind);
    EXPECT_EQ(manager().call_return_hit(), c.call_return_hit);
    EXPECT_EQ(manager().has_call_return_stops(), c.call_return_left ? 1u : 0u);
    // A refusing condition leaves the listener untold and its last_thread null, although the
    // thread did reach the patch.
    EXPECT_EQ(listener.fired, c.trigger == Trigger::plain ? 1 : 0);
    EXPECT_EQ(listener.last_thread,
              c.trigger == Trigger::plain ? thread(uint32_t(c.stopped)) : nullptr);
    // The thread stands on it: the real byte is in memory.
    EXPECT_EQ(memory(at), original(at));

    // drop_transient does not take breakpoints away, so the trigger needs its own removal;
    // together the two calls leave no patch for the next row.
    if (trigger != nullptr)
      manager().remove_trigger(trigger);
    manager().drop_transient(1);
    manager().set_stepping_thread(nullptr);
    EXPECT_EQ(manager().patches().count(), 0u);
    EXPECT_EQ(memory(at), original(at));
  }
}

// Covers stops that no patch caused. An ordinary stop elsewhere reports nothing, whereas the end
// of a single step is reported as the manager's own stop even though no patch lies at that
// address.
TEST_F(Patches, AStopAwayFromAnyPatchOrAtTheEndOfASingleStep) {
  const uint32_t at = code + 0x100;
  manager().add_patch(Patch_Manager::exit, Unsigned_Bits(at));
  manager().lift_at(Unsigned_Bits(at));
  // A plain stop elsewhere puts the lifted patch back.
  stop_at(thread(0), code + 0x180);
  EXPECT_EQ(manager().at_patch(), 0u);
  EXPECT_EQ(manager().stop_kind(), 0u);
  EXPECT_EQ(memory(at), 0xCC);
  EXPECT_EQ(manager().lifted(), nullptr);
  // The end of a single step is the manager's own stop, of the step's kind.
  manager().set_step_category(Patch_Manager::in_range);
  stop_at(thread(0), code + 0x181, 1);
  EXPECT_EQ(manager().at_patch(), 1u);
  EXPECT_EQ(manager().stop_kind(), Patch_Manager::in_range);
  // The step category serves for one stop: in_range went in, came out as the stop kind, and is 0
  // again afterwards.
  EXPECT_EQ(manager().step_category(), 0u);
  // A thread whose pc stays on the lifted patch leaves it lifted.
  manager().lift_at(Unsigned_Bits(at));
  stop_at(thread(0), at, 1);
  EXPECT_EQ(memory(at), original(at));
}

// A trigger whose condition is finished still fires at that stop, then is deleted together with
// its patch. The other trigger, whose condition is not finished, stays planted.
TEST_F(Patches, UsedUpTriggersGoAtTheStop) {
  const uint32_t at = code + 0x100, other = code + 0x140;
  Counted_Condition used_up, lasting;
  Listener listener_used, listener_lasting;
  manager().plant_trigger(Unsigned_Bits(at), &used_up)->add_listener(&listener_used);
  manager().plant_trigger(Unsigned_Bits(other), &lasting)->add_listener(&listener_lasting);
  // Set after planting, so the trigger starts as a normal one and is first found used up at the
  // stop.
  used_up.finished = 1;
  stop_at(thread(0), at);
  EXPECT_EQ(listener_used.fired, 1);
  EXPECT_EQ(listener_used.deleted, 1);
  EXPECT_EQ(listener_lasting.deleted, 0);
  EXPECT_EQ(manager().triggers().count(), 1u);
  EXPECT_EQ(manager().find(Unsigned_Bits(at)), nullptr);
  // The patch was lifted for the stop and then deleted with its last user, so the manager must
  // also forget it as the lifted one, or it would keep a pointer to a deleted patch.
  EXPECT_EQ(manager().lifted(), nullptr);
  EXPECT_EQ(memory(at), original(at));
  EXPECT_EQ(memory(other), 0xCC);
  // Removed by hand because its condition and listener are locals of this test and end before the
  // debuggee does.
  manager().remove_trigger(manager().triggers().at(0));
  EXPECT_EQ(listener_lasting.deleted, 1);
}

// A breakpoint asked for at an unsuitable instruction moves forward, and the trigger's location
// gives the address really used. The expected addresses follow from the instruction lengths in
// code_bytes, so changing those bytes changes this table.
TEST_F(Patches, BreakpointsGoToTheFirstInstructionThatAllowsAStop) {
  struct Case {
    uint32_t asked, planted;
  };
  // From offset 3, mov ss is 2 bytes long and leads to pop ss at 5, which is passed over too, so
  // the patch lands on the nop at 6. The 5-byte test at 7 leads to 0x0C.
  const Case cases[] = {
      {code, code},            // push ebp
      {code + 3, code + 6},    // mov ss, then pop ss
      {code + 5, code + 6},    // pop ss
      {code + 7, code + 0x0C}, // test eax, imm32
      {code + 0x0C, code + 0x0C},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.asked);
    Patch_Trigger *trigger = manager().plant_trigger(Unsigned_Bits(c.asked), nullptr);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->location()->address(), Unsigned_Bits(c.planted));
    EXPECT_EQ(memory(c.planted), 0xCC);
    manager().remove_trigger(trigger);
    EXPECT_EQ(memory(c.planted), original(c.planted));
  }
}

// Taking the patches out with a null argument restores the process's own memory and switches the
// manager off. Later calls still keep their records but write nothing.
TEST_F(Patches, AfterRemoveAllFromMemoryNothingIsInsertedAgain) {
  const uint32_t at = code + 0x100, later = code + 0x120;
  manager().add_patch(Patch_Manager::exit, Unsigned_Bits(at));
  manager().remove_all_from_memory(nullptr);
  EXPECT_EQ(memory(at), original(at));
  EXPECT_EQ(manager().enabled(), 0u);
  // Taken once the patches are out. The calls that follow would otherwise insert a patch, lift one
  // or put one back, and each of those would add a write.
  const size_t before = writes();
  manager().add_patch(Patch_Manager::exit, Unsigned_Bits(later));
  Patch_Trigger *trigger = manager().plant_trigger(Unsigned_Bits(later + 4), nullptr);
  manager().lift_at(Unsigned_Bits(later));
  manager().lift_at(Unsigned_Bits(at));
  stop_at(thread(0), code + 0x180);
  EXPECT_EQ(writes(), before) << "nothing written";
  EXPECT_EQ(memory(later), original(later));
  // Being registered and being in memory are separate states: find() gives the patch, is_patched()
  // denies that it is in place.
  EXPECT_EQ(manager().is_patched(Unsigned_Bits(later)), 0u);
  EXPECT_NE(manager().find(Unsigned_Bits(later)), nullptr) << "made, not inserted";
  manager().remove_trigger(trigger);
}

// An address space over a byte map with two-byte patches.
class Map_Space : public Address_Space {
public:
  // Fills 0 to 0x1FF with the low byte of the address, so the expected bytes can be worked out
  // from the address: 0x100 holds 0x00 and 0x110 holds 0x10. The argument is the patch to plant,
  // which may be longer than one byte.
  explicit Map_Space(const CUL_Buffer &patch)
      : Address_Space(nullptr, IString("map"), patch, nullptr) {
    for (uint32_t i = 0; i < 0x200; ++i)
      memory[i] = uint8_t(i);
  }
  Watchpoint_Manager *watchpoint_manager() override { return nullptr; }
  Unsigned_Bits &os_page_size(Unsigned_Bits &out) override { return out = Unsigned_Bits(4096u); }
  // Stops at the first address missing from the map and returns the shorter count, with the buffer
  // cut to match. A read of 4 bytes from 0x1FE gives 2 in a freshly built space.
  uint32_t read_raw(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) override {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < length && memory.count(address.low_word() + i) != 0; ++i)
      bytes.push_back(memory[address.low_word() + i]);
    buffer = CUL_Buffer(bytes.data(), uint32_t(bytes.size()));
    return uint32_t(bytes.size());
  }
  // Accepts any address, adding it to the map if needed, and reports the full length. The buffer
  // must hold at least that many bytes.
  uint32_t write_raw(const CUL_Buffer &buffer, const Unsigned_Bits &address,
                     uint32_t length) override {
    for (uint32_t i = 0; i < length; ++i)
      memory[address.low_word() + i] = buffer.bytes()[i];
    return length;
  }
  // Looks at the map directly, past any patch handling. Indexing adds a missing address with value
  // 0, so callers keep to addresses that are already filled.
  std::vector<uint8_t> at(uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < count; ++i)
      bytes.push_back(memory[address + i]);
    return bytes;
  }
  std::map<uint32_t, uint8_t> memory;
};

// Both bytes differ from the 0x00 and 0x01 found at 0x100, where the tests plant them, and from
// each other, so a half-replaced patch shows up.
const uint8_t two_byte_patch[] = {0xF1, 0xF2};

// With a two-byte patch a read may cut it in half. The ranges cover either half, both, neither and
// a wide span; from 0xFF, 2 bytes must give 0xFF and 0x00.
TEST(Code_Patch_Overlap, ReadsOverTwoBytePatchesSeeOnlyTheirOwnBytes) {
  Map_Space space{CUL_Buffer(two_byte_patch, 2)};
  space.patch_manager()->add_patch(Patch_Manager::exit, Unsigned_Bits(0x100u));
  ASSERT_EQ(space.at(0x100, 2), (std::vector<uint8_t>{0xF1, 0xF2}));
  struct Case {
    uint32_t start, count;
  };
  for (const Case &c : {Case{0xFE, 2}, Case{0xFF, 2}, Case{0xFF, 1}, Case{0x101, 4}, Case{0x100, 2},
                        Case{0x100, 1}, Case{0x102, 2}, Case{0xF0, 32}}) {
    SCOPED_TRACE(c.start);
    CUL_Buffer buffer;
    space.read(buffer, Unsigned_Bits(c.start), c.count);
    std::vector<uint8_t> expected;
    for (uint32_t i = 0; i < c.count; ++i)
      expected.push_back(uint8_t(c.start + i));
    EXPECT_EQ(std::vector<uint8_t>(buffer.bytes(), buffer.bytes() + buffer.length()), expected);
  }
}

// Just the part of a write that overlaps the patch changes the saved bytes. Writing A0 A1 from
// 0xFF puts A1 on 0x100, so the saved bytes become A1 01, with the second one left as it was.
TEST(Code_Patch_Overlap, WritesOverTwoBytePatchesBecomeTheirSavedBytes) {
  struct Case {
    const char *name;
    uint32_t start;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> saved;
  };
  const Case cases[] = {
      {"covers the first byte", 0xFF, {0xA0, 0xA1}, {0xA1, 0x01}},
      {"covers the second byte", 0x101, {0xA0, 0xA1, 0xA2}, {0x00, 0xA0}},
      {"covers both", 0xFE, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4}, {0xA2, 0xA3}},
      {"ends at the patch", 0xFD, {0xA0, 0xA1, 0xA2}, {0x00, 0x01}},
      {"starts after it", 0x102, {0xA0}, {0x00, 0x01}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new space for each row, so nothing written by one row has to be undone for the next.
    Map_Space space{CUL_Buffer(two_byte_patch, 2)};
    space.patch_manager()->add_patch(Patch_Manager::exit, Unsigned_Bits(0x100u));
    space.write(CUL_Buffer(c.bytes.data(), uint32_t(c.bytes.size())), Unsigned_Bits(c.start),
                uint32_t(c.bytes.size()), 0);
    const Code_Patch *patch = space.patch_manager()->find(Unsigned_Bits(0x100u));
    EXPECT_EQ(std::vector<uint8_t>(patch->saved_bytes().bytes(), patch->saved_bytes().bytes() + 2),
              c.saved);
    EXPECT_EQ(space.at(0x100, 2), (std::vector<uint8_t>{0xF1, 0xF2}));
    space.patch_manager()->drop_transient(0);
    // Once the patch is gone, memory shows the merged saved bytes, so the rest of the write and
    // the old bytes fit together.
    EXPECT_EQ(space.at(0x100, 2), c.saved);
  }
}

// Given another space, remove_all_from_memory writes the saved bytes there and leaves its own
// space alone: the patch stays in place and the manager stays enabled, unlike with a null
// argument.
TEST(Code_Patch_Overlap, SavedBytesGoIntoAnotherSpaceWhileTheOwnStaysPatched) {
  Map_Space space{CUL_Buffer(two_byte_patch, 2)}, copy{CUL_Buffer(two_byte_patch, 2)};
  // Both spaces start with 0x00 and 0x01 here, so without this change the check on the copy would
  // pass even if nothing had been written to it.
  copy.memory[0x100] = copy.memory[0x101] = 0xEE;
  space.patch_manager()->add_patch(Patch_Manager::exit, Unsigned_Bits(0x100u));
  space.patch_manager()->remove_all_from_memory(&copy);
  EXPECT_EQ(copy.at(0x100, 2), (std::vector<uint8_t>{0x00, 0x01}));
  EXPECT_EQ(space.at(0x100, 2), (std::vector<uint8_t>{0xF1, 0xF2}));
  EXPECT_EQ(space.patch_manager()->enabled(), 1u);
  EXPECT_EQ(space.patch_manager()->is_patched(Unsigned_Bits(0x100u)), 1u);
}

TEST(Code_Patch_Overlap, TheManagerGoesWithoutWritingAndTellsTheListeners) {
  // Declared outside the block so that it outlives the space and can still be told when the
  // trigger goes.
  Listener listener;
  {
    Map_Space space{CUL_Buffer(two_byte_patch, 2)};
    // A breakpoint and a return stop are left planted on purpose. Map_Space's map is destroyed
    // before its base class part, so clearing up there can no longer use write_raw to restore
    // bytes.
    space.plant_trigger(Unsigned_Bits(0x100u), nullptr)->add_listener(&listener);
    space.patch_manager()->add_patch(Patch_Manager::call_return, Unsigned_Bits(0x110u));
  }
  EXPECT_EQ(listener.deleted, 1);
}

// Triggers and module-load watches.

class Load_Watches : public ::testing::Test {
protected:
  // names_ is declared before watches_, which keeps a pointer to it; members are destroyed in
  // reverse, so the watch list goes first. For the same reason modules_ follows files_, whose
  // images the modules refer to.
  Load_Watches() : names_(nullptr, IString()), watches_(&names_) {}
  // Clears what a test left behind. Listeners on the test's stack no longer exist here, so tests
  // that add them delete their triggers themselves.
  ~Load_Watches() override { watches_.delete_all(); }
  // The fixture keeps both the image file and the module, so the returned pointer stays good until
  // the fixture ends.
  Module *module(const std::string &path) {
    files_.push_back(std::make_unique<Image_File>(IString(path), IString(), &names_, nullptr));
    modules_.push_back(std::make_unique<Module>(nullptr, files_.back().get(), 0, 0x10000000));
    return modules_.back().get();
  }
  // Writes each fired trigger as name and place in the watch list, as in MYLIB.DLL#1, because the
  // name alone cannot tell apart two triggers on one module.
  std::vector<std::string> fired(const CUL_Pointer_List<Module_Load_Trigger> &list) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list.count(); ++i)
      names.push_back(list.at(i)->name().str() + "#" + std::to_string(index_of(list.at(i))));
    return names;
  }
  uint32_t index_of(Module_Load_Trigger *trigger) {
    for (uint32_t i = 0; i < watches_.triggers().count(); ++i)
      if (watches_.triggers().at(i) == trigger)
        return i;
    // A marker that matches no expected text, so a trigger that is not in the list makes the
    // comparison fail.
    return 99;
  }

  Win32_OS_Services names_;
  Module_Load_Watch_List watches_;
  std::vector<std::unique_ptr<Image_File>> files_;
  std::vector<std::unique_ptr<Module>> modules_;
};

// The name made from a module's path, MYLIB.DLL for C:\BIN\mylib.dll, is matched exactly, so the
// trigger added as mylib.dll stays silent. Matching triggers fire in list order, once for each
// matching module.
TEST_F(Load_Watches, EveryTriggerOfTheCanonicalNameFiresOncePerModule) {
  Counted_Condition refusing;
  refusing.pass = 0;
  // Sized at once and not grown later, so the addresses handed to the triggers stay valid.
  std::vector<Listener> listeners(5);
  const char *names[] = {"MYLIB.DLL", "MYLIB.DLL", "mylib.dll", "OTHER.DLL", "MYLIB.DLL"};
  for (int i = 0; i < 5; ++i)
    watches_.add(IString(names[i]), i == 4 ? &refusing : nullptr)->add_listener(&listeners[i]);
  CUL_Pointer_List<Module> loaded;
  loaded.append(module("C:\\BIN\\mylib.dll"));
  loaded.append(module("D:\\APP\\PROG.EXE"));
  Thread *thread = reinterpret_cast<Thread *>(uintptr_t(0x1234));
  EXPECT_EQ(fired(watches_.fire_for(loaded, thread)),
            (std::vector<std::string>{"MYLIB.DLL#0", "MYLIB.DLL#1"}));
  const int expected[] = {1, 1, 0, 0, 0};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(listeners[i].fired, expected[i]) << i;
  EXPECT_EQ(listeners[0].last_thread, thread);
  // Asked once although two modules were loaded: PROG.EXE fails on the name, so the condition is
  // not consulted for it.
  EXPECT_EQ(refusing.asked, 1);

  // Two modules of the name in one load: each fires it; the list is new.
  loaded.append(module("E:\\mylib.dll"));
  EXPECT_EQ(fired(watches_.fire_for(loaded, thread)),
            (std::vector<std::string>{"MYLIB.DLL#0", "MYLIB.DLL#1", "MYLIB.DLL#0", "MYLIB.DLL#1"}));
  // One call from the first load and two from the second, where two modules share the name.
  EXPECT_EQ(listeners[0].fired, 3);
  EXPECT_EQ(fired(watches_.fire_for(CUL_Pointer_List<Module>(), thread)),
            std::vector<std::string>{});
  // Done while the listeners still exist. The triggers that did not fire report their deletion
  // too.
  watches_.delete_all();
  for (const Listener &listener : listeners)
    EXPECT_EQ(listener.deleted, 1);
}

// A listener may remove itself while the trigger is going through its listeners. The others must
// still be called exactly once, so the walk has to cope with a list that shrinks under it.
TEST_F(Load_Watches, AListenerThatLeavesWhileToldMakesNoOneMissTheCall) {
  // Tries the first, middle and last listener, since a skipped neighbour would show up for some
  // positions and not for others.
  for (int leaving = 0; leaving < 3; ++leaving) {
    SCOPED_TRACE(leaving);
    std::vector<Listener> listeners(3);
    Module_Load_Trigger *trigger = watches_.add(IString("MYLIB.DLL"), nullptr);
    for (Listener &listener : listeners)
      trigger->add_listener(&listener);
    // The callback refers to this round's listeners, so the trigger must be removed before the
    // round ends.
    listeners[size_t(leaving)].on_fire = [&, leaving](Debuggee_Trigger *fired) {
      fired->remove_listener(&listeners[size_t(leaving)]);
    };
    CUL_Pointer_List<Module> loaded;
    loaded.append(module("MYLIB.DLL"));
    watches_.fire_for(loaded, nullptr);
    for (const Listener &listener : listeners)
      EXPECT_EQ(listener.fired, 1);
    // The second load shows that the removal lasted: the one that left stays at 1, the others
    // reach 2. Later it is not told of the deletion either.
    watches_.fire_for(loaded, nullptr);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(listeners[size_t(i)].fired, i == leaving ? 1 : 2) << i;
    watches_.remove(trigger);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(listeners[size_t(i)].deleted, i == leaving ? 0 : 1) << i;
  }
}

TEST_F(Load_Watches, RemovingAndDeletingAllTellTheListeners) {
  Listener first, second, third;
  Module_Load_Trigger *a = watches_.add(IString("A.DLL"), nullptr);
  Module_Load_Trigger *b = watches_.add(IString("B.DLL"), nullptr);
  a->add_listener(&first);
  b->add_listener(&second);
  b->add_listener(&third);
  // A load watch waits for a name and not for an address, so it has no location.
  EXPECT_EQ(a->location(), nullptr);
  watches_.remove(a);
  EXPECT_EQ(first.deleted, 1);
  watches_.remove(a); // not there any more: nothing happens
  EXPECT_EQ(watches_.triggers().count(), 1u);
  watches_.delete_all();
  EXPECT_EQ(second.deleted, 1);
  EXPECT_EQ(third.deleted, 1);
  EXPECT_EQ(watches_.triggers().count(), 0u);
}

// Destroying the list has the same effect as delete_all. Two triggers of the same name are
// separate, so each listener hears of its own trigger once.
TEST(Load_Watch_List_End, TriggersLeftAreDeletedAndTheirListenersTold) {
  Listener first, second;
  {
    Module_Load_Watch_List watches(nullptr);
    watches.add(IString("A.DLL"), nullptr)->add_listener(&first);
    watches.add(IString("A.DLL"), nullptr)->add_listener(&second);
  }
  EXPECT_EQ(first.deleted, 1);
  EXPECT_EQ(second.deleted, 1);
}

// The process hands load watches on to its address space: the trigger returned by add_load_watch
// is the very one in the space's list, and removing it through the process empties that list.
TEST_F(Patches, AProcessKeepsItsLoadWatchesInItsAddressSpace) {
  Listener listener;
  Module_Load_Trigger *watch = process()->add_load_watch(IString("MYLIB.DLL"), nullptr);
  ASSERT_NE(watch, nullptr);
  watch->add_listener(&listener);
  Module_Load_Watch_List *watches = space()->module_load_watches();
  ASSERT_EQ(watches->triggers().count(), 1u);
  EXPECT_EQ(watches->triggers().at(0), watch);
  process()->remove_load_watch(watch);
  EXPECT_EQ(listener.deleted, 1);
  EXPECT_EQ(watches->triggers().count(), 0u);
}

// Sections and modules.

TEST(Sections, PlaceAndCodeWidthComeFromTheRecord) {
  Map_Space space{CUL_Buffer(1, 0xCC)};
  struct Case {
    uint32_t width;
    uint8_t code_width;
  };
  for (const Case &c : {Case{0x10, 1}, Case{0x20, 2}, Case{0, 0}, Case{0x40, 0}, Case{8, 0}}) {
    Section section(&space, 3, IString(".text"), 1, c.width, 0x80, 0x10000000, 0x1000);
    EXPECT_EQ(section.code_width(), c.code_width) << c.width;
  }
  Section section(&space, 3, IString(".data"), 2, 0x20, 0x80, 0x10000000, 0x1000);
  // Base 0x10000000 plus offset 0x1000. With a length of 0x80 the last address inside is
  // 0x1000107F; 0x10001080 is already outside.
  EXPECT_EQ(section.start().address(), Unsigned_Bits(0x10001000u));
  EXPECT_EQ(section.is_code(), 0u);
  for (const auto &[address, inside] : std::vector<std::pair<uint32_t, bool>>{
           {0x10001000, true}, {0x1000107F, true}, {0x10001080, false}, {0x10000FFF, false}})
    EXPECT_EQ(section.contains(Unsigned_Bits(address)), inside) << std::hex << address;
  // Without a module there is no one to ask.
  EXPECT_EQ(section.is_kernel(), 0u);
  EXPECT_EQ(section.is_nostep(), 0u);
  EXPECT_EQ(section.has_debug_info(), 0u);
  EXPECT_EQ(section.reader_at(0), nullptr);
}

// A host whose prefixed environment is a table, counting the questions.
class Table_Host : public Engine_Host_Services {
public:
  explicit Table_Host(Request_Queue *queue) : Engine_Host_Services(queue) {}
  // Counts the question before looking it up, so names that are not set count as well. The test on
  // modules uses this to show that answers are kept.
  std::optional<IString> prefixed_environment(const IString &name) override {
    ++asked;
    auto found = values.find(name.str());
    if (found == values.end())
      return std::nullopt;
    return IString(found->second);
  }
  std::map<std::string, std::string> values;
  int asked = 0;
};

// A module file whose kernel and system classification the test gives.
class Classified_File : public PE_Image_File {
public:
  // Fixes the two classification answers and leaves everything else, such as sections and debug
  // data, to the real image file at the path.
  Classified_File(const std::string &path, CUL_OS_Services *owner, uint32_t kernel, uint32_t system)
      : PE_Image_File(IString(path), nullptr, IString(), owner, nullptr), kernel_(kernel),
        system_(system) {}
  uint32_t is_kernel_module() override { return kernel_; }
  uint32_t is_system_module() override { return system_; }

private:
  uint32_t kernel_, system_;
};

class Modules : public ::testing::Test {
protected:
  // The host needs the queue and the names need the host, so the members have to stay declared in
  // this order.
  Modules() : host_(&queue_), names_(&host_, IString()) {}
  void SetUp() override {
    // Process id and test name keep the folders apart when tests run side by side, as TearDown
    // deletes the whole folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("h20_modules_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // An image with a code section; with LINES, a CodeView unit with line
  // numbers over its first 0x10 bytes.
  std::string image(const std::string &name, bool lines) {
    pefix::Image image;
    image.sections.push_back({".text", pefix::code, 0, pefix::Bytes(0x80, 0xC3)});
    image.sections.push_back({".rdata", pefix::read_only_data, 0, pefix::Bytes(0x40, 0)});
    if (lines) {
      // The debug data goes in as the overlay first, because the debug directory added next
      // records where that overlay starts. Its line range covers section 1 from offset 0 for 0x10
      // bytes.
      image.overlay = pefix::nb_data("NB09", pefix::Layout::codeview,
                                     {{0x120, 1, pefix::codeview_module(0, {{1, 0, 0x10}}, "one")},
                                      {0x127, 1, pefix::Bytes(4, 2)}});
      pefix::add_debug_directory(image, 1, {{2, image.overlay_offset()}});
    }
    const std::string path = (folder_ / name).string();
    // Reports a failed write but still returns the path, since ASSERT cannot be used in a function
    // with a result.
    EXPECT_TRUE(pefix::write_file(path, pefix::build(image)));
    return path;
  }

  Request_Queue queue_;
  Table_Host host_;
  Win32_OS_Services names_;
  std::filesystem::path folder_;
};

// The image classifies the module as both kernel and system code. Debug data overrules both
// answers without asking the host; otherwise each answer can be switched off by its own setting,
// independently of the other.
TEST_F(Modules, KernelAndNoStepCodeUnlessSwitchedOffOrDebugged) {
  const std::string plain = image("plain.dll", false), debugged = image("debugged.dll", true);
  struct Case {
    const char *name;
    bool debug;
    const char *kernel_override; // null: not set
    const char *nostep_override;
    uint32_t kernel, nostep;
  };
  const Case cases[] = {
      {"as the image says", false, nullptr, nullptr, 1, 1},
      {"empty overrides count as unset", false, "", "", 1, 1},
      {"kernel switched off", false, "1", nullptr, 0, 1},
      {"no-step switched off", false, nullptr, "no", 1, 0},
      {"both switched off", false, "x", "y", 0, 0},
      {"debug data", true, nullptr, nullptr, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    host_.values.clear();
    host_.asked = 0;
    if (c.kernel_override != nullptr)
      host_.values["KERNEL_OVERRIDE"] = c.kernel_override;
    if (c.nostep_override != nullptr)
      host_.values["NOSTEP_OVERRIDE"] = c.nostep_override;
    Classified_File file(c.debug ? debugged : plain, &names_, 1, 1);
    Map_Space space{CUL_Buffer(1, 0xCC)};
    Module module(&space, &file, 0, 0x10000000);
    // Handed over to the module by add_section, which also makes the section point back to it; the
    // test does not delete it.
    auto *section = new Section(&space, 1, IString(".text"), 1, 0x20, 0x80, 0x10000000, 0x1000);
    module.add_section(section);
    EXPECT_EQ(section->module(), &module);
    EXPECT_EQ(module.has_debug_info(), c.debug ? 1u : 0u);
    EXPECT_EQ(section->has_debug_info(), c.debug ? 1u : 0u);
    EXPECT_EQ(section->is_kernel(), c.kernel);
    EXPECT_EQ(section->is_nostep(), c.nostep);
    EXPECT_EQ(module.is_kernel(), c.kernel);
    EXPECT_EQ(module.is_nostep(), c.nostep);
    // One question for each of the two settings, although section and module were both asked. With
    // debug data the settings are not looked at.
    EXPECT_EQ(host_.asked, c.debug ? 0 : 2);
    // Worked out once: later settings change nothing.
    host_.values["KERNEL_OVERRIDE"] = "1";
    // These values would switch both answers off if they were looked up again, so unchanged
    // results and an unchanged count show that the first answers are reused.
    host_.values["NOSTEP_OVERRIDE"] = "1";
    EXPECT_EQ(module.is_kernel(), c.kernel);
    EXPECT_EQ(section->is_nostep(), c.nostep);
    EXPECT_EQ(host_.asked, c.debug ? 0 : 2);
    // Offset 0 lies in the 0x10 bytes that have line numbers; offset 0x40 is inside the section
    // but beyond them, so it has no reader even with debug data.
    EXPECT_EQ(section->reader_at(0) != nullptr, c.debug);
    EXPECT_EQ(section->reader_at(0x40), nullptr) << "past the unit's range";
  }
}

// Planting is refused with a null trigger and memory is left untouched when the address lies in a
// kernel section. Addresses of the same space outside the section are still accepted.
TEST_F(Modules, APlantedBreakpointIsRefusedInKernelCode) {
  const std::string plain = image("kernel.dll", false);
  Classified_File file(plain, &names_, 1, 0);
  // Declared after the file, so the space and the module added to it go before the image they
  // refer to.
  Map_Space space{CUL_Buffer(1, 0xCC)};
  auto *module = new Module(&space, &file, 0, 0x100);
  // Covers 0x100 to 0x17F, so 0x110 is inside and 0x1A0 is outside.
  module->add_section(new Section(&space, 1, IString(".text"), 1, 0x20, 0x80, 0x100, 0));
  space.add_module(module);
  EXPECT_EQ(space.plant_trigger(Unsigned_Bits(0x110u), nullptr), nullptr);
  // Still the low byte of its address, so the refusal came before anything was written.
  EXPECT_EQ(space.memory[0x110], 0x10);
  Patch_Trigger *outside = space.plant_trigger(Unsigned_Bits(0x1A0u), nullptr);
  ASSERT_NE(outside, nullptr);
  EXPECT_EQ(space.memory[0x1A0], 0xCC);
  space.remove_patch_trigger(outside);
  EXPECT_EQ(space.memory[0x1A0], 0xA0);
}

} // namespace
