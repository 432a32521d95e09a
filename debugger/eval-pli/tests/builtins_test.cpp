// Built-in functions: the table, the argument checks of a call and the
// locator, bit, bound and hexadecimal built-ins, over plisym images.
#include "builtin_table.hpp"
#include "names_fixture.hpp"

#include <cstring>
#include <string>

namespace {

TEST(BuiltinTable, NamesAreGroupedByLengthAndFoundByHalving) {
  // The sizes add up to 264, which is also the code of VARGADDR, the highest one. A built-in added
  // to the table needs its length group changed here, and every code after it moves.
  const std::pair<uint32_t, uint32_t> sizes[] = {{3, 26}, {4, 52}, {5, 28},  {6, 35},  {7, 37},
                                                 {8, 26}, {9, 19}, {10, 16}, {11, 17}, {12, 3},
                                                 {13, 2}, {14, 2}, {15, 1}};
  uint32_t total = 0;
  // Lengths without a row, such as 0, 2 and 16 to 32, must report an empty group, so that a name
  // of such a length is refused without reading an entry.
  for (uint32_t length = 0; length <= 32; ++length) {
    uint32_t expected = 0;
    for (auto [l, n] : sizes)
      if (l == length)
        expected = n;
    EXPECT_EQ(builtinGroupSize(length), expected) << length;
    total += builtinGroupSize(length);
  }
  EXPECT_EQ(total, kBuiltinCount);
  // Every name finds its own code.
  for (uint16_t code = 1; code <= kBuiltinCount; ++code)
    EXPECT_EQ(BUILTIN_CODE_OF(builtinEntry(code)->name), code) << builtinEntry(code)->name;
  EXPECT_EQ(BUILTIN_CODE_OF("SUBSTR"), 110);
  EXPECT_EQ(BUILTIN_CODE_OF("VARGADDR"), 264);
  // SUBSTX has the length of SUBSTR, so its group is searched and ends without a match. The result
  // 0 can mean "no built-in" because codes start at 1.
  EXPECT_EQ(BUILTIN_CODE_OF("SUBSTX"), 0);
  EXPECT_EQ(BUILTIN_CODE_OF("substr"), 0); // names are upper case
  EXPECT_EQ(BUILTIN_CODE_OF(""), 0);
  EXPECT_EQ(BUILTIN_CODE_OF(std::string(32, 'A')), 0);
}

TEST(BuiltinTable, CountsFlagsAndHandlers) {
  // The counts are limits that the evaluator checks before it calls a handler. A row with 0 and 0,
  // such as POS, refuses any argument at all.
  struct Row {
    const char *name;
    int min, max, aggregate, handler_class, index;
  } rows[] = {
      {"ABS", 1, 1, 0, 2, 1},          {"ADD", 3, 4, 0, 1, 1},    {"MAX", 2, 64, 0, 2, 8},
      {"IAND", 1, 64, 0, 4, 1},        {"IOR", 1, 64, 0, 4, 3},   {"POS", 0, 0, 0, 9, 29},
      {"POSITION", 0, 0, 0, 9, 30},    {"SUM", 1, 1, 1, 7, 8},    {"PLISRTD", 6, 9, 0, 12, 9},
      {"STACKSIZE", 0, 0, 0, 9, 52},   {"ADDR", 1, 1, 1, 9, 1},   {"ATAN", 1, 2, 0, 5, 3},
      {"SUBSTR", 2, 3, 0, 15, 1},      {"ONCODE", 0, 0, 0, 8, 3}, {"HEX", 1, 2, 0, 11, 9},
      {"ORDINALNAME", 1, 1, 0, 16, 5}, {"INDEX", 2, 3, 0, 14, 1}};
  for (const Row &r : rows) {
    const uint16_t code = BUILTIN_CODE_OF(r.name);
    // This has to stop the test: code 0 belongs to no built-in, and the lines below read through
    // the entry pointer.
    ASSERT_NE(code, 0) << r.name;
    EXPECT_EQ(BUILTIN_MIN_ARGS(code), r.min) << r.name;
    EXPECT_EQ(BUILTIN_MAX_ARGS(code), r.max) << r.name;
    EXPECT_EQ(BUILTIN_AGGREGATE_OK(code), r.aggregate) << r.name;
    EXPECT_EQ(builtinEntry(code)->handler_class, r.handler_class) << r.name;
    EXPECT_EQ(builtinEntry(code)->index, r.index) << r.name;
  }
  // Exactly the nineteen aggregate built-ins accept an array or structure.
  const char *aggregates[] = {
      "ADDR", "ALL",         "ALLOCATION", "ALLOCN",  "ANY", "CSTG",    "CURRENTSTORAGE",
      "DIM",  "HBOUND",      "LBOUND",     "PROD",    "STG", "STORAGE", "STRING",
      "SUM",  "CURRENTSIZE", "DIMENSION",  "OMITTED", "SIZE"};
  uint32_t flagged = 0;
  for (uint16_t code = 1; code <= kBuiltinCount; ++code)
    flagged += BUILTIN_AGGREGATE_OK(code);
  // The total and the loop below work as a pair. The loop proves that each listed name has the
  // flag, and the equal total proves that no other code has it.
  EXPECT_EQ(flagged, std::size(aggregates));
  for (const char *name : aggregates)
    EXPECT_EQ(BUILTIN_AGGREGATE_OK(BUILTIN_CODE_OF(name)), 1) << name;
}

class BuiltinCalls : public Formatting {
protected:
  // The failure number of an evaluation that must fail, -1 when it did not.
  int failure(const std::string &text) {
    // The log is emptied first so that lastMessage() cannot return a number left by an earlier
    // evaluation.
    clearMessageLog();
    const uint16_t code = evaluate(text);
    // 33 is the code of a failed evaluation and 32 that of a success. A text that the parser
    // refuses gives 1, so it also comes back as -1 here and has to be tested through evaluate().
    if (code != 33)
      return -1;
    return lastMessage();
  }
  std::string quoted(const std::string &s) { return "'" + s + "'"; }
  uint32_t address(const std::string &name) { return program_->symbol(name).data; }
  // Builds the text that the evaluator prints for a pointer, always with eight upper-case digits:
  // 4096 becomes PTRVALUE('00001000'xn).
  std::string pointerText(uint32_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "PTRVALUE('%08X'xn)", v);
    return text;
  }
};

