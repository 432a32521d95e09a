// Host-variable declarations and references: the SQL type each declaration gives, structures,
// levels and the registered names.
#include "sql_fixture.hpp"

#include <algorithm>

namespace sqlpp::test {
namespace {

using HostVariables = SqlRun;

// One row of the table: the text that follows "DCL V", and the part of the trace line it must
// give. An empty registration marks a declaration that must be refused.
struct TypeCase {
  const char *attributes;
  const char *registration; // the sqlaalhv line's type and length, or "" for an error
};

// Joins the run fixture to the row parameter, so every row is a compilation of its own and V is
// the first host variable in each.
class TypeTable : public SqlRun, public ::testing::WithParamInterface<TypeCase> {};

// V has to be used in a statement: sqlaalhv is traced for a reference. As the first one, V is
// registered as V0001 with number=1.
TEST_P(TypeTable, DeclarationGivesTheSqlType) {
  const TypeCase &c = GetParam();
  run("DB(SAMPLE)", {" P: PROC;", std::string("   DCL V ") + c.attributes + ";",
                     "   EXEC SQL UPDATE T SET C1 = :V;", " END P;"});
  const std::string t = trace();
  // The first character is tested, not the pointer: "" goes to the error branch.
  if (*c.registration) {
    EXPECT_NE(t.find(std::string("sqlaalhv name='V0001' ") + c.registration + " number=1"),
              std::string::npos)
        << t;
  } else {
    // An erroneous declaration outside a declare section is kept but not usable: 7035.
    EXPECT_EQ(t.find("sqlaalhv"), std::string::npos) << t;
    // rfind with position 0 is a prefix test, and its bool adds 0 or 1. The count must be exactly
    // one, so a message raised twice for the same reference fails as well.
    int n = 0;
    for (const auto &line : compiler_.calls())
      n += line.rfind("SEVERITY ORX 7035 proposed=12", 0) == 0;
    EXPECT_EQ(n, 1) << compiler_.callLog();
  }
}

// Lengths that are not plain sizes: FIXED DEC(7,2) gives 2 * 256 + 7 = 519, scale in the high byte
// and precision in the low one. BLOB(1M) gives 1048576 + 4 = 1048580. BLOB(2G) and BLOB(2048M)
// register the same 2147483644 as BLOB(2147483640), yet 2147483641 written in digits is refused.
// BIN(31) without FIXED or a scale is floating point (480), while BIN(31,0) is an integer (496).
// CLOB FILE is three 4-byte words and a name of 255, 267 in all.
INSTANTIATE_TEST_SUITE_P(
    Rows, TypeTable,
    ::testing::Values(
        TypeCase{"CHAR", "type=452 length=1"}, TypeCase{"CHAR(254)", "type=452 length=254"},
        TypeCase{"CHAR(255)", ""}, TypeCase{"CHAR(300) VARYING", "type=448 length=300"},
        TypeCase{"CHAR(4001) VAR", "type=456 length=4001"},
        TypeCase{"FIXED BIN(15)", "type=500 length=2"},
        TypeCase{"FIXED BIN(7)", "type=500 length=2"}, TypeCase{"BIN(31)", "type=480 length=8"},
        TypeCase{"BIN(31,0)", "type=496 length=4"},
        TypeCase{"FIXED DEC(7,2)", "type=484 length=519"}, TypeCase{"FIXED DEC(3,5)", ""},
        TypeCase{"DEC(5)", ""}, TypeCase{"FLOAT DEC(5)", "type=480 length=8"},
        TypeCase{"CHAR(8) /* %ATTR FOR BIT DATA */", "type=452 length=8"}, TypeCase{"POINTER", ""},
        TypeCase{"CHAR(10K)", ""}, TypeCase{"EXTERNAL('X') FIXED BIN(31)", ""},
        TypeCase{"FIXED BIN(31) EXTERNAL STATIC", "type=496 length=4"},
        TypeCase{"SQL TYPE IS BLOB(1M)", "type=404 length=1048580"},
        TypeCase{"SQL TYPE IS CLOB(2K)", "type=408 length=2052"},
        TypeCase{"SQL TYPE IS DBCLOB(1048576K)", "type=412 length=1073741824"},
        TypeCase{"SQL TYPE IS DBCLOB(1048577K)", ""},
        TypeCase{"SQL TYPE IS BLOB(2G)", "type=404 length=2147483644"},
        TypeCase{"SQL TYPE IS BLOB(2048M)", "type=404 length=2147483644"},
        TypeCase{"SQL TYPE IS BLOB(2049M)", ""},
        TypeCase{"SQL TYPE IS BLOB(2147483640)", "type=404 length=2147483644"},
        TypeCase{"SQL TYPE IS BLOB(2147483641)", ""}, TypeCase{"SQL TYPE IS BLOB(12345678901)", ""},
        TypeCase{"SQL TYPE IS CLOB(3G)", ""}, TypeCase{"SQL TYPE IS DBCLOB(2G)", ""},
        TypeCase{"SQL TYPE IS DBCLOB(1G)", "type=412 length=1073741824"},
        TypeCase{"BINARY LARGE OBJECT(10)", "type=404 length=14"},
        TypeCase{"CHARACTER LARGE OBJECT(1K)", "type=408 length=1028"},
        TypeCase{"SQL TYPE IS BLOB_FILE", ""},
        TypeCase{"SQL TYPE IS CLOB FILE", "type=808 length=267"},
        TypeCase{"SQL TYPE IS DBCLOB LOCATOR", "type=968 length=4"},
        TypeCase{"SQL TYPE IS CHAR(10)", ""}, TypeCase{"SQL TYPES IS BLOB(1K)", ""}));

// The single reference :S stands for the whole column list, so it must turn into three host
// variables in the order of the members.
TEST_F(HostVariables, StructureExpandsIntoItsMembers) {
  run("DB(SAMPLE)", {" P: PROC;", "   DCL 1 S,", "         2 A FIXED BIN(31),",
                     "         2 B CHAR(10),", "         2 C FIXED BIN(15);",
                     "   EXEC SQL INSERT INTO T (K, C1, N) VALUES (:S);", " END P;"});
  const std::string t = trace();
  // In the statement text each member is a colon followed by blanks, and the commas between them
  // are added by the expansion. The members are told apart by the token list checked next, which
  // numbers them 1 to 3.
  EXPECT_NE(t.find("VALUES (:     ,:     ,:      )"), std::string::npos) << t;
  EXPECT_NE(t.find("tokens=3 1:0,2:0,3:0"), std::string::npos) << t;
  EXPECT_EQ(rc(), 0) << compiler_.messageStream();
}

// Y exists in both structures with different types, so types 496 and 500 show that each qualified
// name found its own member. Z is unique and needs no qualifier. The registered name is the last
// part of the reference plus a running number; the qualifiers are dropped.
TEST_F(HostVariables, QualifiedMemberAndLevels) {
  run("DB(SAMPLE)", {" P: PROC;", "   DCL 1 R, 2 X, 3 Y FIXED BIN(31), 2 Z CHAR(4);",
                     "   DCL 1 W, 2 Y FIXED BIN(15);",
                     "   EXEC SQL UPDATE T SET K = :R.X.Y, N = :W.Y, C1 = :Z;", " END P;"});
  const std::string t = trace();
  EXPECT_NE(t.find("sqlaalhv name='Y0001' type=496"), std::string::npos) << t;
  EXPECT_NE(t.find("sqlaalhv name='Y0002' type=500"), std::string::npos) << t;
  EXPECT_NE(t.find("sqlaalhv name='Z0003' type=452 length=4"), std::string::npos) << t;
  EXPECT_EQ(rc(), 0) << compiler_.messageStream();
}

// Y alone fits both R.Y and W.Y. The -306 is proposed with severity 4 here, where a name declared
// twice at level 0 gets 12, so the prefix includes the severity to keep the two cases apart.
TEST_F(HostVariables, AmbiguousMemberIs7028) {
  run("DB(SAMPLE)",
      {" P: PROC;", "   DCL 1 R, 2 Y FIXED BIN(31);", "   DCL 1 W, 2 Y FIXED BIN(15);",
       "   EXEC SQL UPDATE T SET K = :Y;", " END P;"});
  int n = 0;
  for (const auto &line : compiler_.calls())
    n += line.rfind("SEVERITY SQL -306 proposed=4", 0) == 0;
  EXPECT_EQ(n, 1) << compiler_.callLog();
}

// Builds one structure with levels 1 to 22, each nested in the one before, which is twenty-one
// levels below the first. The run must stop with return code 16.
TEST_F(HostVariables, TwentyOneLevelsIsInternalError105) {
  std::vector<std::string> source = {" P: PROC;", "   DCL 1 L1"};
  for (int level = 2; level <= 22; ++level)
    source.push_back("     , " + std::to_string(level) + " L" + std::to_string(level));
  // Goes onto the last line pushed, L22, making it the one elementary item and closing the
  // declaration. Every level before it is a structure and has no attributes.
  source.back() += " FIXED BIN(31);";
  source.push_back("   EXEC SQL COMMIT;");
  source.push_back(" END P;");
  run("DB(SAMPLE)", source);
  EXPECT_EQ(rc(), 16);
  const auto r = compiler_.messages();
  bool found = false;
  // The inserts are tested for empty before the first is read, as && stops there. Number 7050
  // alone is not enough: the insert carries the 105 that tells which internal error it was.
  for (const auto &m : r)
    found = found || (m.number == 7050 && !m.inserts.empty() && m.inserts[0] == "1='105'");
  EXPECT_TRUE(found) << compiler_.messageStream();
}

// The running number gets only the room left up to thirty characters and keeps its last digits: 26
// + 4 gives "0001", 28 + 2 gives "02" for the second variable, and a name of 30 gets none. The
// closing quote in the searched text proves that nothing follows.
TEST_F(HostVariables, LongNamesKeepThirtyCharacters) {
  const std::string name26(26, 'N'), name28(28, 'M'), name30(30, 'L');
  run("DB(SAMPLE)",
      {" P: PROC;", "   DCL " + name26 + " FIXED BIN(31);", "   DCL " + name28 + " FIXED BIN(31);",
       "   DCL " + name30 + " FIXED BIN(31);", "   EXEC SQL UPDATE T SET K = :" + name26 + ",",
       "     N = :" + name28 + ",", "     F = :" + name30 + ";", " END P;"});
  const std::string t = trace();
  EXPECT_NE(t.find("name='" + name26 + "0001'"), std::string::npos) << t;
  EXPECT_NE(t.find("name='" + name28 + "02'"), std::string::npos) << t;
  EXPECT_NE(t.find("name='" + name30 + "'"), std::string::npos) << t;
}

// K takes number 1, so NOPE is registered as number 2, with type and length 0 and kind=1, the form
// of a descriptor name. The statement holds two unknown names, but -306 must be raised once only.
TEST_F(HostVariables, UnknownNameIsAnSqldaThenMinus306) {
  run("DB(SAMPLE)", {" P: PROC;", "   DCL K FIXED BIN(31);",
                     "   EXEC SQL UPDATE T SET K = :K WHERE N = :NOPE AND F = :NADA;", " END P;"});
  const std::string t = trace();
  EXPECT_NE(t.find("sqlaalhv name='NOPE' type=0 length=0 number=2 kind=1"), std::string::npos) << t;
  int n = 0;
  for (const auto &line : compiler_.calls())
    n += line.rfind("SEVERITY SQL -306 proposed=12", 0) == 0;
  EXPECT_EQ(n, 1);
}

} // namespace
} // namespace sqlpp::test

