// The four debug-address slots of a Win32 thread over the scripted back
// end: what set and clear write into DR7 and DR0-DR3, full slots, failed
// fetches and write-backs, and which status bits count as hits.
#include "held_debuggee.hpp"

#include "model/registers/intel_registers.hpp"
#include "nt/nt_register_context.hpp"
#include "nt/nt_thread.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using win32::script::Call;

constexpr DWORD tid = 501;

win32::script::Script one_thread() {
  win32::script::Script s;
  s.program = "PROG.EXE";
  CONTEXT context{};
  context.ContextFlags = CONTEXT_ALL;
  context.Eip = 0x00401000;
  context.EFlags = 0x202;
  s.threads.push_back(win32::script::Thread{tid, context, 0});
  return s;
}

// The i386 encoding of one slot's fields in DR7.
uint32_t dr7_bits(uint32_t slot, uint32_t access, uint32_t length) {
  return (1u << (2 * slot)) | (access << (16 + 4 * slot)) | (length << (18 + 4 * slot));
}
constexpr uint32_t dr7_le = 1u << 8;

class Watch_Slots_Test : public ::testing::Test {
protected:
  void SetUp() override {
    debuggee_ = std::make_unique<Held_Debuggee>(one_thread());
    ASSERT_NE(debuggee_->process(), nullptr);
    thread_ = debuggee_->process()->thread_by_id(tid);
    ASSERT_NE(thread_, nullptr);
  }
  CONTEXT current() { return *win32::script::thread_context(debuggee_->pid(), tid); }
  void change_context(const std::function<void(CONTEXT &)> &edit) {
    CONTEXT context = current();
    edit(context);
    ASSERT_TRUE(win32::script::set_thread_context(debuggee_->pid(), tid, context));
    thread_->invalidate_context();
  }
  NT_Register_Context &registers() { return thread_->registers(); }

  std::unique_ptr<Held_Debuggee> debuggee_;
  NT_Thread *thread_ = nullptr;
};

TEST_F(Watch_Slots_Test, FourSlotsInOrderThenNoFreeSlot) {
  struct Watch {
    uint32_t address;
    uint8_t access;
    uint8_t length;
  };
  const Watch watches[] = {
      {0x00402000, 1, 3}, {0x00402010, 3, 1}, {0x00402021, 1, 0}, {0x00402030, 3, 3}};
  uint32_t dr7 = 0;
  for (uint32_t n = 0; n < 4; ++n) {
    uint8_t slot = 0;
    ASSERT_EQ(registers().set_watch(Unsigned_Bits(watches[n].address), watches[n].access,
                                    watches[n].length, slot),
              0);
    EXPECT_EQ(slot, reg_DR0 + n);
    dr7 |= dr7_bits(n, watches[n].access, watches[n].length) | dr7_le;
    EXPECT_EQ(current().Dr7, dr7) << n;
  }
  const CONTEXT full = current();
  EXPECT_EQ(full.Dr0, 0x00402000u);
  EXPECT_EQ(full.Dr1, 0x00402010u);
  EXPECT_EQ(full.Dr2, 0x00402021u);
  EXPECT_EQ(full.Dr3, 0x00402030u);
  uint8_t slot = 0x55;
  EXPECT_EQ(registers().set_watch(Unsigned_Bits(0x00403000u), 1, 3, slot), 10);
  EXPECT_EQ(slot, 0x55);
  const CONTEXT unchanged = current();
  EXPECT_EQ(std::memcmp(&full, &unchanged, sizeof(CONTEXT)), 0);
}

TEST_F(Watch_Slots_Test, ASecondSlotLeavesTheFirstAloneAndItsClearDropsLE) {
  uint8_t first = 0, second = 0;
  ASSERT_EQ(registers().set_watch(Unsigned_Bits(0x00402000u), 1, 3, first), 0);
  const CONTEXT before = current();
  ASSERT_EQ(registers().set_watch(Unsigned_Bits(0x00402008u), 3, 1, second), 0);
  EXPECT_EQ(second, reg_DR1);
  CONTEXT after = current();
  EXPECT_EQ(after.Dr0, before.Dr0);
  EXPECT_EQ(after.Dr7 & 0x000F0003u, before.Dr7 & 0x000F0003u); // L0, G0, RW0, LEN0
  EXPECT_EQ(after.Dr1, 0x00402008u);
  ASSERT_EQ(registers().clear_watch(second), 0);
  after = current();
  EXPECT_EQ(after.Dr1, 0u);
  EXPECT_EQ(after.Dr7, dr7_bits(0, 1, 3)); // LE went although slot 0 still uses it
  EXPECT_EQ(after.Dr0, 0x00402000u);
  // The freed slot is the next one given.
  uint8_t again = 0;
  ASSERT_EQ(registers().set_watch(Unsigned_Bits(0x00402010u), 1, 0, again), 0);
  EXPECT_EQ(again, reg_DR1);
}

