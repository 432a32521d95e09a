// Variables whose place depends on where their function runs: the place that
// holds in the frame of the call stack the variable belongs to, at the code
// that frame stands at, with the frame's own registers.
#include "cul/unsigned_bits.hpp"
#include "dbgtwin/twin_records.hpp"
#include "eval/call_stack_cache.hpp"
#include "eval/evaluation_context.hpp"
#include "eval/scope_node.hpp"
#include "eval/symbol_entry.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/section.hpp"
#include "idsl/thread.hpp"
#include "program/inlined_frames.hpp"
#include "program/program_thread.hpp"
#include "readers/debug_records.hpp"
#include "readers/dwarf_expression.hpp"
#include "readers/procedure_fields.hpp"
#include "services_routines.hpp"

#include <cmath>
#include <cstring>
#include <string>

namespace services {

namespace {

// Entry values found through calls that themselves use entry values stop here.
constexpr int deepest_entry_value = 8;
constexpr unsigned dwarf_eip = 8;
constexpr unsigned first_x87 = 11;
constexpr unsigned last_x87 = 18;
constexpr unsigned first_sse = 21;
constexpr unsigned last_sse = 28;

// The fields of a record in the twin's layout.
struct Field_Reader {
  const uint8_t *at;
  const uint8_t *end;
  bool failed = false;

  uint8_t u8() {
    if (end - at < 1) {
      failed = true;
      return 0;
    }
    return *at++;
  }
  uint16_t u16() { return uint16_t(u8() | u8() << 8); }
  uint32_t u32() {
    const uint32_t low = u16();
    return low | uint32_t{u16()} << 16;
  }
  const uint8_t *expression(uint16_t &length) {
    length = u16();
    if (failed || end - at < length) {
      failed = true;
      return nullptr;
    }
    const uint8_t *start = at;
    at += length;
    return start;
  }
  std::string name() {
    uint32_t size = u8();
    if ((size & 0x80) != 0)
      size = (size & 0x7F) << 24 | uint32_t{u8()} << 16 | uint32_t{u8()} << 8 | u8();
    if (failed || static_cast<uint32_t>(end - at) < size) {
      failed = true;
      return {};
    }
    std::string text(reinterpret_cast<const char *>(at), size);
    at += size;
    return text;
  }
};

const char *register_name(unsigned number) {
  static const char *const general[] = {"EAX", "ECX", "EDX", "EBX", "ESP",
                                        "EBP", "ESI", "EDI", "EIP"};
  static const char *const x87[] = {"ST0", "ST1", "ST2", "ST3", "ST4", "ST5", "ST6", "ST7"};
  if (number <= dwarf_eip)
    return general[number];
  if (number >= first_x87 && number <= last_x87)
    return x87[number - first_x87];
  return nullptr;
}

// Whether RECORD is one of the scope's of CONTEXT or of a block around it, up
// to its function (the code of an inlined call sees none of its caller's).
bool holds_record(Evaluation_Context *context, const void *record) {
  for (Scope_Node *scope = context == nullptr ? nullptr : context->scope();
       scope != nullptr && !scope->is_module(); scope = scope->parent()) {
    for (Symbol_Entry *symbol : scope->symbols())
      if (symbol->record() == record)
        return true;
    if (is_inlined_scope(scope))
      return false;
  }
  return false;
}

// The thread's register as the stop left it.
const HSL_Register *live_register(Thread *thread, unsigned number) {
  if (number >= first_sse && number <= last_sse)
    return thread == nullptr ? nullptr : thread->sse_register(number - first_sse);
  const char *name = register_name(number);
  HSL_Machine *machine = thread == nullptr ? nullptr : thread->machine_description();
  return name == nullptr || machine == nullptr ? nullptr : machine->find_register(name);
}

bool live_register_bytes(Thread *thread, unsigned number, std::vector<uint8_t> &bytes) {
  const HSL_Register *reg = live_register(thread, number);
  if (reg == nullptr)
    return false;
  // An x87 register's tag (zero, special, empty) says nothing of its bits,
  // which hold its value all the same.
  Unsigned_Bits value;
  uint8_t status = 0;
  if (thread->get_register(value, *reg, status) != 0)
    return false;
  const uint32_t size = std::min<uint32_t>((reg->bit_size() + 7) / 8, value.byte_count());
  const auto *from = static_cast<const uint8_t *>(value.resolved());
  bytes.assign(from, from + size);
  return true;
}

// The start of the function (not of an inlined call) that holds SCOPE, and its name.
bool function_start(DbgContext context, Scope_Node *scope, uint32_t &address, std::string &name) {
  Scope_Node *function = function_scope(scope);
  while (function != nullptr && is_inlined_scope(function))
    function = function_scope(function->parent());
  Procedure_Fields fields;
  uint32_t section = 0;
  if (function == nullptr || function->symbol() == nullptr ||
      !procedure_fields(function->symbol(), fields) ||
      get_section_address(context, fields.section, &section) != done)
    return false;
  address = section + fields.offset;
  name = fields.name == nullptr ? "" : fields.name;
  return true;
}

// How far the module whose code holds ADDRESS lies from the addresses its
// link gave it, which the twin's flat addresses are.
uint32_t link_distance_at(DbgContext context, uint32_t address) {
  Address_Space *space = address_space_of(context);
  Section *section = space == nullptr ? nullptr : space->find_section(Unsigned_Bits(address));
  Module *module = section == nullptr ? nullptr : section->module();
  return module == nullptr ? 0 : module->link_distance();
}

class Frame_Reads : public Dwarf_Context {
public:
  Frame_Reads(DbgContext context, Thread_Call_Stack &stack, uint32_t entry,
              const uint8_t *frame_base, uint16_t frame_base_length, int depth)
      : context_(context), stack_(stack), entry_(*stack.frame_at(entry)), index_(entry),
        frame_base_(frame_base), frame_base_length_(frame_base_length), depth_(depth),
        distance_(link_distance_at(context, entry_.registers.value[dwarf_eip])) {}

