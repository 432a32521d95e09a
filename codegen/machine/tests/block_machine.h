// A small interpreter of an assigned instruction list, for the register
// assignment tests. Absolute memory is kept by address and frame slots by
// symbol; a call destroys eax, ecx and edx and returns the next of
// `call_results` in eax. Registers start with garbage; a setcc finds its
// condition true; the value in eax at a return is kept, and nothing may run
// between the start of the epilogue and the return. Jumps to labels of the
// list follow the zero flag of the last cmp, test, add, sub, inc or dec;
// stosb stores single bytes at their addresses; registers are read and
// written at the width of their codes by xchg, movsx and movzx.
#pragma once

#include "machine/flags.h"
#include "select/insn.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class Machine {
public:
  std::map<int32_t, int32_t> memory;
  std::map<const IlSymbol *, int32_t> frame;
  std::vector<int32_t> call_results;
  int32_t returned = 0;

  void run() {
    int budget = 100000;
    for (MachInsn *m = list_head; m != nullptr;) {
      if (--budget == 0) {
        ADD_FAILURE() << "the list runs forever";
        return;
      }
      if (MachInsn *to = taken(m)) {
        m = to;
        continue;
      }
      step(m);
      if (m == list_tail)
        break;
      m = m->next;
    }
  }

private:
  static constexpr int16_t kLastSet = 238;
  static constexpr int16_t kStosb = 255;

  uint32_t regs_[9] = {0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A,
                       0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A};
  bool in_epilogue_ = false;
  bool zero_ = false;
  size_t calls_ = 0;

  // A register read at the width of its code (ah..dh the second byte).
  uint32_t view(uint8_t hw) const {
    uint32_t r = regs_[hw_full(hw)];
    if (hw >= HW_AH)
      return (r >> 8) & 0xFF;
    return hw_class(hw) == 2 ? r & 0xFF : hw_class(hw) == 1 ? r & 0xFFFF : r;
  }
  void set_view(uint8_t hw, uint32_t v) {
    uint32_t &r = regs_[hw_full(hw)];
    if (hw >= HW_AH)
      r = (r & ~0xFF00u) | (v & 0xFF) << 8;
    else if (hw_class(hw) == 2)
      r = (r & ~0xFFu) | (v & 0xFF);
    else if (hw_class(hw) == 1)
      r = (r & ~0xFFFFu) | (v & 0xFFFF);
    else
      r = v;
  }

  // The label a jump goes to when it is taken, or null.
  MachInsn *taken(const MachInsn *m) const {
    if (!insn_is_jump(m->op) || m->kind2 != K_LABEL || m->mem == nullptr)
      return nullptr;
    bool go = m->op == I_JMP || (m->op == I_JE && zero_) || (m->op == I_JNE && !zero_);
    if (m->op != I_JMP && m->op != I_JE && m->op != I_JNE)
      ADD_FAILURE() << "jump " << m->op;
    if (!go)
      return nullptr;
    for (MachInsn *l = list_head; l != nullptr; l = l->next)
      if (l->op == I_LAB && l->ref1 == m->mem->sym)
        return l;
    ADD_FAILURE() << "no label for the jump";
    return nullptr;
  }

  uint32_t &place(const MachInsn *m) {
    if (m->kind2 == K_REG)
      return regs_[m->hw2];
    if (m->kind2 == K_ABS)
      return reinterpret_cast<uint32_t &>(memory[m->mem->disp]);
    EXPECT_EQ(m->kind2, K_BASE_DISP);
    EXPECT_EQ(m->hw2, HW_EBP);
    return reinterpret_cast<uint32_t &>(frame[m->mem->sym]);
  }

  void step(const MachInsn *m) {
    if (in_epilogue_ && m->op != I_RET)
      ADD_FAILURE() << "instruction " << m->op << " after the epilogue began";
    if (insn_is_call(m->op)) {
      regs_[HW_EAX] = regs_[HW_ECX] = regs_[HW_EDX] = 0x0BAD0BAD;
      if (calls_ < call_results.size())
        regs_[HW_EAX] = static_cast<uint32_t>(call_results[calls_++]);
      return;
    }
    if (m->op == I_BEGEPIL) {
      in_epilogue_ = true;
      return;
    }
    if (m->op == I_RET) {
      returned = static_cast<int32_t>(regs_[HW_EAX]);
      in_epilogue_ = false;
      return;
    }
    if (insn_is_pseudo(m->op) || insn_is_jump(m->op))
      return;
    if (m->op >= I_SETA && m->op <= kLastSet) {
      EXPECT_EQ(hw_class(m->hw2), 2);
      uint32_t &r = regs_[hw_full(m->hw2)];
      r = (r & ~0xFFu) | 1u;
      return;
    }
    if (m->op == I_CDQ) {
      regs_[HW_EDX] = (regs_[HW_EAX] >> 31) != 0 ? 0xFFFFFFFFu : 0u;
      return;
    }
    if (m->op == I_MUL || m->op == I_IMUL2) {
      uint32_t source = place(m);
      uint64_t product = m->op == I_MUL
                             ? uint64_t{regs_[HW_EAX]} * source
                             : static_cast<uint64_t>(int64_t{static_cast<int32_t>(regs_[HW_EAX])} *
                                                     int64_t{static_cast<int32_t>(source)});
      regs_[HW_EAX] = static_cast<uint32_t>(product);
      regs_[HW_EDX] = static_cast<uint32_t>(product >> 32);
      return;
    }
    if (m->op == kStosb) {
      // One byte, or ecx of them under rep; ecx ends at 0.
      for (bool once = true; m->prefix == 0 ? once : regs_[HW_ECX] != 0; once = false) {
        memory[static_cast<int32_t>(regs_[HW_EDI]++)] = static_cast<int32_t>(regs_[HW_EAX] & 0xFF);
        if (m->prefix != 0)
          --regs_[HW_ECX];
      }
      return;
    }
    if (m->op == I_XCHG) {
      EXPECT_EQ(m->kind2, K_REG);
      uint32_t a = view(m->hw1), b = view(m->hw2);
      set_view(m->hw1, b);
      set_view(m->hw2, a);
      return;
    }
    if (m->op == I_MOVSX || m->op == I_MOVZX) {
      EXPECT_TRUE(m->size == 1 || m->size == 2);
      EXPECT_EQ(hw_class(m->hw1), 0);
      uint32_t v = m->kind2 == K_REG ? view(m->hw2) : place(m);
      if (m->kind2 == K_REG) {
        EXPECT_EQ(hw_class(m->hw2), m->size == 1 ? 2 : 1);
      }
      uint32_t bits = m->size * 8u, mask = (1u << bits) - 1;
      v &= mask;
      if (m->op == I_MOVSX && (v >> (bits - 1)) != 0)
        v |= ~mask;
      regs_[m->hw1] = v;
      return;
    }
    if (m->op == I_INC || m->op == I_DEC) {
      uint32_t &r = place(m);
      r += m->op == I_INC ? 1u : ~0u;
      zero_ = r == 0;
      return;
    }
    uint32_t &b = place(m);
    uint32_t a = m->kind1 == K_IMM ? static_cast<uint32_t>(m->imm) : view(m->hw1);
    EXPECT_TRUE(m->kind1 == K_IMM || m->dest == 1 || hw_class(m->hw1) == 0);
    if (m->op == I_CMP || m->op == I_TEST) {
      zero_ = m->op == I_CMP ? a == b : (a & b) == 0;
      return;
    }
    uint32_t &target = m->dest == 0 ? regs_[m->hw1] : b;
    uint32_t source = m->dest == 0 ? b : a;
    switch (m->op) {
    case I_MOV:
      target = source;
      break;
    case I_ADD:
      target += source;
      zero_ = target == 0;
      break;
    case I_XOR:
      target ^= source;
      break;
    case I_IMUL:
      target *= source;
      break;
    case I_SUB:
      target -= source;
      zero_ = target == 0;
      break;

    default:
      ADD_FAILURE() << "instruction " << m->op;
    }
  }
};
