// Register assignment of blocks with jumps inside: every path into a label
// must find the values where the code after it reads them. The assigned
// block runs in the small interpreter, taking each jump and not.
#include "block_machine.h"
#include "pass_fixture.h"

#include "symbols/symbol.h"

#include <cstdint>
#include <vector>

namespace {

class RegisterAssignJoin : public PassTest {
protected:
  static IlSymbol *new_label() { return sym_new_block_label(); }
  // k values loaded from 300, 304, ... and summed into one stored at 500:
  // they need k registers at once.
  static void pressure(int k) {
    std::vector<PseudoReg *> w;
    for (int i = 0; i < k; ++i)
      w.push_back(load(300 + 4 * i));
    for (int i = 1; i < k; ++i)
      rr(I_ADD, w[0], w[i]);
    store(500, w[0]);
  }
  static void fill(Machine &run) {
    for (int i = 0; i < 8; ++i) {
      run.memory[104 + 4 * i] = 1000 << i;
      run.memory[300 + 4 * i] = 7 * (i + 1);
    }
  }
};

// Six values live across a forward jump; on the path that falls through,
// more values need registers and some of the six go to memory. After the
// label they are read where the jump left them too.
TEST_F(RegisterAssignJoin, ValuesStoredOnTheFallThroughPathOnly) {
  for (int extra : {1, 3, 6}) {
    for (int32_t x : {0, 1}) {
      SetUp();
      PseudoReg *vx = load(100);
      std::vector<PseudoReg *> v;
      for (int i = 0; i < 5; ++i)
        v.push_back(load(104 + 4 * i));
      ri(I_CMP, vx, 0);
      IlSymbol *l = new_label();
      jump(I_JE, l);
      pressure(extra);
      label(l);
      for (PseudoReg *r : v)
        rr(I_ADD, vx, r);
      store(1000, vx);
      ra_assign_block();
      Machine run;
      fill(run);
      run.memory[100] = x;
      run.run();
      int32_t want = x;
      for (int i = 0; i < 5; ++i)
        want += 1000 << i;
      EXPECT_EQ(run.memory[1000], want) << extra << " more values, x " << x;
      TearDown();
    }
  }
}

// A value bound to eax on the path that falls through moves the value in
// eax to another register there; after the join it is still found on the
// path of the jump, which left it in eax.
TEST_F(RegisterAssignJoin, ValueMovedAsideOnOnePath) {
  for (int32_t x : {0, 5}) {
    SetUp();
    PseudoReg *vx = load(100);
    PseudoReg *y = load(104);
    ri(I_CMP, y, 0);
    IlSymbol *l = new_label();
    jump(I_JNE, l);
    PseudoReg *e = load(300, vreg_bind(nullptr, HW_EAX));
    store(500, e);
    label(l);
    rr(I_ADD, vx, y);
    store(1000, vx);
    ra_assign_block();
    Machine run;
    run.memory[100] = 40;
    run.memory[104] = x;
    run.memory[300] = 9;
    run.run();
    EXPECT_EQ(run.memory[1000], 40 + x) << x;
    EXPECT_EQ(run.memory.count(500), x == 0 ? 1u : 0u) << x;
    TearDown();
  }
}

// A loop whose body needs more registers than are free: values live across
// it go to memory inside the body, yet every iteration finds them where the
// first did.
TEST_F(RegisterAssignJoin, LoopBodyUnderPressure) {
  for (int extra : {1, 2, 4}) {
    for (int32_t n : {1, 3}) {
      SetUp();
      PseudoReg *count = load(96);
      PseudoReg *acc = load(100);
      std::vector<PseudoReg *> v;
      for (int i = 0; i < 4; ++i)
        v.push_back(load(104 + 4 * i));
      IlSymbol *top = new_label();
      label(top);
      std::vector<PseudoReg *> w;
      for (int i = 0; i < extra; ++i)
        w.push_back(load(300 + 4 * i));
      for (PseudoReg *r : w)
        rr(I_ADD, acc, r);
      one(I_DEC, count);
      jump(I_JNE, top);
      mi_append_slots(I_REGASGP, {count, acc, v[0], v[1], v[2], v[3]});
      for (PseudoReg *r : v)
        rr(I_ADD, acc, r);
      store(1000, acc);
      ra_assign_block();
      Machine run;
      fill(run);
      run.memory[96] = n;
      run.memory[100] = 11;
      run.run();
      int32_t want = 11;
      for (int i = 0; i < extra; ++i)
        want += n * 7 * (i + 1);
      for (int i = 0; i < 4; ++i)
        want += 1000 << i;
      EXPECT_EQ(run.memory[1000], want) << extra << " values in the body, " << n << " times";
      TearDown();
    }
  }
}

// Two jumps to one label, the second after values moved: both arrive with
// the values where the first jump had them; a label after an unconditional
// jump takes the state of the jumps to it.
TEST_F(RegisterAssignJoin, SeveralJumpsToOneLabel) {
  for (int32_t a : {0, 1}) {
    for (int32_t b : {0, 1}) {
      SetUp();
      PseudoReg *p = load(100);
      PseudoReg *q = load(104);
      std::vector<PseudoReg *> v;
      for (int i = 0; i < 4; ++i)
        v.push_back(load(108 + 4 * i));
      IlSymbol *l = new_label();
      ri(I_CMP, p, 0);
      jump(I_JE, l);
      pressure(3);
      ri(I_CMP, q, 0);
      jump(I_JE, l);
      pressure(5);
      IlSymbol *end = new_label();
      jump(I_JMP, end);
      label(l);
      PseudoReg *e = load(304, vreg_bind(nullptr, HW_EAX));
      store(508, e);
      label(end);
      for (PseudoReg *r : v)
        rr(I_ADD, p, r);
      rr(I_ADD, p, q);
      store(1000, p);
      ra_assign_block();
      Machine run;
      for (int i = 0; i < 8; ++i)
        run.memory[300 + 4 * i] = i + 1;
      run.memory[100] = a;
      run.memory[104] = b;
      int32_t want = a + b;
      for (int i = 0; i < 4; ++i)
        want += run.memory[108 + 4 * i] = 100 << i;
      run.run();
      EXPECT_EQ(run.memory[1000], want) << a << " " << b;
      TearDown();
    }
  }
}

} // namespace

