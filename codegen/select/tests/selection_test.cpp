// Instruction selection as the assembler listing shows it: the body of one
// procedure between its prologue and epilogue, line by line.
#include "listing_lines.h"

namespace {

using namespace listing_lines;

// Each case gives a name, stack code and the listing expected for it. A load or constant pushes a
// value and an operation takes its operands from the top, so x, 5, op22 is x < 5. A plain load
// just before its use may end up as a memory operand, as in the compares with x, rather than get a
// register.
TEST(Selection, GoldenLines) {
  // For the bit tests, 256 is bit 8, which is bit 0 of byte 1: in memory that byte is x+01h, in
  // eax it is ah, and the mask becomes 1. Mask 32 lies in byte 0, so al serves, and comparing the
  // result with 0 turns jne into je. The relation alone picks between jl and jb: the constant's
  // type 5 gives the signed jump, type 6 the unsigned one. In the last case the jump mentions
  // label 1 first, so label 1 is printed as @BLBL0 and label 2 as @BLBL1.
  check_cases(
      "selection",
      {
          {"a constant addend stays an immediate",
           "load/sym sym=$x\nconst/value v1=1000 dtype=5 size=4\nadd/plain\nstore/sym sym=$y\n",
           {"\tmov\teax,dword ptr x", "\tadd\teax,03e8h", "\tmov\tdword ptr y,eax"}},
          {"adding 0x80000000 is sub",
           "load/sym sym=$x\nconst/value v1=-2147483648 dtype=5 size=4\nadd/plain\n"
           "store/sym sym=$y\n",
           {"\tmov\teax,dword ptr x", "\tsub\teax,080000000h", "\tmov\tdword ptr y,eax"}},
          {"a branch on the constant 0 emits nothing",
           "const/value v1=0 dtype=5 size=4\njt/jump v1=1\nlabel/labelref label=1\n",
           {"@BLBL0:"}},
          {"signed x < c with x in memory",
           "load/sym sym=$x\nconst/value v1=5 dtype=5 size=4\nop22/plain\njt/jump v1=1\n"
           "label/labelref label=1\n",
           {"\tcmp\tdword ptr x,05h", "\tjl\t@BLBL0", "@BLBL0:"}},
          {"unsigned x < c with x in memory",
           "load/sym sym=$u\nconst/value v1=5 dtype=6 size=4\nop22/plain\njt/jump v1=1\n"
           "label/labelref label=1\n",
           {"\tcmp\tdword ptr u,05h", "\tjb\t@BLBL0", "@BLBL0:"}},
          {"a compare with 0 of a register is test",
           "load/sym sym=$x\nload/sym sym=$y\nadd/plain\nconst/value v1=0 dtype=5 size=4\n"
           "op18/plain\njt/jump v1=1\nlabel/labelref label=1\n",
           {"\tmov\teax,dword ptr y", "\tadd\teax,dword ptr x", "\ttest\teax,eax", "\tje\t@BLBL0",
            "@BLBL0:"}},
          {"a branch on x & 0x100 with x in memory tests byte 1 with 1",
           "load/sym sym=$x\nconst/value v1=256 dtype=5 size=4\nand/plain\njt/jump v1=1\n"
           "label/labelref label=1\n",
           {"\ttest\tbyte ptr x+01h,01h", "\tjne\t@BLBL0", "@BLBL0:"}},
          {"a branch on x & 0x100 with x in a register tests its high byte",
           "load/sym sym=$x\nload/sym sym=$y\nadd/plain\nconst/value v1=256 dtype=5 size=4\n"
           "and/plain\njt/jump v1=1\nlabel/labelref label=1\n",
           {"\tmov\teax,dword ptr y", "\tadd\teax,dword ptr x", "\ttest\tah,01h", "\tjne\t@BLBL0",
            "@BLBL0:"}},
          {"a branch on (x & 0x20) == 0 tests the low byte",
           "load/sym sym=$x\nload/sym sym=$y\nadd/plain\nconst/value v1=32 dtype=5 size=4\n"
           "and/plain\nconst/value v1=0 dtype=5 size=4\nop18/plain\njt/jump v1=1\n"
           "label/labelref label=1\n",
           {"\tmov\teax,dword ptr y", "\tadd\teax,dword ptr x", "\ttest\tal,020h", "\tje\t@BLBL0",
            "@BLBL0:"}},
          {"a label after a jump is aligned, one reached by falling through is not",
           "jmp/jump v1=1\nlabel/labelref label=2\nlabel/labelref label=1\n"
           "const/value v1=1 dtype=5 size=4\nstore/sym sym=$y\n",
           {"\tjmp\t@BLBL0", "\talign 04h", "@BLBL1:", "@BLBL0:", "\tmov\tdword ptr y,01h"}},
      });
}

// p->field with p used once: the field's offset is the displacement.
TEST(Selection, FieldThroughAPointerUsedOnce) {
  std::string dir = cgtest::temp_dir() + "/selection_field";
  std::filesystem::create_directories(dir);
  // The load of p, the constant 8 and the address addition leave one mov of p and the displacement
  // 08h; no add appears.
  EXPECT_EQ(body("load/sym sym=$p\nconst/value v1=8 dtype=5 size=4\naadd/plain\n"
                 "iload/typed dtype=5\nstore/sym sym=$y\n",
                 dir, kUnitWrapping),
            (std::vector<std::string>{"\tmov\teax,dword ptr p", "\tmov\teax,[eax+08h]",
                                      "\tmov\tdword ptr y,eax"}));
  // For a store through a pointer the address is pushed first and the value after it. That is why
  // p is loaded before x, and the two need separate registers because both are live at the store.
  EXPECT_EQ(body("load/sym sym=$p\nconst/value v1=12 dtype=5 size=4\naadd/plain\n"
                 "load/sym sym=$x\nistore/typed dtype=5\n",
                 dir, kUnitWrapping),
            (std::vector<std::string>{"\tmov\teax,dword ptr p", "\tmov\tedx,dword ptr x",
                                      "\tmov\t[eax+0ch],edx"}));
}

// A set-return-value statement that uses the value of the call just before
// it adds nothing to the call.
TEST(Selection, CallValueHandedOverToTheReturn) {
  std::string dir = cgtest::temp_dir() + "/selection_return";
  std::filesystem::create_directories(dir);
  // The text ends with the entry of f, so the code of each case below stands for the statements of
  // f. g is declared with an entry of its own to give the call its linkage and its 4-byte result
  // type; linkage 31 is what the listing marks as SCO.
  const char *unit = R"(options lang=5 level=1
type type=&t4 size=4 dtype=5
declare sym=$f class=10 dtype=14 name="f"
declare sym=$g class=11 dtype=14 name="g"
entry sym=$f linkage=31 type=&t4
entry sym=$g linkage=31 type=&t4
file w
entry/sym sym=$f
)";
  // The call leaves its value in eax, where f must return it too, so a copy here would be a wasted
  // instruction.
  EXPECT_EQ(body("call/call callee=$g args=0\ncallval/value dtype=5 size=4\n", dir, unit),
            (std::vector<std::string>{"\tcall\tg ; SCO"}));
  // A value computed from it is bound to eax and needs no copy either.
  EXPECT_EQ(body("call/call callee=$g args=0\nconst/value v1=1 dtype=5 size=4\nadd/plain\n"
                 "callval/value dtype=5 size=4\n",
                 dir, unit),
            (std::vector<std::string>{"\tcall\tg ; SCO", "\tinc\teax"}));
}

