// Fix Instructions: copy sinking, stores folded into operations and
// addresses forwarded into their uses, judged by their listing lines.
#include "driver/options.h"
#include "machine/fix_instructions.h"
#include "pass_fixture.h"
#include "select/translate.h"

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Runs fix_instructions_block over hand-built blocks in which a copy, a load, a store, an address
// or a resize can be merged with its neighbours, next to variants where one changed detail forbids
// it. Results are read from the listing, or from instruction pointers kept while building, which
// also show where an instruction moved. The resize tests recount the operand positions of a
// register and compare them with its use counters, which a rewrite must keep in step. Cases in a
// loop call SetUp and TearDown themselves, so that each starts with a fresh block and default
// options.
class FixRules : public PassTest {
protected:
  // backend_options outlives a single test, so an option switched on for one case has to be
  // cleared here or it would change the use limits of the cases that follow.
  void TearDown() override {
    backend_options.unit_opt_08000000 = false;
    backend_options.unit_opt_00000080 = false;
    PassTest::TearDown();
  }
  // rfind with start position 0 can match only at the beginning of a line, so a mnemonic is
  // counted and the same text further along is not.
  static int count_prefix(const Lines &lines, const std::string &prefix) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(prefix, 0) == 0; }));
  }
  // The walk ends at list_tail, whatever its next pointer holds, and gives 0 for an empty block
  // because list_head is null then.
  static int block_length() {
    int n = 0;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
      ++n;
    return n;
  }
  static std::string joined(const Lines &lines) {
    std::string out;
    for (const std::string &l : lines)
      out += l + "\n";
    return out;
  }
};

TEST_F(FixRules, CopyWhoseDestinationIsReadOnceMoreGoes) {
  PseudoReg *s = reg(HW_EBX), *d = vreg_new(0), *x = reg(HW_EAX);
  rm(I_MOV, s, 0, 0x100);
  rm(I_MOV, x, 0, 0x104);
  rr(I_MOV, d, s);
  MachInsn *add = rr(I_ADD, x, d);
  rm(I_MOV, x, 1, 0x108);
  rm(I_MOV, s, 1, 0x10C);
  fix_instructions_block();
  EXPECT_EQ(block_length(), 5);
  EXPECT_EQ(add->ref2, s);
  // Both positions that named d are gone: the write in the removed copy and the read in the add,
  // which now takes s. A count left above 0 would claim a use that no instruction has.
  EXPECT_EQ(d->uses, 0);
  EXPECT_EQ(lines(),
            (Lines{"mov\tebx,dword ptr [0100h]", "mov\teax,dword ptr [0104h]", "add\teax,ebx",
                   "mov\tdword ptr [0108h],eax", "mov\tdword ptr [010ch],ebx"}));
}

TEST_F(FixRules, CopySinksBelowTheLastUseOfItsSource) {
  for (bool source_written : {false, true}) {
    SetUp();
    PseudoReg *s = reg(HW_EBX), *d = vreg_new(0), *x = reg(HW_EAX), *y = reg(HW_ECX);
    rm(I_MOV, s, 0, 0x100);
    MachInsn *copy = rr(I_MOV, d, s);
    // With s changed right after the copy, d is the one register that still holds the old value.
    // The copy must stay ahead of this add, and the loads must go on using d.
    if (source_written)
      ri(I_ADD, s, 1);
    MachInsn *first_use = rb(I_MOV, x, 0, d, 4);
    MachInsn *last_source_use = rm(I_MOV, s, 1, 0x108);
    rb(I_MOV, y, 0, d, 8);
    rm(I_MOV, x, 1, 0x10C);
    rm(I_MOV, y, 1, 0x110);
    rm(I_MOV, d, 1, 0x114);
    fix_instructions_block();
    if (source_written) {
      EXPECT_EQ(copy->next->next, first_use);
      EXPECT_EQ(first_use->ref2, d);
    } else {
      EXPECT_EQ(first_use->ref2, s);
      // The copy now stands right behind the last other read of s, and the load it passed reads s
      // in place of d. The two registers no longer hold values side by side: s ends where d
      // begins.
      EXPECT_EQ(copy->prev, last_source_use);
    }
    EXPECT_EQ(block_length(), source_written ? 9 : 8);
    TearDown();
  }
}

