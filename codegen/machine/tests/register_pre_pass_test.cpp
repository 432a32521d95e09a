// The register pre-pass over blocks built by hand: its regdep and regspil
// notes, read back by the values they name, and constants folded when more
// values are live than registers exist.
#include "block_machine.h"
#include "pass_fixture.h"

#include "driver/options.h"
#include "machine/register_pre_pass.h"

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int16_t kRegdep = 286;
constexpr int16_t kRegspil = 290;

class PrePass : public PassTest {
protected:
  // Names the values a test follows, for the note lines.
  std::map<const PseudoReg *, std::string> names_;
  PseudoReg *named(PseudoReg *v, const char *name) {
    names_[v] = name;
    return v;
  }
  std::string name_of(const PseudoReg *v) const {
    auto it = names_.find(v);
    return it != names_.end() ? it->second : "?";
  }
  // The notes of the block, one line each: "regdep eax=a1 edx=e1" (the
  // values released with their registers), "regspil v ecx" (the value and
  // the register it prefers) or "regspil v / x y" (the value and its
  // candidates); other instructions by mnemonic.
  std::vector<std::string> notes() const {
    std::vector<std::string> out;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next) {
      std::string line = insn_table[m->op].mnemonic;
      if (m->op == kRegdep) {
        for (uint8_t r = HW_EAX; r <= HW_ESI; ++r)
          if (PseudoReg *v = mi_extra_vreg(m, r + 1))
            line += std::string(" ") + hw_name(r) + "=" + name_of(v);
      } else if (m->op == kRegspil) {
        line += " " + name_of(m->ref2);
        if (m->kind1 == K_REG)
          line += std::string(" ") + hw_name(m->hw1);
        else
          line += " /";
        for (int n = 1; n <= 16 && m->kind1 != K_REG; ++n)
          if (PseudoReg *v = mi_extra_vreg(m, n))
            line += " " + name_of(v);
      }
      out.push_back(line);
    }
    return out;
  }
  static MachInsn *division(PseudoReg *divisor, PseudoReg *a, PseudoReg *e) {
    MachInsn *m = one(I_DIV, divisor);
    mi_set_extra_vreg(m, a, 1);
    mi_set_extra_vreg(m, e, 2);
    return m;
  }
  static MachInsn *find(int16_t op, int nth) {
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
      if (m->op == op && nth-- == 0)
        return m;
    return nullptr;
  }
};

using Lines = std::vector<std::string>;

// Two unsigned divisions of distinct values: the second finds eax and edx
// owned by the first one's values, and the regdep before it lists them with
// the counter at which they were bound (the first division, instruction 4).
// Each value with a register preference also gets a regspil where its range
// closes.
TEST_F(PrePass, TwoDivsOfDistinctValuesGetARegdep) {
  PseudoReg *a1 = named(reg(HW_EAX), "a1"), *e1 = named(reg(HW_EDX), "e1");
  PseudoReg *a2 = named(reg(HW_EAX), "a2"), *e2 = named(reg(HW_EDX), "e2");
  PseudoReg *x = vreg_new(0), *y = vreg_new(0);
  rm(I_MOV, a1, 0, 100);
  rr(I_XOR, e1, e1);
  rm(I_MOV, x, 0, 104);
  division(x, a1, e1);
  rm(I_MOV, a1, 1, 200);
  rm(I_MOV, a2, 0, 108);
  rr(I_XOR, e2, e2);
  rm(I_MOV, y, 0, 112);
  division(y, a2, e2);
  rm(I_MOV, e2, 1, 204);
  ra_pre_pass();
  EXPECT_EQ(notes(), (Lines{"mov", "xor", "mov", "div", "regspil e1 edx", "mov", "regspil a1 eax",
                            "mov", "xor", "mov", "regdep eax=a1 edx=e1", "div", "regspil a2 eax",
                            "mov", "regspil e2 edx", "regdep eax=a2 edx=e2"}));
  MachInsn *d = find(kRegdep, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->extra->slots[HW_EAX + 7 - 1], 4u);
  EXPECT_EQ(d->extra->slots[HW_EDX + 7 - 1], 4u);
  // Given up at the regdep; Register Assign gives them back there.
  EXPECT_EQ(a1->pref_reg, 0);
  EXPECT_EQ(e1->pref_reg, 0);

  // The notes are consumed, and the divisions still divide what they did.
  backend_options.opt_level = 3;
  ra_assign_block();
  for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
    EXPECT_TRUE(m->op != kRegdep && m->op != kRegspil);
  EXPECT_EQ(a1->pref_reg, HW_EAX);
  EXPECT_EQ(e2->pref_reg, HW_EDX);
  backend_options.opt_level = 0;
}

