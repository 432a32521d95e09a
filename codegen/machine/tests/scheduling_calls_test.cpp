// Scheduling around calls: a call is ordered by the registers it passes,
// returns and destroys (its callee's linkage), by the memory its alias list
// lets it reach, and before assignment by the live ranges that start after
// it.
#include "machine/scheduling.h"
#include "pass_fixture.h"

#include "opt/lists.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kCdecl = 16, kSaveAll = 19;

IlSymbol *routine(const char *name, uint8_t linkage) {
  return sym_find_or_add_external(name, static_cast<uint16_t>(std::strlen(name)), 11, linkage, 0,
                                  13);
}

// A list naming only the callee: the code generator's own run-time routines.
void own_list(MachInsn *call) {
  ListCell *cell = list_new_cell(call->mem->sym);
  cell->flags = ALIAS_WRITTEN;
  call->mem->alias = cell;
}

template <typename List> long at(const List &o, const MachInsn *m) {
  return std::find(o.begin(), o.end(), m) - o.begin();
}

class SchedulingCalls : public AssignedTest {
protected:
  static MachInsn *call(IlSymbol *callee) {
    MachInsn *m = mi_new(list_tail, I_CALL);
    m->kind2 = K_LABEL;
    m->mem = mi_new_mem_operand(callee, 0);
    m->size = 4;
    return m;
  }
  // imul hw, hw, 7: ten cycles on the Pentium.
  static MachInsn *product(uint8_t hw) {
    MachInsn *m = rr(I_IMUL, hw, hw);
    m->imm2 = 7;
    m->flags_a |= MA_THREE_OPERAND;
    return m;
  }
};

// A product after the call goes first when the call leaves its register
// alone: registers the callee's linkage keeps, every register under SaveAll,
// none through a pointer, and never a register the call passes.
TEST_F(SchedulingCalls, RegistersTheCallDestroysOrPassesKeepTheirSide) {
  struct Case {
    const char *what;
    uint8_t linkage; // 0: through a register
    uint8_t reg;
    bool argument; // passed in slot 3
    bool moves;
  } cases[] = {
      {"kept by __cdecl", kCdecl, HW_EBX, false, true},
      {"destroyed by __cdecl", kCdecl, HW_ECX, false, false},
      {"the result register", kCdecl, HW_EAX, false, false},
      {"kept by SaveAll", kSaveAll, HW_ECX, false, true},
      {"passed to SaveAll", kSaveAll, HW_ECX, true, false},
      {"through a pointer", 0, HW_EBX, false, false},
  };
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    MachInsn *m;
    if (c.linkage != 0) {
      m = call(routine(c.linkage == kCdecl ? "f" : "g", c.linkage));
    } else {
      m = mi_new_reg(list_tail, I_CALL, HW_EDX);
      m->size = 4;
    }
    mi_set_extra_vreg(m, in(HW_EAX), 1);
    if (c.argument)
      mi_set_extra_vreg(m, in(c.reg), 3);
    MachInsn *p = product(c.reg);
    product(c.reg);
    std::vector<MachInsn *> o = order();
    EXPECT_EQ(at(o, p) < at(o, m), c.moves) << c.what;
  }
}

// A load after a call moves ahead of it only when the call cannot reach its
// storage: a run-time routine of the code generator (its list names only
// itself), not a call without a list or with a list that does not tell what
// it touches, and never a load through esp (the call's own stack).
TEST_F(SchedulingCalls, LoadsPassOnlyCallsThatCannotReachThem) {
  struct Case {
    const char *what;
    int list; // 0 none, 1 the routine itself, 2 another symbol without alias sets
    bool through_esp;
    bool moves;
  } cases[] = {
      {"a routine of its own", 1, false, true},
      {"no alias list", 0, false, false},
      {"a list that tells nothing", 2, false, false},
      {"through esp", 1, true, false},
  };
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    MachInsn *m = call(routine("__LLMUL", kCdecl));
    if (c.list == 1)
      own_list(m);
    if (c.list == 2)
      m->mem->alias = list_new_cell(routine("h", kCdecl));
    MachInsn *ld = load(HW_EBX, 0x100);
    if (c.through_esp) {
      ld->kind2 = K_BASE_DISP;
      ld->hw2 = HW_ESP;
    }
    product(HW_EBX);
    store(HW_EBX, 0x104);
    std::vector<MachInsn *> o = order();
    EXPECT_EQ(at(o, ld) < at(o, m), c.moves) << c.what;
    EXPECT_LT(at(o, m), at(o, o.back())) << "the store stays after the call: " << c.what;
  }
}