// Registers held across blocks are read by a marker before the jump that
// hands them on; a copy sunk behind the marker could take one of their
// registers, which no longer looks live there, on the jump's path.
TEST_F(FixRules, CopyStaysAheadOfTheMarkerThatHandsRegistersOn) {
  IlSymbol *top = sym_new_label();
  PseudoReg *held = reg(HW_EAX), *a = reg(HW_ESI), *d = vreg_new(0), *t = vreg_new(0),
            *y = vreg_new(0);
  label(top);
  MachInsn *arrival = mi_append(I_REGASGP);
  // This marker stands for the arrival at the loop top and defines the two held registers; the one
  // before the jump lacks the flag and lists the same two registers in the same slots.
  arrival->flags_c |= MC_DEFINES_SLOTS;
  mi_set_extra_vreg(arrival, held, 1);
  mi_set_extra_vreg(arrival, a, 2);
  MachInsn *copy = rr(I_MOV, d, a);
  rr(I_MOV, t, held);
  rr(I_SUB, t, d);
  rr(I_MOV, held, t);
  ri(I_CMP, t, 3);
  MachInsn *marker = mi_append(I_REGASGP);
  mi_set_extra_vreg(marker, held, 1);
  mi_set_extra_vreg(marker, a, 2);
  MachInsn *back = jump(I_JGE, top);
  rm(I_MOV, y, 0, 0x100);
  // d is read behind the jump, while the last reader of its source a is the marker. Sinking the
  // copy below the last use of a would therefore carry it past the marker, which is the move this
  // test forbids.
  rr(I_SUB, y, d);
  rm(I_MOV, y, 1, 0x104);
  fix_instructions_block();
  bool copy_ahead = false;
  for (MachInsn *m = list_head; m != marker; m = m->next)
    copy_ahead |= m == copy;
  EXPECT_TRUE(copy_ahead);
  Lines out = lines();
  // Nothing may slip in between marker and jump, whichever instruction it is.
  EXPECT_EQ(marker->next, back) << joined(out);
  // The last write of eax before the jump, the held register's value, is
  // ahead of the marker.
  bool passed_marker = false;
  // The walk goes backwards from the jump and stops at the first write of eax it meets. The marker
  // test comes first in each step, so passed_marker is already true if the marker lies between
  // that write and the jump. dest tells which operand is written: 0 the first, 1 the second.
  for (MachInsn *m = back->prev; m != nullptr; m = m == list_head ? nullptr : m->prev) {
    passed_marker |= m == marker;
    bool writes = (insn_table[m->op].flags & 0x100000) != 0;
    if (writes && ((m->kind1 == K_REG && m->dest == 0 && m->hw1 == HW_EAX) ||
                   (m->kind2 == K_REG && m->dest == 1 && m->hw2 == HW_EAX))) {
      EXPECT_TRUE(passed_marker) << joined(out);
      break;
    }
  }
}

// mov r, [m]; op r, x; mov [m], r and its mirror forms.
TEST_F(FixRules, OperationsStoredBackWorkInMemory) {
  struct Case {
    const char *name;
    int shape;
    Lines expected;
  } cases[] = {
      {"load, add constant, store", 0, {"add\tdword ptr [0100h],05h"}},
      {"load, add register, store",
       1,
       {"mov\teax,dword ptr [0200h]", "add\tdword ptr [0100h],eax"}},
      {"copy, commutative add of memory, store",
       2,
       {"mov\teax,dword ptr [0200h]", "add\tdword ptr [0100h],eax"}},
      {"copy, subtract memory, store",
       3,
       {"mov\teax,dword ptr [0200h]", "sub\teax,dword ptr [0100h]", "mov\tdword ptr [0100h],eax"}},
      {"load, add other memory, store",
       4,
       {"mov\teax,dword ptr [0204h]", "add\tdword ptr [0100h],eax"}},
      {"gs override on the store",
       5,
       {"mov\teax,dword ptr [0100h]", "add\teax,05h", "mov\tGS:dword ptr [0100h],eax"}},
  };
  for (const Case &c : cases) {
    SetUp();
    PseudoReg *r = reg(HW_EAX), *x = reg(HW_ECX);
    if (c.shape == 1 || c.shape == 2 || c.shape == 3)
      rm(I_MOV, x, 0, 0x200);
    switch (c.shape) {
    case 0:
    case 5:
      rm(I_MOV, r, 0, 0x100);
      ri(I_ADD, r, 5);
      break;
    case 1:
      rm(I_MOV, r, 0, 0x100);
      rr(I_ADD, r, x);
      break;
    case 2:
    // Here memory is the right-hand operand, so only a commutative operation can be turned round
    // to work in memory. With r = 10 and [0100h] = 3 the block stores 10 - 3 = 7, whereas a sub on
    // the memory operand would leave 3 - 10 = -7.
    case 3:
      rr(I_MOV, r, x);
      rm(c.shape == 2 ? I_ADD : I_SUB, r, 0, 0x100);
      break;
    case 4:
      rm(I_MOV, r, 0, 0x100);
      // x86 has no add with two memory operands. The value at 0204h therefore goes into eax first,
      // and the place that is stored to becomes the destination.
      rm(I_ADD, r, 0, 0x204);
      break;
    }
    MachInsn *store = rm(I_MOV, r, 1, 0x100);
    // The load has no override, so the equal displacements name places in different segments and
    // the three instructions must not become one.
    if (c.shape == 5)
      store->segment = 0x80;
    fix_instructions_block();
    EXPECT_EQ(lines(), c.expected) << c.name;
    TearDown();
  }
}

