// Private working state of the x86 decoder.
#pragma once

#include "idsl/x86_decoder.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct Disassembly_Request {
  const std::uint8_t *bytes = nullptr;
  std::uint32_t available = 0; // bytes that may be read from `bytes`
  char *hex_text = nullptr;
  char *mnemonic_text = nullptr;
  char *operand_text = nullptr;
  std::uint32_t address = x86_no_address;
  std::uint32_t mode_flags = x86_mode_32bit;
  std::uint32_t value = 0;
  std::uint8_t length = 0;
  std::uint8_t kind = 0;
};

namespace x86 {

enum Segment : int { seg_none = 0, seg_es, seg_cs, seg_ss, seg_ds, seg_fs, seg_gs };
enum Repeat : int { repeat_none = 0, repeat_f3, repeat_f2, repeat_lock };
enum Size_Code : int {
  size_by_operand = 0,
  size_byte,
  size_word,
  size_dword,
  size_fword,
  size_qword,
  size_tbyte,
  size_none
};
enum Layout : int { layout_rm_reg = 0, layout_reg_rm = 1, layout_rm = 2 };

struct Decoder;
// The bytes after the opcode, the first lowest (three or four of them), as the form is called:
// the ModRM and SIB bytes are at hand without a read through the window's cursor.
using Ahead = std::uint32_t;
using Form = void (*)(Decoder &, Ahead);

extern const char *const mmx_registers[8];

// Mnemonic map entry that writes nothing: the form supplies the mnemonic.
constexpr const char *by_form = nullptr;
extern const char invalid_mnemonic[]; // "0x"

struct Decoder {
  // The bytes (at most `available` of them are read), the address of the first (or
  // x86_no_address), the mode and the caller's operand buffer (null: no operand text).
  Decoder(const std::uint8_t *bytes, std::uint32_t available, std::uint32_t address,
          std::uint32_t mode_flags, char *operand_text);
  explicit Decoder(const Disassembly_Request &request)
      : Decoder(request.bytes, request.available, request.address, request.mode_flags,
                request.operand_text) {}

  const std::uint8_t *at; // next byte of `window`
  char *const operand_text;

  // The mnemonic is its prefix and name, written out once the decode is done; a name from an
  // opcode map has its padded copy too (null for any other).
  const char *mnemonic_prefix = "";
  const char *mnemonic_name = "";
  const char *mnemonic_padded = nullptr;
  // The operand text goes straight into the caller's buffer, each piece after one check that
  // it fits. A piece that does not moves the text into `staging`, where all past the room is
  // cut at the end as the caller's buffer would have cut it. Without a caller's buffer the text
  // is written to `staging` alone.
  char *out;        // the next character
  char *room_end;   // no piece may write at or past here
  char *text_start; // the caller's buffer or `staging`

  // The decode's state, in bytes side by side, so its setting up is a few wide stores.
  // Bytes the instruction may take: fewer than the window holds. A decode that takes more is
  // invalid; it reads the window's zero bytes meanwhile, so no fetch is bounded on its own.
  std::uint32_t limit;
  const std::uint32_t address;
  const std::uint32_t mode_flags;
  // The results besides the texts: the kind of instruction and its value.
  std::uint32_t kind_value = 0;
  std::int32_t disp = 0;
  std::uint8_t kind = kind_plain;
  bool opsize_prefix = false;
  bool addrsize_prefix = false;
  bool address_size_used = false;
  bool displacement_present = false;
  bool op32 = true;
  bool addr32 = true;
  bool more_prefix = false;
  bool wait_seen = false;
  // Set by abandon(): the entry renders the instruction invalid. A form that abandons returns
  // at once or goes on harmlessly.
  bool failed = false;
  bool texts; // the caller wants the operand text
  bool full_size = false;
  bool mmx = false;
  std::uint8_t layout = layout_rm_reg;
  std::uint8_t repeat = repeat_none;
  std::uint8_t mem_size = size_by_operand;
  std::uint8_t reg = 0, mod = 0, rm = 0;
  std::uint8_t opcode = 0;
  std::uint8_t seg_override = seg_none;
  std::uint8_t default_seg = seg_ds;
  std::uint8_t base = 0, index = 0, scale = 0;

