// Lookup and evaluation against the fake engine: names, qualification,
// subscripts, reference modification, registers and literals.
#include "cob_fixture.hpp"

namespace {

// Places one record, REC, at image offset 0x200 for the tests below. In them test() gives 8 when a
// relation holds, 9 when it does not, 10 when its operands are refused and 11 when storage gives
// no usable value; evaluate() gives 32 on success.
class CobEval : public CobFixture {
protected:
  void SetUp() override {
    CobFixture::SetUp();
    // 01 REC: AMT packed at 4, TAB OCCURS 10 PIC X(3) at 8, ROW OCCURS 3 with CELL OCCURS 4
    // PIC X(2) at 40, NAME PIC X(10) at 64, DBCS PIC N(5) at 74.
    amount = engine.item("Ck3,2,5");
    text3 = engine.item("Ca3");
    // array() takes the total size in bytes, and the element count follows from it: 30 / 3 = 10
    // here, 8 / 2 = 4 cells and 24 / 8 = 3 rows below.
    tab = engine.array(text3, 30);
    cell = engine.item("Ca2");
    cells = engine.array(cell, 8);
    row = engine.group({{"CELL", cells, 0}}, 8);
    rows = engine.array(row, 24);
    name = engine.item("Ca10");
    dbcs = engine.item("Cy10");
    rec = engine.group({{"AMT", amount, 4},
                        {"TAB", tab, 8},
                        {"ROW", rows, 40},
                        {"NAME", name, 64},
                        {"DBCS", dbcs, 74}},
                       84);
    rec_symbol = engine.static_symbol("REC", 0x200, rec);
    // Each name refers to REC itself, even CELL, which lies inside ROW, so the evaluator has to
    // find the member's path and offset in REC's type.
    for (const char *member : {"AMT", "TAB", "ROW", "CELL", "NAME", "DBCS"})
      engine.member_symbol(member, rec_symbol);
    rec_address = engine.base + 0x200;
  }

  // Packed decimal keeps two digits a byte and the sign in the last half byte, C for plus and D
  // for minus. AMT has two decimals in three bytes, so 12 34 5C reads as +123.45.
  void set_amount(std::initializer_list<int> packed) {
    engine.poke(rec_address + 4, bytes_of(packed));
  }