namespace {

class RegisterAssignDeadValues : public PassTest {};

// v, bound to ecx, is written again right after the label: on the path
// where w takes ecx, v is neither moved out of w's way nor brought back
// for the label.
TEST_F(RegisterAssignDeadValues, ValueWrittenAgainAfterTheLabelIsNotBroughtBack) {
  for (int32_t y : {0, 5}) {
    SetUp();
    PseudoReg *v = load(100, vreg_bind(nullptr, HW_ECX));
    PseudoReg *flag = load(104);
    store(600, v);
    ri(I_CMP, flag, 0);
    IlSymbol *l = sym_new_block_label();
    jump(I_JNE, l);
    PseudoReg *w = load(300, vreg_bind(nullptr, HW_ECX));
    store(500, w);
    label(l);
    load(200, v);
    store(1000, v);
    ra_assign_block();
    int copies = 0;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
      copies += m->op == I_MOV && m->kind1 == K_REG && m->kind2 == K_REG;
    EXPECT_EQ(copies, 0) << "v moved aside or back though it is written again";
    Machine run;
    run.memory[100] = 11;
    run.memory[104] = y;
    run.memory[200] = 22;
    run.memory[300] = 33;
    run.run();
    EXPECT_EQ(run.memory[1000], 22);
    EXPECT_EQ(run.memory[600], 11);
    TearDown();
  }
}

// v, live into the last label, is written again after the middle one: the
// jump there finds it dead, the path falling in drops it, and the value
// written after that label is the one the last label's paths agree on.
TEST_F(RegisterAssignDeadValues, ValueDroppedAtOneLabelIsWrittenAgainBeforeTheNext) {
  for (int32_t flag : {0, 1, 2}) {
    SetUp();
    PseudoReg *v = load(100);
    PseudoReg *f = load(104);
    ri(I_CMP, f, 0);
    IlSymbol *last = sym_new_block_label(), *middle = sym_new_block_label();
    jump(I_JE, last);
    ri(I_CMP, f, 1);
    jump(I_JE, middle);
    label(middle);
    load(200, v);
    label(last);
    store(1000, v);
    ra_assign_block();
    Machine run;
    run.memory[100] = 11;
    run.memory[104] = flag;
    run.memory[200] = 22;
    run.run();
    EXPECT_EQ(run.memory[1000], flag == 0 ? 11 : 22) << "flag " << flag;
    TearDown();
  }
}

} // namespace
