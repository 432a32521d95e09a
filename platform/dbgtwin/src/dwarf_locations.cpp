#include "dwarf_locations.hpp"

#include "dwarf_storage.hpp"
#include "dwarf_types.hpp"
#include "elf_sections.hpp"

#include <dwarf.h>
#include <gelf.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace dbgtwin {

namespace {

// How an operation's operands are written.
enum class Operands {
  none,
  u1,
  s1,
  u2,
  s2,
  u4,
  s4,
  u8,
  s8,
  uleb,
  sleb,
  uleb_sleb,
  uleb_uleb,
  branch,
  implicit_value,
  entry_value,
  typed,          // DW_OP_convert, DW_OP_reinterpret: a base type
  typed_constant, // DW_OP_const_type: a base type and the value's bytes
  typed_register, // DW_OP_regval_type: a register and a base type
  typed_deref,    // DW_OP_deref_type: a size and a base type
  parameter,      // DW_OP_GNU_parameter_ref: the parameter entry's key
  not_carried,
};

Operands operands_of(uint8_t atom) {
  if (atom >= DW_OP_lit0 && atom <= DW_OP_lit31)
    return Operands::none;
  if (atom >= DW_OP_reg0 && atom <= DW_OP_reg31)
    return Operands::none;
  if (atom >= DW_OP_breg0 && atom <= DW_OP_breg31)
    return Operands::sleb;
  switch (atom) {
  case DW_OP_addr:
  case DW_OP_const4u:
    return Operands::u4;
  case DW_OP_const1u:
  case DW_OP_pick:
  case DW_OP_deref_size:
    return Operands::u1;
  case DW_OP_const1s:
    return Operands::s1;
  case DW_OP_const2u:
    return Operands::u2;
  case DW_OP_const2s:
    return Operands::s2;
  case DW_OP_const4s:
    return Operands::s4;
  case DW_OP_const8u:
    return Operands::u8;
  case DW_OP_const8s:
    return Operands::s8;
  case DW_OP_constu:
  case DW_OP_plus_uconst:
  case DW_OP_regx:
  case DW_OP_piece:
    return Operands::uleb;
  case DW_OP_consts:
  case DW_OP_fbreg:
    return Operands::sleb;
  case DW_OP_bregx:
    return Operands::uleb_sleb;
  case DW_OP_bit_piece:
    return Operands::uleb_uleb;
  case DW_OP_bra:
  case DW_OP_skip:
    return Operands::branch;
  case DW_OP_implicit_value:
    return Operands::implicit_value;
  case DW_OP_entry_value:
  case DW_OP_GNU_entry_value:
    return Operands::entry_value;
  case DW_OP_convert:
  case DW_OP_GNU_convert:
  case DW_OP_reinterpret:
  case DW_OP_GNU_reinterpret:
    return Operands::typed;
  case DW_OP_const_type:
  case DW_OP_GNU_const_type:
    return Operands::typed_constant;
  case DW_OP_regval_type:
  case DW_OP_GNU_regval_type:
    return Operands::typed_register;
  case DW_OP_deref_type:
  case DW_OP_GNU_deref_type:
    return Operands::typed_deref;
  case DW_OP_GNU_parameter_ref:
    return Operands::parameter;
  case DW_OP_deref:
  case DW_OP_dup:
  case DW_OP_drop:
  case DW_OP_over:
  case DW_OP_swap:
  case DW_OP_rot:
  case DW_OP_abs:
  case DW_OP_and:
  case DW_OP_div:
  case DW_OP_minus:
  case DW_OP_mod:
  case DW_OP_mul:
  case DW_OP_neg:
  case DW_OP_not:
  case DW_OP_or:
  case DW_OP_plus:
  case DW_OP_shl:
  case DW_OP_shr:
  case DW_OP_shra:
  case DW_OP_xor:
  case DW_OP_eq:
  case DW_OP_ge:
  case DW_OP_gt:
  case DW_OP_le:
  case DW_OP_lt:
  case DW_OP_ne:
  case DW_OP_nop:
  case DW_OP_call_frame_cfa:
  case DW_OP_stack_value:
    return Operands::none;
  default:
    // Typed values, calls, thread-local storage, implicit pointers and the
    // like: nothing of the twin's readers takes them.
    return Operands::not_carried;
  }
}

void put_leb128(Bytes &out, uint64_t value) {
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0)
      byte |= 0x80;
    out.push_back(byte);
  } while (value != 0);
}