// A value still live after an addition: lea into a new register at size 4,
// a copy and an add at size 2.
TEST(Selection, GoldenLinesOfLea) {
  // dup keeps a second copy of x on the stack: the sum is popped into y first and the untouched x
  // into z afterwards. The result therefore needs a register other than eax, and lea writes edx
  // without changing its source. The duplicated value also passes through the temporary @CBE0,
  // which is why the frame is allocated and the value is stored and loaded again. At size 2 the
  // temporary takes 2 bytes at ebp-02h, yet the frame still grows by 4.
  check_cases(
      "selection_lea",
      {
          {"x + 1 with x still live",
           "load/sym sym=$x\ndup/plain\nconst/value v1=1 dtype=5 size=4\nadd/plain\n"
           "store/sym sym=$y\nstore/sym sym=$z\n",
           {"\tsub\tesp,04h", "\tmov\teax,dword ptr x", "\tmov\t[ebp-04h],eax;\t@CBE0",
            "\tmov\teax,[ebp-04h];\t@CBE0", "\tlea\tedx,[eax+01h]", "\tmov\tdword ptr y,edx",
            "\tmov\tdword ptr z,eax"}},
          {"x - 5 with x still live",
           "load/sym sym=$x\ndup/plain\nconst/value v1=-5 dtype=5 size=4\nadd/plain\n"
           "store/sym sym=$y\nstore/sym sym=$z\n",
           {"\tsub\tesp,04h", "\tmov\teax,dword ptr x", "\tmov\t[ebp-04h],eax;\t@CBE0",
            "\tmov\teax,[ebp-04h];\t@CBE0", "\tlea\tedx,[eax-05h]", "\tmov\tdword ptr y,edx",
            "\tmov\tdword ptr z,eax"}},
          {"two live registers at size 4",
           "load/sym sym=$x\ndup/plain\ndup/plain\nadd/plain\nstore/sym sym=$y\nstore/sym sym=$z\n",
           {"\tsub\tesp,04h", "\tmov\teax,dword ptr x", "\tmov\t[ebp-04h],eax;\t@CBE0",
            "\tmov\teax,[ebp-04h];\t@CBE0", "\tlea\tedx,dword ptr [eax+eax]",
            "\tmov\tdword ptr y,edx", "\tmov\tdword ptr z,eax"}},
          {"two live registers at size 2",
           "load/sym sym=$h\ndup/plain\ndup/plain\nadd/plain\nstore/sym sym=$k\nstore/sym sym=$h\n",
           {"\tsub\tesp,04h", "\tmovsx\teax,word ptr h", "\tmov\t[ebp-02h],ax;\t@CBE0",
            "\tmovsx\teax,word ptr [ebp-02h];\t@CBE0", "\tmov\tedx,eax", "\tadd\tedx,eax",
            "\tmov\tword ptr k,dx", "\tmov\tword ptr h,ax"}},
      },
      kUnitWrapping);
}

