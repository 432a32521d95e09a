// Value tracking on assigned procedures, judged by their listing lines.
#include "machine/value_tracking.h"
#include "pass_fixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Builds short instruction lists by hand, runs the value tracking pass over them and compares the
// listing text with the lines wanted. Helpers append to the shared list at list_tail, so a test
// must add its whole procedure before run() works on it and lists the result. The rewrites rest on
// what is known at a point: constants and known bits of registers, registers that copy a static
// word or hold a symbol's address, and whether the flags are still read. Table tests bracket every
// case with SetUp and TearDown, and ValueCopies below adds two named static items to the same
// scheme.
class ValueTracking : public AssignedTest {
protected:
  static void ret() { mi_new(list_tail, I_RET); }
  static Lines run() {
    vt_run_procedure();
    return listed(false);
  }
};

// cdq fills edx with the sign of eax, which is what the copy and the shift by 31 do together. It
// fits only because the source is eax and the target edx, and because no later instruction reads
// the flags sar sets.
TEST_F(ValueTracking, CopyThenSignShiftBecomesCdq) {
  load(HW_EAX, 0x100);
  rr(I_MOV, HW_EDX, HW_EAX);
  ri(I_SAR, HW_EDX, 31);
  store(HW_EDX, 0x104);
  ret();
  EXPECT_EQ(run(),
            (Lines{"mov\teax,dword ptr [0100h]", "cdq\t", "mov\tdword ptr [0104h],edx", "ret\t"}));
}

// cdq writes no flags, so if it replaced the shift the je would test flags from some earlier
// instruction.
TEST_F(ValueTracking, SignShiftStaysWhenItsFlagsAreRead) {
  load(HW_EAX, 0x100);
  rr(I_MOV, HW_EDX, HW_EAX);
  ri(I_SAR, HW_EDX, 31);
  jump(I_JE, sym_new_label());
  ret();
  Lines got = run();
  EXPECT_EQ(got[2], "sar\tedx,01fh");
}

// cmp ecx, 0; je L: at L ecx is 0 (its clearing goes), on the fall-through
// path it is not (its clearing stays).
TEST_F(ValueTracking, ZeroTestDecidesTheJumpTargetOnly) {
  for (int16_t op : {I_JE, I_JNE}) {
    SetUp();
    IlSymbol *l = sym_new_label();
    load(HW_ECX, 0x100);
    ri(I_CMP, HW_ECX, 0);
    jump(op, l);
    rr(I_XOR, HW_ECX, HW_ECX); // fall-through side
    store(HW_ECX, 0x104);
    // Ends the fall-through side, so the label is reached by the jump alone and what the jump
    // proves holds there.
    ret();
    label(l);
    rr(I_XOR, HW_ECX, HW_ECX); // target side
    store(HW_ECX, 0x108);
    ret();
    Lines got = run();
    int clears = 0;
    for (const std::string &s : got)
      clears += s == "xor\tecx,ecx";
    EXPECT_EQ(clears, 1) << op;
    // je: the target's clearing went (it follows the label); jne: the
    // fall-through's did.
    bool first_kept = got[3] == "xor\tecx,ecx";
    EXPECT_EQ(first_kept, op == I_JE) << op;
    EXPECT_EQ(got[1], "test\tecx,ecx");
    TearDown();
  }
}

TEST_F(ValueTracking, LabelWithAnotherPredecessorKnowsNothing) {
  IlSymbol *l = sym_new_label();
  load(HW_ECX, 0x100);
  ri(I_CMP, HW_ECX, 0);
  jump(I_JE, l);
  // The jump brings ecx = 0 to the label, but this path brings any value, so the xor after the
  // label has to stay.
  load(HW_ECX, 0x10C); // falls through into l with an unknown ecx
  label(l);
  rr(I_XOR, HW_ECX, HW_ECX);
  store(HW_ECX, 0x108);
  ret();
  Lines got = run();
  EXPECT_EQ(got[4], "xor\tecx,ecx");
}