  char staging[192];
  // Room kept free at the end of `staging`: more than the longest piece (make_room's n).
  static constexpr std::uint32_t staging_margin = 64;
  // The bytes (at most x86_max_length of them), then zeros: longer than any decode reads.
  alignas(16) std::uint8_t window[48];

  void abandon() { failed = true; }
  // Decodes the instruction whose first bytes (the window's) are `first` and `bytes_after_first`.
  void run(std::uint8_t first, Ahead bytes_after_first);

  // Fetching.
  std::uint8_t fetch8() { return *at++; }
  std::uint16_t fetch16() {
    std::uint16_t v = static_cast<std::uint16_t>(at[0] | (at[1] << 8));
    at += 2;
    return v;
  }
  std::uint32_t fetch32() {
    std::uint32_t v = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                      (static_cast<std::uint32_t>(at[2]) << 16) |
                      (static_cast<std::uint32_t>(at[3]) << 24);
    at += 4;
    return v;
  }
  bool peek(std::uint8_t &byte) const;
  std::uint32_t consumed() const { return static_cast<std::uint32_t>(at - window); }

  // Records the mnemonic; a later emission replaces an earlier one.
  void emit_mnemonic(const char *text) {
    if (text == by_form)
      return;
    mnemonic_padded = nullptr;
    if (repeat == repeat_none) {
      mnemonic_name = text;
      return;
    }
    emit_prefixed_mnemonic(text);
  }
  // The mnemonic of `map` for the opcode.
  inline void emit_map_mnemonic(const struct Opcode_Map &map);
  // A name with its padded 16-byte copy.
  void emit_padded_mnemonic(const char *text, const char *padded) {
    if (repeat == repeat_none) {
      mnemonic_name = text;
      mnemonic_padded = padded;
      return;
    }
    mnemonic_padded = nullptr;
    emit_prefixed_mnemonic(text);
  }
  void emit_prefixed_mnemonic(const char *text);
  void derive_sizes() {
    bool code32 = mode_flags & x86_mode_32bit;
    op32 = code32 != opsize_prefix;
    addr32 = code32 != addrsize_prefix;
  }

  // Operands.
  // `ahead` holds the bytes at the cursor.
  void decode_modrm(bool full, int layout_code, Ahead ahead);
  // The same, inlined into the commonest forms.
  [[gnu::always_inline]] inline void decode_modrm_inline(bool full, int layout_code, Ahead ahead);
  void decode_modrm(bool full, int layout_code) { decode_modrm(full, layout_code, bytes_ahead()); }
  void decode_modrm_common(Ahead ahead) {
    decode_modrm_inline(opcode & 1, (opcode >> 1) & 1, ahead);
  }
  Ahead bytes_ahead() const {
    Ahead ahead;
    std::memcpy(&ahead, at, sizeof ahead);
    return ahead;
  }
  // The operands of a ModRM byte in the order of `layout`; inline, as most instructions take
  // this way. The register operand and its comma are stored before the other operand and
  // again after it, and the cursor moved past the copy the layout wants: no branch on it.
  template <bool inline_memory = false> void format_modrm_operands() {
    const char *name = reg_operand_name();
    const int length = name[3];
    make_room(5);
    std::memcpy(out, name, 4);
    out[length] = ',';
    out += layout == layout_reg_rm ? length + 1 : 0;
    format_rm_operand<inline_memory>();
    make_room(5);
    out[0] = ',';
    std::memcpy(out + 1, name, 4);
    out += layout == layout_rm_reg ? length + 1 : 0;
  }
  // The register operand's name in four bytes, its length in the fourth.
  const char *reg_operand_name() const {
    static constexpr char names[4][8][4] = {{{'A', 'L', 0, 2},
                                             {'C', 'L', 0, 2},
                                             {'D', 'L', 0, 2},
                                             {'B', 'L', 0, 2},
                                             {'A', 'H', 0, 2},
                                             {'C', 'H', 0, 2},
                                             {'D', 'H', 0, 2},
                                             {'B', 'H', 0, 2}},
                                            {{'A', 'X', 0, 2},
                                             {'C', 'X', 0, 2},
                                             {'D', 'X', 0, 2},
                                             {'B', 'X', 0, 2},
                                             {'S', 'P', 0, 2},
                                             {'B', 'P', 0, 2},
                                             {'S', 'I', 0, 2},
                                             {'D', 'I', 0, 2}},
                                            {{'E', 'A', 'X', 3},
                                             {'E', 'C', 'X', 3},
                                             {'E', 'D', 'X', 3},
                                             {'E', 'B', 'X', 3},
                                             {'E', 'S', 'P', 3},
                                             {'E', 'B', 'P', 3},
                                             {'E', 'S', 'I', 3},
                                             {'E', 'D', 'I', 3}},
                                            {{'M', 'M', '0', 3},
                                             {'M', 'M', '1', 3},
                                             {'M', 'M', '2', 3},
                                             {'M', 'M', '3', 3},
                                             {'M', 'M', '4', 3},
                                             {'M', 'M', '5', 3},
                                             {'M', 'M', '6', 3},
                                             {'M', 'M', '7', 3}}};
    int row = mmx ? 3 : !full_size ? 0 : op32 ? 2 : 1;
    return names[row][reg];
  }
  template <bool inline_memory = false> void format_rm_operand() {
    if (mod != 3) {
      if constexpr (inline_memory)
        format_memory_operand_inline();
      else
        format_memory_operand();
      return;
    }
    if (repeat == repeat_lock)
      return abandon();
    if (mmx)
      format_name(mmx_registers, rm);
    else
      format_register(rm);
  }
  void format_memory_operand();
  // The same, inlined into the commonest forms.
  [[gnu::always_inline]] inline void format_memory_operand_inline();
  std::uint32_t fetch_immediate_signed();
  std::uint32_t fetch_immediate_unsigned();
  std::uint32_t operand_mask() const;

