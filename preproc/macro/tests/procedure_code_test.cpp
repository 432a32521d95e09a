// Macro procedures defined in open code and compiled by the procedure parser and its statement
// compilers: the messages and the dumped code of the procedure.
#include "code_dump.hpp"
#include "macro_parse_tables.h"
#include "macro_procedures.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"
#include "started_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>

#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Numbers = std::vector<int32_t>;

// Fixture shared by the tests of procedure compilation. A dumped line reads offset, opcode,
// length, operands, and the next offset is the sum of the first two numbers: "6 240 14" is
// followed by an item at 20, and "20 132 17" by one at 37. Operands are written place:type and
// "->38" is the place a result goes to, so an item that prints ->38 is read by a later one as
// 38:48 or 38:88. An added or resized item therefore moves the offsets and jump targets after it.
class ProcedureCode : public pp::macro::test::StartedRun {
protected:
  // Runs open code over RECORDS; answers the code of the first procedure, each line without its
  // table number, jumps into that table as "@T," and CHARACTER constants as "C:42" (the tables'
  // numbers are the storage manager's).
  Lines compile(std::vector<std::string> records, const std::string &options = "") {
    // Options and source have to be in place before start(), which begins the run that ZAMKEPAR
    // then works through. The messages are taken before the dump. If the run ends by an exception
    // inside ZAMKEPAR, numbers_ keeps its former value and nothing is returned.
    compiler_.setOptionString(options);
    compiler_.setSource(std::move(records));
    start();
    ZAMKEPAR(1);
    numbers_ = reported();
    Lines out;
    // Entry 2 is the one the first procedure of a run receives, as the findProcedure checks for P,
    // A and B confirm. A procedure that was discarded or never defined gives no lines, so the
    // answer is then empty.
    for (const std::string &line : pp::macro::test::dumpProcedureCode(2)) {
      // The table number is the text before the first blank. It is cut from the line but kept
      // here, because jump targets inside the line repeat it as "@number,".
      const std::string table = line.substr(0, line.find(' '));
      std::string text = line.substr(line.find(' ') + 1);
      // Jump targets in the first table; the places of constant texts (0 is the null string).
      for (size_t at; (at = text.find("@" + table + ",")) != std::string::npos;)
        text.replace(at, table.size() + 2, "@T,");
      // The first digit has to be 1 to 9, so the null string stays visible as 0:42 while a real
      // constant becomes C:42. The leading blank or line start is captured and put back as $1,
      // which keeps operands apart and keeps the pattern from starting in the middle of a number.
      text = std::regex_replace(text, std::regex("(^| )[1-9][0-9]*:42"), "$1C:42");
      out.push_back(text);
    }
    return out;
  }
  // Runs BODY; answers the message number that ended the run, or 0.
  template <class Body> int32_t runEndsWith(Body &&body) {
    // Catches only the exception that ends a run; anything else passes through and fails the test.
    // Once the run has ended this way, compile() has not reached the assignment of numbers_, so
    // callers read the messages from compiler_ instead.
    try {
      body();
    } catch (const pp::macro::RunEnded &ended) {
      return ended.message();
    }
    return 0;
  }
  // Message numbers of the last compile() that returned, in the order reported. Tests compare the
  // whole list, so an extra message fails them as much as a missing one.
  Numbers numbers_;
};

// The concatenation writes place 38 and the RETURN item reads its value from there as 38:48. The
// parameter is read straight from its variable at 6:44, without an item of its own to fetch it.
TEST_F(ProcedureCode, MainRoadConcatenatesAConstantAndTheParameter) {
  const Lines code = compile({" %P: PROC(X) RETURNS(CHAR);", "   RETURN('A' || X);", " %END;"});
  ASSERT_EQ(code.size(), 5u);
  EXPECT_EQ(code[0], "6 240 14 flags=00 n=1 532");
  EXPECT_EQ(code[1], "20 132 17 entry=532 kind=40 ->24 flags=00");
  // The constant, then the parameter as the procedure's CHARACTER variable.
  EXPECT_EQ(code[2], "37 160 21 C:42 6:44 ->38");
  EXPECT_EQ(code[3], "58 249 17 38:48 code=0:82");
  EXPECT_EQ(code[4], "75 255 12");
  // The parameter used undeclared is declared implicitly.
  EXPECT_EQ(numbers_, (Numbers{8317}));
}

