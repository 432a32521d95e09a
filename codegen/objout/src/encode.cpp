// Instruction encoding.
#include "objout/encode.h"

#include "driver/messages.h"
#include "select/insn.h"
#include "symbols/symbol.h"

#include <cstring>

namespace {

[[noreturn]] void unknown_form() { msg_cannot_generate(); }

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
  void fixup(uint8_t type, IlSymbol *target) {
    out_.fixups[out_.fixup_count++] = {out_.length, type, target};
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
  void prefix() {
    if (m_->prefix & 0x01)
      byte(0xF3);
    if (m_->segment & 0x08)
      byte(0x36);
    if (size() == 2 && !(m_->flags_b & MB_NO_SIZE_PREFIX))
      byte(0x66);
  }
  // ModRM (and SIB, displacement) for operand B with `reg` in the reg field.
  void modrm(uint8_t reg);
  void alu(uint8_t n);
  void shift(uint8_t n, int form);
  void jump(uint8_t short_op, const uint8_t *near_op, int near_len);
  IlSymbol *address_symbol() const {
    if (m_->mem == nullptr || m_->mem->sym == nullptr)
      return nullptr;
    IlSymbol *s = m_->mem->sym;
    return s->storage_class == 1 || s->storage_class == 2 ? nullptr : s;
  }
  void immediate(int bytes) {
    if (m_->kind1 == K_SYMADDR) {
      fixup(1, static_cast<IlSymbol *>(m_->ref1));
      word(static_cast<uint32_t>(m_->imm));
      return;
    }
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
    bool acc = m_->kind2 == K_REG && hw_full(m_->hw2) == HW_EAX;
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
      bool acc = m_->kind2 == K_REG && hw_full(m_->hw2) == HW_EAX;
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
    if (m_->kind1 == K_IMM && imm8()) {
      byte(0x6A);
      byte(uint8_t(m_->imm));
    } else if (m_->kind1 == K_IMM || m_->kind1 == K_SYMADDR) {
      byte(0x68);
      immediate(4);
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
    IlSymbol *target = m_->mem != nullptr ? m_->mem->sym : nullptr;
    byte(0xE8);
    fixup(6, target);
    word(0);
    return;
  }
  case I_JMP: {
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
  if (insn_is_pseudo(op))
    return;
  unknown_form();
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