TEST_F(FixRules, StoreFoldingKeepsWhatTheOperationRead) {
  struct Case {
    const char *name;
    int between; // 0 nothing, 1 the copied register changes before the operation,
                 // 2 the memory is read between operation and store,
                 // 3 the memory is written between load and operation
    Lines expected;
  } cases[] = {
      {"nothing between",
       0,
       {"mov\tecx,dword ptr [0200h]", "add\tdword ptr [0100h],ecx", "mov\tdword ptr [020ch],ecx"}},
      // The copy stays and the operation works on it in memory.
      {"source register changes",
       1,
       {"mov\tecx,dword ptr [0200h]", "mov\teax,ecx", "mov\tecx,dword ptr [0204h]",
        "add\tdword ptr [0100h],eax", "mov\tdword ptr [020ch],ecx"}},
      {"memory read before the store",
       2,
       {"mov\tecx,dword ptr [0200h]", "mov\teax,ecx", "add\teax,dword ptr [0100h]",
        "mov\tedx,dword ptr [0100h]", "mov\tdword ptr [0100h],eax", "mov\tdword ptr [0208h],edx",
        "mov\tdword ptr [020ch],ecx"}},
      {"memory written before the operation",
       3,
       {"mov\tecx,dword ptr [0200h]", "mov\teax,dword ptr [0100h]", "mov\tdword ptr [0100h],ecx",
        "add\teax,ecx", "mov\tdword ptr [0100h],eax", "mov\tdword ptr [020ch],ecx"}}};
  for (const Case &c : cases) {
    SetUp();
    PseudoReg *r = reg(HW_EAX), *x = reg(HW_ECX), *y = reg(HW_EDX);
    rm(I_MOV, x, 0, 0x200);
    if (c.between == 3) {
      rm(I_MOV, r, 0, 0x100);
      // The store changes memory after r was loaded from it. With 5 in memory and x = 2 the sum is
      // 5 + 2 = 7; an add on memory after this store would give 2 + 2 = 4.
      rm(I_MOV, x, 1, 0x100);
      rr(I_ADD, r, x);
    } else {
      rr(I_MOV, r, x);
      // r keeps the old x while ecx receives a new value. The add may still work in memory, but it
      // has to take eax, so the copy cannot go.
      if (c.between == 1)
        rm(I_MOV, x, 0, 0x204);
      rm(I_ADD, r, 0, 0x100);
    }
    // y must receive the value from before the sum. An add to memory in the place of the register
    // add would have changed it already.
    if (c.between == 2)
      rm(I_MOV, y, 0, 0x100);
    rm(I_MOV, r, 1, 0x100);
    if (c.between == 2)
      rm(I_MOV, y, 1, 0x208);
    // This last read of x keeps ecx occupied to the end, so the expected lines also show that
    // folding leaves its value intact.
    rm(I_MOV, x, 1, 0x20C);
    fix_instructions_block();
    EXPECT_EQ(lines(), c.expected) << c.name;
    TearDown();
  }
}

