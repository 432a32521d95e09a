// One run of the engine: its four ends, the completion event, the stop
// request, the records file and the script through the REXX interpreter.
#include "iph_output.hpp"
#include "orlop_library_fake.h"

#include <iphsem.hpp>

#include <iexcept.hpp>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using orlop_test::FillScope;
using orlop_test::Library;
using orlop_test::Selection;
using orlop_test::WorkFolder;

// A run in a folder of its own, with the process record set up as the front
// end's global set-up leaves it.
struct RunScope : FillScope, WorkFolder {
  RunScope() : WorkFolder("orlop_run") {
    dezoviruSetName(dezoviruGlobal.recordExtension, ".$mm");
    dezoviruGlobal.nameNumber = 0;
    dezoviruGlobal.output = &writer;
    dezoviruGlobal.idleEvent = &event;
    dezoviruGlobal.preferences.showResults = 0;
    writer.saved = 1;
  }
  ~RunScope() {
    dezoviruGlobal.output = nullptr;
    dezoviruGlobal.idleEvent = nullptr;
  }
  int run(Selection &s, const std::vector<std::string> &projectFiles) {
    orlop.pActionsList = s.head();
    orlop.pFilesList = files(projectFiles);
    event.reset(&posts);
    return orlop.orlopMain();
  }
  std::vector<std::string> leftOver() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename() != "TEST.CMD")
        names.push_back(entry.path().filename().string());
    return names;
  }
  std::string script(const std::string &body) {
    const std::string name = folder + "/TEST.CMD";
    std::ofstream(name) << body;
    scriptName = name;
    frontEnd.setScript(scriptName.data());
    return name;
  }
  IPHOutput writer;
  IPHUtilEventSem event{0, nullptr, 0, 1};
  IPH_ULONG posts = 0;
  std::string scriptName;
};

// Copies the records, less one trailing NUL of each argument, into the
// makefile output; says two lines; traces.
const char *copyScript = "/* */\n"
                         "trace results\n"
                         "parse value arg(1) with rec '00'x\n"
                         "parse value arg(2) with mf '00'x\n"
                         "say 'arguments' arg()\n"
                         "say 'records' rec\n"
                         "do while lines(rec) > 0\n"
                         "  call lineout mf, 'REC' linein(rec)\n"
                         "end\n"
                         "call lineout mf\n"
                         "call lineout rec\n"
                         "return 0\n";

TEST(OrlopRun, SuccessEndWritesRecordsRunsTheScriptAndCleansUp) {
  RunScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  s.entry(0)->pAction->pszCommand = const_cast<char *>("cc");
  scope.script(copyScript);
  dezoviruGlobal.stopRequested = 0;
  ASSERT_EQ(scope.run(s, {"c:\\work\\a.c"}), 0) << scope.frontEnd.recordReports.size();
  EXPECT_EQ(scope.event.isPosted(), 1);
  EXPECT_EQ(dezoviruGlobal.stopRequested, 0u);
  EXPECT_EQ(scope.frontEnd.isMakefileMade(), 1);
  EXPECT_EQ(scope.writer.saved, 0);
  EXPECT_STREQ(dezoviruGlobal.scriptRecordName, "");
  EXPECT_TRUE(scope.leftOver().empty()) << scope.leftOver().front();
  // The script saw two arguments and its SAY lines went to status line 2.
  const auto &status = scope.frontEnd.status;
  EXPECT_NE(std::find(status.begin(), status.end(), "2:arguments 2"), status.end());
  EXPECT_NE(std::find(status.begin(), status.end(), "2:records ZZ00.$mm"), status.end());
  EXPECT_EQ(status.back(), "2:");
  EXPECT_EQ(*(status.end() - 2), "1:#11034");
  const std::string makefile = scope.writer.makefileText.str();
  EXPECT_EQ(makefile.rfind("# makefile\n# Made at ", 0), 0u) << makefile;
  EXPECT_NE(makefile.find("#  Compile\nREC :TARGET.SUFFIXES\n"), std::string::npos) << makefile;
  EXPECT_NE(makefile.find("REC :ACTION.Compile\nREC :COMMAND.\nREC cc -c\n"), std::string::npos)
      << makefile;
  EXPECT_EQ(scope.frontEnd.runningCalls, std::vector<int32_t>{0});
}

TEST(OrlopRun, ThreeArgumentsWithTheDependencyFileAndASecondRun) {
  RunScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  scope.script("/* */\nsay 'arguments' arg()\n"
               "parse value arg(3) with md '00'x\n"
               "call lineout md, 'a.o: a.h'\ncall lineout md\nreturn 0\n");
  scope.frontEnd.setGenDepFile(IPHOptionOn);
  dezoviruSetName(dezoviruGlobal.dependencyFileName, "makefile.DEP");
  ASSERT_EQ(scope.run(s, {"c:\\work\\a.c"}), 0);
  ASSERT_EQ(scope.run(s, {"c:\\work\\a.c"}), 0); // the interpreter is loaded again
  const auto &status = scope.frontEnd.status;
  EXPECT_EQ(std::count(status.begin(), status.end(), "2:arguments 3"), 2);
  EXPECT_EQ(scope.writer.dependencyText.str(), "a.o: a.h\n");
  EXPECT_TRUE(scope.leftOver().empty());
}