void put_signed_leb128(Bytes &out, int64_t value) {
  for (;;) {
    uint8_t byte = value & 0x7F;
    value >>= 7; // arithmetic: the sign stays
    const bool done = (value == 0 && (byte & 0x40) == 0) || (value == -1 && (byte & 0x40) != 0);
    if (!done)
      byte |= 0x80;
    out.push_back(byte);
    if (done)
      return;
  }
}

void put_bytes(Bytes &out, uint64_t value, unsigned count) {
  for (unsigned i = 0; i < count; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The operations a block operand holds (an entry value's), re-encoded; the
// base types they name (DW_OP_regval_type) are the unit's, found through the
// attribute that holds the block (libdw finds none through the block).
bool nested_block(Dwarf_Attribute *attribute, const Dwarf_Op &op, Bytes &out) {
  Dwarf_Attribute block;
  Dwarf_Op *ops = nullptr;
  size_t count = 0;
  if (attribute == nullptr || dwarf_getlocation_attr(attribute, &op, &block) != 0 ||
      dwarf_getlocation(&block, &ops, &count) != 0)
    return false;
  return encode_operations(ops, count, attribute, out);
}

// The base type a typed operation names, as the twin writes it: its DW_ATE
// encoding and byte size; 0 and 0 for the generic type (a reference of 0).
bool put_base_type(Dwarf_Attribute *attribute, const Dwarf_Op &op, Dwarf_Word reference,
                   Bytes &out) {
  if (reference == 0) {
    put8(out, 0);
    put8(out, 0);
    return true;
  }
  Dwarf_Die type;
  Dwarf_Attribute field;
  Dwarf_Word encoding = 0, size = 0;
  if (attribute == nullptr || dwarf_getlocation_die(attribute, &op, &type) != 0 ||
      dwarf_tag(&type) != DW_TAG_base_type ||
      entry_attr(&type, DW_AT_encoding, &field) == nullptr ||
      dwarf_formudata(&field, &encoding) != 0 ||
      entry_attr(&type, DW_AT_byte_size, &field) == nullptr ||
      dwarf_formudata(&field, &size) != 0 || encoding == 0 || encoding > 0xFF || size == 0 ||
      size > 0xFF)
    return false;
  put8(out, static_cast<uint8_t>(encoding));
  put8(out, static_cast<uint8_t>(size));
  return true;
}

// The standard code of an operation the GNU extension had first.
uint8_t standard_atom(uint8_t atom) {
  switch (atom) {
  case DW_OP_GNU_entry_value:
    return DW_OP_entry_value;
  case DW_OP_GNU_convert:
    return DW_OP_convert;
  case DW_OP_GNU_reinterpret:
    return DW_OP_reinterpret;
  case DW_OP_GNU_const_type:
    return DW_OP_const_type;
  case DW_OP_GNU_regval_type:
    return DW_OP_regval_type;
  case DW_OP_GNU_deref_type:
    return DW_OP_deref_type;
  default:
    return atom;
  }
}

bool encode_one(const Dwarf_Op &op, Dwarf_Attribute *attribute, Bytes &out) {
  const Operands kind = operands_of(op.atom);
  if (kind == Operands::not_carried)
    return false;
  out.push_back(standard_atom(op.atom));
  switch (kind) {
  case Operands::none:
  case Operands::not_carried:
    return true;
  case Operands::u1:
  case Operands::s1:
    put_bytes(out, op.number, 1);
    return true;
  case Operands::u2:
  case Operands::s2:
    put_bytes(out, op.number, 2);
    return true;
  case Operands::u4:
  case Operands::s4:
    put_bytes(out, op.number, 4);
    return true;
  case Operands::u8:
  case Operands::s8:
    put_bytes(out, op.number, 8);
    return true;
  case Operands::uleb:
    put_leb128(out, op.number);
    return true;
  case Operands::sleb:
    put_signed_leb128(out, static_cast<int64_t>(op.number));
    return true;
  case Operands::uleb_sleb:
    put_leb128(out, op.number);
    put_signed_leb128(out, static_cast<int64_t>(op.number2));
    return true;
  case Operands::uleb_uleb:
    put_leb128(out, op.number);
    put_leb128(out, op.number2);
    return true;
  case Operands::branch:
    put_bytes(out, 0, 2); // the offset is set once every operation is written
    return true;
  case Operands::implicit_value: {
    Dwarf_Block block;
    if (attribute == nullptr || dwarf_getlocation_implicit_value(attribute, &op, &block) != 0)
      return false;
    put_leb128(out, block.length);
    out.insert(out.end(), block.data, block.data + block.length);
    return true;
  }
  case Operands::entry_value: {
    Bytes inner;
    if (!nested_block(attribute, op, inner))
      return false;
    put_leb128(out, inner.size());
    append(out, inner);
    return true;
  }
  case Operands::typed:
    return put_base_type(attribute, op, op.number, out);
  case Operands::typed_constant: {
    // The value: a size byte and as many bytes, where the library points.
    const auto *value = reinterpret_cast<const uint8_t *>(static_cast<uintptr_t>(op.number2));
    if (value == nullptr || !put_base_type(attribute, op, op.number, out))
      return false;
    out.insert(out.end(), value, value + 1 + value[0]);
    return true;
  }
  case Operands::typed_register:
    put_leb128(out, op.number);
    return put_base_type(attribute, op, op.number2, out);
  case Operands::typed_deref:
    put_bytes(out, op.number, 1);
    return put_base_type(attribute, op, op.number2, out);
  case Operands::parameter: {
    Dwarf_Die parameter;
    if (attribute == nullptr || dwarf_getlocation_die(attribute, &op, &parameter) != 0)
      return false;
    const std::optional<uint32_t> key = parameter_key(&parameter);
    if (!key)
      return false;
    put_bytes(out, *key, 4);
    return true;
  }
  }
  return false;
}

} // namespace

bool encode_operations(const Dwarf_Op *ops, size_t count, Dwarf_Attribute *attribute, Bytes &out) {
  // Where each operation starts, in what was read and in what is written:
  // a branch's offset counts the bytes between, which differ when an operand
  // is written shorter or longer than it was.
  std::vector<size_t> written(count + 1);
  const size_t base = out.size();
  for (size_t i = 0; i < count; ++i) {
    written[i] = out.size() - base;
    if (!encode_one(ops[i], attribute, out))
      return false;
  }
  written[count] = out.size() - base;
  for (size_t i = 0; i < count; ++i) {
    if (ops[i].atom != DW_OP_bra && ops[i].atom != DW_OP_skip)
      continue;
    const int64_t target = static_cast<int64_t>(ops[i].offset) + 3 +
                           static_cast<int16_t>(static_cast<uint16_t>(ops[i].number));
    size_t to = count + 1;
    for (size_t j = 0; j < count && to > count; ++j)
      if (static_cast<int64_t>(ops[j].offset) == target)
        to = j;
    // Past the last operation is the expression's end.
    if (to > count && target > static_cast<int64_t>(ops[count - 1].offset))
      to = count;
    if (to > count)
      return false;
    const int64_t offset = static_cast<int64_t>(written[to]) - static_cast<int64_t>(written[i] + 3);
    if (offset < INT16_MIN || offset > INT16_MAX)
      return false;
    out[base + written[i] + 1] = static_cast<uint8_t>(offset);
    out[base + written[i] + 2] = static_cast<uint8_t>(static_cast<uint16_t>(offset) >> 8);
  }
  return true;
}

std::optional<uint32_t> parameter_key(Dwarf_Die *parameter) {
  const Dwarf_Off offset = dwarf_dieoffset(parameter);
  if (offset == static_cast<Dwarf_Off>(-1) || offset > UINT32_MAX)
    return std::nullopt;
  return static_cast<uint32_t>(offset);
}

void put_expression(Bytes &out, const Bytes &operations) {
  put16(out, static_cast<uint16_t>(operations.size()));
  append(out, operations);
}

namespace {

// The bytes of the program's section NAME; empty when it has none.
std::span<const uint8_t> section_bytes(Dwarf *dwarf, std::string_view name) {
  const std::lock_guard<std::mutex> lock(library_lock()); // the ELF handle is every thread's
  Elf *elf = dwarf_getelf(dwarf);
  GElf_Shdr header;
  Elf_Scn *section = elf == nullptr ? nullptr : section_named(elf, name, header);
  Elf_Data *data = section == nullptr ? nullptr : elf_getdata(section, nullptr);
  if (data == nullptr || data->d_buf == nullptr)
    return {};
  return {static_cast<const uint8_t *>(data->d_buf), data->d_size};
}

// Fields of a location list, read from a section's bytes.
struct List_Reader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool failed = false;

  uint64_t fixed(unsigned size) {
    if (bytes.size() - std::min(at, bytes.size()) < size) {
      failed = true;
      return 0;
    }
    uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i)
      value |= uint64_t{bytes[at + i]} << (8 * i);
    at += size;
    return value;
  }
  uint64_t uleb() {
    uint64_t value = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
      const uint64_t byte = fixed(1);
      if (failed)
        return 0;
      value |= (byte & 0x7F) << shift;
      if ((byte & 0x80) == 0)
        return value;
    }
    failed = true;
    return 0;
  }
};

