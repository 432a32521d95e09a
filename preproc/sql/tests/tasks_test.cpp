// The generated code of the precompiler's tasks that the stand-in's rule table does not give:
// statement-text registration, the user SQLDA, connect and the name field, each from canned
// answers.
#include "sql_fixture.hpp"

namespace sqlpp::test {
namespace {

using Tasks = SqlRun;

// The declarations may be empty, which leaves a procedure with the statement alone.
std::vector<std::string> program(const std::vector<std::string> &declarations,
                                 const std::string &statement) {
  std::vector<std::string> out{" P: PROC OPTIONS(MAIN);"};
  for (const auto &d : declarations)
    out.push_back("   DCL " + d + ";");
  out.push_back("   EXEC SQL " + statement + ";");
  out.push_back(" END P;");
  return out;
}

// The text with each line's leading blanks removed: the statement's indentation is not what
// these tests check.
std::string flat(const std::string &text) {
  // For a line of blanks only, find_first_not_of gives npos and min turns it into the line's
  // length, so the line becomes empty and substr does not throw.
  std::istringstream lines(text);
  std::string line, out;
  while (std::getline(lines, line))
    out += line.substr(std::min(line.size(), line.find_first_not_of(' '))) + "\n";
  // The loop ends each line with a newline. It is taken off again when the input had none, so that
  // an expected fragment can end in the middle of a line.
  if (!text.empty() && text.back() != '\n')
    out.pop_back();
  return out;
}

// (high 16 bits length, low 16 bits offset) of WORD in the statement text " STATEMENT".
int32_t part(const std::string &statement, const std::string &word) {
  // The added blank shifts the offset by one. SAMPLE in "CONNECT TO SAMPLE" has length 6 and
  // offset 12, which gives 6 * 65536 + 12 = 393228. The word must occur in the statement, or npos
  // would set all the bits.
  const size_t at = (" " + statement).find(word);
  return static_cast<int32_t>((word.size() << 16) | at);
}

// A CHAR variable is passed by its own address, a VARYING one two bytes further on, past its
// length prefix. In emulation the text is translated in place and the prefix converted before
// registration. A variable that is not a character string is measured with storage instead of
// length.
TEST_F(Tasks, StatementTextRegistration) {
  const struct {
    const char *declaration;
    uint8_t flags;
    const char *expected;
  } cases[] = {
      {"STMT CHAR(80)", 0,
       "  orxsql_fixed = length(STMT);\n  sql_rc = Sqlgstls(orxsql_fixed,\n"
       "                    addr(STMT),\n"},
      {"STMT CHAR(80) VARYING", 0,
       "  orxsql_fixed = length(STMT);\n  sql_rc = Sqlgstls(orxsql_fixed,\n"
       "                    pointeradd(addr(STMT),2),\n"},
      {"STMT CHAR(80) VARYING", PP_DATA_EBCDIC | PP_DATA_NONNATIVE_INT,
       "  CALL ORXPBE2A (ADDR(STMT)+2,ADDR(STMT)+2,CURRENTSTORAGE(STMT)-2);\n"
       "  orxsql_fixed = length(STMT);\n"
       "  ADDR(STMT)->orxsql_emul.INT2_N=ADDR(STMT)->orxsql_emul.INT2_NN;\n"},
      {"STMT FIXED BIN(31)", 0, "  orxsql_fixed = storage(STMT);\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.declaration);
    pp::test::PpTestCompiler fresh;
    script("PREPARE tasks=0:0,5:1,8:7,10:0 type=30\n");
    runIn(fresh, "DB(SAMPLE)", program({c.declaration}, "PREPARE S1 FROM :STMT"), c.flags);
    const std::string out = flat(records(fresh.outputStream()));
    EXPECT_NE(out.find(flat(c.expected)), std::string::npos) << out;
    if (c.flags & PP_DATA_EBCDIC) { // translated back after the call
      // The search starts at Sqlgstop, so a translation placed before the end of the call does not
      // count. If Sqlgstop is missing, the search fails as well.
      EXPECT_NE(out.find("CALL ORXPBA2E (ADDR(STMT)+2,ADDR(STMT)+2,", out.find("Sqlgstop(")),
                std::string::npos)
          << out;
    }
    EXPECT_EQ(fresh.control()->return_code, 0);
  }
}

// In native mode the user's SQLDA is passed directly by its address. The id 3 given to Sqlgusda
// has to come back as the fourth argument of Sqlgcall, and no twin may appear in the output.
TEST_F(Tasks, UserSqldaNative) {
  script("DESCRIBE tasks=0:0,7:1,8:25,10:0 type=30\n");
  run("DB(SAMPLE)", program({}, "DESCRIBE S1 INTO :MYDA"));
  EXPECT_NE(flat(output()).find(flat("  sql_rc = Sqlgusda(3,\n                    addr(MYDA)\n,\n"
                                     "                    Null());\n")),
            std::string::npos)
      << output();
  // The output id is the user SQLDA's.
  EXPECT_NE(flat(output()).find(
                flat("Sqlgcall(25 ,\n                      1 ,\n                      0,\n"
                     "                      3,\n")),
            std::string::npos)
      << output();
  EXPECT_EQ(flat(output()).find(flat("orxsqldaptr->")), std::string::npos) << output();
}

TEST_F(Tasks, UserSqldaCopiedToANativeTwinAndBackInEmulation) {
  compiler_.options().data_flags = PP_DATA_EBCDIC;
  // The SQLDA has number 2 here (below).
  script("DESCRIBE tasks=0:0,7:2,8:25,10:0 type=30\n");
  std::vector<std::string> source = program({}, "DESCRIBE S1 INTO :MYDA");
  // Placed before the END line, so that a second statement follows the DESCRIBE and can show
  // whether the copy back is repeated.
  source.insert(source.end() - 1, "   EXEC SQL COMMIT;");
  run("DB(SAMPLE)", source);
  const std::string out = flat(output());
  // The order matters: the twin's storage is set up and addressed, then the contents are assigned,
  // and only then is the twin translated. The user's SQLDA itself is not translated on the way in.
  const size_t begin = out.find(flat("  Begin options(inline);\n"
                                     "  dcl 1 MYDA aligned native based like MYDA;\n"
                                     "  dcl orxsqldac char(cstg(MYDA));\n"
                                     "  orxsqldaptr = addr(orxsqldac);\n"
                                     "  orxsqldaptr->MYDA=MYDA;\n"
                                     "  CALL ORXPBE2A (ADDR(orxsqldaptr->MYDA.sqldaid),"));
  ASSERT_NE(begin, std::string::npos) << out;
  EXPECT_NE(out.find(flat("addr(orxsqldaptr->MYDA)\n,\n"), begin), std::string::npos) << out;
  // On the way back the whole structure is assigned first and translated afterwards in the user's
  // storage, the header and then each name, past its two-byte length.
  const size_t back = out.find(flat("  MYDA=orxsqldaptr->MYDA;\n"
                                    "  CALL ORXPBA2E (ADDR(MYDA.sqldaid),"));
  ASSERT_NE(back, std::string::npos) << out;
  EXPECT_NE(
      out.find(
          "Do orxsqldactr = 1 to MYDA.sqln;\nCALL ORXPBA2E (ADDR(MYDA.sqlname(orxsqldactr))+2,",
          back),
      std::string::npos)
      << out;
  EXPECT_GT(back, out.find(flat("Sqlgcall(")));
  // The precompiler knows the SQLDA under a name of our own and a further number.
  EXPECT_NE(trace().find("sqlaalhv name='orxsqlda1' type=0 length=0 number=2 kind=1"),
            std::string::npos)
      << trace();
  EXPECT_NE(trace().find("tokens=1 2:"), std::string::npos) << trace();
  // Written once: a later statement does not copy back again.
  EXPECT_NE(out.find("Sqlgcall(21 ,", back), std::string::npos) << out;
  // Six characters on lies beyond the "=" of the copy just found ("MYDA=orxsqldaptr"), so only a
  // second copy back could match.
  EXPECT_EQ(out.find("=orxsqldaptr->", back + 6), std::string::npos) << out;
}

// A literal is known when the code is generated, so emulation writes its ASCII bytes as a hex
// constant ('S' is 53, 'A' is 41) and needs no translation at run time. The length is 6 in both
// modes.
TEST_F(Tasks, ConnectToALiteral) {
  const std::string statement = "CONNECT TO SAMPLE";
  for (const bool ebcdic : {false, true}) {
    SCOPED_TRACE(ebcdic);
    pp::test::PpTestCompiler fresh;
    script("CONNECT tasks=0:0,14:" + std::to_string(part(statement, "SAMPLE")) + ",10:0 type=30\n");
    runIn(fresh, "DB(SAMPLE)", program({}, statement), ebcdic ? PP_DATA_EBCDIC : 0);
    const std::string out = flat(records(fresh.outputStream()));
    const std::string name = ebcdic ? "'53414D504C45'X" : "'SAMPLE'";
    const std::string sqlca = ebcdic ? "orxsqlca" : "sqlca";
    EXPECT_NE(out.find("sql_rc = SQLESTRD_API(0,\n6,\n88,\naddr(" + sqlca + "),\nNull(),\n" + name +
                       ");\n"),
              std::string::npos)
        << out;
  }
}

// The length is measured before the translation because '40'x is the EBCDIC blank. "SAMPLE" in
// CHAR(8) has its first blank at 7, which gives 6; a name that fills all 8 gives index 0, hence
// -1, and length(DBN) is taken instead.
TEST_F(Tasks, ConnectToAHostVariable) {
  compiler_.options().data_flags = PP_DATA_EBCDIC;
  const std::string statement = "CONNECT TO :DBN";
  script("CONNECT tasks=0:0,16:" + std::to_string(part(statement, ":DBN")) + ",10:0 type=30\n");
  run("DB(SAMPLE)", program({"DBN CHAR(8)"}, statement));
  EXPECT_NE(flat(output()).find(flat("  orxsql_fixed=index(DBN, '40'x) - 1;\n"
                                     "  If orxsql_fixed = -1 then\n"
                                     "    orxsql_fixed = length(DBN);\n"
                                     "  Else;\n"
                                     "  CALL ORXPBE2A (ADDR(DBN),ADDR(DBN),STORAGE(DBN));\n"
                                     "  sql_rc = SQLESTRD_API(0,\n"
                                     "                    orxsql_fixed,\n"
                                     "                    83,\n")),
            std::string::npos)
      << output();
  // The variable was translated in place, so it is turned back after the call for the program to
  // find its own contents again.
  EXPECT_NE(flat(output()).find(flat("                    DBN);\n"
                                     "  CALL ORXPBA2E (ADDR(DBN),ADDR(DBN),STORAGE(DBN));\n")),
            std::string::npos)
      << output();
}

} // namespace
} // namespace sqlpp::test
