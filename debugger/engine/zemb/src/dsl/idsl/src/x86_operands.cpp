// ModRM/SIB decoding, immediates and operand text.
#include "x86_decoder_state.hpp"

#include <cstring>

namespace x86 {

// Turns operand bytes into values and text: immediates are read at the size that full_size and
// op32 select, and the format members append to the decoder's output. The format members that test
// texts return before writing when it is off, while the fetches never look at it, so they consume
// the same bytes either way.
const char *const byte_registers[8] = {"AL", "CL", "DL", "BL", "AH", "CH", "DH", "BH"};
const char *const word_registers[8] = {"AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI"};
const char *const dword_registers[8] = {"EAX", "ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"};
const char *const mmx_registers[8] = {"MM0", "MM1", "MM2", "MM3", "MM4", "MM5", "MM6", "MM7"};
const char *const segment_registers[6] = {"ES", "CS", "SS", "DS", "FS", "GS"};

void Decoder::decode_modrm(bool full, int layout_code, Ahead ahead) {
  decode_modrm_inline(full, layout_code, ahead);
}

void Decoder::format_memory_operand() { format_memory_operand_inline(); }

// Sign-extends to 32 bits: byte 0xFE becomes 0xFFFFFFFE and word 0x8000 becomes 0xFFFF8000.
std::uint32_t Decoder::fetch_immediate_signed() {
  if (!full_size)
    return static_cast<std::uint32_t>(static_cast<std::int8_t>(fetch8()));
  if (op32)
    return fetch32();
  return static_cast<std::uint32_t>(static_cast<std::int16_t>(fetch16()));
}

// Zero-extends instead, so byte 0xFE stays 0x000000FE.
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
  // Twelve chars fit the longest value, "-2147483648", with its terminator.
  char digits[12];
  char *p = digits + sizeof digits;
  *--p = '\0';
  // Negating as unsigned keeps the lowest int32 from overflowing.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // The body runs once even for 0, which yields "0" and not an empty string.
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

// The displacement counts from the end of the instruction, so its bytes must already be in
// consumed(). A five-byte call at 0x401020 with displacement 0xDB gives 0x401025 + 0xDB =
// 0x401100.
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
