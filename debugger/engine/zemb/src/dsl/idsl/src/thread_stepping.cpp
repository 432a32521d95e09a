// How a thread runs, steps one instruction, steps over calls, out of frames
// and through address ranges: instructions ahead of the thread are decoded
// and temporary stops planted where control can leave straight-line code.
#include "idsl/thread.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/cul_exception.hpp"
#include "idsl/address_space.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/process.hpp"
#include "idsl/section.hpp"
#include "idsl/step_range_source.hpp"
#include "idsl/x86_instruction.hpp"
#include "program/stack_frame.hpp"

#include <algorithm>

namespace {

constexpr const char *thread_source = "zemb/src/dsl/idsl/idcthrd";
constexpr uint16_t refused = 1;
constexpr uint16_t in_kernel = 15;
constexpr uint16_t list_index_past_end = 6;
constexpr uint16_t required_object_missing = 999;
// Instructions decoded ahead per block, in maximum instruction lengths.
constexpr uint32_t block_lengths = 32;

// 0 stands for a target that is not known, which step_in_range tests for.
uint32_t target_of(const Instruction_Info &instruction) {
  const Unsigned_Bits *target = instruction.target();
  return target == nullptr ? 0 : target->low_word();
}

} // namespace

uint32_t Thread::busy() const { return process_->no_pending_command() == 0; }

uint32_t Thread::in_kernel_section() {
  Section *section = address_space_->find_section(current_pc());
  return section != nullptr && section->is_kernel() != 0;
}

uint8_t Thread::code_mode(const Unsigned_Bits &address) {
  Section *section = address_space_->find_section(address);
  return section == nullptr ? 0 : section->code_width();
}

// Adopts the decoder's raw pointers into owning ones. A short read is decoded as far as it goes.
// The last instruction is dropped when invalid, since the end of the block may have cut it in two;
// a caller that goes on decoding meets it again at the start of the next block.
std::vector<std::unique_ptr<Instruction_Info>>
Thread::decode_block(const Unsigned_Bits &address, uint32_t length,
                     const Instruction_Info *previous) {
  std::vector<std::unique_ptr<Instruction_Info>> out;
  CUL_Buffer bytes;
  if (instruction_set_ == nullptr || address_space_->read(bytes, address, length) == 0)
    return out;
  CUL_Pointer_List<Instruction_Info> decoded;
  instruction_set_->disassemble_block(decoded, bytes, &address, 0, code_mode(address), 0, previous);
  out.reserve(decoded.count());
  for (uint32_t i = 0; i < decoded.count(); ++i)
    out.emplace_back(decoded.at(i));
  if (!out.empty() && !out.back()->is_valid())
    out.pop_back();
  return out;
}

// Reads one maximum instruction length, which can hold several short instructions; the first is
// kept and the wrappers free the others. An invalid first instruction is returned as it is, so
// callers have to check for it as well as for null.
std::unique_ptr<Instruction_Info> Thread::decode_instruction(const Unsigned_Bits &address,
                                                             const Instruction_Info *previous) {
  if (instruction_set_ == nullptr)
    return nullptr;
  CUL_Buffer bytes;
  if (address_space_->read(bytes, address, instruction_set_->value().low_word()) == 0)
    return nullptr;
  CUL_Pointer_List<Instruction_Info> decoded;
  instruction_set_->disassemble_block(decoded, bytes, &address, 0, code_mode(address), 0, previous);
  std::unique_ptr<Instruction_Info> first;
  for (uint32_t i = 0; i < decoded.count(); ++i) {
    std::unique_ptr<Instruction_Info> one(decoded.at(i));
    if (i == 0)
      first = std::move(one);
  }
  return first;
}

void Thread::plant(uint8_t category, const Unsigned_Bits &address) {
  patch_manager_->add_patch(category, address);
}

void Thread::add_step_range(std::unique_ptr<Location_Range_Interface> range) {
  step_ranges_.push_back(std::move(range));
}

uint16_t Thread::run() {
  if (busy())
    return refused;
  prepare_step(3, nullptr);
  resume();
  return 0;
}

