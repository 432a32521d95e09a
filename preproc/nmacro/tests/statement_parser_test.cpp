// The statement parser: text runs, statement lists, classes and repairs.
#include "nmac_fixture.hpp"
#include "nmac_parser.h"
#include "txt_dump.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nmac::test {
namespace {

// Calls the statement parser item by item and compares the class and a text form of each item with
// what is expected. items() starts a run, reads the unit, sets the cursor to the first record and
// calls NEXT_ITEM until CLASS_EOI, keeping the records of a text run or the dumped list of a
// statement. expectItems() then compares the two lists, and queued() gives the messages. In the
// statement dumps the closing semicolon is lex11, so a null statement is lex11 alone.
struct Item {
  int16_t item_class;
  std::string dump; // statements: the list; text: its records, '|' between
};

class ParserTest : public RunFixture {
protected:
  void TearDown() override {
    if (started_)
      finish();
  }
  // DEPTH goes to NEXT_ITEM unchanged: 0 reads open code, where text lies between statements, and
  // 1 reads as inside a procedure body.
  std::vector<Item> items(std::vector<std::string> source, int depth = 0) {
    compiler.setSource(std::move(source));
    start();
    started_ = true;
    READ_UNIT();
    run().unit->cursor = run().unit->first;
    std::vector<Item> out;
    // The bound ends the loop even if CLASS_EOI never comes; a source in these tests must have
    // fewer than 50 items.
    for (int i = 0; i < 50; ++i) {
      int16_t item_class = 0;
      TXT_NODE *list = nullptr;
      NEXT_ITEM(depth, item_class, list);
      if (item_class == CLASS_EOI)
        break;
      if (item_class == CLASS_TEXT || item_class == CLASS_BLANK_TEXT) {
        std::string text;
        // Both ends of the run belong to it, so the test for the last record stands after the
        // record is added. The list goes on beyond text_last, so a test for null would take in too
        // much.
        for (const SRC_RECORD *r = run().text_first;; r = r->next) {
          std::string t(r->text(), static_cast<size_t>(r->text_length));
          // Trailing blanks are cut so that the expected texts stay short. For a blank record
          // find_last_not_of gives npos, and adding 1 wraps to 0, which erases all of it.
          t.erase(t.find_last_not_of(' ') + 1);
          text += (text.empty() ? "" : "|") + t;
          if (r == run().text_last)
            break;
        }
        out.push_back({item_class, text});
      } else {
        out.push_back({item_class, dumpList(list)});
      }
    }
    return out;
  }
  bool started_ = false;
};

void expectItems(const std::vector<Item> &got, const std::vector<Item> &want) {
  // The ASSERT leaves this function when the sizes differ, so the loop never indexes past the
  // shorter list.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].item_class, want[i].item_class) << i << ": " << got[i].dump;
    EXPECT_EQ(got[i].dump, want[i].dump) << i;
  }
}

TEST_F(ParserTest, MainRoadStatementsAndText) {
  const auto got = items({" %DCL A CHAR; %A = 'X'; %ACTIVATE A;", " A + B;"});
  expectItems(got, {{CLASS_DCL, "DECLARE DCL[A ATTRS[CHARACTER]] lex11"},
                    {CLASS_STMT, "ASSIGN[REF[A] set15 EXPR['X']] lex11"},
                    {CLASS_STMT, "ACTIVATE A lex11"},
                    {CLASS_TEXT, " A + B;"}});
  EXPECT_TRUE(queued().empty());
}

TEST_F(ParserTest, TextBeforeAndAfterAStatementSplitsTheRecord) {
  const auto got = items({" X = 1; %DEACT B; Y = 2;", " Z;"});
  // The second text keeps its columns: the text and statement before it take 17 characters, so Y
  // still stands behind 18 blanks.
  expectItems(got, {{CLASS_TEXT, " X = 1;"},
                    {CLASS_STMT, "DEACTIVATE B lex11"},
                    {CLASS_TEXT, "                  Y = 2;| Z;"}});
}

