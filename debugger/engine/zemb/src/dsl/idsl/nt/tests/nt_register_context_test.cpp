// The Win32 register context over the scripted back end: the map of every
// register number onto the CONTEXT record, fetches and write-backs, tags,
// selectors and the instruction pointer.
#include "held_debuggee.hpp"

#include "hsl/hsl_machine.hpp"
#include "idsl/thread_listeners.hpp"
#include "model/registers/intel_register_description.hpp"
#include "model/registers/intel_registers.hpp"
#include "nt/nt_register_map.hpp"
#include "nt/nt_thread.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using win32::script::Call;

constexpr DWORD tid = 401;
constexpr uint32_t code_selector = 0x1B;
// Not zero, so that an offset and a linear address differ: EIP 0x00401000 is linear 0x00411000.
constexpr uint32_t code_base = 0x00010000;
constexpr uint32_t data_selector = 0x3B;
constexpr uint32_t big_selector = 0x2B;

// Spreads a 32-bit base and a 20-bit limit over the fields of an LDT entry. Base 0x7FFDE000
// becomes 0xE000, 0xFD and 0x7F; limit 0xABCDE becomes 0xBCDE with 0xA in the low half of Flags2.
// The granular flag adds bit 0x80 there, which makes the limit count pages instead of bytes.
LDT_ENTRY descriptor(uint32_t base, uint32_t limit, bool granular) {
  LDT_ENTRY entry{};
  entry.LimitLow = WORD(limit & 0xFFFF);
  entry.BaseLow = WORD(base & 0xFFFF);
  entry.HighWord.Bytes.BaseMid = BYTE(base >> 16);
  entry.HighWord.Bytes.BaseHi = BYTE(base >> 24);
  entry.HighWord.Bytes.Flags1 = 0xFB;
  entry.HighWord.Bytes.Flags2 = BYTE(((limit >> 16) & 0x0F) | (granular ? 0xC0 : 0x40));
  return entry;
}

// The general registers filled here have distinct bytes, so a write to a part of one shows exactly
// which bytes moved.
CONTEXT initial_context() {
  CONTEXT context{};
  context.ContextFlags = CONTEXT_ALL;
  context.Eax = 0x11223344;
  context.Ebx = 0xAABBCCDD;
  context.Eip = 0x00401000;
  context.SegCs = code_selector;
  context.SegFs = data_selector;
  context.Esp = 0x0012FF00;
  context.EFlags = 0x202;
  context.FloatSave.ControlWord = 0x37F;
  // Two bits for each x87 register, and 3 means empty, so all eight start empty.
  context.FloatSave.TagWord = 0xFFFF;
  for (int i = 0; i < 80; ++i)
    context.FloatSave.RegisterArea[i] = uint8_t(i * 3 + 1);
  return context;
}

win32::script::Script script() {
  win32::script::Script s;
  s.program = "PROG.EXE";
  s.threads.push_back(win32::script::Thread{tid, initial_context(), 0});
  s.selectors.push_back({code_selector, descriptor(code_base, 0xFFFFF, true)});
  s.selectors.push_back({data_selector, descriptor(0x7FFDE000, 0xFFF, false)});
  s.selectors.push_back({big_selector, descriptor(0, 0xABCDE, true)});
  win32::script::Page tib;
  tib.address = 0x7FFDE000;
  // The first word of the information block points to an exception record at 0x0012FFB0. The
  // handler is the record's second word, at 0x0012FFB4, which is offset 0xFB4 in the stack page.
  uint32_t record = 0x0012FFB0;
  std::memcpy(tib.bytes.data(), &record, 4);
  s.pages.push_back(tib);
  win32::script::Page stack;
  stack.address = 0x0012F000;
  uint32_t handler = 0x00401234;
  std::memcpy(stack.bytes.data() + 0xFB4, &handler, 4);
  s.pages.push_back(stack);
  return s;
}

class Register_Context_Test : public ::testing::Test {
protected:
  void SetUp() override {
    debuggee_ = std::make_unique<Held_Debuggee>(script());
    ASSERT_NE(debuggee_->process(), nullptr);
    thread_ = debuggee_->process()->thread_by_id(tid);
    ASSERT_NE(thread_, nullptr);
  }
  // Reads the record held by the back end, not the thread's fetched copy, so it shows what was
  // really written back.
  CONTEXT current() { return *win32::script::thread_context(debuggee_->pid(), tid); }
  const HSL_Register &reg(uint32_t number) { return *machine_.register_at(number); }
  // The log keeps growing, so tests compare the difference from an earlier count.
  size_t gets() { return logged("GetThreadContext").size(); }
  size_t sets() { return logged("SetThreadContext").size(); }

