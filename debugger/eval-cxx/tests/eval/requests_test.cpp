// Requests built from a text, validated once and evaluated or tested again and again.
#include "eval/debug_types.h"
#include "eval/entry_points.h"
#include "eval/front_end_embedding.h"
#include "eval/requests.h"
#include "eval/tree_nodes.h"
#include "eval_fixture.h"
#include "fe/fe_type.h"

namespace orx::cx {
namespace {

// Takes expressions through the whole life of a request: build it from a text, validate it once to
// get its type, then evaluate or test it against memory that the test changes in between. The
// fixture supplies two variables in section 1, the long count at 0x2000 and the double ratio at
// 0x2008, and keeps each built request for release at the end. Its validate and evaluate helpers
// release their results and check that the value stack is empty afterwards, so a leftover item
// shows up at the call that caused it. A request must be validated before evaluation, since
// evaluating first is answered with a failure code.
class CxRequests : public EvalTest {
protected:
  void SetUp() override {
    EvalTest::SetUp();
    ASSERT_EQ(feStart(), 1);
    Static_Variable_Record g;
    g.segment = 1;
    g.type = primitiveType(codeLong);
    engine.declare(context(), "count", g);
    Static_Variable_Record d;
    d.segment = 1;
    d.offset = 8;
    d.type = primitiveType(codeDouble);
    engine.declare(context(), "ratio", d);
    // Variables are declared by segment and offset; this base turns them into addresses, so it has
    // to agree with the addresses that setCount and setRatio write to.
    engine.sections[1] = 0x2000;
    setCount(41);
    setRatio(0.0);
  }
  // Undoes SetUp in reverse: requests go while the front end is still running, and the base
  // fixture is torn down last. The scope state and the built-in type cache are reset as well, so
  // nothing found by one test is seen by the next.
  void TearDown() override {
    for (ExprIntRep r : reps)
      DbgFreeExprIntRep(r);
    feShutdown();
    freeScopeChain();
    scopeState() = ScopeState{};
    fe::feBuiltinTypeCacheClear();
    EvalTest::TearDown();
  }
  // Writes the value in the debuggee's byte order, lowest byte first. Converting to unsigned keeps
  // the bits of a negative number: -7 is stored as f9 ff ff ff.
  void setCount(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    engine.poke(0x2000, {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                         static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)});
  }
  void setRatio(double v) {
    std::vector<unsigned char> bytes(8);
    std::memcpy(bytes.data(), &v, 8);
    engine.poke(0x2008, bytes);
  }
  // Language 2 is C++ and 1 is C. The request is put in reps and freed by TearDown, so a test that
  // frees one itself must take it out of the list first.
  ExprIntRep build(const char *text, uint32_t language = 2) {
    ExprIntRep r = nullptr;
    EXPECT_EQ(DbgBuildExprIntRep(text, context(), language, 0, &r), 0);
    reps.push_back(r);
    return r;
  }
  // Validates TEXT; answers the code and frees the type result.
  uint16_t validate(ExprIntRep r, std::string *type = nullptr) {
    TypeResultInfo info = nullptr;
    const uint16_t code = DbgValidateExpr(r, context(), &info);
    auto *it = reinterpret_cast<ValueStackItem *>(info);
    // An item is handed out exactly when the code is 2; on failure the handle stays null. The
    // handle is a ValueStackItem behind an opaque type, hence the cast.
    EXPECT_EQ(code == 2, it != nullptr);
    if (it && type && it->typeText)
      *type = it->typeText.get();
    if (it) {
      EXPECT_EQ(it->value, nullptr) << "a type result holds no value";
    }
    DbgFreeTypeResultInfo(info);
    EXPECT_EQ(evalState().stackTop, nullptr);
    return code;
  }
  // Evaluates R; answers the code, with the int value in VALUE.
  uint16_t evaluate(ExprIntRep r, int32_t *value = nullptr, uint32_t *resultCode = nullptr) {
    EvalResultInfo info = nullptr;
    const char *text = nullptr;
    const uint16_t code = DbgEvaluateExpr(r, context(), &info, &text);
    auto *it = reinterpret_cast<ValueStackItem *>(info);
    EXPECT_EQ(code == 32, it != nullptr);
    if (it) {
      EXPECT_STREQ(text, r->text.c_str());
      if (resultCode)
        *resultCode = it->resultCode;
      if (value && it->value)
        *value = integerOf(*it);
    }
    // Also reached with a null handle after a failure, which the release function accepts.
    DbgFreeEvalResultInfo(info);
    EXPECT_EQ(evalState().stackTop, nullptr);
    return code;
  }
  DbgTypeId holderType();
  std::vector<ExprIntRep> reps;
};

TEST_F(CxRequests, ValidatedOnceEvaluatedWithEachNewValue) {
  ExprIntRep r = build("count * 2");
  // The request's own text ends with a space that the caller did not write, and the text returned
  // by an evaluation has it too.
  EXPECT_EQ(r->text, "count * 2 ");
  std::string type;
  ASSERT_EQ(validate(r, &type), 2);
  EXPECT_EQ(type, "i");
  int32_t v = 0;
  uint32_t rc = 0;
  ASSERT_EQ(evaluate(r, &v, &rc), 32);
  EXPECT_EQ(rc, 32u);
  EXPECT_EQ(v, 82);
  // Only memory changes here. The second evaluation uses the same validated request and must read
  // count again: -7 * 2 = -14.
  setCount(-7);
  ASSERT_EQ(evaluate(r, &v), 32);
  EXPECT_EQ(v, -14);
}

// A text that cannot be compiled gives 7, whatever the reason. A request that was never validated
// is refused with a different code by each entry point: 33 when evaluated and 11 when tested.
TEST_F(CxRequests, ValidationFailures) {
  EXPECT_EQ(validate(build("count", 3)), 7) << "no such language";
  EXPECT_EQ(validate(build("count count")), 7);
  EXPECT_EQ(validate(build("")), 7);
  EXPECT_EQ(validate(build("nowhere + 1")), 7);
  ExprIntRep never = build("count");
  EXPECT_EQ(evaluate(never), 33) << "never validated";
  EXPECT_EQ(DbgTestExpr(never, context()), 11);
}

TEST_F(CxRequests, TestsTheTruthOfTheValue) {
  ExprIntRep r = build("count");
  ASSERT_EQ(validate(r), 2);
  // 8 means true and 9 means false, the answers a conditional breakpoint needs.
  EXPECT_EQ(DbgTestExpr(r, context()), 8);
  setCount(0);
  EXPECT_EQ(DbgTestExpr(r, context()), 9);
  ExprIntRep d = build("ratio");
  ASSERT_EQ(validate(d), 2);
  EXPECT_EQ(DbgTestExpr(d, context()), 9) << "0.0 is false";
  setRatio(-0.5);
  EXPECT_EQ(DbgTestExpr(d, context()), 8);
  // An address is tested as the address, not as the object's type read from it.
  setRatio(0.0);
  // The address is 0x2008 while the double stored there is 0.0, so reading the object would answer
  // 9.
  ExprIntRep a = build("&ratio");
  ASSERT_EQ(validate(a), 2);
  EXPECT_EQ(DbgTestExpr(a, context()), 8) << "a located object's address is not null";
}

TEST_F(CxRequests, DivisionByAZeroVariable) {
  // Validation does not divide, so the request is accepted whatever count holds. A zero then gives
  // a code of its own, 35 for evaluation and 12 for the truth test, and does not spoil the request
  // for later values.
  ExprIntRep r = build("10 / count");
  ASSERT_EQ(validate(r), 2);
  int32_t v = 0;
  ASSERT_EQ(evaluate(r, &v), 32);
  EXPECT_EQ(v, 0) << "10 / 41";
  setCount(0);
  EXPECT_EQ(evaluate(r), 35);
  EXPECT_EQ(DbgTestExpr(r, context()), 12);
  setCount(5);
  ASSERT_EQ(evaluate(r, &v), 32) << "the request recovers";
  EXPECT_EQ(v, 2);
}

// Two results are alive at once and each must keep its own value, 42 and 40. The text is handed
// out as a bare pointer, so each one is compared before the next evaluation runs.
TEST_F(CxRequests, ResultTextCopyFollowsTheLastEvaluation) {
  ExprIntRep a = build("count + 1");
  ExprIntRep b = build("count - 1");
  ASSERT_EQ(validate(a), 2);
  ASSERT_EQ(validate(b), 2);
  EvalResultInfo ra = nullptr;
  const char *ta = nullptr;
  ASSERT_EQ(DbgEvaluateExpr(a, context(), &ra, &ta), 32);
  EXPECT_STREQ(ta, "count + 1 ");
  EvalResultInfo rb = nullptr;
  const char *tb = nullptr;
  ASSERT_EQ(DbgEvaluateExpr(b, context(), &rb, &tb), 32);
  EXPECT_STREQ(tb, "count - 1 ");
  EXPECT_EQ(valueOf<int32_t>(*reinterpret_cast<ValueStackItem *>(ra)), 42);
  EXPECT_EQ(valueOf<int32_t>(*reinterpret_cast<ValueStackItem *>(rb)), 40);
  DbgFreeEvalResultInfo(ra);
  DbgFreeEvalResultInfo(rb);
  // Null is accepted by both release functions, so callers can release without checking first.
  DbgFreeEvalResultInfo(nullptr);
  DbgFreeExprIntRep(nullptr);
}

// C++'s comparisons and logical operators give bool, of one byte, and true and false are its
// constants; C's give int and knows neither name.
TEST_F(CxRequests, TruthValuesAreBoolsInCxxAndIntsInC) {
  setCount(3);
  // The size matters as much as the value: a bool is one byte and an int four. In "true + 1" the
  // bool is promoted, so the sum is an int of value 2.
  const struct {
    const char *text;
    uint32_t language;
    uint32_t code, size;
    int32_t value;
  } cases[] = {{"count == 3", 2, codeBool, 1, 1}, {"count == 3", 1, codeLong, 4, 1},
               {"!count", 2, codeBool, 1, 0},     {"count && 1", 1, codeLong, 4, 1},
               {"count || 0", 2, codeBool, 1, 1}, {"true", 2, codeBool, 1, 1},
               {"false", 2, codeBool, 1, 0},      {"(bool)count", 2, codeBool, 1, 1},
               {"true + 1", 2, codeLong, 4, 2},   {"count < 2", 2, codeBool, 1, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.language == 2 ? " in C++" : " in C"));
    ExprIntRep r = build(c.text, c.language);
    ASSERT_EQ(validate(r), 2);
    EvalResultInfo info = nullptr;
    const char *text = nullptr;
    ASSERT_EQ(DbgEvaluateExpr(r, context(), &info, &text), 32);
    auto *it = reinterpret_cast<ValueStackItem *>(info);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->typeId.index, c.code);
    EXPECT_EQ(it->size, c.size);
    // integerOf reads the value by the item's type, so the same check serves the one-byte and the
    // four-byte results.
    EXPECT_EQ(integerOf(*it), c.value);
    DbgFreeEvalResultInfo(info);
    // As a breakpoint's condition.
    EXPECT_EQ(DbgTestExpr(r, context()), c.value != 0 ? 8 : 9);
  }
  EXPECT_NE(validate(build("true", 1)), 2) << "C has no true";
}

