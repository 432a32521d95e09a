// Multiplication by constants: the plans per processor, and the expanded
// sequences computing the product (run in a small evaluator).
#include "machine/const_multiply.h"
#include "pass_fixture.h"

#include "driver/options.h"

#include <cstdint>
#include <map>

namespace {

using Lines = std::vector<std::string>;

std::string joined(const CmulPlan &p) {
  std::string s;
  for (int i = 0; i < p.count; ++i)
    s += std::string(s.empty() ? "" : " ") + p.steps[i];
  return s;
}

class ConstMultiply : public PassTest {
protected:
  void TearDown() override {
    backend_options.processor_model = 1;
    backend_options.unit_opt_08000000 = false;
    PassTest::TearDown();
  }
  // imul r, r, k with r loaded from and stored back to memory.
  static void block(int32_t k) {
    PseudoReg *r = reg(HW_EAX);
    rm(I_MOV, r, 0, 0x100);
    MachInsn *m = rr(I_IMUL, r, r);
    m->imm2 = k;
    m->flags_a |= MA_THREE_OPERAND;
    rm(I_MOV, r, 1, 0x104);
  }
  // Runs the assigned block over x: the value stored at 0x104 (every
  // store into `stores` when given).
  static uint32_t evaluate(uint32_t x, std::map<int32_t, uint32_t> *stores = nullptr) {
    std::map<uint8_t, uint32_t> regs;
    uint32_t stored = 0;
    for (MachInsn *m = list_head; m != nullptr; m = m->next) {
      auto src = [&]() { return regs[m->hw2]; };
      switch (m->op) {
      case I_MOV:
        if (m->kind2 == K_ABS) {
          m->dest == 0 ? void(regs[m->hw1] = x) : void(stored = regs[m->hw1]);
          if (m->dest == 1 && stores != nullptr)
            (*stores)[m->mem->disp] = regs[m->hw1];
        } else
          regs[m->hw1] = src();
        break;
      case I_ADD:
        if (m->kind1 == K_IMM)
          regs[m->hw2] += static_cast<uint32_t>(m->imm);
        else
          regs[m->hw1] += src();
        break;
      case I_SUB:
        if (m->kind1 == K_IMM)
          regs[m->hw2] -= static_cast<uint32_t>(m->imm);
        else
          regs[m->hw1] -= src();
        break;
      case I_SHL:
        regs[m->hw2] <<= m->imm;
        break;
      case I_NEG:
        regs[m->hw2] = 0u - regs[m->hw2];
        break;
      case I_LEA:
        regs[m->hw1] = regs[m->hw2] + regs[m->hw_index] * m->scale +
                       static_cast<uint32_t>(m->mem != nullptr ? m->mem->disp : 0);
        break;
      case I_INC:
        ++regs[m->hw2];
        break;
      case I_DEC:
        --regs[m->hw2];
        break;
      case I_JE:
        break;
      case I_IMUL:
        regs[m->hw1] = regs[m->hw2] * static_cast<uint32_t>(m->imm2);
        break;
      default:
        ADD_FAILURE() << lst_instruction_text(m);
      }
      if (m == list_tail)
        break;
    }
    return stored;
  }
};

TEST_F(ConstMultiply, PlansPerProcessor) {
  struct Case {
    int32_t k;
    uint8_t model;
    bool small;
    const char *plan; // empty: imul
  } cases[] = {
      {10, 4, false, "5 a"},
      {8, 4, false, "s3"},
      {2, 1, false, "a"},
      {-8, 4, false, "s3"},
      {45, 4, false, "5 9"},
      {1000003, 1, true, ""},
      {1000003, 4, true, ""},
      {7, 1, false, "c 3 A2"},
      {1, 4, false, ""},
      // an even multiple plus the source times 2, 4 or 8 in one lea
      {34, 1, false, "c s5 B2"},
      {68, 1, false, "c s6 B4"},
      {136, 1, false, "c s7 B8"},
      // the source shifted in a third register and added (173 = 45 + 128)
      // or the value subtracted from it (211 = 256 - 45)
      {173, 4, false, "c 5 9 M7"},
      {211, 4, false, "c 5 9 N8"},
      // one lea times 5 or 9, then the source added or subtracted
      {86, 4, false, "c s4 + P5"},
      {278, 4, false, "c s5 - Q9"},
  };
  for (const Case &c : cases) {
    CmulPlan p;
    bool found = cmul_plan(c.k, c.model, c.small, p);
    EXPECT_EQ(found ? joined(p) : "", c.plan) << c.k << " on " << int(c.model);
  }
}

TEST_F(ConstMultiply, TimesTenOnProcessorFourIsLeaAndAdd) {
  backend_options.processor_model = 4;
  block(10);
  cmul_expand_block();
  EXPECT_EQ(lines(), (Lines{"mov\teax,dword ptr [0100h]", "lea\teax,dword ptr [eax+eax*04h]",
                            "add\teax,eax", "mov\tdword ptr [0104h],eax"}));
}

// An inc, dec, add or sub of a constant right after the product goes into
// its last add or lea as a displacement, unless the flags of that addition
// are read or the last step is neither.
TEST_F(ConstMultiply, FollowingConstantFoldsIntoTheLastStep) {
  struct Case {
    int32_t k;
    int16_t op; // I_INC, I_DEC, or I_ADD or I_SUB of `add`
    int32_t add;
    bool flags_read;
    Lines want;
  } cases[] = {
      {10,
       I_INC,
       0,
       false,
       {"lea\teax,dword ptr [eax+eax*04h]", "lea\teax,dword ptr [eax+eax+01h]"}},
      {9, I_DEC, 0, false, {"lea\teax,dword ptr [eax+eax*08h-01h]"}},
      {45,
       I_ADD,
       100,
       false,
       {"lea\teax,dword ptr [eax+eax*04h]", "lea\teax,dword ptr [eax+eax*08h+064h]"}},
      {2, I_ADD, -3, false, {"lea\teax,dword ptr [eax+eax-03h]"}},
      {9, I_SUB, 5, false, {"lea\teax,dword ptr [eax+eax*08h-05h]"}},
      // INT_MIN added is written as its subtraction
      {3, I_SUB, INT32_MIN, false, {"lea\teax,dword ptr [eax+eax*02h-080000000h]"}},
      // a shift last: nothing to fold into
      {8, I_INC, 0, false, {"shl\teax,03h", "inc\teax"}},
      // the flags of the addition are tested
      {9, I_INC, 0, true, {"lea\teax,dword ptr [eax+eax*08h]", "inc\teax"}},
  };
  backend_options.processor_model = 4;
  const uint32_t xs[] = {0, 1, 7, 0x80000000, 0xFFFFFFFF, 123456789};
  for (const Case &c : cases) {
    SetUp();
    backend_options.processor_model = 4;
    PseudoReg *r = reg(HW_EAX);
    rm(I_MOV, r, 0, 0x100);
    MachInsn *m = rr(I_IMUL, r, r);
    m->imm2 = c.k;
    m->flags_a |= MA_THREE_OPERAND;
    if (c.op == I_ADD || c.op == I_SUB)
      ri(c.op, r, c.add);
    else
      one(c.op, r);
    rm(I_MOV, r, 1, 0x104);
    if (c.flags_read)
      jump(I_JE, sym_new_label());
    cmul_expand_block();
    Lines got = lines();
    ASSERT_GE(got.size(), 2u) << c.k;
    Lines body(got.begin() + 1, got.end() - (c.flags_read ? 2 : 1));
    EXPECT_EQ(body, c.want) << c.k;
    uint32_t delta = c.op == I_INC   ? 1u
                     : c.op == I_DEC ? ~0u
                     : c.op == I_SUB ? 0u - static_cast<uint32_t>(c.add)
                                     : static_cast<uint32_t>(c.add);
    for (uint32_t x : xs)
      EXPECT_EQ(evaluate(x), x * static_cast<uint32_t>(c.k) + delta) << x << " * " << c.k;
    TearDown();
  }
}

// A symbol's address added after the product becomes the symbol part of
// the last lea.
TEST_F(ConstMultiply, FollowingSymbolAddressFoldsIntoTheLastLea) {
  backend_options.processor_model = 4;
  IlSymbol *table = sym_new_value_holder(5, 64);
  PseudoReg *r = reg(HW_EAX);
  rm(I_MOV, r, 0, 0x100);
  MachInsn *m = rr(I_IMUL, r, r);
  m->imm2 = 9;
  m->flags_a |= MA_THREE_OPERAND;
  mi_append_vreg_const(I_ADD, 8, table, r);
  rm(I_MOV, r, 1, 0x104);
  cmul_expand_block();
  ASSERT_EQ(lines().size(), 3u);
  MachInsn *lea = list_head->next;
  ASSERT_EQ(lea->op, I_LEA);
  EXPECT_EQ(lea->kind2, K_BASE_SCALED_SYM);
  EXPECT_EQ(lea->scale, 8);
  EXPECT_EQ(lea->mem->sym, table);
  EXPECT_EQ(lea->mem->disp, 8);
}

TEST_F(ConstMultiply, LargeOddPrimeUnderSmallCodeStaysImul) {
  backend_options.unit_opt_08000000 = true;
  block(1000003);
  cmul_expand_block();
  Lines got = lines();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].substr(0, 5), "imul\t");
}