TEST_F(FixRules, OperationOnALiveRegisterThenStoreWorksInMemory) {
  for (bool plain_load : {false, true}) {
    SetUp();
    PseudoReg *r = reg(HW_EAX);
    rm(I_MOV, r, 0, 0x200);
    rm(I_MOV, r, 1, 0x204);
    // r already holds a value here and no copy precedes the operation. As nobody reads r after the
    // store, the sum is needed in memory alone. With the plain load the store puts back what was
    // just read, so both instructions go and two lines remain.
    rm(plain_load ? I_MOV : I_ADD, r, 0, 0x100);
    rm(I_MOV, r, 1, 0x100);
    fix_instructions_block();
    Lines want{"mov\teax,dword ptr [0200h]", "mov\tdword ptr [0204h],eax"};
    if (!plain_load)
      want.push_back("add\tdword ptr [0100h],eax");
    EXPECT_EQ(lines(), want) << plain_load;
    TearDown();
  }
}

// lea r, [b + 16] and n stores through r + 4 i.
TEST_F(FixRules, AddressesForwardWithinTheUseLimit) {
  // Each pair of cases sits on both sides of a limit: nine uses are forwarded and ten are not,
  // while under the small code option three are and four are not. Changing either limit in the
  // pass needs new numbers here.
  struct Case {
    int uses;
    bool small_code;
    bool forwarded;
  } cases[] = {{9, false, true}, {10, false, false}, {3, true, true}, {4, true, false}};
  for (const Case &c : cases) {
    SetUp();
    backend_options.unit_opt_08000000 = c.small_code;
    PseudoReg *b = reg(HW_EBX), *v = reg(HW_ECX), *r = vreg_new(0);
    rm(I_MOV, b, 0, 0x100);
    rm(I_MOV, v, 0, 0x104);
    rb(I_LEA, r, 0, b, 16);
    for (int i = 0; i < c.uses; ++i)
      rb(I_MOV, v, 1, r, 4 * i);
    rm(I_MOV, b, 1, 0x108);
    fix_instructions_block();
    Lines got = lines();
    EXPECT_EQ(count_prefix(got, "lea\t"), c.forwarded ? 0 : 1) << c.uses << joined(got);
    if (c.forwarded) {
      ASSERT_GE(got.size(), 4u);
      EXPECT_EQ(got[3], "mov\t[ebx+014h],ecx") << c.uses;
    }
    TearDown();
  }
}

TEST_F(FixRules, ScaledIndexTakesTheScaledDisplacement) {
  PseudoReg *b = reg(HW_EBX), *x = reg(HW_ESI), *v = reg(HW_ECX), *r = vreg_new(0);
  rm(I_MOV, b, 0, 0x100);
  rm(I_MOV, x, 0, 0x104);
  rb(I_LEA, r, 0, b, 8);
  // r is the index here, so its displacement is scaled along with it: x + (b + 8) * 4 + 4 = x + b
  // * 4 + 36, and 36 is 024h. Adding the 8 unscaled would give 12 and the wrong address.
  MachInsn *use = mi_append_reg_mem(I_MOV, v, 0, K_BASE_SCALED_DISP, nullptr, 4, x, r, 4);
  use->size = 4;
  rm(I_MOV, v, 1, 0x108);
  rm(I_MOV, b, 1, 0x10C);
  rm(I_MOV, x, 1, 0x110);
  fix_instructions_block();
  Lines got = lines();
  ASSERT_EQ(got.size(), 6u) << joined(got);
  EXPECT_EQ(got[2], "mov\tecx,dword ptr [esi+ebx*04h+024h]");
}

TEST_F(FixRules, AddressIsKeptWhenItsBaseChangesBeforeAUse) {
  PseudoReg *b = reg(HW_EBX), *v = reg(HW_ECX), *r = vreg_new(0);
  rm(I_MOV, b, 0, 0x100);
  rm(I_MOV, v, 0, 0x104);
  rb(I_LEA, r, 0, b, 16);
  rb(I_MOV, v, 1, r, 0);
  // The second store means the old b + 20. Written as [ebx+014h] after this add it would land four
  // bytes too high, so r has to keep the address that was computed before the change.
  ri(I_ADD, b, 4);
  rb(I_MOV, v, 1, r, 4);
  rm(I_MOV, b, 1, 0x108);
  fix_instructions_block();
  EXPECT_EQ(count_prefix(lines(), "lea\t"), 1);
}