// At a join the known bits are those both paths know alike: a byte and a
// word both leave bits 16-31 zero; a word and all ones agree on nothing.
TEST_F(ValueTracking, JoinKeepsTheLanesBothPathsAgreeOn) {
  struct Case {
    std::function<void()> other;
    const char *cdq;
  } cases[] = {
      {[] { mem(I_MOVZX, HW_EAX, 0, 0x204, 2); }, "xor\tedx,edx"},
      {[] { ri(I_MOV, HW_EAX, 0x1234); }, "xor\tedx,edx"},
      {[] { ri(I_MOV, HW_EAX, -1); }, "cdq\t"},
      {[] { load(HW_EAX, 0x204); }, "cdq\t"},
  };
  for (const Case &c : cases) {
    SetUp();
    IlSymbol *l = sym_new_label();
    load(HW_ECX, 0x100);
    // One path always brings a zero-extended byte, bits 8-31 zero; c.other() replaces it on the
    // other path.
    mem(I_MOVZX, HW_EAX, 0, 0x200, 1);
    ri(I_CMP, HW_ECX, 0);
    jump(I_JE, l);
    c.other();
    label(l);
    mi_new(list_tail, I_CDQ);
    store(HW_EDX, 0x108);
    ret();
    Lines got = run();
    ASSERT_GE(got.size(), 3u);
    // Counted from the end, where cdq or its replacement, the store and ret stand whatever the
    // other path added.
    EXPECT_EQ(got[got.size() - 3], c.cdq);
    TearDown();
  }
}

// With eax known to be 5, the add to ecx takes eax in place of the immediate. When eax is itself
// the target the immediate is expected to stay.
TEST_F(ValueTracking, KnownConstantReplacesAnImmediate) {
  struct Case {
    uint8_t target;
    const char *expect;
  } cases[] = {{HW_ECX, "add\tecx,eax"}, {HW_EAX, "add\teax,05h"}};
  for (const Case &c : cases) {
    SetUp();
    load(HW_ECX, 0x100);
    ri(I_MOV, HW_EAX, 5);
    ri(I_ADD, c.target, 5);
    store(HW_ECX, 0x104);
    store(HW_EAX, 0x108);
    ret();
    Lines got = run();
    EXPECT_EQ(got[2], c.expect);
    TearDown();
  }
}

// A zero is otherwise made with xor, but xor clears CF, and the adc that follows adds the carry
// that was there before the move.
TEST_F(ValueTracking, MoveOfZeroWithFlagsReadStaysAMove) {
  load(HW_EAX, 0x100);
  ri(I_MOV, HW_ECX, 0);
  ri(I_ADC, HW_EAX, 0);
  store(HW_EAX, 0x104);
  store(HW_ECX, 0x108);
  ret();
  Lines got = run();
  EXPECT_EQ(got[1], "mov\tecx,0h");
}

// lea R, M as it is built here: R first, the address second.
MachInsn *lea(uint8_t r, uint8_t kind, uint8_t base, uint8_t index, uint8_t scale, int32_t disp) {
  MachInsn *m = mi_new(list_tail, I_LEA);
  m->kind1 = K_REG;
  m->hw1 = r;
  m->kind2 = kind;
  m->hw2 = base;
  m->hw_index = index;
  m->scale = scale;
  m->mem = mi_new_mem_operand(nullptr, disp);
  m->size = 4;
  return m;
}