  void format_hex(std::uint32_t value, const char *suffix = nullptr);
  void format_signed_hex(std::uint32_t value, const char *suffix = nullptr);
  void format_decimal(std::int32_t value, const char *suffix = nullptr);
  void format_register(int number, const char *suffix = nullptr) {
    if (!texts)
      return;
    // Each name in four bytes (NUL-padded): copied whole, the cursor moved by its length.
    static constexpr char names[3][8][4] = {
        {"AL", "CL", "DL", "BL", "AH", "CH", "DH", "BH"},
        {"AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI"},
        {"EAX", "ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"}};
    int size = !full_size ? 0 : op32 ? 2 : 1;
    make_room(4);
    std::memcpy(out, names[size][number], 4);
    out += size == 2 ? 3 : 2;
    if (suffix)
      text(suffix);
  }
  void format_name(const char *const *table, int index, const char *suffix = nullptr);
  void format_relative_target(std::uint32_t displacement);
  // Makes room for a piece of at most `n` characters.
  void make_room(std::uint32_t n) {
    if (out + n > room_end)
      spill();
  }
  void spill();
  // Ends the operand text in the caller's buffer (a text moved to `staging` copied there, cut).
  void end_operand_text() {
    char *o = operand_text;
    if (!o)
      return;
    std::size_t n = static_cast<std::size_t>(out - text_start);
    if (text_start != o) {
      n = std::min<std::size_t>(n, x86_operand_text_size - 1);
      std::memcpy(o, text_start, n);
    }
    o[n] = '\0';
  }
  void text(const char *t) {
    char *o = out;
    for (; *t; ++t) {
      if (o == room_end) {
        out = o;
        spill();
        o = out;
      }
      *o++ = *t;
    }
    out = o;
  }
};

inline Decoder::Decoder(const std::uint8_t *bytes, std::uint32_t available, std::uint32_t address_,
                        std::uint32_t mode_flags_, char *operand_text_)
    : at(window), operand_text(operand_text_), limit(std::min(available, x86_max_length)),
      address(address_), mode_flags(mode_flags_), texts(operand_text_ != nullptr) {
  if (available >= x86_window) {
    // One whole 16-byte copy, so every later read of the bytes is served by a single store.
    // The sixteenth byte lies past the limit: a decode that reads it is invalid whatever it is.
    std::memcpy(window, bytes, 16);
    std::memset(window + 16, 0, sizeof window - 16);
  } else {
    std::memset(window, 0, sizeof window);
    std::memcpy(window, bytes, limit);
  }
  derive_sizes();
  if (texts) {
    text_start = out = operand_text;
    room_end = out + x86_operand_text_size - 1;
  } else {
    text_start = out = staging;
    room_end = staging + sizeof staging - staging_margin;
  }
}

namespace modrm {
constexpr int reg_bx = 3, reg_bp = 5, reg_si = 6, reg_di = 7;
constexpr int reg_esp = 4, reg_ebp = 5;
// 16-bit addressing by rm: base and index as register number + 1 (0 none).
struct Pair16 {
  int base, index;
};
inline constexpr Pair16 pairs16[8] = {{reg_bx + 1, reg_si + 1}, {reg_bx + 1, reg_di + 1},
                                      {reg_bp + 1, reg_si + 1}, {reg_bp + 1, reg_di + 1},
                                      {reg_si + 1, 0},          {reg_di + 1, 0},
                                      {reg_bp + 1, 0},          {reg_bx + 1, 0}};
} // namespace modrm

[[gnu::always_inline]] inline void Decoder::decode_modrm_inline(bool full, int layout_code,
                                                                Ahead ahead) {
  using namespace modrm;
  full_size = full;
  layout = layout_code;
  // Worked in locals and stored once: a field read back just after its store (or two fields
  // read as one word) waits for the store.
  const std::uint8_t m = static_cast<std::uint8_t>(ahead);
  ++at;
  const int r = m & 7;
  const int md = m >> 6;
  rm = r;
  reg = (m >> 3) & 7;
  mod = md;
  if (md == 3) {
    base = index = scale = 0;
    return;
  }
  address_size_used = true;
  int b, ix = 0, sc = 0;
  std::uint32_t disp_bytes;
  if (addr32) {
    b = r + 1;
    if (r == 4) {
      std::uint8_t sib = static_cast<std::uint8_t>(ahead >> 8);
      ++at;
      int sib_base = sib & 7;
      int sib_index = (sib >> 3) & 7;
      sc = sib >> 6;
      b = sib_base + 1;
      if (sib_index == reg_esp) {
        if (sc != 0) {
          base = b;
          index = 0;
          scale = sc;
          return abandon();
        }
      } else {
        ix = sib_index + 1;
      }
      if (md == 0 && sib_base == reg_ebp)
        b = 0;
    } else if (md == 0 && r == 5) {
      b = 0;
    }
    if (b == reg_ebp + 1 || b == reg_esp + 1)
      default_seg = seg_ss;
    // Displacement bytes by mod: none (four without a base), one, four.
    disp_bytes = md == 1 ? 1 : md == 2 || b == 0 ? 4 : 0;
  } else {
    b = pairs16[r].base;
    ix = pairs16[r].index;
    if (md == 0 && r == 6)
      b = 0;
    else if (b == reg_bp + 1)
      default_seg = seg_ss;
    disp_bytes = md == 1 ? 1 : md == 2 || (md == 0 && r == 6) ? 2 : 0;
  }
  base = b;
  index = ix;
  scale = sc;
  // The displacement read as a whole word (the window reaches past any decode) and cut to its
  // size, sign-extended: no branch on its size.
  struct Cut {
    std::uint8_t shift;
    std::uint32_t keep;
  };
  static constexpr Cut cuts[5] = {{0, 0}, {24, ~0u}, {16, ~0u}, {0, 0}, {0, ~0u}};
  std::uint32_t word;
  std::memcpy(&word, at, 4);
  const Cut cut = cuts[disp_bytes];
  at += disp_bytes;
  disp = static_cast<std::int32_t>(word << cut.shift) >> cut.shift &
         static_cast<std::int32_t>(cut.keep);
  displacement_present = displacement_present || disp_bytes != 0;
}

// The two upper-case hexadecimal digits of each byte value, as stored (the high digit first).
struct Hex_Pairs {
  std::uint16_t pair[256];
  constexpr Hex_Pairs() : pair() {
    for (int i = 0; i < 256; ++i)
      pair[i] = static_cast<std::uint16_t>("0123456789ABCDEF"[i >> 4] |
                                           ("0123456789ABCDEF"[i & 15] << 8));
  }
};
inline constexpr Hex_Pairs hex_pairs;

// The eight hexadecimal digits of `value` (upper case), the most significant first in memory
// once the word is stored: four independent lookups, no chain of shifts.
static_assert(std::endian::native == std::endian::little,
              "digits are laid out for a little-endian store");
inline std::uint64_t hex_digits8(std::uint32_t value) {
  return static_cast<std::uint64_t>(hex_pairs.pair[value >> 24]) |
         static_cast<std::uint64_t>(hex_pairs.pair[(value >> 16) & 255]) << 16 |
         static_cast<std::uint64_t>(hex_pairs.pair[(value >> 8) & 255]) << 32 |
         static_cast<std::uint64_t>(hex_pairs.pair[value & 255]) << 48;
}

// The sixteen digits of eight bytes at `to` (no end), the first byte's first.
inline void put_hex_bytes8(char *to, const std::uint8_t *bytes) {
#if defined(__SSE2__)
  // Each byte's two nibbles side by side, high first, then '0' added and 7 more past 9.
  const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(bytes));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i n =
      _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(v, 4), nibble), _mm_and_si128(v, nibble));
  const __m128i letters =
      _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8('A' - '0' - 10));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(to),
                   _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), letters));
