// Host-variable declarations and references: the SQL type each declaration gives, structures,
// levels and the registered names.
#include "sql_fixture.hpp"

#include <algorithm>

namespace sqlpp::test {
namespace {

using HostVariables = SqlRun;

struct TypeCase {
  const char *attributes;
  const char *registration; // the sqlaalhv line's type and length, or "" for an error
};

class TypeTable : public SqlRun, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TypeTable, DeclarationGivesTheSqlType) {
  const TypeCase &c = GetParam();
  run("DB(SAMPLE)", {" P: PROC;", std::string("   DCL V ") + c.attributes + ";",
                     "   EXEC SQL UPDATE T SET C1 = :V;", " END P;"});
  const std::string t = trace();
  if (*c.registration) {
    EXPECT_NE(t.find(std::string("sqlaalhv name='V0001' ") + c.registration + " number=1"),
              std::string::npos)
        << t;
  } else {
    // An erroneous declaration outside a declare section is kept but not usable: 7035.
    EXPECT_EQ(t.find("sqlaalhv"), std::string::npos) << t;
    int n = 0;
    for (const auto &line : compiler_.calls())
      n += line.rfind("SEVERITY ORX 7035 proposed=12", 0) == 0;
    EXPECT_EQ(n, 1) << compiler_.callLog();
  }
}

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
        TypeCase{"CHAR(8) /* %ATTR FOR BIT DATA */", "type=452 length=8"},
        TypeCase{"POINTER", ""}));

TEST_F(HostVariables, StructureExpandsIntoItsMembers) {
  run("DB(SAMPLE)", {" P: PROC;", "   DCL 1 S,", "         2 A FIXED BIN(31),",
                     "         2 B CHAR(10),", "         2 C FIXED BIN(15);",
                     "   EXEC SQL INSERT INTO T (K, C1, N) VALUES (:S);", " END P;"});
  const std::string t = trace();
  EXPECT_NE(t.find("VALUES (:     ,:     ,:      )"), std::string::npos) << t;
  EXPECT_NE(t.find("tokens=3 1:0,2:0,3:0"), std::string::npos) << t;
  EXPECT_EQ(rc(), 0) << compiler_.messageStream();
}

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

TEST_F(HostVariables, AmbiguousMemberIs7028) {
  run("DB(SAMPLE)",
      {" P: PROC;", "   DCL 1 R, 2 Y FIXED BIN(31);", "   DCL 1 W, 2 Y FIXED BIN(15);",
       "   EXEC SQL UPDATE T SET K = :Y;", " END P;"});
  int n = 0;
  for (const auto &line : compiler_.calls())
    n += line.rfind("SEVERITY SQL -306 proposed=4", 0) == 0;
  EXPECT_EQ(n, 1) << compiler_.callLog();
}

TEST_F(HostVariables, TwentyOneLevelsIsInternalError105) {
  std::vector<std::string> source = {" P: PROC;", "   DCL 1 L1"};
  for (int level = 2; level <= 22; ++level)
    source.push_back("     , " + std::to_string(level) + " L" + std::to_string(level));
  source.back() += " FIXED BIN(31);";
  source.push_back("   EXEC SQL COMMIT;");
  source.push_back(" END P;");
  run("DB(SAMPLE)", source);
  EXPECT_EQ(rc(), 16);
  const auto r = compiler_.messages();
  bool found = false;
  for (const auto &m : r)
    found = found || (m.number == 7050 && !m.inserts.empty() && m.inserts[0] == "1='105'");
  EXPECT_TRUE(found) << compiler_.messageStream();
}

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

TEST_F(HostVariables, DeclareSectionInOnePass) {
  run("DB(SAMPLE)", {" P: PROC;", "   EXEC SQL BEGIN DECLARE SECTION;", "   DCL K FIXED BIN(31);",
                     "   DCL BAD CHAR(255);", "   EXEC SQL END DECLARE SECTION;",
                     "   EXEC SQL UPDATE T SET K = :K;", " END P;"});
  const std::string t = trace();
  EXPECT_NE(t.find("sqlaalhv name='K0001' type=496 length=4"), std::string::npos) << t;
  // Inside a section an error is reported: -314 with the name.
  const auto r = reports();
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string &x) {
    return x.find("SQL0314N") != std::string::npos && x.find("\"BAD\"") != std::string::npos;
  })) << compiler_.callLog();
  EXPECT_EQ(rc(), 12);
}

TEST_F(HostVariables, StatementInsideASectionIs317) {
  run("DB(SAMPLE)", {" P: PROC;", "   EXEC SQL BEGIN DECLARE SECTION;", "   DCL K FIXED BIN(31);",
                     "   EXEC SQL COMMIT;", "   EXEC SQL END DECLARE SECTION;", " END P;"});
  int n = 0;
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
  SQLPP_STATE s;
  resetTable(s);
  const std::pair<const char *, int16_t> items[] = {{"R", 1}, {"X", 2}, {"Y", 3},
                                                    {"Z", 2}, {"W", 1}, {"Y", 2}};
  std::vector<HostVariable *> records;
  for (const auto &[name, level] : items) {
    HostVariable item;
    item.name = name;
    item.level = level;
    records.push_back(addDeclared(s, item));
  }
  for (size_t i = 0; i < records.size(); ++i)
    records[i]->number = static_cast<int32_t>(i + 1);
  HostVariable *found = nullptr;
  EXPECT_EQ(qualifiedName(s, 3, found), "R.X.Y");
  EXPECT_EQ(found, records[2]);
  EXPECT_EQ(qualifiedName(s, 6, found), "W.Y"); // the second Y, through its same-name chain
  EXPECT_EQ(qualifiedName(s, 4, found), "R.Z");
  EXPECT_EQ(qualifiedName(s, 99, found), "");
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(findByNumber(s, 4), records[3]);
  EXPECT_EQ(findByNumber(s, 99), nullptr);
}

} // namespace
} // namespace sqlpp::test
