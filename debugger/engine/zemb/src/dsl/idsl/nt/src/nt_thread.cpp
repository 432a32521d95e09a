/*
 * Controls one thread of the debugged process: suspends and resumes it, steps it, moves its
 * program counter and keeps the exception it last stopped on. A stop enters through record_stop,
 * which refreshes the location and sets exception_pending_; continue_execution reads that flag to
 * decide whether the exception is passed on to the program. drop_exception and keep_exception flip
 * the flag and move the program counter, with resume_address_ as the way back. The lookups of
 * exception handlers and thread-local storage start from the thread information block, found
 * through FS.
 */
#include "nt/nt_thread.hpp"

#include "cul/cul_buffer.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/x86_instruction.hpp"
#include "images/image_file.hpp"
#include "images/module_image.hpp"
#include "model/registers/intel_registers.hpp"
#include "nt/nt_process.hpp"

#include <cstring>
#include <vector>

namespace {
constexpr uint32_t exception_not_handled = 0x80010001;
// Where the thread information block keeps the storage array.
constexpr uint32_t tls_array_offset = 0x2C;
} // namespace

// Takes over the thread handle, which the destructor closes. The context is invalidated before
// refresh_location reads the program counter from it.
NT_Thread::NT_Thread(NT_Process *process, HSL_Machine *machine_description, uint32_t thread_id,
                     HANDLE thread_handle, uint32_t)
    : Thread(process, machine_description, IString(thread_id)), registers_(*this),
      stack_manager_(this), thread_handle_(thread_handle), thread_id_(thread_id) {
  invalidate_context();
  refresh_location();
  set_state(ready);
}

NT_Thread::~NT_Thread() {
  if (thread_handle_ != nullptr)
    CloseHandle(thread_handle_);
}

NT_Process *NT_Thread::nt_process() const { return static_cast<NT_Process *>(process()); }

// Windows counts suspensions, so a thread suspended twice runs again only after two resumes. On
// failure, DWORD(-1), the thawed flag keeps its old value.
uint16_t NT_Thread::freeze() {
  if (SuspendThread(thread_handle_) == static_cast<DWORD>(-1))
    return 1;
  set_thawed(0);
  return 0;
}

uint16_t NT_Thread::thaw() {
  if (ResumeThread(thread_handle_) == static_cast<DWORD>(-1))
    return 1;
  set_thawed(1);
  return 0;
}

// Undoes drop_exception: marks the exception pending again and goes back to the address saved
// there. Does nothing when one is already pending.
void NT_Thread::keep_exception() {
  if (exception_pending_ != 0)
    return;
  exception_pending_ = 1;
  set_pc(Unsigned_Bits(resume_address_));
}

// Saves the current program counter before moving to the exception address, since keep_exception
// needs it to return. With the flag cleared, continue_execution no longer passes the exception on.
void NT_Thread::drop_exception() {
  if (exception_pending_ != 1)
    return;
  exception_pending_ = 0;
  resume_address_ = current_pc().low_word();
  set_pc(Unsigned_Bits(exception_record_.ExceptionRecord.ExceptionAddress));
  process()->stopped_by(this, IString());
}

Unsigned_Bits &NT_Thread::stack_pointer(Unsigned_Bits &out) {
  Unsigned_Bits esp(0u);
  if (registers_.fetch() == 0)
    registers_.register_value(reg_ESP, esp);
  return out = Unsigned_Bits(esp.low_word());
}

// A failed read records address 0 rather than keeping the previous location.
void NT_Thread::refresh_location() {
  Unsigned_Bits address(0u);
  if (registers_.linear_pc(address) != 0)
    address = Unsigned_Bits(0u);
  set_pc_value(address);
}

// Recognises pop ebp (5D), leave (C9), and add or sub of an immediate on esp (81 or 83, then C4 or
// EC). So 83 EC 08, sub esp,8, gives 1, while 83 C0 08, add eax,8, gives 0.
uint32_t NT_Thread::is_frame_instruction(const X86_Instruction &instruction) {
  // The instruction keeps at least two bytes.
  const uint8_t *bytes = instruction.bytes();
  if (bytes == nullptr)
    return 0;
  if (bytes[0] == 0x5D || bytes[0] == 0xC9)
    return 1;
  if (bytes[0] == 0x81 || bytes[0] == 0x83)
    return bytes[1] == 0xC4 || bytes[1] == 0xEC;
  return 0;
}

void NT_Thread::continue_execution() {
  // The not-handled status lets the program's own handlers see the exception. Clearing the flag
  // keeps a later continue from setting it again for the same stop.
  if (exception_pending_ == 1) {
    exception_pending_ = 0;
    nt_process()->set_continue_status(exception_not_handled);
  }
  nt_process()->go();
}

void NT_Thread::forget_cached_state() {
  invalidate_context();
  forget_stack();
}

uint16_t NT_Thread::set_pc_register(const Unsigned_Bits &address) {
  return registers_.set_linear_pc(address);
}

void NT_Thread::cancel_single_step() {
  release_frozen_threads();
  single_step_armed_ = 0;
  registers_.clear_trap_flag();
}

void NT_Thread::arm_single_step() {
  // The other threads are frozen only once the trap flag is set, so a failure here suspends none
  // of them.
  if (registers_.set_trap_flag() != 0)
    return;
  single_step_armed_ = 1;
  freeze_other_threads();
}

void NT_Thread::single_step(uint8_t, const Instruction_Info *) {
  arm_single_step();
  continue_execution();
}