// One range of a list: its addresses and its expression's bytes.
struct List_Range {
  Dwarf_Addr start = 0, end = 0;
  std::span<const uint8_t> expression;
};

// The ranges of the location list ATTRIBUTE names, read from the section
// itself: libdw refuses a whole list where one range has an operation it
// does not know (gcc's DW_OP_GNU_uninit), which leaves the others' places.
// None when the list's form is not one this reads.
std::optional<std::vector<List_Range>> raw_list(Dwarf_Attribute *attribute, uint8_t &address_size) {
  Dwarf_Word offset = 0;
  const unsigned form = dwarf_whatform(attribute);
  if (form != DW_FORM_sec_offset && form != DW_FORM_data4)
    return std::nullopt;
  if (dwarf_formudata(attribute, &offset) != 0)
    return std::nullopt;
  Dwarf_Die unit;
  Dwarf_Half version = 0;
  uint8_t offset_size = 0;
  if (dwarf_cu_die(attribute->cu, &unit, &version, nullptr, &address_size, &offset_size, nullptr,
                   nullptr) == nullptr ||
      (address_size != 4 && address_size != 8))
    return std::nullopt;
  Dwarf_Addr base = 0;
  if (entry_lowpc(&unit, &base) != 0)
    base = 0;
  Dwarf *dwarf = dwarf_cu_getdwarf(attribute->cu);
  List_Reader r{section_bytes(dwarf, version >= 5 ? ".debug_loclists" : ".debug_loc"),
                static_cast<size_t>(offset)};
  const uint64_t no_base = address_size == 4 ? 0xFFFFFFFFu : ~uint64_t{0};
  std::vector<List_Range> out;
  while (!r.failed && r.at < r.bytes.size()) {
    List_Range range;
    if (version < 5) {
      range.start = r.fixed(address_size);
      range.end = r.fixed(address_size);
      if (range.start == 0 && range.end == 0)
        return r.failed ? std::nullopt : std::optional(std::move(out));
      if (range.start == no_base) {
        base = range.end;
        continue;
      }
      range.start += base;
      range.end += base;
    } else {
      const uint64_t kind = r.fixed(1);
      switch (kind) {
      case DW_LLE_end_of_list:
        return r.failed ? std::nullopt : std::optional(std::move(out));
      case DW_LLE_base_address:
        base = r.fixed(address_size);
        continue;
      case DW_LLE_offset_pair:
        range.start = base + r.uleb();
        range.end = base + r.uleb();
        break;
      case DW_LLE_start_end:
        range.start = r.fixed(address_size);
        range.end = r.fixed(address_size);
        break;
      case DW_LLE_start_length:
        range.start = r.fixed(address_size);
        range.end = range.start + r.uleb();
        break;
      case DW_LLE_GNU_view_pair:
        r.uleb();
        r.uleb();
        continue;
      default:
        return std::nullopt; // entries through .debug_addr, a default location
      }
    }
    const uint64_t length = version < 5 ? r.fixed(2) : r.uleb();
    if (r.failed || length > r.bytes.size() - r.at)
      return std::nullopt;
    range.expression = r.bytes.subspan(r.at, length);
    r.at += length;
    out.push_back(range);
  }
  return std::nullopt;
}