TEST_F(CxRequests, LogicalOperatorsAndConditionalsEvaluateOnlyWhatDecides) {
  // A right operand or branch that was evaluated would divide by the zero in count.
  const struct {
    const char *text;
    int32_t result;
  } cases[] = {
      {"count && 10 / count", 0},     {"!count || 10 / count", 1}, {"count ? 10 / count : 7", 7},
      {"!count ? 7 : 10 / count", 7}, {"1 && !count", 1},          {"count || 0", 0}};
  setCount(0);
  for (const auto &c : cases) {
    ExprIntRep r = build(c.text);
    ASSERT_EQ(validate(r), 2) << c.text;
    // -1 is not among the expected results, so a value that was never written cannot pass for one.
    int32_t v = -1;
    EXPECT_EQ(evaluate(r, &v), 32) << c.text;
    EXPECT_EQ(v, c.result) << c.text;
  }
  // Validated while count is 0 and evaluated when it is 5. The branch is therefore chosen at each
  // evaluation and not fixed by validation: 10 / 5 = 2.
  ExprIntRep r = build("count ? 10 / count : 7");
  ASSERT_EQ(validate(r), 2);
  setCount(5);
  int32_t v = 0;
  ASSERT_EQ(evaluate(r, &v), 32);
  EXPECT_EQ(v, 2) << "the other branch once count is not zero";
}

