// The parameter string of blocks made by the python writer.
#include "block_files.h"
#include "ph_act_options_util.hpp"

#include <iphtrace.hpp>

#include <gtest/gtest.h>

using namespace orxvcopt;

namespace {

// What stands before the options at file scope as soon as one differs from its default. Without
// such an option the string is just " %a %z ", with neither marker nor parenthesis.
const std::string kOpen = "@\xFF\x02 %a %z ( ";
const std::string kClose = "\xFF\x02";

// Builds the file-scope string for the default block with the given fields changed. The library
// check is an EXPECT because gtest's ASSERT macros return without a value and so can't stand in a
// function that returns one.
std::string fileScope(const std::vector<std::string> &assignments) {
  EXPECT_TRUE(loadResourceLibrary());
  PhActOptionsUtil util;
  util.bFileScope = 1;
  return util.parameterString(pythonBlock(assignments));
}

TEST(ParameterString, DefaultsGiveOnlyTheTail) {
  ASSERT_TRUE(loadResourceLibrary());
  PhActOptionsUtil util;
  util.bFileScope = 1;
  const COBOL_OPTIONS block = pythonBlock();
  // With no option to give, the scope alone decides the string: the same block yields the source
  // list at file scope and " %p" otherwise.
  EXPECT_EQ(util.parameterString(block), " %a %z ");
  util.bFileScope = 0;
  EXPECT_EQ(util.parameterString(block), " %p");
}

// One row of the table: the fields set on top of the defaults, and the options they must yield.
struct Case {
  std::vector<std::string> fields;
  std::string options; // between "( " and the closing marker
};

TEST(ParameterString, OptionsThatDifferFromTheDefaults) {
  // Each text must match to the blank. One changed field can bring its whole group, as
  // szLimitsfix=31 gives all four LIMITS values. Options come in a fixed order, not that of the
  // assignments: XREF set before NEST still follows it. Blanks around a value don't count, so "
  // 1950 " is the default window and gives nothing. The currency sign is written as its character
  // code, '#' as x'23'.
  const std::vector<Case> cases = {
      {{"szOptimize=OPTIMIZE(2)"}, "OPTIMIZE(2) "},
      {{"szLimitsfix=31"}, "LIMITS(EXTNAME(100),FIXEDDEC(31),NAME(100),FIXEDBIN(31))  "},
      {{"szFlag=ERROR", "szFlag2=250"}, "FLAG(E,250) "},
      {{"szNot=X'5F'"}, "NOT(X'5F') "},
      {{"szNot=~"}, "NOT(\"~\") "},
      {{"szOr=x'4F'"}, "OR(x'4F') "},
      {{"szMargini=A"}, "MARGINI('A') "},
      {{"szWindow= 1950 ", "szLinecount= 60"}, "LINECOUNT(60) "},
      {{"szCurrency=#"}, "CURRENCY(x'23') "},
      {{"szAggregate=AGGREGATE", "szXref=XREF", "szNest=NEST"}, "AGGREGATE NEST XREF "},
      {{"szSource=SOURCE", "szInsource=INSOURCE", "szOptions=OPTIONS", "szAttributes=ATTRIBUTES"},
       "ATTRIBUTES SOURCE INSOURCE OPTIONS "},
      {{"szPp=PP", "szMacro=MACRO"}, "PP(MACRO ) "},
      {{"szPp=PP", "bSql=1"}, "PP( SQL ) "},
      {{"szPp=PP", "szMacro=MACRO", "szMacroopts=CASE(ASIS)", "bQuil=1"},
       "PP(MACRO ('CASE(ASIS)') QUIL('DECK PRINT') ) "},
      {{"szPp=PP", "bSql=1", "szSqlopts=DB(SAMPLE)\\r\\nISOL(CS)", "szDbpwd=s3cret"},
       "PP(SQL('DB(SAMPLE)  ISOL(CS) dbpwd ( s3cret )') ) "},
      {{"szPp=PP", "bSql=1", "szSqlopts=DB(X)", "bQuil=1", "szQuilopts= ", "szPpopts= MORE "},
       "PP(SQL('DB(X) ')  QUIL MORE) "},
      {{"szRules=ANS", "szLaxbif=LAXBIF"},
       "RULES(ANS LAXIF LAXDCL LAXQUAL NOLAXCOMMENT LAXLINK LAXBIF GOTO BYNAME MULTICLOSE) "},
      {{"szSystem2=PENTIUM"}, "SYSTEM(WINDOWS PENTIUM) "},
      {{"szExit=EXIT"}, "EXIT "},
      {{"szExit=EXIT", "szExitopts= INPARM "}, "EXIT ('INPARM') "},
      {{"szLibs=MULTI STATIC", "szMsg=x", "szNatlang=DEU"},
       "LIBS(MULTI STATIC) NATLANG(JPN) MSG(kzw) "},
      {{"szLibs=NOLIBS", "szXinfo=DEF"}, "NOLIBS XINFO(DEF NOSYN) "},
      {{"szTrack= 5 ", "szRespect=DATE", "szCheck=STORAGE"},
       "RESPECT(DATE) TRACK(5) CHECK(STORAGE) "},
  };
  // Each row starts from a fresh default block, so no row sees the fields of another.
  for (const Case &c : cases)
    EXPECT_EQ(fileScope(c.fields), kOpen + c.options + kClose)
        << ::testing::PrintToString(c.fields);
  // Without SQL or QUIL, options or MACRO, PP gives nothing.
  EXPECT_EQ(fileScope({"szPp=PP"}), " %a %z ");
  // An empty margin character counts as the default blank and gives no option.
  EXPECT_EQ(fileScope({"szMargini="}), " %a %z ");
}

TEST(ParameterString, AFieldWithoutItsNulIsReadOnlyToItsWidth) {
  // szOptimize filled to its width of 22 with no NUL, the next field (szCompile) at its default.
  const std::string full(22, 'O');
  // Reading past the width would put the text of szCompile behind the 22 letters.
  EXPECT_EQ(fileScope({"szOptimize=" + full}), kOpen + full + " " + kClose);
}

extern "C" IPH_PVOID growTo(IPH_PVOID block, IPH_ULONG size);
// Shared by growTo and the test, since the callback has no other way to report; the test sets the
// count to 0 before its first call.
int calls;
IPH_ULONG lastSize;
// Grows the block as the caller of CheckCmdLineBuffer would and records the size asked for. It
// uses realloc, so the buffer handed in must come from malloc.
extern "C" IPH_PVOID growTo(IPH_PVOID block, IPH_ULONG size) {
  ++calls;
  lastSize = size;
  return std::realloc(block, size);
}
// Stands for an allocator out of memory. It leaves the old block alone, so that block still has to
// be freed.
extern "C" IPH_PVOID refuse(IPH_PVOID, IPH_ULONG) { return nullptr; }

TEST(ParameterString, TheBufferGrowsOnlyWhenShort) {
  ASSERT_TRUE(loadResourceLibrary());
  PhActOptionsUtil util;
  util.bFileScope = 1;
  const COBOL_OPTIONS block = pythonBlock({"szOptimize=OPTIMIZE(2)"});
  const std::string text = util.parameterString(block);
  // The size counts the closing NUL, so this is the smallest buffer that holds the text.
  const IPH_ULONG exact = static_cast<IPH_ULONG>(text.size() + 1);
  auto *buffer = static_cast<char *>(std::malloc(exact));
  calls = 0;
  ASSERT_EQ(util.CheckCmdLineBuffer(&block, nullptr, growTo, nullptr, &buffer, exact, 0), 0u);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(std::string(buffer), text);
  // Stating one byte less than needed must bring one call, asking for the exact size and no
  // reserve.
  ASSERT_EQ(util.CheckCmdLineBuffer(&block, nullptr, growTo, nullptr, &buffer, exact - 1, 0), 0u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(lastSize, exact);
  EXPECT_EQ(std::string(buffer), text);
  // The refused growth below sets buffer to null, so this copy is the last pointer to the block
  // and is needed to free it.
  char *kept = buffer;
  EXPECT_EQ(util.CheckCmdLineBuffer(&block, nullptr, refuse, nullptr, &buffer, 1, 0), 8u);
  EXPECT_EQ(buffer, nullptr);
  std::free(kept);
}

TEST(ParameterString, TheTracedStringHidesThePassword) {
  const COBOL_OPTIONS block =
      pythonBlock({"szPp=PP", "bSql=1", "szSqlopts=DB(S)", "szDbpwd=s3cret"});
  PhActOptionsUtil util;
  util.bFileScope = 1;
  const std::string text = util.parameterString(block);
  // The real string must hold the password, or its absence from the traced one would prove
  // nothing.
  ASSERT_NE(text.find("s3cret"), std::string::npos);
  const std::string traced = PhActOptionsUtil::maskedForTrace(text, block);
  EXPECT_EQ(traced.find("s3cret"), std::string::npos);
  // The mask doesn't follow the password's length: six characters become eight stars.
  EXPECT_NE(traced.find("dbpwd ( ******** )"), std::string::npos);
}

TEST(ParameterString, PercentAZ) {
  // Both marks are needed, in either order and with other text between them.
  EXPECT_EQ(PhActOptionsUtil::DoesPercentAZExit("x %z y %a"), 1);
  EXPECT_EQ(PhActOptionsUtil::DoesPercentAZExit("%a only"), 0);
}

} // namespace
