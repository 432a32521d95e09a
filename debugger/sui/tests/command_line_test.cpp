/*
 * Feeds argument lists to a new control object and checks which fields they fill, which message
 * boxes appear and whether the program is asked to end. The main table pairs each argument list
 * with getters and the text each must return, so fields of different types share one comparison.
 * Further tests cover refused options, length limits, absolute paths, the program's base name and
 * the usage text. Message boxes and the request to end outlive a control object, so tests that use
 * several objects clear or check them between rows.
 */
#include "control/command_line.hpp"
#include "control/language.hpp"
#include "sui_fixture.hpp"

#include <idll.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

using Field = std::function<std::string(const ControlObjectWindow &)>;

// One expected field: the name serves the failure message, the getter reads the object, and
// numbers are compared as decimal text.
struct Expect {
  const char *name;
  Field field;
  std::string value;
};

struct Row {
  std::vector<std::string> args;
  std::vector<Expect> expects;
};

// Turns a pointer to a string member into a getter, so that a table row can name the member
// directly.
Field text(std::string ControlObjectWindow::*member) {
  return [member](const ControlObjectWindow &c) { return c.*member; };
}
// The same for an int member, converted to text: a field holding 1 compares equal to "1".
Field number(int ControlObjectWindow::*member) {
  return [member](const ControlObjectWindow &c) { return std::to_string(c.*member); };
}
// The connection values sit in a nested record, which a pointer to a member of the control object
// cannot reach, so these getters are written out.
Field host = [](const ControlObjectWindow &c) { return c.connection.host; };
Field port = [](const ControlObjectWindow &c) { return c.connection.port; };
Field remote = [](const ControlObjectWindow &c) { return std::to_string(c.connection.remote); };
Field mode = [](const ControlObjectWindow &c) { return c.connection.connectMode; };
Field engine = [](const ControlObjectWindow &c) { return c.connection.engine; };

const Field program = text(&ControlObjectWindow::debuggeeProgram);
const Field parameters = text(&ControlObjectWindow::debuggeeParameters);
const Field line = text(&ControlObjectWindow::commandLineText);

class CommandLine : public ControlTest {};