// A literal's result holds the characters themselves with their terminator: "abc" takes 4 bytes
// and L"hi", in two-byte units, (2 + 1) * 2 = 6. This works only for a literal that is the whole
// expression; as an operand it is refused with 4.
TEST_F(CxRequests, StringLiteralIsTheWholeResult) {
  ExprIntRep r = build("\"abc\"");
  ASSERT_EQ(validate(r), 2);
  EvalResultInfo info = nullptr;
  const char *text = nullptr;
  ASSERT_EQ(DbgEvaluateExpr(r, context(), &info, &text), 32);
  auto *it = reinterpret_cast<ValueStackItem *>(info);
  EXPECT_EQ(it->size, 4u);
  EXPECT_EQ(it->typeId.index, 132u);
  EXPECT_EQ(it->isStringLiteral, 1u);
  ASSERT_NE(it->value, nullptr);
  // Comparing four bytes takes in the terminating zero as well.
  EXPECT_EQ(std::memcmp(it->value.get(), "abc", 4), 0);
  DbgFreeEvalResultInfo(info);
  ExprIntRep wide = build("L\"hi\"");
  ASSERT_EQ(validate(wide), 2);
  ASSERT_EQ(DbgEvaluateExpr(wide, context(), &info, &text), 32);
  it = reinterpret_cast<ValueStackItem *>(info);
  EXPECT_EQ(it->size, 6u);
  const unsigned char units[] = {'h', 0, 'i', 0, 0, 0};
  EXPECT_EQ(std::memcmp(it->value.get(), units, 6), 0);
  DbgFreeEvalResultInfo(info);
  ExprIntRep indexed = build("\"abc\"[1]");
  EXPECT_EQ(validate(indexed), 4) << "indexing a literal is not supported";
  EXPECT_EQ(evaluate(indexed), 33);
}

// Both operands are valid here, but only the right one may remain as the result: 41 * 3 = 123.
TEST_F(CxRequests, CommaGivesItsRightOperand) {
  ExprIntRep r = build("count, count * 3");
  ASSERT_EQ(validate(r), 2);
  int32_t v = 0;
  ASSERT_EQ(evaluate(r, &v), 32);
  EXPECT_EQ(v, 123);
}

TEST_F(CxRequests, AssignmentIsRefused) { EXPECT_EQ(validate(build("count = 1")), 7); }