// One program for every call.
class Builtins : public BuiltinCalls {
protected:
  // The order matters: the base fixture is set up first, then load() declares the variables, and
  // only then can poke() find them by name. Variables without a poke here get their bytes in the
  // tests that read them.
  void SetUp() override {
    BuiltinCalls::SetUp();
    load("DCL I FIXED BIN(31); DCL V(5:14) FIXED BIN(15); DCL M(2,3) FIXED BIN(15);"
         " DCL P POINTER; DCL Q POINTER NONNATIVE; DCL O OFFSET; DCL AR AREA(100);"
         " DCL C CHAR(2); DCL C5 CHAR(5); DCL D FIXED DEC(5,2); DCL 1 S, 2 X FIXED BIN(15);"
         " DCL CV CHAR(10) VARYING; DCL B BIT(8); DCL G GRAPHIC(3);");
    poke("I", {0x01, 0x00, 0x00, 0x00});
    poke("C", {'A', 'B'});
    poke("C5", {'A', 'B', 'C', 'D', 'E'});
    // Packed decimal keeps one digit in each half byte and the sign in the last one: 12 34 5C is
    // +12345, which scale 2 makes 123.45.
    poke("D", {0x12, 0x34, 0x5C});
  }
};

TEST_F(Builtins, ArgumentCounts) {
  // 1087 reports too many arguments and 1086 too few. ABS takes exactly one and ADD at least
  // three; the first insert of the message is the name of the built-in.
  EXPECT_EQ(failure("ABS(I, I)"), 1087);
  EXPECT_EQ(insertText(1), "ABS");
  EXPECT_EQ(failure("ADD(I, I)"), 1086);
  EXPECT_EQ(insertText(1), "ADD");
  EXPECT_EQ(failure("POS(I, I)"), 1087);
  EXPECT_EQ(failure("NULL(1)"), 1087);
  EXPECT_EQ(failure("ISLL(1)"), 1086);
  EXPECT_EQ(failure("FILEID(I)"), 1087); // codes without counts are refused
  EXPECT_EQ(failure("VARGADDR"), 1087);
  EXPECT_EQ(failure("HBOUND(*)"), 1109);
  // An argument list holds 15 entries: IOR's 64 cannot all be written.
  std::string many = "IOR(1";
  for (int i = 2; i <= 15; ++i)
    many += ",0";
  EXPECT_EQ(number(many + ")"), "1");
  // The result is 1 and not 33: the sixteenth argument already fails in the parse, so the limit of
  // 64 in the table is never reached.
  EXPECT_EQ(evaluate(many + ",0)"), 1); // the parse refuses the text
}

