/*
 * Recognises a stop that carries a heap-check report and turns it into text for the notification.
 * heap_check_report asks for three breakpoint bytes, three equal registers and a marked block in
 * turn, and returns 0 at the first mismatch, before it moves the program counter.
 */
#include "idsl/address_space.hpp"
#include "idsl/process.hpp"
#include "model/registers/intel_registers.hpp"
#include "nt/nt_event_records.hpp"
#include "nt/nt_heap_check_call.hpp"
#include "nt/nt_thread.hpp"

namespace {
constexpr uint32_t breakpoint_marker_length = 3;
}

uint32_t NT_Thread::heap_check_report(const Unsigned_Bits &address) {
  Address_Space *space = process()->address_space();
  if (space == nullptr)
    return 0;
  CUL_Buffer marker;
  if (space->read(marker, address, breakpoint_marker_length) != breakpoint_marker_length)
    return 0;
  for (uint32_t i = 0; i < breakpoint_marker_length; ++i)
    if (marker.bytes()[i] != 0xCC)
      return 0;
  if (registers().fetch() != 0)
    return 0;
  Unsigned_Bits eax, ecx, edx;
  registers().register_value(reg_EAX, eax);
  registers().register_value(reg_ECX, ecx);
  registers().register_value(reg_EDX, edx);
  // All three registers must hold the block's address, which tells a report from an ordinary
  // breakpoint.
  if (!(eax == ecx) || !(eax == edx))
    return 0;
  CUL_Buffer block;
  if (space->read(block, eax, heap_report::block_size) != heap_report::block_size)
    return 0;
  const uint8_t *b = block.bytes();
  const uint32_t first =
      uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  if (first != heap_report::marker)
    return 0;
  // Steps over the breakpoint bytes, from 0x401000 to 0x401003, so that continuing does not run
  // into them again.
  Unsigned_Bits after = address;
  after += Unsigned_Bits(breakpoint_marker_length);
  set_pc(after);
  process()->mark_report_stop();
  IString text;
  format_heap_report(block, text);
  notify_stopped_for_report(text);
  return 1;
}

// An Exception_Info of another kind is ignored.
void NT_Thread::record_stop(const Exception_Info &exception) {
  if (const auto *event = dynamic_cast<const NT_Exception_Info *>(&exception))
    record_stop(event->record());
}
