#include "parser_fixture.h"

using namespace fixture;

namespace {

// DO indents by 3; END has no value.
DataFile indentVocabulary(const std::string &doIndent = "3") {
  DataFile d = testVocabulary();
  // The fields are name, help topic, group, indent, second value and level; a star leaves a field
  // without a value.
  d.line("DOX * FLO " + doIndent + " 0 KUB\n");
  return d;
}

TEST(AutoIndent, NewEmptyLineAfterDo) {
  Session s({"   DOX;", ""}, indentVocabulary());
  tessel::setLineStyles(s.line(1), "___FFFS");
  tessel::clearLog();
  EXPECT_EQ(s.command("AINEW", 2), 0);
  EXPECT_EQ(logged("EditInvokeCommand"),
            std::vector<std::string>{"EditInvokeCommand(0, TRIGGER, )"});
  // Three blanks and an indent of 3 make six, so the cursor goes to column 7; the empty line
  // itself gets no text.
  EXPECT_EQ(tessel::cursor(s.handle()), (std::pair<int, int>{2, 7}));
  EXPECT_EQ(tessel::lineText(s.line(2)), "");
  EXPECT_TRUE(logged("EditSetText").empty());
}

TEST(AutoIndent, NoIndentValueFollowsTheBlanks) {
  Session s({"     DOX;", "", ""}, indentVocabulary("*"));
  tessel::setLineStyles(s.line(1), "_____FFFS");
  s.command("AINEW", 3);
  EXPECT_EQ(tessel::cursor(s.handle()), (std::pair<int, int>{3, 6}));
}

TEST(AutoIndent, NewLineWithTextIsShifted) {
  Session s({"   DOX;", "X = 1;"}, indentVocabulary());
  tessel::setLineStyles(s.line(1), "___FFFS");
  tessel::setLineStyles(s.line(2), "A_S_NS");
  s.command("AINEW", 2);
  EXPECT_EQ(tessel::lineText(s.line(2)), "      X = 1;");
  // The inserted columns get exclamation marks and the old letters move right together with their
  // text.
  EXPECT_EQ(s.styles(2), "!!!!!!A_S_NS");
  EXPECT_EQ(tessel::cursor(s.handle()), (std::pair<int, int>{2, 7}));
}

TEST(AutoIndent, TextLimitCapsIndentationPlusText) {
  Session s({"   DOX;", "X = 1;"}, indentVocabulary());
  tessel::setLineStyles(s.line(1), "___FFFS");
  // The text takes 6 of the 10 columns, so only 4 of the 6 wanted blanks are put in.
  tessel::setParameter(nullptr, "TEXTLIMIT", "10");
  s.command("AINEW", 2);
  EXPECT_EQ(tessel::lineText(s.line(2)), "    X = 1;");
}

TEST(AutoIndent, ColouringOffUsesTheBlanks) {
  Session s({"  A = 1;", "   ", ""}, indentVocabulary());
  s.command("TOKOPT");
  tessel::clearLog();
  s.command("AINEW", 3);
  EXPECT_TRUE(logged("EditInvokeCommand").empty());
  EXPECT_EQ(tessel::cursor(s.handle()), (std::pair<int, int>{3, 3}));
}

TEST(AutoIndent, ExistingLinePutsTheCursorOnTheNext) {
  Session s({"    A = 1;", "   ", "B = 2;"}, indentVocabulary());
  EXPECT_EQ(s.command("AIEXIST", 2), 0);
  EXPECT_EQ(tessel::cursor(s.handle()), (std::pair<int, int>{3, 5}));
}

TEST(AutoIndent, OffOnlyReleasesTheLine) {
  Session s({"   DOX;", ""}, indentVocabulary());
  s.command("AIOPT");
  tessel::setViewFlags(s.handle(), EDIT_VIEW_LEXDROP);
  for (const char *cmd : {"AINEW", "AIEXIST"}) {
    tessel::clearLog();
    EXPECT_EQ(s.command(cmd, 2), 0);
    EXPECT_EQ(tessel::callLog(), std::vector<std::string>{"lexdrop(2)"}) << cmd;
  }
}

TEST(AutoIndent, FailedTextQueryGivesOne) {
  Session s({"   DOX;", ""}, indentVocabulary());
  tessel::setFailing("EditQueryText", true);
  EXPECT_EQ(s.command("AINEW", 2), 1);
  EXPECT_EQ(s.command("AIEXIST", 2), 1);
}

} // namespace