// Frame items are named by their symbol until layout adds their offsets:
// two items at one displacement are two places.
TEST_F(FixRules, DifferentFrameItemsAtOneDisplacementAreDifferentPlaces) {
  for (bool same_item : {false, true}) {
    SetUp();
    PseudoReg *fb = cg_frame_base(), *x = reg(HW_EAX), *r = reg(HW_ECX);
    // Fresh label symbols serve as the frame items, since the test needs no more than symbols that
    // are equal or different. Frame base and displacement 0 are the same in both accesses, which
    // leaves the symbol as the sole difference.
    IlSymbol *a = sym_new_label(), *b = same_item ? a : sym_new_label();
    rm(I_MOV, x, 0, 0x100);
    mi_append_reg_mem(I_CMP, x, 0, K_BASE_DISP, a, 0, fb)->size = 4;
    jump(I_JE, sym_new_label());
    mi_append_reg_mem(I_CMP, x, 0, K_BASE_DISP, b, 0, fb)->size = 4;
    jump(I_JL, sym_new_label());
    rm(I_MOV, r, 0, 0x200);
    rm(I_MOV, r, 1, 0x204);
    mi_append_reg_mem(I_MOV, r, 0, K_BASE_DISP, a, 0, fb)->size = 4;
    mi_append_reg_mem(I_MOV, r, 1, K_BASE_DISP, b, 0, fb)->size = 4;
    rm(I_MOV, x, 1, 0x104);
    fix_instructions_block();
    int compares = 0, moves = 0;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next) {
      compares += m->op == I_CMP;
      moves += m->op == I_MOV;
    }
    // The same item: the second compare repeats the first, the store puts
    // back what was loaded.
    EXPECT_EQ(compares, same_item ? 1 : 2) << same_item;
    // Six moves are built. With one item the load from a and the store to b cancel out, which
    // leaves four; with two items that pair copies one item to the other and must stay.
    EXPECT_EQ(moves, same_item ? 4 : 6) << same_item;
    TearDown();
  }
}

// An address on the frame base keeps its item's name in the uses (layout adds
// the item's offset through it); a use naming another item keeps the lea.
TEST_F(FixRules, FrameItemAddressesKeepTheItemName) {
  for (bool other_name : {false, true}) {
    SetUp();
    PseudoReg *fb = cg_frame_base(), *v = reg(HW_ECX), *r = vreg_new(0);
    IlSymbol *item = sym_new_label(), *other = sym_new_label();
    rm(I_MOV, v, 0, 0x100);
    mi_append_reg_mem(I_LEA, r, 0, K_BASE_DISP, item, 8, fb)->size = 4;
    MachInsn *u1 = rb(I_MOV, v, 1, r, 4);
    // In the second round this operand already carries a symbol of its own. One operand has room
    // for one symbol, so it cannot take the item's name from the lea too, and a single use that
    // refuses keeps the lea.
    MachInsn *u2 = mi_append_reg_mem(I_MOV, v, 1, K_BASE, other_name ? other : nullptr, 0, r);
    u2->size = 4;
    fix_instructions_block();
    int leas = 0;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
      leas += m->op == I_LEA;
    EXPECT_EQ(leas, other_name ? 1 : 0);
    if (!other_name) {
      for (MachInsn *u : {u1, u2}) {
        EXPECT_EQ(u->ref2, fb);
        EXPECT_EQ(u->mem->sym, item);
        EXPECT_EQ(u->kind2, K_BASE_DISP);
      }
      // The lea's 8 is added to each use: 8 + 4 = 12 for the first and 8 + 0 = 8 for the second.
      // The second was built as K_BASE, so its operand kind has to change to make room for the
      // displacement.
      EXPECT_EQ(u1->mem->disp, 12);
      EXPECT_EQ(u2->mem->disp, 8);
    }
    TearDown();
  }
}

// Resizes (regrsz d, s; the code in the displacement: the class the value
// comes from in the low two bits, 0x08 sign-extending).
constexpr int16_t kResize = 289;

// No memory is accessed: the address operand only carries the source register, in the base
// position, and the code. That is why positions() finds the source through the base attribute.
MachInsn *resize(PseudoReg *d, PseudoReg *s, int32_t code) {
  return mi_append_reg_mem(kResize, d, 0, K_BASE_DISP, nullptr, code, s);
}

// Meant for classes 0 to 2. Any other class, such as the x87 class 3, would come out as 1 byte.
uint8_t class_bytes(uint8_t cls) { return cls == 0 ? 4 : cls == 1 ? 2 : 1; }

// Compares pointers and does not look into insn, so it can be asked about an instruction that the
// pass has taken out.
bool in_block(const MachInsn *insn) {
  for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
    if (m == insn)
      return true;
  return false;
}

