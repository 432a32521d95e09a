/*
 * Plays a debuggee out of a map of bytes, so the stepping code can be driven without an operating
 * system or a running program. Step_Process owns the byte space and its threads, and add_section
 * lays modules and sections over the addresses that put has filled. Step_Thread executes no
 * instruction: it appends each resume, single step, freeze and thaw to a list of strings that a
 * test compares as a whole. The program counter, stack pointer, frames and registers are public
 * fields a test sets before it steps. Afterwards planted reads the stops back from the patch
 * manager.
 */
#include "stepping_support.hpp"

#include "idsl/code_patch.hpp"
#include "idsl/instruction_info.hpp"
#include "idsl/x86_instruction.hpp"

#include <cstdio>

Byte_Space::~Byte_Space() = default;

void Byte_Space::put(uint32_t address, const std::vector<uint8_t> &bytes) {
  for (uint8_t b : bytes)
    memory_[address++] = b;
}

// A read may come back short: it ends at the first address without a byte, and both the buffer and
// the answer hold what was found. With bytes up to 0x10FF, asking for 4 at 0x10FE gives 2.
uint32_t Byte_Space::read_raw(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < length; ++i) {
    auto found = memory_.find(address.low_word() + i);
    if (found == memory_.end())
      break;
    out.push_back(found->second);
  }
  buffer.assign(out.data(), uint32_t(out.size()));
  return uint32_t(out.size());
}

// All or nothing: every address is checked before the first byte changes, so a write that runs
// over an edge answers 0 and leaves memory as it was. New addresses come into being through put
// alone. The buffer must hold at least length bytes.
uint32_t Byte_Space::write_raw(const CUL_Buffer &buffer, const Unsigned_Bits &address,
                               uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    if (memory_.count(address.low_word() + i) == 0)
      return 0;
  for (uint32_t i = 0; i < length; ++i)
    memory_[address.low_word() + i] = buffer.bytes()[i];
  return length;
}

Step_Process::Step_Process()
    : Process(nullptr, nullptr, IString("1"), IString("0"), nullptr, IString()), space_(this) {}

Step_Process::~Step_Process() {
  // The count is tested before it is lowered, which keeps the unsigned index from wrapping when
  // there are no threads.
  for (uint32_t i = threads().count(); i-- > 0;)
    delete threads().at(i);
  // The base class is destroyed after this body, so it is left an empty list and no pointers to
  // deleted threads.
  threads() = CUL_Pointer_List<Thread>();
}

Section *Step_Process::add_section(uint32_t base, uint32_t size, uint8_t record_class,
                                   uint32_t kernel, uint32_t nostep) {
  auto *module = new Flag_Module(&space_, kernel, nostep);
  auto *section = new Section(&space_, 1, IString(".text"), record_class, 0x20, size, base, 0);
  module->add_section(section);
  space_.add_module(module);
  return section;
}

Step_Thread::Step_Thread(Step_Process *process, HSL_Machine *machine, uint32_t pc, const char *name)
    : Thread(process, machine, IString(name)), pc(pc) {
  set_state(ready);
}

uint16_t Step_Thread::freeze() {
  events.push_back("freeze");
  set_thawed(0);
  return 0;
}

uint16_t Step_Thread::thaw() {
  events.push_back("thaw");
  set_thawed(1);
  return 0;
}

uint16_t Step_Thread::get_frame(Stack_Frame &frame, uint32_t index) {
  // The index counts from the innermost frame at 0. Past the end the answer is 6 and the frame
  // stays untouched.
  if (index >= frames.size())
    return 6;
  frame.set(process()->address_space(), Unsigned_Bits(0u), Unsigned_Bits(0u),
            Unsigned_Bits(frames[index].return_address), Unsigned_Bits(frames[index].frame_base),
            16, 1);
  return 0;
}

uint16_t Step_Thread::set_pc_register(const Unsigned_Bits &address) {
  pc = address.low_word();
  return 0;
}

void Step_Thread::single_step(uint8_t mode, const Instruction_Info *instruction) {
  char text[64];
  if (instruction == nullptr)
    std::snprintf(text, sizeof text, "step %u none", unsigned(mode));
  else
    std::snprintf(text, sizeof text, "step %u %#x", unsigned(mode),
                  instruction->address().low_word());
  events.push_back(text);
}

std::map<uint8_t, std::set<uint32_t>> planted(Patch_Manager &manager) {
  std::map<uint8_t, std::set<uint32_t>> out;
  for (uint8_t category = 0; category <= 4; ++category) {
    Patch_Kind_List *list = manager.kind_list(category);
    // A category with no list or no patches gets no key at all; callers that index the map then
    // see an empty set.
    for (uint32_t i = 0; list != nullptr && i < list->patches().count(); ++i)
      out[category].insert(list->patches().at(i)->address().low_word());
  }
  return out;
}

uint32_t Step_Thread::is_frame_instruction(const X86_Instruction &instruction) {
  return instruction.bytes()[0] == 0x5D || instruction.bytes()[0] == 0xC9 ? 1 : 0;
}
