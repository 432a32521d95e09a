/*
 * Runs a heap-check routine on a debuggee thread: it saves the registers, encodes a call to a
 * candidate routine and reads the report from the address found in EAX. The destructor puts the
 * registers back, so the object has to outlive the call. A report is formatted only when both of
 * its kind words are zero.
 */
#include "nt/nt_heap_check_call.hpp"

#include "idsl/address_space.hpp"
#include "model/registers/intel_registers.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

#include <cstring>

namespace {

uint32_t word_at(const CUL_Buffer &block, uint32_t offset) {
  if (block.bytes() == nullptr || offset + 4 > block.length())
    return 0;
  uint32_t value = 0;
  // Little-endian: the bytes 78 56 34 12 give 0x12345678.
  for (uint32_t i = 0; i < 4; ++i)
    value |= uint32_t(block.bytes()[offset + i]) << (8 * i);
  return value;
}

} // namespace

NT_Heap_Check_Call::NT_Heap_Check_Call(NT_Process *process, NT_Thread *thread,
                                       const std::vector<std::unique_ptr<Location>> &candidates)
    : Debuggee_Call(process, thread, candidates), nt_thread_(thread) {
  // Floating-point and debug registers are not in these flags, so the restore leaves them as they
  // are.
  saved_context_.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS;
  context_saved_ = GetThreadContext(thread->thread_handle(), &saved_context_) != 0 ? 1 : 0;
}

NT_Heap_Check_Call::~NT_Heap_Check_Call() {
  if (context_saved_ == 0)
    return;
  nt_thread_->invalidate_context();
  SetThreadContext(nt_thread_->thread_handle(), &saved_context_);
  nt_thread_->invalidate_location();
}

void NT_Heap_Check_Call::format_report(const CUL_Buffer &block, IString &text) {
  if (report_kind(block) == 2)
    format_heap_report(block, text);
}

uint32_t NT_Heap_Check_Call::read_report(CUL_Buffer &block) {
  if (nt_thread_->registers().fetch() != 0)
    return 0;
  Unsigned_Bits eax;
  nt_thread_->registers().register_value(reg_EAX, eax);
  Address_Space *space = process()->address_space();
  if (space == nullptr)
    return 0;
  return space->read(block, eax, heap_report::block_size) == heap_report::block_size ? 1 : 0;
}

uint32_t NT_Heap_Check_Call::report_kind(const CUL_Buffer &block) {
  if (word_at(block, heap_report::kind0_offset) != 0)
    return 0;
  if (word_at(block, heap_report::kind1_offset) != 0)
    return 1;
  return 2;
}

const CUL_Buffer *NT_Heap_Check_Call::call_instruction(const Location &stub, uint32_t index) {
  Unsigned_Bits distance;
  candidate(index).distance(distance, stub);
  // A near call counts from the end of its own five bytes: a distance of 0x100 is encoded as 0xFB,
  // stored lowest byte first.
  const uint32_t displacement = distance.low_word() - 5;
  uint8_t bytes[5] = {0xE8};
  for (uint32_t i = 0; i < 4; ++i)
    bytes[1 + i] = uint8_t(displacement >> (8 * i));
  set_call_code(std::make_unique<CUL_Buffer>(bytes, 5));
  return call_code();
}
