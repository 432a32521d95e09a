// The translation pass's limits and its section bookkeeping.
#include "sql_fixture.hpp"

namespace sqlpp::test {
namespace {

using Passes = SqlRun;

std::vector<std::string> commits(int count) {
  std::vector<std::string> out{" P: PROC OPTIONS(MAIN);"};
  for (int i = 0; i < count; ++i)
    out.push_back("   EXEC SQL COMMIT;");
  out.push_back(" END P;");
  return out;
}

size_t limitMessages(const pp::test::PpTestCompiler &compiler, int32_t &line) {
  size_t count = 0;
  for (const auto &m : compiler.messages())
    for (const auto &insert : m.inserts)
      if (insert.find("SQL0051") != std::string::npos) {
        ++count;
        line = m.line;
      }
  return count;
}

TEST_F(Passes, The1536thStatementIsAcceptedThe1537thIsNot) {
  ::unsetenv("VYNTRACE"); // 1,537 trace lines tell nothing here
  run("DB(SAMPLE)", commits(1536));
  int32_t line = 0;
  EXPECT_EQ(limitMessages(compiler_, line), 0u);
  EXPECT_EQ(rc(), 0);

  pp::test::PpTestCompiler over;
  runIn(over, "DB(SAMPLE)", commits(1537));
  EXPECT_EQ(limitMessages(over, line), 1u);
  EXPECT_EQ(line, 1538); // the 1537th statement, after the PROCEDURE record
  EXPECT_EQ(over.control()->return_code, 16);
}

// After a PACKAGE statement the global part alone; each labelled procedure in it then gets the
// per-procedure part, and the global part is not written again.
TEST_F(Passes, PackageGetsTheGlobalPartItsProceduresTheirOwn) {
  run("DB(SAMPLE)", {" PK: PACKAGE;", " P: PROC;", "   EXEC SQL COMMIT;", " END P;", " R: PROC;",
                     "   EXEC SQL COMMIT;", " END R;", " END PK;"});
  EXPECT_EQ(rc(), 0) << compiler_.messageStream();
  const std::string out = output();
  const auto count = [&out](const std::string &part) {
    size_t n = 0;
    for (size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("orxsql_emul UNION"), 1u) << out;
  EXPECT_EQ(count("Dcl sql_rc fixed bin(15) native;"), 2u) << out;
  EXPECT_LT(out.find(" PK: PACKAGE;"), out.find("orxsql_emul UNION"));
  EXPECT_LT(out.find("orxsql_emul UNION"), out.find(" P: PROC;"));
  EXPECT_LT(out.find(" P: PROC;"), out.find("Dcl sql_rc fixed bin(15) native;"));
}

TEST(SectionUses, OlderUsesOfTheSectionAreNoLongerFound) {
  SQLPP_STATE s;
  s.work.section = 3;
  s.work.sections = {{1, 0, 24, 1, 3, "P->"}, {2, 1, 120, 2, 3, "(1)"}, {3, 0, 30, 1, 3, "Q->"},
                     {4, 0, 24, 2, 2, "(2)"}, {5, 0, 24, 1, -1, "R->"}, {6, 0, 26, 2, 3, "(I)"}};
  resetSectionUses(s);
  std::vector<int16_t> sections;
  for (const SectionEntry &e : s.work.sections)
    sections.push_back(e.section);
  EXPECT_EQ(sections, (std::vector<int16_t>{-1, 3, 3, 2, -1, -1}));
}

} // namespace
} // namespace sqlpp::test
