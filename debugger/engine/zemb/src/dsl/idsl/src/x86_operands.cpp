// ModRM/SIB decoding, immediates and operand text.
#include "x86_decoder_state.hpp"

#include <cstring>

namespace x86 {

const char *const byte_registers[8] = {"AL", "CL", "DL", "BL", "AH", "CH", "DH", "BH"};
const char *const word_registers[8] = {"AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI"};
const char *const dword_registers[8] = {"EAX", "ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"};
const char *const mmx_registers[8] = {"MM0", "MM1", "MM2", "MM3", "MM4", "MM5", "MM6", "MM7"};
const char *const segment_registers[6] = {"ES", "CS", "SS", "DS", "FS", "GS"};

namespace {

constexpr int reg_bx = 3, reg_bp = 5, reg_si = 6, reg_di = 7;
constexpr int reg_esp = 4, reg_ebp = 5;

// 16-bit addressing by rm: base and index as register number + 1 (0 none).
struct Pair16 {
  int base, index;
};
const Pair16 pairs16[8] = {{reg_bx + 1, reg_si + 1}, {reg_bx + 1, reg_di + 1},
                           {reg_bp + 1, reg_si + 1}, {reg_bp + 1, reg_di + 1},
                           {reg_si + 1, 0},          {reg_di + 1, 0},
                           {reg_bp + 1, 0},          {reg_bx + 1, 0}};

} // namespace

void Decoder::decode_modrm(bool full, int layout_code) {
  full_size = full;
  layout = layout_code;
  std::uint8_t m = fetch8();
  rm = m & 7;
  reg = (m >> 3) & 7;
  mod = m >> 6;
  base = index = scale = 0;
  if (mod == 3)
    return;
  address_size_used = true;
  if (addr32) {
    base = rm + 1;
    if (rm == 4) {
      std::uint8_t sib = fetch8();
      int sib_base = sib & 7;
      int sib_index = (sib >> 3) & 7;
      scale = sib >> 6;
      base = sib_base + 1;
      if (sib_index == reg_esp) {
        if (scale != 0)
          return abandon();
      } else {
        index = sib_index + 1;
      }
      if (mod == 0 && sib_base == reg_ebp)
        base = 0;
    } else if (mod == 0 && rm == 5) {
      base = 0;
    }
    if (base == reg_ebp + 1 || base == reg_esp + 1)
      default_seg = seg_ss;
  } else {
    base = pairs16[rm].base;
    index = pairs16[rm].index;
    if (mod == 0 && rm == 6)
      base = 0;
    else if (base == reg_bp + 1)
      default_seg = seg_ss;
  }
  read_displacement();
}

void Decoder::read_displacement() {
  switch (mod) {
  case 0:
    if (addr32 ? base == 0 : rm == 6) {
      disp = addr32 ? static_cast<std::int32_t>(fetch32()) : static_cast<std::int16_t>(fetch16());
      displacement_present = true;
    }
    break;
  case 1:
    disp = static_cast<std::int8_t>(fetch8());
    displacement_present = true;
    break;
  case 2:
    disp = addr32 ? static_cast<std::int32_t>(fetch32()) : static_cast<std::int16_t>(fetch16());
    displacement_present = true;
    break;
  default:
    break;
  }
}

namespace {

// Writes `value` in hexadecimal at `o` (room for 10 characters): upper-case digits, a leading
// letter after a 0, and a value past 9 with the H suffix. Returns the end.
char *put_hex(char *o, std::uint32_t value) {
  int digits = (32 - __builtin_clz(value | 1) + 3) / 4;
  if (((value >> (4 * (digits - 1))) & 15) >= 10)
    *o++ = '0';
  // All eight digits stored, the cursor moved past the significant ones.
  std::uint64_t text8 = hex_digits8(value) >> (8 * (8 - digits));
  std::memcpy(o, &text8, 8);
  o += digits;
  if (value >= 10)
    *o++ = 'H';
  return o;
}

// As put_hex with the sign first (room for 11).
char *put_signed_hex(char *o, std::uint32_t value) {
  if (static_cast<std::int32_t>(value) >= 0) {
    *o++ = '+';
    return put_hex(o, value);
  }
  *o++ = '-';
  return put_hex(o, 0u - value);
}

} // namespace

void Decoder::format_memory_operand() {
  if (displacement_present)
    rq.value = static_cast<std::uint32_t>(disp);
  if (rq.kind == kind_plain)
    rq.kind = full_size ? kind_memory_full : kind_memory_byte;
  int segment = seg_override;
  seg_override = seg_none;
  if (!texts)
    return;
  // Fixed-width entries, copied whole; the cursor moves by the text's length.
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
  static const char segments[7][4] = {"", "ES:", "CS:", "SS:", "DS:", "FS:", "GS:"};
  static const char registers[2][8][4] = {{"AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI"},
                                          {"EAX", "ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"}};
  static const char scales[4][4] = {"", "*2", "*4", "*8"};
  int size = mem_size != size_by_operand ? mem_size
             : !full_size                ? size_byte
             : op32                      ? size_dword
                                         : size_word;
  // The operand takes at most 25 characters up to the displacement, copies included, 11 for
  // the displacement and 1 for the bracket.
  make_room(40);
  char *o = out;
  std::memcpy(o, sizes[size].text, 16);
  o += sizes[size].length;
  if (segment == seg_none && base == 0 && index == 0)
    segment = seg_ds;
  if (segment != seg_none) {
    std::memcpy(o, segments[segment], 4);
    o += 3;
  }
  const int name_length = addr32 ? 3 : 2;
  const char(*names)[4] = registers[addr32 ? 1 : 0];
  bool open = false;
  if (base) {
    *o++ = '[';
    std::memcpy(o, names[base - 1], 4);
    o += name_length;
    open = true;
  }
  if (index) {
    *o++ = open ? '+' : '[';
    std::memcpy(o, names[index - 1], 4);
    o += name_length;
    std::memcpy(o, scales[scale], 4);
    o += scale ? 2 : 0;
    open = true;
  }
  if (disp != 0 || (base == 0 && index == 0)) {
    if (!open)
      *o++ = '[';
    o = put_signed_hex(o, static_cast<std::uint32_t>(disp));
  }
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
  if (rq.address == x86_no_address) {
    text("$");
    format_signed_hex(offset);
  } else {
    format_hex(rq.address + offset);
  }
}

} // namespace x86