// The arithmetic functions and the precision-controlled operations are not
// evaluated here: with their argument counts right they end the evaluation
// without a number; with them wrong the count check still answers first.
TEST_F(Builtins, ArithmeticFunctionsEndWithoutNumber) {
  const char *escaping[] = {
      "ABS(-1)",           "ABS(I)",          "CEIL(1.5)",         "FLOOR(1.5)",
      "MAX(1, 2)",         "MIN(1, 2)",       "MOD(5, 3)",         "REM(5, 3)",
      "SIGN(-2)",          "TRUNC(1.5)",      "ROUND(D, 1)",       "REAL(1)",
      "IMAG(1)",           "CONJG(1)",        "COMPLEX(1, 2)",     "CPLX(1, 2)",
      "ADD(1, 2, 5)",      "ADD(1, 2, 5, 0)", "MULTIPLY(1, 2, 5)", "DIVIDE(1, 2, 5)",
      "SUBTRACT(1, 2, 5)", "BINARY(I)",       "PREC(D, 3)"};
  for (const char *text : escaping) {
    clearMessageLog();
    EXPECT_EQ(evaluate(text), 33) << text;
    // The empty log is what tells this ending from a wrong argument count, which also returns 33
    // but leaves 1086 or 1087 behind.
    EXPECT_TRUE(messageLog().empty()) << text;
    // A plain sum after each call shows that the abandoned evaluation left nothing behind that
    // spoils the next one.
    EXPECT_EQ(evaluate("1+2"), 32) << "after " << text;
  }
  const std::pair<const char *, int> counts[] = {
      {"ABS(1, 2)", 1087},          {"ABS", 1086},         {"ADD(1, 2)", 1086},
      {"ADD(1, 2, 3, 4, 5)", 1087}, {"MAX(1)", 1086},      {"MIN(1)", 1086},
      {"MOD(1, 2, 3)", 1087},       {"FLOOR(1, 2)", 1087}, {"POSITION(1)", 1087}};
  for (auto [text, number] : counts) {
    EXPECT_EQ(failure(text), number) << text;
    // The expected insert is the text up to its parenthesis. For "ABS" alone find() returns npos,
    // and substr() then takes the whole text.
    EXPECT_EQ(insertText(1), std::string(text).substr(0, std::string(text).find('('))) << text;
  }
  // The most arguments a list holds passes MAX's count check.
  std::string many = "MAX(1";
  for (int i = 2; i <= 15; ++i)
    many += ",2";
  clearMessageLog();
  EXPECT_EQ(evaluate(many + ")"), 33);
  EXPECT_TRUE(messageLog().empty());
}