// An unsigned relation added to or subtracted from a value: its compare's
// carry flag goes in through adc or sbb.
TEST(Selection, GoldenLinesOfCarryForms) {
  // a and b have type 6, the unsigned one. That matters because the carry after a compare tells
  // the unsigned order; a signed relation cannot be read from it.
  const std::string unit =
      unit_text(5, "declare sym=$a class=4 dtype=6 size=4 align=4 name=\"a\"\n"
                   "declare sym=$b class=4 dtype=6 size=4 align=4 name=\"b\"\n");
  // cmp sets the carry when its first operand is below its second. With u = 10, a = 3 and b = 5
  // the carry is 1 and adc with 0 gives 11. For a > b the operands change places, so that the
  // carry again means true. For a >= 5 the carry means false: sbb with -1 computes u + 1 - carry,
  // which is 11 for a = 7 and 10 for a = 3. One operand of each compare is loaded into edx first,
  // because cmp takes at most one memory operand.
  check_cases("selection_carry",
              {
                  {"u + (a < b)",
                   "load/sym sym=$u\nload/sym sym=$a\nload/sym sym=$b\nop22/plain\n"
                   "add/typed dtype=6\nstore/sym sym=$u\n",
                   {"\tmov\teax,dword ptr u", "\tmov\tedx,dword ptr b", "\tcmp\tdword ptr a,edx",
                    "\tadc\teax,0h", "\tmov\tdword ptr u,eax"}},
                  {"u - (a > b) compares b with a",
                   "load/sym sym=$u\nload/sym sym=$a\nload/sym sym=$b\nop20/plain\n"
                   "sub/typed dtype=6\nstore/sym sym=$u\n",
                   {"\tmov\teax,dword ptr u", "\tmov\tedx,dword ptr a", "\tcmp\tdword ptr b,edx",
                    "\tsbb\teax,0h", "\tmov\tdword ptr u,eax"}},
                  {"u + (a >= b) adds 1 less the carry",
                   "load/sym sym=$u\nload/sym sym=$a\nconst/value v1=5 dtype=6 size=4\n"
                   "op19/plain\nadd/typed dtype=6\nstore/sym sym=$u\n",
                   {"\tmov\teax,dword ptr u", "\tmov\tedx,05h", "\tcmp\tdword ptr a,edx",
                    "\tsbb\teax,0ffffffffh", "\tmov\tdword ptr u,eax"}},
              },
              unit);
}

