// Instruction encoding.
#include "objout/encode.h"

#include "driver/messages.h"
#include "select/insn.h"
#include "symbols/symbol.h"

#include <cstring>

namespace {

[[noreturn]] void unknown_form() { msg_cannot_generate(); }

// The processor's number of a segment register (es 0, cs 1, ss 2, ds 3, fs
// 4, gs 5), or -1 for any other register.
int segment_number(uint8_t hw) {
  static const int8_t numbers[6] = {2, 1, 3, 0, 4, 5}; // ss cs ds es fs gs
  return hw >= HW_SS && hw <= HW_GS ? numbers[hw - HW_SS] : -1;
}

class Encoder {
public:
  Encoder(const MachInsn *m, uint32_t offset, LabelOffset labels, EncodedInsn &out)
      : m_(m), offset_(offset), labels_(labels), out_(out) {
    out_ = EncodedInsn{};
  }

  void run();

private:
  void byte(uint8_t b) { out_.bytes[out_.length++] = b; }
  void word(uint32_t v) {
    for (int i = 0; i < 4; ++i)
      byte(uint8_t(v >> (8 * i)));
  }
  void half(uint32_t v) {
    byte(uint8_t(v));
    byte(uint8_t(v >> 8));
  }
  void fixup(uint8_t type, IlSymbol *target, uint8_t width = 4) {
    out_.fixups[out_.fixup_count++] = {out_.length, width, type, target};
  }
  int size() const {
    if (m_->size != 0)
      return m_->size;
    if (m_->kind1 == K_REG && hw_class(m_->hw1) >= 0)
      return m_->op == I_MOVSX || m_->op == I_MOVZX ? 4
             : hw_class(m_->hw1) == 2               ? 1
             : hw_class(m_->hw1) == 1               ? 2
                                                    : 4;
    if (m_->kind2 == K_REG)
      return hw_class(m_->hw2) == 2 ? 1 : hw_class(m_->hw2) == 1 ? 2 : 4;
    return 4;
  }
  bool b_is_memory() const { return operand_kind_attr[m_->kind2] & KA_MEMORY; }
  // Operand-size prefix, segment override, then rep/repe/repne/lock.
  void prefix(bool operand_size = true) {
    if (operand_size && size() == 2 && !(m_->flags_b & MB_NO_SIZE_PREFIX))
      byte(0x66);
    if (m_->segment & 0x08)
      byte(0x36);
    else if (m_->segment & 0x40)
      byte(0x64);
    else if (m_->segment & 0x80)
      byte(0x65);
    if (m_->prefix & 0x03)
      byte(0xF3);
    else if (m_->prefix & 0x04)
      byte(0xF2);
    else if (m_->prefix & 0x08)
      byte(0xF0);
  }
  // ModRM (and SIB, displacement) for operand B with `reg` in the reg field.
  void modrm(uint8_t reg);
  void alu(uint8_t n);
  void shift(uint8_t n, int form);
  void jump(uint8_t short_op, const uint8_t *near_op, int near_len);
  bool data_word();
  bool fixed_bytes();
  bool integer_rest();
  bool x87();
  // ModRM with operand A's register in the reg field (r/m, r forms). A row
  // without a reversed form takes its register operand on one side only.
  void modrm_a() { modrm(hw_encoding(m_->hw1)); }
  void modrm_a(uint8_t dest) {
    if (m_->kind1 != K_REG || m_->dest != dest)
      unknown_form();
    modrm_a();
  }
  void two_byte(uint8_t second) {
    byte(0x0F);
    byte(second);
  }
  IlSymbol *address_symbol() const {
    if (m_->mem == nullptr || m_->mem->sym == nullptr)
      return nullptr;
    IlSymbol *s = m_->mem->sym;
    return s->storage_class == 1 || s->storage_class == 2 ? nullptr : s;
  }
  // An address as an immediate of `bytes` bytes: 32 bits relocated against
  // its symbol. Of 16 bits only the flat selector (no symbol) has a fixup,
  // the writers' selector; no fixup gives part of an address, so such a
  // field ends the run rather than take the wrong length or value.
  void address_immediate(int bytes) {
    auto *target = static_cast<IlSymbol *>(m_->ref1);
    if (bytes == 4) {
      fixup(1, target);
      word(static_cast<uint32_t>(m_->imm));
      return;
    }
    if (bytes != 2 || target != nullptr)
      unknown_form();
    fixup(7, nullptr, 2);
    half(0);
  }
  void immediate(int bytes) {
    if (m_->kind1 == K_SYMADDR)
      return address_immediate(bytes);
    if (bytes == 1)
      byte(uint8_t(m_->imm));
    else if (bytes == 2)
      half(static_cast<uint32_t>(m_->imm));
    else
      word(static_cast<uint32_t>(m_->imm));
  }
  bool imm8() const { return m_->kind1 == K_IMM && m_->imm >= -128 && m_->imm <= 127; }

