// Register assignment: blocks with more values live than registers, checked
// by running the assigned instructions in a small interpreter.
#include "block_machine.h"
#include "cgtest/support.h"

#include "driver/options.h"
#include "machine/flags.h"
#include "machine/register_assign.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

int count_insns() {
  int n = 0;
  for (MachInsn *m = list_head; m != nullptr; m = m->next) {
    ++n;
    if (m == list_tail)
      break;
  }
  return n;
}

class RegisterAssign : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    set_frame_services(nullptr);
    mi_list_free();
    vreg_release_all();
    ra_reset_procedure();
    ra_reset_stats();
  }
  void TearDown() override {
    mi_list_free();
    vreg_release_all();
  }

  PseudoReg *load(int32_t address) {
    PseudoReg *r = vreg_new(0);
    mi_append_reg_mem(I_MOV, r, 0, K_ABS, nullptr, address, nullptr);
    return r;
  }
  PseudoReg *constant(int32_t value) {
    PseudoReg *r = vreg_new(0);
    mi_append_vreg_const(I_MOV, value, nullptr, r);
    return r;
  }
  void store(int32_t address, PseudoReg *r) {
    mi_append_reg_mem(I_MOV, r, 1, K_ABS, nullptr, address, nullptr);
  }
  // Instructions that neither need nor keep a register for long.
  void filler(int count) {
    for (int i = 0; i < count; ++i)
      store(9000 + i, load(8000 + i));
  }
  int32_t run_block(Machine &m) {
    ra_assign_block();
    m.run();
    return m.memory[1000];
  }
};

// k values loaded, then summed: all are live when the last one loads.
TEST_F(RegisterAssign, ValuesBeyondTheRegistersAreStoredAndLoaded) {
  for (int k : {1, 2, 6, 7, 8, 10, 14, 20}) {
    SetUp();
    std::vector<PseudoReg *> v;
    for (int i = 0; i < k; ++i)
      v.push_back(load(100 + 4 * i));
    for (int i = 1; i < k; ++i)
      mi_append_vreg_vreg(i % 2 ? I_ADD : I_XOR, v[0], v[i]);
    store(1000, v[0]);
    int before = count_insns();
    Machine m;
    int32_t want = 0;
    for (int i = 0; i < k; ++i) {
      m.memory[100 + 4 * i] = 1000003 * (i + 1);
      want = i == 0  ? m.memory[100]
             : i % 2 ? want + m.memory[100 + 4 * i]
                     : want ^ m.memory[100 + 4 * i];
    }
    EXPECT_EQ(run_block(m), want) << k << " values";
    RaStats s = ra_stats();
    EXPECT_EQ(s.stores, k > 6 ? static_cast<uint32_t>(k - 6) : 0u) << k;
    EXPECT_EQ(s.loads, s.stores) << k;
    EXPECT_EQ(count_insns(), before + static_cast<int>(s.stores + s.loads)) << k;
    EXPECT_EQ(ra_used_registers() & (1u << (HW_EBP - 1)), 0u) << k;
    TearDown();
  }
}