uint16_t Thread::step_instruction() {
  if (busy())
    return refused;
  if (in_kernel_section())
    return in_kernel;
  // Mode 2 makes single_step_from_pc plant a stop behind a call, so the way back is caught once
  // the step has gone in.
  prepare_step(2, this);
  single_step_from_pc(2, nullptr);
  return 0;
}

uint16_t Thread::step_over_instruction() {
  if (busy())
    return refused;
  if (in_kernel_section())
    return in_kernel;
  prepare_step(3, this);
  step_over(2, nullptr);
  return 0;
}

// One level looks ahead in the code for the next control instruction; more levels rely on the
// stack frames alone.
uint16_t Thread::step_return(uint32_t levels) {
  if (busy() || levels == 0)
    return refused;
  prepare_step(3, nullptr);
  if (levels > 1)
    step_return_frames(levels);
  else
    step_return_one_level();
  return 0;
}

// Needs the pc to lie in one of the ranges, or step_in_range throws; with no ranges it steps a
// single instruction. prepare_step comes first because it clears the flag, source and ranges set
// after it. The ranges are cloned, so the caller keeps its own.
uint16_t Thread::step_range(const std::vector<const Location_Range *> &ranges, uint8_t mode,
                            uint32_t flag, std::unique_ptr<Step_Range_Source> source) {
  if (busy())
    return refused;
  if (in_kernel_section())
    return in_kernel;
  prepare_step(mode, this);
  step_flag_ = flag;
  range_source_ = std::move(source);
  for (const Location_Range *range : ranges)
    add_step_range(range->clone());
  if (step_ranges_.empty())
    single_step_from_pc(2, nullptr);
  else
    step_in_range(current_pc());
  return 0;
}

uint16_t Thread::run_to_handler() {
  if (busy())
    return refused;
  prepare_step(2, this);
  // 0: no handler was recorded at the stop.
  const uint32_t handler = handler_address();
  if (handler != 0) {
    Section *section = address_space_->find_section(Unsigned_Bits(handler));
    if (section == nullptr || section->is_kernel() == 0)
      plant(Patch_Manager::exit, Unsigned_Bits(handler));
  }
  continue_execution();
  return 0;
}

void Thread::single_step(uint8_t, const Instruction_Info *) {}

uint16_t Thread::run_in_ranges(const std::vector<const Location_Range *> &ranges, uint8_t kind,
                               uint8_t flag) {
  return step_range(ranges, kind, flag, make_run_command());
}

uint16_t Thread::machine_step_2() { return step_instruction(); }

uint16_t Thread::machine_step_3() { return step_over_instruction(); }

// Wipes what the previous step left, including its transient stops, so that they do not end the
// new one. Call it before setting ranges or planting stops, which it would throw away.
void Thread::prepare_step(uint8_t mode, Thread *thread) {
  clear_step_ranges();
  range_source_.reset();
  step_mode_ = mode;
  pc_is_call_ = 0;
  step_frame_ = 0;
  step_flag_ = 0;
  patch_manager_->drop_transient(1);
  patch_manager_->set_stepping_thread(this);
  process_->set_step_pending(thread);
  clear_debug_status();
}

void Thread::resume() {
  const Unsigned_Bits pc = current_pc();
  patch_manager_->lift_at(pc);
  // A patch lifted at the pc has to be stepped past alone before the thread runs freely, or the
  // stop there would be missing while it runs.
  if (patch_manager_->lifted() != nullptr) {
    single_step_from_pc(0, nullptr);
    return;
  }
  pc_is_call_ = 0;
  continue_execution();
}

void Thread::single_step_from_pc(uint8_t mode, const Instruction_Info *instruction) {
  std::unique_ptr<Instruction_Info> own;
  if (instruction == nullptr) {
    own = decode_instruction(current_pc(), nullptr);
    instruction = own.get();
  }
  pc_is_call_ = instruction != nullptr && instruction->is_call() ? 1 : 0;
  if (pc_is_call_ == 1 && step_mode_ != 3)
    plant_return_stop(*instruction, Patch_Manager::call_return);
  patch_manager_->lift_at(current_pc());
  patch_manager_->set_step_category(mode);
  freeze_other_threads();
  single_step(mode, instruction);
}