// Arguments wait on the operand stack until their call: nested MAX calls of
// fifteen arguments fill its 512 entries before any MAX is reached.
TEST_F(Builtins, FiveHundredThirteenthOperand) {
  // 36 levels hold 14 waiting arguments each (504 entries); the innermost
  // call then holds the rest.
  auto nested = [](int innermost) {
    std::string text;
    for (int level = 0; level < 36; ++level)
      text += "MAX(1,1,1,1,1,1,1,1,1,1,1,1,1,1,";
    text += "MAX(1";
    for (int i = 1; i < innermost; ++i)
      text += ",1";
    // The 37 parentheses close the 36 outer calls and the innermost one.
    return text + std::string(37, ')');
  };
  clearMessageLog();
  // A return of 33 with an empty log is the silent ending of MAX itself, which proves that all 512
  // operands were accepted. One more operand gives message 1041 instead.
  EXPECT_EQ(evaluate(nested(8)), 33); // 512 entries: MAX is reached
  EXPECT_TRUE(messageLog().empty());
  EXPECT_EQ(failure(nested(9)), 1041);
  EXPECT_EQ(evaluate("1+2"), 32);
}

TEST_F(Builtins, AggregateArguments) {
  EXPECT_EQ(failure("ISLL(V, 1)"), 1042); // ISLL takes no array
  EXPECT_EQ(failure("IAND(1, V)"), 1042); // a later argument never may be one
  // The aggregate flag of HBOUND covers its first argument only. The array in second place is
  // reported as 1042, although the 1 in first place is no array either and HBOUND(I) gets 1099 for
  // that.
  EXPECT_EQ(failure("HBOUND(1, V)"), 1042);
  EXPECT_EQ(number("HBOUND(V)"), "14");
}

TEST_F(BuiltinCalls, NamesOfVariablesHideBuiltins) {
  // This test derives from BuiltinCalls because it needs a program of its own: with the
  // declarations of Builtins, NULL would still be the built-in.
  load("DCL NULL FIXED BIN(31);");
  poke("NULL", {0x07, 0x00, 0x00, 0x00});
  EXPECT_EQ(number("NULL"), "7");
  // A qualified name is no built-in: NULL.NULL is taken as a member of a typed
  // structure NULL, which it is not.
  EXPECT_EQ(failure("NULL.NULL"), 1060);
  EXPECT_EQ(failure("NOSUCH.NULL"), 1002);
  EXPECT_EQ(failure("NOSUCH(1)"), 1002);
}

TEST_F(Builtins, IntegerBits) {
  // ISRL shifts zeros in, so -1 shifted by 28 leaves 15, while LOWER2 keeps the sign and turns -8
  // into -4. ISLL(I, 31) moves the 1 into the sign bit, which gives the lowest 32-bit value. D is
  // cut to the integer 123 before the AND, and 123 AND 15 is 11.
  const std::pair<const char *, const char *> cases[] = {
      {"ISLL(1, 33)", "2"},           {"ISRL(-1, 28)", "15"},     {"LOWER2(-8, 1)", "-4"},
      {"RAISE2(3, 2)", "12"},         {"IAND(7)", "7"},           {"IAND(12, 10, 8)", "8"},
      {"IOR(1, 2, 4)", "7"},          {"IEOR(6, 3)", "5"},        {"INOT(0)", "-1"},
      {"ISLL(I, 31)", "-2147483648"}, {"ISRL(I + 255, 4)", "16"}, {"IAND(D, 15)", "11"}};
  for (auto [text, value] : cases)
    EXPECT_EQ(number(text), value) << text;
  // The message depends on the place of the wrong argument: 1081 for the first, 1082 for the
  // second and 1091 for a later one. INOT, which has just one argument, reports 1076, but IAND(P)
  // reports 1081 because IAND can take more.
  const std::pair<const char *, int> failures[] = {
      {"ISLL(1, -1)", 1092}, {"ISLL(P, 1)", 1081}, {"ISLL(1, P)", 1082}, {"IEOR(P, 1)", 1081},
      {"IEOR(1, P)", 1082},  {"INOT(P)", 1076},    {"IAND(P)", 1081},    {"IOR(1, 2, P)", 1091}};
  for (auto [text, number] : failures)
    EXPECT_EQ(failure(text), number) << text;
  // The call is repeated so that the insert checked below does not depend on which row the table
  // ends with. For 1091 the second insert is the position of the argument.
  failure("IOR(1, 2, P)");
  EXPECT_EQ(insertText(2), "3");
}

