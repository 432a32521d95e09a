// DWARF 2 line program and compilation-unit entry of the ELF writer.
#include "dwarf_line.h"
#include "le_bytes.h"

#include <iterator>
#include <string>

namespace dwarf {

namespace {

using le::put16;
using le::put32;

void put_text(std::vector<uint8_t> &v, std::string_view text) {
  v.insert(v.end(), text.begin(), text.end());
  v.push_back(0);
}

// The address register moves by `delta`: the 16-bit form while it fits.
void advance_address(std::vector<uint8_t> &v, uint32_t delta) {
  // DW_LNS_fixed_advance_pc takes a plain 16-bit operand, while DW_LNS_advance_pc takes a ULEB128
  // scaled by minimum_instruction_length, which is 1 here. `delta` is unsigned, so a step back
  // would turn into a huge advance: rows have to come with offsets that do not fall.
  if (delta <= 0xFFFF) {
    v.push_back(DW_LNS_fixed_advance_pc);
    put16(v, delta);
    return;
  }
  v.push_back(DW_LNS_advance_pc);
  put_uleb128(v, delta);
}

// Appends a row for the line register moved by `delta`.
void advance_line_and_copy(std::vector<uint8_t> &v, int64_t delta) {
  // A special opcode moves the line and appends the row in one byte, delta + 110: -100 gives 10, 0
  // gives 110 and 118 gives 228. Its distance from OPCODE_BASE stays below LINE_RANGE, so it
  // leaves the address alone.
  if (delta >= LINE_BASE && delta < LINE_BASE + LINE_RANGE - 1) {
    v.push_back(static_cast<uint8_t>(delta - LINE_BASE + OPCODE_BASE));
    return;
  }
  v.push_back(DW_LNS_advance_line);
  put_sleb128(v, static_cast<int32_t>(delta));
  v.push_back(DW_LNS_copy);
}

} // namespace

// Seven bits go into each byte, lowest first, with the high bit set while more follow: 300 becomes
// AC 02. Testing at the end of the loop gives 0 its one byte.
void put_uleb128(std::vector<uint8_t> &out, uint32_t value) {
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0)
      byte |= 0x80;
    out.push_back(byte);
  } while (value != 0);
}

void put_sleb128(std::vector<uint8_t> &out, int32_t value) {
  for (;;) {
    uint8_t byte = value & 0x7F;
    value >>= 7; // arithmetic
    // A reader extends the sign from bit 6 of the last byte, so that bit must agree with what is
    // left: 64 needs C0 00, as a lone 40 would read back as -64.
    bool done = (value == 0 && !(byte & 0x40)) || (value == -1 && (byte & 0x40));
    if (!done)
      byte |= 0x80;
    out.push_back(byte);
    if (done)
      return;
  }
}

void append_file_entry(std::vector<uint8_t> &table, std::string_view name) {
  put_text(table, name);
  for (int i = 0; i < 3; ++i)
    put_uleb128(table, 0); // directory, modification time, length
}

std::vector<uint8_t> line_program_header(std::span<const uint8_t> file_table) {
  std::vector<uint8_t> h;
  uint32_t n = static_cast<uint32_t>(file_table.size());
  // Neither length counts its own field. The 16 is five parameter bytes, nine operand counts and
  // two closing zeros; the 22 adds the version and the header length field.
  put32(h, n + 22);
  put16(h, 2);
  put32(h, n + 16);
  h.push_back(1); // minimum_instruction_length
  h.push_back(1); // default_is_stmt
  h.push_back(static_cast<uint8_t>(LINE_BASE));
  h.push_back(static_cast<uint8_t>(LINE_RANGE));
  h.push_back(static_cast<uint8_t>(OPCODE_BASE));
  static constexpr uint8_t operand_counts[] = {0, 1, 1, 1, 1, 0, 0, 0, 1}; // opcodes 1-9
  h.insert(h.end(), std::begin(operand_counts), std::end(operand_counts));
  h.push_back(0); // no include directories
  h.insert(h.end(), file_table.begin(), file_table.end());
  h.push_back(0);
  return h;
}

Sequence line_sequence(std::span<const LineRow> rows, uint32_t code_end) {
  Sequence s;
  std::vector<uint8_t> &v = s.bytes;
  if (!rows.empty()) {
    const LineRow &first = rows.front();
    v.insert(v.end(), {0x00, 0x05, 0x02}); // DW_LNE_set_address
    s.address_field = static_cast<int32_t>(v.size());
    put32(v, first.offset);
    uint32_t file = 0; // none set yet: the first row names its file too
    uint32_t address = first.offset;
    int64_t line = 1;
    for (const LineRow &r : rows) {
      if (r.file != file) {
        v.push_back(DW_LNS_set_file);
        put_uleb128(v, r.file);
        file = r.file;
      }
      if (&r == &first) {
        v.push_back(DW_LNS_advance_line);
        put_sleb128(v, static_cast<int32_t>(r.line - 1));
        v.push_back(DW_LNS_copy);
      } else {
        advance_address(v, r.offset - address);
        advance_line_and_copy(v, int64_t(r.line) - line);
      }
      address = r.offset;
      line = r.line;
    }
    if (code_end > address)
      advance_address(v, code_end - address);
  }
  v.insert(v.end(), {0x00, 0x01, 0x01}); // DW_LNE_end_sequence
  return s;
}

uint8_t dwarf_language(uint8_t source_language) {
  switch (source_language) {
  case 2:
    return 0x04; // DW_LANG_C_plus_plus
  case 3:
    return 0x0F; // DW_LANG_PLI
  case 5:
    return 0x06; // DW_LANG_Cobol85
  default:
    return 0x01; // DW_LANG_C89
  }
}

UnitEntry unit_entry(std::string_view comp_dir, std::string_view name, uint32_t code_end,
                     uint8_t language) {
  UnitEntry u;
  std::vector<uint8_t> &v = u.bytes;
  put32(v, 0); // unit_length, set below
  put16(v, 2);
  u.abbrev_field = static_cast<uint32_t>(v.size());
  put32(v, 0);
  v.push_back(4); // address_size
  put_uleb128(v, 1);
  put_text(v, comp_dir);
  put_text(v, name);
  v.push_back(language);
  // With "." and "ab.c" as the two names, 20 bytes stand in `v`; 12 of text, 1 terminator and 12
  // of addresses make 45, so three blanks bring the entry to 48.
  std::string producer = "ORX Intel BE";
  // The producer's terminator and the three addresses follow.
  producer.append((4 - (v.size() + producer.size() + 1 + 12) % 4) % 4, ' ');
  put_text(v, producer);
  u.low_pc_field = static_cast<uint32_t>(v.size());
  put32(v, 0);
  u.high_pc_field = static_cast<uint32_t>(v.size());
  put32(v, code_end);
  u.line_field = static_cast<uint32_t>(v.size());
  put32(v, 0);
  uint32_t length = static_cast<uint32_t>(v.size() - 4);
  for (int i = 0; i < 4; ++i)
    v[i] = uint8_t(length >> (8 * i));
  return u;
}

} // namespace dwarf