// Operand positions that name r in the block, as the use counters count them.
int positions(const PseudoReg *r) {
  // One instruction can add more than one: regrsz d, d names d as the result and as the base, and
  // counts twice.
  int n = 0;
  for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next) {
    n += m->kind1 == K_REG && m->ref1 == r;
    n += (operand_kind_attr[m->kind2] & KA_BASE) && m->ref2 == r;
    n += (operand_kind_attr[m->kind2] & KA_INDEX) && m->index == r;
  }
  return n;
}

// mov d, [m]; regrsz d, d widening: the load itself extends.
TEST_F(FixRules, WideningResizeAfterALoadBecomesAnExtendingLoad) {
  enum Load { kPlain, kBasedOnD, kAddNotMov };
  struct Case {
    const char *name;
    int32_t code;
    uint8_t d_class;
    // The later resize's code tells which class it takes the value from, and so how wide the first
    // one has to make it. Code 0x01 asks for a word, so a byte load extends even though d is of
    // the byte class; code 0x02 asks for a byte, so there is nothing to extend.
    int32_t next_code; // a later resize of d, -1 none
    bool read_before;  // d read before the load
    Load load;
    int16_t want_op; // 0: nothing changes
    uint8_t want_size;
  } cases[] = {
      {"signed byte", 0x0a, 0, -1, false, kPlain, I_MOVSX, 1},
      {"unsigned byte", 0x02, 0, -1, false, kPlain, I_MOVZX, 1},
      {"signed word", 0x09, 0, -1, false, kPlain, I_MOVSX, 2},
      {"unsigned word", 0x01, 0, -1, false, kPlain, I_MOVZX, 2},
      {"byte to word", 0x0a, 1, -1, false, kPlain, I_MOVSX, 1},
      {"target from next resize", 0x02, 2, 0x01, false, kPlain, I_MOVZX, 1},
      {"next resize keeps the size", 0x02, 0, 0x02, false, kPlain, 0, 0},
      {"narrowing", 0x00, 2, -1, false, kPlain, 0, 0},
      {"same size", 0x01, 1, -1, false, kPlain, 0, 0},
      {"read before the load", 0x0a, 0, -1, true, kPlain, 0, 0},
      {"load based on d", 0x0a, 0, -1, false, kBasedOnD, 0, 0},
      {"not a load", 0x0a, 0, -1, false, kAddNotMov, 0, 0},
  };
  for (const Case &c : cases) {
    SetUp();
    PseudoReg *d = vreg_new(c.d_class);
    // The load is made as wide as the class in the code's low bits: 0x0a has bit 2 set and gives 1
    // byte, 0x09 has bit 1 set and gives 2, 0x00 gives 4.
    uint8_t load_size = c.code & 2 ? 1 : (c.code & 1 ? 2 : 4);
    if (c.read_before)
      rm(I_MOV, d, 1, 0x200);
    // Two of the three forms must be left as they are: a load that needs d for its own address,
    // and an add, for which x86 has no extending form as it has for mov.
    MachInsn *load = c.load == kBasedOnD ? rb(I_MOV, d, 0, d, 4, load_size)
                     : c.load == kPlain  ? rm(I_MOV, d, 0, 0x104, load_size)
                                         : rm(I_ADD, d, 0, 0x104, load_size);
    int16_t load_op = load->op;
    MachInsn *o = resize(d, d, c.code);
    if (c.next_code >= 0)
      resize(d, d, c.next_code);
    rm(I_MOV, d, 1, 0x108);
    fix_instructions_block();
    if (c.want_op != 0) {
      EXPECT_EQ(load->op, c.want_op) << c.name;
      EXPECT_EQ(load->size, c.want_size) << c.name;
      EXPECT_FALSE(in_block(o)) << c.name;
    } else {
      EXPECT_EQ(load->op, load_op) << c.name;
      EXPECT_EQ(load->size, load_size) << c.name;
      EXPECT_TRUE(in_block(o)) << c.name;
    }
    // Removing the resize takes away two positions of d, and both counters have to follow.
    EXPECT_EQ(d->uses, positions(d)) << c.name;
    EXPECT_EQ(d->uses_left, d->uses) << c.name;
    TearDown();
  }
}

