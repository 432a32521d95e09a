// Names found in the program's symbol tables and evaluated over images that
// tools/plisym writes from declarations.
#include "names_fixture.hpp"
#include "stored_values.hpp"

#include "orxws20.h"

#include <cstring>
#include <string>

namespace {

using namespace plieval;

TEST_F(Names, SubscriptedMemberComparedWithConstant) {
  load("DCL 1 A, 2 X FIXED BIN(15), 2 B(2:3) FIXED DEC(7,2);");
  // B(2) = 150.00, B(3) = 50.00: FIXED DEC(7,2) takes 4 bytes.
  poke("A.B", {0x00, 0x15, 0x00, 0x0C, 0x00, 0x05, 0x00, 0x0C});
  EXPECT_EQ(test("A.B(2) > 100"), 8);
  EXPECT_EQ(test("A.B(3) > 100"), 9);
  EXPECT_EQ(test("B(3) = 50"), 8); // partially qualified
  EXPECT_EQ(test("A.B(2) + A.B(3) = 200"), 8);
  EXPECT_EQ(test("A.B(2) > 100"), 8); // again: nothing of the first call is left over
  EXPECT_POOL_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}

TEST_F(Names, SubscriptBounds) {
  load("DCL 1 A, 2 B(2:3) FIXED DEC(7,2);");
  EXPECT_EQ(evaluate("A.B(3)"), 32);
  EXPECT_EQ(evaluate("A.B(4)"), 33);
  EXPECT_FAILURE(1047);
  EXPECT_EQ(evaluate("A.B(1)"), 33);
  EXPECT_FAILURE(1046);
  EXPECT_EQ(evaluate("A.B(2,1)"), 33);
  EXPECT_FAILURE(1045);
  EXPECT_EQ(evaluate("A.B('x')"), 33); // CONVERSION of the subscript
}

TEST_F(Names, PartialQualification) {
  load("DCL 1 A, 2 B, 3 C FIXED BIN(15); DCL 1 X, 2 B, 3 C FIXED BIN(15);");
  poke("A.B.C", {7, 0});
  poke("X.B.C", {9, 0});
  EXPECT_EQ(test("A.B.C = 7"), 8);
  EXPECT_EQ(test("A.C = 7"), 8);
  EXPECT_EQ(test("X.C = 9"), 8);
  EXPECT_EQ(evaluate("B.C"), 33); // ambiguous
  EXPECT_FAILURE(1002);
  EXPECT_EQ(evaluate("C"), 33);
  EXPECT_EQ(evaluate("Q"), 33);
  EXPECT_FAILURE(1002);
  // A built-in is looked for only under a single name.
  EXPECT_EQ(test("LENGTH('abc') = 3"), 8);
  EXPECT_EQ(evaluate("A.LENGTH('abc')"), 33); // A, a structure, taken as a qualifier
  EXPECT_FAILURE(1059);
}

TEST_F(Names, ArraysAndCrossSections) {
  load("DCL M(2,3) FIXED BIN(31);");
  // Row-major: M(2,1) is element 4.
  poke("M", {40, 0, 0, 0}, 12);
  EXP_OPERAND result{};
  EXPECT_EQ(test("M(2,1) = 40"), 8);
  ASSERT_EQ(evaluate("M", &result), 32);
  EXPECT_EQ(result.kind, 2);
  ASSERT_EQ(evaluate("M(*,2)", &result), 32);
  EXPECT_EQ(result.kind, 2);
  ASSERT_NE(result.array_descriptor, nullptr);
  const auto *d = static_cast<const uint8_t *>(result.array_descriptor);
  EXPECT_EQ(word(d, 2), 1u);  // one dimension left
  EXPECT_EQ(word(d, 4), 1u);  // lower bound
  EXPECT_EQ(word(d, 5), 2u);  // extent
  EXPECT_EQ(word(d, 6), 12u); // stride of the first dimension
  EXPECT_EQ(evaluate("M(1)"), 33);
  EXPECT_FAILURE(1044);
}

TEST_F(Names, TypeFunctions) {
  load("DEFINE ORDINAL color (red, green VALUE(5), blue) PREC(15);"
       " DEFINE STRUCTURE 1 node, 2 a FIXED BIN(31), 2 b CHAR(3);"
       " DEFINE STRUCTURE 1 flags, 2 x BIT(4), 2 y BIT(5);"
       " DCL P POINTER; DCL Q OFFSET; DCL K ORDINAL color;");
  poke("P", {0x00, 0x20, 0x00, 0x00});
  EXP_OPERAND result{};
  ASSERT_EQ(evaluate("LAST(:color:)", &result), 32);
  EXPECT_EQ(result.kind, 3);
  EXPECT_EQ(result.type->arith.type, t_ordinal);
  EXPECT_EQ(word(result.type, 1), program_->typeWord("COLOR")); // the ordinal's definition
  EXPECT_EQ(hexOf(result.data, 2), "0600");                     // FIXED BIN(15)-sized
  ASSERT_EQ(evaluate("FIRST(:color:)", &result), 32);
  EXPECT_EQ(hexOf(result.data, 2), "0000");
  EXPECT_EQ(test("SIZE(:node:) = 7"), 8);
  EXPECT_EQ(test("SIZE(:flags:) = 2"), 8); // 9 bits
  ASSERT_EQ(evaluate("BIND(:node, P:)", &result), 32);
  EXPECT_EQ(result.type->arith.type, t_handle);
  EXPECT_EQ(word(result.type, 1), program_->typeWord("NODE"));
  EXPECT_EQ(hexOf(result.data, 4), "00200000");
  const struct {
    const char *text;
    int failure;
    const char *insert1, *insert2;
  } refused[] = {
      {"BIND(:node, Q:)", 1156, nullptr, nullptr},  {"BIND(:node, P, P:)", 1152, "BIND", nullptr},
      {"BIND(:node:)", 1151, "BIND", nullptr},      {"BIND(:color, P:)", 1157, "BIND", "COLOR"},
      {"NEW(:node:)", 1154, "NEW", nullptr},        {"CAST(:node:)", 1153, "CAST", nullptr},
      {"TYPE(:node:)", 1153, "TYPE", nullptr},      {"FIRST(:node:)", 1158, "FIRST", "NODE"},
      {"LAST(:color, P:)", 1152, "LAST", nullptr},  {"SIZE(:color:)", 1157, "SIZE", "COLOR"},
      {"SIZE(:nod:)", 1155, "NOD", nullptr}, // names are compared exactly
      {"FIRST(:colors:)", 1155, "COLORS", nullptr},
  };
  for (const auto &r : refused) {
    EXPECT_EQ(evaluate(r.text), 33) << r.text;
    EXPECT_FAILURE(r.failure) << r.text;
    if (r.insert1 != nullptr) {
      EXPECT_INSERT(1, r.insert1) << r.text;
    }
    if (r.insert2 != nullptr) {
      EXPECT_INSERT(2, r.insert2) << r.text;
    }
  }
}

TEST_F(Names, HandleQualifiedMembers) {
  load("DEFINE STRUCTURE 1 node, 2 a FIXED BIN(31), 2 b CHAR(3), 2 c, 3 d FIXED BIN(15);"
       " DCL 1 N STATIC, 2 a FIXED BIN(31), 2 b CHAR(3), 2 c, 3 d FIXED BIN(15);"
       " DCL H HANDLE(node); DCL P POINTER; DCL d FIXED BIN(15);");
  const uint32_t n = program_->symbol("N").data;
  ASSERT_TRUE(engine_.poke(n, {5, 0, 0, 0, 'x', 'y', 'z', 7, 0}));
  poke("H", {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
             static_cast<uint8_t>(n >> 24)});
  poke("D", {9, 0});
  const TestCase cases[] = {
      {"H => a = 5", 8, 0},
      {"H => b = 'xyz'", 8, 0},
      {"H => c.d = 7", 8, 0},
      {"H => d = 7", 8, 0}, // partially qualified in the type's members only
      {"d = 9", 8, 0},      // the block's own d
      {"H => q = 1", 11, 1002},
      {"P => a = 1", 11, 1142},
      {"BIND(:node, P:) => a = 5", 11, 0}, // a null pointer has nothing to read
  };
  expectTests(cases);
  poke("P", {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
             static_cast<uint8_t>(n >> 24)});
  EXPECT_EQ(test("BIND(:node, P:) => a = 5"), 8);
  EXP_OPERAND result{};
  ASSERT_EQ(evaluate("H => b", &result), 32);
  EXPECT_EQ(result.address, n + 4);
  releaseResult();
  EXPECT_POOL_EQ(poolUsedBytes(keep_pool), poolKeptBytes()); // the member table went again
}

TEST_F(Names, MembersOfTypedStructures) {
  // An element of node is 6 bytes: a FIXED BIN(31), then b CHAR(2).
  load("DEFINE STRUCTURE 1 node, 2 a FIXED BIN(31), 2 b CHAR(2);"
       " DCL T TYPE node; DCL R(3) TYPE node; DCL 1 X, 2 T FIXED BIN(15); DCL 1 Y, 2 T CHAR(1);");
  poke("T", {5, 0, 0, 0, 'h', 'i'});
  poke("R", {7, 0, 0, 0, 'o', 'k'}, 6); // R(2)
  const TestCase cases[] = {
      {"T.a = 5", 8, 0}, // T alone names one level-1 item: its members come from its type
      {"T.b = 'hi'", 8, 0},
      {"R(2).a = 7", 8, 0},
      {"R(2).b = 'ok'", 8, 0},
      {"T.a = 5", 8, 0}, // the rewritten reference again
      {"T.q = 1", 11, 1002},
      {"X.q = 1", 11, 1059}, // X is taken as the qualifier, and it is a
                             // structure
      {"Q.a = 1", 11, 1002}, // Q names nothing
  };
  expectTests(cases);
  EXP_OPERAND result{};
  ASSERT_EQ(evaluate("R(2).b", &result), 32);
  EXPECT_EQ(result.address, program_->symbol("R").data + 6 + 4);
}

TEST_F(Names, ProgramControlComparisons) {
  load("DEFINE ORDINAL color (red, green, blue); DEFINE ORDINAL size (small, big);"
       " DEFINE STRUCTURE 1 node, 2 a FIXED BIN(31);"
       " DCL C1 ORDINAL color; DCL C2 ORDINAL color; DCL Z ORDINAL size; DCL H HANDLE(node);"
       " DCL T TYPE node; DCL L1 LABEL; DCL L2 LABEL; DCL E1 ENTRY; DCL E2 ENTRY;"
       " DCL F1 FILE; DCL F2 FILE; DCL P POINTER; DCL Q POINTER; DCL O OFFSET; DCL R OFFSET;"
       " DCL A AREA(10);");
  poke("C1", {1});
  poke("C2", {2});
  poke("L1", {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0});
  poke("L2", {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0});
  poke("E1", {0, 0x50, 0x40, 0, 1, 0, 0, 0});
  poke("E2", {0, 0x50, 0x40, 0, 2, 0, 0, 0}); // the environments are not compared
  poke("F1", {0x10, 0, 0, 0});
  poke("F2", {0x20, 0, 0, 0});
  poke("P", {0, 0, 0, 0x80});
  poke("Q", {1, 0, 0, 0});
  poke("O", {0, 0, 0, 0x80});
  poke("R", {1, 0, 0, 0});
  poke("H", {1, 0, 0, 0});
  const TestCase cases[] = {
      {"C1 < C2", 8, 0},
      {"C2 = LAST(:color:)", 8, 0},
      {"C1 = Z", 11, 1111},
      {"L1 = L2", 8, 0},
      {"L1 > L2", 11, 1116},
      {"E1 = E2", 8, 0},
      {"E1 ^= E2", 9, 0},
      {"E1 < E2", 11, 1116},
      {"F1 = F2", 9, 0},
      {"F1 = F1", 8, 0},
      {"F1 = P", 11, 1115},
      {"L1 = E1", 11, 1115},
      {"P > Q", 8, 0}, // unsigned
      {"O < R", 8, 0}, // signed
      {"H = BIND(:node, Q:)", 8, 0},
      {"H = Q", 11, 1115},
      {"T = T", 11, 1062},
      {"A = A", 11, 1118},
      {"P = 1", 11, 1114},
  };
  expectTests(cases);
}

TEST_F(Names, ComparisonEdges) {
  load("DCL I FIXED BIN(31); DCL J FIXED BIN(31,2);");
  poke("I", {2, 0, 0, 0});
  poke("J", {9, 0, 0, 0}); // 2.25
  const TestCase cases[] = {
      {"I < J", 8, 0}, // the larger scale goes first and the result is turned round
      {"J > I", 8, 0},          {"I = J", 9, 0},        {"'abc' = 'abc  '", 8, 0},
      {"'101'B < '11'B", 8, 0}, {"'1'B = '1'", 8, 0}, // a BIT operand taken as CHARACTER
      {"1+2I = 1+2I", 8, 0},    {"1+2I ^= 1+3I", 8, 0}, {"1+2I < 2", 11, 1110},
  };
  expectTests(cases);
}

// The shorter GRAPHIC operand is padded with the run time's double-byte blank
// (0x8140), not with zeros nor with single-byte blanks.
TEST_F(Names, GraphicComparisonsPadWithTheDoubleByteBlank) {
  load("DCL G GRAPHIC(2); DCL H GRAPHIC(2); DCL K GRAPHIC(2);");
  poke("G", {0x82, 0x60, 0x81, 0x40});
  poke("H", {0x82, 0x60, 0x81, 0x3F});
  poke("K", {0x82, 0x60, 0x81, 0x41});
  const TestCase cases[] = {
      {"G = '8260'GX", 8, 0},     {"'8260'GX = G", 8, 0},       {"H < '8260'GX", 8, 0},
      {"K > '8260'GX", 8, 0},     {"H = '8260'GX", 9, 0},       {"'8260'GX < K", 8, 0},
      {"G = '82608140'GX", 8, 0}, {"G ^= '8260'GX || H", 8, 0},
  };
  expectTests(cases);
}

// Constants: bit operators, a character string as a number, EBCDIC texts.
TEST_F(Names, ConstantOperands) {
  const struct {
    const char *text;
    uint8_t option8;
    const char *bytes;
  } cases[] = {
      {"'0101'B & '11'B", 0x20, "40"}, {"-'12'", 0x20, "000000000000012D"}, // FIXED DECIMAL(15)
      {"'AB'", 0x20, "4142"},          {"'AB'", 0xA0, "C1C2"},
      {"'C1C2'X", 0xA0, "C1C2"},       {"'a' || 'b'", 0xA0, "8182"},
  };
  for (const auto &c : cases) {
    load("DCL X FIXED BIN(15);", c.option8);
    ExprIntRep rep = nullptr;
    ASSERT_EQ(DBGBUILDEXPRINTREP(c.text, kInner, 0, 0, &rep), 0) << c.text;
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    ASSERT_EQ(DBGEVALUATEEXPR(rep, kInner, &result, &message), 32) << c.text;
    EXPECT_EQ(hexOf(resultOf(result)->operand->data, std::strlen(c.bytes) / 2), c.bytes) << c.text;
    DBGFREEEVALRESULTINFO(result);
    DBGFREEEXPRINTREP(rep);
    TearDown();
    SetUp();
  }
  load("DCL X FIXED BIN(15);", 0xA0);
  EXPECT_EQ(test("'AB' = 'C1C2'X"), 8);
  EXPECT_EQ(test("'AB' > 'ab'"), 8); // EBCDIC order: capitals after small letters
}

// A concatenation longer than 32,767 characters is refused; one of 32,766 is made.
TEST_F(Names, ConcatenationLengthLimit) {
  load("DCL A CHAR(16384); DCL B CHAR(16384); DCL C CHAR(16383); DCL D CHAR(16383);");
  poke("C", plisym::Bytes(16383, 'c'));
  poke("D", plisym::Bytes(16383, 'd'));
  EXPECT_EQ(evaluate("A || B"), 33);
  EXPECT_FAILURE(1124);
  ExprIntRep rep = nullptr;
  ASSERT_EQ(DBGBUILDEXPRINTREP("C || D", kInner, 0, 0, &rep), 0);
  EvalResultInfo result = nullptr;
  const char *message = nullptr;
  ASSERT_EQ(DBGEVALUATEEXPR(rep, kInner, &result, &message), 32);
  const EXP_OPERAND *operand = resultOf(result)->operand;
  EXPECT_EQ(operand->extent->str.length, 32766u);
  const auto *data = static_cast<const uint8_t *>(operand->data);
  EXPECT_EQ(std::string(data, data + 32766), std::string(16383, 'c') + std::string(16383, 'd'));
  DBGFREEEVALRESULTINFO(result);
  DBGFREEEXPRINTREP(rep);
  EXPECT_EQ(test("C || D = C || D"), 8);
}

#ifndef EVALPLI_LOADED // the module's pools
// Failures after the body took keep-pool blocks (copies of records,
// descriptors and values) give every one of them back.
TEST_F(Names, TenThousandFailuresKeepThePoolSize) {
  load("DCL 1 S(2), 2 A FIXED DEC(5), 2 C CHAR(3) VAR; DCL P POINTER;"
       " DCL N FIXED BIN(31) BASED(P); DCL X FIXED BIN(15); BEGIN; DCL Y CHAR(2);");
  poke("S", {3, 0, 'a', 'b', 'c'}, 3);
  poke("Y", {'1', 'x'});
  const char *const failing[] = {"S(1).A + S(2).C", "S(3).A", "S.A(1) / (X - X)",
                                 "P -> N + 1",      "Y * 2",  "X + S.C(2) + Q",
                                 "S(2).C || Y + 1", "X(1)"};
  // Interned texts and descriptors are kept for good; nothing else stays.
  const size_t used = poolUsedBytes(keep_pool) - poolKeptBytes();
  const size_t areas = poolAreaBytes(keep_pool);
  for (int i = 0; i < 10000; ++i)
    ASSERT_EQ(evaluate(failing[i % std::size(failing)]), 33) << failing[i % std::size(failing)];
  EXPECT_EQ(poolUsedBytes(keep_pool) - poolKeptBytes(), used);
  EXPECT_EQ(poolAreaBytes(keep_pool), areas);
}

// A representation found in an enclosing block keeps one snapshot of that block.
TEST_F(Names, OuterNamesOnEveryTestTakeNoMoreStorage) {
  load("DCL X FIXED BIN(15); BEGIN; DCL Y FIXED BIN(15);");
  poke("X", {7, 0});
  ExprIntRep rep = nullptr;
  ASSERT_EQ(DBGBUILDEXPRINTREP("X = 7", kInner, 0, 0, &rep), 0);
  ASSERT_EQ(DBGTESTEXPR(rep, kInner), 8);
  const size_t used = poolUsedBytes(keep_pool);
  for (int i = 0; i < 10000; ++i)
    ASSERT_EQ(DBGTESTEXPR(rep, kInner), 8);
  EXPECT_EQ(poolUsedBytes(keep_pool), used);
  DBGFREEEXPRINTREP(rep);
  EXPECT_POOL_EQ(poolUsedBytes(keep_pool), poolKeptBytes()); // the chain went with the snapshot
}
#endif

TEST_F(Names, InnerBlocksHideOuterOnes) {
  load("DCL X FIXED BIN(15); DCL 1 R, 2 Y FIXED BIN(15); DCL Z FIXED BIN(15) STATIC;"
       " BEGIN; DCL X CHAR(2); DCL W FIXED BIN(15);"
       " BEGIN; DCL Y FIXED BIN(15); DCL 1 Q, 2 X FIXED BIN(15);");
  ASSERT_TRUE(engine_.poke(program_->symbol("X", 0).data, {1, 0}));
  ASSERT_TRUE(engine_.poke(program_->symbol("R.Y", 0).data, {2, 0}));
  ASSERT_TRUE(engine_.poke(program_->symbol("Z", 0).data, {3, 0}));
  ASSERT_TRUE(engine_.poke(program_->symbol("X", 1).data, {'a', 'b'}));
  ASSERT_TRUE(engine_.poke(program_->symbol("W", 1).data, {4, 0}));
  ASSERT_TRUE(engine_.poke(program_->symbol("Y", 2).data, {5, 0}));
  ASSERT_TRUE(engine_.poke(program_->symbol("Q.X", 2).data, {6, 0}));
  EXPECT_NE(program_->symbol("W", 1).data & 0xFFFF0000, program_->symbol("Y", 2).data & 0xFFFF0000);
  EXPECT_EQ(test("Y = 5"), 8);   // the innermost block's own
  EXPECT_EQ(test("R.Y = 2"), 8); // qualified: only the outermost block has it
  EXPECT_EQ(test("W = 4"), 8);   // the middle block's, in its own frame
  EXPECT_EQ(test("Z = 3"), 8);   // static in the outermost block
  EXPECT_EQ(test("Q.X = 6"), 8);
  // X: a partial match (Q.X) in the innermost block is found before the
  // middle block's complete one.
  EXPECT_EQ(test("X = 6"), 8);
  // Q.Y is no qualified name of the tables: Q, a structure, is taken as the
  // qualifier of a typed structure's member.
  EXPECT_EQ(evaluate("Q.Y"), 33);
  EXPECT_FAILURE(1059);
  EXPECT_EQ(evaluate("Q.X.Y"), 33);
  EXPECT_FAILURE(1059);
}

TEST_F(Names, DefinedVariables) {
  load("DCL S CHAR(8); DCL T CHAR(3) DEFINED(S) POSITION(4);"
       " DCL 1 R DEFINED(S), 2 A CHAR(2), 2 B CHAR(2);"
       " BEGIN; DCL U CHAR(2) DEFINED(S) POS(7); DCL V CHAR(2) DEFINED(T);");
  ASSERT_TRUE(engine_.poke(program_->symbol("S").data, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
  EXPECT_EQ(test("T = 'def'"), 8);
  EXPECT_EQ(test("R.A = 'ab'"), 8);
  EXPECT_EQ(test("B = 'cd'"), 8);
  EXPECT_EQ(test("U = 'gh'"), 8); // its base in the enclosing block's frame
  EXPECT_EQ(test("V = 'de'"), 8); // defined on a defined variable
  EXP_OPERAND result{};
  ASSERT_EQ(evaluate("U", &result), 32);
  EXPECT_EQ(result.address, program_->symbol("S").data + 6);
  // A base that names itself ends without an address.
  const uint32_t t = program_->symbol("T").record;
  ASSERT_TRUE(engine_.poke(t + 4, {static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8),
                                   static_cast<uint8_t>(t >> 16), static_cast<uint8_t>(t >> 24)}));
  EXPECT_EQ(evaluate("T"), 33);
  EXPECT_EQ(evaluate("V"), 33);
  EXPECT_EQ(test("U = 'gh'"), 8);
}

TEST_F(Names, MembersOfAnArrayOfStructures) {
  // An element of S is 2 + 3 x 5 bytes: A FIXED BIN(15), then C(3) CHAR(5).
  load("DCL 1 S(2), 2 A FIXED BIN(15), 2 C(3) CHAR(5); DCL 1 T(0:1), 2 U(2), 3 V FIXED BIN(7);");
  poke("S", {11, 0}, 0);
  poke("S", {22, 0}, 17);
  poke("S", {'x', 'y', 'z', ' ', ' '}, 17 + 2 + 2 * 5); // S(2).C(3)
  poke("T", {1, 2, 3, 4});
  EXPECT_EQ(test("S(1).A = 11"), 8);
  EXPECT_EQ(test("S(2).A = 22"), 8);
  EXPECT_EQ(test("S.A(2) = 22"), 8); // the subscripts may follow the whole name
  EXPECT_EQ(test("S(2).C(3) = 'xyz'"), 8);
  EXPECT_EQ(test("C(2,3) = 'xyz'"), 8);
  EXPECT_EQ(test("T(1).U(1).V = 3"), 8);
  EXPECT_EQ(test("V(0,2) = 2"), 8);
  EXP_OPERAND result{};
  ASSERT_EQ(evaluate("S(2).A", &result), 32);
  EXPECT_EQ(result.address, program_->symbol("S").data + 17);
  ASSERT_EQ(evaluate("S.C", &result), 32);
  EXPECT_EQ(result.kind, 2);
  const auto *d = static_cast<const uint8_t *>(result.array_descriptor);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(word(d, 2), 2u);               // two dimensions, S's first
  EXPECT_EQ(word(d, 6), 17u);              // stride of S
  EXPECT_EQ(word(d, 9), 5u);               // stride of C
  EXPECT_EQ(word(d, 3), 17u + 5u);         // the origin: the lower bounds times the strides
  ASSERT_EQ(evaluate("S.A", &result), 32); // the same descriptor twice shares one copy
  const void *first = result.array_descriptor;
  ASSERT_EQ(evaluate("S.A", &result), 32);
  EXPECT_EQ(result.array_descriptor, first);
  EXPECT_EQ(evaluate("S(3).A"), 33);
  EXPECT_FAILURE(1047);
  EXPECT_EQ(evaluate("S(1).C"), 33); // two dimensions want two subscripts
  EXPECT_FAILURE(1044);
}

TEST_F(Names, UnalignedBitArrays) {
  // Five 3-bit elements bit after bit: 101 011 110 000 111 (then a pad bit).
  load("DCL B(5) BIT(3) UNALIGNED STATIC; DCL PAD CHAR(40000) STATIC; DCL A(2) BIT(3);");
  poke("B", {0b10101111, 0b00001110});
  EXPECT_EQ(test("B(1) = '101'B"), 8);
  EXPECT_EQ(test("B(2) = '011'B"), 8);
  EXPECT_EQ(test("B(3) = '110'B"), 8); // across the byte boundary
  EXPECT_EQ(test("B(4) = '000'B"), 8);
  EXPECT_EQ(test("B(5) = '111'B"), 8);
  EXP_OPERAND result{};
  ASSERT_EQ(evaluate("B(5)", &result), 32);
  EXPECT_EQ(result.address, program_->symbol("B").data + 1);
  EXPECT_EQ(result.extent->str.bit_offset, 4);
  EXPECT_EQ(evaluate("B(6)"), 33);
  EXPECT_FAILURE(1047);
  // A length part claiming more bits than were read is refused, not copied.
  const uint32_t record = program_->symbol("B").record;
  const plisym::Bytes r = engine_.peek(record, 28);
  const uint32_t descriptor = plisym::readWord(r, 8);
  ASSERT_TRUE(engine_.poke(descriptor + 16 + 12 + 4, {0x08, 0x00, 0x04, 0x00})); // 32769 bytes
  EXPECT_EQ(test("B(3) = '110'B"), 11);
  ASSERT_TRUE(engine_.poke(descriptor + 16 + 12 + 4, {3, 0, 0, 0}));
  EXPECT_EQ(test("B(3) = '110'B"), 8);
  // Aligned BIT arrays keep a byte per element.
  poke("A", {0b01000000, 0b11000000});
  EXPECT_EQ(test("A(2) = '110'B"), 8);
}

TEST_F(Names, StringsAndPointers) {
  load("DCL S CHAR(5); DCL V CHAR(8) VAR; DCL P POINTER; DCL N FIXED BIN(31) BASED(P);"
       " DCL T(3) FIXED BIN(31) STATIC; DCL Q FIXED BIN(31) BASED;");
  poke("S", {'a', 'b', 'c', ' ', ' '});
  poke("V", {3, 0, 'x', 'y', 'z'});
  const uint32_t target = program_->symbol("T").data + 4;
  poke("T", {0, 0, 0, 0, 77, 0, 0, 0});
  poke("P", {static_cast<uint8_t>(target), static_cast<uint8_t>(target >> 8),
             static_cast<uint8_t>(target >> 16), static_cast<uint8_t>(target >> 24)});
  EXPECT_EQ(test("S = 'abc'"), 8);
  EXPECT_EQ(test("V = 'xyz'"), 8);
  EXPECT_EQ(test("S || V = 'abc  xyz'"), 8);
  EXPECT_EQ(test("P -> N = 77"), 8);
  EXPECT_EQ(test("P"), 11);     // a pointer is not a condition
  EXPECT_EQ(test("N = 77"), 8); // through its locator P
  EXPECT_EQ(evaluate("Q"), 33); // BASED without a locator has no address
  poke("P", {0, 0, 0, 0});
  EXPECT_EQ(evaluate("N"), 33);      // its locator null
  EXPECT_EQ(evaluate("P -> N"), 33); // a null pointer
  EXPECT_EQ(evaluate("S -> N"), 33);
  EXPECT_FAILURE(1060);
  EXPECT_EQ(evaluate("P -> S"), 33);
  EXPECT_FAILURE(1061);
}

TEST_F(Names, ResultAddressOfAPointerVariable) {
  load("DCL P POINTER; DCL X FIXED BIN(31);");
  poke("P", {0x00, 0x20, 0x00, 0x00});
  ExprIntRep rep = nullptr;
  ASSERT_EQ(DBGBUILDEXPRINTREP("P", kInner, 0, 0, &rep), 0);
  uint32_t address = 0;
  EXPECT_EQ(DBGRESULTADDRESS(rep, kInner, &address), 61);
  EXPECT_EQ(address, 0x2000u); // where the pointer points
  DBGFREEEXPRINTREP(rep);
  ASSERT_EQ(DBGBUILDEXPRINTREP("X", kInner, 0, 0, &rep), 0);
  EXPECT_EQ(DBGRESULTADDRESS(rep, kInner, &address), 61);
  EXPECT_EQ(address, program_->symbol("X").data);
  EXPECT_EQ(DBGRESULTADDRESSPOSSIBLE(rep, kInner), 1u);
  DBGFREEEXPRINTREP(rep);
}

TEST_F(Names, UnreadableVariableHasNoValue) {
  load("DCL X FIXED BIN(31);");
  engine_.fail.clear();
  // The frame is readable for _SFI, but not where X lies.
  const uint32_t x = program_->symbol("X").data;
  plisym::Bytes frame = engine_.peek(0x00120000, x - 0x00120000);
  engine_.memory.erase(0x00120000);
  engine_.map(0x00120000, frame);
  EXP_OPERAND result{};
  ASSERT_EQ(evaluate("X", &result), 32);
  EXPECT_EQ(result.kind, 1);
  EXPECT_EQ(result.data, nullptr);
  EXPECT_EQ(evaluate("X + 1"), 33);
}

TEST_F(Names, TooManyDimensionsAreRefused) {
  load("DCL M(2) FIXED BIN(31);");
  const uint32_t record = program_->symbol("M").record;
  ASSERT_TRUE(engine_.poke(record + 1, {16}));
  EXPECT_EQ(evaluate("M(1)"), 33);
  EXPECT_FAILURE(1002);
}

} // namespace

namespace {

// The result type the engine is told, by what was evaluated.
class ResultType : public Names {
protected:
  std::string query(const std::string &text) {
    ExprIntRep rep = nullptr;
    if (DBGBUILDEXPRINTREP(text.c_str(), kInner, 0, 0, &rep) != 0)
      return "not built";
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    std::string out;
    if (DBGEVALUATEEXPR(rep, kInner, &result, &message) == 32) {
      uint16_t count = 9, position = 9;
      const uint16_t *kinds = nullptr, *reps = nullptr;
      const char *name = "x";
      EXPECT_EQ(DBGQUERYRESULTTYPE(reinterpret_cast<TypeResultInfo>(result), nullptr, &count,
                                   &kinds, &reps, &position, &name),
                16);
      for (uint16_t i = 0; i < count; ++i)
        out += std::to_string(kinds[i]) + "/" + std::to_string(reps[i]) + " ";
      out += "@" + std::to_string(position);
      DBGFREEEVALRESULTINFO(result);
    }
    DBGFREEEXPRINTREP(rep);
    return out;
  }
};

TEST_F(ResultType, ByType) {
  load("DCL M(2) FIXED BIN(31); DCL 1 S, 2 A FIXED BIN(15); DCL P POINTER;");
  const struct {
    const char *text, *type;
  } cases[] = {{"1+2", "0/2 0/1 @0"},  {"'ab'", "0/6 0/1 @0"}, {"1E0", "0/8 0/1 @0"},
               {"'1'B", "0/4 0/1 @0"}, {"M", "3/0 @0"},        {"S", "2/0 @0"},
               {"M(1)", "0/4 0/1 @0"}, {"P", "0/9 0/1 @0"}};
  for (const auto &c : cases)
    EXPECT_EQ(query(c.text), c.type) << c.text;
  EXPECT_EQ(DBGSETDEFAULTREP(9, 1), 54);
  EXPECT_EQ(query("1+2"), "0/2 0/1 @1");
  EXPECT_EQ(DBGSETDEFAULTREP(9, 2), 54);
}

} // namespace

namespace {

class ArrayNodes : public Names {
protected:
  EvalResultInfo result_ = nullptr;
  ExprIntRep rep_ = nullptr;
  TreeNodeInfo root_ = nullptr;
  void open(const std::string &text) {
    ASSERT_EQ(DBGBUILDEXPRINTREP(text.c_str(), kInner, 0, 0, &rep_), 0);
    const char *message = nullptr;
    ASSERT_EQ(DBGEVALUATEEXPR(rep_, kInner, &result_, &message), 32);
    ASSERT_EQ(DBGBUILDROOTNODEINFO(reinterpret_cast<TypeResultInfo>(result_), &root_), 14);
  }
  void TearDown() override {
    releaseResult();
    if (result_ != nullptr)
      DBGFREEEVALRESULTINFO(result_);
    if (rep_ != nullptr)
      DBGFREEEXPRINTREP(rep_);
    EXPECT_POOL_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
    Names::TearDown();
  }
};

TEST_F(ArrayNodes, ElementsSubscriptsAndNames) {
  load("DCL A(2,3) FIXED BIN(31);");
  for (uint8_t i = 0; i < 6; ++i)
    poke("A", {static_cast<uint8_t>(10 * (i + 1)), 0, 0, 0}, 4u * i);
  open("A");
  uint32_t count = 0, first = 0;
  EXPECT_EQ(DBGQUERYARRAYINFO(nullptr, root_, &count, &first), 20);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(first, 1u);
  TreeNodeInfo element = nullptr;
  ASSERT_EQ(DBGQUERYARRAYELEMENTINFO(nullptr, root_, 4, &element), 26);
  const EXP_OPERAND *e = nodeOf(element);
  EXPECT_EQ(e->kind, 1);
  ASSERT_NE(e->data, nullptr);
  EXPECT_EQ(static_cast<const uint8_t *>(e->data)[0], 40); // A(2,1)
  EXPECT_STREQ(DBGARRAYELEMENTFULLNAME(nullptr, root_, "A", 0), "A(2,1)");
  DBGFREETREENODEINFO(element);
  for (uint32_t bad : {0u, 7u, 0xFFFFFFFFu})
    EXPECT_EQ(DBGQUERYARRAYELEMENTINFO(nullptr, root_, bad, &element), 27) << bad;
  // A name that would not fit the 260-byte buffer gives no text.
  ASSERT_EQ(DBGQUERYARRAYELEMENTINFO(nullptr, root_, 1, &element), 26);
  DBGFREETREENODEINFO(element);
  EXPECT_EQ(DBGARRAYELEMENTFULLNAME(nullptr, root_, std::string(300, 'N').c_str(), 0), nullptr);
}

TEST_F(ArrayNodes, StructureMemberCount) {
  // Direct members only: B's own members do not count.
  load("DCL 1 S, 2 A FIXED BIN(15), 2 B, 3 C FIXED BIN(15), 3 D FIXED BIN(15), 2 E CHAR(2);");
  open("S");
  uint32_t count = 0;
  EXPECT_EQ(DBGQUERYSTRUCTINFO(nullptr, root_, &count), 18);
  EXPECT_EQ(count, 3u);
}

TEST_F(ArrayNodes, MembersOfAnElementOfAnArrayOfStructures) {
  load("DCL 1 S(2), 2 A FIXED BIN(15), 2 C(3) CHAR(1);");
  poke("S", {22, 0, 'x', 'y', 'z'}, 5); // S(2)
  open("S(2)");
  uint32_t count = 0;
  ASSERT_EQ(DBGQUERYSTRUCTINFO(nullptr, root_, &count), 18);
  EXPECT_EQ(count, 2u);
  TreeNodeInfo a = nullptr, c = nullptr;
  const char *name = nullptr;
  const auto info = reinterpret_cast<TypeResultInfo>(result_);
  ASSERT_EQ(DBGQUERYSTRUCTELEMENTINFO(info, root_, 1, &a, &name), 24);
  EXPECT_STREQ(name, "A");
  EXPECT_EQ(nodeOf(a)->kind, 1); // S(2).A is one value
  ASSERT_NE(nodeOf(a)->data, nullptr);
  EXPECT_EQ(static_cast<const uint8_t *>(nodeOf(a)->data)[0], 22);
  ASSERT_EQ(DBGQUERYSTRUCTELEMENTINFO(info, root_, 2, &c, &name), 24);
  EXPECT_STREQ(name, "C");
  EXPECT_EQ(nodeOf(c)->kind, 2); // S(2).C has its own three elements
  uint32_t first = 0;
  ASSERT_EQ(DBGQUERYARRAYINFO(nullptr, c, &count, &first), 20);
  EXPECT_EQ(count, 3u);
  TreeNodeInfo element = nullptr;
  ASSERT_EQ(DBGQUERYARRAYELEMENTINFO(nullptr, c, 3, &element), 26);
  EXPECT_EQ(static_cast<const uint8_t *>(nodeOf(element)->data)[0], 'z');
  DBGFREETREENODEINFO(element);
  DBGFREETREENODEINFO(c);
  DBGFREETREENODEINFO(a);
}

TEST_F(ArrayNodes, NegativeBoundsAreWrittenInTheirWidth) {
  load("DCL V(-5:5) FIXED BIN(15);");
  poke("V", {99, 0}, 10); // V(0)
  open("V");
  TreeNodeInfo element = nullptr;
  ASSERT_EQ(DBGQUERYARRAYELEMENTINFO(nullptr, root_, 6, &element), 26);
  EXPECT_EQ(static_cast<const uint8_t *>(nodeOf(element)->data)[0], 99);
  EXPECT_STREQ(DBGARRAYELEMENTFULLNAME(nullptr, root_, "V", 0), "V( 0)");
  DBGFREETREENODEINFO(element);
}

TEST_F(ArrayNodes, CrossSectionElements) {
  load("DCL M(2,3) FIXED BIN(31);");
  for (uint8_t i = 0; i < 6; ++i)
    poke("M", {static_cast<uint8_t>(i + 1), 0, 0, 0}, 4u * i);
  open("M(*,2)");
  uint32_t count = 0, first = 0;
  EXPECT_EQ(DBGQUERYARRAYINFO(nullptr, root_, &count, &first), 20);
  EXPECT_EQ(count, 2u);
  TreeNodeInfo element = nullptr;
  ASSERT_EQ(DBGQUERYARRAYELEMENTINFO(nullptr, root_, 2, &element), 26);
  EXPECT_EQ(static_cast<const uint8_t *>(nodeOf(element)->data)[0], 5); // M(2,2)
  DBGFREETREENODEINFO(element);
}

} // namespace

namespace {

TEST_F(Formatting, Values) {
  load("DCL P POINTER; DCL Q POINTER NONNATIVE; DCL O OFFSET; DCL D FIXED DEC(5,2);"
       " DCL B BIT(4); DCL C CHAR(2); DCL L LABEL; DCL G GRAPHIC(2); DCL F FLOAT BIN(53);");
  poke("P", {0x00, 0x10, 0x00, 0x00});
  poke("Q", {0x00, 0x00, 0x10, 0x00});
  poke("O", {0x10, 0x00, 0x00, 0x00});
  poke("D", {0x12, 0x34, 0x5C});
  poke("B", {0xA0});
  poke("C", {'A', 'B'});
  poke("G", {0x41, 0x00, 0x42, 0x00});
  EXPECT_EQ(format("P"), "PTRVALUE('00001000'xn)");
  EXPECT_EQ(format("Q"), "PTRVALUE('00001000'xn)"); // the same value stored NONNATIVE
  EXPECT_EQ(format("O"), "OFFSETVALUE('00000010'xn)");
  EXPECT_EQ(format("B"), "'1010'B");
  EXPECT_EQ(format("B", 1), "'A0'BX");
  EXPECT_EQ(format("C"), "'AB'");
  EXPECT_EQ(format("C", 1), "'4142'X");
  EXPECT_EQ(format("G", 1), "'41004200'GX");
  EXPECT_EQ(format("L"), "not evaluated"); // a LABEL value has no text
  // Computational values read as the run time's character form of the same bytes.
  const uint8_t packed[3] = {0x12, 0x34, 0x5C};
  EXPECT_EQ(format("D"), storedvalues::runTimeText(packed, 5, 2));
  EXPECT_EQ(format("D", 1), "12345C");
  EXPECT_POOL_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}

TEST_F(Formatting, HandlesAndUnalignedBits) {
  load("DEFINE STRUCTURE 1 node, 2 a FIXED BIN(31); DEFINE STRUCTURE 1 leaf, 2 b CHAR(1);"
       " DCL H HANDLE(node); DCL K HANDLE(leaf); DCL P POINTER; DCL B(3) BIT(3) UNALIGNED;");
  poke("H", {0x00, 0x20, 0x00, 0x00});
  poke("K", {0x10, 0x00, 0x00, 0x00});
  poke("P", {0x00, 0x30, 0x00, 0x00});
  poke("B", {0b00010110, 0b00000000});
  const std::string h = format("H");
  EXPECT_EQ(h, "BIND(: NODE, PTRVALUE('00002000'xn) :)");
  EXPECT_EQ(h.size(), 4 + 34u);
  EXPECT_EQ(format("K"), "BIND(: LEAF, PTRVALUE('00000010'xn) :)");
  EXPECT_EQ(format("BIND(:node, P:)"), "BIND(: NODE, PTRVALUE('00003000'xn) :)");
  EXPECT_EQ(format("B(2)"), "'101'B"); // bits 3 to 5
  EXPECT_EQ(format("B(3)"), "'100'B"); // across the byte boundary
}

TEST_F(Formatting, EbcdicCharacters) {
  program_ = std::make_unique<plisym::Program>("DCL C CHAR(2) EBCDIC;");
  engine_.stack = {{kInner, 0x00120000, 0x0011F000}};
  plisym::RuntimeImage image;
  image.option8 = 0xA0;
  image.option10 = 31;
  for (auto &segment : program_->layout(image))
    engine_.map(segment.address, segment.bytes);
  engine_.symbol("_SFI", image.sfi_offset, {kInner});
  poke("C", {0xC1, 0xC2});
  EXPECT_EQ(format("C"), "'AB'");
  EXPECT_EQ(format("C", 1), "'C1C2'X");
  EXPECT_EQ(format("'AB'"), "'AB'"); // an EBCDIC constant shows in ASCII again
}

} // namespace

namespace {

// The members of a structure node, walked in order.
TEST_F(Formatting, StructureMembers) {
  load("DCL 1 S, 2 A FIXED BIN(15), 2 B, 3 C FIXED BIN(15), 3 D CHAR(2), 2 E FIXED BIN(31),"
       " 2 F(2) FIXED BIN(15); DCL X FIXED BIN(15);");
  poke("S.A", {0x07, 0x00});
  poke("S.B.C", {0x08, 0x00});
  poke("S.B.D", {'h', 'i'});
  poke("S.E", {0x09, 0x00, 0x00, 0x00});
  ExprIntRep rep = nullptr;
  ASSERT_EQ(DBGBUILDEXPRINTREP("S", kInner, 0, 0, &rep), 0);
  EvalResultInfo result = nullptr;
  const char *message = nullptr;
  ASSERT_EQ(DBGEVALUATEEXPR(rep, kInner, &result, &message), 32);
  auto info = reinterpret_cast<TypeResultInfo>(result);
  TreeNodeInfo root = nullptr;
  ASSERT_EQ(DBGBUILDROOTNODEINFO(info, &root), 14);
  uint32_t count = 0;
  ASSERT_EQ(DBGQUERYSTRUCTINFO(info, root, &count), 18);
  EXPECT_EQ(count, 4u);
  struct Member {
    std::string name;
    uint8_t kind;
    uint32_t members;
    std::string value;
  };
  auto member = [&](TreeNodeInfo parent, uint32_t index) {
    TreeNodeInfo node = nullptr;
    const char *name = nullptr;
    Member m{"code " + std::to_string(DBGQUERYSTRUCTELEMENTINFO(info, parent, index, &node, &name)),
             0, 0, ""};
    if (node == nullptr)
      return std::pair{m, node};
    m.name = name;
    m.kind = nodeOf(node)->kind;
    m.members = nodeOf(node)->member_count;
    if (m.kind == 1) {
      const char *text = nullptr;
      if (DBGFORMATTREEVALUE(node, 0, result, &text) == 38)
        m.value = text;
    }
    return std::pair{m, node};
  };
  auto [a, an] = member(root, 1);
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.kind, 1);
  EXPECT_EQ(a.value.substr(a.value.find_first_not_of(' ')), "7");
  auto [b, bn] = member(root, 2);
  EXPECT_EQ(b.name, "B"); // its own name, not S.B
  EXPECT_EQ(b.kind, 2);
  EXPECT_EQ(b.members, 2u);
  auto [e, en] = member(root, 3); // C and D are B's
  EXPECT_EQ(e.name, "E");
  EXPECT_EQ(e.value.substr(e.value.find_first_not_of(' ')), "9");
  auto [f, fn] = member(root, 4);
  EXPECT_EQ(f.name, "F");
  EXPECT_EQ(f.kind, 2); // an array member
  uint32_t elements = 0, first = 0;
  EXPECT_EQ(DBGQUERYARRAYINFO(info, fn, &elements, &first), 20);
  EXPECT_EQ(elements, 2u);
  // No member past the last one: X follows S but is none of its members.
  auto [past, pn] = member(root, 5);
  EXPECT_EQ(past.name, "code 25");
  // B's members, then a restart with index 1.
  auto [c, cn] = member(bn, 1);
  EXPECT_EQ(c.name, "C");
  EXPECT_EQ(c.value.substr(c.value.find_first_not_of(' ')), "8");
  auto [d, dn] = member(bn, 2);
  EXPECT_EQ(d.name, "D");
  EXPECT_EQ(d.value, "'hi'");
  auto [again, agn] = member(root, 1);
  EXPECT_EQ(again.name, "A");
  // A scalar has no members.
  TreeNodeInfo none = nullptr;
  const char *name = nullptr;
  EXPECT_EQ(DBGQUERYSTRUCTELEMENTINFO(info, an, 1, &none, &name), 25);
  for (TreeNodeInfo n : {an, bn, en, fn, cn, dn, agn})
    DBGFREETREENODEINFO(n);
  DBGFREEEVALRESULTINFO(result);
  DBGFREEEXPRINTREP(rep);
  EXPECT_POOL_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}

} // namespace