// The trace is written to a temporary file and read back. The order of the messages matters too:
// the front end's own error comes before the line saying that validation failed.
TEST_F(CxRequests, FrontEndErrorsAreTracedAndFailTheRequest) {
  std::FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  evalState().traceFile = file;
  evalState().traceOn = 1;
  evalState().traceInternals = 1;
  EXPECT_EQ(validate(build("nowhere + 1")), 7);
  EXPECT_EQ(evalState().frontEndError, 1u);
  std::rewind(file);
  std::string text;
  // The character is kept in an int so that EOF stays distinct from a byte of 0xff.
  for (int c; (c = std::fgetc(file)) != EOF;)
    text += static_cast<char>(c);
  const size_t at = text.find("Error   Sev: ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("error text:\n   ", at), std::string::npos) << text;
  EXPECT_NE(text.find("nowhere", at), std::string::npos) << "the message names it: " << text;
  EXPECT_LT(at, text.find("Validation failed\n")) << text;

  // Cleared so that the check below sees the flag set by the direct call and not by the failed
  // validation above.
  evalState().frontEndError = 0;
  std::fseek(file, 0, SEEK_END); // a write after reading needs a positioning
  // A direct call with known numbers pins the whole line: severity 12, column 5, then the message
  // followed by a space.
  reportFrontEndError("late", 12, 5);
  EXPECT_EQ(evalState().frontEndError, 1u);
  std::rewind(file);
  text.clear();
  for (int c; (c = std::fgetc(file)) != EOF;)
    text += static_cast<char>(c);
  EXPECT_NE(text.find("Error   Sev: 12  Col: 5  error text:\n   late \n"), std::string::npos)
      << text;
}

// An enumeration a block declares: its enumerator and a variable of it, asked in that block.
TEST_F(CxRequests, EnumerationOfABlock) {
  // The list record holds just the address of its first element, so the element is static and does
  // not go away with the function's locals.
  static Value_List_Element positive{"POSITIVE", {1, 1}, nullptr};
  List_Type names;
  names.form = 2;
  names.first = &positive;
  Enumeration_Type e;
  e.element_type = primitiveType(codeLong);
  e.name = engine.text("sign");
  e.enumerator_list = engine.addType(names);
  const DbgTypeId sign = engine.addType(e);
  // The block lies inside the fixture's context. The type, its enumerator and the variable are
  // declared in the block alone, so the requests below have to be built, validated and evaluated
  // with it.
  DbgContext block = engine.addContext(2, context());
  Named_Type_Record udt;
  udt.kind = symbol_udt;
  udt.type = sign;
  engine.declare(block, "sign", udt);
  Constant_Record k;
  k.name = engine.text("POSITIVE");
  k.type = sign;
  // The length is given because the value contains zero bytes; without it the string would end
  // after the first byte.
  k.value = engine.text(std::string("\x01\0\0\0", 4));
  engine.declare(block, "POSITIVE", k);
  Static_Variable_Record way;
  way.segment = 1;
  way.offset = 16;
  way.type = sign;
  engine.declare(block, "way", way);
  // 0x2010 is the base 0x2000 plus the offset 16 of the variable, and the 1 stored there equals
  // the enumerator's value.
  engine.poke(0x2010, {1, 0, 0, 0});
  for (const char *text : {"POSITIVE", "way == POSITIVE", "(int)way"}) {
    SCOPED_TRACE(text);
    ExprIntRep r = nullptr;
    // Built directly because the helper passes the fixture's outer context; the request is still
    // added to reps so that it gets freed.
    ASSERT_EQ(DbgBuildExprIntRep(text, block, 1, 0, &r), 0);
    reps.push_back(r);
    TypeResultInfo type = nullptr;
    ASSERT_EQ(DbgValidateExpr(r, block, &type), 2);
    DbgFreeTypeResultInfo(type);
    EvalResultInfo info = nullptr;
    const char *shown = nullptr;
    ASSERT_EQ(DbgEvaluateExpr(r, block, &info, &shown), 32);
    auto *it = reinterpret_cast<ValueStackItem *>(info);
    ASSERT_NE(it, nullptr);
    ASSERT_NE(it->value, nullptr);
    EXPECT_EQ(valueOf<int32_t>(*it), 1);
    DbgFreeEvalResultInfo(info);
  }
}

// An enumerator named with its enumeration (a scoped one's, as the debug records name it
// beside the enumeration), at the unit's level or from a function of the enumeration's
// namespace; not from outside that namespace.
TEST_F(CxRequests, AnEnumeratorNamedWithItsEnumeration) {
  // The elements are defined last one first, because each needs the address of the one after it:
  // calm, of value 0, leads to cross, of value 1.
  static Value_List_Element cross{"cross", {1, 1}, nullptr};
  static Value_List_Element calm{"calm", {0, 1}, &cross};
  List_Type names;
  names.form = 2;
  names.first = &calm;
  const DbgTypeId list = engine.addType(names);
  // Declares an enumeration together with one constant for each enumerator, named in full, such as
  // "zoo::Weather::cross". Both enumerations use the same enumerator list, so only the names tell
  // them apart.
  auto enumeration = [&](const std::string &name) {
    Enumeration_Type e;
    e.element_type = primitiveType(codeLong);
    e.name = engine.text(name);
    e.enumerator_list = list;
    const DbgTypeId type = engine.addType(e);
    Named_Type_Record udt;
    udt.kind = symbol_udt;
    udt.type = type;
    udt.name = engine.text(name);
    engine.declare(context(), name, udt);
    for (const auto &[enumerator, value] :
         {std::pair{"::calm", "\0\0\0\0"}, std::pair{"::cross", "\x01\0\0\0"}}) {
      Constant_Record k;
      k.name = engine.text(name + enumerator);
      k.type = type;
      // The value arrives as a plain pointer to bytes that include zeros, so all four are copied
      // by count.
      k.value = engine.text(std::string(value, 4));
      engine.declare(context(), name + enumerator, k);
    }
    return type;
  };
  Static_Variable_Record now;
  now.segment = 1;
  now.offset = 16;
  now.type = enumeration("Mood");
  engine.declare(context(), "now", now);
  engine.poke(0x2010, {1, 0, 0, 0});
  enumeration("zoo::Weather");
  Procedure_Record feed;
  feed.second_name = engine.text("zoo::feed");
  feed.name = engine.text("zoo::feed");
  // The context belongs to a function whose name starts with "zoo::". From there "Weather::cross"
  // has to be found as "zoo::Weather::cross", although the text does not mention the namespace.
  DbgContext inside = engine.addContext(2, context(), engine.addSymbol("zoo::feed", feed));
  struct Case {
    DbgContext at;
    const char *text;
    int32_t value;
  };
  // Each case uses its own context for building, validating and evaluating. The sums also show
  // that an enumerator acts as a number: (int)Mood::cross + 1 = 2 and Weather::calm + 3 = 3.
  for (const Case &c :
       {Case{context(), "Mood::cross", 1}, Case{context(), "Mood::calm", 0},
        Case{context(), "now == Mood::cross", 1}, Case{context(), "(int)Mood::cross + 1", 2},
        Case{inside, "Weather::cross", 1}, Case{inside, "Weather::calm + 3", 3}}) {
    SCOPED_TRACE(c.text);
    ExprIntRep r = nullptr;
    ASSERT_EQ(DbgBuildExprIntRep(c.text, c.at, 2, 0, &r), 0);
    reps.push_back(r);
    TypeResultInfo type = nullptr;
    ASSERT_EQ(DbgValidateExpr(r, c.at, &type), 2);
    DbgFreeTypeResultInfo(type);
    EvalResultInfo info = nullptr;
    const char *shown = nullptr;
    ASSERT_EQ(DbgEvaluateExpr(r, c.at, &info, &shown), 32);
    auto *it = reinterpret_cast<ValueStackItem *>(info);
    ASSERT_NE(it, nullptr);
    ASSERT_NE(it->value, nullptr);
    EXPECT_EQ(integerOf(*it), c.value);
    DbgFreeEvalResultInfo(info);
  }
  // The same text as in the cases above, now asked from the outer context. Only the lack of
  // success is checked, not which code is given.
  EXPECT_NE(validate(build("Weather::cross")), 2) << "outside the namespace";
  EXPECT_NE(validate(build("Mood::sunny")), 2) << "no such enumerator";
}

// A function's name is its address, and so is its address; a pointer to a function compares
// with it by address. Nothing reads the function's code.
TEST_F(CxRequests, FunctionDesignatorIsItsAddress) {
  Procedure_Type f;
  f.return_type = primitiveType(codeLong);
  const DbgTypeId function = engine.addType(f);
  // A second section is used for code: add lies at 0x4000 + 0x30 = 0x4030 and mul at 0x4050. No
  // bytes are stored there, so the expected values can come only from the addresses.
  engine.sections[2] = 0x4000;
  Procedure_Record add;
  add.segment = 2;
  add.offset = 0x30;
  add.type = function;
  engine.declare(context(), "add", add);
  Procedure_Record mul = add;
  mul.offset = 0x50;
  engine.declare(context(), "mul", mul);
  Pointer_Type to;
  to.target_type = function;
  Static_Variable_Record op;
  op.segment = 1;
  op.offset = 16;
  op.type = engine.addType(to);
  engine.declare(context(), "op", op);
  // The pointer variable holds 0x4030, lowest byte first, which makes it equal to add and
  // different from mul.
  engine.poke(0x2010, {0x30, 0x40, 0, 0});
  const struct {
    const char *text;
    int32_t value;
  } cases[] = {{"add", 0x4030},  {"&add", 0x4030}, {"*&add", 0x4030}, {"mul", 0x4050},
               {"op == add", 1}, {"op == mul", 0}, {"add == &add", 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    ExprIntRep r = build(c.text, 1);
    ASSERT_EQ(validate(r), 2);
    int32_t v = -1;
    ASSERT_EQ(evaluate(r, &v), 32);
    EXPECT_EQ(v, c.value);
  }
  EXPECT_EQ(validate(build("add(1, 2)", 1)), 7) << "calls stay refused";
}

// The value of R as a monitor shows it, in its default representation.
std::string shownByDefault(ExprIntRep r, DbgContext context) {
  TypeResultInfo type = nullptr;
  if (DbgValidateExpr(r, context, &type) != 2)
    return "(not valid)";
  TreeNodeInfo root = nullptr;
  EXPECT_EQ(DbgBuildRootNodeInfo(type, &root), 14);
  uint16_t count = 0, position = 0;
  const uint16_t *kinds = nullptr, *representations = nullptr;
  EXPECT_EQ(DbgQueryResultType(type, root, &count, &kinds, &representations, &position, nullptr),
            16);
  std::string out = "(no value)";
  EvalResultInfo result = nullptr;
  const char *text = nullptr;
  // With a count of zero there is no representation to pick, so the expression is not evaluated
  // and the list is not indexed.
  if (count != 0 && DbgEvaluateExpr(r, context, &result, &text) == 32) {
    const char *value = nullptr;
    // The formatted text is copied into a string, since it is returned as a bare pointer and the
    // objects behind it are released just below.
    if (DbgFormatTreeValue(root, representations[position], result, &value) == 38)
      out = value;
  }
  // Released in reverse order of creation. The root was built from the type result, so the type
  // result goes last.
  DbgFreeEvalResultInfo(result);
  DbgFreeTreeNodeInfo(root);
  DbgFreeTypeResultInfo(type);
  return out;
}

// The address of a pointer object is an address, however it is reached, never the string the
// pointer's own bytes would make; the pointer it leads to shows its string again.
TEST_F(CxRequests, TheAddressOfAPointerIsShownAsAnAddress) {
  Pointer_Type toChar;
  toChar.flags = 1;
  toChar.target_type = primitiveType(codeChar);
  Static_Variable_Record s;
  s.segment = 1;
  s.offset = 0x10;
  s.type = engine.addType(toChar);
  engine.declare(context(), "s", s);
  // s lies at 0x2010 and holds 0x2020, where the characters are. The first two cases must show the
  // address of s, and the others follow the pointer and show "hi".
  engine.poke(0x2010, {0x20, 0x20, 0, 0});
  engine.poke(0x2020, {'h', 'i', 0});
  const struct {
    const char *text, *shown;
  } cases[] = {{"&s", "0x00002010"},
               {"(char **)&s", "0x00002010"},
               {"*&s", "\"hi\""},
               {"s", "\"hi\""},
               {"&*s", "\"hi\""}};
  for (const auto &c : cases)
    EXPECT_EQ(shownByDefault(build(c.text, 1), context()), c.shown) << c.text;
}

// Uses the value of an expression as an address, in two steps: DbgResultAddressPossible decides
// from the type, then DbgResultAddress evaluates. Success is 61. The failures are 63 when the
// first step did not allow it, 64 for a division by zero and 65 for memory that cannot be read.
TEST_F(CxRequests, ResultShownAsAnAddress) {
  Static_Variable_Record lost;
  lost.segment = 1;
  lost.offset = 0x100; // no memory there
  lost.type = primitiveType(codeLong);
  engine.declare(context(), "lost", lost);
  uint32_t address = 7;
  ExprIntRep never = build("count");
  EXPECT_EQ(DbgResultAddress(never, context(), &address), 63) << "not asked whether it can";
  // The preset 7 shows that a refused call leaves the caller's variable alone.
  EXPECT_EQ(address, 7u);
  const struct {
    const char *text;
    uint32_t possible;
    uint16_t code;
    uint32_t address;
  } cases[] = {
      {"count", 1, 61, 41},  {"count + 0x1000", 1, 61, 0x1029}, {"&count", 1, 61, 0x2000},
      {"ratio", 0, 63, 0},   {"10 / (count - 41)", 1, 64, 0},   {"lost", 1, 65, 0},
      {"nowhere", 0, 63, 0},
  };
  for (const auto &c : cases) {
    ExprIntRep r = build(c.text);
    EXPECT_EQ(DbgResultAddressPossible(r, context()), c.possible) << c.text;
    address = 0;
    EXPECT_EQ(DbgResultAddress(r, context(), &address), c.code) << c.text;
    EXPECT_EQ(address, c.address) << c.text;
  }
  // Asked again, the request keeps one root.
  ExprIntRep r = build("count");
  ASSERT_EQ(DbgResultAddressPossible(r, context()), 1u);
  ASSERT_EQ(DbgResultAddressPossible(r, context()), 1u);
  // The address follows the memory of now, so the question does not have to be asked again after
  // the value changes.
  setCount(5);
  ASSERT_EQ(DbgResultAddress(r, context(), &address), 61);
  EXPECT_EQ(address, 5u);
}

TEST_F(CxRequests, CompiledAgainAfterTheCallerFreedItsTypeResult) {
  ExprIntRep r = build("count + 1");
  TypeResultInfo info = nullptr;
  ASSERT_EQ(DbgValidateExpr(r, context(), &info), 2);
  // The type result is already gone here, so compiling the request again must not depend on it.
  DbgFreeTypeResultInfo(info);
  // The object-model support asks for the names to be compiled again at every pass.
  engine.objectModel = true;
  engine.objectFlags = 64 | 1 | 8 | 16;
  EXPECT_EQ(evaluate(r), 33) << "the passes are bounded";
  // The same request works again without a new validation once the flags no longer call for
  // another pass: 41 + 1 = 42.
  engine.objectFlags = 64 | 1 | 8; // access allowed
  int32_t v = 0;
  ASSERT_EQ(evaluate(r, &v), 32);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(DbgTestExpr(r, context()), 8);
}

// The tree belongs to the caller, yet compiling the request again brings its offsets up to date.
// This works only while the type result and its root are still alive, so nothing is freed before
// the check.
TEST_F(CxRequests, CompiledAgainTheCallersTreeTakesTheOffsetsOfNow) {
  ExprIntRep r = build("count");
  TypeResultInfo info = nullptr;
  ASSERT_EQ(DbgValidateExpr(r, context(), &info), 2);
  TreeNodeInfo root = nullptr;
  ASSERT_EQ(DbgBuildRootNodeInfo(info, &root), 14);
  // An element whose offset is stale.
  auto *element = new TreeNode;
  element->kind = 4;
  element->index = 3;
  element->typeId = primitiveType(codeLong);
  appendChild(root, element);
  engine.objectModel = true;
  engine.objectFlags = 64 | 1 | 8 | 16;
  // The code is of no interest here; the evaluation is run because it makes the request compile
  // again.
  evaluate(r);
  // Element numbers start at 1, so element 3 of four-byte longs lies at (3 - 1) * 4 = 8.
  EXPECT_EQ(element->offset, 8u);
  // The child is freed before its root. Freeing the root must also clear the type result's pointer
  // to it, as the result is still in use afterwards.
  DbgFreeTreeNodeInfo(element);
  DbgFreeTreeNodeInfo(root);
  EXPECT_EQ(reinterpret_cast<ValueStackItem *>(info)->treeRoot, nullptr) << "the root is gone";
  DbgFreeTypeResultInfo(info);
}

TEST_F(CxRequests, TypeResultFreedAfterItsRequest) {
  ExprIntRep r = build("count");
  TypeResultInfo info = nullptr;
  ASSERT_EQ(DbgValidateExpr(r, context(), &info), 2);
  // The request is freed by hand below, so it leaves the list first; otherwise TearDown would free
  // it a second time.
  reps.pop_back();
  auto *it = reinterpret_cast<ValueStackItem *>(info);
  EXPECT_EQ(it->request, r);
  DbgFreeExprIntRep(r);
  // Results and requests may be freed in either order. The result points back at its request, so
  // freeing the request has to clear that pointer before the result is released.
  EXPECT_EQ(it->request, nullptr) << "the result forgets its freed request";
  DbgFreeTypeResultInfo(info);
}

// struct Holder { long kind; long arr[3]; }, declared by its tag.
DbgTypeId CxRequests::holderType() {
  // Names and types are two parallel lists in member order, kind and then arr, each defined from
  // its end. They are static because the records hold only their addresses, and the type ids in
  // them are filled in again at each call. The first number of a name is the member's offset: 0
  // for kind and 4 for arr.
  static Value_List_Element arrName{"arr", {4, 1}, nullptr};
  static Value_List_Element kindName{"kind", {0, 1}, &arrName};
  static Type_List_Element arrType;
  static Type_List_Element kindType;
  Array_Type ints;
  ints.byte_size = 12;
  ints.element_type = primitiveType(codeLong);
  arrType.type = engine.addType(ints);
  kindType.type = primitiveType(codeLong);
  kindType.next = &arrType;
  List_Type names;
  names.form = 1;
  names.first = &kindName;
  List_Type types;
  types.form = 3;
  types.first = &kindType;
  Structure_Type holder;
  // The sizes have to agree with the member list: 4 bytes for kind and 12 for the three longs of
  // arr.
  holder.byte_size = 16;
  holder.member_count = 2;
  holder.name = engine.text("Holder");
  holder.member_name_list = engine.addType(names);
  holder.member_type_list = engine.addType(types);
  const DbgTypeId type = engine.addType(holder);
  Named_Type_Record tag;
  tag.kind = symbol_udt;
  tag.type = type;
  engine.declare(context(), "Holder", tag);
  return type;
}

// An array member reached through its structure, and an array of structures, are shown by their
// elements: the result keeps the array's debug type, not a pointer the member's address was held
// in, nor a type of the text's first letter.
TEST_F(CxRequests, ArrayResultsKeepTheirElementTypes) {
  const DbgTypeId holderType = this->holderType();
  Static_Variable_Record h;
  h.segment = 1;
  h.offset = 0x40;
  h.type = holderType;
  engine.declare(context(), "h", h);
  Array_Type holders;
  holders.byte_size = 32;
  holders.element_type = holderType;
  Static_Variable_Record all;
  all.segment = 1;
  // The array overlays h at the same address, 0x2040, so one block of 32 bytes serves both
  // variables as two holders of 16 bytes.
  all.offset = 0x40;
  all.type = engine.addType(holders);
  engine.declare(context(), "all", all);
  engine.poke(0x2040, {1, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0,
                       2, 0, 0, 0, 40, 0, 0, 0, 50, 0, 0, 0, 60, 0, 0, 0});
  // The counts follow from the sizes: 12 / 4 = 3 longs and 32 / 16 = 2 holders. arr starts 4 bytes
  // into h, so its address is 0x2044 whether it is reached by name or through a pointer.
  const struct {
    const char *text;
    uint32_t count;
    DbgTypeId element;
    uint32_t elementSize;
    uint32_t address;
  } cases[] = {{"h.arr", 3, primitiveType(codeLong), 4, 0x2044},
               {"(&h)->arr", 3, primitiveType(codeLong), 4, 0x2044},
               {"all", 2, holderType, 16, 0x2040}};
  for (const auto &c : cases) {
    ExprIntRep r = build(c.text);
    TypeResultInfo type = nullptr;
    ASSERT_EQ(DbgValidateExpr(r, context(), &type), 2) << c.text;
    EvalResultInfo result = nullptr;
    const char *text = nullptr;
    ASSERT_EQ(DbgEvaluateExpr(r, context(), &result, &text), 32) << c.text;
    auto *it = reinterpret_cast<ValueStackItem *>(result);
    EXPECT_EQ(it->address, c.address) << c.text;
    TreeNodeInfo root = nullptr;
    // Type results and evaluation results are both ValueStackItems, so a tree can be built on the
    // evaluated item, which is the one that has to keep the array type.
    ASSERT_EQ(DbgBuildRootNodeInfo(reinterpret_cast<TypeResultInfo>(result), &root), 14);
    uint32_t count = 0;
    ASSERT_EQ(DbgQueryArrayInfo(reinterpret_cast<TypeResultInfo>(result), root, &count, nullptr),
              20)
        << c.text;
    EXPECT_EQ(count, c.count) << c.text;
    TreeNodeInfo second = nullptr;
    // Asks for element 2, the second one, so its offset must be exactly one element size.
    ASSERT_EQ(DbgQueryArrayElementInfo(reinterpret_cast<TypeResultInfo>(result), root, 2, &second),
              26)
        << c.text;
    EXPECT_EQ(second->offset, c.elementSize) << c.text;
    EXPECT_TRUE(sameType(second->typeId, c.element)) << c.text;
    DbgFreeTreeNodeInfo(second);
    DbgFreeTreeNodeInfo(root);
    DbgFreeEvalResultInfo(result);
    DbgFreeTypeResultInfo(type);
  }
}

// A structure the compiler kept nowhere (a record of no register): its members and elements
// are named and have no value, as the structure has none (gdb's <optimized out>), and so has a
// reference kept nowhere; neither has an address to take, and what a pointer or reference kept
// nowhere leads to is not known at all (gdb's error).
TEST_F(CxRequests, PartsOfAVariableKeptNowhereHaveNoValue) {
  const DbgTypeId holder = holderType();
  Register_Variable_Record gone;
  gone.type = holder;
  engine.declare(context(), "gone", gone);
  Pointer_Type toHolder;
  toHolder.target_type = holder;
  Register_Variable_Record pointer;
  pointer.type = engine.addType(toHolder);
  engine.declare(context(), "pointer", pointer);
  Single_Ref_Type toHolderRef;
  toHolderRef.target_type = holder;
  Register_Variable_Record reference;
  reference.type = engine.addType(toHolderRef);
  engine.declare(context(), "reference", reference);
  for (const char *text :
       {"gone", "gone.kind", "gone.arr[1]", "gone.arr", "pointer", "reference"}) {
    ExprIntRep r = build(text);
    EXPECT_EQ(validate(r), 2) << text;
    EXPECT_EQ(evaluate(r), 34) << text << ": no value";
  }
  for (const char *text : {"&gone", "&gone.kind", "&gone.arr[1]", "*pointer", "pointer->kind",
                           "pointer[1]", "reference.kind", "reference.arr[2]", "&reference"})
    EXPECT_EQ(validate(build(text)), 4) << text;
}

// A debuggee's structure is named with the class key its record gives: `union` for one marked a
// union, `struct` (or `class`) for the others; the other key is refused.
TEST_F(CxRequests, DebuggeeStructuresTakeTheirOwnClassKey) {
  const struct {
    const char *name;
    uint32_t flags;
  } types[] = {{"Word", 2}, {"Pair", 0}};
  // One member list serves both types, so they differ only in name and flags, and it is the flags
  // that decide which key is accepted.
  static Value_List_Element name{"i", {0, 1}, nullptr};
  static Type_List_Element type;
  type.type = primitiveType(codeLong);
  List_Type names;
  names.form = 1;
  names.first = &name;
  List_Type members;
  members.form = 3;
  members.first = &type;
  for (const auto &t : types) {
    Structure_Type s;
    // The member takes only 4 bytes, so a sizeof of 8 must come from the size in the record and
    // not from adding up members.
    s.byte_size = 8;
    s.flags = t.flags;
    s.member_count = 1;
    s.member_name_list = engine.addType(names);
    s.member_type_list = engine.addType(members);
    s.name = engine.text(t.name);
    Named_Type_Record tag;
    tag.kind = symbol_udt;
    tag.type = engine.addType(s);
    engine.declare(context(), t.name, tag);
  }
  const struct {
    const char *text;
    uint16_t code;
  } cases[] = {{"sizeof(union Word)", 2},  {"sizeof(union Word) * 2", 2},
               {"sizeof(struct Word)", 7}, {"sizeof(struct Pair)", 2},
               {"sizeof(class Pair)", 2},  {"sizeof(union Pair)", 7}};
  for (const auto &c : cases) {
    ExprIntRep r = build(c.text);
    ASSERT_EQ(validate(r), c.code) << c.text;
    // A refused text was never validated successfully, so there is nothing to evaluate.
    if (c.code != 2)
      continue;
    int32_t v = 0;
    ASSERT_EQ(evaluate(r, &v), 32) << c.text;
    EXPECT_EQ(v, std::strstr(c.text, "* 2") != nullptr ? 16 : 8) << c.text;
  }
}

// Works on an item made by hand, so neither the fixture nor the front end is needed. Several rows
// have their only nonzero byte last, such as {0, 1} for a 16-bit value, so a test of the first
// byte alone would call them false. Code 140 answers 11, no truth value, although its first byte
// is 1.
TEST(CxTruthValue, ByBuiltInCode) {
  const struct {
    uint32_t code;
    std::vector<unsigned char> bytes;
    uint16_t result;
  } cases[] = {{128, {0}, 9},
               {132, {1}, 8},
               {129, {0, 1}, 8},
               {133, {0, 0}, 9},
               {130, {0, 0, 0, 1}, 8},
               {134, {0, 0, 0, 0}, 9},
               {155, {0, 0, 0, 0, 0, 0, 0, 1}, 8},
               {156, {0, 0, 0, 0, 0, 0, 0, 0}, 9},
               {140, {1, 0, 0, 0}, 11}};
  for (const auto &c : cases) {
    ValueStackItem it;
    it.valueClass = 3;
    it.typeId = primitiveType(c.code);
    // The buffer gets exactly the bytes of the row, so the item's length matches its type and each
    // row stands for one complete value.
    ASSERT_TRUE(it.allocateValue(static_cast<uint32_t>(c.bytes.size())));
    std::memcpy(it.value.get(), c.bytes.data(), c.bytes.size());
    EXPECT_EQ(truthValue(it), c.result) << c.code;
  }
}

} // namespace
} // namespace orx::cx
