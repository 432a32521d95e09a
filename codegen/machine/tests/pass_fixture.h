// Blocks of pseudo-register code built by hand, run through a machine pass
// and register assignment, and read back as listing lines.
#pragma once

#include "cgtest/support.h"

#include "machine/register_assign.h"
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
