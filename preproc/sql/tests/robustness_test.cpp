// Conditions under ORXMSQL and seeded mutations of the corpus: every run ends with its
// listings, one TERM and nothing held.
#include "sql_fixture.hpp"

#include <random>

namespace sqlpp::test {
namespace {

// A run time whose number conversion raises CONVERSION or ERROR.
class RaisingPli : public pp::test::FakePliServices {
public:
  // With 0 the conversion goes on to the base class. A test sets the condition before its run, and
  // it is then thrown from the first number conversion the preprocessor asks for.
  int16_t raise = 0;
  char *ORXPCI2C(int32_t value, char *buffer14) override {
    if (raise == pp::PLI_CONVERSION)
      throw pp::PliCondition(pp::PLI_CONVERSION, 612, "12X4", "ORXPCI2C");
    if (raise == pp::PLI_ERROR)
      throw pp::PliCondition(pp::PLI_ERROR, 3000, "", "SQL_GEN_STATEMENT");
    return FakePliServices::ORXPCI2C(value, buffer14);
  }
};

// The lambdas given to run capture nothing and reach the services through this pointer. It refers
// to a local object of the test, so each test sets it before its own run.
RaisingPli *raising = nullptr;

class Conditions : public SqlRun {};

// Counts the TERM calls in the log. Exactly one is expected however the run ended.
int terms(const pp::test::PpTestCompiler &c) {
  int n = 0;
  for (const auto &line : c.calls())
    n += line.rfind("TERM ", 0) == 0;
  return n;
}

TEST_F(Conditions, ConversionDisplaysAndEndsWith16) {
  RaisingPli pli;
  pli.raise = pp::PLI_CONVERSION;
  raising = &pli;
  compiler_.setOptionString("DB(SAMPLE)");
  compiler_.setSource(mainRoad());
  // The fixture's own run() would use its standard services, so the compiler is started directly
  // here, and the check for findings has to be made by the test.
  compiler_.run([](PP_CONTROL_BLOCK *control) { runSql(control, *raising); });
  EXPECT_EQ(compiler_.control()->return_code, 16);
  // The second line displayed is the source text carried by the thrown condition.
  EXPECT_EQ(pli.displayed(), (std::vector<std::string>{"Conversion condition", "12X4", "00"}));
  EXPECT_EQ(terms(compiler_), 1);
  EXPECT_TRUE(compiler_.findings().empty());
  // The options listing is still printed although the run was broken off by the condition.
  EXPECT_NE(compiler_.listingStream().find("DBNAME(SAMPLE)"), std::string::npos);
}

TEST_F(Conditions, ErrorDisplaysItsOnlocAndEndsWith16) {
  RaisingPli pli;
  pli.raise = pp::PLI_ERROR;
  raising = &pli;
  compiler_.setOptionString("DB(SAMPLE)");
  compiler_.setSource(mainRoad());
  compiler_.run([](PP_CONTROL_BLOCK *control) { runSql(control, *raising); });
  EXPECT_EQ(compiler_.control()->return_code, 16);
  // For ERROR only the location carried by the condition is displayed, without the heading and
  // source text that CONVERSION shows.
  EXPECT_EQ(pli.displayed(), (std::vector<std::string>{"SQL_GEN_STATEMENT"}));
  EXPECT_EQ(terms(compiler_), 1);
  EXPECT_TRUE(compiler_.findings().empty());
  // The precompiler was finished and the connection ended all the same.
  EXPECT_NE(trace().find("sqlafini"), std::string::npos);
}

TEST_F(Conditions, SeededMutationsOfTheCorpusEndCleanly) {
  ::unsetenv("VYNTRACE");
  std::vector<std::string> corpus = {
      " P: PROC OPTIONS(MAIN);",
      "   DCL HV1 CHAR(10); DCL IND FIXED BIN(15);",
      "   DCL 1 S, 2 A FIXED BIN(31), 2 B CHAR(4);",
      "   DCL K FIXED BIN(31);",
      "   DCL (L1, L2(2)) SQL TYPE IS BLOB(1K), LC SQL TYPE IS CLOB LOCATOR;",
      "   EXEC SQL BEGIN DECLARE SECTION; DCL D SQL TYPE IS DBCLOB(2M);",
      "   EXEC SQL END DECLARE SECTION;",
      "   EXEC SQL UPDATE T SET C1 = :L1, N = :LC, F = :D;",
      "   EXEC SQL SELECT C1 INTO :HV1:IND FROM T WHERE K = :K;",
      "   EXEC SQL INSERT INTO T1 (A, B) VALUES (:S); /* note */",
      "   EXEC SQL DECLARE CR CURSOR FOR SELECT C1 FROM T WHERE C1 = 'x--*/';",
      "   EXEC SQL OPEN CR; EXEC SQL FETCH CR INTO :HV1; EXEC SQL CLOSE CR;",
      "   EXEC SQL DECLARE TT TABLE (A INTEGER);",
      " END P;"};
  // Mostly delimiters and quote characters, so that replacements often open or close strings,
  // comments and parentheses in the wrong place.
  const std::string alphabet = "';:()*/-^|.,\" ABCPSX0123456789%";
  // The seed is fixed and the generator's sequence is defined by the standard, so a failing index
  // i can be reproduced by running the test again.
  std::mt19937 random(1234);
  for (int i = 0; i < 2000; ++i) {
    // Each run starts from the unchanged corpus, so a source differs from it by three mutations at
    // most.
    std::vector<std::string> source = corpus;
    for (int m = 0; m < 3; ++m) {
      std::string &line = source[random() % source.size()];
      // Guards the remainder below against a zero size. The seven characters of " END P;" can be
      // gone after two deletions of four, and the third mutation may pick the same line.
      if (line.empty())
        continue;
      const size_t at = random() % line.size();
      switch (random() % 3) {
      case 0:
        line[at] = alphabet[random() % alphabet.size()];
        break;
      case 1:
        // Removes one to four characters. erase stops at the end of the line, so a position near
        // the end needs no check.
        line.erase(at, 1 + random() % 4);
        break;
      default:
        // Repeats one to six characters in front of themselves, which doubles quotes, parentheses
        // or parts of keywords.
        line.insert(at, line.substr(at, 1 + random() % 6));
        break;
      }
    }
    pp::test::PpTestCompiler compiler;
    compiler.setProfile(pp::test::Profile::Strict);
    // Every seventh run, starting with the first, uses the longer option string, which makes 286
    // of the 2,000.
    compiler.setOptionString(i % 7 == 0 ? "DB(SAMPLE) TBQUAL(Q) TWOPASS" : "DB(SAMPLE)");
    compiler.setSource(source);
    compiler.run([](PP_CONTROL_BLOCK *control) { runSql(control, *current()); });
    // ASSERT ends the loop at the first bad run, and the streamed index tells which one it was.
    ASSERT_TRUE(compiler.findings().empty()) << i << ": " << compiler.findings().front();
    ASSERT_EQ(terms(compiler), 1) << i;
    // Only the upper limit is fixed, because a mutated source may still be valid or may fail with
    // a lower code.
    ASSERT_LE(compiler.control()->return_code, 16);
  }
}

} // namespace
} // namespace sqlpp::test