// Relations built as 0/1 values: x == 0 and x != 0 through the carry of a
// compare with 1, and the carry taken straight into a following addition,
// subtraction, increment or decrement.
TEST(Selection, GoldenLinesOfCarryValues) {
  // In this stack code op18 is the test for equal and op23 the test for not equal, and both
  // compare x with 0.
  const std::string eq0 = "load/sym sym=$x\nconst/value v1=0 dtype=5 size=4\nop18/plain\n";
  const std::string ne0 = "load/sym sym=$x\nconst/value v1=0 dtype=5 size=4\nop23/plain\n";
  // Compared as unsigned with 1, x is below it just when x is 0. The carry is thus the value of x
  // == 0, and 1 - carry the value of x != 0.
  const std::string cmp = "\tcmp\tdword ptr x,01h";
  // Gives adc or sbb a zero to work on. It stands ahead of the compare, so the flags go straight
  // from cmp to the instruction that uses the carry.
  const std::string clear = "\tmov\teax,0h";
  const std::string store = "\tmov\tdword ptr u,eax";
  const std::string value = "load/sym sym=$u\nconst/value v1=3 dtype=5 size=4\nmul/plain\n"
                            "addi/imm v1=1\n";
  // v is u * 3 + 1, a value that has to be computed in a register. These lines must come before
  // the compare, since imul would overwrite the carry it sets.
  const std::vector<std::string> computed = {"\tmov\teax,dword ptr u", "\timul\teax,eax,03h",
                                             "\tinc\teax"};
  auto after = [&](std::vector<std::string> tail) {
    std::vector<std::string> lines = computed;
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
  };
  struct Case {
    const char *name;
    std::string code;
    std::vector<std::string> lines;
  };
  // sbb eax,eax gives -carry, so neg turns it into x == 0 and inc into x != 0. With a constant k,
  // x == 0 becomes adc with k: for k = 7 the result is 8 if x is 0 and 7 otherwise. x != 0 becomes
  // sbb with -(k + 1): 0fffffff8h is -8, so 0 + 8 - carry is 7 if x is 0 and 8 otherwise. For k =
  // -1 that subtrahend would be 0, and sbb eax,eax alone does it; for k = -5 a sub of 4 follows.
  // The signed relation clears eax before its compare because setg writes just al.
  const std::vector<Case> cases = {
      {"x == 0 is the carry",
       eq0 + "store/sym sym=$u\n",
       {cmp, "\tsbb\teax,eax", "\tneg\teax", store}},
      {"x != 0 is 1 less the carry",
       ne0 + "store/sym sym=$u\n",
       {cmp, "\tsbb\teax,eax", "\tinc\teax", store}},
      {"a signed relation keeps its setcc",
       "load/sym sym=$x\nload/sym sym=$y\nop22/plain\n"
       "store/sym sym=$u\n",
       {"\txor\teax,eax", "\tmov\tedx,dword ptr y", "\tcmp\tedx,dword ptr x", "\tsetg\tal", store}},
      {"(x == 0) + 7",
       eq0 + "addi/imm v1=7\nstore/sym sym=$u\n",
       {clear, cmp, "\tadc\teax,07h", store}},
      {"(x != 0) + 7",
       ne0 + "addi/imm v1=7\nstore/sym sym=$u\n",
       {clear, cmp, "\tsbb\teax,0fffffff8h", store}},
      {"(x == 0) + 1",
       eq0 + "addi/imm v1=1\nstore/sym sym=$u\n",
       {clear, cmp, "\tadc\teax,01h", store}},
      {"(x != 0) + 1",
       ne0 + "addi/imm v1=1\nstore/sym sym=$u\n",
       {clear, cmp, "\tsbb\teax,0fffffffeh", store}},
      {"(x == 0) - 1",
       eq0 + "addi/imm v1=-1\nstore/sym sym=$u\n",
       {clear, cmp, "\tadc\teax,0ffffffffh", store}},
      {"(x != 0) - 1 is the sbb alone",
       ne0 + "addi/imm v1=-1\nstore/sym sym=$u\n",
       {cmp, "\tsbb\teax,eax", store}},
      {"(x == 0) - 5",
       eq0 + "const/value v1=5 dtype=5 size=4\nsub/plain\nstore/sym sym=$u\n",
       {clear, cmp, "\tadc\teax,0fffffffbh", store}},
      {"(x != 0) - 5",
       ne0 + "const/value v1=5 dtype=5 size=4\nsub/plain\nstore/sym sym=$u\n",
       {cmp, "\tsbb\teax,eax", "\tsub\teax,04h", store}},
      {"v + (x == 0)", value + eq0 + "add/plain\nstore/sym sym=$u\n",
       after({cmp, "\tadc\teax,0h", store})},
      {"v + (x != 0)", value + ne0 + "add/plain\nstore/sym sym=$u\n",
       after({cmp, "\tsbb\teax,0ffffffffh", store})},
      {"v - (x == 0)", value + eq0 + "sub/plain\nstore/sym sym=$u\n",
       after({cmp, "\tsbb\teax,0h", store})},
      {"v - (x != 0)", value + ne0 + "sub/plain\nstore/sym sym=$u\n",
       after({cmp, "\tadc\teax,0ffffffffh", store})},
  };
  std::string dir = cgtest::temp_dir() + "/selection_carry_values";
  std::filesystem::create_directories(dir);
  // The cases share one directory and run in turn; the name in the message tells which of them
  // failed.
  for (const auto &c : cases)
    EXPECT_EQ(body(c.code, dir), c.lines) << c.name;
}

