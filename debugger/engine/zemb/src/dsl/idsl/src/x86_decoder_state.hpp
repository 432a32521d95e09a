// Private working state of the x86 decoder.
#pragma once

#include "idsl/x86_decoder.hpp"

#include <cstdint>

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

// Bounded writer into a caller's text buffer (inactive without one).
class Text_Cursor {
public:
  void open(char *buffer, std::uint32_t size) {
    begin_ = pos_ = buffer;
    end_ = buffer ? buffer + size - 1 : nullptr;
  }
  bool active() const { return begin_ != nullptr; }
  void put(char c) {
    if (pos_ && pos_ < end_)
      *pos_++ = c;
  }
  void put(const char *text) {
    if (!pos_)
      return;
    // In locals: a store through a char pointer could otherwise change the members.
    char *at = pos_;
    char *const stop = end_;
    while (*text && at < stop)
      *at++ = *text++;
    pos_ = at;
  }
  void rewind(std::uint32_t keep) {
    if (begin_)
      pos_ = begin_ + keep;
  }
  void terminate() {
    if (pos_)
      *pos_ = '\0';
  }

private:
  char *begin_ = nullptr;
  char *pos_ = nullptr;
  char *end_ = nullptr;
};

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
using Form = void (*)(Decoder &);

// Mnemonic map entry that writes nothing: the form supplies the mnemonic.
constexpr const char *by_form = nullptr;
extern const char invalid_mnemonic[]; // "0x"

struct Decoder {
  explicit Decoder(Disassembly_Request &request);

  Disassembly_Request &rq;
  const std::uint8_t *start;
  const std::uint8_t *end; // past the last byte a fetch may read: at most x86_max_length on

  bool opsize_prefix = false;
  bool addrsize_prefix = false;
  bool address_size_used = false;
  bool displacement_present = false;
  bool op32 = true;
  bool addr32 = true;
  bool more_prefix = false;
  bool wait_seen = false;
  // Set by abandon(): the entry renders the instruction invalid. A form that abandons returns
  // at once or goes on harmlessly: fetches then read nothing and return 0.
  bool failed = false;

  bool full_size = false;
  bool mmx = false;
  int layout = layout_rm_reg;
  int repeat = repeat_none;
  int mem_size = size_by_operand;
  int reg = 0, mod = 0, rm = 0;
  std::uint8_t opcode = 0;
  int seg_override = seg_none;
  int default_seg = seg_ds;
  int base = 0, index = 0, scale = 0;
  std::int32_t disp = 0;

  Text_Cursor mnemonic, operands;

  void abandon() { failed = true; }
  void run();

  // Fetching.
  std::uint8_t fetch8();
  std::uint16_t fetch16();
  std::uint32_t fetch32();
  bool peek(std::uint8_t &byte) const;
  std::uint32_t consumed() const { return static_cast<std::uint32_t>(rq.bytes - start); }

  void emit_mnemonic(const char *text);
  void derive_sizes();

  // Operands.
  void decode_modrm(bool full, int layout_code);
  void decode_modrm_common() { decode_modrm(opcode & 1, (opcode >> 1) & 1); }
  void read_displacement();
  void format_modrm_operands();
  void format_reg_operand();
  void format_rm_operand();
  void format_memory_operand();
  std::uint32_t fetch_immediate_signed();
  std::uint32_t fetch_immediate_unsigned();
  std::uint32_t operand_mask() const;

  void format_hex(std::uint32_t value, const char *suffix = nullptr);
  void format_signed_hex(std::uint32_t value, const char *suffix = nullptr);
  void format_decimal(std::int32_t value, const char *suffix = nullptr);
  void format_register(int number, const char *suffix = nullptr);
  void format_name(const char *const *table, int index, const char *suffix = nullptr);
  void format_relative_target(std::uint32_t displacement);
  void text(const char *t) { operands.put(t); }
};

// Names shared by the form files.
extern const char *const byte_registers[8];
extern const char *const word_registers[8];
extern const char *const dword_registers[8];
extern const char *const mmx_registers[8];
extern const char *const segment_registers[6];

// Opcode map: mnemonic by operand size (0 16-bit, 1 32-bit) and form routine.
struct Opcode_Map {
  const char *mnemonic[2][256];
  Form form[256];
};
extern const Opcode_Map one_byte_map;
extern const Opcode_Map two_byte_map;

// Prefix forms (decoder file).
void form_prefix_f3(Decoder &d);
void form_prefix_f2(Decoder &d);
void form_prefix_lock(Decoder &d);
void form_prefix_opsize(Decoder &d);
void form_prefix_addrsize(Decoder &d);
void form_prefix_segment(Decoder &d);
void form_wait(Decoder &d);

// x87 escape form (D8-DF).
void form_x87(Decoder &d);

} // namespace x86