TEST_F(Builtins, Bounds) {
  // V runs from 5 to 14, so its extent is 14 - 5 + 1 = 10. A dimension number may be left out for
  // V because it has only one dimension.
  const std::pair<const char *, const char *> cases[] = {
      {"HBOUND(V)", "14"},   {"LBOUND(V)", "5"},       {"DIM(V)", "10"},
      {"HBOUND(M, 2)", "3"}, {"DIMENSION(M, 1)", "2"}, {"LBOUND(M, 2)", "1"}};
  for (auto [text, value] : cases)
    EXPECT_EQ(number(text), value) << text;
  // M has two dimensions, so 3 is too high (1103), 0 too low (1102) and a missing number ambiguous
  // (1101). S passes the aggregate check but has no bounds, so it ends with 1099 just like the
  // scalar I.
  const std::pair<const char *, int> failures[] = {{"HBOUND(M, 3)", 1103}, {"DIM(M)", 1101},
                                                   {"HBOUND(M, 0)", 1102}, {"HBOUND(M, P)", 1100},
                                                   {"HBOUND(I)", 1099},    {"LBOUND(S)", 1099}};
  for (auto [text, number] : failures)
    EXPECT_EQ(failure(text), number) << text;
}

TEST_F(Builtins, Locators) {
  const uint32_t area = address("AR");
  // P and Q hold the same address, 0x2000 or 8192, in opposite byte orders.
  poke("P", {0x00, 0x20, 0x00, 0x00});
  poke("Q", {0x00, 0x00, 0x20, 0x00});
  poke("O", {0x10, 0x00, 0x00, 0x00});
  EXPECT_EQ(format("ADDR(I)"), pointerText(address("I")));
  EXPECT_EQ(format("ADDR(V)"), pointerText(address("V")));
  EXPECT_EQ(format("ADDR(S)"), pointerText(address("S")));
  // A constant and a computed value have no address, but they are told apart: 1088 for the
  // constant and 1107 for the expression.
  EXPECT_EQ(failure("ADDR(1)"), 1088);
  EXPECT_EQ(failure("ADDR(I + 1)"), 1107);
  EXPECT_EQ(number("NULL"), pointerText(0));
  EXPECT_EQ(format("SYSNULL()"), pointerText(0));
  EXPECT_EQ(number("BINVALUE(P)"), "8192");
  EXPECT_EQ(number("BINARYVALUE(Q)"), "8192"); // NONNATIVE is reversed
  EXPECT_EQ(number("BINVALUE(O)"), "16");
  EXPECT_EQ(failure("BINVALUE(I)"), 1080);
  EXPECT_EQ(format("PTRVALUE(4096)"), pointerText(4096));
  EXPECT_EQ(format("POINTERVALUE(I)"), pointerText(1));
  EXPECT_EQ(failure("PTRVALUE(P)"), 1076);
  EXPECT_EQ(format("OFFSETVALUE(16)"), "OFFSETVALUE('00000010'xn)");
  EXPECT_EQ(failure("OFFSETVALUE(P)"), 1076);
  EXPECT_EQ(format("POINTER(O, AR)"), pointerText(area + 16));
  // A zero offset converts to the null pointer and not to the start of the area. OFFSET(NULL, AR)
  // below keeps the same rule in the other direction.
  EXPECT_EQ(format("PTR(OFFSETVALUE(0), AR)"), pointerText(0));
  EXPECT_EQ(failure("POINTER(O, I)"), 1096);
  EXPECT_EQ(failure("POINTER(P, AR)"), 1095);
  // The pointer is built 24 bytes into AR, so the offset is 24, or 0x18.
  EXPECT_EQ(format("OFFSET(PTRVALUE(BINVALUE(ADDR(AR)) + 24), AR)"), "OFFSETVALUE('00000018'xn)");
  EXPECT_EQ(format("OFFSET(NULL, AR)"), "OFFSETVALUE('00000000'xn)");
  EXPECT_EQ(failure("OFFSET(O, AR)"), 1094);
  EXPECT_EQ(failure("OFFSET(P, O)"), 1096);
  EXPECT_EQ(format("PTRADD(P, 16)"), pointerText(0x2010));
  EXPECT_EQ(format("POINTERSUBTRACT(Q, 16)"), pointerText(0x1FF0));
  EXPECT_EQ(format("OFFSETADD(O, 2)"), "OFFSETVALUE('00000012'xn)");
  EXPECT_EQ(format("OFFSETSUBTRACT(O, 32)"), "OFFSETVALUE('FFFFFFF0'xn)"); // wraps
  // The pointer functions report 1094 for a first argument that is no pointer, and the offset
  // functions 1095 for one that is no offset; neither converts one kind into the other.
  EXPECT_EQ(failure("PTRADD(O, 1)"), 1094);
  EXPECT_EQ(failure("OFFSETADD(P, 1)"), 1095);
  EXPECT_EQ(failure("PTRADD(P, O)"), 1082);
  EXPECT_EQ(number("PTRDIFF(P, PTRVALUE(4096))"), "4096");
  EXPECT_EQ(number("OFFSETDIFF(O, OFFSETVALUE(1))"), "15");
  // Both arguments are reported when both are wrong.
  EXPECT_EQ(failure("POINTERDIFF(I, I)"), 1098);
  // failure() returns only the last message, so the whole log is compared to see both, the first
  // argument's before the second's.
  EXPECT_EQ(messageLog(), (std::vector<int>{1094, 1098}));
  EXPECT_EQ(failure("OFFSETDIFF(O, P)"), 1097);
  EXPECT_EQ(messageLog(), (std::vector<int>{1097}));
  // STACKSIZE leaves no result: the evaluation fails.
  EXPECT_EQ(evaluate("STACKSIZE"), 33);
  // Built-ins not available in the evaluator.
  EXPECT_EQ(evaluate("ONCODE"), 33);
  EXPECT_EQ(evaluate("ORDINALNAME(I)"), 33);
  EXPECT_EQ(evaluate("PLIRETV"), 33);
  EXPECT_EQ(evaluate("DATE"), 33);
}