// At level 3 ebp is the seventh register of a procedure whose frame base is
// no value of its own; with nested procedures or a dynamic allocation, or
// below level 3, the seventh value goes to memory.
TEST_F(RegisterAssign, SeventhValueTakesEbpAtLevelThree) {
  const struct {
    uint8_t level;
    uint32_t proc_flags;
    int k;
    uint32_t stores;
    bool ebp;
  } cases[] = {
      {3, 0, 7, 0, true},           {3, 0, 8, 1, true},           {3, 0, 6, 0, false},
      {2, 0, 7, 1, false},          {3, 0x00010000, 7, 1, false}, // nested procedures
      {3, 0x00800000, 7, 1, false},                               // dynamic allocation
  };
  for (const auto &c : cases) {
    SetUp();
    IlSymbol *proc = cgtest::declare_procedure("p", 31);
    ASSERT_NE(proc->proc(), nullptr);
    proc_set_flags(proc->proc(), c.proc_flags);
    sel_current_proc = proc;
    backend_options.opt_level = c.level;
    std::vector<PseudoReg *> v;
    for (int i = 0; i < c.k; ++i)
      v.push_back(load(100 + 4 * i));
    for (int i = 1; i < c.k; ++i)
      mi_append_vreg_vreg(I_ADD, v[0], v[i]);
    store(1000, v[0]);
    Machine m;
    int32_t want = 0;
    for (int i = 0; i < c.k; ++i) {
      m.memory[100 + 4 * i] = 7919 * (i + 3);
      want += m.memory[100 + 4 * i];
    }
    EXPECT_EQ(run_block(m), want) << int(c.level) << " " << c.k;
    EXPECT_EQ(ra_stats().stores, c.stores) << int(c.level) << " " << c.k << " " << c.proc_flags;
    EXPECT_EQ((ra_used_registers() & (1u << (HW_EBP - 1))) != 0, c.ebp)
        << int(c.level) << " " << c.k << " " << c.proc_flags;
    backend_options.opt_level = 1;
    sel_current_proc = nullptr;
    TearDown();
  }
}

// A known constant whose next use is more than 25 instructions away leaves
// its register before a value needed later, and is recreated; one needed
// within 25 stays, and the value needed last is stored.
TEST_F(RegisterAssign, FarConstantIsRecreated) {
  const struct {
    int gap; // instructions from the spill to the constant's next use
    uint32_t recreated, stores;
  } cases[] = {{26, 1, 0}, {27, 1, 0}, {40, 1, 0}, {25, 0, 1}, {24, 0, 1}, {10, 0, 1}};
  for (const auto &c : cases) {
    SetUp();
    PseudoReg *k = constant(777);
    PseudoReg *far = load(96);
    std::vector<PseudoReg *> v;
    for (int i = 0; i < 5; ++i)
      v.push_back(load(100 + 4 * i)); // the last one, at index 6, needs a register
    for (int i = 1; i < 5; ++i)
      mi_append_vreg_vreg(I_ADD, v[0], v[i]);
    filler((c.gap - 5) / 2);
    if ((c.gap - 5) % 2)
      load(7000); // defined, never used
    mi_append_vreg_vreg(I_ADD, v[0], k);
    mi_append_vreg_vreg(I_ADD, v[0], far);
    store(1000, v[0]);
    Machine m;
    int32_t want = 777 + (m.memory[96] = 3);
    for (int i = 0; i < 5; ++i)
      want += m.memory[100 + 4 * i] = 11 * (i + 1);
    EXPECT_EQ(run_block(m), want) << c.gap;
    EXPECT_EQ(ra_stats().recreated, c.recreated) << c.gap;
    EXPECT_EQ(ra_stats().stores, c.stores) << c.gap;
    TearDown();
  }
}

// Values live across a call leave eax, ecx and edx: into a free saved
// register, or into a frame slot when none is free.
TEST_F(RegisterAssign, ValuesLiveAcrossACallSurviveIt) {
  for (int k : {1, 3, 4, 6, 9}) {
    SetUp();
    std::vector<PseudoReg *> v;
    for (int i = 0; i < k; ++i)
      v.push_back(load(100 + 4 * i));
    mi_append_mem(I_CALL, K_LABEL, nullptr, 0, nullptr);
    for (int i = 1; i < k; ++i)
      mi_append_vreg_vreg(I_ADD, v[0], v[i]);
    store(1000, v[0]);
    Machine m;
    int32_t want = 0;
    for (int i = 0; i < k; ++i)
      want += m.memory[100 + 4 * i] = 5 * (i + 1);
    EXPECT_EQ(run_block(m), want) << k << " values";
    EXPECT_EQ(ra_stats().stores, k > 3 ? static_cast<uint32_t>(k - 3) : 0u) << k;
    TearDown();
  }
}

