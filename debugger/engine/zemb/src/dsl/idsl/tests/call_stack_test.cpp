// The call-stack walk over scripted stacks: in code its debug data
// describes, the chain of saved frame pointers, where it ends, and the stack
// scans without a usable frame; in code nothing describes, the frame alone,
// the walk ending there with a code that says so.
#include "described_code.hpp"
#include "held_debuggee.hpp"

#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/section.hpp"
#include "nt/nt_thread.hpp"
#include "program/stack_frame.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr DWORD tid = 701;
constexpr uint32_t code_page = 0x00401000;
constexpr uint32_t stack_page = 0x0012F000;
constexpr uint32_t tib_page = 0x7FFDE000;
constexpr DWORD cs = 0x1B, ss = 0x23, fs = 0x3B;

struct Frame_Values {
  uint32_t first, code, location, base, word;
  bool operator==(const Frame_Values &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Frame_Values &f) {
  return out << std::hex << "{" << f.first << " " << f.code << " " << f.location << " " << f.base
             << " " << f.word << "}";
}

LDT_ENTRY flat(uint32_t base) {
  LDT_ENTRY entry{};
  entry.LimitLow = 0xFFFF;
  entry.BaseLow = WORD(base & 0xFFFF);
  entry.HighWord.Bytes.BaseMid = BYTE(base >> 16);
  entry.HighWord.Bytes.BaseHi = BYTE(base >> 24);
  return entry;
}

// Code: a call to 0x401100 at 0x401020, a call to 0x401200 at 0x401110, a
// call through [0x401400] (to 0x401200) at 0x401300, nops elsewhere.
// Stack: the chain 0x12FE00 -> 0x12FE40 -> 0x12FE80 -> 0, returning after
// the calls at 0x401110, 0x401020 and 0x401300.
struct Stack_Script {
  std::vector<uint8_t> code = std::vector<uint8_t>(4096, 0x90);
  std::vector<uint8_t> stack = std::vector<uint8_t>(4096, 0);
  uint32_t ebp = 0x0012FE00, esp = 0x0012FDF0, eip = 0x00401205;

