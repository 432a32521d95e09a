// Thread stepping over scripted code bytes and the real i386 decoder: the
// stops a step plants, how it lets the thread go, and where it refuses.
#include "stepping_support.hpp"

#include "cul/cul_exception.hpp"
#include "idsl/address_location.hpp"
#include "idsl/expression_context.hpp"
#include "idsl/step_range_source.hpp"

#include <gtest/gtest.h>

namespace {

using Stops = std::set<uint32_t>;
using Events = std::vector<std::string>;

// Start of the scripted code and of its section, so the byte at offset n of a code list sits at
// 0x1000 + n.
constexpr uint32_t base = 0x1000;

// A range source that says when it goes, and answers what it is given.
class Counting_Source : public Step_Range_Source {
public:
  // The counter belongs to the test and must outlive the source, which goes on to be owned by a
  // thread. It is how a test sees the moment of destruction.
  explicit Counting_Source(int &deleted) : deleted_(deleted) {}
  ~Counting_Source() override { ++deleted_; }
  std::unique_ptr<Location_Range_Interface> next_range(Section &, const Unsigned_Bits &,
                                                       Thread &) override {
    ++asked;
    // The caller owns what it gets, so it is handed a clone and the test keeps its own range.
    // Calls for the fallback are not counted in asked.
    return next == nullptr ? nullptr : next->clone();
  }
  std::unique_ptr<Location_Range_Interface> fallback_range(Section &, const Unsigned_Bits &,
                                                           Thread &) override {
    return fallback == nullptr ? nullptr : fallback->clone();
  }
  int asked = 0;
  const Location_Range *next = nullptr;
  const Location_Range *fallback = nullptr;

private:
  int &deleted_;
};

// One process with two threads: the first is stepped, the second shows whether a step froze the
// others. The threads belong to the process, whose destructor deletes them. The machine is
// declared ahead of the process and therefore outlives the threads that were given a pointer to
// it.
struct Debuggee {
  Step_Machine machine;
  Step_Process process;
  Step_Thread *thread;
  Step_Thread *other;

