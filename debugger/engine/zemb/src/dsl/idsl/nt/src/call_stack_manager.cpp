// The walk of a thread's i386 stack: by the program's call-frame
// information where its code has it, which restores each caller's registers
// as its callee saved them; else, in code its debug data describes, the
// chain of saved frame pointers, or, where the innermost function keeps no
// usable frame pointer, a search of the stack for a return address after a
// call of that function. A frame of code that neither describes cannot be
// walked: the walk ends there, and says so, rather than guess its caller.
#include "nt/call_stack_manager.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/cul_exception.hpp"
#include "cul/unsigned_bits.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/process.hpp"
#include "idsl/section.hpp"
#include "images/image_file.hpp"
#include "images/module_image.hpp"
#include "model/registers/intel_registers.hpp"
#include "nt/nt_thread.hpp"
#include "program/stack_frame.hpp"
#include "readers/debug_reader.hpp"
#include "readers/dwarf_expression.hpp"
#include "readers/program_tables.hpp"

#include <cstring>
#include <string_view>

namespace {

constexpr const char *walker_source = "zemb/src/dsl/idsl/nt/idtstmgr";
constexpr uint16_t no_such_frame = 6;
// Past the last frame of a walk that ended at a frame it cannot walk.
constexpr uint16_t frame_not_walked = 2;
constexpr uint16_t required_object_missing = 999;
// Thread-information-block words: the stack's top and its lowest page.
constexpr uint32_t tib_stack_base = 4;
constexpr uint32_t tib_stack_limit = 8;

Address_Space *space_of(NT_Thread *thread) { return thread->process()->address_space(); }

// The most frames a walk gives. Each caller's stack lies above its callee's,
// so a walk ends by itself at the stack's top; this bounds one whose stack
// is larger than any a thread is given (a recursion that overflows its 8 MB
// stack makes some tens of thousands of frames, each listed out to main).
constexpr uint32_t most_frames = 1000000;
// DWARF's i386 registers in the thread's numbering: EAX, ECX, EDX, EBX, ESP, EBP, ESI, EDI, EIP.
constexpr uint32_t dwarf_registers[Frame_Registers::count] = {
    reg_EAX, reg_ECX, reg_EDX, reg_EBX, reg_ESP, reg_EBP, reg_ESI, reg_EDI, reg_EIP};
constexpr unsigned dwarf_ebp = 5;

// The program tables of the image whose code holds ADDRESS, and how far the
// image lies from its link's addresses, which the tables hold.
struct Tables_Here {
  Program_Tables *tables = nullptr;
  uint32_t distance = 0;
  // ADDRESS as the tables have it.
  uint32_t linked(uint32_t address) const { return address - distance; }
};

Tables_Here tables_at(Address_Space *space, uint32_t address) {
  Section *section = space->find_section(Unsigned_Bits(address));
  Module *module = section == nullptr ? nullptr : section->module();
  Image_File *file = module == nullptr ? nullptr : module->image();
  Module_Image *image = file == nullptr ? nullptr : file->module_image();
  if (image == nullptr)
    return {};
  return {&image->program_tables(), module->link_distance()};
}

// The row of the call-frame table that covers the code at ADDRESS; false when none does.
bool call_frame_row(Address_Space *space, uint32_t address, Call_Frame_Row &row) {
  const Tables_Here here = tables_at(space, address);
  return here.tables != nullptr && here.tables->call_frames().row_at(here.linked(address), row);
}

// Whether the code at ADDRESS is the program's main function, as its symbol
// table names it: its code, or the cold code the compiler moved apart from
// it ("main.cold", "main.cold.1").
bool is_main(Address_Space *space, uint32_t address) {
  const Tables_Here here = tables_at(space, address);
  const Code_Symbol *function = here.tables == nullptr
                                    ? nullptr
                                    : here.tables->code_symbols().symbol_at(here.linked(address));
  if (function == nullptr)
    return false;
  const std::string &name = function->name;
  if (name == "main" || name == "MAIN")
    return true;
  constexpr std::string_view cold = "main.cold";
  return name.compare(0, cold.size(), cold) == 0 &&
         (name.size() == cold.size() || name[cold.size()] == '.');
}

// The registers and memory a rule of the call-frame information reads: the
// callee's.
class Rule_Context : public Dwarf_Context {
public:
  Rule_Context(Address_Space *space, const Frame_Registers &registers)
      : space_(space), registers_(registers) {}
  bool read_memory(uint32_t address, uint32_t size, uint8_t *out) override {
    CUL_Buffer bytes;
    if (space_->read(bytes, Unsigned_Bits(address), size) != size)
      return false;
    std::memcpy(out, bytes.bytes(), size);
    return true;
  }
  bool register_value(unsigned number, uint32_t &value) override {
    if (!registers_.has(number))
      return false;
    value = registers_.value[number];
    return true;
  }

private:
  Address_Space *space_;
  const Frame_Registers &registers_;
};

} // namespace

