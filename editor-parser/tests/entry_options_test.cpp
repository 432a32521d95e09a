/*
 * Checks the entry point LScompCall with its init, command and term calls, the parsing of the
 * option text, and the output of messages. Most tests build a Session, clear the call log, run a
 * command and then compare the logged calls or the fields of the instance. The option text comes
 * from the Session's third argument or from the GLOBAL.OPTIONS.PLI parameter, and it takes effect
 * only when a command parses it. Clearing the log comes before the command, since the Session's
 * own init writes to the log too.
 */
#include "parser_fixture.h"

#include <cstring>

using namespace fixture;

namespace {

TEST(Entry, InitLoadsDataAndMapsClasses) {
  Session s({"X = 1;"});
  EXPECT_EQ(s.initResult(), 0);
  // The position of a word gives its bit, from the highest down: CODE is first and gets
  // 0x80000000, COMMENT is third and gets 0x20000000. The unknown X still uses up the second bit,
  // and the mask keeps the 29 bits below the three words.
  tessel::setParameter(s.scope(), "CLASSES", "CODE  X COMMENT");
  void *other = nullptr;
  // The Session made its instance before CLASSES was set, so a second init on the same document is
  // needed to read the list.
  ASSERT_EQ(LScompCall(s.handle(), LS_CALL_INIT, const_cast<void *>(s.scope()), "", &other), 0);
  auto &inst = *static_cast<LS_INSTANCE *>(other);
  EXPECT_EQ(inst.classCode, 0x80000000u);
  EXPECT_EQ(inst.classComment, 0x20000000u);
  EXPECT_EQ(inst.keepClassMask, 0x1FFFFFFFu);
  // A class that the list does not name has no bit.
  for (uint32_t c :
       {inst.classSpace, inst.classError, inst.classFlow, inst.classCommentOnly, inst.classProc,
        inst.classInclude, inst.classPercent, inst.classExtension, inst.classExec})
    EXPECT_EQ(c, 0u);
  EXPECT_EQ(inst.maxTokens, 500);
  EXPECT_EQ(inst.autoIndentOn + inst.syntaxAssistOn + inst.colouringOn, 3);
  EXPECT_EQ(LScompCall(s.handle(), LS_CALL_TERM, nullptr, "", &other), 0);
  // The term call also empties the caller's pointer.
  EXPECT_EQ(other, nullptr);
}

TEST(Entry, UnknownWordCallsNothing) {
  Session s({"X = 1;"});
  tessel::clearLog();
  EXPECT_EQ(s.command("FROBNICATE all"), 0);
  EXPECT_TRUE(tessel::callLog().empty());
}

TEST(Entry, CurrentFollowedBySemicolonIsCurrent) {
  Session s({"X = 1;"});
  tessel::clearLog();
  // The semicolon ends the command word. The query for the option text proves that CURRENT ran,
  // because an unknown word makes no call.
  EXPECT_EQ(s.command("CURRENT;", 1), 0);
  EXPECT_FALSE(logged("EditQueryParameter(GLOBAL.OPTIONS.PLI").empty());
}

TEST(Entry, InitChecksMenuItems) {
  Session s({"X = 1;"});
  tessel::clearLog();
  // The three numbers are the menu items for colouring, auto indent and syntax assist, in this
  // order; only the first one also sets the filters.
  s.command("INIT 11 12 13");
  std::vector<std::string> expected = {"EditCheckMenuItem(11, 1)", "EditSetFilters(1)",
                                       "EditCheckMenuItem(12, 1)", "EditCheckMenuItem(13, 1)"};
  std::vector<std::string> got;
  // rfind from position 0 can match only at the start, so this is a test for a prefix.
  for (const std::string &e : tessel::callLog())
    if (e.rfind("EditCheckMenuItem", 0) == 0 || e.rfind("EditSetFilters", 0) == 0)
      got.push_back(e);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(s.inst().colouringMenuId, 11);
  EXPECT_EQ(s.inst().autoIndentMenuId, 12);
  EXPECT_EQ(s.inst().syntaxAssistMenuId, 13);
}

TEST(Entry, OptionTogglesCallTheEditor) {
  Session s({"X = 1;"});
  s.command("INIT 11 12 13");
  tessel::setMenuResult(42);
  tessel::clearLog();
  // Turning colouring off also drops the filters and resets the styles, and the menu result of 42
  // comes back as the return value.
  EXPECT_EQ(s.command("TOKOPT"), 42);
  EXPECT_EQ(tessel::callLog(),
            (std::vector<std::string>{"EditCheckMenuItem(11, 0)", "EditSetFilters(0)",
                                      "EditSetStop(T2PPRS)", "EditResetStyles()"}));
  tessel::clearLog();
  EXPECT_EQ(s.command("TOKOPT"), 42);
  // The styles were reset before, so turning colouring on again ends with a scan of the whole
  // document.
  EXPECT_EQ(tessel::callLog().back(), "EditInvokeCommand(0, pprs, all)");
  tessel::clearLog();
  s.command("SYNAOPT");
  EXPECT_EQ(tessel::callLog(), (std::vector<std::string>{"EditCheckMenuItem(13, 0)",
                                                         "EditInvokeCommand(0, set, action.c-x)"}));
  tessel::clearLog();
  s.command("SYNAOPT");
  EXPECT_EQ(tessel::callLog().back(), "EditInvokeCommand(0, set, action.c-x proto p)");
  tessel::clearLog();
  s.command("AIOPT");
  EXPECT_EQ(tessel::callLog(),
            (std::vector<std::string>{"EditCheckMenuItem(12, 0)", "EditSetStop(T2PPRS)"}));
  EXPECT_EQ(s.inst().autoIndentOn, 0);
}

TEST(Entry, MissingDataFileGivesOneAndMessage20) {
  tessel::reset();
  EDIT_HANDLE *h = tessel::openDocument({"DO;"});
  void *instance = nullptr;
  // Init fails with 1 but still hands out an instance. It works with empty tables, so DO is no
  // keyword and ALL still returns 0, and it has to be ended by a term call like any other.
  EXPECT_EQ(LScompCall(h, LS_CALL_INIT, nullptr, "", &instance), 1);
  EXPECT_TRUE(messageReported(20));
  ASSERT_NE(instance, nullptr);
  auto &inst = *static_cast<LS_INSTANCE *>(instance);
  EXPECT_EQ(isKeyword(inst, "DO", KG_T0), 0);
  EXPECT_EQ(LScompCall(h, 4, nullptr, "ALL", &instance), 0);
  EXPECT_EQ(LScompCall(h, LS_CALL_TERM, nullptr, "", &instance), 0);
  tessel::reset();
}

// An option text and the message numbers it must give. In the table below message 36 follows the
// message with the reason, except for margins(2,72,10), which gives message 3 alone.
struct OptionCase {
  const char *options;
  std::vector<int> messages; // in order
};

class OptionMessages : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionMessages, ReportsTheseMessages) {
  Session s({"X = 1;"}, testVocabulary(), GetParam().options);
  tessel::clearLog();
  s.command("ALL");
  std::vector<int> got;
  // atoi stops at the comma or bracket behind the number, so "LoadMessage(36, 2)" gives 36.
  for (const std::string &e : logged("LoadMessage("))
    got.push_back(std::atoi(e.c_str() + std::strlen("LoadMessage(")));
  EXPECT_EQ(got, GetParam().messages) << GetParam().options;
}

