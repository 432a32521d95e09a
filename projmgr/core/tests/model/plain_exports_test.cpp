// The plain exports, called through their C names.
#include "project_files.h"
#include "test_support.h"
#include "trace_capture.h"

#include <iph_plain_exports.hpp>
#include <iph_project.hpp>
#include <iph_solution.hpp>
#include <iph_types.hpp>

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

namespace {

// A project whose solution holds the file action "Opt" with the test options
// library, the file action "Plain" without one and the project action "Proj".
struct ExportsFixture {
  ProjectFixture fixture;
  std::string project;
  ExportsFixture() {
    std::vector<Section> solution = {
        {"Types::COBOL", {{"mask", "*.cbl"}}},
        {"Types::OBJ", {{"mask", "*.obj"}}},
        {"FileTools::Opt",
         {{"title", "Opt"},
          {"program", "cc"},
          {"input", "COBOL"},
          {"output", "OBJ"},
          {"optionsDll", "IPHTESTOPT"},
          {"entryPoint", "test"}}},
        {"FileTools::Plain",
         {{"title", "Plain"}, {"program", "cc"}, {"input", "COBOL"}, {"output", "OBJ"}}},
        {"FileTools::NoTerm",
         {{"title", "NoTerm"},
          {"program", "cc"},
          {"input", "COBOL;OBJ"},
          {"output", "OBJ"},
          {"optionsDll", "IPHTESTOPT"},
          {"entryPoint", "noterm"}}},
        {"ProjectTools::Proj", {{"title", "Proj"}, {"program", "make"}}}};
    writeBytes(fixture.dir + "/Config/px.slx", sectionKeyText(minimalSolution(solution)));
    std::vector<Section> sections = fixture.common();
    // Points the project at px.slx instead of the fixture's usual solution. This relies on the
    // solution's name being the second key of the first section that common() gives.
    sections[0].keys[1].second = "px.slx";
    writeBytes(fixture.project, sectionKeyText(sections));
    project = fixture.project;
  }
  // The exports take a plain char pointer, hence the writable copy in project. The pointer holds
  // while the fixture lives and project is not changed.
  char *file() { return project.data(); }
};

// The arguments and results of one IphQueryTarget call. cmdLine and searchPath start out pointing
// into this object's own arrays, so a Call has to stay where it was built.
struct Call {
  char caller[16] = "caller";
  char path[16] = "path";
  IPH_PSZ cmdLine = caller, searchPath = path;
  void *options = nullptr;
  LIST_OF_TARGET *targets = nullptr;
  LIST_OF_DEPEND *depends = nullptr;
  LIST_OF_SOURCE_ENTRY entries[2] = {};
  LIST_OF_SOURCE *sources;
  std::vector<unsigned char> bytes;
  explicit Call(const char *source) {
    // LIST_OF_SOURCE ends in an array of entries, so the storage is the structure plus room for a
    // further entry. The vector owns it and starts it zeroed.
    bytes.resize(sizeof(LIST_OF_SOURCE) + sizeof(LIST_OF_SOURCE_ENTRY));
    sources = reinterpret_cast<LIST_OF_SOURCE *>(bytes.data());
    sources->count = 1;
    // The entry keeps the pointer, not a copy of the text, so SOURCE must outlive the Call; the
    // tests pass literals.
    sources->entry[0] = {0, source};
  }
  // INFO comes from the test and not from the Call, because it carries the loaded library from one
  // query to the next and on to IphTerminate. The buffers go by address so that the export can put
  // others in their place.
  IPH_ULONG run(ExportsFixture &f, const char *action, TOOL_INFO &info) {
    return IphQueryTarget(f.file(), nullptr, const_cast<char *>(action), &info, 0, &options,
                          sizeof caller, &cmdLine, sizeof path, &searchPath, sources, &targets,
                          &depends);
  }
  // A changed cmdLine is memory the export allocated and goes back through IphFreeMemory; the
  // caller's own array must not.
  ~Call() {
    if (cmdLine != caller)
      IphFreeMemory(cmdLine);
  }
};

TEST(PlainExports, MissingSearchPathIsRefusedBeforeAnyLookup) {
  TraceCapture capture(2);
  TOOL_INFO info{};
  // A project that does not exist: had the export looked it up before checking the path, the trace
  // would show an exception and not just the refusal.
  char project[] = "no such project.pxp";
  char action[] = "Opt";
  IPH_PSZ line = project, path = nullptr;
  void *options = nullptr;
  LIST_OF_SOURCE sources{};
  EXPECT_EQ(IphQueryTarget(project, nullptr, action, &info, 0, &options, 0, &line, 0, &path,
                           &sources, nullptr, nullptr),
            87u);
  const auto lines = capture.lines();
  EXPECT_TRUE(contains(lines, "*ppszSearchPath is NULL"));
  EXPECT_FALSE(contains(lines, "Exception general error"));
}

TEST(PlainExports, QueryAndTerminateThroughTheOptionsLibrary) {
  ExportsFixture f;
  TraceCapture capture(2);
  TOOL_INFO info{};
  {
    Call project("a.cbl");
    // Proj is in the solution, but as a project action, and the query does not find it. This call
    // also loads the solution, which the module lookup below depends on.
    EXPECT_EQ(project.run(f, "Proj", info), 31u);
    EXPECT_TRUE(contains(capture.lines(), "Tool does not exist"));
  }
  // The solution's actions hold loads of their own.
  const HMODULE held = GetModuleHandleA("IPHTESTOPT");
  ASSERT_NE(held, nullptr);
  // GetModuleHandleA adds no load, so base counts the loads held before the first successful
  // query. That query must then add exactly one.
  const int base = OrxModuleLoadCount(held);
  Call first("a.cbl");
  ASSERT_EQ(first.run(f, "Opt", info), 0u);
  EXPECT_STREQ(first.cmdLine, "-test a.cbl");
  EXPECT_STREQ(first.searchPath, "path");
  ASSERT_NE(info.hmodOptionsDll, nullptr);
  const auto module = static_cast<HMODULE>(info.hmodOptionsDll);
  EXPECT_EQ(module, held);
  const int loads = OrxModuleLoadCount(module);
  EXPECT_EQ(loads, base + 1);
  Call second("b.cbl");
  ASSERT_EQ(second.run(f, "Opt", info), 0u);
  EXPECT_STREQ(second.cmdLine, "-test b.cbl");
  EXPECT_EQ(info.hmodOptionsDll, module);
  EXPECT_EQ(OrxModuleLoadCount(module), loads); // attached, not loaded again

  // A copy of the record with a different tool id. The refusal must leave its library handle
  // alone, and the real record must still be good for the IphTerminate that follows.
  TOOL_INFO other = info;
  other.ulToolId += 100;
  char opt[] = "Opt";
  EXPECT_EQ(IphTerminate(f.file(), opt, &other), 31u);
  EXPECT_TRUE(contains(capture.lines(), "****Not the correct tool****"));
  EXPECT_EQ(std::memcmp(&other.hmodOptionsDll, &info.hmodOptionsDll, sizeof module), 0);

  EXPECT_EQ(IphTerminate(f.file(), opt, &info), 0u);
  EXPECT_EQ(info.hmodOptionsDll, nullptr);
  EXPECT_EQ(info.ulToolId, 0u);
  // The one load the queries added is given back, which brings the count down to base again.
  EXPECT_EQ(OrxModuleLoadCount(module), loads - 1);
}

TEST(PlainExports, ALibraryFailureKeepsTheCallersBufferAndUnloads) {
  ExportsFixture f;
  TraceCapture capture(2);
  TOOL_INFO info{};
  // The test library answers this source name with return code 12, which the export must hand on
  // unchanged.
  Call call("rc=12");
  EXPECT_EQ(call.run(f, "Opt", info), 12u);
  EXPECT_EQ(call.cmdLine, call.caller);
  EXPECT_EQ(call.searchPath, call.path);
  EXPECT_EQ(info.hmodOptionsDll, nullptr);
  // The failure clears the library handle but not the tool id, so a nonzero id alone does not mean
  // that a library is loaded.
  EXPECT_NE(info.ulToolId, 0u);
  EXPECT_TRUE(contains(capture.lines(), "API failed rc = 12"));
}

TEST(PlainExports, TypeQuestions) {
  ExportsFixture f;
  // The codes as the cases show them: 0 for a match, 1 for no match, 31 for a type the solution
  // does not have, 87 for an empty type list or path.
  struct Case {
    const char *types, *name, *path;
    IPH_ULONG rc;
  } cases[] = {{"COBOL", "a.cbl", "C:\\src\\", 0}, {"OBJ", "a.cbl", "C:\\src\\", 1},
               {"COBOL;OBJ", "a.obj", "C:\\", 0},  {"NOSUCH", "a.cbl", "C:\\", 31},
               {"", "a.cbl", "C:\\", 87},          {"COBOL", "a.cbl", "", 87}};
  for (const Case &c : cases)
    EXPECT_EQ(IphQueryObject(f.file(), c.types, c.name, c.path), c.rc) << c.types << c.name;
  EXPECT_EQ(IphMasksEqual(f.file(), "COBOL", "OBJ;COBOL"), 0u);
  EXPECT_EQ(IphMasksEqual(f.file(), "COBOL", "OBJ"), 1u);
  EXPECT_EQ(IphMasksEqual(f.file(), "COBOL", "NOSUCH"), 31u);

  // The third file lies beyond the count of 2 passed below, so its 9 must survive. The 7 in the
  // second shows that a file that does not match is set to 0 and not skipped.
  UIFILES_LIST files[3] = {};
  std::strcpy(files[0].File.szFilePathName, "C:\\a.cbl");
  std::strcpy(files[1].File.szFilePathName, "C:\\a.txt");
  files[1].fFileValidForAType = 7;
  files[2].fFileValidForAType = 9;
  EXPECT_EQ(IphFilesInTypes(f.file(), "COBOL", files, 0), 0u);
  EXPECT_EQ(files[1].fFileValidForAType, 7u); // count 0 touches nothing
  EXPECT_EQ(IphFilesInTypes(f.file(), "COBOL", files, 2), 0u);
  EXPECT_EQ(files[0].fFileValidForAType, 1u);
  EXPECT_EQ(files[1].fFileValidForAType, 0u);
  EXPECT_EQ(files[2].fFileValidForAType, 9u);
}

// Files of several folders against nested and negated types: the export
// answers for every file what typesMatch answers for it alone.
TEST(PlainExports, FilesInTypesAnswersAsTypesMatch) {
  ProjectFixture fixture;
  // Copy takes in Src by name, and NotPli takes in Copy but bars *.pli. So b.pli matches Src, and
  // Copy through it, but not NotPli.
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(minimalSolution({{"Types::Src", {{"mask", "*.cbl;*.pli"}}},
                                             {"Types::Copy", {{"mask", "*.cpy;Src"}}},
                                             {"Types::NotPli", {{"mask", "Copy;!*.pli"}}},
                                             {"Types::Text", {{"mask", "read*;*.txt"}}}})));
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  const IPHTypes &types = *project->solution()->types();
  const std::vector<std::string> names = {fixture.dir + "/Mixed/Src/a.cbl",
                                          fixture.dir + "/Mixed/Src/b.pli",
                                          fixture.dir + "/Mixed/c.cpy",
                                          fixture.dir + "/Mixed/readme",
                                          "C:\\work\\d.PLI",
                                          "C:\\work\\e.txt",
                                          "D:f.cbl",
                                          "g.cpy"};
  unsigned refused = 0;
  for (const char *list : {"Src", "Copy", "NotPli", "Text;NotPli", "Text;Src"}) {
    std::vector<UIFILES_LIST> files(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      std::strcpy(files[i].File.szFilePathName, names[i].c_str());
      // 5 is neither answer, so a file the export passed over fails the comparison.
      files[i].fFileValidForAType = 5;
    }
    ASSERT_EQ(IphFilesInTypes(fixture.project.c_str(), list, files.data(),
                              static_cast<IPH_ULONG>(files.size())),
              0u);
    unsigned matched = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      const bool expected = types.typesMatch(list, IString(names[i].c_str()));
      EXPECT_EQ(files[i].fFileValidForAType, expected ? 1u : 0u) << list << " " << names[i];
      matched += expected ? 1 : 0;
    }
    // Guards against an empty comparison: if both sides refused everything, or both accepted
    // everything, they would agree and prove nothing. Every list must match some file, and over
    // all lists some file must be refused.
    EXPECT_GT(matched, 0u) << list;
    refused += static_cast<unsigned>(names.size()) - matched;
  }
  EXPECT_GT(refused, 0u);
}