void Thread::step_over(uint8_t mode, const Instruction_Info *instruction) {
  std::unique_ptr<Instruction_Info> own;
  if (instruction == nullptr) {
    own = decode_instruction(current_pc(), nullptr);
    instruction = own.get();
  }
  if (instruction == nullptr || !instruction->is_call()) {
    single_step_from_pc(mode, instruction);
    return;
  }
  Unsigned_Bits sp;
  // Remembered so that is_recursive_return_hit can tell this call's return from a deeper one's.
  step_frame_ = stack_pointer(sp).low_word();
  plant_return_stop(*instruction, mode);
  resume();
}

// Starts behind the call and moves on to the first step boundary: a 5-byte call at 0x1000,
// followed by a 3-byte instruction that is no boundary, gives a stop at 0x1008 if a boundary is
// there. Undecodable code ends the walk, and so does a length of 0, which would otherwise loop for
// good.
void Thread::plant_return_stop(const Instruction_Info &call, uint8_t category) {
  uint32_t address = call.address().low_word() + call.length();
  std::unique_ptr<Instruction_Info> next = decode_instruction(Unsigned_Bits(address), &call);
  while (next != nullptr && !next->is_step_boundary() && next->length() != 0) {
    address += next->length();
    next = decode_instruction(Unsigned_Bits(address), next.get());
  }
  plant(category, Unsigned_Bits(address));
}

// Plants nothing when the frame is missing or has no return address; the thread then runs without
// a return stop. If the instruction at the return address is no step boundary, plant_return_stop
// looks for one behind it.
void Thread::step_return_frames(uint32_t levels) {
  Stack_Frame frame;
  if (get_frame(frame, levels) == 0 && frame.location_address() != nullptr) {
    if (frame.frame_base() != nullptr)
      step_frame_ = frame.frame_base()->address().low_word();
    const Unsigned_Bits ret = frame.location_address()->address();
    std::unique_ptr<Instruction_Info> instruction = decode_instruction(ret, nullptr);
    if (instruction == nullptr || instruction->is_step_boundary())
      plant(Patch_Manager::exit, ret);
    else
      plant_return_stop(*instruction, Patch_Manager::exit);
  }
  resume();
}

// Walks straight-line code from the pc to the first transfer, call or frame instruction. If that
// lies further on, a stop goes there and the thread runs to it; if it is at the pc, the caller's
// frame gives the return stop.
void Thread::step_return_one_level() {
  const uint32_t pc = current_pc().low_word();
  const uint32_t block = block_lengths * instruction_set_->value().low_word();
  uint32_t address = pc;
  std::vector<std::unique_ptr<Instruction_Info>> previous_block;
  const Instruction_Info *previous = nullptr;
  for (;;) {
    std::vector<std::unique_ptr<Instruction_Info>> decoded =
        decode_block(Unsigned_Bits(address), block, previous);
    if (decoded.empty())
      throw CUL_Exception(thread_source, __LINE__, list_index_past_end);
    for (const std::unique_ptr<Instruction_Info> &instruction : decoded) {
      // Past an instruction the decoder does not know (SSE), the lengths
      // are guesses: a stop planted there could split an instruction. The
      // step goes straight to the caller's return address.
      if (!instruction->is_valid()) {
        step_return_frames(1);
        return;
      }
      const auto *x86 = dynamic_cast<const X86_Instruction *>(instruction.get());
      const bool control = instruction->is_transfer() || instruction->is_call() ||
                           (x86 != nullptr && is_frame_instruction(*x86) != 0);
      if (!control) {
        address += instruction->length();
        continue;
      }
      if (address == pc) {
        step_return_frames(1);
        return;
      }
      plant(Patch_Manager::control, Unsigned_Bits(address));
      resume();
      return;
    }
    // Kept past this round because previous points into it; moving the vector leaves the
    // instructions where they are.
    previous_block = std::move(decoded);
    previous = previous_block.back().get();
  }
}