  explicit Debuggee(const std::vector<uint8_t> &code, uint32_t pc = base) {
    process.add_section(base, 0x100);
    // The rest of the section is filled with nop, so a scan that runs past the script still
    // decodes one-byte instructions. The script must fit in these 0x100 bytes.
    std::vector<uint8_t> filled(0x100, 0x90);
    std::copy(code.begin(), code.end(), filled.begin());
    process.space().put(base, filled);
    thread = new Step_Thread(&process, &machine.machine, pc);
    other = new Step_Thread(&process, &machine.machine, base, "2");
    process.threads().append(thread);
    process.threads().append(other);
  }
  Patch_Manager &patches() { return *process.space().patch_manager(); }
  std::unique_ptr<Location_Range> range(uint32_t start, uint32_t length) {
    Address_Location at(&process.space(), Unsigned_Bits(start));
    return std::make_unique<Location_Range>(at, Unsigned_Bits(length));
  }
  uint16_t step(uint32_t start, uint32_t length, uint8_t mode) {
    std::unique_ptr<Location_Range> one = range(start, length);
    return thread->step_range({one.get()}, mode, 0, nullptr);
  }
  // Indexing the returned map yields an empty set for a category without patches, so a test can
  // compare with an empty set directly.
  Stops stops(uint8_t category) { return planted(patches())[category]; }
};

// One row of the scan table. The three stop sets are the addresses expected in each patch category
// after the step, and an empty set demands that the category holds none.
struct Range_Case {
  const char *what;
  std::vector<uint8_t> code;
  uint32_t length;
  uint8_t mode;
  Stops exit, in_range, call_return;
  Events events;
  bool others_frozen;
};

// A relative target counts from the byte after the branch. In the middle-of-an-instruction row, 74
// 01 at 0x1001 ends at 0x1003 and aims at 0x1004, inside the five-byte B8 at 0x1003, so the branch
// itself gets an in-range stop. In the plain backward loop, 75 FD at 0x1001 aims at 0x1000, an
// instruction start already scanned, and no stop is added for it. With 75 FC at 0x1005 the target
// is 0x1003, inside the B8 at 0x1000, and the branch is stopped at.
TEST(Thread_Stepping, RangeStepsPlantStopsWhereControlLeavesStraightCode) {
  // In the last row the branch at 0x1001 aims at 0x1006, but the scan ends at the indirect jump at
  // 0x1004. The jump takes an in-range stop, and 0x1006, still waiting to be scanned, becomes an
  // exit although it lies inside the range. The call rows differ by mode: mode 3 runs to 0x1005
  // behind the call with the other thread thawed, while mode 2 steps into the call with the other
  // thread frozen.
  const Range_Case cases[] = {
      {"straight code: one exit stop after the range",
       {0x90, 0x90, 0x90},
       3,
       2,
       {0x1003},
       {},
       {},
       {"continue"},
       true},
      {"a call first, mode 3: stepped over with a return stop",
       {0xE8, 0xFB, 0x00, 0x00, 0x00, 0x90},
       6,
       3,
       {0x1005},
       {},
       {},
       {"continue"},
       false},
      {"a call first, mode 2: single-stepped with a call-return stop",
       {0xE8, 0xFB, 0x00, 0x00, 0x00, 0x90},
       6,
       2,
       {},
       {},
       {0x1005},
       {"step 2 0x1000"},
       true},
      {"a forward branch into the middle of an instruction",
       {0x90, 0x74, 0x01, 0xB8, 0x00, 0x00, 0x00, 0x00, 0x90},
       9,
       2,
       {0x1009},
       {0x1001},
       {},
       {"continue"},
       true},
      {"a jump forward: its target is the exit",
       {0x90, 0xEB, 0x02, 0x90, 0x90, 0x90},
       6,
       2,
       {0x1005},
       {},
       {},
       {"continue"},
       true},
      {"a backward loop onto a scanned instruction adds nothing",
       {0x90, 0x75, 0xFD, 0x90},
       4,
       2,
       {0x1004},
       {},
       {},
       {"continue"},
       true},
      {"a backward branch into an instruction is single-stepped",
       {0xB8, 0x90, 0x90, 0x90, 0x90, 0x75, 0xFC, 0x90},
       8,
       2,
       {},
       {0x1005},
       {},
       {"continue"},
       true},
      {"an indirect jump is single-stepped",
       {0x90, 0xFF, 0xE0},
       3,
       2,
       {},
       {0x1001},
       {},
       {"continue"},
       true},
      {"a return is single-stepped", {0x90, 0xC3}, 2, 2, {}, {0x1001}, {}, {"continue"}, true},
      {"a branch out of the range: exits at its target and after the range",
       {0x90, 0x74, 0x10, 0x90},
       4,
       2,
       {0x1013, 0x1004},
       {},
       {},
       {"continue"},
       true},
      {"a call inside the range is single-stepped",
       {0x90, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x90},
       7,
       3,
       {},
       {0x1001},
       {},
       {"continue"},
       true},
      {"a scan stopped early exits at the pending in-range branches",
       {0x90, 0x74, 0x03, 0x90, 0xFF, 0xE0, 0x90, 0x90},
       8,
       2,
       {0x1006},
       {0x1004},
       {},
       {"continue"},
       true},
  };
  for (const Range_Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a new debuggee, since stops, events and the pending command would otherwise
    // carry over into the next one.
    Debuggee d(c.code);
    ASSERT_EQ(d.step(base, c.length, c.mode), 0);
    EXPECT_EQ(d.stops(Patch_Manager::exit), c.exit);
    EXPECT_EQ(d.stops(Patch_Manager::in_range), c.in_range);
    EXPECT_EQ(d.stops(Patch_Manager::call_return), c.call_return);
    EXPECT_EQ(d.thread->events, c.events);
    EXPECT_EQ(d.other->is_thawed() == 0, c.others_frozen);
    EXPECT_EQ(d.thread->step_mode(), c.mode);
    // An accepted step leaves its command pending. Until clear_pending_command is called, a
    // further step on this process is refused.
    EXPECT_EQ(d.process.has_pending_command(), 1u);
    // Patches hide themselves from reads and sit in raw memory.
    for (uint32_t address : c.exit) {
      // raw_at throws for an address that has no byte, so a stop beyond the filled section is not
      // looked up.
      if (address < base + 0x100) {
        EXPECT_EQ(d.process.space().raw_at(address), 0xCC);
      }
    }
  }
}

// Stepping over a call notes the stack pointer at the call, because the return stop at 0x1005 can
// also be reached by a deeper activation of the same code. The noted value tells the two apart.
TEST(Thread_Stepping, StepOverRecordsTheStackPointer) {
  Debuggee d({0xE8, 0xFB, 0x00, 0x00, 0x00, 0x90});
  d.thread->sp = 0x0012FE80;
  ASSERT_EQ(d.thread->step_over_instruction(), 0);
  EXPECT_EQ(d.thread->step_frame(), 0x0012FE80u);
  EXPECT_EQ(d.stops(Patch_Manager::exit), Stops{0x1005});
  EXPECT_EQ(d.thread->events, Events{"continue"});

  // An instruction that is no call needs neither a stop nor a noted frame: it is single-stepped in
  // mode 2 and step_frame stays 0.
  Debuggee plain({0x90, 0x90});
  ASSERT_EQ(plain.thread->step_over_instruction(), 0);
  EXPECT_EQ(plain.thread->step_frame(), 0u);
  EXPECT_EQ(plain.thread->events, Events{"step 2 0x1000"});
}

TEST(Thread_Stepping, ReturnStopSkipsInstructionsThatTakeNoStop) {
  // call; pop ss (no stop may follow it directly); nop
  Debuggee d({0xE8, 0x00, 0x00, 0x00, 0x00, 0x17, 0x90});
  ASSERT_EQ(d.thread->step_instruction(), 0);
  EXPECT_EQ(d.thread->pc_is_call(), 1u);
  // The call takes 0x1000 to 0x1004, so its return address is 0x1005. The pop ss there is passed
  // over and the stop lands one byte on, at 0x1006.
  EXPECT_EQ(d.stops(Patch_Manager::call_return), Stops{0x1006});
  EXPECT_EQ(d.thread->events, Events{"step 2 0x1000"});
  EXPECT_EQ(d.other->is_thawed(), 0);
}

TEST(Thread_Stepping, StepReturn) {
  {
    // Returning by zero levels is refused with 1, and the refusal leaves no command pending, so
    // the process can still be stepped.
    Debuggee d({0x90});
    EXPECT_EQ(d.thread->step_return(0), 1);
    EXPECT_EQ(d.process.has_pending_command(), 0u);
  }
  {
    Debuggee d({0x90});
    // The number of levels is used as a frame index: 3 picks the entry {0x12FF30, 0x1040}. Its
    // return address gets the exit stop and its frame base becomes the step frame.
    d.thread->frames = {
        {0x12FF00, 0x1010}, {0x12FF10, 0x1020}, {0x12FF20, 0x1030}, {0x12FF30, 0x1040}};
    ASSERT_EQ(d.thread->step_return(3), 0);
    EXPECT_EQ(d.stops(Patch_Manager::exit), Stops{0x1040});
    EXPECT_EQ(d.thread->step_frame(), 0x12FF30u);
    EXPECT_EQ(d.thread->events, Events{"continue"});
  }
  {
    // One level: a control stop at the next frame instruction (pop ebp).
    Debuggee d({0x90, 0x90, 0x5D, 0xC3});
    // No frames are set here, so the stop can come only from scanning forward from 0x1000 to the
    // 0x5D at 0x1002.
    ASSERT_EQ(d.thread->step_return(1), 0);
    EXPECT_EQ(d.stops(Patch_Manager::control), Stops{0x1002});
    EXPECT_EQ(d.thread->events, Events{"continue"});
  }
  {
    // Standing on it: out of frame 1.
    Debuggee d({0x90, 0x90, 0x5D, 0xC3}, 0x1002);
    // The thread already stands at 0x1002, so there is nothing left to scan for. The stop comes
    // from frame 1 and its return address 0x1020.
    d.thread->frames = {{0x12FF00, 0x1010}, {0x12FF10, 0x1020}};
    ASSERT_EQ(d.thread->step_return(1), 0);
    EXPECT_EQ(d.stops(Patch_Manager::control), Stops{});
    EXPECT_EQ(d.stops(Patch_Manager::exit), Stops{0x1020});
  }
  {
    // A return address that cannot be decoded: the stop goes there.
    Debuggee d({0x90});
    d.thread->frames = {{0x12FF00, 0x1010}, {0x12FF10, 0x5000}};
    // Two frames are listed and index 2 is past them, so get_frame answers 6. The step is still
    // accepted, but plants no exit stop.
    ASSERT_EQ(d.thread->step_return(2), 0);
    EXPECT_EQ(d.stops(Patch_Manager::exit), Stops{});
    // The step before was accepted and is still pending; without this the next one would answer 1.
    d.process.clear_pending_command();
    d.thread->frames.push_back({0x12FF20, 0x5000});
    // Frame 2 now exists and returns to 0x5000, where the space has no byte to decode. The stop is
    // listed at exactly that address.
    ASSERT_EQ(d.thread->step_return(2), 0);
    EXPECT_EQ(d.stops(Patch_Manager::exit), Stops{0x5000});
  }
}

// The source is handed over by unique_ptr, so a refused step has to destroy it too. The counter is
// shared by both debuggees and reads 1 after the busy refusal and 2 after the kernel one.
TEST(Thread_Stepping, BusyAndKernelRefusalsDeleteTheRangeSource) {
  int deleted = 0;
  Debuggee d({0x90, 0x90});
  // The run is accepted and stays pending, which is what makes each later request answer 1.
  ASSERT_EQ(d.thread->run(), 0);
  std::unique_ptr<Location_Range> range = d.range(base, 2);
  EXPECT_EQ(d.thread->step_range({range.get()}, 2, 0, std::make_unique<Counting_Source>(deleted)),
            1);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(d.thread->step_instruction(), 1);
  EXPECT_EQ(d.thread->step_over_instruction(), 1);
  EXPECT_EQ(d.thread->step_return(2), 1);
  EXPECT_EQ(d.thread->run(), 1);

  Debuggee kernel({0x90});
  // The last three arguments are record class 1 for code, the kernel flag set and the no-step flag
  // clear.
  kernel.process.add_section(0x7000, 0x100, 1, 1, 0);
  kernel.process.space().put(0x7000, {0x90, 0x90});
  kernel.thread->pc = 0x7000;
  // The program counter was changed behind the thread's back. Dropping the known location makes it
  // ask refresh_location again and find 0x7000.
  kernel.thread->invalidate_location();
  std::unique_ptr<Location_Range> in_kernel = kernel.range(0x7000, 2);
  EXPECT_EQ(kernel.thread->step_range({in_kernel.get()}, 2, 0,
                                      std::make_unique<Counting_Source>(deleted)),
            15);
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(kernel.thread->step_instruction(), 15);
  EXPECT_EQ(kernel.thread->step_over_instruction(), 15);
  // The kernel refusal, 15, differs from the busy one, 1, and likewise leaves no command pending.
  EXPECT_EQ(kernel.process.has_pending_command(), 0u);
}

// A thread standing on its own breakpoint would hit it again at once if it were simply continued.
// The run therefore puts the real byte 0x55 back and takes a single step in mode 0 over it.
TEST(Thread_Stepping, RunFromABreakpointSingleStepsTheRealInstruction) {
  Debuggee d({0x55, 0x89, 0xE5});
  ASSERT_NE(d.process.space().plant_trigger(Unsigned_Bits(base), nullptr), nullptr);
  ASSERT_EQ(d.process.space().raw_at(base), 0xCC);
  ASSERT_EQ(d.thread->run(), 0);
  EXPECT_EQ(d.thread->events, Events{"step 0 0x1000"});
  EXPECT_EQ(d.process.space().raw_at(base), 0x55);

  Debuggee plain({0x55});
  ASSERT_EQ(plain.thread->run(), 0);
  EXPECT_EQ(plain.thread->events, Events{"continue"});
  // With no breakpoint under the program counter the run is a plain continue, and the other thread
  // is left thawed.
  EXPECT_EQ(plain.other->is_thawed(), 1);
}

// The first step puts its exit at 0x1002, the second at 0x1003. The old stop must leave both the
// patch list and memory, where 0x1002 holds its nop again, or the second step would halt one
// instruction early.
TEST(Thread_Stepping, AStepDropsTheStopsOfTheLastOne) {
  Debuggee d({0x90, 0x90, 0x90, 0x90});
  ASSERT_EQ(d.step(base, 2, 2), 0);
  EXPECT_EQ(d.stops(Patch_Manager::exit), Stops{0x1002});
  d.process.clear_pending_command();
  ASSERT_EQ(d.step(base, 3, 2), 0);
  EXPECT_EQ(d.stops(Patch_Manager::exit), Stops{0x1003});
  EXPECT_EQ(d.process.space().raw_at(0x1002), 0x90);
  // The ranges of a new step replace those of the last; they do not pile up.
  EXPECT_EQ(d.thread->step_range_count(), 1u);
}

// One question to should_stop_at and its expected outcome: answer 1 means stop, 0 means run on.
// Running on may add a range, which is then checked as well.
struct Stop_Case {
  const char *what;
  uint8_t mode;
  uint32_t address;
  bool call_return_planted;
  bool pc_is_call;
  uint32_t answer;
  // The range added, {start, length}, or {0, 0} for none.
  std::pair<uint32_t, uint32_t> added;
};

TEST(Thread_Stepping, ShouldStopAt) {
  // Sections: code at 0x1000, kernel code at 0x7000, no-step code at 0x8000,
  // data at 0x9000; nothing at 0xA000.
  const Stop_Case cases[] = {
      {"kernel code without call-return stops", 2, 0x7010, false, false, 1, {0, 0}},
      {"kernel code with a call-return stop", 2, 0x7010, true, false, 0, {0, 0}},
      {"inside the ranges", 2, 0x1001, false, false, 0, {0, 0}},
      {"mode 0 after a call", 0, 0x1001, false, true, 1, {0, 0}},
      {"no-step code while returning, mode 1", 1, 0x8010, true, false, 0, {0, 0}},
      {"no-step code while returning, mode 2", 2, 0x8010, true, false, 1, {0, 0}},
      {"outside every section, mode 1", 1, 0xA004, false, false, 0, {0xA004, 1}},
      {"outside every section, mode 2", 2, 0xA004, false, false, 1, {0, 0}},
      {"mode 0 takes the whole section", 0, 0x1050, false, false, 0, {0x1000, 0x100}},
      {"mode 1 runs through data", 1, 0x9010, false, false, 0, {0x9000, 0x100}},
      {"mode 2 stops in data", 2, 0x9010, false, false, 1, {0, 0}},
      {"code without a range source", 2, 0x1050, false, false, 1, {0, 0}},
  };
  for (const Stop_Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The call at 0x1000 and the nop at 0x1005 both lie in the six-byte range, so the starting
    // address alone decides whether pc_is_call is set.
    Debuggee d({0xE8, 0x00, 0x00, 0x00, 0x00, 0x90}, c.pc_is_call ? base : base + 5);
    d.process.add_section(0x7000, 0x100, 1, 1, 0);
    d.process.add_section(0x8000, 0x100, 1, 0, 1);
    d.process.add_section(0x9000, 0x100, 2);
    std::unique_ptr<Location_Range> range = d.range(base, 6);
    d.process.space().put(0xA000, {0x90});
    ASSERT_EQ(d.thread->step_range({range.get()}, c.mode, 0, nullptr), 0);
    // The stop is added by hand after the step. It sits at 0x1010, away from the addresses asked
    // about, so what counts is that the category holds a stop and not where it is.
    if (c.call_return_planted)
      d.patches().add_patch(Patch_Manager::call_return, Unsigned_Bits(0x1010u));
    ASSERT_EQ(d.thread->pc_is_call(), c.pc_is_call ? 1u : 0u);
    EXPECT_EQ(d.thread->should_stop_at(Unsigned_Bits(c.address)), c.answer);
    const uint32_t count = d.thread->step_range_count();
    // A length of zero stands for no added range: the list still holds just the range the step
    // began with.
    if (c.added.second == 0) {
      EXPECT_EQ(count, 1u);
      continue;
    }
    ASSERT_EQ(count, 2u);
    // The range given to the step stays at index 0 and the added one follows it. For 0x1050 in
    // mode 0 that is the whole section, 0x1000 for 0x100 bytes; for 0xA004 in mode 1, outside
    // every section, it is a single byte.
    const Location_Range_Interface &added = d.thread->step_range_at(1);
    EXPECT_EQ(added.start()->address().low_word(), c.added.first);
    EXPECT_EQ(added.length().low_word(), c.added.second);
  }
}

TEST(Thread_Stepping, ShouldStopAtAsksTheRangeSourceThenItsFallback) {
  // Declared ahead of the debuggee so that it is still there when the thread's last source is
  // destroyed and counts itself.
  int deleted = 0;
  Debuggee d({0x90, 0x90});
  std::unique_ptr<Location_Range> range = d.range(base, 2);
  std::unique_ptr<Location_Range> next = d.range(0x1040, 8);
  std::unique_ptr<Location_Range> fallback = d.range(0x1080, 4);
  auto source = std::make_unique<Counting_Source>(deleted);
  // The source is moved into the thread below. This plain pointer lets the test change its answers
  // and is valid while the thread keeps that source.
  Counting_Source *kept = source.get();
  ASSERT_EQ(d.thread->step_range({range.get()}, 2, 7, std::move(source)), 0);
  EXPECT_EQ(d.thread->step_flag(), 7u);

  kept->next = next.get();
  // 0x1042 is outside the first range but inside the one the source offers, 0x1040 to 0x1047. That
  // range joins the list and the thread runs on.
  EXPECT_EQ(d.thread->should_stop_at(Unsigned_Bits(0x1042u)), 0u);
  EXPECT_EQ(d.thread->step_range_count(), 2u);
  EXPECT_EQ(d.thread->in_step_range(Unsigned_Bits(0x1047u)), 1u);

  kept->next = nullptr;
  // Neither a next range nor a fallback is offered, so the thread stops and the step's ranges are
  // cleared.
  EXPECT_EQ(d.thread->should_stop_at(Unsigned_Bits(0x1060u)), 1u);
  EXPECT_EQ(d.thread->step_range_count(), 0u);

  EXPECT_EQ(kept->asked, 2);

  // A fallback range is run through as a step over.
  d.process.clear_pending_command();
  auto second = std::make_unique<Counting_Source>(deleted);
  second->fallback = fallback.get();
  // Taking the second source destroys the first, so kept must not be used from here on.
  ASSERT_EQ(d.thread->step_range({range.get()}, 2, 0, std::move(second)), 0);
  EXPECT_EQ(deleted, 1);
  // The fallback covers 0x1080 to 0x1083 and not the address asked about. It is accepted all the
  // same, replaces the old range and turns mode 2 into mode 3.
  EXPECT_EQ(d.thread->should_stop_at(Unsigned_Bits(0x1060u)), 0u);
  EXPECT_EQ(d.thread->step_mode(), 3);
  ASSERT_EQ(d.thread->step_range_count(), 1u);
  EXPECT_EQ(d.thread->step_range_at(0).start()->address().low_word(), 0x1080u);

  d.process.clear_pending_command();
  // A plain instruction step has no use for ranges or a source, so it drops both, which brings the
  // count of destroyed sources to 2.
  ASSERT_EQ(d.thread->step_instruction(), 0);
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(d.thread->step_range_count(), 0u);
}

TEST(Thread_Stepping, ARangeThatDoesNotHoldThePcIsAFault) {
  Debuggee d({0x90, 0x90});
  std::unique_ptr<Location_Range> range = d.range(base, 2);
  ASSERT_EQ(d.thread->step_range({range.get()}, 2, 0, nullptr), 0);
  try {
    // The range ends at 0x1001. Stepping from 0x1050 breaks the rule that the address lies in one
    // of the step's ranges, and is reported as exception 999 and not as a return code.
    d.thread->step_in_range(Unsigned_Bits(0x1050u));
    FAIL() << "no exception";
  } catch (const CUL_Exception &e) {
    EXPECT_EQ(e.code(), 999);
  }
  // Unreadable code: the scan ends with the list's fault.
  Debuggee gone({0x90});
  std::unique_ptr<Location_Range> outside = gone.range(0x6000, 4);
  gone.thread->pc = 0x6000;
  gone.thread->invalidate_location();
  try {
    gone.thread->step_range({outside.get()}, 2, 0, nullptr);
    FAIL() << "no exception";
  } catch (const CUL_Exception &e) {
    EXPECT_EQ(e.code(), 6);
  }
}

TEST(Thread_Stepping, RecursiveReturnHit) {
  Debuggee d({0xE8, 0xFB, 0x00, 0x00, 0x00, 0x90}, base);
  EXPECT_EQ(d.thread->is_recursive_return_hit(), 0u);
  // This stack pointer is what the step over records. The stack grows downwards, so a smaller
  // value later means a deeper call.
  d.thread->sp = 0x0012FF00;
  ASSERT_EQ(d.thread->step_over_instruction(), 0);
  // Deeper than the recorded frame, with an outer activation returning here.
  d.thread->sp = 0x0012FE00;
  d.thread->frames = {{0x12FE00, 0x2000}, {0x12FE40, 0x3000}, {0x12FE80, base}};
  EXPECT_EQ(d.thread->is_recursive_return_hit(), 1u);
  // Without the third frame no outer activation returns to 0x1000, so being deeper is not enough
  // for a hit.
  d.thread->frames.pop_back();
  EXPECT_EQ(d.thread->is_recursive_return_hit(), 0u);
  d.thread->frames.push_back({0x12FE80, base});
  // The returning frame is back, but the stack pointer equals the recorded one: this is the
  // stepped activation itself and no recursion.
  d.thread->sp = 0x0012FF00;
  EXPECT_EQ(d.thread->is_recursive_return_hit(), 0u);
}

// Registers answer a set code and value.
class Coded_Registers : public Register_Context {
public:
  uint16_t read_register(const HSL_Register &, Unsigned_Bits &value, uint8_t &) override {
    // On a failure code the value is left alone, so whatever the context then answers is its own
    // doing.
    if (code == 0)
      value = Unsigned_Bits(0x1234u);
    return code;
  }
  uint16_t write_register(const HSL_Register &, const Unsigned_Bits &) override { return 1; }
  uint16_t code = 0;
};

TEST(Expression_Context, RegistersAndMemoryOfTheThread) {
  const HSL_Register_Descriptor eax{
      HSL_Register_Descriptor::present, 0, 0, 0, "EAX", nullptr, nullptr, 32, 0, 0};
  HSL_Machine_Description description("i386", nullptr, 0, &eax, 1, 0, nullptr);
  const HSL_Register &reg = *description.register_numbered(0);
  Debuggee d({0x55, 0x89, 0xE5, 0xC3});
  Coded_Registers registers;
  d.thread->registers = &registers;
  Expression_Context *context = d.thread->expression_context();
  ASSERT_NE(context, nullptr);

  Unsigned_Bits value(7u);
  EXPECT_EQ(context->read_register(value, reg).low_word(), 0x1234u);
  registers.code = 2;
  // Code 2 is not an error to the context: it answers zero in place of the 0x1234 read before.
  // Code 5 below is raised as an exception with the same code.
  EXPECT_EQ(context->read_register(value, reg).low_word(), 0u);
  registers.code = 5;
  try {
    context->read_register(value, reg);
    FAIL() << "no exception";
  } catch (const CUL_Exception &e) {
    EXPECT_EQ(e.code(), 5);
    EXPECT_EQ(e.line(), 49u);
  }

  // Reads hide breakpoint patches; unreadable memory reads nothing.
  ASSERT_NE(d.process.space().plant_trigger(Unsigned_Bits(base + 1), nullptr), nullptr);
  ASSERT_EQ(d.process.space().raw_at(base + 1), 0xCC);
  CUL_Buffer bytes;
  Unsigned_Bits count(0u);
  // Memory holds 0xCC at the second byte, yet the read must give the program's own 0x89 there.
  EXPECT_EQ(context->read_memory(count, bytes, Unsigned_Bits(base), Unsigned_Bits(3u)).low_word(),
            3u);
  ASSERT_EQ(bytes.length(), 3u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.bytes(), bytes.bytes() + 3),
            (std::vector<uint8_t>{0x55, 0x89, 0xE5}));
  EXPECT_EQ(
      context->read_memory(count, bytes, Unsigned_Bits(0x9000u), Unsigned_Bits(4u)).low_word(), 0u);
}

} // namespace