// Without an options file the model raises: 31 and the outputs cleared; an
// options file without the action's block gives 0 with length 0.
TEST(PlainExports, GetOption) {
  ExportsFixture f;
  char opt[] = "Opt";
  // The outputs start out nonzero, and block non-null, so that the clearing after the failure can
  // be seen.
  IPH_ULONG size = 99, date = 5, time = 5;
  IPH_PVOID block = &size;
  {
    TraceCapture capture(2);
    EXPECT_EQ(IphGetOption(f.file(), opt, 0, &size, &block, &date, &time), 31u);
    EXPECT_TRUE(contains(capture.lines(), "getOptions failed"));
  }
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(date, 0u);
  EXPECT_EQ(time, 0u);

  writeBytes(f.fixture.dir + "/Mixed/Pay.PXO", "");
  size = 99;
  EXPECT_EQ(IphGetOption(f.file(), opt, 0, &size, &block, &date, &time), 0u);
  EXPECT_EQ(size, 0u);
  // Even with length 0 a block is handed out, and the caller has to free it.
  EXPECT_NE(block, nullptr);
  IphFreeMemory(block);

  // Stored in the project scope, which the export reads when its third argument is 1. The date and
  // time pointers may be null, but a null size is refused with 87.
  IPHProject::find(IString(f.file()))->setOptions("Opt", IPHProject::projectScope, "abc");
  EXPECT_EQ(IphGetOption(f.file(), opt, 1, &size, &block, nullptr, nullptr), 0u);
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(std::memcmp(block, "abc", 3), 0);
  IphFreeMemory(block);
  EXPECT_EQ(IphGetOption(f.file(), opt, 0, nullptr, &block, &date, &time), 87u);
}