// Rewrites of one instruction between a load of eax and ecx and their
// stores, with the flags written again (or read) after it.
TEST_F(ValueTracking, OneInstructionRewrites) {
  struct Case {
    const char *name;
    std::function<void()> body;
    bool flags_read; // an adc after the instruction reads CF
    std::vector<std::string> lines;
  } cases[] = {
      {"lea of a register is a move",
       [] { lea(HW_EAX, K_BASE, HW_ECX, 0, 0, 0); },
       false,
       {"mov\teax,ecx"}},
      {"lea of the destination plus a register is an add",
       [] { lea(HW_EAX, K_BASE_INDEX, HW_ECX, HW_EAX, 1, 0); },
       false,
       {"add\teax,ecx"}},
      {"lea of the destination doubled is an add",
       [] { lea(HW_EAX, K_SCALED_DISP, 0, HW_EAX, 2, 0); },
       false,
       {"add\teax,eax"}},
      {"lea of the destination doubled stays when the flags are read",
       [] { lea(HW_EAX, K_SCALED_DISP, 0, HW_EAX, 2, 0); },
       true,
       {"lea\teax,dword ptr [eax*02h]"}},
      {"lea of a far absolute address is a move",
       [] { lea(HW_EAX, K_ABS, 0, 0, 0, 0x1000); },
       false,
       {"mov\teax,01000h"}},
      {"cmp with a register known 0 is a test",
       [] {
         // Comparing with 0 never borrows or overflows, so test eax,eax leaves the same ZF, SF, CF
         // and OF.
         rr(I_XOR, HW_ECX, HW_ECX);
         rr(I_CMP, HW_EAX, HW_ECX);
       },
       false,
       {"xor\tecx,ecx", "test\teax,eax"}},
      {"and with 0 is an xor", [] { ri(I_AND, HW_EAX, 0); }, true, {"xor\teax,eax"}},
      {"a move of a register known 0 is an xor",
       [] {
         // The xor writes flags where the mov did not, which is allowed here because no adc
         // follows.
         rr(I_XOR, HW_ECX, HW_ECX);
         rr(I_MOV, HW_EAX, HW_ECX);
       },
       false,
       {"xor\tecx,ecx", "xor\teax,eax"}},
      {"test after an and that set the flags from the register goes",
       [] {
         // The and already clears CF and OF and sets ZF and SF from eax, just as the test would,
         // so the test can go even though the adc reads CF.
         rr(I_AND, HW_EAX, HW_ECX);
         rr(I_TEST, HW_EAX, HW_EAX);
       },
       true,
       {"and\teax,ecx"}},
      {"test after an add stays (add sets OF and CF)",
       [] {
         // Without the test, the adc would read the carry of the add instead of the 0 that test
         // leaves in CF.
         rr(I_ADD, HW_EAX, HW_ECX);
         rr(I_TEST, HW_EAX, HW_EAX);
       },
       true,
       {"add\teax,ecx", "test\teax,eax"}},
      {"movsx of a byte known positive is a movzx",
       [] {
         // cl is 0x7F, bit 7 clear, so sign and zero extension give the same result. The 1 in bit
         // 8 of ecx plays no part.
         ri(I_MOV, HW_ECX, 0x17F);
         sized(mi_new_reg_reg(list_tail, I_MOVSX, HW_EAX, HW_CL), 1);
       },
       false,
       {"mov\tecx,017fh", "movzx\teax,cl"}},
      {"and 0xff after sar 24: a logical shift",
       [] {
         // sar leaves the old top byte in bits 0-7 and copies of the sign above, which the and
         // removes. For 0x80000000: sar gives 0xFFFFFF80, the and 0x80, and shr by 24 gives 0x80
         // at once.
         ri(I_SAR, HW_EAX, 24);
         ri(I_AND, HW_EAX, 0xFF);
       },
       false,
       {"shr\teax,018h"}},
      {"and 0xff after sar 24 stays when the flags are read",
       [] {
         // The and clears CF, while shr leaves the last bit shifted out there, so the adc could
         // add a different carry.
         ri(I_SAR, HW_EAX, 24);
         ri(I_AND, HW_EAX, 0xFF);
       },
       true,
       {"sar\teax,018h", "and\teax,0ffh"}},
      {"and 0xffff after movsx of its own half: movzx",
       [] {
         // HW_AX + 2 is cx, as the expected line shows. The source is not eax's own half, and both
         // instructions are expected to stay.
         sized(mi_new_reg_reg(list_tail, I_MOVSX, HW_EAX, uint8_t(HW_AX + 2)), 2);
         ri(I_AND, HW_EAX, 0xFFFF);
       },
       false,
       {"movsx\teax,cx", "and\teax,0ffffh"}},
      {"and 0xffff after movsx of eax's own half: movzx",
       [] {
         // Here the movsx reads eax's own low half, and the and is folded into it although a mov
         // stands between; that mov touches only ecx.
         sized(mi_new_reg_reg(list_tail, I_MOVSX, HW_EAX, HW_AX), 2);
         ri(I_MOV, HW_ECX, 1);
         ri(I_AND, HW_EAX, 0xFFFF);
       },
       false,
       {"movzx\teax,ax", "mov\tecx,01h"}},
      {"and 0xff after a set: and 1",
       [] {
         // sete leaves 0 or 1 in al and does not touch bits 8-31, so masking with 1 gives the same
         // value as masking with 0xFF. Unlike 0xFF, 1 fits the sign-extended byte immediate.
         rr(I_CMP, HW_EAX, HW_ECX);
         MachInsn *set = mi_new(list_tail, I_SETA + 4); // sete
         set->kind2 = K_REG;
         set->hw2 = HW_AL;
         set->dest = 1;
         set->size = 1;
         ri(I_AND, HW_EAX, 0xFF);
       },
       false,
       {"cmp\teax,ecx", "sete\tal", "and\teax,01h"}},
      {"or -1 of a register already all ones goes",
       [] {
         // The or that remains is this mov rewritten: or with -1 gives all ones whatever the
         // register held. The second one then changes nothing and goes.
         ri(I_MOV, HW_ECX, -1);
         ri(I_OR, HW_ECX, -1);
       },
       false,
       {"or\tecx,0ffffffffh"}},
      {"movsx eax, ax is cwde",
       [] { sized(mi_new_reg_reg(list_tail, I_MOVSX, HW_EAX, HW_AX), 2); },
       false,
       {"cwde\t"}},
      {"cdq of a known non-negative eax clears edx",
       [] {
         ri(I_MOV, HW_EAX, 7);
         mi_new(list_tail, I_CDQ);
       },
       false,
       {"mov\teax,07h", "xor\tedx,edx"}},
      {"xchg of a register with itself goes", [] { rr(I_XCHG, HW_ECX, HW_ECX); }, false, {}},
      {"mov h, l; xchg h, g: two movs",
       [] {
         // From eax = A and ecx = C the pair leaves edx = C and ecx = A. The new movs must read
         // ecx before they overwrite it. The add after them makes the value in edx count.
         rr(I_MOV, HW_EDX, HW_EAX);
         rr(I_XCHG, HW_EDX, HW_ECX);
         rr(I_ADD, HW_EAX, HW_EDX);
       },
       false,
       {"mov\tedx,ecx", "mov\tecx,eax", "add\teax,edx"}},
      {"xchg h, g; mov h, l: two movs",
       [] {
         // What the xchg puts in edx is overwritten at once, so only the move of the old edx to
         // ecx is left of it, and it must come before edx is written.
         rr(I_XCHG, HW_EDX, HW_ECX);
         rr(I_MOV, HW_EDX, HW_EAX);
         rr(I_ADD, HW_EAX, HW_EDX);
       },
       false,
       {"mov\tecx,edx", "mov\tedx,eax", "add\teax,edx"}},
      {"mov h, l; xchg l, g: three movs",
       [] {
         // From eax = A and ecx = C this leaves eax = C and both ecx and edx = A. edx already
         // holds A, so it serves as the temporary of the swap.
         rr(I_MOV, HW_EDX, HW_EAX);
         rr(I_XCHG, HW_EAX, HW_ECX);
         rr(I_ADD, HW_EAX, HW_EDX);
       },
       false,
       {"mov\tedx,eax", "mov\teax,ecx", "mov\tecx,edx", "add\teax,edx"}},
      {"xchg l, g; mov h, l: three movs",
       [] {
         // From eax = A and ecx = C this leaves eax and edx = C and ecx = A. edx is overwritten
         // anyway, so it can carry C while ecx takes A.
         rr(I_XCHG, HW_EAX, HW_ECX);
         rr(I_MOV, HW_EDX, HW_EAX);
         rr(I_ADD, HW_EAX, HW_EDX);
       },
       false,
       {"mov\tedx,ecx", "mov\tecx,eax", "mov\teax,edx", "add\teax,edx"}},
      {"an xchg sharing both registers with the mov stays",
       [] {
         // There is no third register to split the swap over, so the forms above do not apply.
         rr(I_MOV, HW_EDX, HW_EAX);
         rr(I_XCHG, HW_EAX, HW_EDX);
       },
       false,
       {"mov\tedx,eax", "xchg\teax,edx"}},
      {"mov d, s; movzx d, <part of d>: movzx d, <part of s>",
       [] {
         // movzx writes all of edx, so once it reads cl directly nothing needs the copy.
         rr(I_MOV, HW_EDX, HW_ECX);
         sized(mi_new_reg_reg(list_tail, I_MOVZX, HW_EDX, HW_DL), 1);
         rr(I_ADD, HW_EAX, HW_EDX);
       },
       false,
       {"movzx\tedx,cl", "add\teax,edx"}},
      {"movsx of a byte with its sign bit set stays",
       [] {
         // cl is 0x80: movsx gives 0xFFFFFF80, movzx would give 0x80.
         ri(I_MOV, HW_ECX, 0x180);
         sized(mi_new_reg_reg(list_tail, I_MOVSX, HW_EAX, HW_CL), 1);
       },
       false,
       {"mov\tecx,0180h", "movsx\teax,cl"}},
      // Bits known zero above a byte or word: eax is not negative.
      {"cdq after movzx of a byte from memory clears edx",
       [] {
         mem(I_MOVZX, HW_EAX, 0, 0x200, 1);
         mi_new(list_tail, I_CDQ);
       },
       false,
       {"movzx\teax,byte ptr [0200h]", "xor\tedx,edx"}},
      {"cdq after movzx of a word register clears edx",
       [] {
         sized(mi_new_reg_reg(list_tail, I_MOVZX, HW_EAX, uint8_t(HW_AX + 2)), 2);
         mi_new(list_tail, I_CDQ);
       },
       false,
       {"movzx\teax,cx", "xor\tedx,edx"}},
      {"cdq after movsx stays",
       [] {
         // Bits 8-31 are copies of a bit 7 that is not known, so eax may be negative.
         mem(I_MOVSX, HW_EAX, 0, 0x200, 1);
         mi_new(list_tail, I_CDQ);
       },
       false,
       {"movsx\teax,byte ptr [0200h]", "cdq\t"}},
      {"cdq after and with 0x7fffffff stays (bits 16-31 are not all decided)",
       [] {
         // Bit 31 is certainly 0 here, but bits 16-31 count as known only all together, and 16-30
         // still come from memory.
         ri(I_AND, HW_EAX, 0x7FFFFFFF);
         mi_new(list_tail, I_CDQ);
       },
       false,
       {"and\teax,07fffffffh", "cdq\t"}},
      {"cdq after and with 0xffff clears edx",
       [] {
         ri(I_AND, HW_EAX, 0xFFFF);
         mi_new(list_tail, I_CDQ);
       },
       false,
       {"and\teax,0ffffh", "xor\tedx,edx"}},
      {"cdq after or with 0x80000000 stays",
       [] {
         ri(I_OR, HW_EAX, static_cast<int32_t>(0x80000000u));
         mi_new(list_tail, I_CDQ);
       },
       false,
       {"or\teax,080000000h", "cdq\t"}},
      {"cdq after or with 0xffff0000 sets edx",
       [] {
         // All of bits 16-31 are ones, so the sign is known to be set and edx becomes -1, made
         // with an or.
         ri(I_OR, HW_EAX, static_cast<int32_t>(0xFFFF0000u));
         mi_new(list_tail, I_CDQ);
       },
       false,
       {"or\teax,0ffff0000h", "or\tedx,0ffffffffh"}},
      {"cdq after shr 16 clears edx, after shr 15 stays",
       [] {
         // A shift by 16 clears bits 16-31 exactly. A shift by 15 moves the old bit 31 to bit 16,
         // so that half is not wholly known.
         ri(I_SHR, HW_EAX, 16);
         mi_new(list_tail, I_CDQ);
         load(HW_EAX, 0x100);
         ri(I_SHR, HW_EAX, 15);
         mi_new(list_tail, I_CDQ);
       },
       false,
       {"shr\teax,010h", "xor\tedx,edx", "mov\teax,dword ptr [0100h]", "shr\teax,0fh", "cdq\t"}},
      {"an add after movzx forgets the zero bits",
       [] {
         // If the byte was 0, adding -1 gives 0xFFFFFFFF, so the sign is no longer known.
         mem(I_MOVZX, HW_EAX, 0, 0x200, 1);
         ri(I_ADD, HW_EAX, -1);
         mi_new(list_tail, I_CDQ);
       },
       false,
       {"movzx\teax,byte ptr [0200h]", "add\teax,0ffffffffh", "cdq\t"}},
      // Writes of register parts keep what is known of the rest.
      {"a byte loaded into a zero-extended register keeps bits 8-31 zero",
       [] {
         mem(I_MOVZX, HW_EAX, 0, 0x200, 1);
         mem(I_MOV, HW_AL, 0, 0x204, 1);
         mi_new(list_tail, I_CDQ);
       },
       false,
       {"movzx\teax,byte ptr [0200h]", "mov\tal,byte ptr [0204h]", "xor\tedx,edx"}},
      {"a word loaded into a known register keeps bits 16-31",
       [] {
         // The upper half is still 0x1234, so the sign is known to be clear. The low half is not
         // known any more, so the full constant for ecx cannot be taken from eax.
         ri(I_MOV, HW_EAX, 0x12345678);
         mem(I_MOV, HW_AX, 0, 0x204, 2);
         mi_new(list_tail, I_CDQ);
         ri(I_MOV, HW_ECX, 0x12345678);
       },
       false,
       {"mov\teax,012345678h", "mov\tax,word ptr [0204h]", "xor\tedx,edx", "mov\tecx,012345678h"}},
      {"a known byte into a known register: the whole value is known",
       [] {
         // 0x100 with its low byte replaced by 5 is 0x105, the constant ecx wants.
         ri(I_MOV, HW_EAX, 0x100);
         sized(mi_new_reg_const(list_tail, I_MOV, HW_AL, 5), 1);
         ri(I_MOV, HW_ECX, 0x105);
       },
       false,
       {"mov\teax,0100h", "mov\tal,05h", "mov\tecx,eax"}},
      {"a known high byte replaces bits 8-15 only",
       [] {
         // Clearing ah turns 0x1234 into 0x34; the low byte 0x34 stays known.
         ri(I_MOV, HW_EAX, 0x1234);
         sized(mi_new_reg_const(list_tail, I_MOV, HW_AH, 0), 1);
         ri(I_MOV, HW_ECX, 0x34);
       },
       false,
       {"mov\teax,01234h", "mov\tah,0h", "mov\tecx,eax"}},
      {"a byte of unknown value makes the register unknown for a full compare",
       [] {
         ri(I_MOV, HW_EAX, 0x100);
         mem(I_MOV, HW_AL, 0, 0x204, 1);
         ri(I_MOV, HW_ECX, 0x100);
       },
       false,
       {"mov\teax,0100h", "mov\tal,byte ptr [0204h]", "mov\tecx,0100h"}},
      {"the edx a known cdq leaves is known",
       [] {
         // The xor that replaces cdq makes edx a known 0, so the zero for ecx is copied from
         // there.
         mem(I_MOVZX, HW_EAX, 0, 0x200, 1);
         mi_new(list_tail, I_CDQ);
         ri(I_MOV, HW_ECX, 0);
       },
       false,
       {"movzx\teax,byte ptr [0200h]", "xor\tedx,edx", "mov\tecx,edx"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    load(HW_EAX, 0x100);
    load(HW_ECX, 0x104);
    c.body();
    if (c.flags_read)
      ri(I_ADC, HW_EAX, 0);
    store(HW_EAX, 0x108);
    store(HW_ECX, 0x10C);
    ret();
    Lines want = {"mov\teax,dword ptr [0100h]", "mov\tecx,dword ptr [0104h]"};
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    if (c.flags_read)
      want.push_back("adc\teax,0h");
    want.insert(want.end(), {"mov\tdword ptr [0108h],eax", "mov\tdword ptr [010ch],ecx", "ret\t"});
    EXPECT_EQ(run(), want);
    TearDown();
  }
}

// Registers that hold a copy of a static word: a later read of the word
// reads the register, unless something between may have changed the word
// or the register.
class ValueCopies : public ValueTracking {
protected:
  // Also runs through the explicit SetUp calls of the table tests, so every case gets newly
  // declared items. The base must come first, as it prepares the state the items are declared in.
  void SetUp() override {
    ValueTracking::SetUp();
    g_ = item("g", 8);
    h_ = item("h", 4);
  }
  // The items are declared with a name because the expected lines show them by it, as _g and _h.
  static IlSymbol *item(const char *name, int32_t size) {
    SymDeclaration d;
    d.name = name;
    d.name_length = static_cast<uint16_t>(std::strlen(name));
    d.storage_class = 6;
    d.data_type = 5;
    d.size = size;
    d.alignment = 4;
    return sym_declare(d);
  }
  // op hw, [s + disp] (dest 0) or op [s + disp], hw (dest 1).
  static MachInsn *at(int16_t op, uint8_t hw, uint8_t dest, IlSymbol *s, int32_t disp,
                      uint8_t size = 4) {
    // Built as an access to a bare address first; setting the symbol turns disp into an offset
    // within the item, so g_ with 4 lists as _g+04h.
    MachInsn *m = mem(op, hw, dest, disp, size);
    m->mem->sym = s;
    return m;
  }

public:
  // Public because the case lambdas reach them through a ValueCopies pointer, which C++ does not
  // allow a derived test class to do with protected members.
  IlSymbol *g_ = nullptr, *h_ = nullptr;
};

// The store to h stays, since the add changed ecx and it no longer equals the word. It does not
// disturb the copy of g in eax, so the last store would write back what g already holds.
TEST_F(ValueCopies, ReadsOfAHeldWordReadTheRegister) {
  at(I_MOV, HW_EAX, 0, g_, 0);
  at(I_MOV, HW_ECX, 0, h_, 0);
  at(I_ADD, HW_ECX, 0, g_, 0);
  at(I_MOV, HW_EAX, 0, g_, 0); // into the holder: goes
  at(I_MOV, HW_ECX, 1, h_, 0);
  at(I_MOV, HW_EAX, 1, g_, 0); // what the word holds already: goes
  ret();
  EXPECT_EQ(run(), (Lines{"mov\teax,dword ptr _g", "mov\tecx,dword ptr _h", "add\tecx,eax",
                          "mov\tdword ptr _h,ecx", "ret\t"}));
}

// After the store ecx and the second word of g are equal, so the load from there becomes a
// register move.
TEST_F(ValueCopies, AStoreMakesItsRegisterTheCopy) {
  at(I_MOV, HW_ECX, 1, g_, 4);
  at(I_MOV, HW_EDX, 0, g_, 4);
  at(I_MOV, HW_EDX, 1, h_, 0);
  ret();
  EXPECT_EQ(run(),
            (Lines{"mov\tdword ptr _g+04h,ecx", "mov\tedx,ecx", "mov\tdword ptr _h,edx", "ret\t"}));
}

// mov eax, [g]; X; mov ecx, [g]: the second read is the register's only
// when X leaves the word and eax alone.
TEST_F(ValueCopies, WhatEndsACopy) {
  const struct {
    const char *name;
    std::function<void(ValueCopies *)> x;
    const char *second; // the second read
  } cases[] = {
      {"a store to another item", [](ValueCopies *t) { at(I_MOV, HW_EDX, 1, t->h_, 0); },
       "mov\tecx,eax"},
      {"a store to other bytes of the item", [](ValueCopies *t) { at(I_MOV, HW_EDX, 1, t->g_, 4); },
       "mov\tecx,eax"},
      {"a byte store into the word", [](ValueCopies *t) { at(I_MOV, HW_DL, 1, t->g_, 1, 1); },
       "mov\tecx,dword ptr _g"},
      {"a store to the word (its register the copy now)",
       [](ValueCopies *t) { at(I_MOV, HW_EDX, 1, t->g_, 0); }, "mov\tecx,edx"},
      {"an increment of the word",
       [](ValueCopies *t) {
         // Dropping the register operand leaves an increment of memory alone: the word changes and
         // no register receives its new value.
         MachInsn *m = at(I_INC, HW_EAX, 1, t->g_, 0);
         m->kind1 = K_NONE;
         m->hw1 = 0;
       },
       "mov\tecx,dword ptr _g"},
      {"a store through a register",
       [](ValueCopies *) {
         // Turns the register move into mov [ebx], edx. ebx may point at g, so the copy cannot be
         // kept.
         MachInsn *m = rr(I_MOV, HW_EDX, HW_EBX);
         m->kind2 = K_BASE;
         m->dest = 1;
         m->mem = mi_new_mem_operand(nullptr, 0);
       },
       "mov\tecx,dword ptr _g"},
      {"a call",
       [](ValueCopies *) {
         // The called procedure may write the static item, and eax need not survive the call
         // either.
         MachInsn *m = mi_new(list_tail, I_CALL);
         m->kind2 = K_LABEL;
         m->mem = mi_new_mem_operand(cgtest::declare_procedure("f", 31), 0);
       },
       "mov\tecx,dword ptr _g"},
      {"a write of the holder", [](ValueCopies *) { rr(I_MOV, HW_EAX, HW_EBX); },
       "mov\tecx,dword ptr _g"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    at(I_MOV, HW_EAX, 0, g_, 0);
    c.x(this);
    at(I_MOV, HW_ECX, 0, g_, 0);
    at(I_MOV, HW_ECX, 1, h_, 0);
    ret();
    Lines got = run();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[got.size() - 3], c.second);
    TearDown();
  }
}

// At a label the copy stays when every path into it brings it.
TEST_F(ValueCopies, ALabelKeepsTheCopyAllPathsBring) {
  for (bool other_path_writes : {false, true}) {
    SCOPED_TRACE(other_path_writes);
    SetUp();
    IlSymbol *l = sym_new_label();
    at(I_MOV, HW_EAX, 0, g_, 0);
    at(I_MOV, HW_ECX, 0, h_, 0);
    ri(I_CMP, HW_ECX, 5);
    jump(I_JE, l);
    if (other_path_writes)
      ri(I_ADD, HW_EAX, 1);
    else
      at(I_MOV, HW_ECX, 1, h_, 0);
    label(l);
    at(I_MOV, HW_EDX, 0, g_, 0);
    at(I_ADD, HW_EDX, 0, h_, 0);
    at(I_MOV, HW_EDX, 1, h_, 0);
    ret();
    Lines got = run();
    ASSERT_GE(got.size(), 5u);
    // Counted from the end because the part before the label differs between the variants: the
    // last four lines are the read of g, the add, the store and ret.
    EXPECT_EQ(got[got.size() - 4], other_path_writes ? "mov\tedx,dword ptr _g" : "mov\tedx,eax");
    // ecx, compared with 5 (not 0), still holds h on both paths.
    EXPECT_EQ(got[got.size() - 3], "add\tedx,ecx");
    TearDown();
  }
}

} // namespace

namespace {

// mov r, offset s + k: the register holds that address until it is written;
// an add of a constant moves it; a later load of the same address into it
// goes, into another register it becomes a copy, and a label keeps it only
// when every way in brings it.
TEST_F(ValueTracking, RegistersHoldingASymbolsAddressServeItsLaterLoads) {
  for (bool other_path_clobbers : {false, true}) {
    SetUp();
    IlSymbol *s = sym_create(nullptr, 0, 5, 64, 6);
    // Starts from a move of the constant k and makes that operand the address of s, with k left as
    // the distance from its start.
    auto address = [&](uint8_t hw, int32_t k) {
      MachInsn *m = mi_new_reg_const(list_tail, I_MOV, hw, k);
      m->kind1 = K_SYMADDR;
      m->ref1 = s;
      m->size = 4;
      return m;
    };
    IlSymbol *l = sym_new_label();
    address(HW_EAX, 0);
    store(HW_EAX, 0x100);
    ri(I_CMP, HW_EBX, 3);
    jump(I_JNE, l);
    if (other_path_clobbers)
      load(HW_EAX, 0x104);
    else
      load(HW_EDX, 0x104);
    label(l);
    address(HW_EAX, 0); // goes when every way in holds it
    // eax holds s here in both variants, brought by the paths or just loaded again, so this is
    // always a copy.
    address(HW_ECX, 0);
    store(HW_ECX, 0x108);
    // Moves the address known for ecx from s to s + 8, which the next load can then take from it.
    ri(I_ADD, HW_ECX, 8);
    address(HW_EDX, 8);
    store(HW_EDX, 0x10C);
    ret();
    Lines got = run();
    auto count = [&](const std::string &line) {
      int n = 0;
      for (const std::string &g : got)
        n += g == line;
      return n;
    };
    SCOPED_TRACE(other_path_clobbers);
    int loads_of_s = 0;
    for (const std::string &g : got)
      loads_of_s += g.find("offset") != std::string::npos;
    // The first load of the address always stays. The one after the label stays only if the other
    // path overwrote eax, which makes two.
    EXPECT_EQ(loads_of_s, other_path_clobbers ? 2 : 1);
    EXPECT_EQ(count("mov\tecx,eax"), 1);
    EXPECT_EQ(count("mov\tedx,ecx"), 1) << "s + 8 is in ecx";
  }
}

} // namespace