// The operations of a range libdw does not read, as the twin writes them:
// those whose bytes the twin writes as DWARF has them (no base type, block,
// or entry of the unit in them) are copied; a DW_OP_GNU_uninit at the end
// (the value is not yet set) is left out, one before the end makes the range
// one without a value, as gdb has it.
enum class Plain { copied, unset_inside, not_plain };
Plain plain_operations(std::span<const uint8_t> bytes, uint8_t address_size, Bytes &out) {
  List_Reader r{bytes};
  while (!r.failed && r.at < bytes.size()) {
    const size_t start = r.at;
    const uint8_t atom = static_cast<uint8_t>(r.fixed(1));
    if (atom == DW_OP_GNU_uninit) {
      if (r.at != bytes.size())
        return Plain::unset_inside;
      break;
    }
    switch (operands_of(atom)) {
    case Operands::none:
      break;
    case Operands::u1:
    case Operands::s1:
      r.fixed(1);
      break;
    case Operands::u2:
    case Operands::s2:
    case Operands::branch:
      r.fixed(2);
      break;
    case Operands::u4:
    case Operands::s4:
      if (atom == DW_OP_addr && address_size != 4)
        return Plain::not_plain;
      r.fixed(4);
      break;
    case Operands::u8:
    case Operands::s8:
      r.fixed(8);
      break;
    case Operands::uleb:
    case Operands::sleb:
      r.uleb();
      break;
    case Operands::uleb_sleb:
    case Operands::uleb_uleb:
      r.uleb();
      r.uleb();
      break;
    default:
      return Plain::not_plain;
    }
    if (r.failed)
      return Plain::not_plain;
    out.insert(out.end(), bytes.begin() + std::ptrdiff_t(start),
               bytes.begin() + std::ptrdiff_t(r.at));
  }
  return !r.failed && !out.empty() ? Plain::copied : Plain::not_plain;
}

} // namespace

