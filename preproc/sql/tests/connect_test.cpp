// The precompile option array, the connection (directly or through the logon module), the
// precompiler's start and finish.
#include "sql_fixture.hpp"

namespace sqlpp::test {
namespace {

using Connect = SqlRun;

bool traced(const std::string &trace, const std::string &text) {
  return trace.find(text) != std::string::npos;
}

TEST_F(Connect, EnvironmentCode1024MakesNoConnection) {
  ::setenv("VYNENV", "1024", 1);
  run("DB(SAMPLE) SQLRULES(STD)", mainRoad());
  EXPECT_FALSE(traced(trace(), "SQLGSTRT")) << trace();
  EXPECT_TRUE(traced(trace(), "options=5/5 3:0 2:1 1:0 4:1 5:0\n")) << trace();
  ::unsetenv("VYNENV");
}

TEST_F(Connect, UserWithoutPasswordConnectsByNameAlone) {
  run("DB(SAMPLE) DBUID(me)", mainRoad());
  EXPECT_TRUE(traced(trace(), "SQLGALOC list=1 count=1"));
  EXPECT_TRUE(traced(trace(), "SQLGCALL 29 4 1 0")) << trace();
}

TEST_F(Connect, UserAndPasswordConnectWithThree) {
  run("DB(SAMPLE) DBUID(me) DBPWD(pw)", mainRoad());
  EXPECT_TRUE(traced(trace(), "SQLGSTLV list=1 index=1 type=452 length=2 'me'"));
  EXPECT_TRUE(traced(trace(), "SQLGSTLV list=1 index=2 type=452 length=2 (not shown)"));
  EXPECT_TRUE(traced(trace(), "SQLGCALL 29 5 1 0")) << trace();
  EXPECT_EQ(rc(), 0);
}

TEST_F(Connect, OptionArrayInTheOrderGiven) {
  run("DB(SAMPLE) SQLRULES(STD) SQLFLAG(ZOQVYNV31) QUALIFIER(Qx)", mainRoad());
  EXPECT_TRUE(traced(trace(), "options=8/8 3:0 2:1 1:0 4:1 5:0 17:2 8:5 34:'Qx'\n")) << trace();
}

TEST_F(Connect, Environment1792AllocatesSix) {
  ::setenv("VYNENV", "1792", 1);
  run("DB(SAMPLE) QUALIFIER(A) OWNER(B)", mainRoad());
  EXPECT_TRUE(traced(trace(), "options=6/7 ")) << trace();
  ::unsetenv("VYNENV");
}

int32_t logonAnswer = 0;
std::string logonName;
// Connects as a logon module does, through the application interface.
int32_t fakeLogon(const char *name8) {
  logonName.assign(name8, 8);
  VYN_SQLCA sqlca{};
  VYN_PROGRAM_ID pid{};
  SQLGSTRT(&pid, nullptr, &sqlca);
  SQLGALOC(1, 1, 1, nullptr);
  std::string name = logonName.substr(0, logonName.find(' '));
  SQLGSTLV(1, 0, 452, static_cast<int32_t>(name.size()), name.data(), nullptr, nullptr);
  SQLGCALL(29, 4, 1, 0, nullptr);
  SQLGSTOP(nullptr);
  return sqlca.sqlcode != 0 ? sqlca.sqlcode : logonAnswer;
}
int32_t failingLogon(const char *) { throw pp::PliCondition(pp::PLI_ERROR, 3000); }

TEST_F(Connect, LogonModuleIsFetchedCalledAndReleased) {
  pli_.registerTitle("orxsuvyn/ORXSUVYN", reinterpret_cast<void *>(&fakeLogon));
  logonAnswer = 0;
  run("DB(SAMPLE) VYNLOGON", mainRoad());
  EXPECT_EQ(logonName, "SAMPLE  ");
  EXPECT_EQ(pli_.useCount("orxsuvyn/ORXSUVYN"), 0); // released
  EXPECT_EQ(rc(), 0) << compiler_.messageStream();
}

TEST_F(Connect, MissingLogonModuleIs7046) {
  run("DB(SAMPLE) VYNLOGON", mainRoad());
  EXPECT_EQ(rc(), 16);
  int n = 0;
  for (const auto &line : compiler_.calls())
    n += line.rfind("SEVERITY ORX 7046 proposed=16", 0) == 0;
  EXPECT_EQ(n, 1) << compiler_.callLog();
}

TEST_F(Connect, FailingLogonModuleIs7047) {
  pli_.registerTitle("orxsuvyn/ORXSUVYN", reinterpret_cast<void *>(&failingLogon));
  run("DB(SAMPLE) VYNLOGON", mainRoad());
  EXPECT_EQ(rc(), 16);
  int n = 0;
  for (const auto &line : compiler_.calls())
    n += line.rfind("SEVERITY ORX 7047 proposed=16", 0) == 0;
  EXPECT_EQ(n, 1) << compiler_.callLog();
}

TEST_F(Connect, DatabaseThatDoesNotExist) {
  run("DB(NOSUCHDB)", mainRoad());
  EXPECT_GE(rc(), 8);
  const auto r = reports();
  ASSERT_FALSE(r.empty());
  EXPECT_NE(r.front().find("SQL1013N"), std::string::npos) << r.front();
}

TEST_F(Connect, FinishOptionFollowsTheSeverity) {
  run("DB(SAMPLE) FROBNICATE", mainRoad()); // severity 4
  EXPECT_EQ(rc(), 4);
  EXPECT_TRUE(traced(trace(), "sqlafini finish=1")) << trace();
  fs::remove(trace_);
  pp::test::PpTestCompiler second;
  second.setOptionString("DB(SAMPLE)");
  second.setSource(mainRoad("NOSUCH")); // severity 12
  second.run([](PP_CONTROL_BLOCK *control) { runSql(control, *current()); });
  EXPECT_EQ(second.control()->return_code, 12);
  EXPECT_TRUE(traced(trace(), "sqlafini finish=0")) << trace();
}

// Finished without package or bind file: -92 under PLAN, -95 under BIND, both informational.
TEST_F(Connect, NoPackageAndNoBindFileAreReported) {
  ::setenv("ORX.BIND", work_.c_str(), 1);
  const auto codes = [](const pp::test::PpTestCompiler &c) {
    std::vector<std::string> out;
    for (const auto &line : c.calls())
      if (line.rfind("SEVERITY SQL -9", 0) == 0)
        out.push_back(line.substr(0, line.find(" ->")));
    return out;
  };
  struct Case {
    const char *options, *source_table;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"DB(SAMPLE) BIND", "NOSUCH", {"SEVERITY SQL -92 proposed=0", "SEVERITY SQL -95 proposed=0"}},
      {"DB(SAMPLE) NOPLAN BIND", "NOSUCH", {"SEVERITY SQL -95 proposed=0"}},
      {"DB(SAMPLE)", "NOSUCH", {"SEVERITY SQL -92 proposed=0"}},
      {"DB(SAMPLE) BIND", "T", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options + std::string(" ") + c.source_table);
    pp::test::PpTestCompiler compiler;
    runIn(compiler, c.options, mainRoad(c.source_table));
    EXPECT_EQ(codes(compiler), c.expected) << compiler.callLog();
    EXPECT_EQ(compiler.control()->return_code, c.expected.empty() ? 0 : 12);
  }
}

} // namespace
} // namespace sqlpp::test