// x = x OP y at level 2: one instruction on x's memory.
TEST(Selection, GoldenLinesOfReadModifyWrite) {
  // The unit text must contain the level option with a space before it. If it did not, find would
  // return npos and replace would throw.
  std::string unit = unit_text(5);
  unit.replace(unit.find(" level=1"), 8, " level=2");
  // The same declarations under language 4, whose arithmetic is checked for overflow; language 5
  // above wraps.
  std::string checked = unit_text(4);
  checked.replace(checked.find(" level=1"), 8, " level=2");
  // Fusing needs x as the destination. In 5 - x it is the subtrahend, so the code takes x - 5 and
  // negates it: x = 2 gives -3, then 3. A mask that changes one byte touches that byte alone:
  // 0xFFFF00FF clears byte 1, 0x00010000 sets bit 0 of byte 2. The processor uses a shift count
  // modulo 32, so 40 would shift by 8; the constant cases store 0 or shift by 31 instead. For a
  // variable count, setg and dec build a mask: 0 for y = 40, all ones for y = 3.
  const std::vector<GoldenCase> cases = {
      {"x = x + 1", "load/sym sym=$x\naddi/imm v1=1\nstore/sym sym=$x\n", {"\tinc\tdword ptr x"}},
      {"x = x - 5",
       "load/sym sym=$x\nconst/value v1=5 dtype=5 size=4\nsub/plain\nstore/sym sym=$x\n",
       {"\tsub\tdword ptr x,05h"}},
      {"x = 5 - x is not fused",
       "const/value v1=5 dtype=5 size=4\nload/sym sym=$x\nsub/plain\nstore/sym sym=$x\n",
       {"\tmov\teax,dword ptr x", "\tsub\teax,05h", "\tneg\teax", "\tmov\tdword ptr x,eax"}},
      {"x = y + x",
       "load/sym sym=$y\nload/sym sym=$x\nadd/plain\nstore/sym sym=$x\n",
       {"\tmov\teax,dword ptr y", "\tadd\tdword ptr x,eax"}},
      {"x & 0xFFFF00FF is an and of byte 1",
       "load/sym sym=$x\nconst/value v1=-65281 dtype=5 size=4\nand/plain\nstore/sym sym=$x\n",
       {"\tand\tbyte ptr x+01h,0h"}},
      {"x | 0x00010000 is an or of byte 2",
       "load/sym sym=$x\nconst/value v1=65536 dtype=5 size=4\nor/plain\nstore/sym sym=$x\n",
       {"\tor\tbyte ptr x+02h,01h"}},
      {"x << 40 stores 0",
       "load/sym sym=$x\nconst/value v1=40 dtype=5 size=4\nop48/plain\nstore/sym sym=$x\n",
       {"\tmov\tdword ptr x,0h"}},
      {"x >> 40 shifts by 31",
       "load/sym sym=$x\nconst/value v1=40 dtype=5 size=4\nop49/plain\nstore/sym sym=$x\n",
       {"\tsar\tdword ptr x,01fh"}},
      // Without the wrapping option a count in cl would lose the saturation.
      {"x << y is not fused",
       "load/sym sym=$x\nload/sym sym=$y\nop48/plain\nstore/sym sym=$x\n",
       {"\tmov\teax,dword ptr x", "\tmov\tecx,dword ptr y", "\txor\tedx,edx", "\tcmp\tecx,01fh",
        "\tsetg\tdl", "\tdec\tedx", "\tand\teax,edx", "\tshl\teax,cl", "\tmov\tdword ptr x,eax"}},
  };
  check_cases("selection_rmw", cases, unit);
  // The checked addition can still work on memory, because add sets the overflow flag there as
  // well; x already holds the wrapped sum when the interrupt comes. The checked shift needs both
  // the old and the shifted value in registers to compare them, so x is written after the check.
  check_cases("selection_rmw_checked",
              {{"checked x = x + y",
                "load/sym sym=$x\nload/sym sym=$y\nadd/plain\nstore/sym sym=$x\n",
                {"\tmov\teax,dword ptr y", "\tadd\tdword ptr x,eax", "\tjno\t@BLBL0", "\tinto\t",
                 "@BLBL0:"}},
               {"checked x = x << 3 is not fused",
                "load/sym sym=$x\nconst/value v1=3 dtype=5 size=4\nop48/plain\nstore/sym sym=$x\n",
                {"\tmov\teax,dword ptr x", "\tmov\tedx,eax", "\tshl\tedx,03h", "\tmov\tecx,edx",
                 "\tsar\tecx,03h", "\tcmp\tecx,eax", "\tje\t@BLBL0", "\tint\t04h",
                 "@BLBL0:", "\tmov\tdword ptr x,edx"}}},
              checked);
}

