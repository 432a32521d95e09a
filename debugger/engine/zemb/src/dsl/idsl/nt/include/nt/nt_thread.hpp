// A debuggee thread under the Win32 debug interface.
#pragma once

#include "idsl/thread.hpp"
#include "nt/call_stack_manager.hpp"
#include "nt/nt_register_context.hpp"

#include <win32/debug.h>

#include <cstdint>

class NT_Process;

class NT_Thread : public Thread {
public:
  // The thread is named by its decimal id; the start address is not kept.
  NT_Thread(NT_Process *process, HSL_Machine *machine_description, uint32_t thread_id,
            HANDLE thread_handle, uint32_t start_address);
  // Closes the thread handle.
  ~NT_Thread() override;

  // SuspendThread; the thread stays thawed when it fails.
  uint16_t freeze() override;
  // ResumeThread.
  uint16_t thaw() override;
  void keep_exception() override;
  void drop_exception() override;
  // The call-stack walk's frame.
  uint16_t get_frame(Stack_Frame &frame, uint32_t index) override;
  // The block of the module's thread-local storage: the slot "_tls_index"
  // names in the thread's storage array. None on any failure.
  std::unique_ptr<Location> tls_block(Module *module) override;
  uint32_t handler_address() override { return exception_handler_; }
  Unsigned_Bits &stack_pointer(Unsigned_Bits &out) override;
  Register_Context *register_context() override { return &registers_; }
  const HSL_Register *sse_register(uint32_t n) const override;
  // The linear address of the next instruction, 0 when it cannot be read.
  void refresh_location() override;
  // pop ebp, leave, and add or sub of an immediate on esp.
  uint32_t is_frame_instruction(const X86_Instruction &instruction) override;
  // A pending exception goes back to the debuggee as not handled.
  void continue_execution() override;
  void forget_cached_state() override;
  uint16_t set_pc_register(const Unsigned_Bits &address) override;

  // The trap flag is cleared and the threads frozen for the step thawed.
  void cancel_single_step();
  // The trap flag is set and the other threads frozen.
  void arm_single_step();
  void single_step(uint8_t mode, const Instruction_Info *instruction) override;
  // Keeps the exception of a stop and the handler it would reach.
  void record_stop(const EXCEPTION_DEBUG_INFO &exception);
  // The record of a Win32 exception event.
  void record_stop(const Exception_Info &exception) override;
  // From the kept record while the exception is pending; an access violation
  // and an in-page error name their access.
  bool exception_place(Exception_Place &place) const override;
  // Three breakpoint bytes at the address with a marked report block at
  // EAX, ECX and EDX: the thread goes on after them and the stop is
  // reported with the block's texts.
  uint32_t heap_check_report(const Unsigned_Bits &address) override;

  // The debug-address slots of the thread's registers.
  uint16_t set_watch(const Unsigned_Bits &address, uint8_t access_code, uint8_t length_code,
                     uint8_t &slot_number) {
    return registers_.set_watch(address, access_code, length_code, slot_number);
  }
  uint32_t watch_triggered() { return registers_.watch_triggered(); }
  uint16_t triggered_slots(std::vector<NT_Watch_Slot> &slots) {
    return registers_.triggered_slots(slots);
  }
  uint16_t clear_watch(uint8_t slot_number) { return registers_.clear_watch(slot_number); }
  // DR6 goes to 0, so that old status bits are not taken for a new hit.
  void clear_debug_status() override { registers_.clear_dr6(); }
  void invalidate_context() { registers_.invalidate(); }
  // The call stack is walked again at its next use.
  void forget_stack() { stack_manager_.forget_stack(); }
  HANDLE thread_handle() const { return thread_handle_; }
  uint32_t thread_id() const { return thread_id_; }
  uint32_t is_single_step_armed() const { return single_step_armed_; }
  uint32_t exception_pending() const { return exception_pending_; }
  const EXCEPTION_DEBUG_INFO &exception_record() const { return exception_record_; }
  NT_Register_Context &registers() { return registers_; }
  // The word at OFFSET in the thread information block; 0 on any failure.
  uint32_t tib_word(uint32_t offset);
  // The handler of the innermost exception registration; 0 on any failure.
  uint32_t first_exception_handler();

private:
  // FS's base, the thread information block; false when it cannot be read.
  bool information_block(uint32_t &base);
  // One 32-bit word of debuggee memory; false unless all four bytes read.
  bool read_word(uint32_t address, uint32_t &word);
  NT_Process *nt_process() const;

  EXCEPTION_DEBUG_INFO exception_record_{};
  uint32_t exception_pending_ = 0;
  uint32_t exception_handler_ = 0;
  NT_Register_Context registers_;
  uint32_t single_step_armed_ = 0;
  Call_Stack_Manager stack_manager_;
  HANDLE thread_handle_;
  uint32_t thread_id_;
  uint32_t resume_address_ = 0;
};