// The cases sit on both sides of the limits: maxtokens takes 65535 but refuses 65536, 2 and 0. A
// third margin value of 10 lies between 2 and 72 and is reported, while 1 lies outside and passes.
// Twenty characters are too many for or, not and names, and so are seven extensions or an
// extension of four letters.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionMessages,
    ::testing::Values(
        OptionCase{"margins(2,72,10)", {3}}, OptionCase{"margins(2,72,1)", {}},
        OptionCase{"margins 2", {5, 36}}, OptionCase{"margins(2,72", {4, 36}},
        OptionCase{"maxtokens(65536)", {34, 36}}, OptionCase{"maxtokens(65535)", {}},
        OptionCase{"maxtokens(2)", {34, 36}}, OptionCase{"maxtokens(0)", {34, 36}},
        OptionCase{"maxtokens 5", {33, 36}}, OptionCase{"maxtokens(5", {35, 36}},
        OptionCase{"or(' ! ')", {}}, OptionCase{"or(abcdefghijklmnopqrst)", {13, 36}},
        OptionCase{"or(!", {12, 36}}, OptionCase{"or !", {14, 36}}, OptionCase{"not ^", {11, 36}},
        OptionCase{"not(abcdefghijklmnopqrst)", {10, 36}}, OptionCase{"not(^", {9, 36}},
        OptionCase{"names #", {8, 36}}, OptionCase{"names(abcdefghijklmnopqrst)", {7, 36}},
        OptionCase{"names(#", {6, 36}}, OptionCase{"langlvl kub", {24, 36}},
        OptionCase{"langlvl(kub os)", {26, 36}},
        OptionCase{"include(ext(a,b,c,d,e,f,g))", {29, 36}},
        OptionCase{"include(ext(abcd))", {30, 36}}, OptionCase{"include ext", {27, 36}},
        OptionCase{"include(ext pli)", {28, 36}}, OptionCase{"include(ext(pli", {31, 36}},
        OptionCase{"include(ext(pli)", {32, 36}}));