  const MachInsn *m_;
  uint32_t offset_;
  LabelOffset labels_;
  EncodedInsn &out_;
};

void Encoder::modrm(uint8_t reg) {
  reg = uint8_t((reg & 7) << 3);
  uint8_t kind = m_->kind2;
  if (kind == K_REG) {
    byte(0xC0 | reg | hw_encoding(m_->hw2));
    return;
  }
  if (!b_is_memory())
    unknown_form();
  IlSymbol *sym = (operand_kind_attr[kind] & KA_SYMBOL) ? address_symbol() : nullptr;
  int32_t disp = m_->mem->disp;
  bool has_base = operand_kind_attr[kind] & KA_BASE;
  bool has_index = operand_kind_attr[kind] & KA_INDEX;
  if (kind == K_ABS) {
    byte(0x05 | reg);
    if (sym != nullptr)
      fixup(1, sym);
    word(static_cast<uint32_t>(disp));
    return;
  }
  uint8_t scale_bits = 0;
  if (has_index)
    scale_bits = m_->scale == 8 ? 3 : m_->scale == 4 ? 2 : m_->scale == 2 ? 1 : 0;
  if (!has_base) { // [index * scale + disp32]
    byte(0x04 | reg);
    byte(uint8_t(scale_bits << 6 | hw_encoding(m_->hw_index) << 3 | 5));
    if (sym != nullptr)
      fixup(1, sym);
    word(static_cast<uint32_t>(disp));
    return;
  }
  uint8_t base = hw_encoding(m_->hw2);
  bool need_sib = has_index || base == 4;
  uint8_t mod;
  if (sym != nullptr)
    mod = 0x80;
  else if (disp == 0 && base != 5)
    mod = 0x00;
  else if (disp >= -128 && disp <= 127)
    mod = 0x40;
  else
    mod = 0x80;
  if (need_sib) {
    byte(mod | reg | 4);
    uint8_t index = has_index ? hw_encoding(m_->hw_index) : 4;
    byte(uint8_t(scale_bits << 6 | index << 3 | base));
  } else {
    byte(mod | reg | base);
  }
  if (mod == 0x40) {
    byte(uint8_t(disp));
  } else if (mod == 0x80) {
    if (sym != nullptr)
      fixup(1, sym);
    word(static_cast<uint32_t>(disp));
  }
}

// add 0, or 1, adc 2, sbb 3, and 4, sub 5, xor 6, cmp 7.
void Encoder::alu(uint8_t n) {
  int s = size();
  prefix();
  if (m_->kind1 == K_IMM || m_->kind1 == K_SYMADDR) {
    bool acc = m_->kind2 == K_REG && hw_full(m_->hw2) == HW_EAX && m_->hw2 != HW_AH;
    if (s == 1) {
      if (acc) {
        byte(uint8_t(0x04 + 8 * n));
      } else {
        byte(0x80);
        modrm(n);
      }
      immediate(1);
      return;
    }
    if (imm8()) {
      byte(0x83);
      modrm(n);
      byte(uint8_t(m_->imm));
      return;
    }
    if (acc)
      byte(uint8_t(0x05 + 8 * n));
    else {
      byte(0x81);
      modrm(n);
    }
    immediate(s);
    return;
  }
  if (m_->kind1 != K_REG)
    unknown_form();
  // dest 0: A = A op B (r, r/m); dest 1: B = B op A (r/m, r).
  uint8_t op = uint8_t(8 * n + (m_->dest == 0 ? 2 : 0) + (s == 1 ? 0 : 1));
  byte(op);
  modrm(hw_encoding(m_->hw1));
}

// Shift family: rol 0, ror 1, rcl 2, rcr 3, shl 4, shr 5, sar 7; form 0
// immediate, 1 by one, 2 by cl.
void Encoder::shift(uint8_t n, int form) {
  int s = size();
  prefix();
  if (form == 0) {
    byte(s == 1 ? 0xC0 : 0xC1);
    modrm(n);
    byte(uint8_t(m_->imm));
  } else {
    byte(uint8_t((s == 1 ? 0xD0 : 0xD1) + (form == 2 ? 2 : 0)));
    modrm(n);
  }
}

void Encoder::jump(uint8_t short_op, const uint8_t *near_op, int near_len) {
  IlSymbol *target = m_->mem != nullptr ? m_->mem->sym : nullptr;
  int64_t to = target != nullptr && labels_ != nullptr ? labels_(target) : -1;
  out_.label = target;
  if (m_->flags_b & MB_SHORT) {
    byte(short_op);
    int64_t rel = to >= 0 ? to - (offset_ + 2) : 0;
    byte(uint8_t(rel));
    return;
  }
  for (int i = 0; i < near_len; ++i)
    byte(near_op[i]);
  // A label of another section (a piece of an own section and the rest of
  // it) is reached through a self-relative relocation.
  if (to < 0 && target != nullptr)
    fixup(6, target);
  int64_t rel = to >= 0 ? to - (offset_ + near_len + 4) : 0;
  word(static_cast<uint32_t>(rel));
}

void Encoder::run() {
  int16_t op = m_->op;
  switch (op) {
  case I_ADD:
    return alu(0);
  case I_OR:
    return alu(1);
  case I_ADC:
    return alu(2);
  case I_SBB:
    return alu(3);
  case I_AND:
    return alu(4);
  case I_SUB:
    return alu(5);
  case I_XOR:
    return alu(6);
  case I_CMP:
    return alu(7);
  case I_TEST: {
    int s = size();
    prefix();
    if (m_->kind1 == K_IMM) {
      bool acc = m_->kind2 == K_REG && hw_full(m_->hw2) == HW_EAX && m_->hw2 != HW_AH;
      if (acc && !(m_->flags_a & MA_TEST_MODRM)) {
        byte(s == 1 ? 0xA8 : 0xA9);
      } else {
        byte(s == 1 ? 0xF6 : 0xF7);
        modrm(0);
      }
      immediate(s);
      return;
    }
    byte(s == 1 ? 0x84 : 0x85);
    modrm(hw_encoding(m_->hw1));
    return;
  }
  case I_MOV: {
    if (m_->kind1 == K_REG && m_->kind2 == K_REG &&
        (segment_number(m_->hw1) >= 0 || segment_number(m_->hw2) >= 0)) {
      uint8_t dst = m_->dest == 1 ? m_->hw2 : m_->hw1;
      uint8_t src = m_->dest == 1 ? m_->hw1 : m_->hw2;
      bool to_segment = segment_number(dst) >= 0;
      uint8_t general = to_segment ? src : dst;
      if (hw_class(general) == 1 && !to_segment)
        byte(0x66);
      byte(to_segment ? 0x8E : 0x8C);
      byte(uint8_t(0xC0 | segment_number(to_segment ? dst : src) << 3 | hw_encoding(general)));
      return;
    }
    int s = size();
    prefix();
    if (m_->kind1 == K_IMM || m_->kind1 == K_SYMADDR) {
      if (m_->kind2 == K_REG) {
        byte(uint8_t((s == 1 ? 0xB0 : 0xB8) + hw_encoding(m_->hw2)));
      } else {
        byte(s == 1 ? 0xC6 : 0xC7);
        modrm(0);
      }
      immediate(s);
      return;
    }
    byte(uint8_t((m_->dest == 0 ? 0x8A : 0x88) + (s == 1 ? 0 : 1)));
    modrm(hw_encoding(m_->hw1));
    return;
  }
  case I_LEA:
    byte(0x8D);
    modrm(hw_encoding(m_->hw1));
    return;
  case I_MOVSX:
  case I_MOVZX:
    byte(0x0F);
    byte(uint8_t((op == I_MOVSX ? 0xBE : 0xB6) + (m_->size == 2 ? 1 : 0)));
    modrm(hw_encoding(m_->hw1));
    return;
  case I_PUSH:
    if (m_->kind2 == K_REG && segment_number(m_->hw2) >= 0) {
      // One form whatever the size: 16-bit code adds its own 0x66.
      int n = segment_number(m_->hw2);
      if (n >= 4)
        two_byte(n == 4 ? 0xA0 : 0xA8);
      else
        byte(uint8_t(0x06 + 8 * n));
      return;
    }
    if (m_->size == 2)
      byte(0x66); // a word pushed for 16-bit code
    if (m_->kind1 == K_IMM && imm8()) {
      byte(0x6A);
      byte(uint8_t(m_->imm));
    } else if (m_->kind1 == K_IMM || m_->kind1 == K_SYMADDR) {
      byte(0x68);
      immediate(m_->size == 2 ? 2 : 4);
    } else if (m_->kind2 == K_REG) {
      byte(uint8_t(0x50 + hw_encoding(m_->hw2)));
    } else {
      byte(0xFF);
      modrm(6);
    }
    return;
  case I_POP:
    if (m_->kind2 != K_REG)
      unknown_form();
    byte(uint8_t(0x58 + hw_encoding(m_->hw2)));
    return;
  case I_INC:
  case I_DEC:
    if (m_->kind2 == K_REG && size() == 4) {
      byte(uint8_t((op == I_INC ? 0x40 : 0x48) + hw_encoding(m_->hw2)));
      return;
    }
    prefix();
    byte(size() == 1 ? 0xFE : 0xFF);
    modrm(op == I_INC ? 0 : 1);
    return;
  case I_NEG:
  case I_NOT:
    prefix();
    byte(size() == 1 ? 0xF6 : 0xF7);
    modrm(op == I_NEG ? 3 : 2);
    return;
  case I_IMUL:
    prefix();
    if (m_->flags_a & MA_THREE_OPERAND) {
      bool small = m_->imm2 >= -128 && m_->imm2 <= 127;
      byte(small ? 0x6B : 0x69);
      modrm(hw_encoding(m_->hw1));
      if (small)
        byte(uint8_t(m_->imm2));
      else
        word(static_cast<uint32_t>(m_->imm2));
      return;
    }
    byte(0x0F);
    byte(0xAF);
    modrm(hw_encoding(m_->hw1));
    return;
  case I_CDQ:
    byte(0x99);
    return;
  case I_LEAVE:
    byte(0xC9);
    return;
  case I_NOP:
    byte(0x90);
    return;
  case I_INTO:
    byte(0xCE);
    return;
  case I_RET:
    if (m_->kind1 == K_IMM && m_->imm != 0) {
      byte(0xC2);
      half(static_cast<uint32_t>(m_->imm));
    } else {
      byte(0xC3);
    }
    return;
  case I_CALL: {
    if (m_->kind2 != K_LABEL) { // through a register or memory
      prefix(false);
      byte(0xFF);
      modrm(2);
      return;
    }
    IlSymbol *target = m_->mem != nullptr ? m_->mem->sym : nullptr;
    byte(0xE8);
    fixup(6, target);
    word(0);
    return;
  }
  case I_JMP: {
    if (m_->kind2 != K_LABEL) { // through a register or memory (a jump table)
      prefix(false);
      byte(0xFF);
      modrm(4);
      return;
    }
    static const uint8_t near_op[1] = {0xE9};
    return jump(0xEB, near_op, 1);
  }
  case I_PARMALIGN:
  case I_PARMCLEANUP:
    if (m_->imm == 0)
      return;
    if (m_->imm >= -128 && m_->imm <= 127) {
      byte(0x83);
      byte(op == I_PARMALIGN ? 0xEC : 0xC4);
      byte(uint8_t(m_->imm));
    } else {
      byte(0x81);
      byte(op == I_PARMALIGN ? 0xEC : 0xC4);
      word(static_cast<uint32_t>(m_->imm));
    }
    return;
  default:
    break;
  }
  if (op >= I_JA && op <= I_JS) {
    uint8_t cc = insn_condition(op);
    const uint8_t near_op[2] = {0x0F, uint8_t(0x80 + cc)};
    return jump(uint8_t(0x70 + cc), near_op, 2);
  }
  if (op >= I_SETA && op <= 238) {
    byte(0x0F);
    byte(uint8_t(0x90 + insn_condition(op)));
    modrm(0);
    return;
  }
  if (op >= 18 && op <= 33) {
    prefix();
    byte(0x0F);
    byte(uint8_t(0x40 + insn_condition(op)));
    modrm(hw_encoding(m_->hw1));
    return;
  }
  static const struct {
    int16_t first;
    uint8_t n;
  } shifts[] = {{198, 2}, {201, 3}, {209, 0}, {212, 1}, {216, 7}, {240, 4}, {245, 5}};
  for (const auto &s : shifts)
    if (op >= s.first && op < s.first + 3)
      return shift(s.n, op - s.first);
  if (data_word())
    return;
  if (insn_is_pseudo(op))
    return;
  if (fixed_bytes() || integer_rest() || x87())
    return;
  unknown_form();
}

// The data rows db, dw and dd placed in the code (decimal programs): their
// value, a dd with a symbol's address relocated against it.
bool Encoder::data_word() {
  switch (m_->op) {
  case I_DB:
  case 273: // dw
  case I_DD:
    break;
  default:
    return false;
  }
  if (m_->kind1 == K_SYMADDR && m_->op == I_DD) {
    immediate(4);
    return true;
  }
  if (m_->kind1 != K_IMM)
    unknown_form();
  immediate(m_->op == I_DB ? 1 : m_->op == I_DD ? 4 : 2);
  return true;
}

// Rows without operands: their whole opcode (0x66 first for the 16-bit
// string and conversion forms).
bool Encoder::fixed_bytes() {
  static const struct {
    int16_t op;
    uint8_t length;
    uint8_t bytes[3];
  } rows[] = {
      {11, 2, {0x66, 0x98}},  {13, 1, {0xF8}},        {14, 1, {0xFC}},
      {15, 1, {0xFA}},        {16, 2, {0x0F, 0x06}},  {17, 1, {0xF5}},
      {35, 1, {0xA6}},        {36, 1, {0xA7}},        {37, 2, {0x66, 0xA7}},
      {40, 2, {0x0F, 0xA2}},  {41, 2, {0x66, 0x99}},  {42, 1, {0x98}},
      {131, 1, {0xF4}},       {139, 1, {0x6C}},       {140, 1, {0x6D}},
      {141, 2, {0x66, 0x6D}}, {143, 1, {0xCC}},       {146, 1, {0xCF}},
      {169, 1, {0xAC}},       {170, 2, {0x66, 0xAD}}, {171, 1, {0xAD}},
      {177, 1, {0xA4}},       {178, 2, {0x66, 0xA5}}, {179, 1, {0xA5}},
      {189, 1, {0x6E}},       {190, 1, {0x6F}},       {191, 2, {0x66, 0x6F}},
      {193, 1, {0x61}},       {194, 1, {0x9D}},       {196, 1, {0x60}},
      {197, 1, {0x9C}},       {204, 2, {0x0F, 0x32}}, {205, 2, {0x0F, 0x33}},
      {206, 2, {0x0F, 0x31}}, {215, 1, {0x9E}},       {220, 1, {0xAE}},
      {221, 1, {0xAF}},       {222, 2, {0x66, 0xAF}}, {252, 1, {0xF9}},
      {253, 1, {0xFD}},       {254, 1, {0xFB}},       {255, 1, {0xAA}},
      {256, 2, {0x66, 0xAB}}, {257, 1, {0xAB}},       {262, 1, {0x9B}},
      {263, 2, {0x0F, 0x30}},
  };
  for (const auto &r : rows) {
    if (r.op != m_->op)
      continue;
    int i = 0;
    if (r.bytes[0] == 0x66)
      byte(r.bytes[i++]);
    prefix(false);
    for (; i < r.length; ++i)
      byte(r.bytes[i]);
    return true;
  }
  return false;
}

// Integer rows beyond the common ones: multiply and divide, exchanges, bit
// scans and tests, double shifts, ports, interrupts, indirect transfers and
// the descriptor-table rows.
bool Encoder::integer_rest() {
  int16_t op = m_->op;
  int s = size();
  switch (op) {
  case I_MUL:
  case I_DIV:
  case I_IDIV:
  case I_IMUL1:
  case I_IMUL2:
    prefix();
    byte(s == 1 ? 0xF6 : 0xF7);
    modrm(op == I_MUL ? 4 : op == I_DIV ? 6 : op == I_IDIV ? 7 : 5);
    return true;
  case I_XCHG: {
    prefix();
    if (m_->kind1 == K_REG && m_->kind2 == K_REG && s != 1) {
      bool a_acc = hw_full(m_->hw1) == HW_EAX;
      bool b_acc = hw_full(m_->hw2) == HW_EAX;
      if (a_acc != b_acc) { // 0x90 alone would read as nop
        byte(uint8_t(0x90 + hw_encoding(a_acc ? m_->hw2 : m_->hw1)));
        return true;
      }
    }
    byte(s == 1 ? 0x86 : 0x87);
    modrm_a();
    return true;
  }
  case I_BSF:
  case I_BSR:
    prefix();
    two_byte(op == I_BSF ? 0xBC : 0xBD);
    modrm_a(0);
    return true;
  case 7: // btr
  case 8: // bts
    prefix();
    if (m_->kind1 == K_IMM) {
      two_byte(0xBA);
      modrm(op == 7 ? 6 : 5);
      byte(uint8_t(m_->imm));
    } else {
      two_byte(op == 7 ? 0xB3 : 0xAB);
      modrm_a(1);
    }
    return true;
  case 6: // bswap
    two_byte(uint8_t(0xC8 + hw_encoding(m_->hw2)));
    return true;
  case 38:  // cmpxchg
  case 264: // xadd
    prefix();
    two_byte(uint8_t((op == 38 ? 0xB0 : 0xC0) + (s == 1 ? 0 : 1)));
    modrm_a(1);
    return true;
  case 39: // cmpxchg8b
    prefix(false);
    two_byte(0xC7);
    modrm(1);
    return true;
  case 243: // shld by an immediate
  case 244: // shld by cl
  case 248: // shrd by an immediate
  case 249: // shrd by cl
    prefix();
    two_byte(uint8_t((op < 248 ? 0xA4 : 0xAC) + (op == 244 || op == 249 ? 1 : 0)));
    modrm_a(1);
    if (op == 243 || op == 248)
      byte(uint8_t(m_->imm2));
    return true;
  case 137: // in: A the port (dx or an immediate), B the accumulator
  case 138:
  case 187: // out
  case 188: {
    int acc = hw_class(m_->hw2) == 2 ? 1 : hw_class(m_->hw2) == 1 ? 2 : 4;
    if (acc == 2)
      byte(0x66);
    bool in = op < 187;
    uint8_t base = m_->kind1 == K_IMM ? (in ? 0xE4 : 0xE6) : (in ? 0xEC : 0xEE);
    byte(uint8_t(base + (acc == 1 ? 0 : 1)));
    if (m_->kind1 == K_IMM)
      byte(uint8_t(m_->imm));
    return true;
  }
  case 142: // int n
    byte(0xCD);
    byte(uint8_t(m_->imm));
    return true;
  case 208: // retf
    if (m_->kind1 == K_IMM && m_->imm != 0) {
      byte(0xCA);
      half(static_cast<uint32_t>(m_->imm));
    } else {
      byte(0xCB);
    }
    return true;
  case I_CALL_FAR: // through a far pointer in memory
    if (!b_is_memory())
      unknown_form();
    prefix(false);
    byte(0xFF);
    modrm(3);
    return true;
  case I_JMP_PROC:
    prefix(false);
    byte(0xFF);
    modrm(4);
    return true;
  case 175: // mov to or from a control register
  case 176: // mov to or from a debug register
  {
    if (m_->kind1 != K_REG || m_->kind2 != K_REG)
      unknown_form();
    uint8_t dst = m_->dest == 1 ? m_->hw2 : m_->hw1;
    uint8_t src = m_->dest == 1 ? m_->hw1 : m_->hw2;
    bool to_special = dst >= HW_CR0;
    uint8_t special = to_special ? dst : src;
    uint8_t general = to_special ? src : dst;
    if (special < HW_CR0 || hw_class(general) != 0 || (op == 175) != (special < HW_DR0))
      unknown_form();
    two_byte(uint8_t((op == 175 ? 0x20 : 0x21) + (to_special ? 2 : 0)));
    byte(uint8_t(0xC0 | hw_encoding(special) << 3 | hw_encoding(general)));
    return true;
  }
  case 172: // lss
    prefix();
    two_byte(0xB2);
    modrm_a(0);
    return true;
  default:
    break;
  }
  // Descriptor-table rows: 0F 00 or 0F 01 with the extension.
  static const struct {
    int16_t op;
    uint8_t second;
    uint8_t ext;
  } system[] = {{239, 0x01, 0}, {250, 0x01, 1}, {166, 0x01, 2}, {167, 0x01, 3}, {145, 0x01, 7},
                {251, 0x00, 0}, {258, 0x00, 1}, {168, 0x00, 2}, {173, 0x00, 3}};
  for (const auto &r : system) {
    if (r.op != op)
      continue;
    prefix(false);
    two_byte(r.second);
    modrm(r.ext);
    return true;
  }
  return false;
}

// x87 rows. Register operands are st(0)..st(7); a two-register row names
// st(0) as one of them. Memory operands are sized by the instruction.
bool Encoder::x87() {
  int16_t op = m_->op;
  // Rows of two fixed bytes.
  static const struct {
    int16_t op;
    uint8_t b0, b1;
  } fixed[] = {
      {45, 0xD9, 0xE1},  {50, 0xD9, 0xE0},  {61, 0xDE, 0xD9},  {64, 0xD9, 0xFF},  {65, 0xD9, 0xF6},
      {74, 0xD9, 0xF7},  {79, 0xDB, 0xE3},  {87, 0xD9, 0xEC},  {88, 0xD9, 0xED},  {89, 0xD9, 0xEA},
      {90, 0xD9, 0xE9},  {91, 0xD9, 0xEB},  {92, 0xD9, 0xEE},  {93, 0xD9, 0xE8},  {96, 0xDB, 0xE2},
      {97, 0xD9, 0xD0},  {98, 0xD9, 0xF3},  {99, 0xD9, 0xF8},  {100, 0xD9, 0xF5}, {101, 0xD9, 0xF2},
      {102, 0xD9, 0xFC}, {105, 0xD9, 0xFD}, {106, 0xD9, 0xFE}, {107, 0xD9, 0xFB}, {108, 0xD9, 0xFA},
      {114, 0xDF, 0xE0}, {119, 0xD9, 0xE4}, {122, 0xDA, 0xE9}, {125, 0xD9, 0xE5}, {127, 0xD9, 0xF4},
      {128, 0xD9, 0xF1}, {129, 0xD9, 0xF9}, {130, 0xD9, 0xF0}};
  for (const auto &r : fixed)
    if (r.op == op) {
      prefix(false);
      byte(r.b0);
      byte(r.b1);
      return true;
    }
  bool two_regs = m_->kind1 == K_REG && m_->kind2 == K_REG;
  bool one_reg = m_->kind1 == K_NONE && m_->kind2 == K_REG;
  // The st(i) register of a register form: the one that is not st(0).
  auto st_i = [&]() -> uint8_t {
    if (!two_regs)
      return uint8_t(m_->hw2 - HW_ST0);
    return uint8_t(m_->hw1 == HW_ST0 ? m_->hw2 - HW_ST0 : m_->hw1 - HW_ST0);
  };
  auto dest_st0 = [&] { return (m_->dest == 1 ? m_->hw2 : m_->hw1) == HW_ST0; };
  auto memory = [&](uint8_t opcode, uint8_t ext) {
    prefix(false);
    byte(opcode);
    modrm(ext);
  };
  bool is_memory = b_is_memory();
  int s = m_->size;
  // fadd fmul fcom fcomp fsub fsubr fdiv fdivr.
  static const int16_t arith[8] = {46, 94, 59, 60, 115, 117, 66, 68};
  for (uint8_t n = 0; n < 8; ++n) {
    if (arith[n] != op)
      continue;
    if (is_memory) {
      memory(s == 8 ? 0xDC : 0xD8, n);
    } else if (one_reg || dest_st0()) {
      byte(0xD8);
      byte(uint8_t(0xC0 + 8 * n + st_i()));
    } else {
      byte(0xDC); // st(i), st: the sub and div pairs swap
      byte(uint8_t(0xC0 + 8 * (n >= 4 ? n ^ 1 : n) + st_i()));
    }
    return true;
  }
  // faddp fmulp - - fsubrp fsubp fdivrp fdivp: st(i), st.
  static const int16_t popping[8] = {47, 95, -1, -1, 118, 116, 69, 67};
  for (uint8_t n = 0; n < 8; ++n)
    if (popping[n] == op) {
      byte(0xDE);
      byte(uint8_t(0xC0 + 8 * n + st_i()));
      return true;
    }
  // fiadd fimul ficom ficomp fisub fisubr fidiv fidivr.
  static const int16_t integer[8] = {71, 78, 72, 73, 82, 83, 75, 76};
  for (uint8_t n = 0; n < 8; ++n)
    if (integer[n] == op) {
      memory(s == 2 ? 0xDE : 0xDA, n);
      return true;
    }
  // Register forms: second byte base, first byte.
  static const struct {
    int16_t op;
    uint8_t b0, b1;
  } regs[] = {{70, 0xDD, 0xC0}, {126, 0xD9, 0xC8}, {120, 0xDD, 0xE0}, {121, 0xDD, 0xE8},
              {62, 0xDB, 0xF0}, {63, 0xDF, 0xF0},  {123, 0xDB, 0xE8}, {124, 0xDF, 0xE8},
              {51, 0xDA, 0xC0}, {53, 0xDA, 0xC8},  {52, 0xDA, 0xD0},  {54, 0xDA, 0xD8},
              {55, 0xDB, 0xC0}, {57, 0xDB, 0xC8},  {56, 0xDB, 0xD0},  {58, 0xDB, 0xD8}};
  for (const auto &r : regs)
    if (r.op == op) {
      byte(r.b0);
      byte(uint8_t(r.b1 + st_i()));
      return true;
    }
  switch (op) {
  case 84: // fld
    if (!is_memory) {
      byte(0xD9);
      byte(uint8_t(0xC0 + st_i()));
    } else {
      memory(s == 10 ? 0xDB : s == 8 ? 0xDD : 0xD9, s == 10 ? 5 : 0);
    }
    return true;
  case 109: // fst
  case 110: // fstp
    if (!is_memory) {
      byte(0xDD);
      byte(uint8_t((op == 109 ? 0xD0 : 0xD8) + st_i()));
    } else if (s == 10) {
      if (op == 109)
        unknown_form(); // no 10-byte fst
      memory(0xDB, 7);
    } else {
      memory(s == 8 ? 0xDD : 0xD9, op == 109 ? 2 : 3);
    }
    return true;
  case 77: // fild
  case 80: // fist
  case 81: // fistp
  {
    uint8_t ext = op == 77 ? 0 : op == 80 ? 2 : 3;
    if (s == 8) {
      if (op == 80)
        unknown_form(); // no 8-byte fist
      memory(0xDF, op == 77 ? 5 : 7);
    } else {
      memory(s == 2 ? 0xDF : 0xDB, ext);
    }
    return true;
  }
  case 48: // fbld
    memory(0xDF, 4);
    return true;
  case 49: // fbstp
    memory(0xDF, 6);
    return true;
  case 85: // fldcw
    memory(0xD9, 5);
    return true;
  case 86: // fldenv
    memory(0xD9, 4);
    return true;
  case 103: // frstor
    memory(0xDD, 4);
    return true;
  case 104: // fnsave
    memory(0xDD, 6);
    return true;
  case 113: // fnstsw to memory
    memory(0xDD, 7);
    return true;
  case 111: // fstcw: wait, then the no-wait form
  case 112: // fstenv
    byte(0x9B);
    memory(0xD9, op == 111 ? 7 : 6);
    return true;
  default:
    return false;
  }
}

} // namespace