// One division: nothing owned before it, so no regdep before it; the owners
// left at the end of the block go into a regdep after its last instruction.
TEST_F(PrePass, OwnersLeftAtTheEndGoIntoOneRegdep) {
  PseudoReg *a = named(reg(HW_EAX), "a"), *e = named(reg(HW_EDX), "e");
  PseudoReg *x = vreg_new(0);
  rm(I_MOV, a, 0, 100);
  rr(I_XOR, e, e);
  rm(I_MOV, x, 0, 104);
  division(x, a, e);
  rm(I_MOV, a, 1, 200);
  ra_pre_pass();
  EXPECT_EQ(notes(), (Lines{"mov", "xor", "mov", "div", "regspil e edx", "mov", "regspil a eax",
                            "regdep eax=a edx=e"}));
}

// A value with a register preference gets a regspil after the instruction
// where its live range closes; a value referenced once opens no range, and a
// range that opens and closes in one instruction leaves no note.
TEST_F(PrePass, RegspilAfterTheRangeOfAPreferringValueCloses) {
  struct Case {
    int references; // 1: the load only; 2: and a store; 3: and an add
    bool one_insn;  // xor v, v alone
    Lines expected;
  };
  const Case cases[] = {
      {1, false, {"mov", "mov", "mov"}},
      {2, false, {"mov", "mov", "mov", "regspil v ecx", "mov"}},
      {3, false, {"mov", "mov", "add", "mov", "regspil v ecx", "mov"}},
      {2, true, {"mov", "xor", "mov"}},
  };
  for (const Case &c : cases) {
    SetUp();
    names_.clear();
    PseudoReg *v = named(vreg_new(0), "v");
    v->pref_reg = HW_ECX;
    PseudoReg *w = vreg_new(0);
    rm(I_MOV, w, 0, 50);
    if (c.one_insn) {
      rr(I_XOR, v, v);
    } else {
      rm(I_MOV, v, 0, 100);
      if (c.references == 3)
        rr(I_ADD, v, w);
      if (c.references >= 2)
        rm(I_MOV, v, 1, 200);
    }
    rm(I_MOV, w, 1, 204);
    ra_pre_pass();
    EXPECT_EQ(notes(), c.expected) << c.references << " " << c.one_insn;
  }
}

