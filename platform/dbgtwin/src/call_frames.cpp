#include "call_frames.hpp"

#include "dwarf_locations.hpp"
#include "dwarf_storage.hpp"
#include "elf_program.hpp"

#include <dwarf.h>
#include <gelf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

namespace dbgtwin {

namespace {

constexpr int last_rule_column = 8;
constexpr int stack_pointer_column = 4;

// Pointer encodings of .eh_frame (DW_EH_PE_*).
constexpr uint8_t pe_omit = 0xFF;
constexpr uint8_t pe_format = 0x0F;
constexpr uint8_t pe_application = 0x70;
constexpr uint8_t pe_pcrel = 0x10;

enum Rule : uint8_t {
  undefined = 0,
  same_value = 1,
  at_cfa = 2,
  value_cfa = 3,
  in_register = 4,
  at_expression = 5,
  value_expression = 6,
};

struct Section_Data {
  Elf_Data *data = nullptr;
  uint64_t address = 0;
};

Section_Data section_named(Elf *elf, std::string_view wanted) {
  size_t names = 0;
  if (elf_getshdrstrndx(elf, &names) != 0)
    return {};
  for (Elf_Scn *section = elf_nextscn(elf, nullptr); section != nullptr;
       section = elf_nextscn(elf, section)) {
    GElf_Shdr header;
    if (gelf_getshdr(section, &header) == nullptr || header.sh_type == SHT_NOBITS)
      continue;
    const char *name = elf_strptr(elf, names, header.sh_name);
    if (name == nullptr || wanted != name)
      continue;
    Elf_Data *data = elf_getdata(section, nullptr);
    if (data == nullptr || data->d_buf == nullptr)
      return {};
    return {data, header.sh_addr};
  }
  return {};
}

bool read_leb128(const uint8_t *&at, const uint8_t *end, uint64_t &value) {
  value = 0;
  for (unsigned shift = 0; at < end && shift < 64; shift += 7) {
    const uint8_t byte = *at++;
    value |= uint64_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0)
      return true;
  }
  return false;
}

// A pointer of ENCODING at AT (read from a section at SECTION_ADDRESS whose bytes start at
// BASE); false for encodings the i386 call-frame information does not use for code.
bool read_pointer(uint8_t encoding, const uint8_t *&at, const uint8_t *end, const uint8_t *base,
                  uint64_t section_address, uint64_t &value, bool apply = true) {
  const uint8_t *field = at;
  auto fixed = [&](unsigned size, bool is_signed) {
    if (end - at < static_cast<ptrdiff_t>(size))
      return false;
    uint64_t read = 0;
    for (unsigned i = 0; i < size; ++i)
      read |= uint64_t{at[i]} << (8 * i);
    if (is_signed && size < 8 && (read >> (8 * size - 1)) != 0)
      read |= ~uint64_t{0} << (8 * size);
    at += size;
    value = read;
    return true;
  };
  bool read = false;
  switch (encoding & pe_format) {
  case 0x00: // absptr: the address size
  case 0x03: // udata4
    read = fixed(4, false);
    break;
  case 0x02:
    read = fixed(2, false);
    break;
  case 0x04:
    read = fixed(8, false);
    break;
  case 0x0A:
    read = fixed(2, true);
    break;
  case 0x0B:
    read = fixed(4, true);
    break;
  case 0x0C:
    read = fixed(8, true);
    break;
  case 0x01:
    read = read_leb128(at, end, value);
    break;
  default:
    return false;
  }
  if (!read || !apply)
    return read;
  switch (encoding & pe_application) {
  case 0:
    break;
  case pe_pcrel:
    value += section_address + static_cast<uint64_t>(field - base);
    break;
  default:
    return false;
  }
  value &= 0xFFFFFFFFu;
  return true;
}

struct Code_Range {
  uint64_t start = 0, end = 0;
};

// The code each FDE of the section covers; PASSED is set when an entry that may cover code
// could not be read.
std::vector<Code_Range> fde_ranges(Elf *elf, const Section_Data &section, bool eh_frame,
                                   bool &passed) {
  std::vector<Code_Range> out;
  if (section.data == nullptr)
    return out;
  const unsigned char *ident = reinterpret_cast<const unsigned char *>(elf_getident(elf, nullptr));
  if (ident == nullptr)
    return out;
  const auto *base = static_cast<const uint8_t *>(section.data->d_buf);
  std::map<Dwarf_Off, uint8_t> encodings; // of each CIE's FDEs
  Dwarf_Off offset = 0, next = 0;
  for (;;) {
    Dwarf_CFI_Entry entry;
    const int status = dwarf_next_cfi(ident, section.data, eh_frame, offset, &next, &entry);
    if (status > 0)
      break;
    if (status < 0) {
      passed = true;
      if (next == static_cast<Dwarf_Off>(-1) || next <= offset)
        break;
      offset = next;
      continue;
    }
    if (dwarf_cfi_cie_p(&entry)) {
      uint8_t encoding = 0; // absolute addresses, as .debug_frame has them
      const char *augmentation = entry.cie.augmentation;
      const uint8_t *at = entry.cie.augmentation_data;
      const uint8_t *end = at == nullptr ? nullptr : at + entry.cie.augmentation_data_size;
      bool understood = augmentation != nullptr && (augmentation[0] == 'z' || augmentation[0] == 0);
      for (const char *c = augmentation == nullptr ? "" : augmentation + 1;
           understood && *c != 0 && at != nullptr; ++c) {
        if (*c == 'R' && at < end) {
          encoding = *at++;
        } else if (*c == 'L' && at < end) {
          ++at;
        } else if (*c == 'P' && at < end) {
          const uint8_t personality = *at++;
          uint64_t ignored = 0;
          understood = read_pointer(personality & 0x0F, at, end, base, 0, ignored, false);
        } else if (*c != 'S' && *c != 'B') {
          understood = false;
        }
      }
      encodings[offset] = understood ? encoding : pe_omit;
    } else {
      auto cie = encodings.find(entry.fde.CIE_pointer);
      const uint8_t encoding = cie == encodings.end() ? pe_omit : cie->second;
      const uint8_t *at = entry.fde.start;
      uint64_t start = 0, length = 0;
      if (encoding != pe_omit &&
          read_pointer(encoding, at, entry.fde.end, base, section.address, start) &&
          read_pointer(encoding & pe_format, at, entry.fde.end, base, 0, length, false) &&
          length != 0 && start + length <= 0x100000000ull)
        out.push_back({start, start + length});
      else if (encoding == pe_omit || length != 0)
        passed = true;
    }
    offset = next;
  }
  return out;
}

void put_rule(Bytes &out, int column, Rule rule) {
  put8(out, static_cast<uint8_t>(column));
  put8(out, rule);
}

// OPS as the address or value CFA + offset, when they are that.
bool cfa_offset(const Dwarf_Op *ops, size_t count, int64_t &offset) {
  if (count == 0 || ops[0].atom != DW_OP_call_frame_cfa)
    return false;
  if (count == 1) {
    offset = 0;
    return true;
  }
  if (count == 2 && ops[1].atom == DW_OP_plus_uconst) {
    offset = static_cast<int32_t>(static_cast<uint32_t>(ops[1].number));
    return true;
  }
  return false;
}

// The rule of COLUMN in FRAME; false when the register keeps its value.
bool put_register_rule(Bytes &out, Dwarf_Frame *frame, int column) {
  Dwarf_Op memory[3];
  Dwarf_Op *ops = nullptr;
  size_t count = 0;
  if (dwarf_frame_register(frame, column, memory, &ops, &count) != 0)
    return false;
  if (count == 0) {
    // The library calls EAX, ECX and EDX undefined in a caller unless told
    // otherwise; a debugger takes a register the rules do not name as kept.
    if (ops == nullptr || (column <= 2))
      return false;
    put_rule(out, column, undefined);
    return true;
  }
  const bool value = ops[count - 1].atom == DW_OP_stack_value;
  const size_t used = value ? count - 1 : count;
  int64_t offset = 0;
  if (cfa_offset(ops, used, offset) && offset >= INT32_MIN && offset <= INT32_MAX) {
    put_rule(out, column, value ? value_cfa : at_cfa);
    put32(out, static_cast<uint32_t>(offset));
    return true;
  }
  if (used == 1 && ops[0].atom == DW_OP_regx && ops[0].number <= 0xFF && !value) {
    put_rule(out, column, in_register);
    put8(out, static_cast<uint8_t>(ops[0].number));
    return true;
  }
  Bytes expression;
  if (!encode_operations(ops, used, nullptr, expression) || expression.size() > UINT16_MAX)
    return false;
  put_rule(out, column, value ? value_expression : at_expression);
  put_expression(out, expression);
  return true;
}

// The row of FRAME over [START, END) after OUT's bytes; false, and OUT as it was, when its
// CFA cannot be said.
bool put_row(Bytes &out, Dwarf_Frame *frame, uint64_t start, uint64_t end) {
  Dwarf_Op *ops = nullptr;
  size_t count = 0;
  if (dwarf_frame_cfa(frame, &ops, &count) != 0 || count == 0)
    return false;
  const size_t begin = out.size();
  put32(out, static_cast<uint32_t>(start));
  put32(out, static_cast<uint32_t>(end - start));
  if (count == 1 && ops[0].atom == DW_OP_bregx && ops[0].number <= 0xFF) {
    put8(out, 0);
    put8(out, static_cast<uint8_t>(ops[0].number));
    put32(out, static_cast<uint32_t>(ops[0].number2));
  } else if (count == 1 && ops[0].atom >= DW_OP_breg0 && ops[0].atom <= DW_OP_breg31) {
    put8(out, 0);
    put8(out, static_cast<uint8_t>(ops[0].atom - DW_OP_breg0));
    put32(out, static_cast<uint32_t>(ops[0].number));
  } else {
    Bytes expression;
    if (!encode_operations(ops, count, nullptr, expression) || expression.size() > UINT16_MAX) {
      out.resize(begin);
      return false;
    }
    put8(out, 1);
    put_expression(out, expression);
  }
  const size_t count_at = out.size();
  put8(out, 0);
  uint8_t rules = 0;
  for (int column = 0; column <= last_rule_column; ++column)
    if (column != stack_pointer_column && put_register_rule(out, frame, column))
      ++rules;
  out[count_at] = rules;
  return true;
}

struct Row_Span {
  uint64_t start, end;
  size_t offset, size; // in the rows' bytes
};

// The rows of one CFI over the ranges given, each FDE walked row by row; the frame base each
// gives into BASES, when given.
void add_rows(Dwarf_CFI *cfi, const std::vector<Code_Range> &ranges, Bytes &bytes,
              std::vector<Row_Span> &rows, uint64_t &unreadable, Frame_Rows *bases) {
  for (const Code_Range &range : ranges) {
    for (uint64_t at = range.start; at < range.end;) {
      Dwarf_Frame *frame = nullptr;
      if (dwarf_cfi_addrframe(cfi, at, &frame) != 0)
        break;
      Dwarf_Addr low = 0, high = 0;
      bool signal = false;
      dwarf_frame_info(frame, &low, &high, &signal);
      const uint64_t end = std::min<uint64_t>(high, range.end);
      if (end <= at) {
        std::free(frame);
        break;
      }
      if (bases != nullptr)
        bases->add(at, end, cfa_in_ebp_terms(frame));
      const size_t offset = bytes.size();
      if (put_row(bytes, frame, at, end))
        rows.push_back({at, end, offset, bytes.size() - offset});
      else
        ++unreadable;
      std::free(frame);
      at = end;
    }
  }
}

// Puts RANGES in the order of their code when none overlaps another, so that their rows come
// in the table's order (the table is the same: rows that do not overlap are put in order);
// true, and RANGES as they were, when two overlap (which row a place takes then depends on
// the tables' own order).
bool by_start_unless_overlapping(std::vector<Code_Range> &ranges) {
  const std::vector<Code_Range> as_they_were = ranges;
  std::sort(ranges.begin(), ranges.end(),
            [](const Code_Range &a, const Code_Range &b) { return a.start < b.start; });
  for (size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].start < ranges[i - 1].end) {
      ranges = as_they_were;
      return true;
    }
  return false;
}