  HSL_Machine machine_{intel_i386_description(nullptr)};
  std::unique_ptr<Held_Debuggee> debuggee_;
  NT_Thread *thread_ = nullptr;
};

uint32_t word_at(const CONTEXT &context, uint32_t offset) {
  uint32_t word;
  std::memcpy(&word, reinterpret_cast<const uint8_t *>(&context) + offset, 4);
  return word;
}

TEST_F(Register_Context_Test, EveryRowChangesOnlyItsBits) {
  NT_Register_Context &context = thread_->registers();
  // A fixed seed gives the same values on each run, so a failing register can be reproduced.
  std::mt19937 random(19);
  for (uint32_t n = 0; n < intel_register_number_count; ++n) {
    SCOPED_TRACE("register " + std::to_string(n));
    const NT_Register_Map_Row &row = nt_register_map[n];
    // Taken anew for each register, because the writes of earlier rounds stay in the record.
    const CONTEXT before = current();
    ASSERT_EQ(context.fetch(), 0);
    uint8_t wide[16];
    for (uint8_t &b : wide)
      b = uint8_t(random());
    const uint32_t value = random();
    // Members wider than four bytes are written from raw bytes at the row's width. The others get
    // a full random word, so bits beyond the field must be cut off by the row's mask.
    const Unsigned_Bits written =
        row.member_size > 4 ? Unsigned_Bits(wide, row.width) : Unsigned_Bits(value);
    context.set_register_value(n, written);
    ASSERT_EQ(context.store(), 0);
    const CONTEXT after = current();
    const auto *b = reinterpret_cast<const uint8_t *>(&before);
    const auto *a = reinterpret_cast<const uint8_t *>(&after);
    // Starts at 4 because the first DWORD is ContextFlags, which selects the parts to transfer and
    // holds no register.
    for (uint32_t at = 4; at < sizeof(CONTEXT); ++at)
      if (at < row.member || at >= row.member + row.member_size) {
        ASSERT_EQ(a[at], b[at]) << "byte " << at;
      }
    Unsigned_Bits back;
    ASSERT_EQ(context.fetch(), 0);
    context.register_value(n, back);
    EXPECT_EQ(back.width(), row.width);
    if (row.member_size > 4) {
      EXPECT_EQ(std::memcmp(a + row.member, wide, row.member_size), 0);
      EXPECT_EQ(std::memcmp(back.resolved(), wide, row.member_size), 0);
      continue;
    }
    uint32_t stored = value;
    // The condition code is four bits, but its top bit lies apart from the other three in the
    // status word. Bit 3 moves to bit 6 before the row's shift: 0xF becomes 0x47, which ends up as
    // 0x4700.
    if (n == reg_CC)
      stored = ((value & 8) << 3) | (value & 7);
    const uint32_t changed = word_at(after, row.member) ^ word_at(before, row.member);
    // Registers that share a word, such as single flags, must not disturb each other: no bit
    // outside the mask may change.
    EXPECT_EQ(changed & ~row.mask, 0u);
    EXPECT_EQ(word_at(after, row.member) & row.mask, (stored << row.bit_position) & row.mask);
    const uint32_t field = ((stored << row.bit_position) & row.mask) >> row.bit_position;
    // The reverse of the packing above: 0x47 gives 7 from the low bits and 8 from bit 6, together
    // 0xF again.
    const uint32_t expected = n == reg_CC ? (field & 7) | ((field >> 3) & 8) : field;
    EXPECT_EQ(back.low_word(), expected);
  }
}