TEST_F(ParserTest, PercentInStringsAndCommentsIsText) {
  // The comment opens in the first record and closes in the second, so the scan has to remember it
  // across records; otherwise the %C would start a statement.
  const auto got = items({" A = '%B'; /* %C", " */ D;"});
  expectItems(got, {{CLASS_TEXT, " A = '%B'; /* %C| */ D;"}});
}

TEST_F(ParserTest, BlankTextIsClassThree) {
  const auto got = items({" /* only a comment */", ""});
  // The second record is empty, so the joined text ends with the bar.
  expectItems(got, {{CLASS_BLANK_TEXT, " /* only a comment */|"}});
}

TEST_F(ParserTest, ExpressionTrees) {
  // These fix the binding order: * before +, || before a comparison, and prefix minus before &
  // before |. In the second statement the first = assigns and the other one compares, as op15.
  const auto got = items({" %X = A + B * D;", " %X = A || B = D;", " %X = -A & B | C;"});
  expectItems(got,
              {{CLASS_STMT, "ASSIGN[REF[X] set15 EXPR[op29(REF[A] op22(REF[B] REF[D]))]] lex11"},
               {CLASS_STMT, "ASSIGN[REF[X] set15 EXPR[op15(op26(REF[A] REF[B]) REF[D])]] lex11"},
               {CLASS_STMT, "ASSIGN[REF[X] set15 EXPR[op25(op27(prefix30(REF[A]) REF[B]) "
                            "REF[C])]] lex11"}});
}

TEST_F(ParserTest, MissingSemicolonAtRecordEndIsInserted) {
  // The first record ends without a semicolon. One is supplied, and the next statement must come
  // out whole.
  const auto got = items({" %DEACTIVATE A", " %ACTIVATE B;"});
  expectItems(got, {{CLASS_STMT, "DEACTIVATE A lex11"}, {CLASS_STMT, "ACTIVATE B lex11"}});
  EXPECT_EQ(queued(), std::vector<int32_t>{3258});
}

TEST_F(ParserTest, KeywordNamedVariableIsAssigned) {
  // The = after the word decides: END and DIM are then variables and not keywords.
  const auto got = items({" %END = 1; %DIM = 2;"});
  expectItems(got, {{CLASS_STMT, "ASSIGN[REF[END] set15 EXPR[#1]] lex11"},
                    {CLASS_STMT, "ASSIGN[REF[DIM] set15 EXPR[#2]] lex11"}});
}

TEST_F(ParserTest, NonIntegerFixedConstantGives3927) {
  const auto got = items({" %X = 1.5;"});
  // The fraction is cut off and not rounded, as rounding 1.5 would give 2.
  expectItems(got, {{CLASS_STMT, "ASSIGN[REF[X] set15 EXPR[#1]] lex11"}});
  EXPECT_EQ(queued(), std::vector<int32_t>{3927});
}

TEST_F(ParserTest, GroupStatementsAndTheirClasses) {
  const auto got = items({" %IF A = 1 %THEN %DO; %END; %ELSE %DO I = 1 TO 3 BY 1; %END;",
                          " %SELECT (X); %WHEN (1, 2) %DO; %END; %OTHERWISE; %END;",
                          " %P: PROC (A, B) RETURNS (CHAR); %RETURN (A); %END P;",
                          " %SKIP (3); %PAGE; %NOTE ('M', 4); %DO WHILE (0) UNTIL (1);"});
  // The items are taken singly here, with no matching of groups, so the last DO can stay open
  // without a message.
  std::vector<int16_t> classes;
  for (const auto &item : got)
    classes.push_back(item.item_class);
  // " %OTHERWISE;" gives two items, the OTHERWISE and a null statement of CLASS_STMT. NOTE is
  // CLASS_STMT too, while SKIP and PAGE are CLASS_DIRECTIVE.
  EXPECT_EQ(classes,
            (std::vector<int16_t>{
                CLASS_IF,        CLASS_THEN,   CLASS_DO,   CLASS_END,  CLASS_ELSE, CLASS_DO,
                CLASS_END,       CLASS_SELECT, CLASS_WHEN, CLASS_DO,   CLASS_END,  CLASS_OTHERWISE,
                CLASS_STMT,      CLASS_END,    CLASS_PROC, CLASS_STMT, CLASS_END,  CLASS_DIRECTIVE,
                CLASS_DIRECTIVE, CLASS_STMT,   CLASS_DO}));
  EXPECT_EQ(got[5].dump, "DO KEYED[ASSIGN[REF[I] set15 EXPR[#1]] TO EXPR[#3] BY EXPR[#1]] lex11");
  EXPECT_EQ(got[14].dump,
            "P lex10 PROCEDURE lex12 A lex14 B lex13 RETURNS lex12 CHARACTER lex13 lex11");
  EXPECT_EQ(got[17].dump, "SKIP lex12 int3 lex13 lex11");
  EXPECT_EQ(got[20].dump, "DO KEYED[WHILE lex12 EXPR[#0] lex13 UNTIL lex12 EXPR[#1] lex13] lex11");
  EXPECT_TRUE(queued().empty());
}