// A truth value is its register cleared, then a setcc of its low byte: when
// the value leaves its register between the two, the setcc still writes the
// cleared register, not a fresh one with garbage above the byte.
TEST_F(RegisterAssign, TruthValueKeepsItsClearedUpperBytes) {
  for (int k : {1, 5, 6, 7, 10}) {
    SetUp();
    PseudoReg *t = vreg_new(0);
    t->flags |= VREG_BYTE_ONLY;
    mi_append_vreg_vreg(I_XOR, t, t);
    std::vector<PseudoReg *> v;
    for (int i = 0; i < k; ++i)
      v.push_back(load(100 + 4 * i));
    for (int i = 1; i < k; ++i)
      mi_append_vreg_vreg(I_ADD, v[0], v[i]);
    mi_append_vreg(I_SETG, t)->size = 1;
    mi_append_vreg_vreg(I_ADD, v[0], t);
    store(1000, v[0]);
    Machine m;
    int32_t want = 1;
    for (int i = 0; i < k; ++i)
      want += m.memory[100 + 4 * i] = 1000 * (i + 1);
    EXPECT_EQ(run_block(m), want) << k << " values";
    EXPECT_EQ(ra_stats().stores, k >= 6 ? 1u + static_cast<uint32_t>(k - 6) : 0u) << k;
    TearDown();
  }
}

// A call's result, bound to eax, moves out of the way of a later call; where
// a return names it, it is back in eax, moved or loaded before the epilogue.
TEST_F(RegisterAssign, ResultMovedOutOfACallsWayReturnsInEax) {
  for (int k : {0, 2, 3, 8}) { // values live across the second call besides the result
    SetUp();
    std::vector<PseudoReg *> v;
    for (int i = 0; i < k; ++i)
      v.push_back(load(100 + 4 * i));
    PseudoReg *first = vreg_bind(nullptr, HW_EAX);
    mi_set_extra_vreg(mi_append_mem(I_CALL, K_LABEL, nullptr, 0, nullptr), first, 1);
    PseudoReg *second = vreg_bind(nullptr, HW_EAX);
    mi_set_extra_vreg(mi_append_mem(I_CALL, K_LABEL, nullptr, 0, nullptr), second, 1);
    for (int i = 0; i < k; ++i)
      mi_append_vreg_vreg(I_ADD, first, v[i]);
    mi_append_vreg_vreg(I_ADD, first, second);
    mi_append(I_BEGEPIL);
    mi_set_extra_vreg(mi_append(I_RET), first, 1);
    Machine m;
    m.call_results = {7000, 300};
    int32_t want = 7300;
    for (int i = 0; i < k; ++i)
      want += m.memory[100 + 4 * i] = 11 * (i + 1);
    ra_assign_block();
    m.run();
    EXPECT_EQ(m.returned, want) << k << " values";
    TearDown();
  }
}

// Flags after an instruction: read before written is live, per flag group.
TEST_F(RegisterAssign, FlagsDeadAfter) {
  auto reg_reg = [](int16_t op) {
    MachInsn *m = mi_append(op);
    m->kind1 = m->kind2 = K_REG;
    m->hw1 = HW_EAX;
    m->hw2 = HW_EBX;
  };
  const struct {
    const char *name;
    std::vector<int16_t> after; // instructions after the one asked about
    bool dead;
  } cases[] = {
      {"end of the list", {}, true},
      {"jl reads", {I_JL}, false},
      {"mov then jl", {I_MOV, I_JL}, false},
      {"add then jl", {I_ADD, I_JL}, true},
      {"cmp then setg", {I_CMP, I_SETG}, true},
      {"inc leaves CF for jb", {I_INC, I_JB}, false},
      {"inc then je", {I_INC, I_JE, I_JB}, false},
      {"inc then add then jb", {I_INC, I_ADD, I_JB}, true},
      {"call", {I_CALL, I_JL}, true},
      {"adc reads CF", {I_ADC}, false},
      {"shift by cl may leave the flags", {I_SHL_CL, I_JE}, false},
      {"shift by two writes them", {I_SHL, I_JE}, true},
      {"not leaves them", {I_NOT, I_JNE}, false},
  };
  for (const auto &c : cases) {
    mi_list_free();
    reg_reg(I_MOV);
    MachInsn *asked = list_tail;
    for (int16_t op : c.after)
      reg_reg(op);
    EXPECT_EQ(mi_flags_dead_after(asked), c.dead) << c.name;
    mi_list_free();
  }
}