// Compared with the test above, the parameter is fetched by an item 177 instead of being read as
// 6:44, and its undeclared use gives no 8317. A subscript list lengthens the item from 17 to 24
// bytes: 2 for the list and 5 for its one subscript.
TEST_F(ProcedureCode, UnderKtwAParameterIsAReferenceItem) {
  EXPECT_EQ(compile({" %P: PROC(X) RETURNS(CHAR);", " RETURN(X);", " RETURN(X(1));", " %END;"},
                    "DEFAULT(KTW)"),
            (Lines{"6 240 14 flags=00 n=1 532", "20 132 17 entry=532 kind=40 ->24 flags=00",
                   "37 177 17 entry=532 kind=00 ->38 flags=00", "54 249 17 38:48 code=0:82",
                   "71 177 24 entry=532 kind=08 ->52 flags=00 subscripts=1 1:82",
                   "95 249 17 52:48 code=0:82", "112 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// The parameter list item takes 10 bytes plus 4 for each parameter: 10 with none, 14 with one and
// 18 here. Each parameter then has its own item 132, and the entries 532 and 562 lie 30 apart.
TEST_F(ProcedureCode, TwoEntryNamesAndTwoParameters) {
  EXPECT_EQ(compile({" %A: B: PROCEDURE(X, Y) RETURNS(FIXED);", " RETURN(1);", " %END;"}),
            (Lines{"6 240 18 flags=00 n=2 532 562", "24 132 17 entry=532 kind=40 ->42 flags=00",
                   "41 132 17 entry=562 kind=40 ->56 flags=00", "58 249 17 1:82 code=0:82",
                   "75 255 12"}));
  EXPECT_TRUE(numbers_.empty());
  // Both entry names lead to the same procedure entry, so the body is compiled once and not once
  // per name.
  EXPECT_EQ(pp::macro::findProcedure("A", 1), 2);
  EXPECT_EQ(pp::macro::findProcedure("B", 1), 2);
}

TEST_F(ProcedureCode, TraceNumbersEveryItemOfTheBody) {
  EXPECT_EQ(compile({" %P: PROC(X) TRACE RETURNS(FIXED);", " RETURN(X + 1);", " %END;"}),
            (Lines{"6 240 14 flags=80 n=1 532", "20 132 17 entry=532 kind=40 ->24 flags=00",
                   "37 253 11 source=2 statement=2", "48 151 16 6:44 ->38",
                   "64 253 11 source=2 statement=2", "75 166 21 38:88 1:82 ->52",
                   "96 253 11 source=2 statement=2", "107 249 17 52:88 code=0:82",
                   "124 253 11 source=3 statement=3", "135 255 12"}));
}

// The remainder operator // keeps the sign of its left operand: 7//2 becomes 1 and -7//2 becomes
// -1. 'A' equals 'A  ' because the shorter text counts as padded with blanks. A condition known to
// be true still gets its conditional jump, here to 61 for the ELSE, and the ELSE unit is still
// compiled; the jump at 49 leads round it to 78.
TEST_F(ProcedureCode, ConstantConditionsAndArithmeticFold) {
  EXPECT_EQ(
      compile({" %P: PROC RETURNS(FIXED);", " IF 3 > 2 THEN RETURN(7//2); ELSE RETURN(-7//2);",
               " IF 'A' = 'A  ' THEN RETURN(-7);", " %END;"}),
      (Lines{"6 240 10 flags=00 n=0", "16 252 16 1:22 @T,61", "32 249 17 1:82 code=0:82",
             "49 248 12 flags=80 @T,78", "61 249 17 -1:82 code=0:82", "78 252 16 1:22 @T,111",
             "94 249 17 -7:82 code=0:82", "111 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// One faulty constant expression, placed between the parentheses of RETURN in a procedure that
// returns FIXED.
struct FoldingFault {
  const char *expression;
  const char *options;
  // Expected numbers in order of reporting; a follow-up message such as 8324 comes after the one
  // that caused it.
  Numbers messages;
};

class FoldingFaults : public ProcedureCode, public ::testing::WithParamInterface<FoldingFault> {};

// An operand in error puts the statement in error: its RETURN is not compiled (8324).
TEST_P(FoldingFaults, AreReportedAndTheProcedureIsDiscarded) {
  const FoldingFault &c = GetParam();
  // The code has to be empty in each case, even though the procedure's own statement and its END
  // are correct: one error in the body discards the whole procedure.
  EXPECT_TRUE(compile({" %P: PROC RETURNS(FIXED);", std::string(" RETURN(") + c.expression + ");",
                       " %END;"},
                      c.options)
                  .empty());
  EXPECT_EQ(numbers_, c.messages);
}

// Under FIXED(DEC) the results 100000 and 150000 need six decimal digits and give 8659. The
// operands 99999 and 50000 fit in five, so it is the folded result that is refused. 'A' cannot be
// converted to a number, which gives 8658 and 8720 before the statement itself is given up with
// 8324.
INSTANTIATE_TEST_SUITE_P(Cases, FoldingFaults,
                         ::testing::Values(FoldingFault{"7/0", "", {8676}},
                                           FoldingFault{"99999+1", "FIXED(DEC)", {8659}},
                                           FoldingFault{"50000*3", "FIXED(DEC)", {8659}},
                                           FoldingFault{"'A'+1", "", {8658, 8720, 8324}}));

TEST_F(ProcedureCode, EveryExternalNameIsScannedByItsEntryInTheProcedure) {
  // An EXTERNAL name is bound to its global entry, but the procedure's items name the
  // procedure's own entry, as for an internal name.
  EXPECT_EQ(compile({" %P: PROC;", " DCL V CHAR EXTERNAL, N FIXED EXTERNAL, L CHAR;", " %END;"}),
            (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 250 12 n=1 562",
                   "40 250 12 n=1 592", "52 255 12"}));
}

// A conditional jump 252 is taken when its condition does not hold. In the last IF, & binds
// tighter than |: item 155 joins B < 2 and ^A into place 126, then 154 joins A = 1 at place 70
// with that result. ^A has no direct form; A is first compared with 0 by item 147 and the outcome
// negated by 156.
TEST_F(ProcedureCode, ConditionsBecomeComparisonAndLogicalItems) {
  EXPECT_EQ(
      compile({" %P: PROC RETURNS(FIXED);", " DCL S CHAR, (A, B) FIXED;", " IF S THEN RETURN(1);",
               " IF A ^< B THEN ; ELSE ;", " IF A = 1 | B < 2 & ^A THEN RETURN(2);", " %END;"}),
      (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 250 12 n=1 562", "40 250 12 n=1 592",
             // IF S: converted, then compared with 0.
             "52 151 16 6:44 ->28", "68 147 21 0:82 28:88 ->42", "89 252 16 42:28 @T,122",
             "105 249 17 1:82 code=0:82",
             // ^< is >=; null units leave the two jumps alone.
             "122 149 21 16:84 22:84 ->56", "143 252 16 56:28 @T,171", "159 248 12 flags=80 @T,171",
             // A = 1 | (B < 2 & ^A), each right operand after its marker.
             "171 144 21 16:84 1:82 ->70", "192 152 7", "199 145 21 22:84 2:82 ->84", "220 153 7",
             "227 147 21 0:82 16:84 ->98", "248 156 16 ->112 98:28",
             "264 155 21 ->126 84:28 112:28", "285 154 21 ->140 70:28 126:28",
             "306 252 16 140:28 @T,339", "322 249 17 2:82 code=0:82", "339 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// S(1:2) carries an end and T(N::3) a length, shown as substring=end and substring=length. Working
// places are 14 apart and are reused once their value has been consumed: after 32 and 46 are
// joined into 60, the negation of N writes to 32 again. Numbers are converted by item 150 just
// before they are concatenated, and N * 2 is computed before the subtraction from 1.
TEST_F(ProcedureCode, SubstringsNegationAndConversions) {
  EXPECT_EQ(
      compile({" %P: PROC RETURNS(CHAR);", " DCL (S, T) CHAR, N FIXED;",
               " RETURN(S(1:2) || T(N::3) || -N || 1 - N * 2);", " %END;"}),
      (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 250 12 n=1 562", "40 250 12 n=1 592",
             "52 230 30 ->32 kind=48 entry=532 flags=44 substring=end 2:82 start=1:82",
             "82 230 30 ->46 kind=48 entry=562 flags=44 substring=length 3:82 start=26:84",
             "112 160 21 32:48 46:48 ->60", "133 172 16 ->32 26:84", "149 150 16 32:88 ->46",
             "165 160 21 60:48 46:48 ->74", "186 168 21 26:84 2:82 ->32",
             "207 167 21 1:82 32:88 ->46", "228 150 16 46:88 ->32", "244 160 21 74:48 32:48 ->60",
             "265 249 17 60:48 code=0:82", "282 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// A jump ahead is kept as the label's entry number, label=532 with flags 00, because the offset is
// not known yet. Once L has been met at 28, GO TO L is written as a resolved jump with flag 80.
// RETURN without a value in a procedure without RETURNS gives back the null string, 0:42.
TEST_F(ProcedureCode, GotoAheadStaysUnresolvedAndBackIsResolved) {
  EXPECT_EQ(compile({" %P: PROC;", " GOTO L;", " L: RETURN;", " GO TO L;", " %END;"}),
            (Lines{"6 240 10 flags=00 n=0", "16 248 12 flags=00 label=532",
                   "28 249 17 0:42 code=0:82", "45 248 12 flags=80 @T,28", "57 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// The second L: gives 8623. N is declared but is a variable, and M is never defined; both GOTO
// targets end in the same 8677.
TEST_F(ProcedureCode, LabelTwiceTargetNoLabelAndTargetNeverDefined) {
  compile({" %P: PROC RETURNS(CHAR);", " L: L: RETURN('X');", " DCL N FIXED;", " GOTO N;",
           " GOTO M;", " %END;"});
  EXPECT_EQ(numbers_, (Numbers{8623, 8677, 8677}));
}

// CODE may stand before or after the value and yields the same item. The number 5 is turned into
// its text during compilation because the procedure returns CHARACTER, so no conversion item
// appears.
TEST_F(ProcedureCode, ReturnForms) {
  EXPECT_EQ(compile({" %P: PROC RETURNS(CHAR);", " RETURN CODE(4)('X');", " RETURN ('X') CODE (4);",
                     " RETURN (5);", " %END;"}),
            (Lines{"6 240 10 flags=00 n=0", "16 249 17 C:42 code=4:82", "33 249 17 C:42 code=4:82",
                   "50 249 17 C:42 code=0:82", "67 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// One RETURN statement in a procedure that returns CHARACTER, and the messages expected for it in
// order.
struct ReturnFault {
  const char *statement;
  Numbers messages;
};

class ReturnFaults : public ProcedureCode, public ::testing::WithParamInterface<ReturnFault> {};

TEST_P(ReturnFaults, AreReported) {
  compile({" %P: PROC RETURNS(CHAR);", std::string(" ") + GetParam().statement, " %END;"});
  EXPECT_EQ(numbers_, GetParam().messages);
}

// A missing value gives 8651 with or without CODE. The text '4' is accepted as a return code since
// it converts to a number, while 'A' and 'B' do not and give 8658 followed by 8625, whichever side
// of the value CODE stands on.
INSTANTIATE_TEST_SUITE_P(Cases, ReturnFaults,
                         ::testing::Values(ReturnFault{"RETURN;", {8651}},
                                           ReturnFault{"RETURN CODE('4');", {8651}},
                                           ReturnFault{"RETURN CODE('A') ('X');", {8658, 8625}},
                                           ReturnFault{"RETURN (5) CODE ('B');", {8658, 8625}},
                                           ReturnFault{"RETURN X;", {8625, 8324}}));

// The surplus closing parenthesis of the last RETURN accounts for 8315, the same number that X =
// (A + B)); gives in the syntax cases further down. The parser goes on after each fault, which is
// why one compile can show the messages of three statements.
TEST_F(ProcedureCode, ParserRepairsAndErrorProductions) {
  compile({" %P: PROC RETURNS(FIXED);", " IF 1 THEN ELSE RETURN(1);", " IF 1 = 2 Y = 1;",
           " RETURN((1 + 2)));", " %END;"});
  EXPECT_EQ(numbers_, (Numbers{8627, 8680, 8637, 8315}));
}

TEST_F(ProcedureCode, StatementKeywordAsLabel) {
  // The statement is in error: its RETURN is not compiled.
  compile({" %P: PROC RETURNS(FIXED);", " RETURN: RETURN(1);", " %END;"});
  EXPECT_EQ(numbers_, (Numbers{8305, 8324}));
}

TEST_F(ProcedureCode, TextEndingBeforeTheEndEndsTheRun) {
  // 9301 has severity 4, which ends the run.
  EXPECT_EQ(runEndsWith([&] { compile({" %P: PROC;", " RETURN;"}); }), 9401);
  // compile() was left by an exception, so the run has to be closed by hand: it is ended abruptly,
  // its binding is released and the compiler finishes it. The check that no blocks are held is
  // meaningful only after these steps.
  pp::macro::endAbruptly(true);
  binding_.reset();
  compiler_.finishRun();
  ASSERT_FALSE(compiler_.messages().empty());
  EXPECT_EQ(compiler_.messages()[0].number, 9301);
  EXPECT_EQ(compiler_.blocksHeld(), 0u);
}

TEST_F(ProcedureCode, ItemsFillingTheFirstTablePutTheEndInASecond) {
  // 240 items of 17 bytes after the 10-byte parameter list fill 4090 bytes exactly.
  std::vector<std::string> records{" %P: PROC;"};
  // Items start at offset 6, so the first table ends at 6 + 10 + 240 * 17 = 4096. One RETURN fewer
  // would leave 17 bytes, enough for the 12-byte END, and the second table would not be needed.
  for (int i = 0; i < 240; ++i)
    records.push_back(" RETURN;");
  records.push_back(" %END;");
  compile(records);
  // The table is found through the procedure's own entry, because compile() strips table numbers
  // from its lines.
  const int16_t first =
      pp::macro::load<int16_t>(pp::macro::procedureEntry(2) + PT_FIRST_CODE_TABLE);
  const uint8_t *head = ZAMKUTR(first, 0);
  EXPECT_EQ(pp::macro::load<int16_t>(head + TT_FREE), 0);
  EXPECT_EQ(pp::macro::load<int16_t>(head + TT_USED), 4096);
  const auto lines = pp::macro::test::dumpProcedureCode(2);
  // One parameter list, 240 RETURN items and the END make 242 lines. The END is at offset 6 again,
  // the first place after the head of its table; the comparison drops the table number in front of
  // it.
  ASSERT_EQ(lines.size(), 242u);
  EXPECT_EQ(lines.back().substr(lines.back().find(' ')), " 6 255 12");
}

TEST_F(ProcedureCode, ADefinitionInSkippedOpenCodeDefinesNothing) {
  // The body holds RETURN(A B C), which would be a syntax error if it were compiled. Getting no
  // message shows that the skipped procedure is passed over without being parsed as code, and
  // entry 2 does not exist, so the dump is empty.
  EXPECT_TRUE(compile({" %IF 1 = 2 %THEN %DO;", " %P: PROC;", " RETURN(A B C);", " %END;", " %END;",
                       " TEXT"})
                  .empty());
  EXPECT_TRUE(numbers_.empty());
  EXPECT_EQ(pp::macro::findProcedure("P", 1), 0);
}

} // namespace

namespace {

// The basic item 131 takes 17 bytes. A substring target adds 13, giving 30; a subscript list adds
// 2 plus 5 for each subscript, giving 24 for A(N) and 19 for the whole array A, whose list is
// empty. The flags follow the target: 04 is added for a substring and 08 for an array.
TEST_F(ProcedureCode, AssignmentsConvertTheirSourceToTheTargetsType) {
  EXPECT_EQ(
      compile({" %P: PROC RETURNS(CHAR);", " DCL S CHAR, N FIXED, A(3) CHAR;", " S = 5;",
               " S(2:3) = N;", " A(N) = S;", " A = 'X';", " RETURN(S);", " %END;"}),
      (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 250 12 n=1 562", "40 250 12 n=1 592",
             // 5 as its text; N converted at run time for the substring target.
             "52 131 17 C:42 entry=532 flags=40", "69 150 16 16:84 ->48",
             "85 131 30 48:48 entry=532 flags=44 substring=end 3:82 start=2:82",
             "115 131 24 6:44 entry=592 flags=48 subscripts=1 16:84",
             "139 131 19 C:42 entry=592 flags=48 subscripts=0", "158 249 17 6:44 code=0:82",
             "175 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// One assignment statement and the messages it has to give, compiled where N is FIXED, S is
// CHARACTER and Q is a parameter.
struct AssignmentFault {
  const char *statement;
  Numbers messages;
};

class AssignmentFaults : public ProcedureCode,
                         public ::testing::WithParamInterface<AssignmentFault> {};

TEST_P(AssignmentFaults, AreReportedAndEmitNothing) {
  // The RETURN after the faulty statement shows that a bad assignment does not disturb the next
  // one: a follow-up message for it would break the exact comparison.
  compile({" %P: PROC(Q) RETURNS(FIXED);", " DCL N FIXED, S CHAR;",
           std::string(" ") + GetParam().statement, " RETURN(1);", " %END;"},
          "DEFAULT(KTW)");
  EXPECT_EQ(numbers_, GetParam().messages);
}

// The targets are refused for different reasons: N is a scalar and takes no subscript, LENGTH is a
// builtin name, Q is a parameter under KTW, and N is FIXED so no substring of it can be set. In
// the first case the target is fine but 'A' does not convert to a number.
INSTANTIATE_TEST_SUITE_P(Cases, AssignmentFaults,
                         ::testing::Values(AssignmentFault{"N = 'A';", {8658, 8650}},
                                           AssignmentFault{"N(1) = 1;", {8628}},
                                           AssignmentFault{"LENGTH = 1;", {8626}},
                                           AssignmentFault{"Q = 1;", {8764}},
                                           AssignmentFault{"N(1:2) = 3;", {8608}}));

// Sums are built from left to right, so places come free early: INDEX and MAX are added into place
// 50 before LENGTH is evaluated, and LENGTH can use place 22 again. For SUBSTR the flag matters,
// not the length operand: an omitted length is written as 0:82 with flags 00, which keeps it apart
// from a length that was given.
TEST_F(ProcedureCode, BuiltinsBecomeItemsOfTheirOwnCodes) {
  EXPECT_EQ(
      compile({" %P: PROC RETURNS(CHAR);", " DCL S CHAR, N FIXED;",
               " N = INDEX(S, 'A') + MAX(1, N, 3) + LENGTH(S);",
               " S = SUBSTR(S, 2) || SUBSTR(S, 2, 1) || MACDATE(1:2) || REPEAT('AB', 2);",
               " RETURN(S);", " %END;"}),
      (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 250 12 n=1 562",
             // INDEX without a start starts at 1; MAX of three is 28 bytes.
             "40 195 26 ->22 6:44 C:42 start=1:82", "66 207 28 ->36 n=3 1:82 16:84 3:82",
             "94 166 21 22:88 36:88 ->50", "115 181 16 ->22 6:44", "131 166 21 50:88 22:88 ->36",
             "152 131 17 36:88 entry=562 flags=80",
             // SUBSTR with two arguments leaves its length flag clear.
             "169 162 27 ->22 flags=00 6:44 start=2:82 length=0:82",
             "196 162 27 ->36 flags=80 6:44 start=2:82 length=1:82", "223 160 21 22:48 36:48 ->50",
             // MACDATE carries its substring.
             "244 182 25 flags=04 ->22 substring=end 2:82 start=1:82",
             "269 160 21 50:48 22:48 ->36", "290 188 21 ->22 C:42 count=2:82",
             "311 160 21 36:48 22:48 ->50", "332 131 17 50:48 entry=532 flags=40",
             "349 249 17 6:44 code=0:82", "366 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// Without NUMBER the item 177 has flags 00 and its result is read as type 48. Here it has flag 80
// and its result is read as 38:88, so a FIXED return needs no conversion item afterwards. The
// parameter may bear the procedure's own name P.
TEST_F(ProcedureCode, NumberOfAParameterMarksItsItemAndEmitsNothingElse) {
  EXPECT_EQ(
      compile({" %P: PROC(P) RETURNS(FIXED);", " RETURN(NUMBER(P));", " %END;"}, "DEFAULT(KTW)"),
      (Lines{"6 240 14 flags=00 n=1 532", "20 132 17 entry=532 kind=40 ->24 flags=00",
             "37 177 17 entry=532 kind=00 ->38 flags=80", "54 249 17 38:88 code=0:82",
             "71 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

} // namespace

namespace {

// Control runs from the first assignment over the increment at 98 to the test at 153, then through
// the body at 207 and from 245 back to the increment. Because N is copied to place 24 by item 133
// before the loop starts, a change of N in the body would not move the limit. The test leaves the
// loop to 257.
TEST_F(ProcedureCode, DoToCopiesTheLimitAndIncrementsByOne) {
  // The limit N is copied once; the increment by 1 comes before the limit test.
  EXPECT_EQ(
      compile({" %P: PROC RETURNS(FIXED);", " DCL (I, N, K) FIXED;", " DO I = 1 TO N;",
               " K = K + I;", " END;", " RETURN(K);", " %END;"}),
      (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 250 12 n=1 562", "40 250 12 n=1 592",
             "52 131 17 1:82 entry=532 flags=80", "69 133 17 12:84 ->=24:88",
             "86 248 12 flags=80 @T,153", "98 230 17 ->38 kind=88 entry=532 flags=80",
             "115 166 21 38:88 1:82 ->52", "136 131 17 52:88 entry=532 flags=80",
             "153 230 17 ->66 kind=88 entry=532 flags=80", "170 148 21 66:88 24:88 ->80",
             "191 252 16 80:28 @T,257", "207 166 21 18:84 6:84 ->94",
             "228 131 17 94:88 entry=592 flags=80", "245 248 12 flags=80 @T,98",
             "257 249 17 18:84 code=0:82", "274 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// A constant step settles the direction during compilation: BY -1 compares with item 149 instead
// of 148, and neither the step nor the limit is copied. With BY K the sign is known only at run
// time, so K is copied to place 18 and the comparison carries step=18:88, which makes it 26 bytes
// long instead of 21.
TEST_F(ProcedureCode, ConstantNegativeStepTestsWithGreaterOrEqualAndAVariableStepCarriesIt) {
  EXPECT_EQ(compile({" %P: PROC RETURNS(FIXED);", " DCL (I, K) FIXED;", " DO I = 10 TO 1 BY -1;",
                     " END;", " DO I = 1 TO 9 BY K;", " END;", " RETURN(K);", " %END;"}),
            (Lines{"6 240 10 flags=00 n=0",
                   "16 250 12 n=1 532",
                   "28 250 12 n=1 562",
                   "40 131 17 10:82 entry=532 flags=80",
                   "57 248 12 flags=80 @T,124",
                   "69 230 17 ->18 kind=88 entry=532 flags=80",
                   "86 166 21 18:88 -1:82 ->32",
                   "107 131 17 32:88 entry=532 flags=80",
                   "124 230 17 ->46 kind=88 entry=532 flags=80",
                   "141 149 21 46:88 1:82 ->60",
                   "162 252 16 60:28 @T,190",
                   "178 248 12 flags=80 @T,69",
                   "190 131 17 1:82 entry=532 flags=80",
                   "207 133 17 12:84 ->=18:88",
                   "224 248 12 flags=80 @T,291",
                   "236 230 17 ->32 kind=88 entry=532 flags=80",
                   "253 166 21 32:88 18:88 ->46",
                   "274 131 17 46:88 entry=532 flags=80",
                   "291 230 17 ->74 kind=88 entry=532 flags=80",
                   "308 148 26 74:88 9:82 ->88 step=18:88",
                   "334 252 16 88:28 @T,362",
                   "350 248 12 flags=80 @T,236",
                   "362 249 17 12:84 code=0:82",
                   "379 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// The test at 28 is the loop's top, so both ITERATE at 152 and the END's jump at 164 go there.
// LEAVE L is compiled before the loop's end is known and still shows the final target 176, the
// same one the failed WHILE test takes.
TEST_F(ProcedureCode, WhileLoopWithLabelledLeaveAndIterate) {
  // LEAVE L reaches the exit at the END; ITERATE goes back to the WHILE test.
  EXPECT_EQ(
      compile({" %P: PROC RETURNS(FIXED);", " DCL K FIXED;", " L: DO WHILE (K < 5);", " K = K + 1;",
               " IF K = 3 THEN LEAVE L;", " ITERATE;", " END L;", " RETURN(K);", " %END;"}),
      (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 145 21 6:84 5:82 ->12",
             "49 252 16 12:28 @T,176", "65 166 21 6:84 1:82 ->26",
             "86 131 17 26:88 entry=532 flags=80", "103 144 21 6:84 3:82 ->26",
             "124 252 16 26:28 @T,152", "140 248 12 flags=80 @T,176", "152 248 12 flags=80 @T,28",
             "164 248 12 flags=80 @T,28", "176 249 17 6:84 code=0:82", "193 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// The first jump leads to the body at 89, past the test at 40. When K > 5 does not hold, the test
// goes to 28, where that same first jump sends it on to the body; when it holds, control falls
// through to 77 and leaves to 139.
TEST_F(ProcedureCode, UntilLoopRunsItsBodyBeforeTheFirstTest) {
  EXPECT_EQ(compile({" %P: PROC RETURNS(FIXED);", " DCL K FIXED;", " DO UNTIL (K > 5);",
                     " K = K + 1;", " END;", " RETURN(K);", " %END;"}),
            (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 248 12 flags=80 @T,89",
                   "40 146 21 6:84 5:82 ->12", "61 252 16 12:28 @T,28", "77 248 12 flags=80 @T,139",
                   "89 166 21 6:84 1:82 ->26", "110 131 17 26:88 entry=532 flags=80",
                   "127 248 12 flags=80 @T,40", "139 249 17 6:84 code=0:82", "156 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// A simple DO and its END emit no items, so its LEAVE at 28 jumps to 40, merely the next item. The
// END of DO LOOP does emit a jump, from 52 back to 40. DO K = 2 is reduced to its assignment, with
// neither test nor jump back.
TEST_F(ProcedureCode, SimpleGroupLoopAndOnceGroup) {
  // A simple group's LEAVE reaches its END; DO LOOP jumps back to its top; DO K = 2 runs once.
  EXPECT_EQ(
      compile({" %P: PROC RETURNS(FIXED);", " DCL K FIXED;", " DO;", " LEAVE;", " END;",
               " DO LOOP;", " LEAVE;", " END;", " DO K = 2;", " END;", " RETURN(K);", " %END;"}),
      (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 248 12 flags=80 @T,40",
             "40 248 12 flags=80 @T,64", "52 248 12 flags=80 @T,40",
             "64 131 17 2:82 entry=532 flags=80", "81 249 17 6:84 code=0:82", "98 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// The jump at 95 leads to the body before the UNTIL test at 107 has been made. S is 'A' and then
// 'AA' when the test fails, each time going back to 57 to append an 'A'; with 'AAA' the test holds
// and the jump at 144 leaves to 168. The body is empty, so 156 is just the END's jump to the test.
TEST_F(ProcedureCode, RepeatWithUntil) {
  EXPECT_EQ(
      compile({" %P: PROC RETURNS(CHAR);", " DCL S CHAR;",
               " DO S = 'A' REPEAT S || 'A' UNTIL (S = 'AAA');", " END;", " RETURN(S);", " %END;"}),
      (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 131 17 C:42 entry=532 flags=40",
             "45 248 12 flags=80 @T,95", "57 160 21 6:44 C:42 ->16",
             "78 131 17 16:48 entry=532 flags=40", "95 248 12 flags=80 @T,156",
             "107 144 21 6:44 C:42 ->30", "128 252 16 30:28 @T,57", "144 248 12 flags=80 @T,168",
             "156 248 12 flags=80 @T,107", "168 249 17 6:44 code=0:82", "185 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// The inner loop ends normally to 364, the jump of END A back to the outer increment at 81. LEAVE
// A at 328 passes over that and goes to 376, behind both loops, while ITERATE and the inner END
// both go to 219.
TEST_F(ProcedureCode, LeavingAnOuterLoopIsPatchedAtItsEnd) {
  // The inner ITERATE goes to the inner increment.
  EXPECT_EQ(compile({" %P: PROC RETURNS(FIXED);", " DCL (I, J, K) FIXED;", " A: DO I = 1 TO 3;",
                     " DO J = 1 TO 2;", " LEAVE A;", " ITERATE;", " END;", " END A;", " RETURN(K);",
                     " %END;"}),
            (Lines{"6 240 10 flags=00 n=0",
                   "16 250 12 n=1 532",
                   "28 250 12 n=1 562",
                   "40 250 12 n=1 592",
                   "52 131 17 1:82 entry=532 flags=80",
                   "69 248 12 flags=80 @T,136",
                   "81 230 17 ->24 kind=88 entry=532 flags=80",
                   "98 166 21 24:88 1:82 ->38",
                   "119 131 17 38:88 entry=532 flags=80",
                   "136 230 17 ->52 kind=88 entry=532 flags=80",
                   "153 148 21 52:88 3:82 ->66",
                   "174 252 16 66:28 @T,376",
                   "190 131 17 1:82 entry=562 flags=80",
                   "207 248 12 flags=80 @T,274",
                   "219 230 17 ->24 kind=88 entry=562 flags=80",
                   "236 166 21 24:88 1:82 ->38",
                   "257 131 17 38:88 entry=562 flags=80",
                   "274 230 17 ->52 kind=88 entry=562 flags=80",
                   "291 148 21 52:88 2:82 ->80",
                   "312 252 16 80:28 @T,364",
                   "328 248 12 flags=80 @T,376",
                   "340 248 12 flags=80 @T,219",
                   "352 248 12 flags=80 @T,219",
                   "364 248 12 flags=80 @T,81",
                   "376 249 17 18:84 code=0:82",
                   "393 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// ITERATE inside a simple DO gives 8684, since that group does not repeat, although LEAVE is
// accepted in such a group when it stands outside any loop. The WHILE on DO K = 1 raises no
// message; the UNTIL does, with 8321.
TEST_F(ProcedureCode, LeaveAndIterateOutsideLoopsAndUntilOnAGroupThatRunsOnce) {
  compile({" %P: PROC RETURNS(FIXED);", " DCL K FIXED;", " LEAVE;",
           " DO K = 1 WHILE (K < 2) UNTIL (K > 3);", " END;", " DO; ITERATE; END;", " RETURN(K);",
           " %END;"});
  EXPECT_EQ(numbers_, (Numbers{8685, 8321, 8684}));
}

} // namespace

namespace {

TEST_F(ProcedureCode, ScanStatementsListTheirNames) {
  const Lines code = compile({" %P: PROC RETURNS(FIXED);", " DCL (A, B, C, D) FIXED;",
                              " NOSCAN A, B, C;", " DEACTIVATE A;", " SCAN B;", " RESCAN C;",
                              " ACTIVATE A, B NORESCAN, D SCAN;", " RETURN(1);", " %END;"});
  // The four declared names give four items after the parameter list, so the first scan statement
  // is at index 5 and offset 6 + 10 + 4 * 12 = 64.
  ASSERT_EQ(code.size(), 14u);
  // A list of names with the same treatment shares one item of 8 bytes plus 4 for each name, here
  // 20.
  EXPECT_EQ(code[5], "64 251 20 n=3 532 562 592");
  EXPECT_EQ(code[6], "84 251 12 n=1 532");
  EXPECT_EQ(code[7], "96 242 12 n=1 562");
  EXPECT_EQ(code[8], "108 250 12 n=1 592");
  // ACTIVATE is split into an item for each name, because the option may differ from name to name.
  // Without an option A gets 250, the same as RESCAN; NORESCAN and SCAN both give 242.
  EXPECT_EQ(code[9], "120 250 12 n=1 532");
  EXPECT_EQ(code[10], "132 242 12 n=1 562");
  EXPECT_EQ(code[11], "144 242 12 n=1 622");
  EXPECT_TRUE(numbers_.empty());
}

TEST_F(ProcedureCode, ScanListsHoldAtMost128Names) {
  std::vector<std::string> records{" %P: PROC;", " NOSCAN N0"};
  // A new record begins after ten names so that no record grows too long for the input.
  for (int i = 1; i < 130; ++i) {
    if (i % 10 == 0)
      records.emplace_back(" ");
    records.back() += ", N" + std::to_string(i);
  }
  records.back() += ";";
  records.emplace_back(" %END;");
  compile(records);
  const auto lines = pp::macro::test::dumpProcedureCode(2);
  // The parameter list, two scan items and the END. The 130 names add no items of their own,
  // unlike names declared by DCL. The first item is 8 + 4 * 128 = 520 bytes long and the second 8
  // + 4 * 2 = 16.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[1].find(" 251 520 n=128 "), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(" 251 16 n=2 "), std::string::npos) << lines[2];
  // Every name was declared implicitly.
  EXPECT_EQ(numbers_.size(), 130u);
}

// L is refused although it labels the very statement that names it. Each bad name gets its own
// 8706 and the statement goes on to the next one.
TEST_F(ProcedureCode, ScanOfALabelOrAnArrayIsRefused) {
  compile({" %P: PROC;", " DCL A(2) FIXED;", " L: SCAN L, A;", " %END;"});
  EXPECT_EQ(numbers_, (Numbers{8706, 8706}));
}

} // namespace

namespace {

// One ANSWER statement in a procedure without RETURNS, with the opcodes and messages expected from
// it. An empty items list means that the opcodes are not compared, only the messages.
struct AnswerCase {
  const char *statement;
  Lines items; // after 240 and the ANSWER's own 215
  Numbers messages;
};

class AnswerStatements : public ProcedureCode, public ::testing::WithParamInterface<AnswerCase> {};

// The opcodes of the items after the parameter list.
Lines opcodes(const Lines &code) {
  Lines out;
  // Index 0, the parameter list, is left out; the ANSWER's 215 is kept and heads the result.
  for (size_t i = 1; i < code.size(); ++i) {
    // The opcode is the second field, between the first and second blank: "47 220 8 flags=08"
    // gives "220".
    const size_t a = code[i].find(' ') + 1;
    out.push_back(code[i].substr(a, code[i].find(' ', a) - a));
  }
  return out;
}

TEST_P(AnswerStatements, EmitTheirItems) {
  const Lines code = compile({" %P: PROC;", std::string(" ") + GetParam().statement, " %END;"});
  // The cases with an empty list are the ones where an option is malformed or unknown.
  if (!GetParam().items.empty()) {
    EXPECT_EQ(opcodes(code), GetParam().items);
  }
  EXPECT_EQ(numbers_, GetParam().messages);
}

// The text comes first, then the items of its options, then 220 and 223; a bare ANSWER has just
// 215 and 223. An option that conflicts or comes twice is reported and leaves no item, so PAGE
// SKIP lacks the 217 that SKIP alone produces. MSGLEVEL is reported with 8314 and still emits its
// items.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerStatements,
    ::testing::Values(
        AnswerCase{"ANSWER ('X') COL (5) NOSCAN;", {"215", "222", "216", "220", "223", "255"}, {}},
        AnswerCase{"ANSWER ('X') SKIP (2);", {"215", "222", "217", "220", "223", "255"}, {}},
        AnswerCase{"ANSWER ('X') MARGINS (2, 72);", {"215", "222", "219", "220", "223", "255"}, {}},
        AnswerCase{"ANSWER ('X') PAGE SKIP;", {"215", "222", "220", "223", "255"}, {8320}},
        AnswerCase{"ANSWER ('X') ('Y');", {"215", "222", "220", "223", "255"}, {8356}},
        AnswerCase{"ANSWER ('X') MSGLEVEL (4);",
                   {"215", "222", "218", "221", "220", "223", "255"},
                   {8314}},
        AnswerCase{"ANSWER ('X') SCAN RESCAN;", {"215", "222", "220", "223", "255"}, {8350}},
        AnswerCase{"ANSWER;", {"215", "223", "255"}, {}},
        AnswerCase{"ANSWER ('X') COL;", {}, {8717}},
        AnswerCase{"ANSWER ('X') FOO (3);", {}, {8713}}));

TEST_F(ProcedureCode, AnswerFlagsAndTheBlockAnswerLines) {
  const Lines code = compile({" %P: PROC;", " ANSWER ('X') COL (5) NOSCAN;", " BLOCKANSWER;",
                              " 'X'", "", " 'Y'", " ENDANSWER;", " %END;"});
  // Index 4 is the 220 item, after 240, 215, 222 and 216. NOSCAN shows up here as flag 08 and has
  // no item of its own.
  EXPECT_EQ(code[4], "47 220 8 flags=08");
  // The group is opened by 174 and closed by the second 223. The blank record has no text item; a
  // 175 separates the texts of 'X' and 'Y'.
  EXPECT_EQ(opcodes(code), (Lines{"215", "222", "216", "220", "223", "174", "220", "222", "175",
                                  "222", "223", "255"}));
  EXPECT_TRUE(numbers_.empty());
}

} // namespace

namespace {

// Item 80 jumps when its condition holds, the opposite of 252. With A = 1 control goes from 61
// straight to the unit at 126; if neither A = 1 nor B = 2 holds, 114 goes on to the next WHEN at
// 155. Each WHEN unit ends in a jump to 250, even after a RETURN, while the OTHERWISE unit simply
// runs into it.
TEST_F(ProcedureCode, SelectWithConditionsJumpsIntoTheUnitsAndOutToTheEnd) {
  // Each condition jumps to its unit; a clause that does not match jumps to the next one.
  EXPECT_EQ(
      compile({" %P: PROC RETURNS(FIXED);", " DCL (A, B) FIXED;", " SELECT;",
               " WHEN (A = 1, B = 2) RETURN(1);", " WHEN (A = 3) RETURN(2);",
               " OTHERWISE RETURN(3);", " END;", " RETURN(4);", " %END;"}),
      (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 250 12 n=1 562",
             "40 144 21 6:84 1:82 ->18", "61 80 16 18:28 @T,126", "77 144 21 12:84 2:82 ->32",
             "98 80 16 32:28 @T,126", "114 248 12 flags=80 @T,155", "126 249 17 1:82 code=0:82",
             "143 248 12 flags=80 @T,250", "155 144 21 6:84 3:82 ->46", "176 80 16 46:28 @T,204",
             "192 248 12 flags=80 @T,233", "204 249 17 2:82 code=0:82",
             "221 248 12 flags=80 @T,250", "233 249 17 3:82 code=0:82", "250 249 17 4:82 code=0:82",
             "267 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// The constant is written as the left operand, so 3 : 5 becomes 3 <= N by item 148 and 5 >= N by
// item 149, joined by 155. When nothing matches, the jump at 151 leads to 192, the same place the
// unit's own exit at 180 goes to.
TEST_F(ProcedureCode, SelectWithAValueComparesItAndItsRanges) {
  // A value is compared with the selector, a range as two comparisons joined by AND; no OTHERWISE:
  // a value matching nothing goes on after the END.
  EXPECT_EQ(
      compile({" %P: PROC RETURNS(FIXED);", " DCL N FIXED;", " SELECT (N);",
               " WHEN (1, 3 : 5) RETURN(1);", " END;", " RETURN(4);", " %END;"}),
      (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 144 21 1:82 6:84 ->12",
             "49 80 16 12:28 @T,163", "65 148 21 3:82 6:84 ->26", "86 153 7",
             "93 149 21 5:82 6:84 ->40", "114 155 21 ->54 26:28 40:28", "135 80 16 54:28 @T,163",
             "151 248 12 flags=80 @T,192", "163 249 17 1:82 code=0:82",
             "180 248 12 flags=80 @T,192", "192 249 17 4:82 code=0:82", "209 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

// The first SELECT has an OTHERWISE with no WHEN before it and gives 9051. In the second, the
// label on WHEN gives 8740, and the value 'A' cannot be converted for comparison with the FIXED
// selector, which gives 8658 and then 9059.
TEST_F(ProcedureCode, OtherwiseWithoutWhenLabelOnWhenAndAValueThatIsNoNumber) {
  compile({" %P: PROC RETURNS(FIXED);", " DCL N FIXED;", " SELECT;", " OTHERWISE N = 1;", " END;",
           " SELECT (N);", " L: WHEN ('A') N = 2;", " END;", " RETURN(4);", " %END;"});
  EXPECT_EQ(numbers_, (Numbers{9051, 8740, 8658, 9059}));
}

} // namespace

namespace {

// INCLUDE itself leaves no item. The member's two statements stand where it was written, and K = 2
// from the rest of the same record follows them at 83.
TEST_F(ProcedureCode, IncludedMemberIsCompiledAsPartOfTheProcedure) {
  compiler_.addMember("BODY", {" K = K + 1;", " RETURN(K);"});
  EXPECT_EQ(
      compile({" %P: PROC RETURNS(FIXED);", " DCL K FIXED;", " INCLUDE BODY; K = 2;", " %END;"}),
      (Lines{"6 240 10 flags=00 n=0", "16 250 12 n=1 532", "28 166 21 6:84 1:82 ->12",
             "49 131 17 12:88 entry=532 flags=80", "66 249 17 6:84 code=0:82",
             // The text after the statement follows the member's.
             "83 131 17 2:82 entry=532 flags=80", "100 255 12"}));
  EXPECT_TRUE(numbers_.empty());
}

TEST_F(ProcedureCode, AMemberThatCannotBeReadLeavesTheProcedureGoingOn) {
  compile({" %P: PROC RETURNS(FIXED);", " INCLUDE NONE;", " RETURN(1);", " %END;"});
  // Just the first message is fixed by this test; others may follow it.
  ASSERT_FALSE(numbers_.empty());
  EXPECT_EQ(numbers_[0], 9002);
}

} // namespace

namespace {

// Adds a library member to the fixture and drives compileFromLibrary directly, so these tests do
// not depend on open code invoking the procedure.
class LibraryCompile : public ProcedureCode {
protected:
  // Starts a run over RECORDS with the library member Q, whose text defines Q and R.
  void startWithLibrary(const std::string &options) {
    // Q and R are separated by text that belongs to neither, so a test that finds both shows the
    // compiler reading past it to the second definition.
    compiler_.addMember("Q", {" %Q: PROC RETURNS(CHAR);", "   RETURN('FROM Q');", " %END;",
                              " SKIPPED TEXT %X;", " %R: PROC RETURNS(CHAR);",
                              "   RETURN('FROM R');", " %END;"});
    compiler_.setOptionString(options);
    compiler_.setSource({" A = Q;"});
    start();
    // After these two calls the open-code record " A = Q;" is current and the cursor has a place
    // in it, which the library compile must later give back.
    ZAMKREAD();
    ZAMKRDPT();
  }
  // Counts the input service calls with function 2 in the call log, which the tests use as the
  // number of member reads. Stepping on by one character after a hit keeps the same entry from
  // being found twice.
  int inputFunction2() const {
    const std::string log = compiler_.callLog();
    int n = 0;
    for (size_t at = 0; (at = log.find("INPUT fn=2", at)) != std::string::npos; ++at)
      ++n;
    return n;
  }
};

TEST_F(LibraryCompile, WithTheDefaultOptionsTheLibraryIsNotAsked) {
  startWithLibrary("");
  // The request is turned down with 9036 before the input service is called, as the count of 0
  // shows. The answer 0x80 is the one the failing requests below give too.
  EXPECT_EQ(pp::macro::compileFromLibrary("Q", 1), 0x80);
  EXPECT_EQ(reported(), (Numbers{9036}));
  EXPECT_EQ(inputFunction2(), 0);
}

TEST_F(LibraryCompile, AMemberDefiningTwoProceduresDefinesBoth) {
  startWithLibrary("DEFAULT(KTW)");
  const int32_t cursor = state_.driver.cursor;
  EXPECT_EQ(pp::macro::compileFromLibrary("Q", 1), 0);
  EXPECT_NE(pp::macro::findProcedure("Q", 1), 0);
  const int32_t r = pp::macro::findProcedure("R", 1);
  ASSERT_NE(r, 0);
  // R was not asked for by name, yet it is marked as coming from the library because it stood in
  // the same member.
  EXPECT_TRUE(pp::macro::procedureEntry(r)[PT_STATE1] & PS1_LIBRARY);
  // The caller's record and place in it are back.
  EXPECT_EQ(state_.driver.cursor, cursor);
  // The record is compared by its first 7 characters, the length of " A = Q;".
  EXPECT_EQ(std::string(state_.driver.current, 7), " A = Q;");
  EXPECT_EQ(inputFunction2(), 1);
  EXPECT_TRUE(reported().empty());
}

TEST_F(LibraryCompile, AMemberWithoutTheWantedProcedureGives9035) {
  startWithLibrary("DEFAULT(KTW)");
  compiler_.addMember("S", {" %T: PROC;", " %END;"});
  // The result reports failure because S itself is not defined by the member, but T, which the
  // member does hold, remains defined.
  EXPECT_EQ(pp::macro::compileFromLibrary("S", 1), 0x80);
  EXPECT_NE(pp::macro::findProcedure("T", 1), 0);
  EXPECT_EQ(reported(), (Numbers{9035}));
}

TEST_F(LibraryCompile, NoMemberOfTheNameGives9008AndLeavesNothingDefined) {
  startWithLibrary("DEFAULT(KTW)");
  // Makes the next input call answer 13. The number of calls already made by the start is not
  // fixed here, so the place of the next one is counted from it. The scripted answer wins even
  // though member Q exists.
  compiler_.script(pp::test::Service::Input, compiler_.callCount(pp::test::Service::Input) + 1, 13);
  EXPECT_EQ(pp::macro::compileFromLibrary("Q", 1), 0x80);
  EXPECT_EQ(pp::macro::findProcedure("Q", 1), 0);
  EXPECT_EQ(reported(), (Numbers{9008}));
}

// The interpreter's invocation asks the library for a procedure that the directory does not hold
// (under KTWREG it does not first require the name in the global dictionary).
TEST_F(LibraryCompile, AnInvokedProcedureIsReadOnceAndItsMemberSiblingNeedsNoSecondRead) {
  startWithLibrary("DEFAULT(KTWREG)");
  // Runs one invocation from its text and answers the CHARACTER result, or an empty string when
  // the result is FIXED or has no table.
  auto invoke = [](const std::string &text) {
    auto size = static_cast<int32_t>(text.size());
    // The allocator takes the size through a pointer, so the later lengths are taken from the text
    // again and not from this variable. The text is stored without a closing null, which is why
    // its length is passed along.
    const int16_t table = ZAMKUALB(&size, 0, KIND_STR);
    std::memcpy(ZAMKUTR(table, 0), text.data(), text.size());
    const INVOCATION_RESULT result =
        pp::macro::runInvocationText(table, static_cast<int32_t>(text.size()), -1);
    std::string out;
    if (!result.fixed && result.table != 0) {
      // The result's text is copied out before its table is released; the pointer must not be used
      // after that.
      out.assign(reinterpret_cast<const char *>(ZAMKUTR(result.table, 0)),
                 static_cast<size_t>(result.length));
      ZAMKUFLB(result.table);
    }
    return out;
  };
  EXPECT_EQ(invoke(" Q;"), "FROM Q");
  // One read brings in both Q and R. The count is still 1 after R and a second Q, because both are
  // then found in the directory.
  EXPECT_EQ(inputFunction2(), 1);
  EXPECT_EQ(invoke(" R;"), "FROM R");
  EXPECT_EQ(invoke(" Q;"), "FROM Q");
  EXPECT_EQ(inputFunction2(), 1);
  EXPECT_TRUE(reported().empty());
}

// A library member compiled while a procedure is being compiled: the test compiler's input
// service compiles member Q first whenever the procedure's own INCLUDE asks for BODY.
class LibraryCompileWhileCompiling : public LibraryCompile {
protected:
  // Stands in for the input service. It is static because the control block holds a plain function
  // pointer, so the fixture is reached through active_.
  static void inputCompilingQ(void **request, PP_TOKEN *token, int32_t *rc, int32_t *reason) {
    auto *in = static_cast<PP_INPUT_REQUEST *>(*request);
    // Acts on the INCLUDE of BODY alone. The name is built from its significant length and a null
    // pointer is ruled out before that.
    if (active_ != nullptr && in->function == PP_INPUT_INCLUDE && in->member_name != nullptr &&
        std::string(in->member_name, static_cast<size_t>(in->significant_length)) == "BODY") {
      // active_ is cleared before the nested compile, whose own input requests come through this
      // same function. They then go straight to the original service instead of starting another
      // compile.
      LibraryCompileWhileCompiling *self = std::exchange(active_, nullptr);
      // The nested compile makes input requests of its own, so the pending request is saved and
      // put back; the original service must still be asked for BODY afterwards.
      const PP_INPUT_REQUEST kept = *in;
      self->library_result_ = pp::macro::compileFromLibrary("Q", 1);
      *in = kept;
    }
    original_(request, token, rc, reason);
  }
  // Compiles the same procedure with the same members and options whether or not the library is
  // read in between, so any difference in the code comes from the nested compile.
  Lines compileWithBody(bool read_library) {
    compiler_.addMember("Q", {" %Q: PROC RETURNS(CHAR);", "   RETURN('FROM Q');", " %END;",
                              " %R: PROC RETURNS(CHAR);", "   RETURN('FROM R');", " %END;"});
    compiler_.addMember("BODY", {" K = K + 1;", " RETURN(K);"});
    // The real service is remembered before the slot is overwritten, and both happen before
    // compile() starts the run.
    original_ = compiler_.control()->svc_input;
    compiler_.control()->svc_input = inputCompilingQ;
    active_ = read_library ? this : nullptr;
    return compile(
        {" %P: PROC RETURNS(FIXED);", " DCL K FIXED;", " INCLUDE BODY; K = 2;", " %END;"},
        "DEFAULT(KTW)");
  }
  // active_ is static and outlives the fixture. If the hook never fired it would still point to
  // this object after its destruction.
  void TearDown() override {
    active_ = nullptr;
    LibraryCompile::TearDown();
  }
  static inline PP_SERVICE original_ = nullptr;
  static inline LibraryCompileWhileCompiling *active_ = nullptr;
  // Starts at -1, which neither success, 0, nor failure, 0x80, uses, so a hook that was never
  // reached cannot pass for a successful compile.
  int library_result_ = -1;
};

// Shared by both tests below, so the run with the nested compile is held to the very code of the
// run without it.
const Lines kProcedureWithBody{"6 240 10 flags=00 n=0",
                               "16 250 12 n=1 532",
                               "28 166 21 6:84 1:82 ->12",
                               "49 131 17 12:88 entry=532 flags=80",
                               "66 249 17 6:84 code=0:82",
                               "83 131 17 2:82 entry=532 flags=80",
                               "100 255 12"};

TEST_F(LibraryCompileWhileCompiling, TheProcedureAloneCompilesToItsCode) {
  EXPECT_EQ(compileWithBody(false), kProcedureWithBody);
  EXPECT_TRUE(numbers_.empty());
}

TEST_F(LibraryCompileWhileCompiling, AMemberReadMeanwhileLeavesTheProceduresCodeUnchanged) {
  EXPECT_EQ(compileWithBody(true), kProcedureWithBody);
  EXPECT_EQ(library_result_, 0);
  const int32_t q = pp::macro::findProcedure("Q", 1);
  // P took entry 2 before the member was read, so Q has to come later; an equal number would mean
  // that P's entry had been overwritten.
  ASSERT_GT(q, 2);
  EXPECT_NE(pp::macro::findProcedure("R", 1), 0);
  EXPECT_EQ(pp::macro::findProcedure("P", 1), 2);
  EXPECT_TRUE(numbers_.empty());
  // The member's procedure compiled whole into tables of its own.
  const Lines q_code = pp::macro::test::dumpProcedureCode(q);
  ASSERT_EQ(q_code.size(), 3u);
  EXPECT_NE(q_code[1].find(" 249 "), std::string::npos) << q_code[1];
  EXPECT_NE(q_code[2].find(" 255 "), std::string::npos) << q_code[2];
}

} // namespace

namespace {

TEST_F(ProcedureCode, TheProceduresEndInsideOpenGroupsClosesThemWithOneMessage) {
  const Lines code = compile(
      {" %P: PROC;", " DCL A FIXED;", " SELECT;", " WHEN (A = 1) DO;", " A = 2;", " %END;"});
  // Both the DO and the SELECT are open when the %END arrives, yet 8643 is given once and not once
  // per group.
  EXPECT_EQ(numbers_, (Numbers{8643}));
  EXPECT_TRUE(code.empty()); // 8643 is an error: the procedure is discarded
  // Discarding the code does not remove the name: P stays in the directory, unlike a procedure in
  // skipped open code.
  EXPECT_NE(pp::macro::findProcedure("P", 1), 0);
}

TEST_F(ProcedureCode, TheProceduresEndAfterWhenClausesClosesTheSelect) {
  compile(
      {" %P: PROC;", " DCL A FIXED;", " SELECT;", " WHEN (A = 1) A = 2;", " %END;", " TEXT AFTER"});
  EXPECT_EQ(numbers_, (Numbers{8643}));
  // A depth left above 0 would carry this procedure's SELECT over into whatever is parsed next.
  EXPECT_EQ(state_.procedure_parser.select_depth, 0);
}

} // namespace

namespace {

// END A closes the loop over J as well as its own, and 8316 reports the loop closed along the way.
// Unlike 8643 above, this message leaves the procedure its code: the item before the final END is
// the RETURN.
TEST_F(ProcedureCode, AnEndNamingAnOuterGroupClosesTheInnerOneToo) {
  const Lines code =
      compile({" %P: PROC RETURNS(FIXED);", " DCL (I, J, K) FIXED;", " A: DO I = 1 TO 2;",
               " DO J = 1 TO 2;", " K = 1;", " END A;", " RETURN(K);", " %END;"});
  EXPECT_EQ(numbers_, (Numbers{8316}));
  EXPECT_EQ(state_.procedure_parser.do_depth, 0);
  ASSERT_GE(code.size(), 3u);
  EXPECT_NE(code[code.size() - 2].find(" 249 17 "), std::string::npos) << code[code.size() - 2];
}

// No 8643 follows for the DO at the %END, which is the message a group still open there gives.
TEST_F(ProcedureCode, AnEndNamingNoEnclosingGroupGives8682) {
  compile({" %P: PROC;", " DO;", " END B;", " %END;"});
  EXPECT_EQ(numbers_, (Numbers{8682}));
}

} // namespace

namespace {

// A(3) lies within 2 to 4 and is accepted, A(9) gives 8730, and B(2) lacks its second subscript
// and gives 8359.
TEST_F(ProcedureCode, SubscriptsOutsideTheBoundsOrMissingAreReported) {
  compile({" %P: PROC RETURNS(FIXED);", " DCL A(2:4) FIXED, B(3, 5) FIXED;",
           " RETURN(A(3) + A(9) + B(2));", " %END;"});
  EXPECT_EQ(numbers_, (Numbers{8730, 8359}));
}

// B is declared with upper bounds alone, so its lower bounds are 1 and B(2) is compiled as B(2,
// 1). The procedure keeps its code in spite of the message; index 2 is the reference, after the
// parameter list and the declaration.
TEST_F(ProcedureCode, AMissingSubscriptIsTheLowerBound) {
  const Lines code =
      compile({" %P: PROC RETURNS(FIXED);", " DCL B(3, 5) FIXED;", " RETURN(B(2));", " %END;"});
  EXPECT_EQ(numbers_, (Numbers{8359}));
  ASSERT_GE(code.size(), 3u);
  EXPECT_NE(code[2].find("subscripts=2 2:82 1:82"), std::string::npos) << code[2];
}

} // namespace

namespace {

// A piece of source text and the messages it gives. The text is a body statement for SyntaxErrors
// and the tail of the PROC statement for ProcedureStatementErrors.
struct SyntaxCase {
  const char *statement;
  Numbers messages;
};

class SyntaxErrors : public ProcedureCode, public ::testing::WithParamInterface<SyntaxCase> {};

TEST_P(SyntaxErrors, AreReportedOnce) {
  // X, A and B are declared so that no message about implicit declaration mixes with the syntax
  // errors.
  compile(
      {" %P: PROC;", " DCL (X, A, B) CHAR;", std::string(" ") + GetParam().statement, " %END;"});
  EXPECT_EQ(numbers_, GetParam().messages);
}

TEST_F(ProcedureCode, ABoundInErrorNamesTheDeclaredName) {
  compile({" %P: PROC;", " DCL Z(=) CHAR;", " %END;"});
  ASSERT_EQ(compiler_.messages().size(), 1u);
  EXPECT_EQ(compiler_.messages()[0].number, 8701);
  // The insert names Z, the array being declared, and not the "=" at which the bound went wrong.
  EXPECT_EQ(compiler_.messages()[0].inserts.at(0), "1=''Z''");
}

// The number depends on where the expression stands: an unfinished one gives 8630 in an assignment
// and 8632 in an IF or DO. Likewise an END in place of a unit gives 8702 after THEN or ELSE and
// 9053 after WHEN or OTHER. The cases that leave a SELECT open up to the %END show 9051 alone,
// without the 8643 seen for correct clauses.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyntaxErrors,
    ::testing::Values(SyntaxCase{"X = A B;", {8630}}, SyntaxCase{"X = A || ;", {8630}},
                      SyntaxCase{"X = A + * B;", {8630}}, SyntaxCase{"X = A(=);", {8657}},
                      SyntaxCase{"DCL (Y, 1) CHAR;", {8714}}, SyntaxCase{"DCL Z(=) CHAR;", {8701}},
                      SyntaxCase{"X = (A + B));", {8315}}, SyntaxCase{"DCL Y CHAR(5);", {8712}},
                      SyntaxCase{"SELECT; WHEN; OTHER X = A; END;", {9056}},
                      SyntaxCase{"SELECT(A); WHEN(1:, 2) X = A; OTHER; END;", {9056}},
                      SyntaxCase{"SELECT(A); WHEN(1::2) X = A; OTHER; END;", {9052}},
                      SyntaxCase{"SELECT; WHEN(A = B) X = A; X = B;", {9051}},
                      SyntaxCase{"SELECT; WHEN(A = B) X = A; OTHER X = A; X = B;", {9051}},
                      SyntaxCase{"IF A = THEN X = A;", {8632, 8637}},
                      SyntaxCase{"DO X = 'A' || ; END;", {8632}},
                      SyntaxCase{"DO X = ; END;", {8632}},
                      SyntaxCase{"DO X = 'A' TO 'B' BY 'C' * ; END;", {8658, 8720, 8632}},
                      SyntaxCase{"DO X 'A' TO 'B'; END;", {8309}},
                      SyntaxCase{"IF A = B THEN END;", {8702}},
                      SyntaxCase{"IF A = B THEN X = A; ELSE END;", {8702}},
                      SyntaxCase{"SELECT; WHEN(A = B) END; END;", {9053}},
                      SyntaxCase{"SELECT; WHEN(A = B) X = A; OTHER END; END;", {9053}}));

class ProcedureStatementErrors : public ProcedureCode,
                                 public ::testing::WithParamInterface<SyntaxCase> {};

TEST_P(ProcedureStatementErrors, AreReportedOnce) {
  // The case's text is joined directly to PROC, so each one begins with its own blank.
  compile({std::string(" %P: PROC") + GetParam().statement, " %END;"});
  EXPECT_EQ(numbers_, GetParam().messages);
}

// Once the statement went wrong its names push no entries: a later key default's error finds no
// key's name on top and names none (it took the 6-byte entry of a key's end for a name, and read
// past it: past the stack's table when the entry ended it).
TEST_F(ProcedureCode, AKeyErrorAfterTheStatementWentWrongNamesNoKey) {
  EXPECT_EQ(runEndsWith([&] {
              compile({" %P: PROC KEYS(1:2(E, F, H)", ") C KEYS(1:2(E, F, H)",
                       ") C KEYS(1:2(E, F, H)", ") C KEYS(;", " %END;"});
            }),
            9401);
  pp::macro::endAbruptly(true);
  binding_.reset();
  compiler_.finishRun();
  // The run ended inside compile(), so the numbers are gathered from the compiler's messages. 9401
  // is not among them; it is seen only through the exception.
  Numbers numbers;
  for (const auto &m : compiler_.messages())
    numbers.push_back(m.number);
  EXPECT_EQ(numbers, (Numbers{8351, 8351, 8693, 8696, 9301}));
}

TEST_F(ProcedureCode, AKeyErrorNamesTheKey) {
  compile({" %P: PROC KEYS(K1, K2 =);", " %END;"});
  ASSERT_EQ(compiler_.messages().size(), 1u);
  EXPECT_EQ(compiler_.messages()[0].number, 8698);
  // K1 was parsed before the fault, so finding K2 shows that the insert takes the latest key and
  // not the first.
  EXPECT_NE(compiler_.messages()[0].inserts.at(0).find("K2"), std::string::npos)
      << compiler_.messages()[0].inserts.at(0);
}

// The place of the fault picks the number: 8695 where a key's name is expected, 8751 after a
// positional number, 8693 inside a key's default, 8698 after a key's name, and 8694 outside KEYS.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcedureStatementErrors,
    ::testing::Values(SyntaxCase{" KEYS(=);", {8695}}, SyntaxCase{" KEYS(A, =);", {8695}},
                      SyntaxCase{" KEYS(1 =);", {8751}}, SyntaxCase{" KEYS(1(=));", {8751}},
                      SyntaxCase{" KEYS(A(=));", {8693}}, SyntaxCase{" KEYS(A =);", {8698}},
                      SyntaxCase{" =;", {8694}}, SyntaxCase{" TRACE 5;", {8694}}));

} // namespace
namespace {

// A group line's text item is numbered with its own line, not the record end read after it.
TEST_F(ProcedureCode, TraceNumbersBlockAnswerLinesByTheirOwnLine) {
  const Lines code =
      compile({" %P: PROC TRACE;", " BLOCKANSWER;", " 'X'", "", " 'Y'", " ENDANSWER;", " %END;"});
  EXPECT_EQ(code,
            (Lines{"6 240 10 flags=80 n=0", "16 253 11 source=2 statement=2", "27 174 7",
                   "34 253 11 source=2 statement=2", "45 220 8 flags=00",
                   "53 253 11 source=3 statement=3", "64 222 12 C:42",
                   "76 253 11 source=5 statement=5", "87 175 7", "94 253 11 source=5 statement=5",
                   "105 222 12 C:42", "117 253 11 source=6 statement=6", "128 223 7",
                   "135 253 11 source=7 statement=7", "146 255 12"}));
}

} // namespace

namespace {

// Gathers the tests on the procedure's own statement under a separate name; it adds nothing to the
// fixture.
class ProcedureHeader : public ProcedureCode {};

// Sixteen entry names are kept; a seventeenth gives 8313 and is dropped.
TEST_F(ProcedureHeader, SeventeenEntryNamesGive8313) {
  std::vector<std::string> records;
  // The first record reads " %L1:" and the others " L2:" up to " L17:", since the percent sign
  // belongs to the start of the whole statement.
  for (int k = 1; k <= 17; ++k)
    records.push_back((k == 1 ? " %L" : " L") + std::to_string(k) + ":");
  records.insert(records.end(), {" PROCEDURE;", " %END;"});
  compile(records);
  EXPECT_EQ(numbers_, (Numbers{8313}));
  EXPECT_EQ(std::count_if(compiler_.messages().begin(), compiler_.messages().end(),
                          [](const auto &m) { return m.number == 8313; }),
            1);
}

// A default string whose parentheses do not balance names the one missing, with the key.
TEST_F(ProcedureHeader, AnUnbalancedDefaultStringGives8756) {
  compile({" %P: PROC KEYS(A('X(Y')) RETURNS(CHAR);", "   RETURN(A);", " %END;"});
  ASSERT_FALSE(compiler_.messages().empty());
  EXPECT_EQ(compiler_.messages()[0].number, 8756);
  ASSERT_FALSE(compiler_.messages()[0].inserts.empty());
  // 'X(Y' opens a parenthesis that it never closes, so the first insert is the closing one.
  EXPECT_EQ(compiler_.messages()[0].inserts[0], "1='')''");
}

} // namespace
