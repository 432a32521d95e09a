// Blocks of pseudo-register code built by hand, run through a machine pass
// and register assignment, and read back as listing lines.
#pragma once

#include "cgtest/support.h"

#include "machine/register_assign.h"
#include "machine/scheduling.h"
#include "machine/vreg.h"
#include "objout/listing.h"
#include "select/insn.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class PassTest : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    set_frame_services(nullptr);
    mi_list_free();
    vreg_release_all();
    ra_reset_procedure();
    sched_reset_procedure(); // no directive nesting left open by an earlier test
    lst_reset();
  }
  void TearDown() override {
    mi_list_free();
    vreg_release_all();
  }

  // A value that register assignment puts into `hw`.
  static PseudoReg *reg(uint8_t hw, uint8_t cls = 0) {
    PseudoReg *r = vreg_new(cls);
    r->bound_reg = r->pref_reg = hw;
    return r;
  }
  static MachInsn *sized(MachInsn *m, uint8_t size) {
    m->size = size;
    return m;
  }
  static MachInsn *rr(int16_t op, PseudoReg *d, PseudoReg *s, uint8_t size = 4) {
    return sized(mi_append_vreg_vreg(op, d, s), size);
  }
  static MachInsn *ri(int16_t op, PseudoReg *r, int32_t value, uint8_t size = 4) {
    return sized(mi_append_vreg_const(op, value, nullptr, r), size);
  }
  static MachInsn *one(int16_t op, PseudoReg *r, uint8_t size = 4) {
    return sized(mi_append_vreg(op, r), size);
  }
  // op r, [address] (dest 0) or op [address], r (dest 1).
  static MachInsn *rm(int16_t op, PseudoReg *r, uint8_t dest, int32_t address, uint8_t size = 4) {
    return sized(mi_append_reg_mem(op, r, dest, K_ABS, nullptr, address, nullptr), size);
  }
  // op r, [base + disp] (dest 0) or op [base + disp], r (dest 1).
  static MachInsn *rb(int16_t op, PseudoReg *r, uint8_t dest, PseudoReg *base, int32_t disp,
                      uint8_t size = 4) {
    return sized(mi_append_reg_mem(op, r, dest, K_BASE_DISP, nullptr, disp, base), size);
  }
  // `r` (a new register when null) loaded from [address]; a store of one.
  static PseudoReg *load(int32_t address, PseudoReg *r = nullptr) {
    if (r == nullptr)
      r = vreg_new(0);
    rm(I_MOV, r, 0, address);
    return r;
  }
  static void store(int32_t address, PseudoReg *r) { rm(I_MOV, r, 1, address); }
  static MachInsn *jump(int16_t op, IlSymbol *label) {
    return mi_append_mem(op, K_LABEL, label, 0, nullptr);
  }
  static MachInsn *label(IlSymbol *l) {
    MachInsn *m = mi_append(I_LAB);
    m->kind1 = K_LABEL;
    m->ref1 = l;
    return m;
  }

  // The block's lines after register assignment (pseudo-instructions left out).
  static std::vector<std::string> lines() {
    ra_assign_block();
    std::vector<std::string> out;
    for (MachInsn *m = list_head; m != nullptr; m = m->next) {
      if (!insn_is_pseudo(m->op))
        out.push_back(lst_instruction_text(m));
      if (m == list_tail)
        break;
    }
    return out;
  }
};

// Blocks of hardware-register code, as the passes after register assignment
// see them.
class AssignedTest : public PassTest {
protected:
  using Lines = std::vector<std::string>;
  using PassTest::ri;
  using PassTest::rr;

  static MachInsn *rr(int16_t op, uint8_t d, uint8_t s) {
    return sized(mi_new_reg_reg(list_tail, op, d, s), 4);
  }
  static MachInsn *ri(int16_t op, uint8_t r, int32_t value) {
    return sized(mi_new_reg_const(list_tail, op, r, value), 4);
  }
  // op hw, [address] (dest 0) or op [address], hw (dest 1).
  static MachInsn *mem(int16_t op, uint8_t hw, uint8_t dest, int32_t address, uint8_t size = 4) {
    MachInsn *m = mi_new(list_tail, op);
    m->kind1 = K_REG;
    m->hw1 = hw;
    m->dest = dest;
    m->kind2 = K_ABS;
    m->mem = mi_new_mem_operand(nullptr, address);
    return sized(m, size);
  }
  static MachInsn *load(uint8_t hw, int32_t address, uint8_t size = 4) {
    return mem(I_MOV, hw, 0, address, size);
  }
  static MachInsn *store(uint8_t hw, int32_t address) { return mem(I_MOV, hw, 1, address); }
  // A slot register already given its hardware register.
  static PseudoReg *in(uint8_t hw) {
    PseudoReg *r = vreg_new(0);
    r->hw = hw;
    return r;
  }
  // The procedure's instructions after scheduling, from proc_head.
  static std::vector<MachInsn *> order() {
    sched_run_procedure();
    std::vector<MachInsn *> out;
    for (MachInsn *m = proc_head; m != nullptr; m = m->next)
      out.push_back(m);
    return out;
  }
  // The procedure's lines from proc_head; pseudo-instructions by name when asked.
  static Lines listed(bool with_pseudo) {
    Lines out;
    for (MachInsn *m = proc_head; m != nullptr; m = m->next)
      if (!insn_is_pseudo(m->op))
        out.push_back(lst_instruction_text(m));
      else if (with_pseudo)
        out.push_back(insn_table[m->op].mnemonic);
    return out;
  }
};
