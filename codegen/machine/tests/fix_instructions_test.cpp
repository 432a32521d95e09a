// Fix Instructions on hand-built blocks, judged by their listing lines.
#include "machine/fix_instructions.h"
#include "pass_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Builds short blocks by hand, runs fix_instructions_block once over each and checks the listing
// lines or the instructions that remain. The fixture's helpers append to the block that starts at
// list_head, and the stores near its end give registers a later reader, so their values still
// matter after the rewrite. Tests that loop over cases call SetUp and TearDown themselves around
// each case, on top of the framework's own calls, so both must bear being run twice in a row.
class FixInstructions : public PassTest {};

TEST_F(FixInstructions, CopyThenIncrementBecomesLea) {
  PseudoReg *y = reg(HW_EBX), *r = reg(HW_EAX);
  rm(I_MOV, y, 0, 0x100);
  rr(I_MOV, r, y);
  one(I_INC, r);
  rm(I_MOV, r, 1, 0x104);
  // y is read again here, so the sum cannot be formed in ebx itself; lea writes eax and leaves ebx
  // as it was.
  rm(I_MOV, y, 1, 0x108);
  fix_instructions_block();
  Lines got = lines();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1], "lea\teax,[ebx+01h]");
}

TEST_F(FixInstructions, IncrementStaysForWordRegistersAndReadFlags) {
  struct Case {
    const char *name;
    uint8_t cls;
    bool jcc;
  } cases[] = {{"word register", 1, false}, {"flags read by jne", 0, true}};
  for (const Case &c : cases) {
    SetUp();
    uint8_t size = c.cls == 1 ? 2 : 4;
    PseudoReg *y = reg(HW_EBX, c.cls), *r = reg(HW_EAX, c.cls);
    rm(I_MOV, y, 0, 0x100, size);
    rr(I_MOV, r, y, size);
    one(I_INC, r, size);
    // lea leaves the flags alone, so with it in place of inc this jump would test flags set before
    // the increment.
    if (c.jcc)
      jump(I_JNE, sym_new_label());
    rm(I_MOV, r, 1, 0x104, size);
    rm(I_MOV, y, 1, 0x108, size);
    fix_instructions_block();
    Lines got = lines();
    ASSERT_GE(got.size(), 3u) << c.name;
    EXPECT_EQ(got[1].substr(0, 4), "mov\t") << c.name;
    EXPECT_EQ(got[2].substr(0, 4), "inc\t") << c.name;
    TearDown();
  }
}

// The displacement collects each constant in turn: 8 + 4 - 2 - 1 = 9. The add, sub and dec vanish,
// which takes the block from six instructions to three.
TEST_F(FixInstructions, ConstantAddsFoldIntoAnEarlierLea) {
  PseudoReg *b = reg(HW_EBX), *r = reg(HW_EAX);
  rm(I_MOV, b, 0, 0x100);
  rb(I_LEA, r, 0, b, 8);
  ri(I_ADD, r, 4);
  ri(I_SUB, r, 2);
  one(I_DEC, r);
  rm(I_MOV, r, 1, 0x104);
  fix_instructions_block();
  Lines got = lines();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], "lea\teax,[ebx+09h]");
}

TEST_F(FixInstructions, RegisterAddAfterCopyFormsBaseIndexLea) {
  PseudoReg *y = reg(HW_EBX), *x = reg(HW_ECX), *r = reg(HW_EAX);
  rm(I_MOV, y, 0, 0x100);
  rm(I_MOV, x, 0, 0x104);
  rr(I_MOV, r, y);
  rr(I_ADD, r, x);
  rm(I_MOV, r, 1, 0x108);
  rm(I_MOV, x, 1, 0x10C);
  rm(I_MOV, y, 1, 0x110);
  fix_instructions_block();
  Lines got = lines();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[2], "lea\teax,dword ptr [ebx+ecx]");
}

TEST_F(FixInstructions, RegisterAddStaysWhenItsOperandChangesBetween) {
  PseudoReg *y = reg(HW_EBX), *x = reg(HW_ECX), *r = reg(HW_EAX);
  rm(I_MOV, y, 0, 0x100);
  rm(I_MOV, x, 0, 0x104);
  rr(I_MOV, r, y);
  // A lea in the copy's place would read x before this shift. With y = 10 and x = 3 the block
  // computes 10 + 12 = 22, the early lea 13, so all seven instructions have to stay.
  ri(I_SHL, x, 2);
  rr(I_ADD, r, x);
  rm(I_MOV, r, 1, 0x108);
  rm(I_MOV, y, 1, 0x10C);
  fix_instructions_block();
  Lines got = lines();
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[4], "add\teax,ecx");
}

