/*
 * Checks the shipped keyword data, the OPENINC command and the symbols of the built pliscan.so.
 * The data tests load the real qzkpprs.dat into a session and look words up in it, while the
 * include tests use the small test vocabulary and judge OPENINC by the logged editor calls. Both
 * folders come from the environment, ORX_SOURCE_DIR for the sources and ORX_BIN_DIR for the built
 * programs, so both must be set before these tests run.
 */
#include "parser_fixture.h"

#include <set>

using namespace fixture;

namespace {

// The variable must be set: std::string may not be built from the null pointer getenv gives for a
// missing name.
std::string shipped() {
  return readFile(std::string(std::getenv("ORX_SOURCE_DIR")) + "/editor-parser/data/qzkpprs.dat");
}

TEST(ShippedData, LoadsWithoutDuplicates) {
  Session s({"X;"}, DataFile().line(shipped()));
  EXPECT_EQ(s.initResult(), 0);
  EXPECT_TRUE(logged("LoadMessage(").empty());
  // The name and group together form the key, since one word may stand in several groups: SELECT
  // is looked up in both KG_FLO and KG_EXEC below.
  std::set<std::pair<std::string, int>> seen;
  for (const KeywordEntry &e : s.inst().keywordTable)
    EXPECT_TRUE(seen.insert({e.name, e.group}).second) << e.name << " " << int(e.group);
}

TEST(ShippedData, HoldsTheWordsTheParsersLookUp) {
  Session s({"X;"}, DataFile().line(shipped()));
  struct Words {
    int group;
    const char *words;
  };
  // Adjacent literals are joined without a separator, so each piece but the last ends in a space.
  // Without it "DFT " and "DEFAULT" would be read as the single word DFTDEFAULT.
  const Words lists[] = {
      {KG_T0, "DCL DECLARE DO IF ELSE ON GET PUT FORMAT OPEN PROC PROCEDURE ENTRY PACKAGE DFT "
              "DEFAULT DEFINE WHEN OTHER OTHERWISE EXEC"},
      {KG_SOP, "TO BY WHILE UNTIL REPEAT UPTHRU DOWNTHRU LOOP FOREVER THEN FILE STRING LINE FLOW "
               "ALL SKIP COPY SNAP PAGE LIST DATA EDIT TITLE LINESIZE PAGESIZE SYSTEM RANGE "
               "DESCRIPTORS NAME SQL SET INTO FROM KEY"},
      {KG_ATQ, "CHAR CHARACTER BIT AREA GRAPHIC REFER ENVIRONMENT ENV OPTIONS LIKE DEFINED DEF "
               "ORDINAL HANDLE TYPE ENTRY RETURNS VALUE GENERIC WHEN OTHER OTHERWISE INITIAL INIT "
               "PRECISION PREC EXPORTS RESERVES EXTERNAL FIXED FLOAT BIN BINARY DEC DECIMAL"},
      {KG_ATU, "PIC PICTURE VARYING VARYINGZ NONVARYING SIGNED UNSIGNED ALIAS STRUCTURE STATIC "
               "STREAM RECORD INPUT OUTPUT PRINT POINTER PTR"},
      {KG_FLO, "CALL GO RETURN END BEGIN SELECT STOP LEAVE ITERATE"},
      {KG_T1, "READ WRITE REWRITE DELETE LOCATE"},
      {KG_T2, "ALLOCATE ALLOC FREE SIGNAL REVERT CLOSE ANSWER ANS"},
      {KG_CON, "CONVERSION ENDFILE ERROR ZERODIVIDE CONDITION SUBSCRIPTRANGE OVERFLOW"},
      {KG_OPS, "MAIN LINKAGE SYSTEM REENTRANT RECURSIVE"},
      {KG_ENV, "RECSIZE CONSECUTIVE"},
      {KG_OPT, "SOURCE MARGINS LANGLVL OR NOT NAMES"},
      {KG_BIF, "SUBSTR LENGTH INDEX MOD ADDR"},
      {KG_TYF, "BIND CAST NEW"},
      {KG_EXEC, "SELECT INSERT UPDATE DELETE FROM WHERE INTO"},
      {KG_PPS, "INCLUDE ACTIVATE"},
  };
  for (const Words &l : lists) {
    std::istringstream in(l.words);
    for (std::string w; in >> w;)
      EXPECT_EQ(isKeyword(s.inst(), w.c_str(), l.group), 1) << w << " in group " << l.group;
  }
  EXPECT_NE(helpTopic(s.inst(), "CONSTANT"), nullptr);
  for (const char *opener : {"DO", "BEGIN", "SELECT", "PROC", "PROCEDURE"}) {
    const AI_ENTRY *e = indentEntry(s.inst(), opener);
    // Stops the test here on a missing entry, because the next line reads through the pointer.
    ASSERT_NE(e, nullptr) << opener;
    EXPECT_NE(e->indent, 32767) << opener;
  }
}

TEST(ShippedData, IsCopiedBesideThePrograms) {
  EXPECT_EQ(readFile(std::string(std::getenv("ORX_BIN_DIR")) + "/qzkpprs.dat"), shipped());
}

TEST(Include, NoExtensionConfiguredGivesMessage50) {
  Session s({"%INCLUDE M;"}, testVocabulary(), "langlvl(kub)");
  // Column 10 is the M: the percent sign is column 1, INCLUDE takes 2 to 8 and the blank 9.
  tessel::setCursor(s.handle(), 1, 10);
  // Drops what was logged during set-up, so the checks see just the calls OPENINC makes.
  tessel::clearLog();
  s.command("OPENINC");
  EXPECT_EQ(logged("LoadMessage(50"), std::vector<std::string>{"LoadMessage(50, M)"});
  EXPECT_TRUE(logged("EditInvokeCommand").empty());
}

TEST(Include, CursorElsewhereOpensNothing) {
  Session s({"%INCLUDE M;"}, testVocabulary(), "include(ext(pli))");
  s.command("ALL");
  tessel::setCursor(s.handle(), 1, 2);
  tessel::clearLog();
  s.command("OPENINC");
  EXPECT_TRUE(logged("LoadMessage(50").empty());
  EXPECT_TRUE(logged("EditInvokeCommand").empty());
}

TEST(Include, FoundPathLongerThanAnOldPathBufferIsOpened) {
  TempDir dir;
  std::filesystem::path folder = dir.path();
  // Each round adds a separator and 40 letters, so the path ends between 301 and 341 characters
  // long.
  while (folder.string().size() <= 300)
    folder /= std::string(40, 'd');
  std::filesystem::create_directories(folder);
  writeFile((folder / "M.inc").string(), "X = 1;\n");
  ASSERT_EQ(setenv("ORX.SYSLIB", folder.c_str(), 1), 0);
  Session s({"%INCLUDE M;"}, testVocabulary(), "include(ext(inc))");
  s.command("ALL");
  tessel::setCursor(s.handle(), 1, 10);
  tessel::clearLog();
  s.command("OPENINC");
  // The environment belongs to the whole process, so later tests would otherwise still find this
  // folder.
  unsetenv("ORX.SYSLIB");
  EXPECT_EQ(
      logged("EditInvokeCommand"),
      std::vector<std::string>{"EditInvokeCommand(0, tved, " + (folder / "M.inc").string() + ")"});
  EXPECT_TRUE(logged("LoadMessage(50").empty());
}

TEST(Exports, LScompCallIsTheOnlyDynamicSymbol) {
  std::string cmd =
      "nm -D --defined-only '" + std::string(std::getenv("ORX_BIN_DIR")) + "/pliscan.so'";
  FILE *p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> symbols;
  char line[512];
  // A line of nm output for a defined symbol has three fields: address, type and name.
  while (fgets(line, sizeof line, p)) {
    std::istringstream in(line);
    std::string address, type, name;
    in >> address >> type >> name;
    symbols.push_back(name);
  }
  // popen succeeds once the shell starts, so a missing library or a failing nm shows up only in
  // this exit status.
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(symbols, std::vector<std::string>{"LScompCall"});
}

} // namespace