// The profiling hook keeps every register and touches none of the
// program's storage: the store of a register parameter to its home slot
// goes ahead of the hook while the hook waits for its argument. A plain
// call of the same shape keeps the store after it.
TEST_F(SchedulingCalls, StoresPassTheProfilingHook) {
  for (bool hook : {true, false}) {
    TearDown();
    SetUp();
    MachInsn *arg = product(HW_EBX);
    MachInsn *m = call(hook ? routine("_ProfileHook32", kSaveAll) : routine("f", kCdecl));
    if (hook)
      own_list(m);
    mi_set_extra_vreg(m, in(HW_EBX), 3);
    IlSymbol *parm = sym_create(nullptr, 0, 5, 4, 2);
    MachInsn *home = mi_new_reg(list_tail, I_MOV, HW_ESI);
    home->dest = 1;
    home->kind2 = K_BASE_SYM;
    home->hw2 = HW_EBP;
    home->mem = mi_new_mem_operand(parm, 8);
    home->size = 4;
    std::vector<MachInsn *> o = order();
    EXPECT_LT(at(o, arg), at(o, m));
    EXPECT_EQ(at(o, home) < at(o, m), hook) << (hook ? "hook" : "plain call");
  }
}

// Before assignment: an instruction that starts a live range stays after
// a call before it, while work on a value already live may pass the call
// (t is loaded while the call still waits for its argument, whose load
// waits a cycle for its address, the cycle u could start in).
class SchedulingCallsBlock : public PassTest {};

TEST_F(SchedulingCallsBlock, LiveRangesStartAfterTheCall) {
  PseudoReg *t = load(0x100);
  PseudoReg *q = load(0x104);
  PseudoReg *arg = reg(HW_ECX);
  rb(I_MOV, arg, 0, q, 0);
  IlSymbol *g = routine("g", kSaveAll);
  MachInsn *m = mi_append_mem(I_CALL, K_LABEL, g, 0, nullptr);
  mi_set_extra_vreg(m, arg, 3);
  own_list(m);
  MachInsn *p = rr(I_IMUL, t, t);
  p->imm2 = 7;
  p->flags_a |= MA_THREE_OPERAND;
  PseudoReg *u = vreg_new(0);
  MachInsn *start = ri(I_MOV, u, 9);
  rr(I_ADD, u, t);
  store(0x104, u);
  sched_run_block();
  std::vector<MachInsn *> o;
  for (MachInsn *x = list_head; x != nullptr; x = x == list_tail ? nullptr : x->next)
    o.push_back(x);
  EXPECT_LT(at(o, p), at(o, m)) << "the product of t passed the call";
  EXPECT_LT(at(o, m), at(o, start)) << "u is started after the call";
}

// An x87 instruction stays on its side of a call, even of a routine that
// touches none of the program's storage: the call wants the x87 stack as
// its linkage leaves it.
TEST_F(SchedulingCalls, X87WorkStaysOnItsSide) {
  MachInsn *m = call(routine("g", kSaveAll));
  own_list(m);
  auto x87 = [](int16_t code, int32_t address) {
    MachInsn *f = mi_new(list_tail, code);
    f->kind2 = K_ABS;
    f->mem = mi_new_mem_operand(nullptr, address);
    f->size = 8;
    return f;
  };
  MachInsn *ld = x87(I_FLD, 0x100);
  x87(I_FMUL, 0x108);
  x87(I_FSTP, 0x110);
  std::vector<MachInsn *> o = order();
  EXPECT_LT(at(o, m), at(o, ld));
}

// cld stays on its side of a call (the callee may run string
// instructions), though the call starts the longer path.
TEST_F(SchedulingCallsBlock, DirectionFlagStaysOnItsSide) {
  MachInsn *cld = mi_append(14);
  MachInsn *m = mi_append_mem(I_CALL, K_LABEL, routine("g", kSaveAll), 0, nullptr);
  own_list(m);
  PseudoReg *r = reg(HW_EAX);
  mi_set_extra_vreg(m, r, 1);
  MachInsn *p = rr(I_IMUL, r, r);
  p->imm2 = 7;
  p->flags_a |= MA_THREE_OPERAND;
  store(0x100, r);
  sched_run_block();
  std::vector<MachInsn *> o;
  for (MachInsn *x = list_head; x != nullptr; x = x == list_tail ? nullptr : x->next)
    o.push_back(x);
  EXPECT_LT(at(o, cld), at(o, m));
}

} // namespace