  bool read_memory(uint32_t address, uint32_t size, uint8_t *out) override {
    uint32_t count = 0;
    return services::read_memory(context_, address, size, out, &count) == done && count == size;
  }
  bool register_value(unsigned number, uint32_t &value) override {
    if (entry_.registers.has(number)) {
      value = entry_.registers.value[number];
      return true;
    }
    std::vector<uint8_t> bytes;
    if (entry_.frame_index != 0 || number > dwarf_eip ||
        !live_register_bytes(thread_of(context_), number, bytes) || bytes.size() < 4)
      return false;
    std::memcpy(&value, bytes.data(), 4);
    return true;
  }
  bool frame_address(uint32_t &value) override {
    if (!entry_.registers.cfa_known)
      return false;
    value = entry_.registers.cfa;
    return true;
  }
  bool frame_base(uint32_t &value) override {
    if (frame_base_ == nullptr || frame_base_length_ == 0 || in_frame_base_)
      return false;
    in_frame_base_ = true;
    const bool found = evaluate_value(frame_base_, frame_base_length_, *this, value);
    in_frame_base_ = false;
    return found;
  }
  bool entry_value(const uint8_t *operations, uint32_t length, uint32_t &value) override;
  bool parameter_value(uint32_t key, uint32_t &value) override;
  uint32_t link_distance() override { return distance_; }

  // The bytes of a register of the frame: a general register as the frame
  // has it, any other as the thread does, which no call changes for a
  // debugger.
  bool register_bytes(unsigned number, std::vector<uint8_t> &bytes) override {
    if (number <= dwarf_eip) {
      uint32_t word = 0;
      if (!register_value(number, word))
        return false;
      bytes.resize(4);
      std::memcpy(bytes.data(), &word, 4);
      return true;
    }
    return live_register_bytes(thread_of(context_), number, bytes);
  }
  const Call_Stack_Entry &entry() const { return entry_; }

private:
  // The value, in the caller's frame, of the parameter the call to this
  // frame's function passes in register REGISTER (or named by KEY, with
  // register named_parameter).
  bool passed_value(uint8_t reg, uint32_t key, uint32_t &value);