namespace sqlpp::test {
namespace {

// CHAR(255) is one past the longest fixed CHAR. The bad declaration must not spoil its neighbour:
// K is still registered as the first variable.
TEST_F(HostVariables, DeclareSectionInOnePass) {
  run("DB(SAMPLE)", {" P: PROC;", "   EXEC SQL BEGIN DECLARE SECTION;", "   DCL K FIXED BIN(31);",
                     "   DCL BAD CHAR(255);", "   EXEC SQL END DECLARE SECTION;",
                     "   EXEC SQL UPDATE T SET K = :K;", " END P;"});
  const std::string t = trace();
  EXPECT_NE(t.find("sqlaalhv name='K0001' type=496 length=4"), std::string::npos) << t;
  // Inside a section an error is reported: -314 with the name.
  const auto r = reports();
  // Both texts are looked for in the same report, so an SQL0314N about another name does not pass.
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string &x) {
    return x.find("SQL0314N") != std::string::npos && x.find("\"BAD\"") != std::string::npos;
  })) << compiler_.callLog();
  // The UPDATE uses only K, so the code 12 comes from the declaration of BAD.
  EXPECT_EQ(rc(), 12);
}

// COMMIT stands between BEGIN and END DECLARE SECTION, where only declarations belong.
TEST_F(HostVariables, StatementInsideASectionIs317) {
  run("DB(SAMPLE)", {" P: PROC;", "   EXEC SQL BEGIN DECLARE SECTION;", "   DCL K FIXED BIN(31);",
                     "   EXEC SQL COMMIT;", "   EXEC SQL END DECLARE SECTION;", " END P;"});
  int n = 0;
  // The blank after -317 ends the number, so a longer code with the same first digits is not
  // counted.
  for (const auto &line : compiler_.calls())
    n += line.rfind("SEVERITY SQL -317 ", 0) == 0;
  EXPECT_GE(n, 1) << compiler_.callLog();
}

} // namespace
} // namespace sqlpp::test