TEST(OrlopRun, FailingScriptLeavesNoRecordsFile) {
  RunScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  scope.script("/* */\nsay 'x' +\n"); // a syntax error
  EXPECT_EQ(scope.run(s, {"c:\\work\\a.c"}), 17400);
  EXPECT_EQ(scope.frontEnd.reports.size(), 1u);
  EXPECT_EQ(scope.frontEnd.reports[0].rfind("17400|", 0), 0u);
  EXPECT_EQ(scope.event.isPosted(), 1);
  EXPECT_EQ(scope.frontEnd.isMakefileMade(), 0);
  EXPECT_TRUE(scope.leftOver().empty()) << scope.leftOver().front();
}

TEST(OrlopRun, FreeNamesOfTheTemporaryFiles) {
  RunScope scope;
  IPHOutput writer;
  std::ofstream("ZZ00.$mm") << "x";
  std::ofstream("ZZ01.$mm") << "x";
  EXPECT_EQ(writer.determineGoodFileName("ZZ0", ".$mm").str(), "ZZ02.$mm");
  for (int i = 2; i <= 9; ++i)
    std::ofstream("ZZ0" + std::to_string(i) + ".$mm") << "x";
  EXPECT_EQ(writer.determineGoodFileName("ZZ0", ".$mm").str(), "");
  EXPECT_EQ(writer.determineGoodFileName("ZZ0", nullptr).str(), "ZZ00");
}

struct ConnectionCase {
  std::vector<std::array<const char *, 3>> actions;
  const char *report; // ulRC|insert1|insert2|insert3
};

TEST(OrlopRun, UnconnectedActionsTable) {
  const ConnectionCase cases[] = {
      {{{"Compile", "c;", "o;"}, {"Other", "x;", "y;"}}, "17402|Other||Compile"},
      {{{"Compile", "c;", "o;"}, {"Other", "x;", "y;"}, {"Third", "p;", "q;"}},
       "17402|Compile||Other, Third"},
      {{{"Compile", "c;", "o;"}, {"Link", "o;", "exe;"}, {"Other", "x;", "y;"}},
       "17402|Other||Compile, Link"},
  };
  for (const ConnectionCase &c : cases) {
    RunScope scope;
    Selection s;
    for (const auto &[title, sources, targets] : c.actions)
      s.add(title, sources, targets);
    EXPECT_EQ(scope.run(s, {}), 17402);
    EXPECT_EQ(scope.frontEnd.recordReports, std::vector<std::string>{c.report});
    EXPECT_EQ(scope.event.isPosted(), 1);
    EXPECT_EQ(scope.frontEnd.status.back(), "2: ");
  }
}

TEST(OrlopRun, RefusedLoopReportsNothingMore) {
  RunScope scope;
  Selection s;
  s.add("A", "f2;", "f1;");
  s.add("B", "f1;", "f2;");
  scope.frontEnd.answers = {0};
  EXPECT_EQ(scope.run(s, {}), 17391);
  EXPECT_EQ(scope.frontEnd.recordReports, std::vector<std::string>{"0|||"});
}

IPH_ULONG stopWhileAnswering(const char *p, const char *f, const char *a, TOOL_INFO *t,
                             IPH_ULONG os, void **o, IPH_ULONG cs, char **c, IPH_ULONG ss,
                             char **sp, LIST_OF_SOURCE *src, LIST_OF_TARGET **tl,
                             LIST_OF_DEPEND **dl) {
  dezoviruGlobal.stopRequested = 1;
  return Library::queryTarget(p, f, a, t, os, o, cs, c, ss, sp, src, tl, dl);
}

TEST(OrlopRun, StopDuringTheFill) {
  RunScope scope;
  IPHQueryEntries entries = Library::entries;
  entries.queryTarget = stopWhileAnswering;
  iphRegisterQueryEntries(&entries);
  Library::take = 1;
  Selection s;
  s.add("Compile", "c;", "o;");
  EXPECT_EQ(scope.run(s, {"c:\\w\\a.c", "c:\\w\\b.c"}), 17403);
  EXPECT_EQ(dezoviruGlobal.stopRequested, 0u);
  EXPECT_EQ(scope.event.isPosted(), 1);
  EXPECT_EQ(scope.frontEnd.recordReports, std::vector<std::string>{"17403|||"});
  EXPECT_EQ(Library::terminates, 1);
}

IPH_ULONG throwWhileAnswering(const char *, const char *, const char *, TOOL_INFO *, IPH_ULONG,
                              void **, IPH_ULONG, char **, IPH_ULONG, char **, LIST_OF_SOURCE *,
                              LIST_OF_TARGET **, LIST_OF_DEPEND **) {
  throw IAccessError("options library failed");
}

TEST(OrlopRun, ExceptionEnd) {
  RunScope scope;
  IPHQueryEntries entries = Library::entries;
  entries.queryTarget = throwWhileAnswering;
  iphRegisterQueryEntries(&entries);
  Selection s;
  s.add("Compile", "c;", "o;");
  dezoviruGlobal.stopRequested = 1; // cleared at every end
  dezoviruGlobal.stopRequested = 0;
  EXPECT_EQ(scope.run(s, {"c:\\w\\a.c"}), 17386);
  EXPECT_EQ(scope.frontEnd.reports, std::vector<std::string>{"17386|"});
  EXPECT_EQ(scope.frontEnd.recordReports.size(), 1u);
  EXPECT_EQ(scope.event.isPosted(), 1);
}

} // namespace
