// Least body of the call-stack walk until it is written: no frames.
#include "call_stack_manager.hpp"

#include "unsigned_bits.hpp"

namespace {
constexpr uint16_t no_such_frame = 6;
}

Call_Stack_Manager::Call_Stack_Manager(NT_Thread *thread) : thread_(thread) {}

Call_Stack_Manager::~Call_Stack_Manager() = default;

void Call_Stack_Manager::forget_stack() { stale_ = 1; }

uint16_t Call_Stack_Manager::get_frame(Stack_Frame &, uint32_t) { return no_such_frame; }

void Call_Stack_Manager::zero_address(Unsigned_Bits &out) { out = Unsigned_Bits(0u); }
