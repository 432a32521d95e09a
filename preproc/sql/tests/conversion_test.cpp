// The conversions around a call in the cases the golden corpus does not reach: a CHAR variable
// measured for a low statement type, a variable with for-bit-data never translated, an output
// indicator alone, and the conversion records all given back.
#include "sql_fixture.hpp"

namespace sqlpp::test {
namespace {

using SqlConversions = SqlRun;

TEST_F(SqlConversions, CharIsMeasuredUpToTheFirstBlankForLowStatementTypes) {
  script("INSERT tasks=0:0,3:1,8:24,10:0 type=5\n");
  run("DB(SAMPLE)", {" P: PROC OPTIONS(MAIN);", "   DCL HV1 CHAR(10);",
                     "   EXEC SQL INSERT INTO T (C1) VALUES (:HV1);", " END P;"});
  const std::string out = output();
  EXPECT_NE(out.find("         if index(HV1, '20'x)-1=-1 then\n"
                     "           orxsql_fixed_1 = length(HV1);\n"
                     "         else\n"
                     "           orxsql_fixed_1 = index(HV1, '20'x)-1;\n"),
            std::string::npos)
      << out;
  // The measured length is what the registration passes.
  EXPECT_NE(out.find("orxsql_fixed_1,\n                           addr(HV1)"), std::string::npos)
      << out;
  EXPECT_EQ(rc(), 0);
}

TEST_F(SqlConversions, CharIsNotMeasuredForHigherStatementTypes) {
  run("DB(SAMPLE)", mainRoad());
  EXPECT_EQ(output().find("index(HV1"), std::string::npos) << output();
  EXPECT_EQ(output().find("orxsql_fixed_1"), std::string::npos) << output();
}

TEST_F(SqlConversions, BitDataIsNeverTranslated) {
  compiler_.options().data_flags = PP_DATA_EBCDIC;
  run("DB(SAMPLE)",
      {" P: PROC OPTIONS(MAIN);", "   DCL HV1 CHAR(10) /* %ATTR FOR BIT DATA */;",
       "   DCL HV2 CHAR(10);", "   DCL K FIXED BIN(31);",
       "   EXEC SQL SELECT C1, B INTO :HV1, :HV2 FROM T, T1", "     WHERE K = :K;", " END P;"});
  const std::string out = output();
  EXPECT_EQ(out.find("ADDR(HV1)"), std::string::npos) << out;
  EXPECT_NE(out.find("CALL ORXPBA2E (ADDR(HV2),ADDR(HV2),STORAGE(HV2));"), std::string::npos)
      << out;
}

TEST_F(SqlConversions, OutputIndicatorAloneGivesAnEmptyGuard) {
  run("DB(SAMPLE)", {" P: PROC OPTIONS(MAIN);", "   DCL HV1 CHAR(10);", "   DCL IND FIXED BIN(15);",
                     "   DCL K FIXED BIN(31);",
                     "   EXEC SQL SELECT C1 INTO :HV1:IND FROM T WHERE K = :K;", " END P;"});
  EXPECT_NE(output().find("   sql_rc = Sqlgstop(Null());\n"
                          "     If sqlca.sqlcode  = 0 then\n"
                          "       Do;\n"
                          "       End;\n"
                          "     Else;\n"),
            std::string::npos)
      << output();
  EXPECT_EQ(output().find("If IND >= 0"), std::string::npos) << output();
}

// Every conversion record is given back, on the normal way out and when the run ends early.
TEST_F(SqlConversions, RecordsAreReleased) {
  compiler_.options().data_flags = PP_DATA_EBCDIC | PP_DATA_NONNATIVE_INT;
  run("DB(SAMPLE)", mainRoad());
  size_t got = 0, freed = 0;
  for (const auto &line : compiler_.calls()) {
    got += line.rfind("GET size=293 ", 0) == 0;
    freed += line.rfind("FREE size=293 ", 0) == 0;
  }
  EXPECT_GT(got, 0u);
  EXPECT_EQ(got, freed);
}

} // namespace
} // namespace sqlpp::test
