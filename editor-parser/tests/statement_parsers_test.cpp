/*
 * Runs one parser at a time over a short text and compares its verdict, where it stopped, how far
 * it got and the classes it gave to tokens. The tables feed one parameterized test, in which check
 * opens a session, tokenizes the text and calls the parser through runRow. The tests after the
 * tables call Parse and skipPrefixes directly. Positions are token indices from 0, and each
 * parenthesis, comma and semicolon is a token of its own. The parsers write classes into the token
 * array they are given, so classes are compared after the call.
 */
#include "parser_fixture.h"

using namespace fixture;

namespace {

using ParserFn = int (*)(LS_INSTANCE &, TokenArray &, int, int &, int &);

// A class expected on one token. nth counts earlier occurrences of the same text: in PUT EDIT(A,
// B)(A(5), F(7,2)) the variable A is nth 0 and the format item A is nth 1.
struct Expect {
  const char *token;
  int cls;
  int nth = 0;
};

// One parser call and its expected outcome. index is the token to start at, which is 1 for
// directives because the percent sign is token 0. result is 1 for accepted and 0 for refused, next
// is the token after the accepted text and farthest the furthest position reported. Refused rows
// leave next unchecked but may still check farthest and classes.
struct Row {
  const char *text;
  ParserFn parser; // null: parseDeclare with `mode`
  int mode;
  int index;
  int result;
  int next;     // -1: not checked
  int farthest; // -99: not checked
  std::vector<Expect> classes;
};

// Fixes parseDo's extra mode argument so that it fits ParserFn. The mode shows in the class of DO:
// EC_FLOW here, EC_KEYWORD in a data list.
int doStatement(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  return parseDo(inst, t, index, next, DO_STATEMENT, farthest);
}

int doInDataList(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest) {
  return parseDo(inst, t, index, next, DO_IN_DATA_LIST, farthest);
}

// Starts farthest just before the first token and next at -1, so a parser that sets neither cannot
// match a row by chance. parseDeclare takes a mode in a different argument position and is
// therefore called apart from the ParserFn parsers.
int runRow(const Row &r, TokenArray &t, Session &s, int &next, int &farthest) {
  farthest = r.index - 1;
  next = -1;
  if (r.parser)
    return r.parser(s.inst(), t, r.index, next, farthest);
  return parseDeclare(s.inst(), t, r.index, next, r.mode, farthest);
}

void check(const Row &r) {
  Session s({r.text});
  // Set before tokenizing, so that the tokenizer and the parser both work at the same language
  // level.
  s.inst().languageLevels = LEVEL_KUB;
  TokenArray t = tokenize(s);
  int next = 0;
  int farthest = 0;
  EXPECT_EQ(runRow(r, t, s, next, farthest), r.result) << r.text;
  if (r.next >= 0) {
    EXPECT_EQ(next, r.next) << r.text;
  }
  if (r.farthest != -99) {
    EXPECT_EQ(farthest, r.farthest) << r.text;
  }
  for (const Expect &e : r.classes) {
    int i = find(t, e.token, e.nth);
    // Leaves check when the token is not found, since the next line would index the array with a
    // negative number.
    ASSERT_GE(i, 0) << e.token;
    EXPECT_EQ(t[i].elementClass, e.cls) << r.text << ": " << e.token;
  }
}

class Parsers : public ::testing::TestWithParam<Row> {};
TEST_P(Parsers, Verdicts) { check(GetParam()); }

constexpr int K = EC_KEYWORD, I = EC_IDENTIFIER, F = EC_FLOW, E = EC_ERROR;
// The two modes differ in how the end is treated. "DCL X FIXED" has no semicolon: M11 refuses it
// with farthest 3, the token count, while M19 accepts it with next 3.
constexpr int M11 = DM_NAMES | DM_KEYWORD | DM_NEED_SEMICOLON;
constexpr int M19 = DM_NAMES | DM_KEYWORD | DM_TAKE_SEMICOLON;

// For "DCL X CHAR(N REFER(L));" the tokens run from DCL at 0 to the semicolon at 10, so next is
// 11, one past the semicolon. Name lists may be nested five parentheses deep; a sixth is refused
// with farthest 6, the position of that parenthesis. Classes may be set even when the verdict is
// 0: SUBSTR gets EC_BUILTIN although that row is refused at token 2.
INSTANTIATE_TEST_SUITE_P(
    Declarations, Parsers,
    ::testing::Values(
        Row{"DCL X CHAR(N REFER(L));",
            nullptr,
            M11,
            0,
            1,
            11,
            11,
            {{"DCL", K}, {"X", I}, {"CHAR", K}, {"REFER", K}, {"N", I}, {"L", I}}},
        Row{"DCL (A, B) FIXED BIN;",
            nullptr,
            M11,
            0,
            1,
            9,
            -99,
            {{"A", I}, {"B", I}, {"FIXED", K}, {"BIN", K}}},
        Row{"DCL 1 S, 2 A FIXED, 2 B CHAR(5);",
            nullptr,
            M11,
            0,
            1,
            15,
            -99,
            {{"1", TOK_NUMBER}, {"2", TOK_NUMBER}, {"S", I}, {"A", I}, {"B", I}}},
        Row{"DCL X FIXED", nullptr, M11, 0, 0, -1, 3, {}},
        Row{"DCL X FIXED", nullptr, M19, 0, 1, 3, 3, {}},
        Row{"DCL X BOLD;", nullptr, M11, 0, 0, -1, 2, {}},
        Row{"DCL X INIT((3) 0);", nullptr, M11, 0, 1, 10, -99, {{"INIT", K}}},
        Row{"DCL X INIT CALL P(1);", nullptr, M11, 0, 1, -1, -99, {{"CALL", K}, {"P", I}}},
        Row{"DCL F ENV(RECSIZE(N+1));",
            nullptr,
            M11,
            0,
            1,
            -1,
            -99,
            {{"ENV", K}, {"RECSIZE", K}, {"N", I}}},
        Row{"DCL P ENTRY OPTIONS(LINKAGE(SYSTEM));",
            nullptr,
            M11,
            0,
            1,
            -1,
            -99,
            {{"ENTRY", K}, {"OPTIONS", K}, {"LINKAGE", K}, {"SYSTEM", K}}},
        Row{"DCL G GENERIC(A WHEN(FIXED), B OTHERWISE);",
            nullptr,
            M11,
            0,
            1,
            -1,
            -99,
            {{"GENERIC", K}, {"WHEN", K}, {"OTHERWISE", K}, {"A", I}, {"B", I}}},
        Row{"DCL G GENERIC(A WHEN(FIXED), B BOLD);", nullptr, M11, 0, 0, -1, -99, {}},
        Row{"DCL X PIC'99';", nullptr, M11, 0, 1, -1, -99, {{"PIC", K}, {"'99'", K}}},
        Row{"DCL (((((A)))));", nullptr, M11, 0, 1, 13, -99, {{"A", I}}},
        Row{"DCL ((((((A))))));", nullptr, M11, 0, 0, -1, 6, {}},
        Row{"DCL SUBSTR BUILTIN;", nullptr, M19, 0, 0, -1, 2, {{"SUBSTR", EC_BUILTIN}}},
        Row{"DCL A(10, 2:5) FIXED;", nullptr, M11, 0, 1, -1, -99, {{"A", I}, {"FIXED", K}}},
        Row{"DCL A DIMENSION(2) FIXED;", nullptr, M11, 0, 1, -1, -99, {{"DIMENSION", K}}}));

// Accepted rows here have farthest equal to next. In the first row the semicolon is token 13, so
// both are 14. DEFAULT may also end with the text: "DFT RANGE(*) FIXED" has six tokens and gives
// 6. A refused row points at the word that did not fit, such as BOLD at token 5. A minus sign is
// its own token, which puts the semicolon of the ORDINAL row at 22. In the ALIAS row ADDR is being
// defined, so it is classed as a plain name.
INSTANTIATE_TEST_SUITE_P(
    DefaultDefine, Parsers,
    ::testing::Values(
        Row{"DEFAULT RANGE(A:H, O:Z) FIXED BIN;",
            parseDefault,
            0,
            0,
            1,
            14,
            14,
            {{"RANGE", K}, {"A", I}, {"H", I}, {"O", I}, {"Z", I}, {"FIXED", K}, {"BIN", K}}},
        Row{"DEFAULT RANGE(*) SYSTEM;", parseDefault, 0, 0, 1, 7, 7, {{"SYSTEM", K}}},
        Row{"DEFAULT DESCRIPTORS FIXED;", parseDefault, 0, 0, 1, 4, 4, {{"DESCRIPTORS", K}}},
        Row{"DEFAULT (RANGE(A) FIXED, RANGE(B) FLOAT) STATIC;",
            parseDefault,
            0,
            0,
            1,
            16,
            16,
            {{"STATIC", K}, {"FLOAT", K}}},
        Row{"DEFAULT RANGE(*) VALUE(FIXED BIN(15));",
            parseDefault,
            0,
            0,
            1,
            14,
            14,
            {{"VALUE", K}}},
        Row{"DFT RANGE(*) FIXED", parseDefault, 0, 0, 1, 6, 6, {{"DFT", K}}},
        Row{"DEFAULT RANGE(*) BOLD;", parseDefault, 0, 0, 0, -1, 5, {}},
        Row{"DEFINE ORDINAL COLOR (RED VALUE(1), GREEN VALUE(-2)) PREC(8) UNSIGNED;",
            parseDefine,
            0,
            0,
            1,
            23,
            23,
            {{"ORDINAL", K}, {"COLOR", I}, {"RED", I}, {"GREEN", I}, {"PREC", K}, {"UNSIGNED", K}}},
        Row{"DEFINE ALIAS ADDR POINTER;", parseDefine, 0, 0, 1, 5, 5, {{"ADDR", I}}},
        Row{"DEFINE STRUCTURE 1 POINT, 2 X FIXED BIN, 2 Y FIXED BIN;",
            parseDefine,
            0,
            0,
            1,
            15,
            15,
            {{"POINT", I}, {"X", I}, {"Y", I}}},
        Row{"DEFINE ORDINAL COLOR (RED) BOLD;", parseDefine, 0, 0, 0, -1, 6, {}}));

// These parsers stop where the dependent statement begins and leave it to the caller: in "IF A = B
// THEN X = 1;" THEN is token 4, so next is 5. "DO LOOP X;" likewise gives 2, the position of X.
// After ELSE a label is classed but not passed over, so L becomes an identifier while next stays
// 1. "ELSE = 1;" is refused, since there ELSE is the target of an assignment. In "%IF A = 1 %THEN
// %DO;" the second percent sign is token 5 and THEN 6, which makes next 7.
INSTANTIATE_TEST_SUITE_P(
    Control, Parsers,
    ::testing::Values(
        Row{"DO;", doStatement, 0, 0, 1, 2, -99, {{"DO", F}}},
        Row{"DO;", doInDataList, 0, 0, 1, 2, -99, {{"DO", K}}},
        Row{"DO WHILE(A) UNTIL(B);", doStatement, 0, 0, 1, 10, -99, {{"WHILE", K}, {"UNTIL", K}}},
        Row{"DO WHILE(A) X = 1;", doStatement, 0, 0, 0, -1, 1, {}},
        Row{"DO I = 1 TO 10 BY 2 WHILE(X);",
            doStatement,
            0,
            0,
            1,
            13,
            -99,
            {{"TO", K}, {"BY", K}, {"WHILE", K}, {"I", I}}},
        Row{"DO I = 1, 3, 5 TO 9;", doStatement, 0, 0, 1, 11, -99, {}},
        Row{"DO I = 1 TO 10", doStatement, 0, 0, 0, -1, 1, {}},
        Row{"DO LOOP X;", doStatement, 0, 0, 1, 2, -99, {{"LOOP", K}}},
        Row{"DO FOREVER;", doStatement, 0, 0, 1, 3, -99, {{"FOREVER", K}}},
        Row{"IF A = B THEN X = 1;", parseIf, 0, 0, 1, 5, -99, {{"IF", F}, {"THEN", K}}},
        Row{"IF A = B X = 1;", parseIf, 0, 0, 0, -1, 4, {}},
        Row{"%IF A = 1 %THEN %DO;", parsePpIf, 0, 1, 1, 7, -99, {{"IF", F}, {"THEN", K}}},
        Row{"ELSE L: X = 1;", parseElse, 0, 0, 1, 1, -99, {{"ELSE", F}, {"L", I}}},
        Row{"ELSE = 1;", parseElse, 0, 0, 0, -1, 1, {}},
        Row{"%ELSE %DO;", parsePpElse, 0, 1, 1, 2, -99, {{"ELSE", F}}},
        Row{"WHEN (A, B) X = 1;", parseWhen, 0, 0, 1, 6, -99, {{"WHEN", F}}},
        Row{"WHEN (A B) X = 1;", parseWhen, 0, 0, 0, -1, 3, {}},
        Row{"OTHERWISE X = 1;", parseOtherwise, 0, 0, 1, 1, -99, {{"OTHERWISE", F}}},
        Row{"ON ENDFILE(F) GO TO L;", parseOn, 0, 0, 1, 5, 5, {{"ON", F}, {"ENDFILE", K}}},
        Row{"ON CONVERSION SYSTEM;", parseOn, 0, 0, 1, 3, -99, {{"SYSTEM", K}}},
        Row{"ON ERROR SNAP BEGIN;", parseOn, 0, 0, 1, 3, 2, {{"SNAP", K}}},
        Row{"ON A, ;", parseOn, 0, 0, 0, -1, 1, {}}));

// A letter's meaning depends on which parentheses it is in: in PUT EDIT(A, B)(A(5), F(7,2)) the
// first A is a variable and the second a format keyword. Two opening parentheses in a data list
// may start a repetition with DO or a plain expression such as (A+B), and both are accepted. An
// unknown format item does not refuse the statement: Q is marked EC_ERROR and the result stays 1.
// P must be followed by its picture string, so "P X" fails at token 7, the X.
INSTANTIATE_TEST_SUITE_P(
    StreamIo, Parsers,
    ::testing::Values(
        Row{"GET;", parseGetPut, 0, 0, 1, 2, -99, {{"GET", K}}},
        Row{"PUT;", parseGetPut, 0, 0, 1, 2, -99, {}},
        Row{"PUT SKIP LIST(A, B);", parseGetPut, 0, 0, 1, 9, -99, {{"SKIP", K}, {"LIST", K}}},
        Row{"PUT EDIT(A, B)(A(5), F(7,2));",
            parseGetPut,
            0,
            0,
            1,
            21,
            -99,
            {{"A", I}, {"A", K, 1}, {"F", K}}},
        Row{"GET FILE(F) EDIT(X)(COLUMN(1), A(10))(Y)(A);",
            parseGetPut,
            0,
            0,
            1,
            27,
            -99,
            {{"FILE", K}, {"COLUMN", K}}},
        Row{"PUT LIST((A(I) DO I = 1 TO N));",
            parseGetPut,
            0,
            0,
            1,
            17,
            -99,
            {{"DO", K}, {"TO", K}}},
        Row{"PUT LIST((A+B));", parseGetPut, 0, 0, 1, 10, -99, {{"A", I}, {"B", I}}},
        Row{"PUT (A);", parseGetPut, 0, 0, 1, 5, -99, {}},
        Row{"PUT FILE F;", parseGetPut, 0, 0, 0, -1, 2, {}},
        Row{"FORMAT(A, Q, X(2));",
            parseFormatStatement,
            0,
            0,
            1,
            12,
            -99,
            {{"FORMAT", K}, {"A", K}, {"Q", E}, {"X", K}}},
        Row{"PUT EDIT(A)(P'ZZ9');", parseGetPut, 0, 0, 1, 10, -99, {{"P", K}, {"'ZZ9'", K}}},
        Row{"PUT EDIT(A)(P X);", parseGetPut, 0, 0, 0, -1, 7, {}},
        Row{"PUT EDIT(A)(C(A), 2 X, (3)(A, B));", parseGetPut, 0, 0, 1, -1, -99, {{"C", K}}},
        Row{"OPEN FILE(F) TITLE('X') PAGESIZE(60), FILE(G) STREAM;",
            parseOpen,
            0,
            0,
            1,
            19,
            19,
            {{"OPEN", K}, {"TITLE", K}, {"STREAM", K}}},
        Row{"OPEN FILE F;", parseOpen, 0, 0, 0, -1, 2, {}}));

// Whether the semicolon is consumed differs by parser. parseAssignment, parseKeywordStatement and
// parseProcedure step past it: "A = B;" has it at 3 and gives 4. parsePackage and parseExec stop
// on it: "PACKAGE;" gives 1 and the EXEC SQL row 9, the index of its semicolon. An unknown word
// after EXEC is marked EC_ERROR but the statement is still accepted, with LINK and X as
// identifiers. An unknown first word in parseKeywordStatement is refused at once, with farthest 0.
INSTANTIATE_TEST_SUITE_P(
    Statements, Parsers,
    ::testing::Values(
        Row{"A = B;", parseAssignment, 0, 0, 1, 4, -99, {{"A", I}, {"B", I}}},
        Row{"A, B = 0;", parseAssignment, 0, 0, 1, 6, -99, {}},
        Row{"A += 1;", parseAssignment, 0, 0, 1, 4, -99, {}},
        Row{"S = T, BY NAME;", parseAssignment, 0, 0, 1, 7, -99, {{"BY", K}, {"NAME", K}}},
        Row{"A = ;", parseAssignment, 0, 0, 0, -1, 2, {}},
        Row{"A B;", parseAssignment, 0, 0, 0, -1, 1, {}},
        Row{"GO TO L;", parseKeywordStatement, 0, 0, 1, 4, -99, {{"GO", F}, {"TO", F}}},
        Row{"RETURN;", parseKeywordStatement, 0, 0, 1, 2, -99, {{"RETURN", F}}},
        Row{"ALLOCATE 1 S, 2 A CHAR(N);",
            parseKeywordStatement,
            0,
            0,
            1,
            11,
            -99,
            {{"CHAR", K}, {"S", I}}},
        Row{"ALLOCATE X SET(P);", parseKeywordStatement, 0, 0, 1, 7, -99, {{"SET", K}}},
        Row{"SIGNAL CONDITION(X);", parseKeywordStatement, 0, 0, 1, 6, -99, {{"CONDITION", K}}},
        Row{"READ FILE(F) INTO(X) KEY(K);",
            parseKeywordStatement,
            0,
            0,
            1,
            14,
            -99,
            {{"READ", K}, {"FILE", K}, {"INTO", K}, {"KEY", K}}},
        Row{"CLOSE FILE(F);", parseKeywordStatement, 0, 0, 1, 6, -99, {{"CLOSE", K}}},
        Row{"THREAD X;", parseKeywordStatement, 0, 0, 1, 3, -99, {{"THREAD", EC_EXTENSION}}},
        Row{"FOO X;", parseKeywordStatement, 0, 0, 0, -1, 0, {}},
        Row{"P: PROC(A, B) OPTIONS(MAIN) RETURNS(FIXED BIN);",
            parseProcedure,
            0,
            0,
            1,
            18,
            18,
            {{"P", EC_PROCNAME}, {"PROC", EC_PROCKEYWORD}, {"MAIN", K}, {"FIXED", K}}},
        Row{"E: ENTRY;", parseProcedure, 0, 0, 1, 4, 4, {{"E", EC_PROCNAME}}},
        Row{"P: PROC BOLD;", parseProcedure, 0, 0, 0, -1, 3, {}},
        Row{"PACKAGE;", parsePackage, 0, 0, 1, 1, 1, {{"PACKAGE", EC_PROCKEYWORD}}},
        Row{"PACKAGE EXPORTS(A, B EXTERNAL('b')) RESERVES(*);",
            parsePackage,
            0,
            0,
            1,
            15,
            15,
            {{"EXPORTS", K}, {"A", I}, {"EXTERNAL", K}}},
        Row{"PACKAGE BOLD;", parsePackage, 0, 0, 0, -1, 1, {}},
        Row{"EXEC SQL SELECT A INTO :B FROM T;",
            parseExec,
            0,
            0,
            1,
            9,
            9,
            {{"EXEC", EC_EXEC}, {"SQL", EC_EXEC}, {"SELECT", EC_EXECTEXT}, {"A", I}}},
        Row{"EXEC CICS LINK X;", parseExec, 0, 0, 1, 4, 4, {{"CICS", E}, {"LINK", I}, {"X", I}}}));

// Parsing starts at token 1, after the percent sign, and next is one past the semicolon: "%OPTION
// SOURCE;" has it at 3 and gives 4. %OPTION takes exactly one word, and an unknown one is accepted
// as an identifier. %SKIP takes no argument or one, while %NOTE needs its parentheses and takes
// one or two arguments. "%INCLUDE B(;" is refused with farthest 3, the open parenthesis.
INSTANTIATE_TEST_SUITE_P(
    Directives, Parsers,
    ::testing::Values(
        Row{"%OPTION SOURCE;", parseOption, 0, 1, 1, 4, -99, {{"OPTION", K}, {"SOURCE", K}}},
        Row{"%OPTION FOO;", parseOption, 0, 1, 1, 4, -99, {{"FOO", I}}},
        Row{"%OPTION SOURCE MARGINS;", parseOption, 0, 1, 0, -1, 3, {}},
        Row{"%CONTROL;", parseControl, 0, 1, 1, 3, -99, {}},
        Row{"%CONTROL(NOFORMAT);", parseControl, 0, 1, 1, 6, -99, {{"NOFORMAT", K}}},
        Row{"%CONTROL(X);", parseControl, 0, 1, 0, -1, -99, {}},
        Row{"%SKIP(2);", parseSkip, 0, 1, 1, 6, -99, {{"SKIP", K}}},
        Row{"%SKIP(2;", parseSkip, 0, 1, 0, -1, -99, {}},
        Row{"%NOTE('x', 4);", parseNote, 0, 1, 1, 8, -99, {}},
        Row{"%NOTE 'x';", parseNote, 0, 1, 0, -1, -99, {}},
        Row{"%SKIP;", parseSkip, 0, 1, 1, 3, -99, {{"SKIP", K}}},
        Row{"%SKIP(1, 2);", parseSkip, 0, 1, 0, -1, -99, {}},
        Row{"%NOTE('x');", parseNote, 0, 1, 1, 6, -99, {{"NOTE", K}}},
        Row{"%NOTE('x', 4, 5);", parseNote, 0, 1, 0, -1, -99, {}},
        Row{"%INCLUDE A, B(M);",
            parseInclude,
            0,
            1,
            1,
            9,
            -99,
            {{"INCLUDE", EC_INCLUDE}, {"A", I}, {"B", I}, {"M", I}}},
        Row{"%INCLUDE 'f.inc', (N);", parseInclude, 0, 1, 1, 8, -99, {{"N", I}}},
        Row{"%INCLUDE B(;", parseInclude, 0, 1, 0, -1, 3, {}}));

// The second expression starts at token 5 and its semicolon is token 11. There the sign is allowed
// because it stands inside parentheses.
TEST(Expressions, PowerOperandTakesNoSign) {
  Session s({"A ** -B; A ** (-B);"});
  TokenArray t = tokenize(s);
  Parse ps(s.inst(), t);
  int failed = 0;
  ps.parseExpression(0, failed);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(ps.parseExpression(5, failed), 11);
  // failed was 1 before the second call, so this also shows that parseExpression resets it on each
  // call.
  EXPECT_EQ(failed, 0);
}

// The four expressions start at tokens 0, 7, 15 and 20, and their semicolons are tokens 6, 14, 19
// and 24. A repetition factor before a string may appear anywhere, even twice, whereas one before
// a number counts only within an INITIAL list.
TEST(Expressions, ConstantForms) {
  Session s({"(3)'AB' || X; (2)(3)'AB'; (3) 5; (*) 5;"});
  TokenArray t = tokenize(s);
  Parse ps(s.inst(), t);
  int failed = 0;
  EXPECT_EQ(ps.parseExpression(0, failed), 6);
  EXPECT_EQ(ps.parseExpression(7, failed), 14);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(ps.parseExpression(15, failed), 18) << "(3) ends before 5 outside INITIAL";
  // The instance carries this state, not the Parse object, so the same ps gives a different answer
  // from here on: (3) 5 now ends at 19 instead of 18.
  s.inst().inInitialList = 1;
  EXPECT_EQ(ps.parseExpression(15, failed), 19);
  EXPECT_EQ(ps.parseExpression(20, failed), 24);
  EXPECT_EQ(failed, 0);
  s.inst().inInitialList = 0;
  // Outside an INITIAL list (*) is no repetition factor, and the star is not an expression either.
  ps.parseExpression(20, failed);
  EXPECT_EQ(failed, 1);
}

TEST(Expressions, ReferencesClassifyEveryName) {
  Session s({"A.B(1).C(2) -> D => E; HANDLE(::); SUBSTR(X, 1);"});
  s.inst().languageLevels = LEVEL_KUB;
  TokenArray t = tokenize(s);
  Parse ps(s.inst(), t);
  int failed = 0;
  // One call must run through qualification, subscripts and both locator arrows up to the first
  // semicolon; a stop in between would leave later names unclassed.
  EXPECT_EQ(ps.parseReference(0, failed), find(t, ";"));
  EXPECT_EQ(failed, 0);
  for (const char *n : {"A", "B", "C", "D", "E"})
    EXPECT_EQ(t[find(t, n)].elementClass, EC_IDENTIFIER) << n;
  // The third argument of find selects the second semicolon, the one after HANDLE(::).
  EXPECT_EQ(ps.parseReference(find(t, "HANDLE"), failed), find(t, ";", 1));
  EXPECT_EQ(t[find(t, "HANDLE")].elementClass, EC_BUILTIN);
  ps.parseReference(find(t, "SUBSTR"), failed);
  EXPECT_EQ(t[find(t, "SUBSTR")].elementClass, EC_BUILTIN);
}

// The position does not move on failure here, so a caller must look at failed and not rely on
// progress to end a loop.
TEST(Expressions, StartedOnASemicolon) {
  Session s({";"});
  TokenArray t = tokenize(s);
  Parse ps(s.inst(), t);
  int failed = 0;
  EXPECT_EQ(ps.parseExpression(0, failed), 0);
  EXPECT_EQ(failed, 1);
}

// The unknown condition FOO is marked EC_ERROR, yet skipping goes on through both labels, the
// second one subscripted, to the statement itself.
TEST(Prefixes, ConditionPrefixesAndLabels) {
  Session s({"(ZERODIVIDE, FOO): L1: L2(3): X = 1;"});
  s.inst().languageLevels = LEVEL_KUB;
  TokenArray t = tokenize(s);
  int p = skipPrefixes(s.inst(), t, 0, EC_IDENTIFIER);
  EXPECT_EQ(p, find(t, "X"));
  EXPECT_EQ(t[find(t, "ZERODIVIDE")].elementClass, EC_KEYWORD);
  EXPECT_EQ(t[find(t, "FOO")].elementClass, EC_ERROR);
  EXPECT_EQ(t[find(t, "L1")].elementClass, EC_IDENTIFIER);
  EXPECT_EQ(t[find(t, "L2")].elementClass, EC_IDENTIFIER);
}

// A(1) looks like a subscripted label until no colon follows. Position and class must then be as
// before, so that the assignment parser can still class A.
TEST(Prefixes, SubscriptedTargetIsNoLabel) {
  Session s({"A(1) = 2;"});
  TokenArray t = tokenize(s);
  EXPECT_EQ(skipPrefixes(s.inst(), t, 0, EC_IDENTIFIER), 0);
  EXPECT_EQ(t[0].elementClass, TOK_NAME);
}

} // namespace
