// Monitored runs: the editor macro and batch file written for a run or for
// opening the project's shell, the response files of long or marked
// parameters, and the start of the editor through "Start Monitor".
#include "argdump.h"
#include "project_files.h"
#include "test_support.h"

#include <iph_file.hpp>
#include <iph_project.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>

#include <iphmsg.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A final line end adds no empty element, but empty lines in between are kept: "a\n\nb\n" gives
// "a", "" and "b". Empty text gives an empty vector.
std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    // Without a further line end, end is npos and the length is huge; substr limits it to the rest
    // of the text.
    out.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

// Temporary files go to a folder of the test; the editor is argdump.
struct MonitorFixture {
  // Declared first, so the folder exists before tmp is created in it and outlasts the project on
  // destruction.
  ProjectFixture fixture;
  IPHProject::Ptr project;
  std::string tmp, oldTmp;
  bool hadTmp;

  // The project's name, and its variables lib then INCLUDE.
  explicit MonitorFixture(const std::string &name = "Payroll") {
    tmp = fixture.dir + "/tmp";
    std::filesystem::create_directories(tmp);
    // The value is copied before setenv, which may invalidate the pointer. hadTmp tells an unset
    // TMP from an empty one, so the destructor can restore either.
    const char *old = std::getenv("TMP");
    hadTmp = old != nullptr;
    oldTmp = hadTmp ? old : "";
    ::setenv("TMP", tmp.c_str(), 1);
    auto sections = fixture.common();
    sections[0] = {"ProjectInfo", {{"name", name}, {"type", "proj.slx"}}};
    // The lower-case lib and the order matter: the batch files are expected to hold SET LIB first
    // and SET INCLUDE second.
    sections.push_back({"Environment", {{"var1", "lib=C:\\L"}, {"var2", "INCLUDE=C:\\I"}}});
    // The project file must be complete before find reads it.
    writeBytes(fixture.project, sectionKeyText(sections));
    project = IPHProject::find(fixture.project.c_str());
  }
  ~MonitorFixture() {
    if (hadTmp)
      ::setenv("TMP", oldTmp.c_str(), 1);
    else
      ::unsetenv("TMP");
  }
  // Adds a "Start Monitor" action that records the macro file it is given.
  std::unique_ptr<ArgDump> editor() {
    // The caller has to keep the returned object while it runs tools, since the action itself is
    // given only the program's path.
    auto dump = std::make_unique<ArgDump>(fixture.dir + "/bin", "EDIT.EXE");
    project->solution()->toolSet()->addFileTool(
        IPHFileTool("Start Monitor", "Start Monitor", dump->program().c_str(), 'M', IPHTool::window,
                    "", "", "Any", "", "%f", "", "", 0, "", 0));
    return dump;
  }
  std::vector<std::string> tmpFiles() const {
    std::vector<std::string> out;
    for (const auto &entry : std::filesystem::directory_iterator(tmp))
      out.push_back(entry.path().string());
    // directory_iterator has no fixed order. Sorted, a macro file comes before its batch file,
    // whose name is the same with ".bat" added.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The macro's commands are quoted strings, in which a quote is written twice; QQ is one such inner
// quote.
const std::string Q = "\"", QQ = "\"\"";

// Lines 1 to 14 for the project.
std::vector<std::string> header(const IPHProject::Ptr &project, const std::string &quotedName) {
  // The name must come with its quotes already doubled, because it is placed inside quoted
  // commands. The 14 lines returned put the first line specific to a run at index 14.
  const std::string n = IPHMessageText(56, quotedName.c_str()).str();
  const std::string p = project->projectFile().str();
  return {"/* */",
          Q + "godoc find " + n + Q,
          Q + "extract doclist into doclist" + Q,
          "name = ''",
          "if words(doclist) > 0 then",
          "    " + Q + "extract name into name" + Q,
          "if name \\= " + Q + n + Q + " then do",
          "    " + Q + "godoc noact name " + n + Q,
          "    " + Q + "doctype shl" + Q,
          "    " + Q + "set toolbar." + IPHMessageText(60).str() + " BITMAP ORXWBMP1_22 HELP " +
              QQ + IPHMessageText(59).str() + QQ + " start phprep " + QQ + p + QQ + Q,
          "    " + Q + "macro shl.tsm" + Q,
          "    " + Q + "project " + p + Q,
          "    " + Q + "godoc find " + n + Q,
          "end"};
}

std::string batchOf(const std::string &macro) { return macro + ".bat"; }

TEST(MonitoredRun, MacroAndBatchFileOfARun) {
  // The quote in the name shows the doubling: Pay"roll has to appear as Pay""roll in the header.
  MonitorFixture f("Pay\"roll");
  // Registered before the run, which finds its editor by the action name "Start Monitor".
  const auto edit = f.editor();
  runMonitoredTool("Compile", "C:\\BIN\\COMP.EXE", "-q \"x\".pli", "D:\\WORK\\SRC", f.project, "");
  const auto args = edit->arguments();
  ASSERT_EQ(args.size(), 2u);
  const std::string m = args[1], b = batchOf(m);
  EXPECT_EQ(std::filesystem::path(m).parent_path(), std::filesystem::path(f.tmp));
  const std::string p = f.project->projectFile().str();
  // The directory is split into the drive D: and the path \WORK\SRC. The batch file is called and
  // deleted before the program starts, the quotes of the parameters are doubled, and the macro
  // deletes itself last.
  std::vector<std::string> expected = header(f.project, "Pay\"\"roll");
  for (const std::string &line :
       {Q + "cmd e D:" + Q, Q + "cmd e cd \\WORK\\SRC" + Q, Q + "drive D" + Q,
        Q + "directory \\WORK\\SRC" + Q, Q + "cmd e " + b + Q, Q + "cmd e del " + b + Q,
        Q + "cmd e " + QQ + "C:\\BIN\\COMP.EXE" + QQ + " -q " + QQ + "x" + QQ + ".pli" + Q,
        Q + "cmd e start phprep " + QQ + p + QQ + " /CM REFRESH" + Q,
        Q + "cmd e del " + m + Q})
    expected.push_back(line);
  EXPECT_EQ(lines(readBytes(m)), expected);
  // lines() gives the same result with or without a final line end, so that is checked here.
  EXPECT_EQ(readBytes(m).back(), '\n');
  EXPECT_EQ(lines(readBytes(b)),
            (std::vector<std::string>{"SET LIB=C:\\L", "SET INCLUDE=C:\\I", "SET IPH.PROJECT=" + p,
                                      "SET IPH.MONITORED=YES", "SET IPH.ACTION=Compile"}));
}

TEST(MonitoredRun, OpenMonitorIndentsTheDirectoryAndNamesNoAction) {
  MonitorFixture f;
  // Without "Start Monitor" nothing starts and both files stay.
  openMonitor("E:\\P", f.project);
  const auto files = f.tmpFiles();
  ASSERT_EQ(files.size(), 2u);
  // The order comes from the sorting in tmpFiles: the macro first, then the batch file.
  const std::string b = files[1], m = files[0];
  ASSERT_EQ(b, batchOf(m));
  // Here the four directory lines are indented, and after "address cmd" the macro is deleted
  // without the "cmd e" prefix used in a run.
  std::vector<std::string> expected = header(f.project, "Payroll");
  for (const std::string &line :
       {"    " + Q + "cmd e E:" + Q, "    " + Q + "cmd e cd \\P" + Q, "    " + Q + "drive E" + Q,
        "    " + Q + "directory \\P" + Q, Q + "cmd e " + b + Q, Q + "cmd e del " + b + Q,
        std::string("address cmd"), Q + "del " + m + Q})
    expected.push_back(line);
  EXPECT_EQ(lines(readBytes(m)), expected);
  EXPECT_EQ(lines(readBytes(b)),
            (std::vector<std::string>{"SET LIB=C:\\L", "SET INCLUDE=C:\\I",
                                      "SET IPH.PROJECT=" + f.project->projectFile().str(),
                                      "SET IPH.MONITORED=YES"}));
}

TEST(MonitoredRun, ResponseFilesForLongOrMarkedParameters) {
  MonitorFixture f;
  IPHFileTool tool("Run", "Run", "x", 'R', IPHTool::monitored, "", "", "Any", "", "", "", "", 0, "",
                   0);
  IString program("C:\\A\\B.EXE");
  // Together with these ten characters the first two cases come to 250 and 110; the first needs a
  // response file, the second does not.
  ASSERT_EQ(program.length(), 10u);
  struct Case {
    std::string parameters, before, file, after; // file empty: no response file
  };
  const std::string long240(240, 'p'), short100(100, 'q');
  // Kept as a string of its own: in one literal, a following "a" would be read as a further hex
  // digit of \x02.
  const std::string marker("\xFF\x02");
  // An unmarked long text moves to the file as a whole and leaves "@" plus the file name. Marked
  // text is replaced by the bare name: between two markers only the middle moves, after a single
  // marker everything to the end.
  for (const Case &c :
       {Case{long240, "@", long240, ""}, Case{short100, "", "", ""},
        Case{"-opt " + marker + "a b c" + marker + " -end", "-opt ", "a b c", " -end"},
        Case{"x" + marker + "tail", "x", "tail", ""}}) {
    IString parameters(c.parameters), file;
    // Changes its arguments: parameters becomes the shortened command line and file gets the name
    // of the response file, or stays empty.
    tool.responseFile(parameters, file, program);
    if (c.file.empty()) {
      EXPECT_TRUE(file.isEmpty());
      EXPECT_EQ(parameters.str(), c.parameters);
      continue;
    }
    EXPECT_EQ(std::filesystem::path(file.str()).parent_path(), std::filesystem::path(f.tmp));
    EXPECT_EQ(parameters.str(), c.before + file.str() + c.after);
    EXPECT_EQ(readBytes(file.str()), c.file); // exactly, no line end added
  }
}

// A monitored "Start Monitor" would start itself through new macros for
// ever: it is not run.
TEST(MonitoredRun, AMonitoredStartMonitorIsNotRun) {
  MonitorFixture f;
  const ArgDump edit(f.fixture.dir + "/bin", "EDIT.EXE");
  f.project->solution()->toolSet()->addFileTool(
      IPHFileTool("Start Monitor", "Start Monitor", edit.program().c_str(), 'M', IPHTool::monitored,
                  "", "", "Any", "", "%f", "", "", 0, "", 0));
  openMonitor("E:\\P", f.project);
  // The macro and batch file are still written; only the start of the editor is left out.
  EXPECT_EQ(f.tmpFiles().size(), 2u);
  // The dump path is still the pipe, which shows that the editor did not run.
  EXPECT_TRUE(std::filesystem::is_fifo(edit.program() + ".dump"));
}

// Files that cannot be written are reported with their names.
TEST(MonitoredRun, UnwritableFilesAreReported) {
  MonitorFixture f;
  // TMP now names a folder that does not exist, set only after the fixture has loaded its project.
  // The destructor restores the earlier value.
  const std::string missing = f.tmp + "/missing";
  ::setenv("TMP", missing.c_str(), 1);
  const std::string run = exceptionText([&] { openMonitor("E:\\P", f.project); });
  // The name of the temporary file is not known beforehand, so "@" stands in for it and only the
  // text before it is compared.
  const std::string macro = "IPHWriteError: " + IPHMessageText(16403, "@").str();
  const size_t at = macro.find('@');
  ASSERT_EQ(run.substr(0, at), macro.substr(0, at)) << run;
  EXPECT_NE(run.find(missing + "/"), std::string::npos) << run;
  EXPECT_EQ(run.find(".bat"), std::string::npos) << run; // the macro is named, not the batch

  IPHFileTool tool("Run", "Run", "x", 'R', IPHTool::monitored, "", "", "Any", "", "", "", "", 0, "",
                   0);
  // The literal is split because "b" is a hex digit and would otherwise become part of the escape
  // \x02.
  IString parameters("a\xFF\x02"
                     "b"),
      file, program("P.EXE");
  const std::string response = exceptionText([&] { tool.responseFile(parameters, file, program); });
  // file holds the chosen name even though writing failed, and the expected message is built from
  // it.
  EXPECT_EQ(response, "IPHError: " + IPHMessageText(16430, file.data()).str());
  EXPECT_EQ(file.str().rfind(missing + "/", 0), 0u) << file.str();
}

// Through the action: the program is not started, the editor gets a macro
// that runs it, and a long command line goes through a response file.
TEST(MonitoredRun, AMonitoredActionHandsItsRunToTheEditor) {
  MonitorFixture f;
  const auto edit = f.editor();
  const std::string home = f.fixture.dir + "/Mixed/Src";
  const ArgDump tool(f.fixture.dir + "/bin", "TOOL.EXE");
  const std::string file = home + "/prog.cbl";
  writeBytes(file, "x");
  // The 240 characters force a response file, which also shows that %f is replaced before the text
  // is written to it.
  const std::string longParm = "-x %f " + std::string(240, 'y');
  IPHFileTool action("Comp", "Comp", tool.program().c_str(), 'C', IPHTool::monitored, "", "", "Any",
                     "", longParm.c_str(), "", "", 0, "", 0);
  // The action is given another directory to run in; the directory of the calling process must not
  // change.
  const auto before = std::filesystem::current_path();
  action.run(f.project, IPHFile(file.c_str(), *f.project->solution()), home.c_str());
  EXPECT_EQ(std::filesystem::current_path(), before);
  const auto args = edit->arguments();
  ASSERT_EQ(args.size(), 2u);
  const auto macro = lines(readBytes(args[1]));
  // The 14 header lines, the nine of a run and one more that deletes the response file. The
  // program line is at 14 + 6 = 20, that deletion at 22 and the macro's own at 23.
  ASSERT_EQ(macro.size(), 24u);
  const std::string prefix = Q + "cmd e " + QQ + tool.program() + QQ + " @";
  ASSERT_EQ(macro[20].rfind(prefix, 0), 0u) << macro[20];
  // Cuts off the prefix and the closing quote, which leaves the name of the response file.
  const std::string response =
      macro[20].substr(prefix.size(), macro[20].size() - prefix.size() - 1);
  EXPECT_EQ(macro[22], Q + "cmd e del " + response + Q);
  EXPECT_EQ(readBytes(response), "-x " + file + " " + std::string(240, 'y'));
  EXPECT_EQ(macro[14], Q + "cmd e " + home.substr(0, 2) + Q);
  EXPECT_EQ(lines(readBytes(batchOf(args[1]))).back(), "SET IPH.ACTION=Comp");
  // The program itself never ran: its dump is still the empty pipe.
  EXPECT_TRUE(std::filesystem::is_fifo(tool.program() + ".dump"));
}

} // namespace