void NT_Thread::record_stop(const EXCEPTION_DEBUG_INFO &exception) {
  refresh_location();
  exception_pending_ = 1;
  exception_record_ = exception;
  // A second-chance exception has already gone past the program's handlers, so the chain is read
  // for a first chance only.
  exception_handler_ = exception.dwFirstChance == 0 ? 0 : first_exception_handler();
}

bool NT_Thread::exception_place(Exception_Place &place) const {
  if (exception_pending_ == 0)
    return false;
  const EXCEPTION_RECORD &record = exception_record_.ExceptionRecord;
  place = Exception_Place{};
  place.instruction = record.ExceptionAddress;
  const bool names_access = record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION ||
                            record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR;
  // For these two codes Windows puts the kind of access in the first parameter and the accessed
  // address in the second.
  if (names_access && record.NumberParameters >= 2) {
    place.has_access = true;
    place.access_kind = record.ExceptionInformation[0];
    place.accessed = record.ExceptionInformation[1];
  }
  return true;
}

// Succeeds only when all four bytes were read; otherwise word is left untouched.
bool NT_Thread::read_word(uint32_t address, uint32_t &word) {
  Address_Space *space = process()->address_space();
  CUL_Buffer bytes;
  if (space == nullptr || space->read(bytes, Unsigned_Bits(address), 4) != 4)
    return false;
  std::memcpy(&word, bytes.bytes(), 4);
  return true;
}

// In a Win32 thread FS selects the thread information block, so the base of that selector is the
// block's address.
bool NT_Thread::information_block(uint32_t &base) {
  if (registers_.fetch() != 0)
    return false;
  Unsigned_Bits fs;
  registers_.register_value(reg_FS, fs);
  return registers_.selector_base(fs.low_word(), base) != 0;
}

uint32_t NT_Thread::tib_word(uint32_t offset) {
  uint32_t base = 0, word = 0;
  if (!information_block(base) || !read_word(base + offset, word))
    return 0;
  return word;
}

// The block's first word points to the newest exception registration record, and that record's
// second word is the handler: base, then record, then record + 4. A failed read gives 0.
uint32_t NT_Thread::first_exception_handler() {
  uint32_t base = 0, record = 0, handler = 0;
  if (!information_block(base) || !read_word(base, record) || !read_word(record + 4, handler))
    return 0;
  return handler;
}

uint16_t NT_Thread::get_frame(Stack_Frame &frame, uint32_t index) {
  return stack_manager_.get_frame(frame, index);
}

// Finds the module's static thread-local block: the value of _tls_index picks an entry in the
// thread's storage array. With index 3 the block address is read at array + 12. The caller owns
// the result, and null means that some step found or read nothing.
std::unique_ptr<Location> NT_Thread::tls_block(Module *module) {
  uint32_t base = 0, array = 0;
  if (module == nullptr || !information_block(base) || !read_word(base + tls_array_offset, array))
    return nullptr;
  Module_Image *image = module->image() == nullptr ? nullptr : module->image()->module_image();
  if (image == nullptr)
    return nullptr;
  // The unit symbols first, then the image's own.
  const IString name("_tls_index");
  const uint8_t kinds = Image_Section::code | Image_Section::data;
  std::vector<std::unique_ptr<Location>> found;
  CUL_Pointer_List<Entry_Record> symbols;
  image->find_symbols_in_units(symbols, name, true, kinds);
  process()->add_symbol_locations(module, symbols, found);
  if (found.empty()) {
    CUL_Pointer_List<Entry_Record> own;
    image->find_symbols(own, name, true, kinds);
    process()->add_symbol_locations(module, own, found);
  }
  uint32_t index = 0, block = 0;
  if (found.empty() || !read_word(found.front()->address().low_word(), index) ||
      !read_word(array + 4 * index, block))
    return nullptr;
  return process()->address_space()->make_location(Unsigned_Bits(block));
}

// The tables are static, so the pointer stays valid after the call and is the same for every
// thread. From n = 8 up the result is null.
const HSL_Register *NT_Thread::sse_register(uint32_t n) const {
  static const HSL_Register_Descriptor descriptors[8] = {
      {1, 0xFFFF, 3, reg_XMM0, "XMM0", nullptr, nullptr, 128, 0, 0},
      {1, 0xFFFF, 3, reg_XMM1, "XMM1", nullptr, nullptr, 128, 0, 0},
      {1, 0xFFFF, 3, reg_XMM2, "XMM2", nullptr, nullptr, 128, 0, 0},
      {1, 0xFFFF, 3, reg_XMM3, "XMM3", nullptr, nullptr, 128, 0, 0},
      {1, 0xFFFF, 3, reg_XMM4, "XMM4", nullptr, nullptr, 128, 0, 0},
      {1, 0xFFFF, 3, reg_XMM5, "XMM5", nullptr, nullptr, 128, 0, 0},
      {1, 0xFFFF, 3, reg_XMM6, "XMM6", nullptr, nullptr, 128, 0, 0},
      {1, 0xFFFF, 3, reg_XMM7, "XMM7", nullptr, nullptr, 128, 0, 0},
  };
  static const HSL_Register registers[8] = {
      {descriptors[0], nullptr, nullptr}, {descriptors[1], nullptr, nullptr},
      {descriptors[2], nullptr, nullptr}, {descriptors[3], nullptr, nullptr},
      {descriptors[4], nullptr, nullptr}, {descriptors[5], nullptr, nullptr},
      {descriptors[6], nullptr, nullptr}, {descriptors[7], nullptr, nullptr}};
  return n < 8 ? &registers[n] : nullptr;
}