TEST_F(CommandLine, OptionsLandInTheControlObjectsFields) {
  // Option values are expected in lower case (MyHost gives "myhost"), while the rebuilt line keeps
  // the case as typed. Each rebuilt argument is followed by a blank, and one containing a blank is
  // quoted: a and b c give "a \"b c\" ". A quote inside an argument gets a backslash, and a
  // backslash before it is doubled. The -z option fills its two fields only when a semicolon
  // splits the value: 1234;5 gives 1234 and 5, plain 1234 leaves both empty.
  const std::vector<Row> rows = {
      {{"-qhost=MyHost", "-qport=8001", "prog.exe", "a", "b c"},
       {{"host", host, "myhost"},
        {"port", port, "8001"},
        {"remote", remote, "1"},
        {"program", program, "prog.exe"},
        {"parameters", parameters, "a \"b c\" "},
        {"line", line, " -qhost=MyHost -qport=8001 prog.exe a \"b c\" "}}},
      {{"-A", "42"}, {{"attach", text(&ControlObjectWindow::attachProcessId), "42"}}},
      {{"-qtitle=Session"}, {{"title", text(&ControlObjectWindow::sessionTitle), "session"}}},
      {{"--", "-x.exe", "p"},
       {{"program", program, "-x.exe"},
        {"line", line, " -- p "},
        {"parameters", parameters, "p "}}},
      {{"-mjx", "-p"},
       {{"mode", number(&ControlObjectWindow::startupMode), "0"},
        {"restore", number(&ControlObjectWindow::restoreProfileOption), "1"}}},
      {{"-mT", "-p-"},
       {{"mode", number(&ControlObjectWindow::startupMode), "1"},
        {"restore", number(&ControlObjectWindow::restoreProfileOption), "0"}}},
      {{"prog", "say \"hi\""}, {{"parameters", parameters, "\"say \\\"hi\\\"\" "}}},
      // A trailing backslash before the closing quote is doubled, so the
      // engine's splitter does not take the quote for part of the text.
      {{"prog", "C:\\my dir\\", "x"}, {{"parameters", parameters, "\"C:\\my dir\\\\\" x "}}},
      {{"prog", "a\\\"b"}, {{"parameters", parameters, "a\\\\\\\"b "}}},
      {{"-z1234"},
       {{"pid", text(&ControlObjectWindow::autoAttachProcessId), ""},
        {"value", text(&ControlObjectWindow::autoAttachValue), ""}}},
      {{"-z1234;5"},
       {{"pid", text(&ControlObjectWindow::autoAttachProcessId), "1234"},
        {"value", text(&ControlObjectWindow::autoAttachValue), "5"}}},
      {{"-cA;B"}, {{"children", text(&ControlObjectWindow::childProgramsOption), "a b"}}},
      {{"-qconn=wait"}, {{"mode", mode, "wait"}, {"remote", remote, "1"}}},
      {{"-qconnect=initiate"}, {{"mode", mode, "initiate"}, {"remote", remote, "1"}}},
      {{"-qhost"}, {{"host", host, "uninitialized"}, {"remote", remote, "0"}}},
      {{"-s", "-spgm", "-i", "-r", "-qprompt", "-qselfcheck", "-jJob1"},
       {{"run", number(&ControlObjectWindow::runAtStart), "1"},
        {"spgm", number(&ControlObjectWindow::spgmOption), "1"},
        {"stop", number(&ControlObjectWindow::initialStopOption), "1"},
        {"remote", remote, "1"},
        {"prompt", number(&ControlObjectWindow::promptOption), "1"},
        {"selfcheck", number(&ControlObjectWindow::selfCheck), "1"},
        {"job", text(&ControlObjectWindow::jobOption), "job1"}}},
      {{"-a"}, {{"attach", text(&ControlObjectWindow::attachProcessId), ""}}},
      {{"-qengi=vmq"}, {{"engine", engine, "vmq"}}},
      {{}, {{"program", program, ""}, {"line", line, ""}}},
  };
  for (const Row &row : rows) {
    ControlObjectWindow &c = make(row.args);
    for (const Expect &e : row.expects)
      EXPECT_EQ(e.field(c), e.value) << e.name << " for " << ::testing::PrintToString(row.args);
    // No row may raise the usage box, not even -qhost without a value, which leaves the host at
    // its default.
    EXPECT_EQ(OrxMessageBoxCount(), 0u) << ::testing::PrintToString(row.args);
    EXPECT_FALSE(programEndRequested());
    control_.reset();
  }
}

TEST_F(CommandLine, TheDumpOptionsReachTheToolkitBeforeTheDumpFileOpens) {
  // The value D arrives as "d", and -qnosu arrives as an empty name. The log must hold these two
  // calls and then the opening of the dump file, with nothing before or between.
  make({"-qsuid=D", "-qnosu"});
  const auto calls = tkfake::calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "suiCommandLine(name=\"d\")");
  EXPECT_EQ(calls[1], "suiCommandLine(name=\"\")");
  EXPECT_EQ(calls[2], "suiOpenDumpFile()");
}

TEST_F(CommandLine, UnknownOptionsShowTheUsageMessageAndParsingGoesOn) {
  const std::vector<std::vector<std::string>> rows = {
      {"-qselfcheck=1", "-i"},
      {"-x", "-i", "prog"},
      {"-qfoo", "-i"},
      {"/1", "-i"},
      // Longer than the connection record's fields: refused, never cut.
      {"-qhost=" + std::string(80, 'h'), "-i"},
      {"-qport=" + std::string(80, '1'), "-i"},
      {"-qengi=" + std::string(10, 'e'), "-i"},
  };
  // The faulty option comes first in each row and -i follows, so a set initialStopOption proves
  // that parsing did not stop at the fault.
  for (const auto &args : rows) {
    // The recorded boxes and the request to end would otherwise carry over from the row before.
    OrxResetMessageBoxes();
    forgetProgramEnd();
    ControlObjectWindow &c = make(args);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u) << args[0];
    EXPECT_EQ(shown[0].text, "dbgui" + resourceText(TEXT_USAGE_FIRST)) << "names the program";
    EXPECT_EQ(shown[0].owner, nullptr) << "over the desktop";
    EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(c.initialStopOption, 1) << "parsing goes on after " << args[0];
    // An overlong value is dropped whole, so the field still holds its default and not the first
    // part of the text.
    EXPECT_EQ(c.connection.host, "uninitialized");
    EXPECT_EQ(c.connection.port, "uninitialized");
    EXPECT_EQ(c.connection.engine, "uninitialized");
    EXPECT_TRUE(programEndRequested());
    EXPECT_EQ(programEndCode(), kFailureExitCode);
    control_.reset();
    drain();
  }
}

