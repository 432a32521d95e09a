// ModRM/SIB decoding, immediates and operand text.
#include "x86_decoder_state.hpp"

#include <cstring>

namespace x86 {

const char *const byte_registers[8] = {"AL", "CL", "DL", "BL", "AH", "CH", "DH", "BH"};
const char *const word_registers[8] = {"AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI"};
const char *const dword_registers[8] = {"EAX", "ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"};
const char *const mmx_registers[8] = {"MM0", "MM1", "MM2", "MM3", "MM4", "MM5", "MM6", "MM7"};
const char *const segment_registers[6] = {"ES", "CS", "SS", "DS", "FS", "GS"};

void Decoder::decode_modrm(bool full, int layout_code, Ahead ahead) {
  decode_modrm_inline(full, layout_code, ahead);
}

namespace {

// Writes `value` in hexadecimal at `o` (room for 10 characters): upper-case digits, a leading
// 0 before a letter, and a value past 9 with the H suffix. Returns the end. Each piece is
// stored whether it is wanted or not and the cursor moved past it or not: no branch.
char *put_hex(char *o, std::uint32_t value) {
  int digits = (32 - __builtin_clz(value | 1) + 3) / 4;
  *o = '0';
  o += ((value >> (4 * (digits - 1))) & 15) >= 10;
  // All eight digits stored, the cursor moved past the significant ones.
  std::uint64_t text8 = hex_digits8(value) >> (8 * (8 - digits));
  std::memcpy(o, &text8, 8);
  o += digits;
  *o = 'H';
  o += value >= 10;
  return o;
}

// As put_hex with the sign first (room for 11).
char *put_signed_hex(char *o, std::uint32_t value) {
  bool negative = static_cast<std::int32_t>(value) < 0;
  *o++ = negative ? '-' : '+';
  return put_hex(o, negative ? 0u - value : value);
}

} // namespace

void Decoder::format_memory_operand() {
  if (displacement_present)
    kind_value = static_cast<std::uint32_t>(disp);
  if (kind == kind_plain)
    kind = full_size ? kind_memory_full : kind_memory_byte;
  int segment = seg_override;
  seg_override = seg_none;
  if (!texts)
    return;
  // Fixed-width entries, copied whole; the cursor moves by the text's length, which is 0 for
  // a piece the operand does not have, so no piece is a branch of its own.
  struct Size_Word {
    char text[16];
    int length;
  };
  static const Size_Word sizes[8] = {{"", 0},
                                     {"BYTE PTR ", 9},
                                     {"WORD PTR ", 9},
                                     {"DWORD PTR ", 10},
                                     {"FWORD PTR ", 10},
                                     {"QWORD PTR ", 10},
                                     {"TBYTE PTR ", 10},
                                     {"", 0}};
  // The size an operand has by its width: byte, byte, word (16-bit), dword.
  static constexpr std::uint8_t size_by_width[2][2] = {{size_byte, size_byte},
                                                       {size_word, size_dword}};
  static const char segments[7][4] = {"", "ES:", "CS:", "SS:", "DS:", "FS:", "GS:"};
  // By base or index number (0 none), then by address size.
  static const char registers[2][9][4] = {
      {"", "AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI"},
      {"", "EAX", "ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"}};
  static const char scales[4][4] = {"", "*2", "*4", "*8"};
  int size = mem_size != size_by_operand ? mem_size : size_by_width[full_size][op32];
  // The operand takes at most 25 characters up to the displacement, copies included, 11 for
  // the displacement and 1 for the bracket.
  make_room(40);
  char *o = out;
  std::memcpy(o, sizes[size].text, 16);
  o += sizes[size].length;
  const bool registers_none = (base | index) == 0;
  if (segment == seg_none && registers_none)
    segment = seg_ds;
  std::memcpy(o, segments[segment], 4);
  o += segment != seg_none ? 3 : 0;
  const int name_length = addr32 ? 3 : 2;
  const char(*names)[4] = registers[addr32 ? 1 : 0];
  *o++ = '[';
  std::memcpy(o, names[base], 4);
  o += base ? name_length : 0;
  *o = '+';
  o += base && index;
  std::memcpy(o, names[index], 4);
  o += index ? name_length : 0;
  std::memcpy(o, scales[scale], 4);
  o += index && scale ? 2 : 0;
  char *after_disp = put_signed_hex(o, static_cast<std::uint32_t>(disp));
  o = disp != 0 || registers_none ? after_disp : o;
  *o++ = ']';
  out = o;
}

std::uint32_t Decoder::fetch_immediate_signed() {
  if (!full_size)
    return static_cast<std::uint32_t>(static_cast<std::int8_t>(fetch8()));
  if (op32)
    return fetch32();
  return static_cast<std::uint32_t>(static_cast<std::int16_t>(fetch16()));
}

std::uint32_t Decoder::fetch_immediate_unsigned() {
  if (!full_size)
    return fetch8();
  if (op32)
    return fetch32();
  return fetch16();
}

std::uint32_t Decoder::operand_mask() const {
  if (!full_size)
    return 0xFF;
  return op32 ? 0xFFFFFFFF : 0xFFFF;
}

void Decoder::format_hex(std::uint32_t value, const char *suffix) {
  if (!texts)
    return;
  make_room(10);
  out = put_hex(out, value);
  if (suffix)
    text(suffix);
}

void Decoder::format_signed_hex(std::uint32_t value, const char *suffix) {
  if (!texts)
    return;
  make_room(11);
  out = put_signed_hex(out, value);
  if (suffix)
    text(suffix);
}

void Decoder::format_decimal(std::int32_t value, const char *suffix) {
  if (!texts)
    return;
  char digits[12];
  char *p = digits + sizeof digits;
  *--p = '\0';
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0)
    *--p = '-';
  text(p);
  if (suffix)
    text(suffix);
}

void Decoder::format_name(const char *const *table, int index_in_table, const char *suffix) {
  if (!texts)
    return;
  text(table[index_in_table]);
  if (suffix)
    text(suffix);
}

void Decoder::format_relative_target(std::uint32_t displacement) {
  std::uint32_t offset = displacement + consumed();
  if (address == x86_no_address) {
    text("$");
    format_signed_hex(offset);
  } else {
    format_hex(address + offset);
  }
}

} // namespace x86