// Seven values live at once and one of them the constant 5, used only by
// instructions that take an immediate: the constant is folded into them and
// its mov goes. With fewer values live it stays.
TEST_F(PrePass, KnownConstantFoldedUnderPressure) {
  for (int live : {7, 5}) {
    SetUp();
    PseudoReg *c = vreg_new(0);
    ri(I_MOV, c, 5);
    std::vector<PseudoReg *> v;
    for (int i = 0; i < live - 1; ++i) {
      v.push_back(vreg_new(0));
      rm(I_MOV, v.back(), 0, 100 + 4 * i);
    }
    for (PseudoReg *r : v)
      rr(I_ADD, r, c);
    rm(I_MOV, c, 1, 300); // mov [300], c: takes the immediate as well
    for (size_t i = 0; i < v.size(); ++i)
      rm(I_MOV, v[i], 1, 200 + 4 * static_cast<int>(i));
    Machine machine;
    for (int i = 0; i < live - 1; ++i)
      machine.memory[100 + 4 * i] = 1000 * (i + 1);
    ra_pre_pass();
    int movs_of_5 = 0, adds_of_5 = 0;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next) {
      movs_of_5 += m->op == I_MOV && m->kind1 == K_IMM && m->imm == 5 && m->kind2 == K_REG;
      adds_of_5 += m->op == I_ADD && m->kind1 == K_IMM && m->imm == 5;
    }
    bool folded = live == 7;
    EXPECT_EQ(movs_of_5, folded ? 0 : 1) << live;
    EXPECT_EQ(adds_of_5, folded ? live - 1 : 0) << live;
    ra_assign_block();
    machine.run();
    for (int i = 0; i < live - 1; ++i)
      EXPECT_EQ(machine.memory[200 + 4 * i], 1000 * (i + 1) + 5) << live << " " << i;
    EXPECT_EQ(machine.memory[300], 5) << live;
  }
}

// A constant that is also read where no immediate fits (an index) is not
// folded, and nothing changes.
TEST_F(PrePass, ConstantWithAReferenceThatTakesNoImmediateStays) {
  PseudoReg *c = vreg_new(0);
  ri(I_MOV, c, 8);
  std::vector<PseudoReg *> v;
  for (int i = 0; i < 6; ++i) {
    v.push_back(vreg_new(0));
    rm(I_MOV, v.back(), 0, 100 + 4 * i);
  }
  for (PseudoReg *r : v)
    rr(I_ADD, r, c);
  PseudoReg *x = vreg_new(0);
  mi_append_reg_mem(I_MOV, x, 0, K_BASE_INDEX_DISP, nullptr, 400, v[0], c);
  rm(I_MOV, x, 1, 204);
  MachInsn *first = list_head;
  ra_pre_pass();
  EXPECT_EQ(list_head, first);
  EXPECT_EQ(first->kind1, K_IMM);
  EXPECT_EQ(first->kind2, K_REG);
  for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
    EXPECT_FALSE(m->op == I_ADD && m->kind1 == K_IMM);
}

// A return whose value waits in another register: the second call's result
// owns eax, so a regdep stands between the epilogue's start and the return,
// and the value still moves into eax before the epilogue.
TEST_F(PrePass, ReturnValueMovedBeforeTheEpilogueBehindARegdep) {
  PseudoReg *first = vreg_bind(nullptr, HW_EAX);
  mi_set_extra_vreg(mi_append_mem(I_CALL, K_LABEL, nullptr, 0, nullptr), first, 1);
  PseudoReg *second = vreg_bind(nullptr, HW_EAX);
  mi_set_extra_vreg(mi_append_mem(I_CALL, K_LABEL, nullptr, 0, nullptr), second, 1);
  rm(I_MOV, second, 1, 200);
  mi_append(I_BEGEPIL);
  mi_set_extra_vreg(mi_append(I_RET), first, 1);
  Machine machine;
  machine.call_results = {7000, 300};
  backend_options.opt_level = 3;
  ra_assign_block();
  backend_options.opt_level = 0;
  machine.run();
  EXPECT_EQ(machine.returned, 7000);
  EXPECT_EQ(machine.memory[200], 300);
}

// A regspil between a compare and its jump hides nothing: the flags stay
// needed.
TEST_F(PrePass, RegspilWritesNoFlags) {
  PseudoReg *a = vreg_new(0), *b = vreg_new(0);
  rm(I_MOV, a, 0, 100);
  MachInsn *cmp = rr(I_CMP, a, b);
  MachInsn *note = mi_append(kRegspil);
  note->kind2 = K_REG;
  note->ref2 = a;
  jump(I_JE, sym_new_label());
  EXPECT_FALSE(mi_flags_dead_after(cmp));
  EXPECT_FALSE(mi_flags_dead_before(note));
  EXPECT_TRUE(mi_flags_dead_after(list_head));
}

} // namespace