// A right shift at 2 or 1 bytes shifts the whole register: the bits above
// the value are its sign or zeros first. A call's value and a narrowed
// register hold anything there; a signed load holds the sign.
TEST(Selection, GoldenLinesOfNarrowRightShifts) {
  // h and k are signed 2-byte variables and b is an unsigned 1-byte one, so their loads fill the
  // upper bits with the sign and with zeros. g supplies a 4-byte value of which the cases keep the
  // low part, with unknown bits above it.
  std::string unit = unit_text(5, R"(declare sym=$h class=4 dtype=5 size=2 align=2 name="h"
declare sym=$k class=4 dtype=5 size=2 align=2 name="k"
declare sym=$b class=4 dtype=6 size=1 align=1 name="b"
declare sym=$g class=11 dtype=14 name="g"
type type=&t4 size=4 dtype=5
entry sym=$g linkage=31 type=&t4
)");
  // If a call returns 0x00018000 and 2 bytes are kept, the value is 0x8000 and a logical shift by
  // 4 must give 0x0800. Without movzx, bit 16 would move down and the stored word would be 0x1800.
  // A signed load has the same trouble with a logical shift: 0xfff0 is loaded as 0xfffffff0 and
  // would give 0xffff instead of 0x0fff. An arithmetic shift wants just those sign bits, so
  // nothing is added there. A left shift moves bits upwards, so what lies above the value cannot
  // reach the part that is stored.
  check_cases(
      "selection_narrow_shift",
      {{"a call's value narrowed to 2 bytes, shifted right logically",
        "call/call callee=$g args=0\ncvt/convert word=2 byte=6\n"
        "const/value v1=4 dtype=5 size=2\nop51/plain\nstore/sym sym=$k\n",
        {"\tcall\tg ; SCO", "\tmovzx\teax,ax", "\tshr\teax,04h", "\tmov\tword ptr k,ax"}},
       {"a call's value narrowed to 2 bytes, shifted right arithmetically",
        "call/call callee=$g args=0\ncvt/convert word=2 byte=5\n"
        "const/value v1=4 dtype=5 size=2\nop49/plain\nstore/sym sym=$k\n",
        {"\tcall\tg ; SCO", "\tmovsx\teax,ax", "\tsar\teax,04h", "\tmov\tword ptr k,ax"}},
       {"a signed 2-byte load shifted right logically",
        "load/sym sym=$h\nconst/value v1=4 dtype=5 size=2\nop51/plain\nstore/sym sym=$k\n",
        {"\tmovsx\teax,word ptr h", "\tmovzx\teax,ax", "\tshr\teax,04h", "\tmov\tword ptr k,ax"}},
       {"a signed 2-byte load shifted right arithmetically needs nothing",
        "load/sym sym=$h\nconst/value v1=4 dtype=5 size=2\nop49/plain\nstore/sym sym=$k\n",
        {"\tmovsx\teax,word ptr h", "\tsar\teax,04h", "\tmov\tword ptr k,ax"}},
       {"a narrowed value shifted right logically by a variable count",
        "load/sym sym=$x\nload/sym sym=$y\nadd/plain\ncvt/convert word=2 byte=6\n"
        "load/sym sym=$h\nop51/plain\nstore/sym sym=$k\n",
        {"\tmov\teax,dword ptr y", "\tadd\teax,dword ptr x", "\tmovzx\teax,ax",
         "\tmovsx\tedx,word ptr h", "\tmov\tecx,edx", "\txor\tedx,edx", "\tcmp\tecx,01fh",
         "\tsetg\tdl", "\tdec\tedx", "\tand\teax,edx", "\tshr\teax,cl", "\tmov\tword ptr k,ax"}},
       {"a call's value narrowed to 1 byte, shifted right logically",
        "call/call callee=$g args=0\ncvt/convert word=1 byte=6\n"
        "const/value v1=3 dtype=6 size=1\nop51/plain\nstore/sym sym=$b\n",
        {"\tcall\tg ; SCO", "\tmovzx\teax,al", "\tshr\teax,03h", "\tmov\tbyte ptr b,al"}},
       {"an unsigned 1-byte load shifted right logically needs nothing",
        "load/sym sym=$b\nconst/value v1=3 dtype=6 size=1\nop51/plain\nstore/sym sym=$b\n",
        {"\tmovzx\teax,byte ptr b", "\tshr\teax,03h", "\tmov\tbyte ptr b,al"}},
       {"a shift left of a call's narrowed value needs nothing",
        "call/call callee=$g args=0\ncvt/convert word=2 byte=6\n"
        "const/value v1=4 dtype=5 size=2\nop48/plain\nstore/sym sym=$k\n",
        {"\tcall\tg ; SCO", "\tshl\teax,04h", "\tmov\tword ptr k,ax"}}},
      unit);
}