namespace {

// New values typed for a node, converted into its type and written back.
class Update : public Names {
protected:
  // DBGUPDATETREEVALUE of text into the result of target; the node's bytes after it.
  uint16_t update(const std::string &target, const char *text,
                  plisym::Bytes *node_bytes = nullptr) {
    ExprIntRep rep = nullptr;
    if (DBGBUILDEXPRINTREP(target.c_str(), kInner, 0, 0, &rep) != 0)
      return 1;
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    uint16_t code = 2;
    if (DBGEVALUATEEXPR(rep, kInner, &result, &message) == 32) {
      TreeNodeInfo root = nullptr;
      DBGBUILDROOTNODEINFO(reinterpret_cast<TypeResultInfo>(result), &root);
      code = DBGUPDATETREEVALUE(kInner, result, root, 0, text);
      const EXP_OPERAND *node = nodeOf(root);
      if (node_bytes != nullptr && node->data != nullptr) {
        const auto *data = static_cast<const uint8_t *>(node->data);
        node_bytes->assign(data, data + node->data_size);
      }
      DBGFREEEVALRESULTINFO(result);
    }
    DBGFREEEXPRINTREP(rep);
    return code;
  }
  plisym::Bytes debuggee(const std::string &name, uint32_t length) {
    return engine_.peek(program_->symbol(name).data, length);
  }
};

TEST_F(Update, OrdinalMembersTakeOnlyTheirOwnType) {
  load("DEFINE ORDINAL color (red, green, blue); DEFINE ORDINAL size (small, big) PREC(15);"
       " DCL 1 R, 2 C ORDINAL color; DCL C2 ORDINAL color;");
  poke("C2", {2});
  auto updateMember = [&](const char *text) {
    ExprIntRep rep = nullptr;
    EXPECT_EQ(DBGBUILDEXPRINTREP("R", kInner, 0, 0, &rep), 0);
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    uint16_t code = 2;
    if (DBGEVALUATEEXPR(rep, kInner, &result, &message) == 32) {
      auto info = reinterpret_cast<TypeResultInfo>(result);
      TreeNodeInfo root = nullptr, member = nullptr;
      const char *name = nullptr;
      DBGBUILDROOTNODEINFO(info, &root);
      if (DBGQUERYSTRUCTELEMENTINFO(info, root, 1, &member, &name) == 24) {
        code = DBGUPDATETREEVALUE(kInner, result, member, 0, text);
        DBGFREETREENODEINFO(member);
      }
      DBGFREEEVALRESULTINFO(result);
    }
    DBGFREEEXPRINTREP(rep);
    return code;
  };
  EXPECT_EQ(updateMember("LAST(:color:)"), 46);
  EXPECT_EQ(debuggee("R.C", 1), (plisym::Bytes{2}));
  EXPECT_EQ(updateMember("FIRST(:size:)"), 48); // an ORDINAL of another type
  EXPECT_EQ(debuggee("R.C", 1), (plisym::Bytes{2}));
  EXPECT_EQ(updateMember("FIRST(:color:)"), 46);
  EXPECT_EQ(debuggee("R.C", 1), (plisym::Bytes{0}));
  // A variable of a program-control type has no value to give.
  EXPECT_EQ(updateMember("C2"), 47);
}

TEST_F(Update, ValuesAreConvertedAndWritten) {
  load("DCL D FIXED DEC(5,2); DCL F FLOAT BIN(53) COMPLEX; DCL P POINTER;"
       " DCL Q POINTER NONNATIVE; DCL C CHAR(4); DCL 1 S, 2 A FIXED BIN(15);");
  plisym::Bytes bytes;
  EXPECT_EQ(update("D", "12.5", &bytes), 46);
  // The packed bytes of 12.50, as Python's decimal packs them.
  const plisym::Bytes packed = {0x01, 0x25, 0x0C};
  EXPECT_EQ(debuggee("D", 3), packed);
  EXPECT_EQ(bytes, packed);
  EXPECT_EQ(update("F", "5"), 46);
  const plisym::Bytes f = debuggee("F", 16);
  double parts[2];
  std::memcpy(parts, f.data(), 16);
  EXPECT_EQ(parts[0], 5.0);
  EXPECT_EQ(parts[1], 0.0);
  poke("P", {0x00, 0x10, 0x00, 0x00});
  EXPECT_EQ(update("Q", "P"), 46);
  EXPECT_EQ(debuggee("Q", 4), (plisym::Bytes{0x00, 0x00, 0x10, 0x00})); // byte-reversed
  EXPECT_EQ(update("C", "'ab'"), 46);
  EXPECT_EQ(debuggee("C", 4), (plisym::Bytes{'a', 'b', ' ', ' '}));
  EXPECT_EQ(update("S", "1"), 66);      // a structure node
  EXPECT_EQ(update("1", "2"), 66);      // a constant
  EXPECT_EQ(update("D", "1 +"), 47);    // unparsable
  EXPECT_EQ(update("D", "NOSUCH"), 47); // does not evaluate
  EXPECT_EQ(update("D", "S"), 49);      // an aggregate value
  EXPECT_EQ(update("D", "P"), 48);      // a pointer is no number
  EXPECT_POOL_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}

TEST_F(Update, FailuresLeaveNodeAndDebuggeeAsTheyWere) {
  load("DCL D FIXED DEC(5,2);");
  poke("D", {0x00, 0x10, 0x0C}); // 1.00
  plisym::Bytes bytes;
  EXPECT_EQ(update("D", "'x'", &bytes), 48); // CONVERSION
  EXPECT_EQ(bytes, (plisym::Bytes{0x00, 0x10, 0x0C}));
  EXPECT_EQ(debuggee("D", 3), (plisym::Bytes{0x00, 0x10, 0x0C}));
  EXPECT_EQ(update("D", "123456"), 48); // SIZE
  EXPECT_EQ(debuggee("D", 3), (plisym::Bytes{0x00, 0x10, 0x0C}));
  engine_.fail[plifake::w_write_memory] = 1;
  EXPECT_EQ(update("D", "2", &bytes), 48); // the write fails
  EXPECT_EQ(bytes, (plisym::Bytes{0x00, 0x10, 0x0C}));
  engine_.fail.clear();
  EXPECT_EQ(update("D", "2"), 46);
  EXPECT_EQ(debuggee("D", 3), (plisym::Bytes{0x00, 0x20, 0x0C}));
  EXPECT_POOL_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}

} // namespace