TEST(Options, ValuesAreStored) {
  // Option words may be in any case, and values may be parted by commas or blanks, with or without
  // quotes. Blanks inside the quotes are dropped, so ' ! ' leaves one character.
  Session s({"X = 1;"}, testVocabulary(),
            "MARGINS(2,72,1) Or(' ! ') names(# $,@) LangLvl(kub,os) "
            "include(ext(pli,'inc' cpy)) maxtokens(65535)");
  s.command("ALL");
  LS_INSTANCE &i = s.inst();
  EXPECT_EQ(i.leftMargin, 2);
  EXPECT_EQ(i.rightMargin, 72);
  EXPECT_EQ(i.ccColumn, 1);
  EXPECT_STREQ(i.orChars, "!");
  EXPECT_STREQ(i.nameChars, "#$@");
  // KUB is the highest bit and OS the third: 0x80000000 and 0x20000000 together.
  EXPECT_EQ(i.languageLevels, 0xA0000000u);
  EXPECT_STREQ(i.includeExts[0], "pli");
  EXPECT_STREQ(i.includeExts[1], "inc");
  EXPECT_STREQ(i.includeExts[2], "cpy");
  EXPECT_STREQ(i.includeExts[3], "");
  EXPECT_EQ(i.maxTokens, 65535);
}

TEST(Options, RefusedValuesKeepTheOldOnes) {
  Session s({"X = 1;"}, testVocabulary(), "maxtokens(40) or(!)");
  s.command("ALL");
  tessel::setParameter(nullptr, "GLOBAL.OPTIONS.PLI", "maxtokens(65536)");
  s.command("ALL");
  // A refused number leaves the field as it was, on either side of the range.
  EXPECT_EQ(s.inst().maxTokens, 40);
  tessel::setParameter(nullptr, "GLOBAL.OPTIONS.PLI", "maxtokens(2)");
  s.command("ALL");
  EXPECT_EQ(s.inst().maxTokens, 40);
  tessel::setParameter(nullptr, "GLOBAL.OPTIONS.PLI", "or(abcdefghijklmnopqrst)");
  s.command("ALL");
  EXPECT_STREQ(s.inst().orChars, "") << "a new parse empties the characters first";
}

// A word of 54 letters is the longest that fits. Only message 25 is looked for, so other messages
// about the made-up word do not matter.
TEST(Options, LanglvlWordOf55CharactersIsTooLong) {
  Session s({"X;"}, testVocabulary(), "langlvl(" + std::string(55, 'K') + ")");
  tessel::clearLog();
  s.command("ALL");
  EXPECT_TRUE(messageReported(25));
  Session t({"X;"}, testVocabulary(), "langlvl(" + std::string(54, 'K') + ")");
  tessel::clearLog();
  t.command("ALL");
  EXPECT_FALSE(messageReported(25));
}

TEST(Options, ParsedOnAllAndWhenChangedOnly) {
  Session s({"X = 1;"}, testVocabulary(), "margins(2,72)");
  s.command("CURRENT", 1);
  EXPECT_EQ(s.inst().leftMargin, 1) << "nothing parsed before the first ALL";
  s.command("ALL");
  EXPECT_EQ(s.inst().leftMargin, 2);
  // A planted value shows whether a parse took place: parsing the same text again would bring back
  // 2.
  s.inst().leftMargin = 5;
  s.command("CURRENT", 1);
  EXPECT_EQ(s.inst().leftMargin, 5) << "unchanged value: no parse";
  EXPECT_EQ(s.inst().fullScan, 0);
  tessel::setParameter(nullptr, "GLOBAL.OPTIONS.PLI", "margins(3,72)");
  s.command("CURRENT", 1);
  EXPECT_EQ(s.inst().leftMargin, 3);
  // A changed option text is parsed even for CURRENT, and it asks for a full scan.
  EXPECT_EQ(s.inst().fullScan, 1);
}

// The message shows the text behind the refused word, here from the "2" on. Sixty repeats of 13
// characters make 781 with the digit, which shows that long text is not cut.
TEST(Options, RefusedOptionShowsTheWholeRestOfTheText) {
  for (int repeats : {1, 60}) {
    std::string rest = "2";
    for (int k = 0; k < repeats; ++k)
      rest += " langlvl(kub)";
    Session s({"X = 1;"}, testVocabulary(), "margins " + rest);
    tessel::clearLog();
    s.command("ALL");
    EXPECT_EQ(logged("LoadMessage(36"), std::vector<std::string>{"LoadMessage(36, " + rest + ")"})
        << rest.size() << " characters";
  }
}

TEST(Messages, FailedLoadShowsTheInserts) {
  Session s({"X;"});
  tessel::setFailing("LoadMessage", true);
  tessel::clearLog();
  // With no message text to load, the inserts are shown one to a line in the order of the format,
  // between a heading and an end line.
  reportMessage(s.inst(), 45, "%d %d", 255, 7);
  EXPECT_EQ(tessel::messages(),
            (std::vector<std::string>{"", "******* Message inserts are:", "  255", "  7",
                                      "******* Message inserts end."}));
}

} // namespace
