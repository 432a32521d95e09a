// SQL statement text against the real database: what the precompiler received, with host
// variables as "?" and the INTO list removed, must be a statement SQLite accepts, with as many
// parameters and columns as the token list has inputs and outputs. Also the qualifier, comment,
// NOT and DECLARE cases of the statement text.
#include "sql_fixture.hpp"

#include <sqlite3.h>

#include <algorithm>

namespace sqlpp::test {
namespace {

// One sqlacmpl trace line, taken apart. checked stays empty when the line has no such field, and
// callers use that to tell statements with nothing to hand to SQLite from those that must prepare.
struct Compiled {
  std::string text, checked;
  int inputs = 0, outputs = 0;
  int sqlcode = 0;
};

// The sqlacmpl lines of the trace (long texts, so no regular expression).
std::vector<Compiled> compiled(const std::string &trace) {
  // Cuts each line at fixed separators. With " tokens=3 1:2,2:0,3:8 -> sqlcode=0" the count 3 is
  // read and left unused, and the uses 2, 0 and 8 give one output and two inputs.
  std::vector<Compiled> out;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    // A prefix test: rfind from position 0 does not search the rest of a long line.
    if (line.rfind("sqlacmpl ", 0) != 0)
      continue;
    Compiled c;
    const size_t text = line.find(" text='") + 7;
    const size_t checked = line.find("' checked='", text);
    const size_t tokens = line.find("' tokens=", text);
    c.text = line.substr(text, (checked != std::string::npos ? checked : tokens) - text);
    if (checked != std::string::npos)
      c.checked = line.substr(checked + 11, tokens - checked - 11);
    const size_t arrow = line.find(" -> sqlcode=", tokens);
    std::istringstream fields(line.substr(tokens + 9, arrow - tokens - 9));
    std::string count, uses;
    fields >> count >> uses;
    std::istringstream list(uses);
    std::string item;
    // With no tokens, uses stays empty and the loop does not run, which leaves both counts at
    // zero.
    while (std::getline(list, item, ',')) {
      const int use = std::stoi(item.substr(item.find(':') + 1));
      // The comparison adds 0 or 1. A use outside both sets counts neither as input nor as output.
      c.inputs += use == 0 || use == 1 || use == 8;
      c.outputs += use == 2 || use == 3;
    }
    c.sqlcode = std::stoi(line.substr(arrow + 12));
    out.push_back(c);
  }
  return out;
}

// Wraps the statements into one main procedure. The declarations cover the host variables that the
// statements of this file name, so a test with a further variable has to add it here.
std::vector<std::string> program(const std::vector<std::string> &statements) {
  std::vector<std::string> p = {" P: PROC OPTIONS(MAIN);",   "   DCL HV1 CHAR(10);",
                                "   DCL IND FIXED BIN(15);", "   DCL K FIXED BIN(31);",
                                "   DCL N FIXED BIN(15);",   "   DCL F FLOAT BIN(53);"};
  for (const auto &s : statements)
    p.push_back("   EXEC SQL " + s + ";");
  p.push_back(" END P;");
  return p;
}

// The cursor statements depend on their order: DECLARE CR comes before the OPEN, FETCH and CLOSE
// that name it. A new entry that has a checked text also raises the count of 7 expected in the
// Corpus test.
const std::vector<std::string> kCorpus = {
    "SELECT C1 INTO :HV1:IND FROM T WHERE K = :K",
    "SELECT C1, N, F INTO :HV1, :N, :F FROM T WHERE K = :K",
    "INSERT INTO T (K, C1) VALUES (:K, :HV1)",
    "UPDATE T SET C1 = :HV1, N = :N WHERE K = :K",
    "DELETE FROM T WHERE K = :K",
    "DECLARE CR CURSOR FOR SELECT C1, N FROM T WHERE K > :K",
    "OPEN CR",
    "FETCH CR INTO :HV1, :N",
    "CLOSE CR",
    "SELECT X.A INTO :K FROM T1 X, T2 Y WHERE X.B = :HV1",
};

// Prepares text on SAMPLE.db with SAMPLE.Q.db attached as Q.
void expectAccepted(const Compiled &c) {
  // Checks one statement twice, through the library and through the sqlite3 program. Nothing is
  // executed except the ATTACH, so the host variables need no values.
  sqlite3 *db = nullptr;
  ASSERT_EQ(
      sqlite3_open_v2((databaseFolder() / "SAMPLE.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
      SQLITE_OK);
  sqlite3_stmt *attach = nullptr;
  sqlite3_prepare_v2(db, "ATTACH ?1 AS Q", -1, &attach, nullptr);
  // The path is a temporary that ends with this statement, while the step comes later;
  // SQLITE_TRANSIENT makes SQLite keep its own copy. Binding it also spares quoting the path.
  sqlite3_bind_text(attach, 1, (databaseFolder() / "SAMPLE.Q.db").c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(attach), SQLITE_DONE);
  sqlite3_finalize(attach);
  sqlite3_stmt *statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, c.checked.c_str(), -1, &statement, nullptr), SQLITE_OK)
      << c.checked << ": " << sqlite3_errmsg(db);
  EXPECT_EQ(sqlite3_bind_parameter_count(statement), c.inputs) << c.checked;
  // Only a text with an INTO list has outputs to compare. The colon keeps "INSERT INTO T" out, and
  // a cursor's SELECT is skipped because it returns columns although its declaration names no
  // receiving variables.
  if (c.text.find(" INTO :") != std::string::npos) {
    EXPECT_EQ(sqlite3_column_count(statement), c.outputs) << c.checked;
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  // The command-line program agrees.
  const std::string command = "sqlite3 -bail '" + (databaseFolder() / "SAMPLE.db").string() +
                              "' \"ATTACH '" + (databaseFolder() / "SAMPLE.Q.db").string() +
                              "' AS Q; EXPLAIN " + c.checked + "\" > /dev/null";
  // EXPLAIN makes the program compile the statement without carrying it out, and -bail ends it
  // with a failure status at the first error.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The parameter is the option string, so the same corpus runs once for each set of options.
class Corpus : public SqlRun, public ::testing::WithParamInterface<const char *> {};

// The whole corpus goes through a single precompiler run, so the cursor statements see their
// declaration, and each statement is expected to leave one sqlacmpl line, in any case of the
// qualifier.
TEST_P(Corpus, EveryTextIsAcceptedBySqlite) {
  run(GetParam(), program(kCorpus));
  EXPECT_EQ(rc(), 0) << compiler_.messageStream() << trace();
  const auto texts = compiled(trace());
  ASSERT_EQ(texts.size(), kCorpus.size()) << trace();
  int checked = 0;
  for (const Compiled &c : texts) {
    EXPECT_EQ(c.sqlcode, 0) << c.text;
    if (c.checked.empty())
      continue;
    ++checked;
    expectAccepted(c);
  }
  // Three of the ten statements have no checked text. Without this count, a run that recorded no
  // checked text at all would skip every statement above and still pass.
  EXPECT_EQ(checked, 7);
}

INSTANTIATE_TEST_SUITE_P(Qualifier, Corpus,
                         ::testing::Values("DB(SAMPLE)", "DB(SAMPLE) TBQUAL(Q)"));

using Text = SqlRun;

// Gives the first traced statement. The "(none)" makes a search fail with a readable message when
// nothing was compiled.
std::string onlyText(const std::string &trace) {
  const auto texts = compiled(trace);
  return texts.empty() ? std::string("(none)") : texts.front().text;
}

// The text with each run of blanks made one.
std::string squeezed(std::string text) {
  // unique drops a blank that follows a blank and leaves other repeated characters alone, so "FROM
  // T" becomes "FROM T" while "AA" stays.
  text.erase(
      std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
      text.end());
  return text;
}

// An unqualified table gets Q, also in each entry of a FROM list, and a table that already has a
// qualifier keeps it. CREATE VIEW and the lower-case statement stay unqualified: "FROM Q.T" would
// not contain the expected "FROM T".
TEST_F(Text, QualifierCases) {
  const std::pair<const char *, const char *> cases[] = {
      {"SELECT C1 INTO :HV1 FROM T WHERE K = :K", "FROM Q.T WHERE K"},
      {"SELECT C1 INTO :HV1 FROM Q2.T WHERE K = :K", "FROM Q2.T WHERE"},
      {"SELECT A INTO :K FROM T1 A, T2 B", "FROM Q.T1 A, Q.T2 B"},
      {"INSERT INTO T(K) VALUES (:K)", "INTO Q.T (K)"},
      {"DELETE FROM T WHERE K = :K", "FROM Q.T WHERE"},
      {"UPDATE T SET N = :N", "UPDATE Q.T SET"},
      {"CREATE VIEW V AS SELECT C1 FROM T", "FROM T"},
      {"select c1 into :hv1 from t where k = :k", "from t where"},
      {"DECLARE CR CURSOR FOR SELECT C1 FROM T FOR UPDATE OF C1", "FROM Q.T FOR UPDATE OF C1"},
  };
  for (const auto &[statement, expected] : cases) {
    SCOPED_TRACE(statement);
    // onlyText reads the first statement of the trace, so no line of the previous case may be left
    // in it.
    fs::remove(trace_);
    pp::test::PpTestCompiler fresh;
    fresh.setOptionString("DB(SAMPLE) TBQUAL(Q)");
    fresh.setSource(program({statement}));
    fresh.run([](PP_CONTROL_BLOCK *control) { runSql(control, *current()); });
    EXPECT_NE(squeezed(onlyText(trace())).find(expected), std::string::npos) << onlyText(trace());
  }
}

// Eight blanks are the six of the comment and the one on either side of it. In the generated
// source the statement is itself inside a comment, which the inner closer would end too early;
// hence "/>" and "</" there.
TEST_F(Text, CommentBecomesBlanksAndIsDefusedInTheCopy) {
  run("DB(SAMPLE)", program({"SELECT C1 /* the key */ INTO :HV1 FROM T WHERE K = :K"}));
  // The blanks around the comment stay, the comment itself is six blanks.
  EXPECT_NE(onlyText(trace()).find("SELECT C1" + std::string(8, ' ') + "INTO"), std::string::npos)
      << trace();
  EXPECT_NE(compiler_.outputStream().find("C1 /> the key </ INTO"), std::string::npos)
      << compiler_.outputStream();
  EXPECT_EQ(rc(), 0);
}

TEST_F(Text, CommentCloserInAStringOrLineCommentIsDefused) {
  // The newline at the end closes the "--" comment; without it the semicolon that program()
  // appends would belong to the comment.
  run("DB(SAMPLE)", program({"SELECT C1 INTO :HV1 FROM T WHERE C1 = '*/' -- a */ b\n"}));
  // The commented copy holds no "*/" before its own closer.
  const std::string out = compiler_.outputStream();
  EXPECT_NE(out.find("'*<'"), std::string::npos) << out;
  // Only the copy is changed. The text that is compiled keeps the literal, since another literal
  // would select other rows.
  EXPECT_NE(onlyText(trace()).find("C1 = '*/'"), std::string::npos) << trace();
}

TEST_F(Text, NotEqualBecomesTheSqlOperator) {
  run("DB(SAMPLE)", program({"SELECT C1 INTO :HV1 FROM T WHERE K ^= :K"}));
  EXPECT_NE(onlyText(trace()).find("K <> :"), std::string::npos) << trace();
  EXPECT_EQ(rc(), 0);
}

// Both declarations are answered with a message, 7037 and 7038, once each, and neither reaches
// sqlacmpl.
TEST_F(Text, DeclareTableAndStatementAreNotCompiled) {
  run("DB(SAMPLE)", program({"DECLARE T TABLE (K INTEGER)", "DECLARE S STATEMENT"}));
  EXPECT_EQ(trace().find("sqlacmpl"), std::string::npos) << trace();
  int n37 = 0, n38 = 0;
  for (const auto &m : compiler_.messages()) {
    n37 += m.number == 7037;
    n38 += m.number == 7038;
  }
  EXPECT_EQ(n37, 1);
  EXPECT_EQ(n38, 1);
}

TEST_F(Text, OverlongStatementDropsPieces) {
  std::string list;
  for (int i = 0; i < 3300; ++i)
    list += "K1234567, ";
  std::vector<std::string> source = {" P: PROC;", "   EXEC SQL SELECT"};
  // Each column has a source line of 12 characters, so 3300 of them make 39600 with their
  // indentation, well over the limit checked below.
  for (int i = 0; i < 3300; ++i)
    source.push_back("   K1234567,");
  source.push_back("   K FROM T;");
  source.push_back(" END P;");
  run("DB(SAMPLE)", source);
  int dropped = 0;
  for (const auto &line : compiler_.calls())
    dropped += line.rfind("SEVERITY SQL -101 ", 0) == 0;
  EXPECT_GT(dropped, 0);
  const auto texts = compiled(trace());
  ASSERT_EQ(texts.size(), 1u);
  // The statement is still compiled, once. The lower bound shows that the text was filled nearly
  // to the limit and not cut off far earlier or emptied.
  EXPECT_LT(texts[0].text.size(), 32765u);
  EXPECT_GE(texts[0].text.size(), 32700u);
}

// The names leave the text and are registered through sqlaalhv instead. The registered name is the
// variable with its number in four digits: HV1 as number 1 gives HV10001, K as number 2 gives
// K0002.
TEST_F(Text, HostVariablesAsColonAndBlanks) {
  run("DB(SAMPLE)", mainRoad());
  EXPECT_NE(trace().find("text=' SELECT C1 INTO :        FROM  T WHERE K = :           '"),
            std::string::npos)
      << trace();
  EXPECT_NE(trace().find("sqlaalhv name='HV10001' type=452 length=10 number=1 kind=0"),
            std::string::npos);
  EXPECT_NE(trace().find("sqlaalhv name='K0002' type=496 length=4 number=2 kind=0"),
            std::string::npos);
}

// SQLFLAG: the precompiler's flagger entries come in pairs; the first of each pair is reported
// with its text, and only when the option set the flagger's version.
TEST_F(Text, FlaggerEntriesReportTheFirstOfEachPair) {
  // The same three entries are offered with and without the option. 4300 and 4302 open a pair and
  // 4301 is the second of the first pair; 4302 is reported although no partner follows.
  for (const bool flagged : {true, false}) {
    SCOPED_TRACE(flagged);
    pp::test::PpTestCompiler compiler;
    script("UPDATE tasks=0:0,3:1,8:24,10:0 type=24 flag=4300:NOT_IN_LEVEL flag=4301:PAIR "
           "flag=4302:ALSO_NOT\n");
    fs::remove(trace_);
    runIn(compiler, flagged ? "DB(SAMPLE) SQLFLAG(ZOQVYNV23)" : "DB(SAMPLE)",
          {" P: PROC;", "   DCL K FIXED BIN(31);", "   EXEC SQL UPDATE T SET K = :K;", " END P;"});
    std::vector<std::string> flags;
    for (const auto &line : compiler.calls())
      if (line.rfind("SEVERITY SQL 43", 0) == 0)
        flags.push_back(line.substr(13, 4));
    EXPECT_EQ(flags,
              flagged ? (std::vector<std::string>{"4300", "4302"}) : std::vector<std::string>{});
    const std::string messages = compiler.messageStream();
    // The underscores of the script stand for blanks in the message text.
    EXPECT_EQ(messages.find("ALSO NOT") != std::string::npos, flagged) << messages;
    EXPECT_EQ(messages.find("PAIR"), std::string::npos) << messages;
    EXPECT_EQ(trace().find("flagger=1/3") != std::string::npos, flagged) << trace();
  }
}

} // namespace
} // namespace sqlpp::test