  DbgTypeId amount, text3, tab, cell, cells, row, rows, name, dbcs, rec;
  const void *rec_symbol = nullptr;
  uint32_t rec_address = 0;
};

TEST_F(CobEval, PackedConditionByValue) {
  set_amount({0x12, 0x34, 0x5C}); // 123.45
  EXPECT_EQ(test("AMT OF REC > 100"), 8);
  EXPECT_EQ(test("AMT > 123.45"), 9);
  EXPECT_EQ(test("AMT >= 123.45"), 8);
  EXPECT_EQ(test("AMT NOT > 123"), 9);
  EXPECT_EQ(test("AMT NOT< 124"), 9);
  EXPECT_EQ(test("AMT NOT = 123.45"), 9);
  EXPECT_EQ(test("AMT <= -5"), 9);
  set_amount({0x00, 0x50, 0x0D}); // -5.00
  EXPECT_EQ(test("AMT OF REC > 100"), 9);
  EXPECT_EQ(test("AMT <= -5"), 8);
  EXPECT_EQ(test("AMT < -4"), 8);
  EXPECT_EQ(test("AMT IN REC = -5"), 8);
  // Invalid packed data is no answer.
  set_amount({0x1A, 0x50, 0x0D});
  EXPECT_EQ(test("AMT > 1"), 11);
  // A read that comes short is a failure, never stale bytes.
  set_amount({0x00, 0x50, 0x0D});
  // Storage again holds a valid -5.00, for which the relation would be true, so 11 can only come
  // from the short count.
  engine.short_reads = true;
  EXPECT_EQ(test("AMT < 1"), 11);
}

TEST_F(CobEval, AmbiguousNamesAndQualification) {
  const DbgTypeId other = engine.group({{"AMT", amount, 0}}, 3);
  const void *second = engine.static_symbol("OTHER", 0x300, other);
  // From here the symbol search for AMT finds two records, and only a qualifier can choose between
  // them.
  engine.member_symbol("AMT", second);
  DbgTypeId type;
  EXPECT_EQ(validate("AMT", &type), 3);
  EXPECT_EQ(validate("AMT OF OTHER", &type), 2);
  EXPECT_TRUE(same_type(type, amount));
  ASSERT_EQ(evaluate("AMT OF OTHER"), 32);
  EXPECT_EQ(result_->base, engine.base + 0x300);
  EXPECT_EQ(name_, "AMT OF OTHER");
  EXPECT_EQ(validate("NOSUCH OF REC"), 3);
  EXPECT_EQ(validate("NOSUCH"), 6);
  // A member twice at different depths of one group.
  const DbgTypeId inner = engine.group({{"WS-A", text3, 0}}, 3);
  // Only WS-GRP is known to the symbol search, so WS-A must be found through the group's type:
  // directly at offset 0, and inside SUB at 3 + 0, which gives 0x403 below.
  const DbgTypeId grp = engine.group({{"WS-A", text3, 0}, {"SUB", inner, 3}}, 6);
  engine.static_symbol("WS-GRP", 0x400, grp);
  EXPECT_EQ(validate("WS-A OF WS-GRP"), 3);
  EXPECT_EQ(evaluate("WS-A OF SUB OF WS-GRP"), 32);
  EXPECT_EQ(result_->base, engine.base + 0x403);
}

TEST_F(CobEval, SubscriptsSelectElements) {
  ASSERT_EQ(evaluate("TAB(2)"), 32);
  EXPECT_EQ(result_->kind, 1);
  EXPECT_EQ(result_->base, rec_address + 8 + 3);
  EXPECT_TRUE(same_type(result_->type, text3));
  EXPECT_EQ(name_, "TAB(2)");
  // Subscripts count from 1. The row moves by (2 - 1) * 8 and the cell by (3 - 1) * 2, so the cell
  // is at 40 + 8 + 4.
  ASSERT_EQ(evaluate("CELL(2, 3)"), 32);
  EXPECT_EQ(result_->base, rec_address + 40 + 8 + 4);
  EXPECT_EQ(name_, "CELL(2, 3)");
  ASSERT_EQ(evaluate("CELL(2 3)"), 32);
  EXPECT_EQ(result_->base, rec_address + 40 + 8 + 4);
  EXPECT_EQ(evaluate("CELL(1, 1, 1)"), 33);
  EXPECT_EQ(validate("CELL(1, 1, 1)"), 5);
  EXPECT_EQ(validate("NAME(1)"), 5);
  // A subscript given by a data item is not converted.
  EXPECT_EQ(evaluate("TAB(AMT)"), 34);
  engine.poke(rec_address + 8 + 3, bytes_of({'A', 'B', 'C'}));
  EXPECT_EQ(test("TAB(2) = 'ABC'"), 8);
  EXPECT_EQ(test("TAB(3) = 'ABC'"), 9);
}

TEST_F(CobEval, SevenDimensionsAndNoEighth) {
  DbgTypeId element = engine.item("Ca1");
  DbgTypeId level = element;
  const char *names[] = {"D7", "D6", "D5", "D4", "D3", "D2", "D1"};
  // Works from the innermost table outwards, doubling the size each time, so DEEP ends at 128
  // bytes. Taking the second element at every level adds 64 + 32 + 16 + 8 + 4 + 2 + 1 = 127.
  for (const char *n : names) {
    const DbgTypeId table = engine.array(level, 2 * cob_type_size(level));
    level = engine.group({{n, table, 0}}, 2 * cob_type_size(level));
  }
  const void *deep = engine.static_symbol("DEEP", 0x1000, level);
  engine.member_symbol("D7", deep);
  ASSERT_EQ(evaluate("D7(2, 2, 2, 2, 2, 2, 2)"), 32);
  EXPECT_EQ(result_->base, engine.base + 0x1000 + 127);
  EXPECT_EQ(evaluate("D7(1, 1, 1, 1, 1, 1, 1, 1)"), 33);
}

TEST_F(CobEval, ReferenceModification) {
  // Positions count from 1, so 3:2 skips two bytes; with the length left out, the rest of the item
  // is taken, 10 - 2 = 8.
  ASSERT_EQ(evaluate("NAME(3:2)"), 32);
  EXPECT_EQ(result_->base, rec_address + 64 + 2);
  EXPECT_EQ(result_->length, 2u);
  EXPECT_EQ(name_, "NAME(3:2)");
  ASSERT_EQ(evaluate("NAME(3:)"), 32);
  EXPECT_EQ(result_->length, 8u);
  // For a DBCS item, position and length count characters of two bytes: 3:2 starts (3 - 1) * 2 = 4
  // bytes in and spans 4.
  ASSERT_EQ(evaluate("DBCS(3:2)"), 32);
  EXPECT_EQ(result_->base, rec_address + 74 + 4);
  EXPECT_EQ(result_->length, 4u);
  ASSERT_EQ(evaluate("TAB(2)(2:1)"), 32);
  EXPECT_EQ(result_->base, rec_address + 8 + 3 + 1);
  EXPECT_EQ(evaluate("NAME(0:2)"), 33);
  EXPECT_EQ(evaluate("NAME(3:0)"), 33);
  // Validation lets a zero start pass; evaluation is what refuses it, with 33 above.
  EXPECT_EQ(validate("NAME(0:2)"), 2);
  EXPECT_EQ(validate("AMT(1:2)"), 5);
  engine.poke(rec_address + 64, bytes_of({'H', 'E', 'L', 'L', 'O', ' ', ' ', ' ', ' ', ' '}));
  EXPECT_EQ(test("NAME(2:3) = 'ELL'"), 8);
  EXPECT_EQ(test("NAME(2:3) = 'ELX'"), 9);
}

TEST_F(CobEval, Registers) {
  cobfake::FakeRegister &eax = engine.registers["EAX"];
  eax.bits = 32;
  const uint32_t v = 0x1234;
  std::memcpy(eax.value, &v, 4);
  ASSERT_EQ(evaluate("EAX"), 32);
  EXPECT_EQ(result_->kind, 2);
  EXPECT_EQ(result_->type.index, 0x86u);
  EXPECT_EQ(format(2), "4660");
  EXPECT_EQ(test("EAX = 4660"), 8);
  // The fake returns this code without filling the buffer, and the evaluator still gets a value,
  // zero, though the register holds 4660. Code 12 below makes formatting fail instead.
  eax.read_code = 10;
  EXPECT_EQ(test("EAX = 0"), 8);
  eax.read_code = 12;
  uint16_t code = 0;
  format(2, &code);
  EXPECT_EQ(code, 43);
  eax.read_code = 0;
  // A register of 16 bits and a narrow one.
  cobfake::FakeRegister &ax = engine.registers["AX"];
  ax.bits = 16;
  ASSERT_EQ(evaluate("AX"), 32);
  EXPECT_EQ(result_->type.index, 0x85u);
  EXPECT_EQ(validate("NOREG"), 6);
}

TEST_F(CobEval, RelationOperandRules) {
  set_amount({0x00, 0x50, 0x0C});    // 5.00
  EXPECT_EQ(test("AMT = NAME"), 10); // a data item on the right
  EXPECT_EQ(test("5 = AMT"), 10);
  EXPECT_EQ(test("AMT + 1 = 5"), 10);
  EXPECT_EQ(test("AMT"), 10);
  EXPECT_EQ(build("A.B"), nullptr);
  EXPECT_EQ(build("A <> B"), nullptr);
  EXPECT_EQ(build("A ="), nullptr);
  EXPECT_EQ(build(""), nullptr);
  EXPECT_EQ(build("H'1F'"), nullptr);
  EXPECT_EQ(test("AMT NOT = 5"), 9);
  EXPECT_EQ(test("AMT NOT=5"), 9);
  EXPECT_EQ(test("AMT = 5;"), 8);
  EXPECT_EQ(validate("NAME = 5"), 5);
  EXPECT_EQ(validate("AMT = 'X'"), 5);
}

TEST_F(CobEval, ScopesAndFrames) {
  // A nested program's item hides its parent's item of the same name.
  cobfake::FakeContext &inner = engine.contexts.emplace_back();
  inner.type = 2;
  inner.outer = &engine.main;
  int marker = 0;
  inner.symbol = &marker; // not a class method
  const DbgTypeId local = engine.item("Ca4");
  // The item sits 8 bytes into its frame; the call-stack entry below puts the frame at 0x2000, so
  // the address is 0x2008.
  engine.frame_symbol("NAME", 8, local, &inner);
  engine.call_stack.push_back({engine.context(&inner), engine.base + 0x2000, 0});
  ExprIntRep rep = build("NAME");
  EvalResultInfo result = nullptr;
  ASSERT_EQ(t.DbgEvaluateExpr(rep, engine.context(&inner), &result, nullptr), 32);
  EXPECT_EQ(result->base, engine.base + 0x2008);
  t.DbgFreeEvalResultInfo(result);
  // From the inner context a name only the parent has is found outward.
  t.DbgFreeExprIntRep(rep);
  rep = build("AMT");
  ASSERT_EQ(t.DbgEvaluateExpr(rep, engine.context(&inner), &result, nullptr), 32);
  EXPECT_EQ(result->base, rec_address + 4);
  t.DbgFreeEvalResultInfo(result);
  t.DbgFreeExprIntRep(rep);
  // A frame item in no active frame.
  engine.call_stack.front().context = engine.context();
  rep = build("NAME");
  EXPECT_EQ(t.DbgEvaluateExpr(rep, engine.context(&inner), &result, nullptr), 36);
  t.DbgFreeExprIntRep(rep);
}

TEST_F(CobEval, Literals) {
  ASSERT_EQ(evaluate("12345678901"), 32);
  EXPECT_EQ(result_->type.index, 0x53u);
  EXPECT_EQ(std::string(result_->bytes.begin(), result_->bytes.end()), "+12345678901");
  EXPECT_EQ(format(2), "12345678901");
  // Leading zeros do not use up the digit limit: two digits matter here, while the 19 significant
  // ones below are refused.
  EXPECT_EQ(evaluate("-0000000000000000000012"), 32);
  EXPECT_EQ(result_->type.index, 0x82u);
  EXPECT_EQ(evaluate("1234567890123456789"), 34);
  ASSERT_EQ(evaluate("X'0A1B'"), 32);
  EXPECT_EQ(result_->type.index, 0x52u);
  EXPECT_EQ(result_->bytes, bytes_of({0x0A, 0x1B}));
  ASSERT_EQ(evaluate("'IT''S'"), 32);
  EXPECT_EQ(result_->type.index, 0x51u);
  EXPECT_EQ(name_, "\"IT'S\"");
  // A Z literal gets a zero byte after its text.
  ASSERT_EQ(evaluate("Z'AB'"), 32);
  EXPECT_EQ(result_->type.index, 0x54u);
  EXPECT_EQ(result_->bytes, bytes_of({'A', 'B', 0}));
  ASSERT_EQ(evaluate("1.5"), 32);
  EXPECT_EQ(result_->type.index, 0x89u);
  EXPECT_EQ(validate("''"), 3);
  EXPECT_EQ(validate("Z''"), 2);
}

} // namespace
