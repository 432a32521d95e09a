// Decoding loop, prefixes, mnemonic emission and the entry operations.
#include "x86_decoder_state.hpp"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace x86 {

const char invalid_mnemonic[] = "0x";

namespace {

bool listed(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

const char *repeat_prefix_for(int repeat, const char *text) {
  if (repeat == repeat_none)
    return "";
  std::string_view name(text);
  switch (repeat) {
  case repeat_f3:
    if (listed(name, {"CMPSB", "CMPSW", "CMPSD", "SCASB", "SCASW", "SCASD"}))
      return "REPZ ";
    if (listed(name, {"INSB", "INSW", "INSD", "OUTSB", "OUTSW", "OUTSD", "MOVSB", "MOVSW", "MOVSD",
                      "LODSB", "LODSW", "LODSD", "STOSB", "STOSW", "STOSD"}))
      return "REP ";
    return nullptr;
  case repeat_f2:
    if (listed(name, {"CMPSB", "CMPSW", "CMPSD", "SCASB", "SCASW", "SCASD"}))
      return "REPNZ ";
    return nullptr;
  case repeat_lock:
    if (listed(name, {"ADC", "ADD", "AND", "BTC", "BTR", "BTS", "CMPXCHG", "DEC", "INC", "NEG",
                      "NOT", "OR", "SBB", "SUB", "XADD", "XCHG", "XOR"}))
      return "LOCK ";
    return nullptr;
  default:
    return "";
  }
}

} // namespace

void Decoder::spill() {
  std::uint32_t written = static_cast<std::uint32_t>(out - text_start);
  if (text_start != staging) {
    std::memcpy(staging, text_start, written);
    text_start = staging;
    room_end = staging + sizeof staging - staging_margin;
  } else {
    // Past the caller's room: what follows is cut anyway.
    written = std::min(written, x86_operand_text_size - 1);
  }
  out = staging + written;
}

bool Decoder::peek(std::uint8_t &byte) const {
  if (consumed() >= limit)
    return false;
  byte = *at;
  return true;
}

// Under a repeat or lock prefix: the prefix's text, or invalid where it does not apply.
void Decoder::emit_prefixed_mnemonic(const char *text) {
  if (text == invalid_mnemonic)
    repeat = repeat_none;
  const char *prefix = repeat_prefix_for(repeat, text);
  if (!prefix)
    return abandon();
  mnemonic_prefix = prefix;
  mnemonic_name = text;
}

[[gnu::always_inline]] inline void Decoder::run(std::uint8_t first, Ahead bytes_after_first) {
  // The first byte is the caller's, read from its bytes rather than from the window just
  // filled: the form it selects is known sooner.
  std::uint8_t next = first;
  Ahead ahead = bytes_after_first;
  // The sizes, the prefix flag and the memory size start as the set-up left them; a prefix
  // sets them again for the byte after it.
  for (;;) {
    opcode = next;
    ++at;
    emit_map_mnemonic(one_byte_map);
    one_byte_map.form[opcode](*this, ahead);
    if (!more_prefix || failed)
      break;
    more_prefix = false;
    mem_size = size_by_operand;
    derive_sizes();
    next = *at;
    std::memcpy(&ahead, at + 1, sizeof ahead);
  }
  // An override nothing consumed, or an address-size prefix nothing used.
  failed |= (seg_override != seg_none) | (addrsize_prefix & !address_size_used);
}

void form_prefix_f3(Decoder &d, Ahead) {
  if (d.repeat != repeat_none)
    return d.abandon();
  d.repeat = repeat_f3;
  d.more_prefix = true;
}

void form_prefix_f2(Decoder &d, Ahead) {
  if (d.repeat != repeat_none)
    return d.abandon();
  d.repeat = repeat_f2;
  d.more_prefix = true;
}

void form_prefix_lock(Decoder &d, Ahead) {
  if (d.repeat != repeat_none)
    return d.abandon();
  d.repeat = repeat_lock;
  d.more_prefix = true;
}

void form_prefix_opsize(Decoder &d, Ahead) {
  if (d.opsize_prefix)
    return d.abandon();
  d.opsize_prefix = true;
  d.more_prefix = true;
}

void form_prefix_addrsize(Decoder &d, Ahead) {
  if (d.addrsize_prefix)
    return d.abandon();
  d.addrsize_prefix = true;
  d.more_prefix = true;
}

void form_prefix_segment(Decoder &d, Ahead) {
  if (d.seg_override != seg_none)
    return d.abandon();
  switch (d.opcode) {
  case 0x26:
    d.seg_override = seg_es;
    break;
  case 0x2E:
    d.seg_override = seg_cs;
    break;
  case 0x36:
    d.seg_override = seg_ss;
    break;
  case 0x3E:
    d.seg_override = seg_ds;
    break;
  case 0x64:
    d.seg_override = seg_fs;
    break;
  default:
    d.seg_override = seg_gs;
    break;
  }
  d.more_prefix = true;
}

// WAIT before an x87 escape joins it; otherwise it is an instruction of its own. Prefixes
// before a WAIT belong to the WAIT, not to the escape that follows, so only a leading WAIT joins.
void form_wait(Decoder &d, Ahead) {
  std::uint8_t next = 0;
  if (d.consumed() == 1 && d.peek(next) && next >= 0xD8 && next <= 0xDF) {
    d.wait_seen = true;
    d.more_prefix = true;
  }
}

} // namespace x86

