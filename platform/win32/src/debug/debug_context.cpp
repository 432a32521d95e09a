// Register groups of the i386 thread context.
#include "debug/debug_target.h"

#include <cstring>

namespace win32::debug {

namespace {

// Copies the register groups selected by the flags from one thread context to another and leaves
// the rest of the target as it was, its ContextFlags included. A group counts only if all its bits
// are set: the i386 group constants share the processor bit 0x10000, so a test for any common bit
// would let CONTEXT_INTEGER select the control registers too.
bool wants(DWORD flags, DWORD group) { return (flags & group) == group; }

} // namespace

void copy_context_groups(CONTEXT &to, const CONTEXT &from, DWORD flags) {
  if (wants(flags, CONTEXT_CONTROL)) {
    to.Ebp = from.Ebp;
    to.Eip = from.Eip;
    to.SegCs = from.SegCs;
    to.EFlags = from.EFlags;
    to.Esp = from.Esp;
    to.SegSs = from.SegSs;
  }
  if (wants(flags, CONTEXT_INTEGER)) {
    to.Edi = from.Edi;
    to.Esi = from.Esi;
    to.Ebx = from.Ebx;
    to.Edx = from.Edx;
    to.Ecx = from.Ecx;
    to.Eax = from.Eax;
  }
  if (wants(flags, CONTEXT_SEGMENTS)) {
    to.SegGs = from.SegGs;
    to.SegFs = from.SegFs;
    to.SegEs = from.SegEs;
    to.SegDs = from.SegDs;
  }
  if (wants(flags, CONTEXT_FLOATING_POINT))
    to.FloatSave = from.FloatSave;
  if (wants(flags, CONTEXT_EXTENDED_REGISTERS))
    std::memcpy(to.ExtendedRegisters, from.ExtendedRegisters, sizeof to.ExtendedRegisters);
  if (wants(flags, CONTEXT_DEBUG_REGISTERS)) {
    to.Dr0 = from.Dr0;
    to.Dr1 = from.Dr1;
    to.Dr2 = from.Dr2;
    to.Dr3 = from.Dr3;
    to.Dr6 = from.Dr6;
    to.Dr7 = from.Dr7;
  }
}

} // namespace win32::debug