// A known 0 recreated where the flags are dead is xor r, r; where a jump
// still reads them it is mov r, 0.
TEST_F(RegisterAssign, ZeroRecreatedWithXorOnlyWhereFlagsAreDead) {
  for (bool flags_live : {false, true}) {
    SetUp();
    PseudoReg *zero = constant(0);
    PseudoReg *far = load(96);
    std::vector<PseudoReg *> v;
    for (int i = 0; i < 5; ++i)
      v.push_back(load(100 + 4 * i));
    for (int i = 1; i < 5; ++i)
      mi_append_vreg_vreg(I_ADD, v[0], v[i]);
    filler(15);
    MachInsn *cmp = mi_append_vreg_vreg(I_CMP, v[0], far);
    store(1000, zero); // zero comes back here
    if (flags_live)
      mi_append(I_JL);
    else
      mi_append_vreg_vreg(I_ADD, v[0], far);
    store(1004, v[0]);
    ra_assign_block();
    MachInsn *before_store = cmp->next;
    ASSERT_NE(before_store, nullptr);
    EXPECT_EQ(ra_stats().recreated, 1u);
    if (flags_live) {
      EXPECT_EQ(before_store->op, I_MOV);
      EXPECT_EQ(before_store->kind1, K_IMM);
      EXPECT_EQ(before_store->imm, 0);
    } else {
      EXPECT_EQ(before_store->op, I_XOR);
      EXPECT_EQ(before_store->hw1, before_store->hw2);
    }
    TearDown();
  }
}

// A value stored or tested as a byte gets a register with a byte form (eax,
// ebx, ecx or edx), also when word values hold every register, and whether
// or not it was marked for one.
TEST_F(RegisterAssign, ByteValuesGetByteRegisters) {
  const struct {
    bool marked;
    bool test;
  } uses[] = {{true, false}, {false, false}, {false, true}};
  for (const auto &u : uses)
    for (int words : {0, 3, 5, 6}) {
      SetUp();
      std::vector<PseudoReg *> v;
      for (int i = 0; i < words; ++i)
        v.push_back(load(100 + 4 * i));
      PseudoReg *b = load(200);
      if (u.marked)
        b->flags |= VREG_BYTE_ONLY;
      MachInsn *use = u.test ? mi_append_vreg_vreg(I_TEST, b, b)
                             : mi_append_reg_mem(I_MOV, b, 1, K_ABS, nullptr, 1000, nullptr);
      use->size = 1;
      for (int i = 1; i < words; ++i)
        mi_append_vreg_vreg(I_ADD, v[0], v[i]);
      if (words > 0)
        store(1004, v[0]);
      ra_assign_block();
      std::string what = std::to_string(words) + " words, " + (u.marked ? "marked " : "") +
                         (u.test ? "test" : "store");
      EXPECT_TRUE(b->hw == HW_EAX || b->hw == HW_EBX || b->hw == HW_ECX || b->hw == HW_EDX)
          << what << ": " << int(b->hw);
      EXPECT_EQ(hw_class(use->hw1), 2) << what;
      if (u.test) {
        EXPECT_EQ(hw_class(use->hw2), 2) << what;
      }
      TearDown();
    }
}

// A copy into a register bound to the one its source already holds moves
// nothing and is dropped; a copy into another register stays.
TEST_F(RegisterAssign, MovesWithinOneRegisterAreDropped) {
  const struct {
    uint8_t source, target;
    int moves;
  } cases[] = {{HW_EAX, HW_EAX, 0}, {HW_ECX, HW_ECX, 0}, {HW_EAX, HW_EDX, 1}};
  for (const auto &c : cases) {
    SetUp();
    PseudoReg *v = vreg_bind(nullptr, c.source);
    mi_append_reg_mem(I_MOV, v, 0, K_ABS, nullptr, 100, nullptr);
    PseudoReg *w = vreg_bind(nullptr, c.target);
    mi_append_vreg_vreg(I_MOV, w, v);
    store(1000, w);
    Machine m;
    m.memory[100] = 4242;
    EXPECT_EQ(run_block(m), 4242) << int(c.source) << " to " << int(c.target);
    int moves = 0;
    for (MachInsn *i = list_head; i != nullptr; i = i == list_tail ? nullptr : i->next)
      moves += i->op == I_MOV && i->kind1 == K_REG && i->kind2 == K_REG;
    EXPECT_EQ(moves, c.moves) << int(c.source) << " to " << int(c.target);
    TearDown();
  }
}