TEST_F(Watch_Slots_Test, AFailedSetFreesItsSlot) {
  struct Case {
    Call call;
    uint16_t code;
  };
  for (const Case &c : {Case{Call::GetThreadContext, 2}, Case{Call::SetThreadContext, 1}}) {
    SCOPED_TRACE(c.code);
    thread_->invalidate_context();
    win32::script::fail({c.call, ERROR_ACCESS_DENIED, 1, tid});
    uint8_t slot = 0;
    EXPECT_EQ(registers().set_watch(Unsigned_Bits(0x00402000u), 1, 3, slot), c.code);
    for (const NT_Watch_Slot &s : registers().watch_slots())
      EXPECT_EQ(s.in_use, 0u) << int(s.address_register);
    ASSERT_EQ(registers().set_watch(Unsigned_Bits(0x00402000u), 1, 3, slot), 0);
    EXPECT_EQ(slot, reg_DR0);
    ASSERT_EQ(registers().clear_watch(slot), 0);
  }
}

TEST_F(Watch_Slots_Test, ClearAnswersForUnknownSlotsAndFailedFetches) {
  EXPECT_EQ(registers().clear_watch(reg_DR6), 1);
  EXPECT_EQ(registers().clear_watch(0), 1);
  uint8_t slot = 0;
  ASSERT_EQ(registers().set_watch(Unsigned_Bits(0x00402000u), 1, 3, slot), 0);
  thread_->invalidate_context();
  win32::script::fail({Call::GetThreadContext, ERROR_ACCESS_DENIED, 1, tid});
  EXPECT_EQ(registers().clear_watch(slot), 2);
  // The slot was let go before the context was touched.
  EXPECT_EQ(registers().watch_slots()[0].in_use, 0u);
}

TEST_F(Watch_Slots_Test, OnlyEnabledStatusBitsAreHitsAndOnlyTakenSlotsAreListed) {
  struct Case {
    const char *what;
    uint32_t dr6;
    uint32_t extra_dr7;
    uint32_t triggered;
    std::vector<uint8_t> listed;
  };
  // Slot 0 is taken (L0 set); slot 2 is not.
  const Case cases[] = {
      {"nothing", 0, 0, 0, {}},
      {"B2 without L2", 1u << 2, 0, 0, {}},
      {"B0 with L0", 1u << 0, 0, 1, {reg_DR0}},
      {"B2 with L2, slot free", 1u << 2, 1u << 4, 1, {}},
      {"B0 and B2 with both", 0x5, 1u << 4, 1, {reg_DR0}},
      {"BS only", 1u << 14, 0, 0, {}},
  };
  uint8_t slot = 0;
  ASSERT_EQ(registers().set_watch(Unsigned_Bits(0x00402000u), 1, 3, slot), 0);
  const uint32_t dr7 = current().Dr7;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    change_context([&](CONTEXT &context) {
      context.Dr6 = c.dr6;
      context.Dr7 = dr7 | c.extra_dr7;
    });
    EXPECT_EQ(registers().watch_triggered(), c.triggered);
    std::vector<NT_Watch_Slot> listed;
    ASSERT_EQ(registers().triggered_slots(listed), 0);
    std::vector<uint8_t> numbers;
    for (const NT_Watch_Slot &s : listed)
      numbers.push_back(s.address_register);
    EXPECT_EQ(numbers, c.listed);
  }
  thread_->invalidate_context();
  win32::script::fail({Call::GetThreadContext, ERROR_ACCESS_DENIED, 2, tid});
  std::vector<NT_Watch_Slot> listed;
  EXPECT_EQ(registers().triggered_slots(listed), 2);
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(registers().watch_triggered(), 0u);
}

} // namespace
