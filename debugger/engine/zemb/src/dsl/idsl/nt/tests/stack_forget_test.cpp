// Writing a stack register drops the thread's walked call stack, also when the
// write-back is refused; other registers keep it. The real call-stack manager
// walks a scripted stack; a dropped stack is walked again at the next frame
// asked for, which reads the debuggee's memory (the scripted back end's log).
#include "described_code.hpp"
#include "held_debuggee.hpp"

#include "cul/unsigned_bits.hpp"
#include "hsl/hsl_machine.hpp"
#include "model/registers/intel_register_description.hpp"
#include "model/registers/intel_registers.hpp"
#include "nt/nt_thread.hpp"
#include "program/stack_frame.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using win32::script::Call;

// The addresses of the scripted pages, 4096 bytes apiece, and the selectors the script describes.
// The thread context and the selector table must use the same selector values, or the segments
// cannot be resolved.
constexpr DWORD tid = 501;
constexpr uint32_t code_page = 0x00401000;
constexpr uint32_t stack_page = 0x0012F000;
constexpr uint32_t tib_page = 0x7FFDE000;
constexpr DWORD cs = 0x1B, ss = 0x23, fs = 0x3B;

// Spreads the base over the three fields of a descriptor. For 0x7FFDE000 they are 0xE000, 0xFD and
// 0x7F. The other bits stay zero.
LDT_ENTRY flat(uint32_t base) {
  LDT_ENTRY entry{};
  entry.LimitLow = 0xFFFF;
  entry.BaseLow = WORD(base & 0xFFFF);
  entry.HighWord.Bytes.BaseMid = BYTE(base >> 16);
  entry.HighWord.Bytes.BaseHi = BYTE(base >> 24);
  return entry;
}

// The address must lie within the page with four bytes left, since nothing is checked. The value
// is copied in the host's byte order.
void put_word(std::vector<uint8_t> &page, uint32_t page_address, uint32_t address, uint32_t value) {
  std::memcpy(page.data() + (address - page_address), &value, 4);
}

// One caller: the frame at EBP 0x12FE00 returns after the call at 0x401020.
win32::script::Script script() {
  std::vector<uint8_t> code(4096, 0x90);
  // A near call of five bytes. Placed at 0x401020 it ends at 0x401025, which is the return address
  // put on the stack below.
  const uint8_t call[] = {0xE8, 0xDB, 0x00, 0x00, 0x00};
  std::memcpy(code.data() + (0x401020 - code_page), call, sizeof call);
  std::vector<uint8_t> stack(4096, 0);
  // The saved EBP of 0 ends the chain after one caller; the word above it is where that frame
  // returns to.
  put_word(stack, stack_page, 0x12FE00, 0);
  put_word(stack, stack_page, 0x12FE04, 0x401025);
  std::vector<uint8_t> tib(4096, 0);
  // The thread information block holds the stack's upper end at offset 4 and its lower limit at
  // offset 8, here 0x130000 and 0x12F000. ESP and EBP below lie between them.
  put_word(tib, tib_page, tib_page + 4, stack_page + 0x1000);
  put_word(tib, tib_page, tib_page + 8, stack_page);

  CONTEXT context{};
  context.ContextFlags = CONTEXT_ALL;
  context.Eip = 0x00401205;
  context.Esp = 0x0012FDF0;
  context.Ebp = 0x0012FE00;
  context.SegCs = cs;
  context.SegSs = ss;
  context.SegFs = fs;
  context.EFlags = 0x202;
  win32::script::Script s;
  s.program = "PROG.EXE";
  s.threads.push_back(win32::script::Thread{tid, context, 0});
  s.pages.push_back({code_page, code, true, false});
  s.pages.push_back({stack_page, stack, true, true});
  s.pages.push_back({tib_page, tib, true, true});
  s.selectors = {{cs, flat(0)}, {ss, flat(0)}, {fs, flat(tib_page)}};
  return s;
}

// The mark is the log's size at an earlier moment, so the entries from that index on are the ones
// written since.
size_t memory_reads_since(size_t mark) {
  const std::vector<win32::script::LogEntry> log = win32::script::log();
  size_t reads = 0;
  for (size_t i = mark; i < log.size(); ++i)
    reads += log[i].call == "ReadProcessMemory" ? 1 : 0;
  return reads;
}