TEST_F(FixInstructions, RepeatedCompareGoesUnlessFlagsWereWritten) {
  for (bool flags_between : {false, true}) {
    SetUp();
    PseudoReg *a = reg(HW_EAX), *b = reg(HW_EBX);
    rm(I_MOV, a, 0, 0x100);
    rm(I_MOV, b, 0, 0x104);
    rr(I_CMP, a, b);
    jump(I_JE, sym_new_label());
    // The add writes the flags and changes b as well, so the second compare has a new result. The
    // store in the other branch is a mov, and neither it nor the je touches the flags, which still
    // hold the first compare's result for the jl.
    if (flags_between)
      ri(I_ADD, b, 1);
    else
      rm(I_MOV, b, 1, 0x108);
    rr(I_CMP, a, b);
    jump(I_JL, sym_new_label());
    rm(I_MOV, b, 1, 0x10C);
    fix_instructions_block();
    Lines got = lines();
    int compares = 0;
    for (const std::string &l : got)
      compares += l.rfind("cmp\t", 0) == 0;
    EXPECT_EQ(compares, flags_between ? 2 : 1) << flags_between;
    TearDown();
  }
}

TEST_F(FixInstructions, SetccThenXorOneBecomesTheOppositeSetcc) {
  PseudoReg *a = reg(HW_EAX), *b = reg(HW_EBX), *r = reg(HW_ECX, 2);
  rm(I_MOV, a, 0, 0x100);
  rm(I_MOV, b, 0, 0x104);
  rr(I_CMP, a, b);
  one(232, r, 1); // setne
  // setne leaves 0 or 1, so an xor with 1 is a logical not and the pair equals one sete on the
  // same flags.
  ri(I_XOR, r, 1, 1);
  rm(I_MOV, r, 1, 0x108, 1);
  rm(I_MOV, b, 1, 0x10C);
  rm(I_MOV, a, 1, 0x110);
  fix_instructions_block();
  Lines got = lines();
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[3], "sete\tcl");
}

TEST_F(FixInstructions, LoadWithOneReaderFoldsIntoIt) {
  struct Case {
    const char *name;
    int between; // 0 nothing, 1 a store to the loaded place, 2 a store elsewhere,
                 // 3 a change of the address register
    bool folded;
  } cases[] = {{"plain", 0, true},
               {"store to the same place between", 1, false},
               {"store elsewhere between", 2, true},
               {"base changed between", 3, false}};
  for (const Case &c : cases) {
    SetUp();
    PseudoReg *p = reg(HW_EBX), *x = reg(HW_EAX), *v = reg(HW_ECX), *w = reg(HW_EDX);
    rm(I_MOV, p, 0, 0x100);
    rm(I_MOV, x, 0, 0x104);
    rm(I_MOV, w, 0, 0x108);
    rb(I_MOV, v, 0, p, 8); // the load
    // The load takes bytes 8 to 11 from ebx. Read again at the add, they would hold this store's
    // value; the store at 12 below starts just past them and does not matter.
    if (c.between == 1)
      rb(I_MOV, w, 1, p, 8);
    if (c.between == 2)
      rb(I_MOV, w, 1, p, 12);
    // After this add, [ebx+08h] names a place four bytes above the one that was loaded.
    if (c.between == 3)
      ri(I_ADD, p, 4);
    rr(I_ADD, x, v); // its one reader
    rm(I_MOV, x, 1, 0x10C);
    rm(I_MOV, p, 1, 0x110);
    rm(I_MOV, w, 1, 0x114);
    fix_instructions_block();
    bool folded = false;
    for (const std::string &l : lines())
      folded |= l == "add\teax,[ebx+08h]";
    EXPECT_EQ(folded, c.folded) << c.name;
    TearDown();
  }
}

// The x87 stores carry no write flag in the table: the load stays before
// one that writes its place.
TEST_F(FixInstructions, LoadStaysBeforeAnX87StoreToItsPlace) {
  for (int16_t store : {I_FST, I_FIST, I_FSTP, I_FISTP}) {
    SetUp();
    PseudoReg *p = reg(HW_EBX), *x = reg(HW_EAX), *v = reg(HW_ECX), *f = vreg_new(3);
    rm(I_MOV, p, 0, 0x100);
    rm(I_MOV, x, 0, 0x104);
    rm(I_FLD, f, 0, 0x200, 8);
    MachInsn *load = rb(I_MOV, v, 0, p, 8);
    rb(store, f, 1, p, 8);
    MachInsn *reader = rr(I_ADD, x, v);
    rm(I_MOV, x, 1, 0x10C);
    fix_instructions_block();
    bool load_kept = false;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
      load_kept |= m == load;
    EXPECT_TRUE(load_kept) << insn_table[store].mnemonic;
    // A load that is still in the block does not settle it alone: the add must also take its
    // operand from the register, as memory already holds the stored value by then.
    EXPECT_EQ(reader->kind2, K_REG) << insn_table[store].mnemonic;
    TearDown();
  }
}

TEST_F(FixInstructions, EmptyBlockIsLeftAlone) {
  // Nothing was appended, so list_head is null on entry; the pass must accept that and must not
  // add an instruction of its own.
  fix_instructions_block();
  EXPECT_EQ(list_head, nullptr);
}

} // namespace