using x86::Decoder;

namespace {

struct Decoded {
  std::uint32_t length;
  std::uint32_t kind;
  std::uint32_t value;
};

// The decode itself, inlined into each entry: the texts written to the buffers given (each may
// be null), the length, kind and value returned.
[[gnu::always_inline]] inline Decoded decode(const std::uint8_t *start, std::uint32_t available,
                                             std::uint32_t address, std::uint32_t mode_flags,
                                             char *mnemonic_text, char *operand_text,
                                             char *hex_text) {
  Decoder d(start, available, address, mode_flags, operand_text);
  // The first bytes straight from the caller's when the window is whole, else from the window.
  const std::uint8_t *first = available >= x86_window ? start : d.window;
  x86::Ahead ahead;
  std::memcpy(&ahead, first + 1, sizeof ahead);
  d.run(first[0], ahead);
  std::uint32_t length = d.consumed();
  Decoded result;
  if (d.failed || length > d.limit) {
    // Length 1 so a caller moves on by one byte (0 when there was nothing to read).
    length = available > 0 ? 1 : 0;
    if (char *m = mnemonic_text) {
      m[0] = '0';
      m[1] = 'x';
      if (length) {
        std::memcpy(m + 2, &x86::hex_pairs.pair[start[0]], 2);
        m[4] = '\0';
      } else {
        m[2] = '\0';
      }
    }
    if (operand_text)
      operand_text[0] = '\0';
    result = {length, kind_invalid, 0};
  } else {
    if (char *m = mnemonic_text; m && d.mnemonic_padded && !*d.mnemonic_prefix) {
      // A map's name alone: its padded copy, ended within the room, in one piece.
      std::memcpy(m, d.mnemonic_padded, x86_mnemonic_text_size);
    } else if (m) {
      // Prefix and name, cut to the room.
      char *const stop = m + x86_mnemonic_text_size - 1;
      for (const char *t = d.mnemonic_prefix; *t && m < stop;)
        *m++ = *t++;
      for (const char *t = d.mnemonic_name; *t && m < stop;)
        *m++ = *t++;
      *m = '\0';
    }
    d.end_operand_text();
    result = {length, d.kind, d.kind_value};
  }
  // The bytes taken, in hexadecimal (the first alone when the encoding is invalid): the first
  // eight bytes' digits always (16 characters, inside the room), those of the seventh to the
  // fourteenth after them when the instruction is longer, the text then ended where the bytes
  // end. The window holds the same bytes as at start, then zeros.
  if (char *h = hex_text) {
    x86::put_hex_bytes8(h, d.window);
    if (length > 8)
      x86::put_hex_bytes8(h + 14, d.window + 7);
    h[2 * length] = '\0';
  }
  return result;
}

} // namespace

void decode_instruction(Disassembly_Request &request) {
  Decoded r = decode(request.bytes, request.available, request.address, request.mode_flags,
                     request.mnemonic_text, request.operand_text, request.hex_text);
  request.bytes += r.length;
  request.length = static_cast<std::uint8_t>(r.length);
  request.kind = static_cast<std::uint8_t>(r.kind);
  request.value = r.value;
}

void disassemble_bytes(const std::uint8_t *bytes, std::uint32_t count, std::uint32_t address,
                       std::uint32_t mode_flags, char *mnemonic_text, char *operand_text,
                       char *hex_text, bool decode) {
  if (!decode) {
    static const char digits[] = "0123456789ABCDEF";
    char two[3] = {'0', '0', '\0'};
    if (count > 0) {
      two[0] = digits[bytes[0] >> 4];
      two[1] = digits[bytes[0] & 15];
    }
    if (mnemonic_text)
      std::strcpy(mnemonic_text, two);
    if (operand_text)
      operand_text[0] = '\0';
    if (hex_text)
      std::strcpy(hex_text, two);
    return;
  }
  ::decode(bytes, count, address, mode_flags, mnemonic_text, operand_text, hex_text);
}

void disassemble_instruction(const std::uint8_t *bytes, std::uint32_t available,
                             std::uint32_t address, std::uint32_t mode_flags, std::uint32_t *length,
                             std::uint32_t *kind, std::uint32_t *value, char *mnemonic_text,
                             char *operand_text, char *hex_text) {
  // The decode is bounded by the bytes available: an instruction that would need more is
  // invalid (length 1, kind 14), texts included.
  Decoded r = decode(bytes, std::min(available, x86_window), address, mode_flags, mnemonic_text,
                     operand_text, hex_text);
  if (length)
    *length = r.length;
  if (kind)
    *kind = r.kind;
  if (value)
    *value = r.value;
}

void scan_instruction(const std::uint8_t *bytes, std::uint32_t available, std::uint32_t address,
                      std::uint32_t mode_flags, std::uint32_t *length, std::uint32_t *kind,
                      std::uint32_t *value) {
  disassemble_instruction(bytes, available, address, mode_flags, length, kind, value, nullptr,
                          nullptr, nullptr);
}