// and or or with a constant that changes one low byte works on that byte
// register: at size 2 everywhere, at size 4 on processor code 4 alone.
TEST(Selection, GoldenLinesOfByteLogic) {
  // 0x80 lies in the low byte of h, so or works on al and leaves the rest of eax as loaded. The
  // mask 0xFFFF00FF changes byte 1 alone, but without a processor option the and still takes all 4
  // bytes.
  check_cases("selection_byte_logic",
              {{"h | 0x80 at size 2",
                "load/sym sym=$h\nconst/value v1=128 dtype=5 size=2\nor/plain\nstore/sym sym=$k\n",
                {"\tmovsx\teax,word ptr h", "\tor\tal,080h", "\tmov\tword ptr k,ax"}},
               {"x & 0xFFFF00FF at size 4 stays a dword and",
                "load/sym sym=$x\nconst/value v1=-65281 dtype=5 size=4\nand/plain\n"
                "store/sym sym=$y\n",
                {"\tmov\teax,dword ptr x", "\tand\teax,0ffff00ffh", "\tmov\tdword ptr y,eax"}}},
              kUnitWrapping);
  // Adds a processor option to the unit; proc=5 in the text is what the case below calls processor
  // code 4. The mask of byte 1 is 0, so the and on ah clears it and leaves the other three bytes
  // alone.
  std::string code4 = kUnitWrapping;
  code4.replace(code4.find(" level=1"), 8, " level=1 proc=5");
  check_cases("selection_byte_logic4",
              {{"x & 0xFFFF00FF on processor code 4 clears ah",
                "load/sym sym=$x\nconst/value v1=-65281 dtype=5 size=4\nand/plain\n"
                "store/sym sym=$y\n",
                {"\tmov\teax,dword ptr x", "\tand\tah,0h", "\tmov\tdword ptr y,eax"}}},
              code4);
}