TEST_F(Register_Context_Test, PartsOfRegistersAndFlags) {
  // Only the low half is replaced, so 0xAABBCCDD becomes 0xAABB1234. Writing AH below touches bits
  // 8 to 15 in the same way.
  EXPECT_EQ(thread_->set_register(Unsigned_Bits(0x1234u), reg(reg_BX)), 0);
  EXPECT_EQ(current().Ebx, 0xAABB1234u);
  EXPECT_EQ(thread_->set_register(Unsigned_Bits(0x99u), reg(reg_AH)), 0);
  EXPECT_EQ(current().Eax, 0x11229944u);
  const DWORD status = current().FloatSave.StatusWord;
  EXPECT_EQ(thread_->set_register(Unsigned_Bits(0xFu), reg(reg_CC)), 0);
  EXPECT_EQ(current().FloatSave.StatusWord, status | 0x4700u);
  Unsigned_Bits value;
  // Preset to a value the call does not give here, so the 0 afterwards shows that the tag was
  // really written.
  uint8_t tag = 9;
  EXPECT_EQ(thread_->get_register(value, reg(reg_CC), tag), 0);
  EXPECT_EQ(value.low_word(), 0xFu);
  EXPECT_EQ(tag, 0);
  // Going through the context directly needs all three steps: fetch the record, change the copy,
  // store it.
  NT_Register_Context &context = thread_->registers();
  ASSERT_EQ(context.fetch(), 0);
  context.set_register_value(reg_ID, Unsigned_Bits(1u));
  ASSERT_EQ(context.store(), 0);
  EXPECT_EQ(current().EFlags, 0x202u | 0x200000u);
  ASSERT_EQ(context.fetch(), 0);
  EXPECT_EQ(context.register_value(reg_ID, value).low_word(), 1u);
}

TEST_F(Register_Context_Test, StackRegistersTakeTheirTagFromThePhysicalRegister) {
  // TOP 5: ST3 is physical register 0.
  for (uint32_t tag : {0u, 1u, 2u, 3u}) {
    CONTEXT context = current();
    // TOP sits in bits 11 to 13 of the status word. ST(i) is physical register (TOP + i) mod 8, so
    // ST3 is (5 + 3) mod 8 = 0.
    context.FloatSave.StatusWord = 5u << 11;
    // Only the lowest two bits vary, which belong to physical register 0; the other seven stay
    // empty.
    context.FloatSave.TagWord = 0xFFFC | tag;
    ASSERT_TRUE(win32::script::set_thread_context(debuggee_->pid(), tid, context));
    // The record was changed behind the thread's back, so its fetched copy has to be dropped or
    // the old tag would be read.
    thread_->invalidate_context();
    Unsigned_Bits value;
    uint8_t tag_class = 9;
    ASSERT_EQ(thread_->get_register(value, reg(reg_ST3), tag_class), 0);
    // Indexed by the x87 tag: valid, zero, special and empty.
    const uint8_t classes[4] = {0, 4, 3, 5};
    EXPECT_EQ(tag_class, classes[tag]) << tag;
    EXPECT_EQ(value.width(), 80u);
    // The register area is in stack order, ten bytes each, so ST3 starts at 30 even though its tag
    // is found by physical number.
    EXPECT_EQ(std::memcmp(value.resolved(), context.FloatSave.RegisterArea + 30, 10), 0);
    // ST2 is physical register 7: empty.
    ASSERT_EQ(thread_->get_register(value, reg(reg_ST2), tag_class), 0);
    EXPECT_EQ(tag_class, 5);
  }
}

TEST_F(Register_Context_Test, OneFetchUntilAWrite) {
  thread_->invalidate_context();
  const size_t first_gets = gets(), first_sets = sets();
  Unsigned_Bits value;
  uint8_t tag;
  thread_->get_register(value, reg(reg_EAX), tag);
  thread_->get_register(value, reg(reg_EBX), tag);
  // Both reads are served from one fetch.
  EXPECT_EQ(gets() - first_gets, 1u);
  EXPECT_EQ(thread_->set_register(Unsigned_Bits(5u), reg(reg_ECX)), 0);
  EXPECT_EQ(sets() - first_sets, 1u);
  // The write changes the copy already held and stores it without another fetch. It also drops
  // that copy, so the next read has to fetch.
  EXPECT_EQ(gets() - first_gets, 1u);
  thread_->get_register(value, reg(reg_ECX), tag);
  EXPECT_EQ(gets() - first_gets, 2u);
  EXPECT_EQ(value.low_word(), 5u);
}

struct Context_Recorder : Thread_Context_Listener {
  void context_changed(Thread *, const HSL_Register *reg) override { changed.push_back(reg); }
  std::vector<const HSL_Register *> changed;
};