uint32_t Thread::in_step_range(const Unsigned_Bits &address) const {
  for (const std::unique_ptr<Location_Range_Interface> &range : step_ranges_)
    if (range->contains_address(address))
      return 1;
  return 0;
}

// Scans the code from start_address to the end of its range, planting stops where control can
// leave it or go where the scan cannot follow, then lets the thread run to them. When the
// instruction at the pc itself ends the scan, it is stepped alone instead.
void Thread::step_in_range(const Unsigned_Bits &start_address) {
  const Location_Range_Interface *range = nullptr;
  for (const std::unique_ptr<Location_Range_Interface> &candidate : step_ranges_)
    if (candidate->contains_address(start_address)) {
      range = candidate.get();
      break;
    }
  if (range == nullptr)
    throw CUL_Exception(thread_source, 1085, required_object_missing);

  const uint32_t start = start_address.low_word();
  const uint32_t end = range->start()->address().low_word() + range->length().low_word();
  const uint32_t pc = current_pc().low_word();
  const uint32_t max = instruction_set_->value().low_word();
  uint32_t address = start;
  // True while the scan is on the instruction at the pc: a stop there would catch the thread
  // before it moved.
  bool at_start = start == pc;

  std::vector<std::unique_ptr<Instruction_Info>> scanned;
  size_t next = 0;
  std::vector<const Instruction_Info *> pending;
  const Instruction_Info *instruction = nullptr;
  bool stopped = false;
  while (address < end) {
    if (next == scanned.size()) {
      const uint32_t remaining = end - address;
      // With a maximum length of 15, 1000 bytes left give a block of 480, 700 left are read in one
      // go, and 4 left are raised to 15 so that the last instruction is whole.
      const uint32_t length = remaining > 2 * block_lengths * max ? block_lengths * max
                              : remaining > max                   ? remaining
                                                                  : max;
      std::vector<std::unique_ptr<Instruction_Info>> decoded =
          decode_block(Unsigned_Bits(address), length, instruction);
      if (decoded.empty())
        throw CUL_Exception(thread_source, __LINE__, list_index_past_end);
      for (std::unique_ptr<Instruction_Info> &one : decoded)
        scanned.push_back(std::move(one));
    }
    instruction = scanned[next++].get();

    // In-range forward branches whose target the scan has reached or passed.
    for (size_t i = pending.size(); i-- > 0;) {
      const uint32_t target = target_of(*pending[i]);
      if (target > address)
        continue;
      const uint32_t branch = pending[i]->address().low_word();
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
      // A target equal to address is the start of an instruction and needs no stop. One passed
      // over, such as 0x1012 between 0x1010 and 0x1014, lies inside an instruction, so the branch
      // itself gets the stop.
      if (target != address)
        plant(Patch_Manager::in_range, Unsigned_Bits(branch));
    }

    if (instruction->is_transfer()) {
      const uint32_t target = target_of(*instruction);
      // With no known target the thread has to halt on the transfer and step it by itself.
      if (target == 0) {
        if (!at_start)
          plant(Patch_Manager::in_range, Unsigned_Bits(address));
        stopped = true;
        break;
      }
      // A backward branch onto an instruction already scanned needs no stop, since its paths are
      // covered. The search cannot run off the end: the current instruction, at address, satisfies
      // it.
      if (target >= start && target <= address) {
        auto landed =
            std::find_if(scanned.begin(), scanned.begin() + static_cast<std::ptrdiff_t>(next),
                         [&](const std::unique_ptr<Instruction_Info> &one) {
                           return one->address().low_word() >= target;
                         });
        if (landed->get()->address().low_word() != target) {
          if (!at_start)
            plant(Patch_Manager::in_range, Unsigned_Bits(address));
          stopped = true;
          break;
        }
      } else if (target >= start && target < end) {
        pending.push_back(instruction);
        // Behind an unconditional jump there is no sure path to follow, so the scan ends and the
        // open targets are planted below.
        if (!instruction->falls_through()) {
          stopped = true;
          break;
        }
      } else {
        // Seen when the scan did not begin at the pc. The stop goes on the branch, as an exit stop
        // at the pc would sit under the instruction the thread is about to run.
        if (target == pc) {
          if (!at_start)
            plant(Patch_Manager::in_range, Unsigned_Bits(address));
          stopped = true;
          break;
        }
        plant(Patch_Manager::exit, Unsigned_Bits(target));
        if (!instruction->falls_through()) {
          stopped = true;
          break;
        }
      }
    } else if (instruction->is_call() || !instruction->is_valid()) {
      // A call, or an instruction the decoder does not know, whose length
      // says nothing of where the next one starts: it is stepped alone.
      if (!at_start)
        plant(Patch_Manager::in_range, Unsigned_Bits(address));
      stopped = true;
      break;
    }
    address += instruction->length();
    at_start = false;
  }

  // The scan ended before these targets were reached, so each gets its own exit stop.
  if (stopped) {
    for (size_t i = pending.size(); i-- > 0;)
      plant(Patch_Manager::exit, Unsigned_Bits(target_of(*pending[i])));
    pending.clear();
  }
  // Control can run off the end of the range. Address may lie past end when the last instruction
  // straddles it, and the stop then goes behind that instruction.
  if (address >= end)
    plant(Patch_Manager::exit, Unsigned_Bits(address));
  if (!at_start) {
    freeze_other_threads();
    resume();
    return;
  }
  if (step_mode_ == 3)
    step_over(2, instruction);
  else
    single_step_from_pc(2, instruction);
}