  DbgContext context_;
  Thread_Call_Stack &stack_;
  const Call_Stack_Entry &entry_;
  uint32_t index_;
  const uint8_t *frame_base_;
  uint16_t frame_base_length_;
  int depth_;
  uint32_t distance_;
  bool in_frame_base_ = false;
};

// The call the caller's entry CALLER made that returns to RETURN_ADDRESS.
const Call_Site_Record *call_site_at(DbgContext context, const Call_Stack_Entry &caller,
                                     uint32_t return_address) {
  for (Scope_Node *scope = caller.context == nullptr ? nullptr : caller.context->scope();
       scope != nullptr && !scope->is_module(); scope = scope->parent())
    for (Symbol_Entry *symbol : scope->symbols()) {
      const void *record = symbol->record();
      if (kind_of(record) != symbol_call_site)
        continue;
      const auto *site = static_cast<const Call_Site_Record *>(record);
      uint32_t section = 0;
      if (get_section_address(context, site->segment, &section) == done &&
          section + site->offset == return_address)
        return site;
    }
  return nullptr;
}

bool Frame_Reads::entry_value(const uint8_t *operations, uint32_t length, uint32_t &value) {
  // The register the function was entered with, as its caller passed it.
  if (length != 1 || operations[0] < 0x50 || operations[0] > 0x6f)
    return false;
  return passed_value(uint8_t(operations[0] - 0x50u), 0, value);
}

bool Frame_Reads::parameter_value(uint32_t key, uint32_t &value) {
  return passed_value(dbgtwin::records::named_parameter, key, value);
}

bool Frame_Reads::passed_value(uint8_t wanted, uint32_t key, uint32_t &value) {
  if (depth_ >= deepest_entry_value)
    return false;
  // The caller's innermost entry: the code the call was made from.
  uint32_t caller_index = index_ + 1;
  const uint32_t count = stack_.frame_count();
  while (caller_index < count && stack_.frame_at(caller_index)->frame_index == entry_.frame_index)
    ++caller_index;
  if (caller_index >= count)
    return false;
  const Call_Stack_Entry &caller = *stack_.frame_at(caller_index);
  if (!caller.registers.has(dwarf_eip) || entry_.context == nullptr)
    return false;
  const Call_Site_Record *site = call_site_at(context_, caller, caller.registers.value[dwarf_eip]);
  if (site == nullptr)
    return false;
  Field_Reader fields{site->data, site->data + site->length};
  uint16_t base_length = 0;
  const uint8_t *base = fields.expression(base_length);
  Frame_Reads in_caller(context_, stack_, caller_index, base, base_length, depth_ + 1);
  // The call must be one of this frame's function.
  uint32_t start = 0;
  std::string name;
  if (!function_start(context_, entry_.context->scope(), start, name))
    return false;
  switch (fields.u8()) {
  case 1:
    if (fields.u32() + distance_ != start)
      return false;
    break;
  case 2: {
    uint16_t target_length = 0;
    const uint8_t *target = fields.expression(target_length);
    uint32_t computed = 0;
    if (target == nullptr || !evaluate_value(target, target_length, in_caller, computed) ||
        computed != start)
      return false;
    break;
  }
  case 3:
    if (fields.name() != name)
      return false;
    break;
  default:
    return false;
  }
  const uint16_t parameters = fields.u16();
  for (uint16_t i = 0; i < parameters && !fields.failed; ++i) {
    const uint8_t reg = fields.u8();
    const uint32_t named = reg == dbgtwin::records::named_parameter ? fields.u32() : 0;
    uint16_t value_length = 0;
    const uint8_t *value_operations = fields.expression(value_length);
    if (reg == wanted && named == key && value_operations != nullptr)
      return evaluate_value(value_operations, value_length, in_caller, value);
  }
  return false;
}

// An 80-bit x87 value as the type of SIZE bytes holds it.
std::vector<uint8_t> x87_as(const std::vector<uint8_t> &extended, uint32_t size) {
  if (extended.size() < 10 || size > 8 || (size != 4 && size != 8)) {
    std::vector<uint8_t> out(extended.begin(),
                             extended.begin() + std::min<size_t>(10, extended.size()));
    out.resize(size, 0);
    return out;
  }
  uint64_t mantissa = 0;
  std::memcpy(&mantissa, extended.data(), 8);
  const uint16_t top = uint16_t(extended[8] | extended[9] << 8);
  const bool negative = (top & 0x8000) != 0;
  const int exponent = top & 0x7FFF;
  long double magnitude = 0;
  if (exponent == 0x7FFF)
    magnitude = (mantissa << 1) == 0 ? HUGE_VALL : NAN;
  else if (exponent != 0 || mantissa != 0)
    magnitude = std::ldexp(static_cast<long double>(mantissa), exponent - 16383 - 63);
  const long double number = negative ? -magnitude : magnitude;
  std::vector<uint8_t> out(size);
  if (size == 4) {
    const float f = static_cast<float>(number);
    std::memcpy(out.data(), &f, 4);
  } else {
    const double d = static_cast<double>(number);
    std::memcpy(out.data(), &d, 8);
  }
  return out;
}

// The bytes of one piece of SIZE bytes.
bool piece_bytes(const Location_Piece &piece, uint32_t size, Frame_Reads &frame,
                 std::vector<uint8_t> &out) {
  switch (piece.kind) {
  case Location_Piece::memory:
    out.resize(size);
    return size == 0 || frame.read_memory(piece.address, size, out.data());
  case Location_Piece::reg: {
    std::vector<uint8_t> bytes;
    if (!frame.register_bytes(piece.number, bytes))
      return false;
    out = piece.number >= first_x87 && piece.number <= last_x87 ? x87_as(bytes, size) : bytes;
    out.resize(size, 0);
    return true;
  }
  case Location_Piece::computed:
    if (!piece.bytes.empty()) {
      out = piece.bytes;
      out.resize(size, 0);
      return true;
    }
    out.assign(size, 0);
    std::memcpy(out.data(), &piece.value, std::min<uint32_t>(size, 4));
    return true;
  case Location_Piece::implicit:
    out = piece.bytes;
    out.resize(size, 0);
    return true;
  case Location_Piece::none:
    return false;
  }
  return false;
}

void not_available(DbgVariablePlace &place) { place = DbgVariablePlace{}; }

} // namespace

uint16_t locate_variable(DbgContext context, const void *record, uint32_t size,
                         DbgVariablePlace *place) {
  Program_Thread *thread = context == nullptr ? nullptr : context->thread_object();
  if (thread == nullptr || place == nullptr || kind_of(record) != symbol_placed_variable)
    return cannot_answer;
  not_available(*place);
  const auto *variable = static_cast<const Placed_Variable_Record *>(record);
  Thread_Call_Stack &stack = *Call_Stack_Cache::process_cache().find_or_create(thread);
  uint32_t index = first_frame(context, *thread);
  const uint32_t count = stack.frame_count();
  while (index < count && !holds_record(stack.frame_at(index)->context.get(), record))
    ++index;
  if (index >= count)
    return done;
  const Call_Stack_Entry &entry = *stack.frame_at(index);
  if (!entry.registers.has(dwarf_eip))
    return done;
  // An outer frame stands at its call, the instruction before its return address.
  // The places' ranges are at the link's addresses.
  const uint32_t pc = entry.registers.value[dwarf_eip] - (entry.frame_index == 0 ? 0 : 1) -
                      link_distance_at(context, entry.registers.value[dwarf_eip]);
  Field_Reader fields{variable->places, variable->places + variable->places_length};
  uint16_t base_length = 0;
  const uint8_t *base = fields.expression(base_length);
  const uint16_t places = fields.u16();
  const uint8_t *operations = nullptr;
  uint16_t length = 0;
  for (uint16_t i = 0; i < places && !fields.failed; ++i) {
    const uint32_t start = fields.u32();
    const uint32_t span = fields.u32();
    uint16_t here_length = 0;
    const uint8_t *here = fields.expression(here_length);
    if (here != nullptr && (span == 0 || pc - start < span)) {
      operations = here;
      length = here_length;
      break;
    }
  }
  if (operations == nullptr)
    return done;
  Frame_Reads frame(context, stack, index, base, base_length, 0);
  std::vector<Location_Piece> pieces;
  if (!evaluate_location(operations, length, frame, pieces))
    return done;
  if (pieces.size() == 1 && pieces[0].size == 0) {
    const Location_Piece &whole = pieces[0];
    if (whole.kind == Location_Piece::memory) {
      place->value_class = 1;
      place->address = whole.address;
      return done;
    }
    // A register of the innermost frame is the thread's: its value can be set too.
    if (whole.kind == Location_Piece::reg && entry.frame_index == 0 && whole.number < dwarf_eip &&
        size <= 4) {
      if (const HSL_Register *reg = live_register(thread_of(context), whole.number)) {
        place->value_class = 2;
        place->reg = reg;
        return done;
      }
    }
  }
  std::vector<uint8_t> value;
  for (const Location_Piece &piece : pieces) {
    std::vector<uint8_t> bytes;
    const uint32_t piece_size = piece.size == 0 ? size : piece.size;
    if (!piece_bytes(piece, piece_size, frame, bytes))
      return done;
    value.insert(value.end(), bytes.begin(), bytes.end());
  }
  value.resize(size, 0);
  std::vector<std::vector<uint8_t>> &kept = const_cast<Call_Stack_Entry &>(entry).values;
  kept.push_back(std::move(value));
  place->value_class = 3;
  place->length = size;
  place->value = kept.back().data();
  return done;
}

} // namespace services