// Options may begin with "/": an absolute path is an option unless it names
// an existing file.
TEST_F(CommandLine, AnAbsolutePathOfAnExistingFileIsTheProgram) {
  // ORX_TEST_TMPDIR must be set for this test, since a string cannot be built from the null that
  // getenv returns otherwise.
  const std::string file = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/prog";
  std::ofstream(file) << "x";
  ControlObjectWindow &c = make({"-i", file, "/x", "a b"});
  EXPECT_EQ(c.debuggeeProgram, file);
  // After the program has been found, /x is a parameter even though it begins like an option.
  EXPECT_EQ(c.debuggeeParameters, "/x \"a b\" ");
  EXPECT_EQ(c.initialStopOption, 1);
  EXPECT_EQ(OrxMessageBoxCount(), 0u);
  EXPECT_FALSE(programEndRequested());
  control_.reset();
  drain();
  // A folder is no program: its path stays an option, refused.
  ControlObjectWindow &folder = make({std::getenv("ORX_TEST_TMPDIR")});
  EXPECT_TRUE(programEndRequested());
  EXPECT_TRUE(folder.debuggeeProgram.empty());
  std::remove(file.c_str());
}

TEST_F(CommandLine, TheLongestTextsThatFitAreKept) {
  // One character less than the lengths refused above: 79 for the host, where 80 fails, and 9 for
  // the engine, where 10 fails.
  ControlObjectWindow &c =
      make({"-qhost=" + std::string(79, 'h'), "-qengi=" + std::string(9, 'e')});
  EXPECT_EQ(c.connection.host, std::string(79, 'h'));
  EXPECT_EQ(c.connection.engine, std::string(9, 'e'));
  EXPECT_EQ(OrxMessageBoxCount(), 0u);
}

TEST_F(CommandLine, ProgramBaseName) {
  // Both kinds of slash end a folder part, and only the last extension goes: a.b.c gives a.b.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"C:\\dir\\sub\\dbgui.exe", "dbgui"},
      {"/opt/x/bin/dbgui", "dbgui"},
      {"a.b.c", "a.b"},
      {"dbgui", "dbgui"}};
  for (const auto &[argument, base] : rows)
    EXPECT_EQ(programBaseNameOf(argument), base) << argument;
  EXPECT_EQ(make({}).programBaseName, "dbgui");
}

TEST_F(CommandLine, UsageLinesFollowTheResourceTexts) {
  IDynamicLinkLibrary texts("SuiTestRes");
  // usageText gets its lines through a function, so the test can supply them from a resource
  // library without making a control object.
  const std::string usage = usageText("dbgui", [&texts](int number) {
    return std::string(texts.loadString(static_cast<unsigned long>(number)));
  });
  EXPECT_EQ(usage, "dbgui usage\n\nOptions:\n  /p+ p-plus\n  /p- p-minus\n  /a a-text\n"
                   "  /c c-text\n  /i i-text\n  /j j-text\n  /m m-text\n  /s s-text\n"
                   "  /z z-text");
}

TEST_F(CommandLine, HelpShowsTheUsageAndEndsTheProgramWithoutFailure) {
  make({"-h"});
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  // Only the start of the text is compared here; the complete layout is checked on usageText
  // above.
  EXPECT_EQ(std::string(shown[0].text).rfind("dbgui" + resourceText(TEXT_USAGE_FIRST), 0), 0u);
  EXPECT_TRUE(programEndRequested());
  // Asking for help ends the program with 0, where a refused option ends it with kFailureExitCode.
  EXPECT_EQ(programEndCode(), 0);
}

} // namespace
