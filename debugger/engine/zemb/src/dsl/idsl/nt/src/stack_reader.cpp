/*
 * Finds callers by reading a thread's stack and checking possible return addresses against the
 * code in front of them. With frame pointers, frame_at takes the return address from its fixed
 * place, call_site_before looks for the call that ends there, and saved_frame_pointer leads to the
 * next frame. Without them, scan_for_return walks the stack word by word and accepts a word only
 * if the call before it leads to the current function, which reaches_function decides. A failed
 * read or decode counts as no match.
 */
#include "nt/call_stack_manager.hpp"

#include "cul/cul_buffer.hpp"
#include "idsl/address_space.hpp"
#include "idsl/instruction_info.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "idsl/module.hpp"
#include "idsl/section.hpp"
#include "nt/nt_thread.hpp"
#include "readers/debug_reader.hpp"
#include "readers/procedure_fields.hpp"
#include "readers/symbol_node.hpp"

#include <cstring>
#include <functional>

namespace {

// An x86 instruction has at most 15 bytes, so 16 bytes before a return address cover the longest
// call.
constexpr uint32_t call_window = 16;

// The address a call or jump goes to: its direct target, or the word its
// memory operand names.
std::optional<uint32_t> destination(const Instruction_Info &instruction,
                                    const std::function<bool(uint32_t, uint32_t &)> &read_word) {
  if (const Unsigned_Bits *target = instruction.target())
    return target->low_word();
  uint32_t word = 0;
  // Serves calls through a pointer in memory: the destination is the word stored there, not the
  // address of the operand.
  if (const Unsigned_Bits *slot = instruction.memory_operand_address())
    if (read_word(slot->low_word(), word))
      return word;
  return std::nullopt;
}

} // namespace

Stack_Reader::Stack_Reader(Address_Space *address_space, NT_Thread *thread,
                           Call_Stack_Manager *manager)
    : address_space_(address_space), thread_(thread), manager_(manager) {}

bool Stack_Reader::read_word(uint32_t address, uint32_t &word) {
  CUL_Buffer bytes;
  if (address_space_->read(bytes, Unsigned_Bits(address), 4) != 4)
    return false;
  std::memcpy(&word, bytes.bytes(), 4);
  return true;
}

// Writes the saved value even when the check rejects it. 0 is accepted as the end of the chain;
// any other value must lie above both this frame and the manager's frame pointer. With both at
// 0x12FF00, 0x12FF40 passes and 0x12FEF0 does not.
uint32_t Stack_Reader::saved_frame_pointer(uint32_t frame_pointer, uint32_t &saved) {
  if (!read_word(frame_pointer, saved))
    return 0;
  // A chain that does not climb the stack would never end.
  return saved == 0 || (saved > manager_->frame_pointer() && saved > frame_pointer) ? 1 : 0;
}

uint32_t Stack_Reader::frame_at(uint32_t frame_pointer, uint32_t &stack_pointer,
                                uint32_t &return_address, uint32_t &call_site) {
  uint32_t word = 0;
  if (!read_word(frame_pointer + 4, word))
    return 0;
  // The saved frame pointer is at +0 and the return address at +4, so the caller's stack goes on
  // at +8: frame 0x12FF00 gives 0x12FF08.
  stack_pointer = frame_pointer + 8;
  return_address = word;
  return call_site_before(return_address, call_site);
}

Section *Stack_Reader::code_section_at(uint32_t address) {
  CUL_Pointer_List<Module> &modules = address_space_->modules();
  for (uint32_t m = 0; m < modules.count(); ++m) {
    CUL_Pointer_List<Section> &sections = modules.at(m)->sections();
    for (uint32_t s = 0; s < sections.count(); ++s) {
      Section *section = sections.at(s);
      if (section->contains(Unsigned_Bits(address)) && section->is_code() == 1)
        return section;
    }
  }
  return nullptr;
}

uint32_t Stack_Reader::call_site_before(uint32_t return_address, uint32_t &call_site) {
  Section *section = code_section_at(return_address);
  // The lower bound keeps return_address - call_window from wrapping below address 0.
  if (section == nullptr || return_address < call_window)
    return 0;
  CUL_Buffer bytes;
  if (address_space_->read(bytes, Unsigned_Bits(return_address - call_window), call_window) !=
      call_window)
    return 0;
  uint8_t window[call_window];
  std::memcpy(window, bytes.bytes(), call_window);
  uint32_t length = 0;
  if (call_length_before(window, section->code_width(), length) == 0)
    return 0;
  call_site = return_address - length;
  return 1;
}