TEST(Stack_Forget, StackRegisterWritesDropTheWalkedStack) {
  HSL_Machine machine(intel_i386_description(nullptr));
  const HSL_Register &eax = *machine.register_at(reg_EAX);
  const HSL_Register &esp = *machine.register_at(reg_ESP);
  const HSL_Register &ebp = *machine.register_at(reg_EBP);

  struct Row {
    const char *what;
    const HSL_Register &reg;
    bool refuse;
    uint16_t code;
    bool walked_again;
  };
  // Whether the stack is walked again depends on the register alone. Refusal changes just the
  // returned code, from 0 to 1, so ESP and EBP drop the stack in both of their rows and EAX in
  // neither.
  const Row rows[] = {
      {"EAX written", eax, false, 0, false}, {"EAX refused", eax, true, 1, false},
      {"ESP written", esp, false, 0, true},  {"ESP refused", esp, true, 1, true},
      {"EBP written", ebp, false, 0, true},  {"EBP refused", ebp, true, 1, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    described_code::Fixture described; // code the debug data describes: its frame pointers
    // A new debuggee for each row, so no walked stack or changed register carries over from the
    // row before.
    Held_Debuggee debuggee(script(), true);
    ASSERT_NE(debuggee.process(), nullptr);
    NT_Thread *thread = debuggee.process()->thread_by_id(tid);
    ASSERT_NE(thread, nullptr);
    described.add_module(debuggee.process()->address_space(), code_page, 0x1000);
    // The module was added after the debuggee was set up. Dropping what the thread has cached
    // makes the next walk see the described code.
    thread->forget_cached_state();
    Stack_Frame frame;
    ASSERT_EQ(thread->get_frame(frame, 0), 0);
    ASSERT_EQ(thread->get_frame(frame, 1), 0);
    EXPECT_EQ(thread->get_frame(frame, 2), 6);
    // Kept frames are handed out again without reading the debuggee.
    size_t mark = win32::script::log().size();
    ASSERT_EQ(thread->get_frame(frame, 0), 0);
    ASSERT_EQ(memory_reads_since(mark), 0u);

    // Armed only now, after the first walk, so that it meets the write-back of the register below.
    if (row.refuse)
      win32::script::fail({Call::SetThreadContext, ERROR_ACCESS_DENIED, 1, std::nullopt});
    // The one value serves all rows. EBP holds it already, so the EBP rows show that the write
    // itself drops the stack, not a change of value; and with it in ESP or EBP the stack can still
    // be walked.
    EXPECT_EQ(thread->set_register(Unsigned_Bits(0x0012FE00u), row.reg), row.code);
    mark = win32::script::log().size();
    EXPECT_EQ(thread->get_frame(frame, 0), 0);
    EXPECT_EQ(memory_reads_since(mark) != 0, row.walked_again);
  }
}

TEST(Stack_Forget, WrittenStackPointerIsTheNewWalksInnermostFrameBase) {
  Held_Debuggee debuggee(script(), true);
  ASSERT_NE(debuggee.process(), nullptr);
  NT_Thread *thread = debuggee.process()->thread_by_id(tid);
  ASSERT_NE(thread, nullptr);
  HSL_Machine machine(intel_i386_description(nullptr));
  thread->forget_cached_state();
  Stack_Frame frame;
  ASSERT_EQ(thread->get_frame(frame, 0), 0);
  // The innermost frame's base is the ESP of the scripted context. After the write it must be the
  // new value, which a stack kept from the first walk could not give.
  EXPECT_EQ(frame.frame_base()->address().low_word(), 0x0012FDF0u);
  EXPECT_EQ(thread->set_register(Unsigned_Bits(0x0012FDE0u), *machine.register_at(reg_ESP)), 0);
  ASSERT_EQ(thread->get_frame(frame, 0), 0);
  EXPECT_EQ(frame.frame_base()->address().low_word(), 0x0012FDE0u);
  // The new value has also reached the debuggee's own context, not just the thread's view of it.
  EXPECT_EQ(win32::script::thread_context(debuggee.pid(), tid)->Esp, 0x0012FDE0u);
}

} // namespace