bool overlaps(const std::vector<Code_Range> &ranges, const Code_Range &range) {
  for (const Code_Range &other : ranges)
    if (other.start < range.end && range.start < other.end)
      return true;
  return false;
}

} // namespace

Bytes call_frame_table(const Elf_Program &program, Dropped &dropped, Frame_Rows *debug_rows,
                       Frame_Rows *eh_rows) {
  Elf *elf = program.elf();
  // The rows' bytes after room for their count: the table itself when they come in order.
  Bytes bytes(4, 0);
  std::vector<Row_Span> rows;
  uint64_t unreadable = 0;
  // .debug_frame describes the code it covers; .eh_frame the rest.
  std::vector<Code_Range> described;
  if (Dwarf *dwarf = program.dwarf()) {
    Dwarf_CFI *cfi = dwarf_getcfi(dwarf);
    if (cfi != nullptr) {
      bool passed = false;
      described = fde_ranges(elf, section_named(elf, ".debug_frame"), false, passed);
      const bool overlap = by_start_unless_overlapping(described);
      add_rows(cfi, described, bytes, rows, unreadable, debug_rows);
      if (debug_rows != nullptr && (passed || overlap))
        debug_rows->distrust();
    }
  }
  if (Dwarf_CFI *cfi = dwarf_getcfi_elf(elf)) {
    std::vector<Code_Range> ranges;
    bool passed = false;
    std::vector<Code_Range> all = fde_ranges(elf, section_named(elf, ".eh_frame"), true, passed);
    const bool overlap = by_start_unless_overlapping(all);
    for (const Code_Range &range : all)
      if (!overlaps(described, range))
        ranges.push_back(range);
    add_rows(cfi, ranges, bytes, rows, unreadable, eh_rows);
    if (eh_rows != nullptr && (passed || overlap))
      eh_rows->distrust();
    dwarf_cfi_end(cfi);
  }
  for (Frame_Rows *bases : {debug_rows, eh_rows})
    if (bases != nullptr)
      bases->finish();
  for (uint64_t i = 0; i < unreadable; ++i)
    dropped.note("call-frame rows whose frame address cannot be said");
  if (rows.empty())
    return {};
  const auto by_start = [](const Row_Span &a, const Row_Span &b) { return a.start < b.start; };
  bool in_order = true;
  for (size_t i = 1; i < rows.size() && in_order; ++i)
    in_order =
        rows[i - 1].end <= rows[i].start && rows[i - 1].offset + rows[i - 1].size == rows[i].offset;
  if (in_order && rows.front().offset == 4 &&
      rows.back().offset + rows.back().size == bytes.size()) {
    set32(bytes, 0, static_cast<uint32_t>(rows.size()));
    return bytes;
  }
  std::sort(rows.begin(), rows.end(), by_start);
  Bytes out;
  out.reserve(bytes.size() + 4);
  put32(out, 0);
  uint32_t count = 0;
  uint64_t covered = 0;
  for (const Row_Span &row : rows) {
    if (row.start < covered)
      continue; // the FDE of another covers it already
    out.insert(out.end(), bytes.begin() + static_cast<ptrdiff_t>(row.offset),
               bytes.begin() + static_cast<ptrdiff_t>(row.offset + row.size));
    covered = row.end;
    ++count;
  }
  set32(out, 0, count);
  return out;
}

} // namespace dbgtwin
