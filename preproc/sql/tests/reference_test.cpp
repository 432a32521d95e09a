// Host-variable references after a colon: the texts that address the variable at run time and
// the malformed references.
#include "sql_fixture.hpp"

namespace sqlpp::test {
namespace {

using References = SqlRun;

// Each comparison adds 0 or 1 to the count. The blank after the code keeps "-104" from matching a
// longer number.
int referenceSeverityCalls(const pp::test::PpTestCompiler &compiler, const std::string &code) {
  int n = 0;
  for (const auto &line : compiler.calls())
    n += line.rfind("SEVERITY SQL " + code + " ", 0) == 0;
  return n;
}

TEST_F(References, PointerQualifiedSubscriptedMember) {
  run("DB(SAMPLE)", {" P: PROC;", "   DCL Q POINTER;", "   DCL 1 S BASED(Q), 2 A(5) FIXED BIN(31);",
                     "   EXEC SQL DELETE FROM T WHERE K = :Q -> S.A(1);", " END P;"});
  // The blanks around the arrow in the source are gone from the generated address, and the
  // subscript on the member is kept.
  EXPECT_NE(compiler_.outputStream().find("addr(Q->S.A(1))"), std::string::npos)
      << compiler_.outputStream();
  EXPECT_EQ(referenceSeverityCalls(compiler_, "-104"), 0);
  EXPECT_NE(trace().find("sqlaalhv name='A0001' type=496"), std::string::npos) << trace();
}

TEST_F(References, SubscriptWithTwoItemsStaysWhole) {
  run("DB(SAMPLE)", {" P: PROC;", "   DCL M(3,4) FIXED BIN(31);",
                     "   EXEC SQL DELETE FROM T WHERE K = :M(2, 3);", " END P;"});
  // The comma inside the parentheses belongs to the subscript list and does not end the reference.
  // Only the blank after it is dropped.
  EXPECT_NE(compiler_.outputStream().find("addr(M(2,3))"), std::string::npos)
      << compiler_.outputStream();
  EXPECT_EQ(referenceSeverityCalls(compiler_, "-104"), 0);
}

TEST_F(References, ClosingParenthesisEndsAReferenceInsideParentheses) {
  run("DB(SAMPLE)", {" P: PROC;", "   DCL K FIXED BIN(31);",
                     "   EXEC SQL DELETE FROM T WHERE K IN (:K);", " END P;"});
  // In the traced statement the name after the colon is replaced by blanks, while the closing
  // parenthesis stays because it belongs to the IN list and not to the reference.
  EXPECT_NE(trace().find("IN (:      )"), std::string::npos) << trace();
  EXPECT_EQ(rc(), 0) << compiler_.messageStream();
}

TEST_F(References, MalformedReferencesAreMinus104AndReadingGoesOn) {
  // The insert names the token at which reading the reference failed: the second period, the
  // parenthesis after a period, or a number following a complete reference.
  const struct {
    const char *reference;
    const char *insert;
  } cases[] = {
      {":R..Y", "token \".\" was found"},
      {":R.(Y", "token \"(\" was found"},
      {":K 5", "token \"5\" was found"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.reference);
    // A new compiler per case keeps the call log separate, so the count of exactly one below
    // belongs to this reference alone.
    pp::test::PpTestCompiler fresh;
    runIn(fresh, "DB(SAMPLE)",
          {" P: PROC;", "   DCL K FIXED BIN(31);", "   DCL 1 R, 2 Y FIXED BIN(31);",
           std::string("   EXEC SQL DELETE FROM T WHERE K = ") + c.reference + ";", " END P;"});
    EXPECT_EQ(referenceSeverityCalls(fresh, "-104"), 1) << fresh.callLog();
    EXPECT_NE(fresh.messageStream().find(c.insert), std::string::npos) << fresh.messageStream();
    // Only a lower bound is checked, since the text after the bad reference is still processed and
    // may raise the code further.
    EXPECT_GE(fresh.control()->return_code, 12);
  }
}

} // namespace
} // namespace sqlpp::test

namespace sqlpp::test {
namespace {

using StructureIndicators = SqlRun;

// A structure with an indicator: a scalar indicator goes with the first member only, an array
// gives one element per member up to its bound.
TEST_F(StructureIndicators, ScalarAndArrayIndicators) {
  // The structure has three members, and 1:9 follows each member that receives an indicator. The
  // totals are 3 + 1 = 4 for the scalar, 3 + 2 = 5 for IND(2) and 3 + 3 = 6 for IND(5), whose last
  // two elements have no member to go with.
  const struct {
    const char *declaration, *tokens;
  } cases[] = {
      {"DCL IND FIXED BIN(15);", "tokens=4 2:1,1:9,3:0,4:0"},
      {"DCL IND(2) FIXED BIN(15);", "tokens=5 2:1,1:9,3:1,1:9,4:0"},
      {"DCL IND(5) FIXED BIN(15);", "tokens=6 2:1,1:9,3:1,1:9,4:1,1:9"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.declaration);
    // The trace path is the same for all cases, so the previous trace is removed to keep its token
    // line from being searched again.
    fs::remove(trace_);
    pp::test::PpTestCompiler fresh;
    runIn(fresh, "DB(SAMPLE)",
          {" P: PROC;", "   DCL 1 S,", "         2 A FIXED BIN(31),", "         2 B CHAR(10),",
           "         2 C FIXED BIN(15);", std::string("   ") + c.declaration,
           "   EXEC SQL INSERT INTO T (K, C1, N) VALUES (:S:IND);", " END P;"});
    EXPECT_NE(trace().find(c.tokens), std::string::npos) << trace();
    EXPECT_EQ(fresh.control()->return_code, 0) << fresh.messageStream();
    if (std::string(c.declaration).find("(2)") != std::string::npos) {
      // Each member's element is addressed on its own.
      const std::string out = fresh.outputStream();
      // The generated subscript is padded with blanks on the left, and the search text has to
      // contain them exactly.
      EXPECT_NE(out.find("addr(IND(         1))"), std::string::npos) << out;
      EXPECT_NE(out.find("addr(IND(         2))"), std::string::npos) << out;
    }
  }
}

} // namespace
} // namespace sqlpp::test