// Each refusal names its cause in the evaluator's words, with its inserts; a
// character the tables give no class refuses the whole text rather than
// leaving the rest to be answered; a context without _SFI says that the
// tables are missing.
TEST_F(Names, RefusalsSayWhy) {
  load("DCL N FIXED BIN(31), T(3) FIXED BIN(31), 1 S, 2 F FIXED BIN(31);");
  poke("N", {2, 0, 0, 0});
  const struct {
    const char *text;
    uint16_t code; // of DBGBUILDEXPRINTREP (1) or DBGEVALUATEEXPR
    const char *why;
  } cases[] = {
      {"N # 2", 1, "The character # is not valid in a PL/I expression."},
      {"N ~= 2", 1, "The character ~ is not valid in a PL/I expression."},
      {"'#' || N @ 1", 1, "The character @ is not valid in a PL/I expression."},
      {"NOPE + 1", 33, "The name NOPE is not known here."},
      {"T(4)", 33, "A subscript is above its upper bound."},
      {"T(0)", 33, "A subscript is below its lower bound."},
      {"T(1, 2)", 33, "The reference has more subscripts than its dimensions."},
      {"N(1)", 33, "The reference has more subscripts than its dimensions."},
      {"2 ** 3", 1, "The power operator ** is not evaluated here."},
      {"N ** (N + 1)", 1, "The power operator ** is not evaluated here."},
      {"(N", 1, ""}, // the parser names no cause
      {"ABS(N)", 33, "The built-in function ABS is not evaluated here."},
      {"MAX(N, 1)", 33, "The built-in function MAX is not evaluated here."},
      {"SUBSTR('ABC', 2)", 33, "The built-in function SUBSTR is not evaluated here."},
      {"ONCODE()", 33, "The built-in function ONCODE is not evaluated here."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(evaluate(c.text), c.code);
    EXPECT_EQ(refusalText(), c.why);
    const char *exported = DBGREFUSALTEXT();
    EXPECT_EQ(exported == nullptr ? std::string() : std::string(exported), c.why);
  }
  // What is valid leaves no refusal behind.
  EXPECT_EQ(evaluate("N ^= 2"), 32);
  EXPECT_EQ(DBGREFUSALTEXT(), nullptr);
}

// A program without _SFI: an expression of constants is evaluated; one that
// names anything, a built-in too, is refused for want of the tables.
TEST_F(Names, APartWithoutTheTablesSaysSo) {
  for (const char *text : {"N", "N + 1", "HEX(1)", "2 # 3"}) {
    SCOPED_TRACE(text);
    ExprIntRep rep = nullptr;
    EXPECT_EQ(DBGBUILDEXPRINTREP(text, kInner, 0, 0, &rep), 1);
    EXPECT_STREQ(DBGREFUSALTEXT(), "The program carries no PL/I symbol tables at this location.");
  }
  ExprIntRep rep = nullptr;
  ASSERT_EQ(DBGBUILDEXPRINTREP("2 + 3", kInner, 0, 0, &rep), 0);
  EvalResultInfo result = nullptr;
  const char *message = nullptr;
  ASSERT_EQ(DBGEVALUATEEXPR(rep, kInner, &result, &message), 32);
  const char *value = nullptr;
  EXPECT_EQ(DBGFORMATTREEVALUE(nullptr, 0, result, &value), 38);
  EXPECT_STREQ(value, "    5"); // a FIXED DECIMAL(2) listed as PL/I lists it
  DBGFREEEVALRESULTINFO(result);
  DBGFREEEXPRINTREP(rep);
  EXPECT_POOL_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}
