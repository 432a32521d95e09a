// Scheduling of named accesses without alias lists: the storage class and
// place of the items decide whether a load may pass a store.
#include "machine/scheduling.h"
#include "pass_fixture.h"

#include "opt/lists.h"

#include <algorithm>

namespace {

class SchedulingStorage : public AssignedTest {
protected:
  static IlSymbol *item(uint8_t storage_class, int32_t size, int32_t offset = 0) {
    IlSymbol *s = sym_create(nullptr, 0, 5, size, storage_class);
    s->offset = offset;
    return s;
  }
  static IlSymbol *member(IlSymbol *of, int32_t offset, int32_t size) {
    IlSymbol *s = item(of->storage_class, size, offset);
    s->flags |= SYM_MEMBER;
    s->parent = of;
    return s;
  }
  // mov [s + disp], eax (a static item) or mov [ebp + disp], eax naming s (a
  // frame item, its offset final).
  static MachInsn *access(IlSymbol *s, int32_t disp, uint8_t hw, uint8_t dest) {
    MachInsn *m = mi_new(list_tail, I_MOV);
    m->kind1 = K_REG;
    m->hw1 = hw;
    m->dest = dest;
    m->mem = mi_new_mem_operand(s, disp);
    if (s->storage_class == 1 || s->storage_class == 2) {
      m->kind2 = K_BASE_DISP;
      m->hw2 = HW_EBP;
      m->flags_b |= MB_FRAME_FINAL;
    } else {
      m->kind2 = K_ABS;
    }
    m->size = 4;
    return m;
  }
  // After a load into ebx, a product of it that wants to start early; then
  // whether the load went before `earlier`.
  static bool load_goes_first(const MachInsn *load, const MachInsn *earlier) {
    MachInsn *m = rr(I_IMUL, HW_EBX, HW_EBX);
    m->imm2 = 7;
    m->flags_a |= MA_THREE_OPERAND;
    store(HW_EBX, 0x108);
    std::vector<MachInsn *> o = order();
    auto at = [&](const MachInsn *x) { return std::find(o.begin(), o.end(), x) - o.begin(); };
    return at(load) < at(earlier);
  }
  // Stores to `to`, then loads `from`: whether the load went first.
  static bool load_passes_store(IlSymbol *to, int32_t to_disp, IlSymbol *from, int32_t from_disp) {
    MachInsn *st = access(to, to_disp, HW_EAX, 1);
    return load_goes_first(access(from, from_disp, HW_EBX, 0), st);
  }
};

TEST_F(SchedulingStorage, ItemsApartByClassAndPlace) {
  struct Case {
    const char *what;
    IlSymbol *(*to)(), *(*from)();
    int32_t to_disp, from_disp;
    bool passes;
  };
  static IlSymbol *a, *b, *automatic, *parameter, *record, *first, *second, *tail;
  auto fresh = [] {
    a = item(6, 4);
    b = item(6, 4);
    automatic = item(1, 4, -8);
    parameter = item(2, 4, 8);
    record = item(4, 12, 0x20);
    record->flags |= SYM_PLACED;
    first = member(record, 0, 4);
    second = member(record, 4, 8);
    tail = item(4, 4, 0x2C);
    tail->flags |= SYM_PLACED;
  };
  const Case cases[] = {
      {"an automatic and a static item", [] { return a; }, [] { return automatic; }, 0, -8, true},
      {"a parameter and a static item", [] { return parameter; }, [] { return b; }, 8, 0, true},
      {"two external items", [] { return a; }, [] { return b; }, 0, 0, true},
      {"an external item beyond its end", [] { return a; }, [] { return b; }, 4, 0, false},
      {"two members apart", [] { return first; }, [] { return second; }, 0, 4, true},
      {"a member and its structure's bytes", [] { return record; }, [] { return second; }, 4, 0,
       false},
      {"two placed items of a segment", [] { return record; }, [] { return tail; }, 8, 0, true},
      {"a placed item reaching the next", [] { return record; }, [] { return tail; }, 12, 0, false},
  };
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    fresh();
    EXPECT_EQ(load_passes_store(c.to(), c.to_disp, c.from(), c.from_disp), c.passes) << c.what;
  }
}