Call_Stack_Manager::Call_Stack_Manager(NT_Thread *thread)
    : machine_description_(thread->machine_description()), thread_(thread) {
  readers_.push_back(std::make_unique<Stack_Reader>(space_of(thread), thread, this));
}

Call_Stack_Manager::~Call_Stack_Manager() = default;

void Call_Stack_Manager::forget_stack() {
  stale_ = 1;
  frames_.clear();
  cut_ = false;
}

void Call_Stack_Manager::zero_address(Unsigned_Bits &out) { out = Unsigned_Bits(0u); }

uint16_t Call_Stack_Manager::get_frame(Stack_Frame &frame, uint32_t index) {
  if (stale_ == 1) {
    frames_.clear();
    cut_ = false;
    try {
      walk();
    } catch (const CUL_Exception &) {
      // The frames found so far stay.
    }
  }
  if (index >= frames_.size())
    return cut_ ? frame_not_walked : no_such_frame;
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

bool Call_Stack_Manager::read_word(uint32_t address, uint32_t &word) {
  CUL_Buffer bytes;
  if (space_of(thread_)->read(bytes, Unsigned_Bits(address), 4) != 4)
    return false;
  std::memcpy(&word, bytes.bytes(), 4);
  return true;
}

bool Call_Stack_Manager::walk_call_frames(uint32_t eip, uint32_t esp) {
  Address_Space *space = space_of(thread_);
  Call_Frame_Row row;
  if (!call_frame_row(space, eip, row))
    return false;
  Frame_Registers registers;
  registers.unwound = true;
  for (unsigned number = 0; number < Frame_Registers::count; ++number)
    registers.set(number, read_register(dwarf_registers[number], 49));
  registers.set(Frame_Registers::esp, esp);
  registers.set(Frame_Registers::eip, eip);
  append_frame(registers.value[dwarf_ebp], eip, 0, esp);
  frames_.back()->set_registers(registers);
  unwind(registers, true);
  return true;
}

void Call_Stack_Manager::unwind(Frame_Registers registers, bool innermost) {
  Address_Space *space = space_of(thread_);
  Call_Frame_Row row;
  // The code and location addresses and the frame base of the last frame appended.
  const Stack_Frame &last = *frames_.back();
  uint32_t code = last.code_address()->address().low_word();
  uint32_t location = last.location_address()->address().low_word();
  uint32_t base = last.frame_base()->address().low_word();
  uint32_t pc = registers.value[Frame_Registers::eip];
  for (size_t depth = frames_.size(); depth < most_frames; ++depth) {
    // An outer frame's code is the call it made, the instruction before its return address.
    const uint32_t looked_up = innermost ? pc : pc - 1;
    innermost = false;
    Rule_Context context(space, registers);
    Frame_Registers caller;
    caller.unwound = true;
    if (call_frame_row(space, looked_up, row)) {
      uint32_t cfa = 0;
      if (row.cfa_by_expression) {
        if (!evaluate_value(row.cfa_expression, row.cfa_length, context, cfa)) {
          cut_ = true;
          break;
        }
      } else {
        uint32_t base = 0;
        if (!context.register_value(row.cfa_register, base)) {
          cut_ = true;
          break;
        }
        cfa = base + static_cast<uint32_t>(row.cfa_offset);
      }
      registers.cfa = cfa;
      registers.cfa_known = true;
      // A frame whose EBP points into no stack area of its own (code that
      // keeps no frame pointer, or a prologue that has not yet set it up) has
      // as first address where its frame pointer would point: the CFA less
      // the return address and a saved EBP.
      const bool frame_pointer = !row.cfa_by_expression && row.cfa_register == dwarf_ebp;
      const uint32_t ebp = registers.value[dwarf_ebp];
      if (!frame_pointer && !(registers.has(dwarf_ebp) && ebp >= base && ebp < cfa)) {
        const uint32_t first = cfa - 8;
        frames_.back()->set(space, Unsigned_Bits(first), Unsigned_Bits(code),
                            Unsigned_Bits(location), Unsigned_Bits(base),
                            first >= base ? first - base : 0, 1);
      }
      frames_.back()->set_registers(registers);
      for (unsigned number = 0; number < Frame_Registers::count; ++number) {
        const Call_Frame_Rule &rule = row.rules[number];
        uint32_t value = 0;
        switch (rule.kind) {
        case Call_Frame_Rule::undefined:
          continue;
        case Call_Frame_Rule::same_value:
          if (!registers.has(number) || number == Frame_Registers::eip)
            continue;
          value = registers.value[number];
          break;
        case Call_Frame_Rule::at_cfa:
          if (!read_word(cfa + static_cast<uint32_t>(rule.offset), value))
            continue;
          break;
        case Call_Frame_Rule::value_cfa:
          value = cfa + static_cast<uint32_t>(rule.offset);
          break;
        case Call_Frame_Rule::in_register:
          if (!context.register_value(rule.reg, value))
            continue;
          break;
        case Call_Frame_Rule::at_expression:
        case Call_Frame_Rule::value_expression: {
          uint32_t computed = 0;
          if (!evaluate_value(rule.expression, rule.length, context, computed, {cfa}))
            continue;
          if (rule.kind == Call_Frame_Rule::value_expression)
            value = computed;
          else if (!read_word(computed, value))
            continue;
          break;
        }
        }
        caller.set(number, value);
      }
      caller.set(Frame_Registers::esp, cfa);
    } else {
      // Code without call-frame information that its debug data describes: a
      // frame of saved frame pointers, as its prologue made it. Other code
      // cannot be walked.
      const uint32_t ebp = registers.value[dwarf_ebp];
      uint32_t saved = 0, return_address = 0;
      if (in_debug_unit(looked_up) == 0) {
        // Nor is its frame known: it starts at its stack pointer, EBP being
        // no frame pointer of its.
        frames_.back()->set(space, Unsigned_Bits(base), Unsigned_Bits(code),
                            Unsigned_Bits(location), Unsigned_Bits(base), 0, 1);
        frames_.back()->set_registers(registers);
        cut_ = true;
        break;
      }
      if (registers.has(dwarf_ebp) && ebp == 0)
        break; // the outermost frame
      if (!registers.has(dwarf_ebp) || ebp < registers.value[Frame_Registers::esp] ||
          !read_word(ebp, saved) || !read_word(ebp + 4, return_address)) {
        cut_ = true;
        break;
      }
      caller = registers;
      caller.set(dwarf_ebp, saved);
      caller.set(Frame_Registers::esp, ebp + 8);
      caller.set(Frame_Registers::eip, return_address);
      registers.cfa = ebp + 8;
      registers.cfa_known = true;
      frames_.back()->set_registers(registers);
    }
    // The stack ends at the program's main, as a debugger lists it (the C
    // library's start-up code that called it is not the program's); main's
    // frame keeps its CFA.
    if (is_main(space, looked_up))
      break;
    // The outermost frame's return address is undefined; a caller whose stack
    // does not lie above its callee's is none.
    if (!caller.has(Frame_Registers::eip) || caller.value[Frame_Registers::eip] == 0)
      break;
    const uint32_t return_address = caller.value[Frame_Registers::eip];
    Section *section = space->find_section(Unsigned_Bits(return_address));
    if (caller.value[Frame_Registers::esp] <= registers.value[Frame_Registers::esp] ||
        section == nullptr || section->is_code() == 0) {
      cut_ = true;
      break;
    }
    // Functions that ended in a jump to the one below left frames of no
    // return address of their own: they stand at their jumps, with their
    // caller's registers.
    if (const Tables_Here here = tables_at(space, looked_up); here.tables != nullptr) {
      const Code_Symbol *function = here.tables->code_symbols().symbol_at(here.linked(looked_up));
      if (function != nullptr)
        for (const Call_Target *tail : here.tables->call_targets().tail_chain(
                 here.linked(return_address), function->address)) {
          const uint32_t jump_return = tail->return_address + here.distance;
          Frame_Registers jumped = caller;
          jumped.set(Frame_Registers::eip, jump_return);
          jumped.set(Frame_Registers::esp, registers.cfa - 4);
          jumped.cfa = registers.cfa;
          jumped.cfa_known = registers.cfa_known;
          jumped.tail_call = true;
          // It keeps no stack area of its own.
          append_frame(registers.cfa - 4, jump_return - 1, jump_return, registers.cfa - 4);
          frames_.back()->set_registers(jumped);
        }
    }
    uint32_t call_site = 0;
    if (readers_.front()->call_site_before(return_address, call_site) != 1)
      call_site = return_address - 1;
    append_frame(caller.has(dwarf_ebp) ? caller.value[dwarf_ebp] : 0, call_site, return_address,
                 caller.value[Frame_Registers::esp]);
    frames_.back()->set_registers(caller);
    code = call_site;
    location = return_address;
    base = caller.value[Frame_Registers::esp];
    registers = caller;
    pc = return_address;
  }
}

void Call_Stack_Manager::walk() {
  const uint32_t ebp = frame_pointer();
  const uint32_t esp = stack_base() + stack_pointer();
  const uint32_t eip = code_base() + instruction_pointer();
  if (walk_call_frames(eip, esp))
    return;
  const bool described = in_debug_unit(eip) != 0;
  if (ebp == 0) {
    // The outermost chain ends with EBP 0 (the program's start clears it), so
    // a function at its first instructions, before its prologue sets EBP up,
    // is the one frame: it starts at the stack pointer, as a debugger that
    // unwinds from the function's start shows it.
    append_frame(esp, eip, 0, esp);
    cut_ = !described;
    return;
  }
  if (!described) {
    // Code that neither call-frame information nor debug data describes:
    // its frame pointer may be anything, and its caller is not known.
    append_frame(esp, eip, 0, esp);
    cut_ = true;
    return;
  }
  append_frame(ebp, eip, 0, esp);
  Address_Space *space = space_of(thread_);
  std::optional<Frame_Record> record = esp <= ebp ? next_record(ebp) : first_caller(eip, ebp, esp);
  while (record.has_value()) {
    append_frame(record->frame_pointer, record->call_site, record->return_address,
                 record->stack_pointer);
    // A caller whose code has call-frame information is walked by it from
    // here on; one that nothing describes ends the walk.
    Call_Frame_Row row;
    if (call_frame_row(space, record->return_address - 1, row)) {
      Frame_Registers caller;
      caller.unwound = true;
      caller.set(dwarf_ebp, record->frame_pointer);
      caller.set(Frame_Registers::esp, record->stack_pointer);
      caller.set(Frame_Registers::eip, record->return_address);
      frames_.back()->set_registers(caller);
      unwind(caller, false);
      return;
    }
    if (in_debug_unit(record->return_address - 1) == 0) {
      cut_ = true;
      return;
    }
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