  Stack_Script() {
    put_code(0x401020, {0xE8, 0xDB, 0x00, 0x00, 0x00});
    put_code(0x401110, {0xE8, 0xEB, 0x00, 0x00, 0x00});
    put_code(0x401300, {0xFF, 0x15, 0x00, 0x14, 0x40, 0x00});
    put_code(0x401400, {0x00, 0x12, 0x40, 0x00});
    word(0x12FE00, 0x12FE40);
    word(0x12FE04, 0x401115);
    word(0x12FE40, 0x12FE80);
    word(0x12FE44, 0x401025);
    word(0x12FE80, 0);
    word(0x12FE84, 0x401306);
  }
  void put_code(uint32_t address, const std::vector<uint8_t> &bytes) {
    std::copy(bytes.begin(), bytes.end(), code.begin() + (address - code_page));
  }
  void word(uint32_t address, uint32_t value) {
    std::memcpy(stack.data() + (address - stack_page), &value, 4);
  }
  win32::script::Script script() const {
    CONTEXT context{};
    context.ContextFlags = CONTEXT_ALL;
    context.Ebp = ebp;
    context.Esp = esp;
    context.Eip = eip;
    context.SegCs = cs;
    context.SegSs = ss;
    context.SegFs = fs;
    context.EFlags = 0x202;
    win32::script::Script s;
    s.program = "PROG.EXE";
    s.threads.push_back(win32::script::Thread{tid, context, 0});
    s.pages.push_back({code_page, code, true, false});
    s.pages.push_back({stack_page, stack, true, true});
    std::vector<uint8_t> tib(4096, 0);
    const uint32_t stack_base = stack_page + 0x1000, stack_limit = stack_page;
    std::memcpy(tib.data() + 4, &stack_base, 4);
    std::memcpy(tib.data() + 8, &stack_limit, 4);
    s.pages.push_back({tib_page, tib, true, true});
    s.selectors = {{cs, flat(0)}, {ss, flat(0)}, {fs, flat(tib_page)}};
    return s;
  }
};

// What code the stack's modules hold: one code section over the code page,
// which the debug data describes or nothing does; or the page's first 0x200
// bytes in a module nothing describes, the rest in one the debug data does.
enum class Code { described, unknown, split };

constexpr uint16_t no_such_frame = 6, frame_not_walked = 2;

// The walk of a held debuggee over CODE; PAST, the answer for the index
// after the last frame.
std::vector<Frame_Values> walk(const Stack_Script &stack, Code code = Code::described,
                               uint16_t *past = nullptr,
                               const std::function<void(NT_Thread &)> &check = {}) {
  described_code::Fixture described; // outlives the debuggee's modules
  Held_Debuggee debuggee(stack.script(), true);
  NT_Thread *thread = debuggee.process()->thread_by_id(tid);
  EXPECT_NE(thread, nullptr);
  if (thread == nullptr)
    return {};
  Address_Space *space = debuggee.process()->address_space();
  if (code == Code::described) {
    described.add_module(space, code_page, 0x1000);
  } else {
    const uint32_t size = code == Code::split ? 0x200 : 0x1000;
    auto *module = new Module(space, nullptr, 0, 0x400000);
    module->add_section(new Section(space, 1, IString(".text"), 1, 0x20, size, code_page, 0));
    space->add_module(module);
    if (code == Code::split)
      described.add_module(space, code_page + size, 0x1000 - size);
  }
  thread->forget_cached_state();
  std::vector<Frame_Values> out;
  Stack_Frame frame;
  uint16_t answer = 0;
  for (uint32_t i = 0; (answer = thread->get_frame(frame, i)) == 0; ++i)
    out.push_back({frame.first()->address().low_word(), frame.code_address()->address().low_word(),
                   frame.location_address()->address().low_word(),
                   frame.frame_base()->address().low_word(), frame.frame_word()});
  if (past != nullptr)
    *past = answer;
  if (check)
    check(*thread);
  return out;
}

const Frame_Values frame0{0x12FE00, 0x401205, 0, 0x12FDF0, 0x10};
const Frame_Values frame1{0x12FE40, 0x401110, 0x401115, 0x12FE08, 0x38};
const Frame_Values frame2{0x12FE80, 0x401020, 0x401025, 0x12FE48, 0x38};
const Frame_Values frame3{0, 0x401300, 0x401306, 0x12FE88, 0u - 0x12FE88};

struct Walk_Case {
  const char *what;
  std::function<void(Stack_Script &)> change;
  std::vector<Frame_Values> frames;
};

TEST(Call_Stack_Walk, ScriptedStacks) {
  const Walk_Case cases[] = {
      {"the chain, ending one frame after a saved frame pointer of 0",
       [](Stack_Script &) {},
       {frame0, frame1, frame2, frame3}},
      {"a saved frame pointer equal to the thread's ends the chain",
       [](Stack_Script &s) { s.word(0x12FE40, 0x12FE00); },
       {frame0, frame1}},
      {"a saved frame pointer below the thread's ends the chain",
       [](Stack_Script &s) { s.word(0x12FE40, 0x12FD00); },
       {frame0, frame1}},
      {"a chain pointing back down ends",
       [](Stack_Script &s) { s.word(0x12FE80, 0x12FE40); },
       {frame0, frame1, frame2}},
      {"a return address after no call ends the chain",
       [](Stack_Script &s) { s.word(0x12FE44, 0x401050); },
       {frame0, frame1}},
      {"a return address outside the code ends the chain",
       [](Stack_Script &s) { s.word(0x12FE44, 0x00405000); },
       {frame0, frame1}},
      {"EBP 0 (a function before its prologue, called from the outermost "
       "frame): the function's frame alone, at the stack pointer",
       [](Stack_Script &s) { s.ebp = 0; },
       {{0x12FDF0, 0x401205, 0, 0x12FDF0, 0}}},
      {"EBP is the described function's own frame pointer, whatever return address lies "
       "below it: the chain is followed, the stack not searched",
       [](Stack_Script &s) {
         s.word(0x12FDF8, 0x401115);
         s.word(0x12FE00, 0x12FE80);
         s.word(0x12FE04, 0x401025);
       },
       {frame0, {0x12FE80, 0x401020, 0x401025, 0x12FE08, 0x78}, frame3}},
      {"above EBP every stack word is tried as a frame pointer",
       [](Stack_Script &s) {
         s.ebp = 0x12FD00;
         s.esp = 0x12FE00;
         s.word(0x12FE00, 0);
         s.word(0x12FE04, 0);
         s.word(0x12FE20, 0x12FE40);
         s.word(0x12FE24, 0x401115);
       },
       {{0x12FD00, 0x401205, 0, 0x12FE00, 0u - 0x100},
        {0x12FE40, 0x401110, 0x401115, 0x12FE28, 0x18},
        frame2,
        frame3}},
  };
  for (const Walk_Case &c : cases) {
    SCOPED_TRACE(c.what);
    Stack_Script stack;
    c.change(stack);
    uint16_t past = 0;
    EXPECT_EQ(walk(stack, Code::described, &past), c.frames);
    EXPECT_EQ(past, no_such_frame);
  }
}

// Code that neither call-frame information nor debug data describes is not
// walked by guesses: its frame starts at the stack pointer (its EBP may be
// anything) and is the last, and past it the walk says it ended there.
TEST(Call_Stack_Walk, CodeNothingDescribesEndsTheWalk) {
  const struct {
    const char *what;
    Code code;
    std::function<void(Stack_Script &)> change;
    std::vector<Frame_Values> frames;
  } cases[] = {
      {"a chain of frame pointers is not followed",
       Code::unknown,
       [](Stack_Script &) {},
       {{0x12FDF0, 0x401205, 0, 0x12FDF0, 0}}},
      {"nor is the stack searched for a return address",
       Code::unknown,
       [](Stack_Script &s) { s.word(0x12FDF8, 0x401115); },
       {{0x12FDF0, 0x401205, 0, 0x12FDF0, 0}}},
      {"EBP 0",
       Code::unknown,
       [](Stack_Script &s) { s.ebp = 0; },
       {{0x12FDF0, 0x401205, 0, 0x12FDF0, 0}}},
      {"described code's caller that nothing describes is the last frame",
       Code::split,
       [](Stack_Script &) {},
       {frame0, frame1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Stack_Script stack;
    c.change(stack);
    uint16_t past = 0;
    EXPECT_EQ(walk(stack, c.code, &past), c.frames);
    EXPECT_EQ(past, frame_not_walked);
  }
}

TEST(Call_Stack_Walk, IndexesPastTheEndLeaveTheSameWalk) {
  Stack_Script stack;
  std::vector<Frame_Values> again;
  walk(stack, Code::described, nullptr, [&](NT_Thread &thread) {
    Stack_Frame frame;
    EXPECT_EQ(thread.get_frame(frame, 10), 6);
    EXPECT_EQ(thread.get_frame(frame, 10), 6);
    for (uint32_t i = 0; thread.get_frame(frame, i) == 0; ++i)
      again.push_back({frame.first()->address().low_word(),
                       frame.code_address()->address().low_word(),
                       frame.location_address()->address().low_word(),
                       frame.frame_base()->address().low_word(), frame.frame_word()});
    EXPECT_EQ(thread.frame_count(), 4u);
  });
  EXPECT_EQ(again, (std::vector<Frame_Values>{frame0, frame1, frame2, frame3}));
}

TEST(Call_Stack_Walk, UnreadableSelectorGivesNoFrames) {
  Stack_Script stack;
  win32::script::Script s = stack.script();
  s.selectors.erase(s.selectors.begin() + 1);
  Held_Debuggee debuggee(s, true);
  NT_Thread *thread = debuggee.process()->thread_by_id(tid);
  ASSERT_NE(thread, nullptr);
  thread->forget_cached_state();
  Stack_Frame frame;
  EXPECT_EQ(thread->get_frame(frame, 0), 6);
}

} // namespace