#else
  for (int i = 0; i < 8; ++i)
    std::memcpy(to + 2 * i, &hex_pairs.pair[bytes[i]], 2);
#endif
}

// Writes `value` in hexadecimal at `o` (room for 10 characters): upper-case digits, a leading
// 0 before a letter, and a value past 9 with the H suffix. Returns the end. Each piece is
// stored whether it is wanted or not and the cursor moved past it or not: no branch.
inline char *put_hex(char *o, std::uint32_t value) {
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
inline char *put_signed_hex(char *o, std::uint32_t value) {
  bool negative = static_cast<std::int32_t>(value) < 0;
  *o++ = negative ? '-' : '+';
  return put_hex(o, negative ? 0u - value : value);
}

inline void Decoder::format_memory_operand_inline() {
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

// Names shared by the form files.
extern const char *const byte_registers[8];
extern const char *const word_registers[8];
extern const char *const dword_registers[8];
extern const char *const mmx_registers[8];
extern const char *const segment_registers[6];

// Opcode map: mnemonic by operand size (0 16-bit, 1 32-bit) and form routine, and each
// mnemonic again in 16 bytes, zero-padded, so the text is copied out in one piece.
struct Opcode_Map {
  const char *mnemonic[2][256];
  char text[2][256][16];
  Form form[256];
};
extern const Opcode_Map one_byte_map;
extern const Opcode_Map two_byte_map;

inline void Decoder::emit_map_mnemonic(const Opcode_Map &map) {
  const char *text = map.mnemonic[op32][opcode];
  if (text != by_form)
    emit_padded_mnemonic(text, map.text[op32][opcode]);
}

// A mnemonic's padded copy (null: none), built at compile time.
constexpr void pad_mnemonic(char (&to)[16], const char *name) {
  int n = 0;
  for (; name != nullptr && name[n] != '\0'; ++n) {
    if (n >= 12)
      throw "a mnemonic longer than its text's room";
    to[n] = name[n];
  }
  for (; n < 16; ++n)
    to[n] = '\0';
}

// Prefix forms (decoder file).
void form_prefix_f3(Decoder &d, Ahead ahead);
void form_prefix_f2(Decoder &d, Ahead ahead);
void form_prefix_lock(Decoder &d, Ahead ahead);
void form_prefix_opsize(Decoder &d, Ahead ahead);
void form_prefix_addrsize(Decoder &d, Ahead ahead);
void form_prefix_segment(Decoder &d, Ahead ahead);
void form_wait(Decoder &d, Ahead ahead);

// x87 escape form (D8-DF).
void form_x87(Decoder &d, Ahead ahead);

} // namespace x86