namespace sqlpp::test {
namespace {

// Lookups by number: the first record of its name, and the qualified name down a structure.
TEST(HostTable, FindByNumberAndQualifiedName) {
  // Works on the table directly, with no compilation: records are entered in source order and the
  // structure is read from their levels alone.
  SQLPP_STATE s;
  resetTable(s);
  // As a declaration: R holds X and Z, X holds Y, and W holds the other Y. Z at level 2 closes X,
  // and W at level 1 closes R.
  const std::pair<const char *, int16_t> items[] = {{"R", 1}, {"X", 2}, {"Y", 3},
                                                    {"Z", 2}, {"W", 1}, {"Y", 2}};
  // Keeps the pointers addDeclared returns, because item ends with each turn of the loop and the
  // checks below compare addresses.
  std::vector<HostVariable *> records;
  for (const auto &[name, level] : items) {
    HostVariable item;
    item.name = name;
    item.level = level;
    records.push_back(addDeclared(s, item));
  }
  // Numbers are given by hand from 1, so number n is records[n - 1]: number 3 is the Y under X,
  // number 6 the Y under W.
  for (size_t i = 0; i < records.size(); ++i)
    records[i]->number = static_cast<int32_t>(i + 1);
  HostVariable *found = nullptr;
  EXPECT_EQ(qualifiedName(s, 3, found), "R.X.Y");
  EXPECT_EQ(found, records[2]);
  EXPECT_EQ(qualifiedName(s, 6, found), "W.Y"); // the second Y, through its same-name chain
  // X comes before Z in the table but is on the same level, so it must not appear in the name.
  EXPECT_EQ(qualifiedName(s, 4, found), "R.Z");
  // found still holds a record from the calls above, so the null check after this proves that a
  // failed lookup clears it.
  EXPECT_EQ(qualifiedName(s, 99, found), "");
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(findByNumber(s, 4), records[3]);
  EXPECT_EQ(findByNumber(s, 99), nullptr);
}

} // namespace
} // namespace sqlpp::test