uint8_t insn_condition(int16_t op) {
  // ja jae jb jbe je jg jge jl jle jne jno jns jo jpe jpo js
  static const uint8_t cc[16] = {7, 3, 2, 6, 4, 15, 13, 12, 14, 5, 1, 9, 0, 10, 11, 8};
  if (op >= I_JA && op <= I_JS)
    return cc[op - I_JA];
  if (op >= I_SETA && op <= 238)
    return cc[op - I_SETA];
  if (op >= 18 && op <= 33)
    return cc[op - 18];
  return 0;
}

void encode_insn(const MachInsn *insn, uint32_t offset, LabelOffset label_offset,
                 EncodedInsn &out) {
  Encoder e(insn, offset, label_offset, out);
  e.run();
}

int encode_padding(uint32_t offset, uint32_t alignment, bool multi_byte, uint8_t *out) {
  if (alignment <= 1)
    return 0;
  int n = static_cast<int>((alignment - offset % alignment) % alignment);
  int i = 0;
  while (i < n) {
    int left = n - i;
    if (!multi_byte || left == 1) {
      out[i++] = 0x90;
    } else if (left == 2) {
      out[i++] = 0x8B; // mov eax, eax
      out[i++] = 0xC0;
    } else if (left < 6) {
      out[i++] = 0x8D; // lea eax, [eax + 0]
      out[i++] = 0x40;
      out[i++] = 0x00;
    } else {
      out[i++] = 0x8D; // lea eax, [eax + 0] with a 32-bit displacement
      out[i++] = 0x80;
      for (int k = 0; k < 4; ++k)
        out[i++] = 0x00;
    }
  }
  return n;
}