// vreg_bind binds a register in place when nothing else is asked of it, and
// otherwise gives a new bound register that receives a copy.
TEST_F(RegisterAssign, BindInPlaceOrThroughACopy) {
  PseudoReg *fresh = vreg_bind(nullptr, HW_ECX);
  EXPECT_EQ(fresh->bound_reg, HW_ECX);
  EXPECT_EQ(fresh->pref_reg, HW_ECX);
  const struct {
    const char *name;
    uint8_t first; // an earlier binding, 0 none
    bool byte_only;
    uint8_t hw;
    bool copied;
  } cases[] = {
      {"free to ecx", 0, false, HW_ECX, false},
      {"free to esi", 0, false, HW_ESI, false},
      {"byte to edx", 0, true, HW_EDX, false},
      {"byte to esi", 0, true, HW_ESI, true},
      {"byte to edi", 0, true, HW_EDI, true},
      {"eax to eax again", HW_EAX, false, HW_EAX, false},
      {"eax to edx", HW_EAX, false, HW_EDX, true},
  };
  for (const auto &c : cases) {
    SetUp();
    PseudoReg *v = load(100);
    if (c.byte_only)
      v->flags |= VREG_BYTE_ONLY;
    if (c.first != 0) {
      ASSERT_EQ(vreg_bind(v, c.first), v) << c.name;
    }
    int before = count_insns();
    PseudoReg *w = vreg_bind(v, c.hw);
    EXPECT_EQ(w != v, c.copied) << c.name;
    EXPECT_EQ(w->bound_reg, c.hw) << c.name;
    EXPECT_EQ(count_insns(), before + (c.copied ? 1 : 0)) << c.name;
    EXPECT_EQ(v->bound_reg, c.first != 0 ? c.first : c.copied ? 0 : c.hw) << c.name;
    if (c.copied) {
      EXPECT_EQ(list_tail->op, I_MOV) << c.name;
      EXPECT_EQ(list_tail->ref1, w) << c.name;
      EXPECT_EQ(list_tail->ref2, v) << c.name;
    }
    store(1000, w);
    Machine m;
    m.memory[100] = 77;
    EXPECT_EQ(run_block(m), 77) << c.name;
    EXPECT_EQ(w->hw, c.hw) << c.name;
    TearDown();
  }
}

// A value's preferred register is taken when it is free, before the
// registers the usual order would give; a busy one leaves the usual order.
TEST_F(RegisterAssign, FreePreferredRegisterWins) {
  for (uint8_t pref : {HW_EAX, HW_EBX, HW_ECX, HW_EDX, HW_EDI, HW_ESI}) {
    for (bool busy : {false, true}) {
      SetUp();
      PseudoReg *other = busy ? vreg_bind(nullptr, pref) : nullptr;
      if (busy)
        mi_append_reg_mem(I_MOV, other, 0, K_ABS, nullptr, 200, nullptr);
      PseudoReg *v = vreg_new(0);
      v->pref_reg = pref;
      mi_append_reg_mem(I_MOV, v, 0, K_ABS, nullptr, 100, nullptr);
      if (busy)
        mi_append_vreg_vreg(I_ADD, v, other);
      store(1000, v);
      Machine m;
      m.memory[100] = 5;
      m.memory[200] = 6;
      EXPECT_EQ(run_block(m), busy ? 11 : 5) << int(pref);
      if (busy)
        EXPECT_NE(v->hw, pref) << int(pref);
      else
        EXPECT_EQ(v->hw, pref) << int(pref);
      TearDown();
    }
  }
}

} // namespace
