// The sequences after a floating compare, rewritten for the compare's
// operands exchanged, decide as before for every ordering of the two
// operands and for an unordered pair. A small interpreter runs the
// instructions after the compare on the flags or status word that the
// compare would leave.
#include "cgtest/support.h"

#include "machine/vreg.h"
#include "select/float_relation.h"
#include "select/insn.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Builds the instruction list for one relation, runs it for each ordering, has the rewriter
// exchange the operands, and runs it again with the ordering mirrored. The builder fills the
// global instruction list after a compare; the interpreter walks that same list from the compare
// onward. The fixture's fields tie the two together: the jump target, the result byte and the
// chosen form must be set before a run. A second rewrite must lead back to the first behaviour.
constexpr int16_t kFucom = 120;
constexpr int16_t kFnstswAx = 114;
constexpr int16_t kSahf = 215;
constexpr int16_t kSetbe = 226;
constexpr int16_t kSete = 227;
constexpr int16_t kSetne = 232;
constexpr int16_t kSetpo = 237;
constexpr int16_t kFucomi = I_FUCOMI;
constexpr int16_t kSetb = I_SETB;

// The values index kOrderName and the array of expected answers, so the order of both must match.
enum Order { kLess, kEqual, kGreater, kUnordered };
const char *const kOrderName[] = {"less", "equal", "greater", "unordered"};
Order mirror(Order o) { return o == kLess ? kGreater : o == kGreater ? kLess : o; }

// Relations 19, 20, 21 and 22 are >=, >, <= and <. Of the relations known here only 23, !=, holds
// for an unordered pair.
bool holds(int relation, Order o) {
  if (o == kUnordered)
    return relation == 23;
  switch (relation) {
  case 19:
    return o != kLess;
  case 20:
    return o == kGreater;
  case 21:
    return o != kGreater;
  default:
    return o == kLess;
  }
}

// kValue leaves 0 or 1 in the result byte, kTrue jumps when the relation holds and kFalse when it
// fails. The values also index the test's kForm names.
enum Form { kValue, kTrue, kFalse };

class FloatRelation : public ::testing::Test {
protected:
  // The first test calls this and TearDown itself for each combination, on top of the framework's
  // own calls, so both must bear being run repeatedly.
  void SetUp() override {
    cgtest::reset_all();
    mi_list_free();
    vreg_release_all();
  }
  void TearDown() override {
    mi_list_free();
    vreg_release_all();
  }

  IlSymbol *target_ = nullptr;
  PseudoReg *result_ = nullptr;
  PseudoReg *status_ = nullptr;

  static PseudoReg *byte_reg() {
    PseudoReg *r = vreg_new(0);
    r->flags |= VREG_BYTE_ONLY;
    return r;
  }
  static void set(int16_t op, PseudoReg *r) { mi_append_vreg(op, r)->size = 1; }
  // The label hangs on the memory operand, while a label instruction keeps it in ref1; the
  // interpreter pairs the two by comparing symbol pointers.
  static void jump(int16_t op, IlSymbol *l) { mi_append_mem(op, K_LABEL, l, 0, nullptr); }
  static void label(IlSymbol *l) { mi_append(I_LAB)->ref1 = l; }
  void status(int16_t op, int32_t value) {
    mi_append_vreg_const(op, value, nullptr, status_)->size = 4;
  }