namespace sqlpp::test {
namespace {

using LobTypes = SqlRun;

// Counts matches, starting again one character after each, so overlapping ones count too: "aa" is
// found twice in "aaa".
int occurrences(const std::string &text, const std::string &part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// One structure per type in the include file, the include once, the clause rewritten in place.
TEST_F(LobTypes, BlobTypeGoesIntoTheIncludeFileOnce) {
  // B1 and B2 share a type and D has another, so three declarations must give two structures.
  run("DB(SAMPLE)", {" P: PROC;", "   DCL B1 SQL TYPE IS BLOB(1M);",
                     "   DCL B2 SQL TYPE IS BLOB(1M), D SQL TYPE IS DBCLOB(10);",
                     "   EXEC SQL UPDATE T SET C1 = :B1, N = :B2, F = :D;", " END P;"});
  EXPECT_EQ(rc(), 0) << compiler_.messageStream();
  const std::string out = output();
  EXPECT_EQ(occurrences(out, "%include orxsqlob;"), 1) << out;
  // The clause keeps its length: "SQL TYPE IS BLOB(1M)" is twenty characters.
  EXPECT_NE(out.find("\n   DCL B1  Type BLOB_1M       ;\n"), std::string::npos) << out;
  // Two clauses in one record are each padded to their own length: "SQL TYPE IS DBCLOB(10)" is 22
  // characters, and so is its replacement with the blanks.
  EXPECT_NE(out.find("\n   DCL B2  Type BLOB_1M       , D  Type DBCLOB_10       ;\n"),
            std::string::npos)
      << out;
  // The include comes before the declarations that use it.
  EXPECT_LT(out.find("%include orxsqlob;"), out.find("DCL B1"));
  // The whole file is compared, so the order counts too: types appear as they are first declared.
  // 1M is written out as 1048576 elements, and DBCLOB counts wide characters, not bytes.
  EXPECT_EQ(readFile(kLobInclude), " Define structure \n"
                                   "  1 BLOB_1M,\n"
                                   "    2 Length unsigned fixed bin(32),\n"
                                   "    2 data(1048576) char(1);\n"
                                   " Define structure \n"
                                   "  1 DBCLOB_10,\n"
                                   "    2 Length unsigned fixed bin(32),\n"
                                   "    2 data(10) type wchar_t;\n");
  // Nothing is left beside it.
  int files = 0;
  // Counts what is in the current folder, where the include file is written, so the test relies on
  // the folder being empty before the run.
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator(fs::current_path()))
    ++files;
  EXPECT_EQ(files, 1);
  const std::string t = trace();
  // B10001 is B1 with number 0001. Both lengths include four bytes for the length field: 1048576 +
  // 4, and 10 + 4 for D, whose characters are not doubled.
  EXPECT_NE(t.find("name='B10001' type=404 length=1048580"), std::string::npos) << t;
  EXPECT_NE(t.find("name='D0003' type=412 length=14"), std::string::npos) << t;
}

// L1 and L2 share one alias. F1 is used in no statement, yet its structure is still written: the
// declaration is enough.
TEST_F(LobTypes, LocatorsAndFilesGiveOneAliasEach) {
  run("DB(SAMPLE)", {" P: PROC;", "   DCL L1 SQL TYPE IS BLOB LOCATOR;",
                     "   DCL L2 SQL TYPE IS BLOB LOCATOR;", "   DCL F1 SQL TYPE IS CLOB FILE;",
                     "   EXEC SQL UPDATE T SET K = :L1, N = :L2;", " END P;"});
  EXPECT_EQ(rc(), 0) << compiler_.messageStream();
  const std::string out = output();
  EXPECT_EQ(occurrences(out, "Define alias BLOB_Locator fixed bin(32) unsigned;"), 1) << out;
  EXPECT_NE(out.find("\n Define structure 1 CLOB_File,\n"
                     "               2 Name_Length unsigned fixed bin(32),\n"
                     "               2 Data_Length unsigned fixed bin(32),\n"
                     "               2 File_Options unsigned fixed bin(32),\n"
                     "               2 Name Char(255);\n\n"),
            std::string::npos)
      << out;
  // The clause is written in capitals while the alias is BLOB_Locator; PL/I names ignore case, so
  // they are the same type.
  EXPECT_NE(out.find("\n   DCL L1  Type BLOB_LOCATOR      ;\n"), std::string::npos) << out;
  // Locators need no include file.
  EXPECT_EQ(out.find("%include"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(kLobInclude));
  EXPECT_NE(trace().find("name='L10001' type=960 length=4"), std::string::npos) << trace();
}

// A clause that runs on into the next record: the type name goes where the clause began, the
// rest of the clause is blanked.
TEST_F(LobTypes, ClauseOverTwoRecords) {
  // The first record grows, since "SQL TYPE" is shorter than the type name put in its place. The
  // second turns 9 blanks and the 11 characters of "IS CLOB(4K)" into 20 blanks, so the semicolon
  // keeps its column.
  run("DB(SAMPLE)", {" P: PROC;", "   DCL B SQL TYPE", "         IS CLOB(4K);",
                     "   EXEC SQL UPDATE T SET C1 = :B;", " END P;"});
  EXPECT_EQ(rc(), 0) << compiler_.messageStream();
  const std::string out = output();
  EXPECT_NE(out.find("\n   DCL B  Type CLOB_4K\n                    ;\n"), std::string::npos)
      << out;
}

// In two passes the declarations are read by the pre-scan: the types come first in the output.
TEST_F(LobTypes, TwoPassesWriteTheTypesFirst) {
  // B is used before it is declared, which works here because the pre-scan has entered it by the
  // time the UPDATE is handled.
  run("DB(SAMPLE) TWOPASS", {" P: PROC;", "   EXEC SQL UPDATE T SET C1 = :B;",
                             "   DCL B SQL TYPE IS BLOB(100);", " END P;"});
  EXPECT_EQ(rc(), 0) << compiler_.messageStream();
  const std::string out = output();
  // A prefix test: the include must be the very first record, ahead of the PROC statement.
  EXPECT_EQ(out.rfind(" %include orxsqlob;\n", 0), 0u) << out;
  EXPECT_NE(out.find("\n   DCL B  Type BLOB_100       ;\n"), std::string::npos) << out;
  EXPECT_NE(readFile(kLobInclude).find("2 data(100) char(1);"), std::string::npos);
}

// Inside a declare section errors are reported: CLOB(3G) is too long.
TEST_F(LobTypes, TooLongInsideASectionIs314) {
  run("DB(SAMPLE)",
      {" P: PROC;", "   EXEC SQL BEGIN DECLARE SECTION;", "   DCL C SQL TYPE IS CLOB(3G);",
       "   DCL B SQL TYPE IS BLOB(2K);", "   EXEC SQL END DECLARE SECTION;",
       "   EXEC SQL UPDATE T SET C1 = :B;", " END P;"});
  const auto r = reports();
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string &x) {
    return x.find("SQL0314N") != std::string::npos && x.find("\"C\"") != std::string::npos;
  })) << compiler_.callLog();
  const std::string out = output();
  // The refused clause stays in the output exactly as written, while the valid one after it is
  // rewritten.
  EXPECT_NE(out.find("\n   DCL C SQL TYPE IS CLOB(3G);\n"), std::string::npos)
      << compiler_.outputStream();
  EXPECT_NE(out.find("\n   DCL B  Type BLOB_2K       ;\n"), std::string::npos) << out;
  // C takes no number, so B is the first variable: 2048 + 4 = 2052.
  EXPECT_NE(trace().find("name='B0001' type=404 length=2052"), std::string::npos) << trace();
}