TEST_F(Builtins, Hex) {
  // HEX of a number shows its value with the highest digit first, not the stored order 01 00 00
  // 00. The strings and the packed decimal below appear byte by byte as stored, sign digit
  // included.
  EXPECT_EQ(format("HEX(I)"), quoted("00000001"));
  EXPECT_EQ(format("HEX(C)"), quoted("4142"));
  EXPECT_EQ(format("HEX(D)"), quoted("12345C"));
  // The separator follows every eight digits, that is four bytes, and must be exactly one
  // character; a longer string or a number gives 1145.
  EXPECT_EQ(format("HEX(C5, '-')"), quoted("41424344-45"));
  EXPECT_EQ(failure("HEX(C, '--')"), 1145);
  EXPECT_EQ(failure("HEX(C, 1)"), 1145);
  // HEX is the upper-case hexadecimal of the bytes of a string operand.
  const uint8_t bytes[] = {0x00, 0x7F, 0x80, 0xFF, 0xA5};
  // The bytes lie on both sides of 0x80, where a signed character would print with extra F digits.
  // C5 keeps them for the HEXIMAGE calls below.
  poke("C5", plisym::Bytes(bytes, bytes + 5));
  std::string hex;
  for (uint8_t b : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", b);
    hex += pair;
  }
  EXPECT_EQ(format("HEX(C5)"), quoted(hex));
  EXPECT_EQ(format("HEXIMAGE(ADDR(C5), 2)"), quoted("007F"));
  EXPECT_EQ(format("HEXIMAGE(ADDR(C5), 5, ' ')"), quoted("007F80FF A5"));
  // A length of zero is valid and gives an empty string, whereas the negative length below fails.
  EXPECT_EQ(format("HEXIMAGE(ADDR(C5), 0)"), "''");
  EXPECT_EQ(evaluate("HEXIMAGE(PTRVALUE(16), 4)"), 33); // unreadable
  EXPECT_EQ(evaluate("HEXIMAGE(ADDR(C5), -1)"), 33);
  EXPECT_EQ(evaluate("HEXIMAGE(I, 1)"), 33);
  EXPECT_EQ(evaluate("HEXIMAGE(ADDR(C5), 1, 'ab')"), 33);
}

} // namespace

