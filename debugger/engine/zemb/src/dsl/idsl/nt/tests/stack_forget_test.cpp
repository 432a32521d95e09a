// Writing a stack register drops the thread's walked call stack, also when the
// write-back is refused; other registers keep it. The call-stack manager is a
// recording fake here.
#include "call_stack_manager.hpp"
#include "held_debuggee.hpp"

#include "hsl_machine.hpp"
#include "nt_thread.hpp"
#include "registers/intel_register_description.hpp"
#include "registers/intel_registers.hpp"
#include "unsigned_bits.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {
std::map<const NT_Thread *, int> forgotten;
} // namespace

Call_Stack_Manager::Call_Stack_Manager(NT_Thread *thread) : thread_(thread) {}
Call_Stack_Manager::~Call_Stack_Manager() = default;
void Call_Stack_Manager::forget_stack() { ++forgotten[thread_]; }
uint16_t Call_Stack_Manager::get_frame(Stack_Frame &, uint32_t) { return 6; }
void Call_Stack_Manager::zero_address(Unsigned_Bits &out) { out = Unsigned_Bits(0u); }
// The stack reader asks the manager for it; none is walked here.
uint32_t Call_Stack_Manager::frame_pointer() { return 0; }

namespace {

using win32::script::Call;

constexpr DWORD tid = 501;

win32::script::Script script() {
  CONTEXT context{};
  context.ContextFlags = CONTEXT_ALL;
  context.Eip = 0x00401000;
  context.Esp = 0x0012FF00;
  context.Ebp = 0x0012FF40;
  context.EFlags = 0x202;
  win32::script::Script s;
  s.program = "PROG.EXE";
  s.threads.push_back(win32::script::Thread{tid, context, 0});
  return s;
}

TEST(Stack_Forget, StackRegisterWritesDropTheWalkedStack) {
  Held_Debuggee debuggee(script());
  ASSERT_NE(debuggee.process(), nullptr);
  NT_Thread *thread = debuggee.process()->thread_by_id(tid);
  ASSERT_NE(thread, nullptr);
  HSL_Machine machine(intel_i386_description(nullptr));
  const HSL_Register &eax = *machine.register_at(reg_EAX);
  const HSL_Register &esp = *machine.register_at(reg_ESP);
  const HSL_Register &ebp = *machine.register_at(reg_EBP);

  struct Row {
    const char *what;
    const HSL_Register &reg;
    bool refuse;
    uint16_t code;
    int drops;
  };
  const Row rows[] = {
      {"EAX written", eax, false, 0, 0}, {"EAX refused", eax, true, 1, 0},
      {"ESP written", esp, false, 0, 1}, {"ESP refused", esp, true, 1, 1},
      {"EBP written", ebp, false, 0, 1}, {"EBP refused", ebp, true, 1, 1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    if (row.refuse)
      win32::script::fail({Call::SetThreadContext, ERROR_ACCESS_DENIED, 1, std::nullopt});
    const int before = forgotten[thread];
    EXPECT_EQ(thread->set_register(Unsigned_Bits(0x0012FE00u), row.reg), row.code);
    EXPECT_EQ(forgotten[thread] - before, row.drops);
  }
  EXPECT_EQ(win32::script::thread_context(debuggee.pid(), tid)->Esp, 0x0012FE00u);
  EXPECT_EQ(win32::script::thread_context(debuggee.pid(), tid)->Ebp, 0x0012FE00u);
}

} // namespace
