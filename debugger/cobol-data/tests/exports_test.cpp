// The library's exports, as the dynamic symbol table shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// Asks nm for the dynamic symbols a library defines and returns their names as a set, which the
// two tests check against fixed lists. The name is what follows the last space on a line, so
// "0000000000001139 T QTRGCEQ" gives QTRGCEQ, and a line without a space is kept whole. Both tests
// find their library through ORX_BIN_DIR, which must be set because getenv's result goes straight
// into a std::string.
std::set<std::string> definedSymbols(const std::string &library) {
  const std::string command = "nm -D --defined-only " + library;
  FILE *p = popen(command.c_str(), "r");
  EXPECT_NE(p, nullptr);
  std::set<std::string> names;
  char line[1024];
  while (p && std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
      s.pop_back();
    const size_t space = s.rfind(' ');
    names.insert(space == std::string::npos ? s : s.substr(space + 1));
  }
  // nm exits nonzero when it cannot read the library, so a wrong path is reported here as well as
  // through the missing names.
  EXPECT_EQ(p ? pclose(p) : -1, 0);
  return names;
}

TEST(Exports, AllFourteenEntriesAreExportedUndecorated) {
  const std::set<std::string> names =
      definedSymbols(std::string(std::getenv("ORX_BIN_DIR")) + "/ORXDCOB1.so");
  const char *entries[] = {"QTRGCEQ",  "QTRGCLT",  "QTRGCGT",  "QTRGCHEQ", "QTRGCHLT",
                           "QTRGCHGT", "QTRGCOBA", "QTRGCHDA", "QTRGCOBF", "QTRGHDBC",
                           "QTRGDBCF", "QTRGHDEQ", "QTRGHDLT", "QTRGHDGT"};
  // The match is on the whole name, so an entry exported with a prefix or suffix counts as
  // missing.
  for (const char *name : entries)
    EXPECT_EQ(names.count(name), 1u) << name;
  // Counting the names that begin with QTRG catches an additional export, which the loop above
  // would not notice. A new entry needs both the list and this number changed.
  size_t exported = 0;
  for (const std::string &name : names)
    exported += name.rfind("QTRG", 0) == 0 ? 1 : 0;
  EXPECT_EQ(exported, 14u);
}

TEST(Exports, RunTimeServicesAreExportedUnderTheirNames) {
  const std::set<std::string> names =
      definedSymbols(std::string(std::getenv("ORX_BIN_DIR")) + "/qtrrlib.so");
  const char *services[] = {
      "_qtrPgmInit",
      "_qtrPgmTerm",
      "_qtrcCollSeq",
      "_qtrcSetCodePages",
      "_qtrsetjmp",
      "_qtrJmpCobStart",
      "_qtrWriteERRmsg",
      "_qtrConvToEBCDIC",
      "_qtrConvToASCII",
      "_qtrcBCD_CONV_Int8_To_Pckd",
      "_qtrcBCD_CONV_Uns8_To_Pckd",
      "_qtrcBCD_CONV_ZndTO_To_Pckd",
      "_qtrcBCD_CONV_Pckd_To_ZndTO",
      "_qtrcBCD_CONV_ZndTO_To_ZndTO",
      "_qtrcBCD_CONV_Pckd_To_ZndLS",
      "_qtrcBCD_CONV_Pckd_To_Int8",
      "_qtrcBCD_CONV_Pckd_To_Uns8",
      "_qtrcBCD_SHFD_Pckd_Left",
      "_qtrcBCD_SHFD_Pckd_Right",
      "_qtrcBCD_SHFD_ZndTO_Left",
      "_qtrcBCD_EQU_Pckd",
      "_qtrcBCD_NEQ_Pckd",
      "_qtrcBCD_GEQ_Pckd",
      "_qtrcBCD_LEQ_Pckd",
      "_qtrcConvHex4toIEEE",
      "_qtrcConvHex8toIEEE",
      "_qtrcConvIEEE4toHex",
      "_qtrcConvIEEE8toHex",
      "_qtrcMoveVarLenOverlap",
      "_qtrcDBCSMoveVarLenOverlap",
      "_qtrcMoveFigConst",
      "_qtrcCmpACS",
      "_qtrcDisplay",
      "_qtrDebugBuf",
  };
  // Checks presence alone: further exports of this library do not fail the test. The last name in
  // the list, _qtrDebugBuf, is a variable, and nm lists it along with the functions.
  for (const char *name : services)
    EXPECT_EQ(names.count(name), 1u) << name;
}

} // namespace