namespace {

TEST_F(Builtins, StringSearch) {
  // A VARYING string starts with a two-byte current length, low byte first. LENGTH therefore
  // reports 3, while MAXLENGTH reports the declared 10.
  poke("CV", {0x03, 0x00, 'A', 'B', 'C'});
  poke("B", {0x2C}); // 00101100
  poke("G", {'A', 0, 'B', 0, 'A', 0});
  // Results are positions counted from 1 at the start of the string, even with a start argument:
  // INDEX from 4 still answers 6. SEARCH looks for any character of the set, so 'CB' stops at the
  // B in 2. TALLY counts overlapping matches, which gives 2 for ABA in ABABA. For a bit string,
  // positions are bits: in 00101100 the first pair of ones starts at 5.
  const std::pair<const char *, const char *> cases[] = {
      {"INDEX('ABCABC', 'C')", "3"},
      {"INDEX('ABCABC', 'C', 4)", "6"},
      {"INDEX('ABC', 'X')", "0"},
      {"SEARCHR('ABCABC', 'A')", "4"},
      {"SEARCH('ABCABC', 'CB')", "2"},
      {"SEARCH('ABCABC', 'C', 4)", "6"},
      {"VERIFY('AAB', 'A')", "3"},
      {"VERIFY('AAA', 'A')", "0"},
      {"VERIFYR('ABB', 'B')", "1"},
      {"TALLY('ABABA', 'ABA')", "2"},
      {"LENGTH(CV)", "3"},
      {"MAXLENGTH(CV)", "10"},
      {"LENGTH('ABCD')", "4"},
      {"INDEX(CV, 'C')", "3"},
      {"INDEX(B, '11'B)", "5"},
      {"VERIFY(B, '0'B)", "3"},
      {"LENGTH(B)", "8"},
      {"INDEX(G, G)", "1"},
      {"LENGTH(G)", "3"},
  };
  for (auto [text, value] : cases)
    EXPECT_EQ(number(text), value) << text;
  // The optional start position is the third argument, so a pointer there gives 1091 with insert
  // 3. LENGTH answers 1130 for a number but 1076 for a pointer.
  const std::pair<const char *, int> failures[] = {
      {"LENGTH(D)", 1130},     {"MAXLENGTH(1)", 1130},  {"TRIM('  A ')", 1104},
      {"INDEX(P, 'A')", 1081}, {"INDEX('A', P)", 1082}, {"INDEX('A', 'A', P)", 1091},
      {"LENGTH(P)", 1076},     {"INDEX('A')", 1086},    {"TALLY('A', 'A', 1)", 1087}};
  for (auto [text, number] : failures)
    EXPECT_EQ(failure(text), number) << text;
  failure("INDEX('A', 'A', P)");
  EXPECT_EQ(insertText(1), "INDEX");
  EXPECT_EQ(insertText(2), "3");
}

TEST_F(Builtins, SearchRoutinesRefuseOtherFunctions) {
  int32_t result = 0;
  const uint8_t s[] = {'A'};
  EXPECT_FALSE(entry([&] { ORXQEVC(7, s, 1, s, 1, 1, &result); }));
  EXPECT_FALSE(entry([&] { ORXQEVB(2, s, 8, s, 8, 1, &result); }));
  EXPECT_FALSE(entry([&] { ORXQEVG(0, s, 0, s, 0, 1, &result); }));
  // Only the first argument differs from the refused ORXQEVC call above, so that refusal comes
  // from the function number 7 and not from the strings or lengths.
  EXPECT_TRUE(entry([&] { ORXQEVC(1, s, 1, s, 1, 1, &result); }));
  EXPECT_EQ(result, 1);
}

} // namespace