TEST_F(ConstMultiply, SequencesComputeTheWrappedProduct) {
  const uint32_t xs[] = {0, 1, 7, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 123456789};
  std::vector<int32_t> ks;
  for (int32_t k = -1000; k <= 1000; ++k)
    ks.push_back(k);
  for (int32_t k : {INT32_MIN, INT32_MAX, 0x10001, -0x10001, 0x40000000, 0x12345679})
    ks.push_back(k);
  for (uint8_t model : {1, 2, 3, 4}) {
    for (int32_t k : ks) {
      SetUp();
      backend_options.processor_model = model;
      block(k);
      cmul_expand_block();
      ra_assign_block();
      for (uint32_t x : xs)
        ASSERT_EQ(evaluate(x), x * static_cast<uint32_t>(k))
            << x << " * " << k << " model " << int(model);
      TearDown();
    }
  }
}

// regcmul d, s: register assignment turns it into the sequence (on a copy
// of s when d is another register) or into imul d, s, k; the source keeps
// its value for a later use.
TEST_F(ConstMultiply, RegcmulWithTheSourceLiveElsewhere) {
  const uint32_t xs[] = {0, 1, 7, 0x80000000, 0xFFFFFFFF, 123456789};
  for (uint8_t level : {1, 2}) {
    for (int32_t k : {10, -8, 7, 45, 1000003, 3, -1, 0x40000000}) {
      SetUp();
      backend_options.opt_level = level;
      backend_options.processor_model = 4;
      PseudoReg *s = vreg_new(0);
      rm(I_MOV, s, 0, 0x100);
      PseudoReg *d = vreg_new(0);
      MachInsn *m = rr(static_cast<int16_t>(I_REGCMUL), d, s);
      m->imm2 = k;
      rm(I_MOV, d, 1, 0x104);
      rm(I_MOV, s, 1, 0x108); // s read again after the product
      ra_assign_block();
      int imuls = 0;
      for (MachInsn *x = list_head; x != nullptr; x = x == list_tail ? nullptr : x->next) {
        EXPECT_NE(x->op, I_REGCMUL);
        imuls += x->op == I_IMUL;
      }
      // At level 1 always imul d, s, k; above it the planned sequence (the
      // large prime has none).
      CmulPlan plan;
      bool sequence = level == 2 && cmul_plan(k, 4, false, plan);
      EXPECT_EQ(sequence, level == 2 && k != 1000003) << k;
      EXPECT_EQ(imuls, sequence ? 0 : 1) << k << " at level " << int(level);
      for (uint32_t x : xs) {
        std::map<int32_t, uint32_t> stores;
        evaluate(x, &stores);
        EXPECT_EQ(stores[0x104], x * static_cast<uint32_t>(k)) << x << " * " << k;
        EXPECT_EQ(stores[0x108], x) << "the source after " << x << " * " << k;
      }
      backend_options.opt_level = 1;
      TearDown();
    }
  }
}

} // namespace