// Two volatile items keep their order; a based item (reached through its
// pointer) and a static item too.
TEST_F(SchedulingStorage, VolatileAndBasedItemsKeepTheirOrder) {
  for (int k = 0; k < 3; ++k) {
    TearDown();
    SetUp();
    IlSymbol *x = item(6, 4), *y = item(6, 4);
    if (k == 0)
      x->attributes |= 0x08000000, y->attributes |= 0x08000000;
    if (k == 1)
      y->base = item(6, 4);
    // One volatile item alone still moves.
    if (k == 2)
      x->attributes |= 0x08000000;
    EXPECT_EQ(load_passes_store(x, 0, y, 0), k == 2) << k;
  }
}

// A block move by string instructions reaches what its alias list names:
// a load through a register whose list names other storage passes it, one
// whose list meets it or that has none stays after it.
TEST_F(SchedulingStorage, StringMovesReachWhatTheirListsName) {
  struct Case {
    const char *what;
    bool move_list, load_list, same;
    bool passes;
  } cases[] = {
      {"lists apart", true, true, false, true},
      {"lists meet", true, true, true, false},
      {"the move without a list", false, true, false, false},
      {"the load without a list", true, false, false, false},
  };
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    IlSymbol *a = item(6, 64), *b = item(6, 64);
    MachInsn *move = mi_new(list_tail, I_MOVSD); // rep movsd
    move->prefix = 0x01;
    mi_set_extra_vreg(move, in(HW_ECX), 1);
    mi_set_extra_vreg(move, in(HW_EDI), 2);
    mi_set_extra_vreg(move, in(HW_ESI), 3);
    if (c.move_list) {
      move->mem = mi_new_mem_operand(nullptr, 0);
      move->mem->alias = list_new_cell(a);
    }
    MachInsn *ld = mi_new(list_tail, I_MOV); // mov ebx, [edx]
    ld->kind1 = K_REG;
    ld->hw1 = HW_EBX;
    ld->kind2 = K_BASE;
    ld->hw2 = HW_EDX;
    ld->mem = mi_new_mem_operand(nullptr, 0);
    if (c.load_list)
      ld->mem->alias = list_new_cell(c.same ? a : b);
    ld->size = 4;
    EXPECT_EQ(load_goes_first(ld, move), c.passes) << c.what;
  }
}

// A store through a register that a lea set to a frame item's address is
// judged at that address: a load of another frame item passes it, a load of
// the same bytes does not. The address is followed through a register copy,
// and not used once the lea's base register changed on the way.
TEST_F(SchedulingStorage, StoreThroughLeaJudgedAtItsAddress) {
  struct Case {
    const char *what;
    int32_t store_disp, load_disp;
    bool copy, base_changed;
    bool passes;
  } cases[] = {
      {"another frame item", 0, -4, false, false, true},
      {"the same bytes", 0, -8, false, false, false},
      {"beyond the lea's address", 4, -4, false, false, false},
      {"through a copy", 0, -4, true, false, true},
      {"the copy to the same bytes", 0, -8, true, false, false},
      {"the lea's base changed", 0, -4, false, true, false},
  };
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    IlSymbol *x = item(1, 4, -8), *y = item(1, 4, -4);
    MachInsn *lea = mi_new(list_tail, I_LEA); // lea eax, [ebp - 8]
    lea->kind1 = K_REG;
    lea->hw1 = HW_EAX;
    lea->kind2 = K_BASE_DISP;
    lea->hw2 = HW_EBP;
    lea->flags_b |= MB_FRAME_FINAL;
    lea->mem = mi_new_mem_operand(x, -8);
    uint8_t base = HW_EAX;
    if (c.copy) {
      rr(I_MOV, HW_EDX, HW_EAX);
      base = HW_EDX;
    }
    if (c.base_changed)
      ri(I_ADD, HW_EBP, 16);
    MachInsn *st = mi_new(list_tail, I_MOV); // mov [base + disp], ecx
    st->kind1 = K_REG;
    st->hw1 = HW_ECX;
    st->dest = 1;
    st->kind2 = c.store_disp != 0 ? K_BASE_DISP : K_BASE;
    st->hw2 = base;
    st->mem = mi_new_mem_operand(nullptr, c.store_disp);
    st->size = 4;
    EXPECT_EQ(load_goes_first(access(c.load_disp == -8 ? x : y, c.load_disp, HW_EBX, 0), st),
              c.passes)
        << c.what;
  }
}

} // namespace
