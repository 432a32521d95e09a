// The run time's heap check called on a Win32 debuggee thread: the thread's
// registers saved and put back around the call, a near call encoded at the
// stub, and the report block the routine answers read and turned into text.
#pragma once

#include "idsl/debuggee_call.hpp"

#include <win32/debug.h>

#include <cstdint>

class NT_Process;
class NT_Thread;

// Layout of the report block the run time's heap checker fills.
namespace heap_report {
constexpr uint32_t block_size = 2236;
constexpr uint32_t marker = 0x12344321;
constexpr uint32_t kind0_offset = 40;
constexpr uint32_t kind1_offset = 44;
constexpr uint32_t count_offset = 48;
constexpr uint32_t records_offset = 52;
constexpr uint32_t record_size = 364;
constexpr uint32_t max_records = 6;
constexpr uint32_t message_base = 5000;
} // namespace heap_report

class NT_Heap_Check_Call : public Debuggee_Call {
public:
  // Saves the thread's control, integer and segment registers.
  NT_Heap_Check_Call(NT_Process *process, NT_Thread *thread,
                     const std::vector<std::unique_ptr<Location>> &candidates);
  // Puts the saved registers back when they could be saved.
  ~NT_Heap_Check_Call() override;

  // The records' messages when the block reports heap errors.
  void format_report(const CUL_Buffer &block, IString &text) override;
  // The block at EAX; 1 when all of it was read.
  uint32_t read_report(CUL_Buffer &block) override;
  // 0 or 1 for the two reports without error records, 2 for heap errors.
  uint32_t report_kind(const CUL_Buffer &block) override;
  // E8 and the distance from the end of the call to the candidate.
  const CUL_Buffer *call_instruction(const Location &stub, uint32_t index) override;

  uint32_t context_saved() const { return context_saved_; }

private:
  NT_Thread *nt_thread_;
  CONTEXT saved_context_{};
  uint32_t context_saved_ = 0;
};

// The messages of the block's records, each without its line ends and
// followed by one blank; the text is left alone for an empty block.
void format_heap_report(const CUL_Buffer &block, IString &text);