  // The compare and the generator's sequence for the relation; the form of
  // a relation the generator writes only mirrored is the rewriter's.
  MachInsn *build(bool fucomi, int relation, Form form) {
    // The relation travels in the compare's imm, which the rewriter replaces with the mirrored
    // one.
    MachInsn *c = mi_append_vreg_vreg(fucomi ? kFucomi : kFucom, vreg_new(3), vreg_new(3));
    c->imm = relation;
    target_ = sym_new_block_label();
    result_ = byte_reg();
    if (fucomi)
      build_flags(relation, form);
    else
      build_status(relation, form);
    // Keeps the list going after the sequence, so that the sequence does not end at the list's
    // tail; the interpreter steps over it.
    mi_append(I_REGASGP); // a marker after the sequence
    return c;
  }
  void build_flags(int relation, Form form) {
    // True for the two relations that include equality, so for <= as well as >=.
    bool ge = relation == 19 || relation == 21;
    // An unordered compare sets CF, ZF and PF. The "above" conditions need CF clear and so already
    // fail then; a single instruction is enough for >= and >.
    if (relation == 19 || relation == 20) {
      if (form == kValue)
        set(ge ? I_SETAE : I_SETA, result_);
      else
        jump(form == kTrue ? (ge ? I_JAE : I_JA) : (ge ? I_JB : I_JBE), target_);
      return;
    }
    if (form == kValue) {
      // CF is also set when unordered, so setb or setbe alone would give 1. The second byte is 0
      // in that case and the and clears the result.
      PseudoReg *p = byte_reg();
      set(ge ? kSetbe : kSetb, result_);
      set(kSetpo, p);
      mi_append_vreg_vreg(I_AND, result_, p)->size = 1;
    } else if (form == kTrue) {
      // An unordered pair has to pass over the branch, since jb and jbe would both be taken with
      // CF set.
      IlSymbol *skip = sym_new_block_label();
      jump(I_JPE, skip);
      jump(ge ? I_JBE : I_JB, target_);
      label(skip);
    } else {
      // When unordered the relation fails, so the branch must be taken; ja and jae would not take
      // it with CF set.
      jump(I_JPE, target_);
      jump(ge ? I_JA : I_JAE, target_);
    }
  }
  void build_status(int relation, Form form) {
    // fnstsw writes ax, hence a register bound to eax. The instruction has no ordinary operand for
    // it, so the register sits in extra slot 1, where the interpreter looks it up.
    status_ = vreg_bind(nullptr, HW_EAX);
    mi_set_extra_vreg(mi_append(kFnstswAx), status_, 1);
    // sahf copies C0, C2 and C3 into CF, PF and ZF, so the jumps that follow are those used after
    // fucomi.
    if (relation == 21 && form != kValue) {
      mi_set_extra_vreg(mi_append(kSahf), status_, 1);
      if (form == kTrue) {
        IlSymbol *skip = sym_new_block_label();
        jump(I_JPE, skip);
        jump(I_JBE, target_);
        label(skip);
      } else {
        jump(I_JA, target_);
        jump(I_JPE, target_);
      }
      return;
    }
    switch (relation) {
    case 19:
      // Masks C0 and C2: greater (0) and equal (0x4000) give zero, less (0x100) and unordered
      // (0x4500) do not.
      status(I_TEST, 0x500);
      break;
    case 20:
      status(I_TEST, 0x4500);
      break;
    case 21:
      // Negation turns less, 0x100, into 0xFFFFFF00 and equal, 0x4000, into 0xFFFFC000, both with
      // bit 0x4000 set. Greater stays 0 and unordered, 0x4500, becomes 0xFFFFBB00, both with the
      // bit clear. A nonzero test therefore means <=.
      status(I_AND, 0x4500);
      mi_append_vreg(I_NEG, status_)->size = 4;
      status(I_TEST, 0x4000);
      break;
    default:
      // Comparing the whole masked word is needed because unordered, 0x4500, contains the C0 bit
      // of less as well.
      status(I_AND, 0x4500);
      status(I_CMP, 0x100);
      break;
    }
    // ZF set means the relation holds, except for <=, where it means the opposite. The branches of
    // <= returned above, so je and jne need no such exception.
    if (form == kValue)
      set(relation == 21 ? kSetne : kSete, result_);
    else
      jump(form == kTrue ? I_JE : I_JNE, target_);
  }