// Answers 1 to end the step and 0 to keep going, in some cases adding a range so that the address
// counts as inside from then on. The order matters: kernel sections are settled before ranges are
// looked at, and known ranges before the range source is asked for new ones.
uint32_t Thread::should_stop_at(const Unsigned_Bits &address) {
  Section *section = address_space_->find_section(address);
  if (section != nullptr && section->is_kernel() != 0)
    return patch_manager_->has_call_return_stops() == 1 ? 0 : 1;
  if (step_ranges_.empty())
    return 1;
  if (pc_is_call_ == 1 && step_mode_ == 0)
    return 1;
  if (in_step_range(address))
    return 0;
  if (section != nullptr && section->is_nostep() != 0 &&
      patch_manager_->has_call_return_stops() == 1 && step_mode_ <= 1)
    return 0;
  if (section == nullptr) {
    if (step_mode_ > 1)
      return 1;
    add_step_range(address_space_->make_range(address, Unsigned_Bits(1u)));
    return 0;
  }
  if (step_mode_ == 0) {
    add_step_range(section->range().clone());
    return 0;
  }
  if (section->is_code() == 0) {
    if (step_mode_ != 1)
      return 1;
    add_step_range(section->range().clone());
    return 0;
  }
  if (range_source_ == nullptr)
    return 1;
  if (std::unique_ptr<Location_Range_Interface> next =
          range_source_->next_range(*section, address, *this)) {
    add_step_range(std::move(next));
    return 0;
  }
  // The source has no further range, so the old ones go and the fallback alone is stepped, in mode
  // 3, which passes over calls. Without a fallback the step ends with no ranges left.
  clear_step_ranges();
  std::unique_ptr<Location_Range_Interface> fallback =
      range_source_->fallback_range(*section, address, *this);
  if (fallback == nullptr)
    return 1;
  step_mode_ = 3;
  add_step_range(std::move(fallback));
  return 0;
}

// Tells a deeper call's return from the one being stepped over. The stack grows downwards: with
// 0x1000 recorded, a hit at 0xFE0 belongs to an inner call if an outer frame still returns to this
// pc, while a hit at 0x1000 or above does not. A step_frame_ of 0 means nothing was recorded.
uint32_t Thread::is_recursive_return_hit() {
  if (step_frame_ == 0)
    return 0;
  Unsigned_Bits sp;
  if (step_frame_ <= stack_pointer(sp).low_word())
    return 0;
  const uint32_t pc = current_pc().low_word();
  Stack_Frame frame;
  for (uint32_t index = 1; get_frame(frame, index) == 0; ++index)
    if (frame.location_address() != nullptr && frame.location_address()->address().low_word() == pc)
      return 1;
  return 0;
}