// regrsz d, s narrowing into a new d: d's uses read s, and s changes class
// around them.
TEST_F(FixRules, NarrowingResizeLetsTheUsesReadTheSource) {
  enum Between { kNothing, kSourceRead, kLabel, kCall };
  struct Case {
    const char *name;
    int32_t code;
    uint8_t s_class, d_class;
    Between between;
    bool s_used_after;
    bool want;
    // The sign bit is dropped when the code names the source's own class, because extending from
    // the full width changes nothing: 0x08 on a dword becomes 0x00 and 0x09 on a word 0x01. On a
    // dword source 0x09 names a narrower class, so the bit stays.
    int32_t want_code; // the resize's code afterwards
  } cases[] = {
      {"dword to byte", 0x00, 0, 2, kNothing, true, true, 0x00},
      {"dword to word", 0x00, 0, 1, kNothing, true, true, 0x00},
      {"same size", 0x00, 0, 0, kNothing, true, true, 0x00},
      {"sign bit of the source's own size cleared", 0x08, 0, 2, kNothing, true, true, 0x00},
      {"word source", 0x09, 1, 2, kNothing, true, true, 0x01},
      {"sign bit of another size kept", 0x09, 0, 2, kNothing, true, true, 0x09},
      {"widening stays", 0x0a, 0, 0, kNothing, true, false, 0x0a},
      {"source read between", 0x00, 0, 2, kSourceRead, true, false, 0x00},
      {"label between", 0x00, 0, 2, kLabel, true, false, 0x00},
      {"call between", 0x00, 0, 2, kCall, true, false, 0x00},
      {"source dead", 0x00, 0, 2, kNothing, false, false, 0x00},
  };
  for (const Case &c : cases) {
    SetUp();
    uint8_t s_size = class_bytes(c.s_class), d_size = class_bytes(c.d_class);
    PseudoReg *s = vreg_new(c.s_class), *d = vreg_new(c.d_class);
    rm(I_MOV, s, 0, 0x100, s_size);
    MachInsn *o = resize(d, s, c.code);
    MachInsn *u1 = rm(I_MOV, d, 1, 0x104, d_size);
    // Between the resize and the last use of d, s would stand in the narrow class. This read wants
    // it at its own width, so s cannot take over the uses around it.
    if (c.between == kSourceRead)
      rm(I_MOV, s, 1, 0x10C, s_size);
    else if (c.between == kLabel)
      label(sym_new_label());
    else if (c.between == kCall)
      mi_append_mem(I_CALL, K_LABEL, sym_new_label(), 0, nullptr);
    MachInsn *u2 = rm(I_CMP, d, 0, 0x108, d_size);
    // The resize back to the full class has a purpose only if s is read later; without this store
    // the case expects the block to stay unchanged.
    if (c.s_used_after)
      rm(I_MOV, s, 1, 0x110, s_size);
    fix_instructions_block();
    ASSERT_TRUE(in_block(o)) << c.name;
    EXPECT_EQ(o->mem->disp, c.want_code) << c.name;
    EXPECT_EQ(o->ref2, s) << c.name;
    if (c.want) {
      EXPECT_EQ(o->ref1, s) << c.name;
      EXPECT_EQ(u1->ref1, s) << c.name;
      EXPECT_EQ(u2->ref1, s) << c.name;
      // The second resize must follow the last use of d directly, so that s has its own class
      // again for the store that comes next. Its code is d's class, the one the value is in at
      // that point.
      MachInsn *back = u2->next;
      ASSERT_NE(back, nullptr) << c.name;
      EXPECT_EQ(back->op, kResize) << c.name;
      EXPECT_EQ(back->ref1, s) << c.name;
      EXPECT_EQ(back->ref2, s) << c.name;
      EXPECT_EQ(back->kind2, K_BASE_DISP) << c.name;
      EXPECT_EQ(back->mem->disp, c.d_class) << c.name;
      EXPECT_EQ(d->uses, 0) << c.name;
    } else {
      EXPECT_EQ(o->ref1, d) << c.name;
      EXPECT_EQ(u1->ref1, d) << c.name;
      EXPECT_EQ(u2->ref1, d) << c.name;
      // The resize's result and the two uses still name d.
      EXPECT_EQ(d->uses, 3) << c.name;
    }
    // After a rewrite s is named eight times: once in the load, twice in each of the two resizes,
    // once in each former use of d and once in the final store.
    EXPECT_EQ(s->uses, positions(s)) << c.name;
    EXPECT_EQ(d->uses, positions(d)) << c.name;
    EXPECT_EQ(s->uses_left, s->uses) << c.name;
    TearDown();
  }
}

} // namespace