  // Runs the instructions after the compare: the value of the result byte,
  // or whether the jump to the target was taken.
  bool run(MachInsn *compare, Order o) {
    bool cf = o == kLess || o == kUnordered, zf = o == kEqual || o == kUnordered,
         pf = o == kUnordered;
    // fucom: C0 less, C3 equal, all three unordered; C1 and the top field
    // set besides.
    uint32_t sw = 0x3a00 | (cf ? 0x100u : 0) | (zf ? 0x4000u : 0) | (pf ? 0x400u : 0);
    std::map<PseudoReg *, uint32_t> regs;
    // Captures the flags by reference, so each condition sees what the latest sahf, test, cmp or
    // and left.
    auto cond = [&](int16_t op) {
      switch (op) {
      case I_JA:
      case I_SETA:
        return !cf && !zf;
      case I_JAE:
      case I_SETAE:
        return !cf;
      case I_JB:
      case I_SETB:
        return cf;
      case I_JBE:
      case kSetbe:
        return cf || zf;
      case I_JE:
      case kSete:
        return zf;
      case I_JNE:
      case kSetne:
        return !zf;
      case I_JPE:
        return pf;
      case kSetpo:
        return !pf;
      default:
        ADD_FAILURE() << "condition of " << op;
        return false;
      }
    };
    for (MachInsn *m = compare->next; m != nullptr; m = m == list_tail ? nullptr : m->next) {
      if (insn_is_jump(m->op)) {
        if (!cond(m->op))
          continue;
        // The target label is never put in the list; reaching a jump to it ends the run as taken.
        if (m->mem->sym == target_)
          return true;
        // Other labels are searched for from the jump to the tail only, so a jump backwards is
        // reported as a failure and cannot loop.
        MachInsn *l = m;
        while (l != nullptr && !(l->op == I_LAB && l->ref1 == m->mem->sym))
          l = l == list_tail ? nullptr : l->next;
        if (l == nullptr) {
          ADD_FAILURE() << "no label ahead";
          return false;
        }
        m = l;
        continue;
      }
      switch (m->op) {
      case kFnstswAx:
        regs[mi_extra_vreg(m, 1)] = sw;
        break;
      case kSahf: {
        uint32_t a = regs[mi_extra_vreg(m, 1)];
        // sahf takes the high byte of ax, so its bits 0, 2 and 6 are bits 8, 10 and 14 of the
        // status word.
        cf = a & 0x100;
        pf = a & 0x400;
        zf = a & 0x4000;
        break;
      }
      case I_TEST:
        zf = (regs[m->ref2] & static_cast<uint32_t>(m->imm)) == 0;
        break;
      case I_CMP:
        zf = regs[m->ref2] == static_cast<uint32_t>(m->imm);
        break;
      case I_NEG:
        regs[m->ref2] = 0u - regs[m->ref2];
        break;
      case I_AND:
        // An immediate operand marks the status mask, whose ZF is read later. The register form
        // joins two condition bytes into ref1, and its flags are not modelled.
        if (m->kind1 == K_IMM) {
          regs[m->ref2] &= static_cast<uint32_t>(m->imm);
          zf = regs[m->ref2] == 0;
        } else {
          regs[static_cast<PseudoReg *>(m->ref1)] &= regs[m->ref2];
        }
        break;
      case I_LAB:
      case I_REGASGP:
        break;
      default:
        if (m->op >= I_SETA && m->op <= kSetpo)
          regs[m->ref2] = cond(m->op) ? 1 : 0;
        else
          ADD_FAILURE() << "instruction " << m->op;
      }
    }
    // Getting here means that no jump to the target was taken, which is the answer for both branch
    // forms.
    return form_ == kValue ? (regs[result_] & 0xFF) != 0 : false;
  }

  // Every pseudo-register's use count matches the operands that name it.
  static void expect_counts_match() {
    // The rewriter adds and drops instructions; a register's use count has to follow, so the
    // operands are counted afresh from the list, extra slots included.
    std::map<PseudoReg *, int> n;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next) {
      if (m->kind1 == K_REG)
        ++n[static_cast<PseudoReg *>(m->ref1)];
      if (m->kind2 == K_REG)
        ++n[m->ref2];
      for (int s = 1; s <= 3 && m->extra != nullptr; ++s)
        if (PseudoReg *r = mi_extra_vreg(m, s))
          ++n[r];
    }
    for (auto [r, k] : n)
      EXPECT_EQ(r->uses, k) << "register " << r->number;
  }

  Form form_ = kValue;
};