// A factored list: the attributes apply to every name, each with its own dimension.
TEST_F(HostVariables, FactoredListEntersEveryName) {
  run("DB(SAMPLE)", {" P: PROC;", "   DCL (A, B(3), ORXBAD) FIXED BIN(31), C CHAR(4);",
                     "   DCL 1 S, 2 (X, Y) CHAR(2);",
                     "   EXEC SQL UPDATE T SET K = :A, N = :B(I), C1 = :C, F = :S.Y;", " END P;"});
  // B has a dimension of its own: its reference draws the warning 7034.
  EXPECT_EQ(messageNumbers(), (std::vector<int32_t>{7013, 7011, 7012, 7034}));
  EXPECT_EQ(rc(), 4) << compiler_.messageStream();
  const std::string t = trace();
  EXPECT_NE(t.find("sqlaalhv name='A0001' type=496 length=4"), std::string::npos) << t;
  EXPECT_NE(t.find("sqlaalhv name='B0002' type=496 length=4"), std::string::npos) << t;
  EXPECT_NE(t.find("sqlaalhv name='C0003' type=452 length=4"), std::string::npos) << t;
  EXPECT_NE(t.find("sqlaalhv name='Y0004' type=452 length=2"), std::string::npos) << t;
  // The subscript of the dimensioned member reaches the generated address.
  EXPECT_NE(output().find("B(I)"), std::string::npos) << output();
}