std::optional<Places> location_places(Dwarf_Die *die) {
  Dwarf_Attribute attribute;
  if (attribute_integrate(die, DW_AT_location, &attribute) == nullptr)
    return std::nullopt;
  Places out;
  Dwarf_Addr base = 0, start = 0, end = 0;
  Dwarf_Op *ops = nullptr;
  size_t count = 0;
  ptrdiff_t offset = 0;
  while ((offset = dwarf_getlocations(&attribute, offset, &base, &start, &end, &ops, &count)) > 0) {
    if (count == 0)
      continue; // no value over the range
    Place place;
    const bool whole_scope = start == 0 && end == static_cast<Dwarf_Addr>(-1);
    if (!whole_scope) {
      if (end <= start || end - 1 > UINT32_MAX)
        continue;
      place.start = static_cast<uint32_t>(start);
      place.length = static_cast<uint32_t>(end - start);
    }
    if (!encode_operations(ops, count, &attribute, place.operations) ||
        place.operations.size() > UINT16_MAX) {
      // A pointer the compiler made up points at no storage: nothing of the engine's holds it.
      const bool made_up = std::any_of(ops, ops + count, [](const Dwarf_Op &op) {
        return op.atom == DW_OP_implicit_pointer || op.atom == DW_OP_GNU_implicit_pointer;
      });
      (made_up ? out.made_up_pointer : out.some_dropped) = true;
      continue;
    }
    out.places.push_back(std::move(place));
  }
  if (offset >= 0)
    return out;
  // A list libdw cannot read whole: its ranges one by one, those without an
  // operation it cannot read as libdw reads them, the rest as their bytes go.
  uint8_t address_size = 0;
  std::optional<std::vector<List_Range>> ranges = raw_list(&attribute, address_size);
  if (!ranges)
    return std::nullopt;
  out = Places{};
  for (const List_Range &range : *ranges) {
    if (range.end <= range.start || range.end - 1 > UINT32_MAX || range.expression.empty())
      continue;
    Place place;
    place.start = static_cast<uint32_t>(range.start);
    place.length = static_cast<uint32_t>(range.end - range.start);
    const Plain read = plain_operations(range.expression, address_size, place.operations);
    if (read != Plain::copied || place.operations.size() > UINT16_MAX) {
      (read == Plain::unset_inside ? out.unset_inside : out.some_dropped) = true;
      continue;
    }
    out.places.push_back(std::move(place));
  }
  return out;
}

std::optional<Bytes> expression_at(Dwarf_Die *die, unsigned attribute_name, Dwarf_Addr address) {
  Dwarf_Attribute attribute;
  if (attribute_integrate(die, attribute_name, &attribute) == nullptr)
    return std::nullopt;
  Dwarf_Op *ops = nullptr;
  size_t count = 0;
  Dwarf_Op single; // a frame base's one operation, mostly: read without the library's keeping it
  if (single_operation(&attribute, single)) {
    ops = &single;
    count = 1;
  } else if (dwarf_getlocation(&attribute, &ops, &count) != 0 &&
             dwarf_getlocation_addr(&attribute, address, &ops, &count, 1) != 1) {
    return std::nullopt;
  }
  Bytes out;
  if (!encode_operations(ops, count, &attribute, out) || out.size() > UINT16_MAX)
    return std::nullopt;
  return out;
}

} // namespace dbgtwin