TEST_F(FloatRelation, MirroredSequencesDecideAsBefore) {
  const char *const kForm[] = {"value", "branch if true", "branch if false"};
  for (bool fucomi : {true, false})
    for (int relation : {19, 20, 21, 22})
      for (Form form : {kValue, kTrue, kFalse}) {
        SetUp();
        form_ = form;
        std::string what = std::string(fucomi ? "fucomi " : "fucom ") + std::to_string(relation) +
                           " " + kForm[form];
        MachInsn *c = build(fucomi, relation, form);
        bool want[4];
        for (Order o : {kLess, kEqual, kGreater, kUnordered}) {
          // Kept from before the rewrite, as the reference for both later rounds. For > with
          // operands ordered less, this is false; the rewritten < run with greater must be false
          // too.
          want[o] = run(c, o);
          // The sequence as built says what C says (the branch-if-false
          // forms jump when the relation fails).
          EXPECT_EQ(want[o], form == kFalse ? !holds(relation, o) : holds(relation, o))
              << what << " " << kOrderName[o];
        }
        bool ok = fucomi ? cg_fix_float_relation_set(c) : cg_fix_float_relation_test(c);
        ASSERT_TRUE(ok) << what;
        EXPECT_EQ(c->imm, float_relation_mirrored(relation)) << what;
        expect_counts_match();
        // The operands exchanged: less becomes greater.
        for (Order o : {kLess, kEqual, kGreater, kUnordered})
          EXPECT_EQ(run(c, mirror(o)), want[o]) << what << " mirrored, " << kOrderName[o];
        // And back again.
        ASSERT_TRUE(fucomi ? cg_fix_float_relation_set(c) : cg_fix_float_relation_test(c)) << what;
        EXPECT_EQ(c->imm, relation) << what;
        expect_counts_match();
        for (Order o : {kLess, kEqual, kGreater, kUnordered})
          EXPECT_EQ(run(c, o), want[o]) << what << " twice, " << kOrderName[o];
        TearDown();
      }
}

// Markers in front of a jump stay next to it: the added jpe goes before them.
TEST_F(FloatRelation, ParityJumpGoesInFrontOfTheMarkers) {
  // A >= branch becomes the <= branch, which needs a parity jump, the branch itself and a label to
  // skip to.
  MachInsn *c = mi_append_vreg_vreg(I_FUCOMI, vreg_new(3), vreg_new(3));
  c->imm = 19;
  mi_append(I_REGASFP);
  mi_append(I_REGASGP);
  IlSymbol *t = sym_new_block_label();
  jump(I_JAE, t);
  ASSERT_TRUE(cg_fix_float_relation_set(c));
  std::string ops;
  for (MachInsn *m = c->next; m != nullptr; m = m == list_tail ? nullptr : m->next)
    ops += std::to_string(m->op) + " ";
  EXPECT_EQ(ops, std::to_string(I_JPE) + " " + std::to_string(I_REGASFP) + " " +
                     std::to_string(I_REGASGP) + " " + std::to_string(I_JBE) + " " +
                     std::to_string(I_LAB) + " ");
}

// Equality has no mirror; a sequence the generator does not write is left
// alone.
TEST_F(FloatRelation, UnknownSequencesAreLeftAlone) {
  // Zero is the answer for a relation without a mirror.
  EXPECT_EQ(float_relation_mirrored(18), 0);
  EXPECT_EQ(float_relation_mirrored(23), 0);
  EXPECT_EQ(float_relation_mirrored(0), 0);
  MachInsn *c = mi_append_vreg_vreg(I_FUCOMI, vreg_new(3), vreg_new(3));
  c->imm = 19;
  IlSymbol *t = sym_new_block_label();
  // Both jumps go to the same label, unlike any form of >= built above. A refusal must leave the
  // relation, the first instruction and the tail as they were.
  jump(I_JPE, t); // the maximum built-in's form
  jump(I_JB, t);
  MachInsn *last = list_tail;
  EXPECT_FALSE(cg_fix_float_relation_set(c));
  EXPECT_EQ(c->imm, 19);
  EXPECT_EQ(list_tail, last);
  EXPECT_EQ(c->next->op, I_JPE);
}

} // namespace