// The scale 5 exceeds the precision 3, and the error lies in attributes shared by both names. The
// report must name A, the first of the list.
TEST_F(HostVariables, FactoredListInErrorInsideASection) {
  run("DB(SAMPLE)",
      {" P: PROC;", "   EXEC SQL BEGIN DECLARE SECTION;", "   DCL (A, B) FIXED DEC(3,5);",
       "   EXEC SQL END DECLARE SECTION;", "   EXEC SQL UPDATE T SET K = :A;", " END P;"});
  const auto r = reports();
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string &x) {
    return x.find("SQL0314N") != std::string::npos && x.find("\"A\"") != std::string::npos;
  })) << compiler_.callLog();
  // Not declared: A is taken for an SQLDA name, with no number of its own.
  EXPECT_EQ(trace().find("sqlaalhv name='A0"), std::string::npos) << trace();
}

} // namespace
} // namespace sqlpp::test

namespace sqlpp::test {
namespace {

// Levels 1, 2, 2, 3, 2: the members hang under the right structures.
TEST_F(HostVariables, LevelsOneTwoTwoThreeTwo) {
  // D follows C, which is one level deeper, so going back to level 2 must close B and put D under
  // S. If it stayed under B, the reference S.D would not fit the structure.
  run("DB(SAMPLE)",
      {" P: PROC;", "   DCL 1 S, 2 A FIXED BIN(31), 2 B, 3 C CHAR(2), 2 D FIXED BIN(15);",
       "   EXEC SQL UPDATE T SET K = :S.A, C1 = :S.B.C, N = :S.D;", " END P;"});
  EXPECT_EQ(rc(), 0) << compiler_.messageStream();
  const std::string t = trace();
  EXPECT_NE(t.find("name='A0001' type=496"), std::string::npos) << t;
  EXPECT_NE(t.find("name='C0002' type=452 length=2"), std::string::npos) << t;
  EXPECT_NE(t.find("name='D0003' type=500"), std::string::npos) << t;
}

// A name declared twice at level 0 is no host variable: -306.
TEST_F(HostVariables, NameTwiceAtLevelZeroIsMinus306) {
  // Neither declaration wins, even though both have the same attributes.
  run("DB(SAMPLE)", {" P: PROC;", "   DCL X FIXED BIN(31);", "   DCL X FIXED BIN(31);",
                     "   EXEC SQL UPDATE T SET K = :X;", " END P;"});
  int n = 0;
  for (const auto &line : compiler_.calls())
    n += line.rfind("SEVERITY SQL -306 proposed=12", 0) == 0;
  EXPECT_EQ(n, 1) << compiler_.callLog();
  // A registered X would appear as X0001; the open quote in the searched text matches any such
  // number.
  EXPECT_EQ(trace().find("name='X0"), std::string::npos) << trace();
}

// A structure holding SQLDAID is the program's SQLDA: not a host variable, but the name of a
// descriptor (kind 1).
TEST_F(HostVariables, SqldaidMarksTheStructureAsAnSqlda) {
  // Gives the canned answer for the DESCRIBE, so it has to be set before the run that asks for it.
  script("DESCRIBE tasks=0:0,7:1,8:25,10:0 type=30\n");
  run("DB(SAMPLE)", {" P: PROC;", "   DCL 1 MYDA, 2 SQLDAID CHAR(8), 2 SQLN FIXED BIN(15);",
                     "   EXEC SQL DESCRIBE S1 INTO :MYDA;", " END P;"});
  const std::string t = trace();
  // The same form as an undeclared name taken for a descriptor: no type, no length, kind=1. MYDA
  // is declared here, so it is the SQLDAID member that keeps it from being expanded into its
  // members, as the next check on SQLN confirms.
  EXPECT_NE(t.find("sqlaalhv name='MYDA' type=0 length=0 number=1 kind=1"), std::string::npos) << t;
  EXPECT_EQ(t.find("name='SQLN"), std::string::npos) << t;
  EXPECT_EQ(rc(), 0) << compiler_.messageStream();
}

} // namespace
} // namespace sqlpp::test