// A library without a terminate entry: the instance it kept is dropped, the
// library unloaded and the record cleared; the action record's source types
// arrive one per line.
TEST(PlainExports, TerminateWithoutATerminateEntry) {
  ExportsFixture f;
  TOOL_INFO info{};
  Call call("a.cbl");
  ASSERT_EQ(call.run(f, "NoTerm", info), 0u);
  EXPECT_STREQ(call.cmdLine, "COBOL\nOBJ");
  // The instance must be there before IphTerminate, or the null check after it would prove
  // nothing. The module handle is copied out because IphTerminate clears the record.
  ASSERT_NE(info.pvInstance, nullptr);
  const auto module = static_cast<HMODULE>(info.hmodOptionsDll);
  const int loads = OrxModuleLoadCount(module);
  TraceCapture capture(2);
  char name[] = "NoTerm";
  EXPECT_EQ(IphTerminate(f.file(), name, &info), 0u);
  EXPECT_TRUE(contains(capture.lines(), "No terminate entry point"));
  EXPECT_EQ(info.pvInstance, nullptr);
  EXPECT_EQ(info.hmodOptionsDll, nullptr);
  EXPECT_EQ(OrxModuleLoadCount(module), loads - 1);
}

TEST(PlainExports, UndecoratedNames) {
  const std::string symbols = commandOutput(std::string("nm -D --defined-only '") +
                                            std::getenv("ORX_BIN_DIR") + "/ORXWDLL1.so'");
  // The blank before the name and the line end after it make the match whole: a C++ decorated
  // symbol has other characters around the name and is not found. T marks a global symbol in the
  // code section.
  for (const char *name : {"IphGetOption", "IphFreeMemory", "IphQueryTarget", "OptBuffRealloc",
                           "IphTerminate", "IphMasksEqual", "IphQueryObject", "IphFilesInTypes"})
    EXPECT_NE(symbols.find(std::string(" T ") + name + "\n"), std::string::npos) << name;
}

} // namespace