// Decodes from each byte that is one of four opcodes and accepts the first instruction that ends
// exactly at the end of the window. An E8 call with its 4-byte displacement is 5 bytes long, so it
// matches at i = 11, where 16 - 11 = 5. As i goes up, the longest match wins.
uint32_t Stack_Reader::call_length_before(const uint8_t (&bytes)[16], uint8_t code_mode,
                                          uint32_t &length) {
  const Intel_Instruction_Set *decoder = thread_->instruction_set();
  if (decoder == nullptr)
    return 0;
  const CUL_Buffer code(bytes, call_window);
  for (uint32_t i = 0; i < call_window; ++i) {
    const uint8_t b = bytes[i];
    if (b != 0x9A && b != 0xE8 && b != 0xFF && b != 0xCB)
      continue;
    CUL_Pointer_List<Instruction_Info> decoded;
    decoder->disassemble_block(decoded, code, nullptr, i, code_mode, 0, nullptr);
    const uint32_t first_length = decoded.count() == 0 ? 0 : decoded.at(0)->length();
    // The decoded instructions belong to this loop, so they are deleted on each pass, after the
    // length has been copied out.
    for (uint32_t k = 0; k < decoded.count(); ++k)
      delete decoded.at(k);
    if (first_length == call_window - i) {
      length = first_length;
      return 1;
    }
  }
  return 0;
}

std::optional<Frame_Record> Stack_Reader::scan_for_return(uint32_t eip, uint32_t start,
                                                          uint32_t limit) {
  auto read = [this](uint32_t address, uint32_t &word) { return read_word(address, word); };
  // The 64-bit counter lets the loop end when limit is close to 0xFFFFFFFF, where a 32-bit one
  // would wrap to 0.
  for (uint64_t a = start; a < limit; a += 4) {
    uint32_t v = 0;
    if (!read_word(uint32_t(a), v) || code_section_at(v) == nullptr || v < call_window)
      continue;
    // For v = 0x401005 the starts run from 0x400FF5 up, and a 5-byte call matches at 0x401000
    // because its length equals v - c.
    for (uint32_t c = v - call_window; c < v; ++c) {
      std::unique_ptr<Instruction_Info> call =
          thread_->decode_instruction(Unsigned_Bits(c), nullptr);
      if (call == nullptr || !call->is_call() || call->length() != v - c)
        continue;
      std::optional<uint32_t> target = destination(*call, read);
      if (target.has_value() && (*target == eip || reaches_function(eip, *target) == 1))
        return Frame_Record{limit, uint32_t(a) + 4, v, c};
    }
  }
  return std::nullopt;
}

// Decides whether a call to target can have led to eip. The function's start comes from the
// procedure symbols, else from the address ranges, else from the start of the section, which
// accepts more targets.
uint32_t Stack_Reader::reaches_function(uint32_t eip, uint32_t target) {
  Section *section = address_space_->find_section(Unsigned_Bits(eip));
  if (section == nullptr)
    return 0;
  const uint32_t start = section->start().address().low_word();
  const uint32_t offset = eip - start;
  uint32_t function_start = start;
  if (Debug_Reader *reader = section->reader_at(offset)) {
    bool found = false;
    for (Symbol_Node *node = reader->global_symbols(); node != nullptr && !found;
         node = node->next_sibling()) {
      Procedure_Fields fields;
      // The end is exclusive, and the sum is taken in 64 bits so that a large offset plus length
      // cannot wrap.
      if (procedure_fields(node->record(), fields) && fields.section == section->number() &&
          offset >= fields.offset && uint64_t{offset} < uint64_t{fields.offset} + fields.length) {
        function_start = start + fields.offset;
        found = true;
      }
    }
    CUL_Pointer_List<Segment_Range> &ranges = reader->address_ranges();
    for (uint32_t i = 0; i < ranges.count() && !found; ++i) {
      const Segment_Range *range = ranges.at(i);
      if (range->section != nullptr && range->section->number == section->number() &&
          offset >= range->offset && uint64_t{offset} < uint64_t{range->offset} + range->size) {
        function_start = start + range->offset;
        found = true;
      }
    }
  }
  if (function_start <= target && target <= eip)
    return 1;
  // A thunk: follow the first branch or call from the target.
  auto read = [this](uint32_t address, uint32_t &word) { return read_word(address, word); };
  uint32_t address = target;
  std::unique_ptr<Instruction_Info> instruction;
  for (;;) {
    // The previous instruction is an input to this decode and is freed only by the assignment,
    // after the call has returned.
    instruction = thread_->decode_instruction(Unsigned_Bits(address), instruction.get());
    if (instruction == nullptr || !instruction->is_valid() || instruction->length() == 0)
      return 0;
    if (instruction->is_transfer() || instruction->is_call())
      break;
    address += instruction->length();
  }
  // Only one hop is followed: it must land between the function's start and eip, or the target is
  // rejected.
  std::optional<uint32_t> next = destination(*instruction, read);
  return next.has_value() && function_start <= *next && *next <= eip ? 1 : 0;
}