// Checked operations in a language with overflow checking and no routine of
// its own: the overflow interrupt, through `into` after the operation's own
// overflow flag, `int 4` where a compare or the constants decide.
TEST(Selection, GoldenLinesOfOverflowChecks) {
  // z is added because the first case stores two results, the sum in y and the value still live in
  // z.
  const std::string checked =
      unit_text(4, "declare sym=$z class=4 dtype=5 size=4 align=4 name=\"z\"\n");
  // lea sets no flags, so the live x is copied and incremented here. Adding 0x80000000 must stay
  // an add: for x = 0 it does not overflow, but the equivalent sub would report that it does. x -
  // 1 as an addition of -1 overflows for the same x, the smallest one. Shifting x = 0x10000000
  // left by 3 and back gives 0xf0000000, which differs from x and raises the interrupt. By 33
  // every nonzero x loses bits, so x is tested itself. 40000 * 50000 is 077359400h and fits;
  // 2147483647 + 1 does not, so its interrupt has no jump around it.
  check_cases(
      "selection_overflow",
      {
          {"x + 1 with x still live",
           "load/sym sym=$x\ndup/plain\naddi/imm v1=1\nstore/sym sym=$y\nstore/sym sym=$z\n",
           {"\tsub\tesp,04h", "\tmov\teax,dword ptr x", "\tmov\t[ebp-04h],eax;\t@CBE0",
            "\tmov\teax,[ebp-04h];\t@CBE0", "\tmov\tedx,eax", "\tinc\tedx", "\tjno\t@BLBL0",
            "\tinto\t", "@BLBL0:", "\tmov\tdword ptr y,edx", "\tmov\tdword ptr z,eax"}},
          {"adding 0x80000000 stays add",
           "load/sym sym=$x\nconst/value v1=-2147483648 dtype=5 size=4\nadd/plain\n"
           "store/sym sym=$y\n",
           {"\tmov\teax,dword ptr x", "\tadd\teax,080000000h", "\tjno\t@BLBL0", "\tinto\t",
            "@BLBL0:", "\tmov\tdword ptr y,eax"}},
          {"x - 0 emits nothing for the subtraction",
           "load/sym sym=$x\nconst/value v1=0 dtype=5 size=4\nsub/plain\nstore/sym sym=$y\n",
           {"\tmov\teax,dword ptr x", "\tmov\tdword ptr y,eax"}},
          {"x - 1 is an addition of -1 with its own overflow flag",
           "load/sym sym=$x\nconst/value v1=1 dtype=5 size=4\nsub/plain\nstore/sym sym=$y\n",
           {"\tmov\teax,dword ptr x", "\tadd\teax,0ffffffffh", "\tjno\t@BLBL0", "\tinto\t",
            "@BLBL0:", "\tmov\tdword ptr y,eax"}},
          {"x << 3 is shifted back and compared",
           "load/sym sym=$x\nconst/value v1=3 dtype=5 size=4\nop48/plain\nstore/sym sym=$y\n",
           {"\tmov\teax,dword ptr x", "\tmov\tedx,eax", "\tshl\tedx,03h", "\tmov\tecx,edx",
            "\tsar\tecx,03h", "\tcmp\tecx,eax", "\tje\t@BLBL0", "\tint\t04h",
            "@BLBL0:", "\tmov\tdword ptr y,edx"}},
          {"x << 33 is 0 and overflows unless x is 0",
           "load/sym sym=$x\nconst/value v1=33 dtype=5 size=4\nop48/plain\nstore/sym sym=$y\n",
           {"\tmov\teax,dword ptr x", "\txor\tedx,edx", "\ttest\teax,eax", "\tje\t@BLBL0",
            "\tint\t04h", "@BLBL0:", "\tmov\tdword ptr y,edx"}},
          {"constants that fit give their value alone",
           "const/value v1=40000 dtype=5 size=4\nconst/value v1=50000 dtype=5 size=4\n"
           "mul/plain\nstore/sym sym=$y\n",
           {"\tmov\tdword ptr y,077359400h"}},
          {"constants that overflow give the wrapped value and the interrupt",
           "const/value v1=2147483647 dtype=5 size=4\nconst/value v1=1 dtype=5 size=4\n"
           "add/plain\nstore/sym sym=$y\n",
           {"\tmov\teax,080000000h", "\tint\t04h", "\tmov\tdword ptr y,eax"}},
      },
      checked);
}

} // namespace