TEST_F(Register_Context_Test, RefusalsAnswerTheirCodes) {
  Context_Recorder recorder;
  thread_->add_context_listener(&recorder);
  thread_->invalidate_context();
  // Needs the invalidation before it: with a copy still held, the read would not reach the refused
  // call.
  win32::script::fail({Call::GetThreadContext, ERROR_ACCESS_DENIED, 1, std::nullopt});
  Unsigned_Bits value(0xABCDu);
  uint8_t tag = 7;
  // A refused read answers 2 and leaves both outputs as they were.
  EXPECT_EQ(thread_->get_register(value, reg(reg_EAX), tag), 2);
  EXPECT_EQ(value.low_word(), 0xABCDu);
  EXPECT_EQ(tag, 7);
  win32::script::fail({Call::SetThreadContext, ERROR_ACCESS_DENIED, 1, std::nullopt});
  // The fetch succeeds this time and the store is refused. That answers 1, and listeners hear
  // nothing because the register did not change.
  EXPECT_EQ(thread_->set_register(Unsigned_Bits(1u), reg(reg_EAX)), 1);
  EXPECT_TRUE(recorder.changed.empty());
  EXPECT_EQ(current().Eax, 0x11223344u);
  // ESP with a refused write-back: the code, and the register as it was.
  win32::script::fail({Call::SetThreadContext, ERROR_ACCESS_DENIED, 1, std::nullopt});
  EXPECT_EQ(thread_->set_register(Unsigned_Bits(0x100u), reg(reg_ESP)), 1);
  EXPECT_EQ(current().Esp, 0x0012FF00u);
  win32::script::fail({Call::GetThreadContext, ERROR_ACCESS_DENIED, 1, std::nullopt});
  thread_->invalidate_context();
  // With the copy dropped, the write must fetch first; a refusal there gives the same code as a
  // refused store.
  EXPECT_EQ(thread_->set_register(Unsigned_Bits(1u), reg(reg_EAX)), 1);
  EXPECT_TRUE(recorder.changed.empty());
  EXPECT_EQ(thread_->set_register(Unsigned_Bits(2u), reg(reg_EAX)), 0);
  ASSERT_EQ(recorder.changed.size(), 1u);
  // Listeners get the address of the caller's register description, so it can be compared by
  // identity.
  EXPECT_EQ(recorder.changed[0], &reg(reg_EAX));
  // The recorder is a local and the debuggee belongs to the fixture, which outlives it.
  thread_->remove_context_listener(&recorder);
}

TEST_F(Register_Context_Test, InstructionPointerIsLinear) {
  EXPECT_EQ(thread_->current_pc().low_word(), code_base + 0x00401000);
  const size_t first_sets = sets();
  // The value given is linear, so the code segment's base is taken off before the store:
  // 0x00412000 becomes 0x00402000 in the record.
  EXPECT_EQ(thread_->set_register(Unsigned_Bits(code_base + 0x402000), reg(reg_EIP)), 0);
  EXPECT_EQ(current().Eip, 0x402000u);
  EXPECT_EQ(sets() - first_sets, 1u);
  EXPECT_EQ(thread_->current_pc().low_word(), code_base + 0x402000);
  EXPECT_EQ(thread_->location().address().low_word(), code_base + 0x402000);
  NT_Register_Context &context = thread_->registers();
  uint32_t limit = 0, base = 1;
  EXPECT_NE(context.selector_limit(big_selector, limit), 0);
  // The limit comes back as stored in the descriptor, not scaled to bytes, although this one
  // counts pages.
  EXPECT_EQ(limit, 0xABCDEu);
  EXPECT_NE(context.selector_base(data_selector, base), 0);
  EXPECT_EQ(base, 0x7FFDE000u);
  base = 77;
  // An unknown selector answers 0 and leaves the output alone, which the preset 77 shows.
  EXPECT_EQ(context.selector_base(0x77, base), 0);
  EXPECT_EQ(base, 77u);
  // A code selector without a descriptor.
  CONTEXT odd = current();
  odd.SegCs = 0x77;
  ASSERT_TRUE(win32::script::set_thread_context(debuggee_->pid(), tid, odd));
  thread_->invalidate_context();
  Unsigned_Bits pc(5u);
  // Without a base no linear address can be formed. Reading answers 2 and keeps the old value,
  // writing answers 1.
  EXPECT_EQ(context.linear_pc(pc), 2);
  EXPECT_EQ(pc.low_word(), 5u);
  EXPECT_EQ(context.set_linear_pc(Unsigned_Bits(0x1000u)), 1);
}

} // namespace
