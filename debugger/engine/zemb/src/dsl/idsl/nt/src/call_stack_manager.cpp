// The walk of a thread's i386 stack: the chain of saved frame pointers, or,
// where the innermost function keeps no usable frame pointer, a search of
// the stack for a return address after a call of that function.
#include "nt/call_stack_manager.hpp"

#include "cul/cul_exception.hpp"
#include "cul/unsigned_bits.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/address_space.hpp"
#include "idsl/process.hpp"
#include "idsl/section.hpp"
#include "model/registers/intel_registers.hpp"
#include "nt/nt_thread.hpp"
#include "program/stack_frame.hpp"
#include "readers/debug_reader.hpp"

namespace {

constexpr const char *walker_source = "zemb/src/dsl/idsl/nt/idtstmgr";
constexpr uint16_t no_such_frame = 6;
constexpr uint16_t required_object_missing = 999;
// Thread-information-block words: the stack's top and its lowest page.
constexpr uint32_t tib_stack_base = 4;
constexpr uint32_t tib_stack_limit = 8;

Address_Space *space_of(NT_Thread *thread) { return thread->process()->address_space(); }

} // namespace

Call_Stack_Manager::Call_Stack_Manager(NT_Thread *thread)
    : machine_description_(thread->machine_description()), thread_(thread) {
  readers_.push_back(std::make_unique<Stack_Reader>(space_of(thread), thread, this));
}

Call_Stack_Manager::~Call_Stack_Manager() = default;

void Call_Stack_Manager::forget_stack() {
  stale_ = 1;
  frames_.clear();
}

void Call_Stack_Manager::zero_address(Unsigned_Bits &out) { out = Unsigned_Bits(0u); }

uint16_t Call_Stack_Manager::get_frame(Stack_Frame &frame, uint32_t index) {
  if (stale_ == 1) {
    frames_.clear();
    try {
      walk();
    } catch (const CUL_Exception &) {
      // The frames found so far stay.
    }
  }
  if (index >= frames_.size())
    return no_such_frame;
  frame = *frames_[index];
  stale_ = 0;
  return 0;
}

uint32_t Call_Stack_Manager::read_register(uint32_t number, uint32_t line) {
  const HSL_Register *reg =
      machine_description_ == nullptr ? nullptr : machine_description_->register_at(number);
  Unsigned_Bits value(0u);
  uint8_t tag = 0;
  if (reg == nullptr || thread_->get_register(value, *reg, tag) != 0)
    throw CUL_Exception(walker_source, line, required_object_missing);
  return value.low_word();
}

uint32_t Call_Stack_Manager::selector_base(uint32_t number, uint32_t read_line,
                                           uint32_t selector_line) {
  const uint32_t selector = read_register(number, read_line);
  uint32_t base = 0;
  if (!thread_->registers().selector_base(selector, base))
    throw CUL_Exception(walker_source, selector_line, required_object_missing);
  return base;
}

uint32_t Call_Stack_Manager::frame_pointer() { return read_register(reg_EBP, 49); }
uint32_t Call_Stack_Manager::stack_pointer() { return read_register(reg_ESP, 110); }
uint32_t Call_Stack_Manager::instruction_pointer() { return read_register(reg_EIP, 93); }
uint32_t Call_Stack_Manager::code_base() { return selector_base(reg_CS, 75, 70); }
uint32_t Call_Stack_Manager::stack_base() { return selector_base(reg_SS, 136, 131); }

void Call_Stack_Manager::append_frame(uint32_t first, uint32_t code_address,
                                      uint32_t location_address, uint32_t frame_base) {
  auto frame = std::make_unique<Stack_Frame>();
  frame->set(space_of(thread_), Unsigned_Bits(first), Unsigned_Bits(code_address),
             Unsigned_Bits(location_address), Unsigned_Bits(frame_base), first - frame_base, 1);
  frames_.push_back(std::move(frame));
}

void Call_Stack_Manager::walk() {
  const uint32_t ebp = frame_pointer();
  const uint32_t esp = stack_base() + stack_pointer();
  const uint32_t eip = code_base() + instruction_pointer();
  if (ebp == 0) {
    // The outermost chain ends with EBP 0 (the program's start clears it), so
    // a function at its first instructions, before its prologue sets EBP up,
    // is the one frame: it starts at the stack pointer, as a debugger that
    // unwinds from the function's start shows it.
    append_frame(esp, eip, 0, esp);
    return;
  }
  append_frame(ebp, eip, 0, esp);
  std::optional<Frame_Record> record;
  if (esp <= ebp && in_debug_unit(eip) != 0)
    record = next_record(ebp);
  else
    record = first_caller(eip, ebp, esp);
  while (record.has_value()) {
    append_frame(record->frame_pointer, record->call_site, record->return_address,
                 record->stack_pointer);
    record = next_record(record->frame_pointer);
  }
}

std::optional<Frame_Record> Call_Stack_Manager::next_record(uint32_t frame_pointer) {
  for (const std::unique_ptr<Stack_Reader> &reader : readers_) {
    Frame_Record record;
    if (reader->saved_frame_pointer(frame_pointer, record.frame_pointer) == 1 &&
        reader->frame_at(frame_pointer, record.stack_pointer, record.return_address,
                         record.call_site) == 1)
      return record;
  }
  return std::nullopt;
}

uint32_t Call_Stack_Manager::in_debug_unit(uint32_t eip) {
  Section *section = space_of(thread_)->find_section(Unsigned_Bits(eip));
  if (section == nullptr)
    return 0;
  Debug_Reader *reader = section->reader_at(eip - section->start().address().low_word());
  if (reader == nullptr)
    return 0;
  return reader->global_symbols() != nullptr || reader->line_records().count() != 0 ? 1 : 0;
}

std::optional<Frame_Record> Call_Stack_Manager::first_caller(uint32_t eip, uint32_t ebp,
                                                             uint32_t esp) {
  uint32_t low = esp & ~3u;
  if (esp < ebp) {
    const uint32_t raised = std::max(esp, thread_->tib_word(tib_stack_limit)) & ~3u;
    low = raised;
    for (const std::unique_ptr<Stack_Reader> &reader : readers_)
      if (std::optional<Frame_Record> record = reader->scan_for_return(eip, raised, ebp))
        return record;
  }
  if (std::optional<Frame_Record> record = next_record(ebp))
    return record;
  uint64_t top = thread_->tib_word(tib_stack_base);
  if (top == 0)
    top = uint64_t{low} + 0xFFF;
  for (uint64_t address = low; address < top; address += 4)
    if (std::optional<Frame_Record> record = next_record(uint32_t(address)))
      return record;
  return std::nullopt;
}