TEST_F(ParserTest, DeclarationsWithBoundsAndFactoredAttributes) {
  const auto got = items({" %DCL (A, B) FIXED, C(1:3, 5) CHAR EXT;"});
  // FIXED is written once behind the parentheses and stays there in the tree: A and B have empty
  // ATTRS, and the outer DCL has the attribute. The bound 1:3 has two values, the 5 only one.
  expectItems(got, {{CLASS_DCL, "DECLARE DCL[lex12 DCL[A ATTRS[]] lex14 DCL[B ATTRS[]] lex13 "
                                "ATTRS[FIXED]] lex14 DCL[C BOUNDS[BOUND[#1 lex10 #3] BOUND[#5]] "
                                "ATTRS[CHARACTER EXTERNAL]] lex11"}});
}

TEST_F(ParserTest, SyntaxErrorGivesANullStatement) {
  const auto got = items({" %ACTIVATE 5 X; %DEACTIVATE Y;"});
  // The parser skips to the semicolon after the error, so one message comes and the next statement
  // is read as usual.
  expectItems(got, {{CLASS_STMT, "lex11"}, {CLASS_STMT, "DEACTIVATE Y lex11"}});
  EXPECT_EQ(queued(), std::vector<int32_t>{3552});
}

TEST_F(ParserTest, InsideAProcedureBodyStatementsNeedNoPercent) {
  const auto got = items({" DO; X = 1; %END; SKIP;"}, 1);
  std::vector<int16_t> classes;
  for (const auto &item : got)
    classes.push_back(item.item_class);
  // Statements without a percent sign have CLASS_IN_PROC added to their class. The %END has its
  // sign and stays plain, and SKIP stays plain even without one.
  EXPECT_EQ(classes, (std::vector<int16_t>{CLASS_DO + CLASS_IN_PROC, CLASS_STMT + CLASS_IN_PROC,
                                           CLASS_END, CLASS_DIRECTIVE}));
  EXPECT_EQ(queued(), std::vector<int32_t>{3626});
}

TEST_F(ParserTest, ReferencesWithOmittedArguments) {
  const auto got = items({" %X = SUBSTR(Y, 1, *) || F(, 2);"});
  // A star and an empty place between commas both count as omitted and dump as a star.
  expectItems(got, {{CLASS_STMT, "ASSIGN[REF[X] set15 EXPR[op26(REF[SUBSTR ARGS[EXPR[REF[Y]] "
                                 "EXPR[#1] *]] REF[F ARGS[* EXPR[#2]]])]] lex11"}});
}

TEST_F(ParserTest, StringWithSuffixEIsKeptInEbcdic) {
  const auto got = items({" %X = 'A1 'E || 'A1 ';"});
  // A 0xC1, 1 0xF1, blank 0x40.
  expectItems(got, {{CLASS_STMT, "ASSIGN[REF[X] set15 EXPR[op26('\xC1\xF1\x40' 'A1 ')]] lex11"}});
}

} // namespace
} // namespace nmac::test
