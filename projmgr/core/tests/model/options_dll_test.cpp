// Options libraries: the options dialog entry and the parameters of a run.
#include "project_files.h"
#include "trace_capture.h"

#include <iph_options_dll.hpp>
#include <iph_project.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>

#include <gtest/gtest.h>

namespace {

// Each test gets its own project with one file action, Opt, tied to the library IPHTESTOPT.
// Solution, project and options file are all written before the project is loaded.
struct LibraryFixture {
  ProjectFixture fixture;
  IPHProject::Ptr project;
  LibraryFixture() {
    std::vector<Section> solution = {{"Types::COBOL", {{"mask", "*.cbl"}}},
                                     {"Types::OBJ", {{"mask", "*.obj"}}},
                                     {"FileTools::Opt",
                                      {{"title", "Opt"},
                                       {"program", "cc"},
                                       {"input", "COBOL;OBJ"},
                                       {"output", "OBJ"},
                                       {"optionsDll", "IPHTESTOPT"},
                                       {"entryPoint", "test"}}}};
    writeBytes(fixture.dir + "/Config/od.slx", sectionKeyText(minimalSolution(solution)));
    std::vector<Section> sections = fixture.common();
    // Relies on the second key of the first common section being the project's type, and points it
    // to the solution written above.
    sections[0].keys[1].second = "od.slx";
    writeBytes(fixture.project, sectionKeyText(sections));
    // The options file starts empty, so the first dialog finds no stored block for Opt.
    writeBytes(fixture.dir + "/Mixed/Pay.PXO", "");
    project = IPHProject::find(fixture.project.c_str());
  }
  const IPHTool &action() const {
    return *project->solution()->toolSet()->find("Opt", IPHTool::fileTool);
  }
  std::string stored() const {
    IString block;
    project->getOptions("Opt", IPHProject::fileScope, block);
    return block.str();
  }
};

// LIST_OF_SOURCE is followed in memory by its entries, so the buffer has room for one more. list
// points into bytes, and a copy of this struct would still point into the buffer of the first. The
// name is held by pointer and must outlive the object.
struct OneSource {
  std::vector<unsigned char> bytes;
  LIST_OF_SOURCE *list;
  explicit OneSource(const char *name) {
    bytes.resize(sizeof(LIST_OF_SOURCE) + sizeof(LIST_OF_SOURCE_ENTRY));
    list = reinterpret_cast<LIST_OF_SOURCE *>(bytes.data());
    list->count = 1;
    list->entry[0] = {0, name};
  }
};

TEST(OptionsLibrary, DialogStartsFromDefaultsAndStoresOnZero) {
  LibraryFixture f;
  IPHOptionsDll("IPHTESTOPT", "test").showDialog(nullptr, f.action(), f.project);
  EXPECT_EQ(f.stored(), "defaults"); // no block: fUseDefaults 1, size 0, null block
  // The second dialog receives the block stored by the first and adds "+", which shows that the
  // options make the round trip through the project.
  IPHOptionsDll("IPHTESTOPT", "test").showDialog(nullptr, f.action(), f.project);
  EXPECT_EQ(f.stored(), "defaults+");
  // A failure after growing the block stores nothing (and frees it).
  IPHOptionsDll("IPHTESTOPT", "noterm").showDialog(nullptr, f.action(), f.project);
  EXPECT_EQ(f.stored(), "defaults+");
}

TEST(OptionsLibrary, ParametersOfARun) {
  LibraryFixture f;
  OneSource source("a.cbl");
  EXPECT_EQ(IPHOptionsDll("IPHTESTOPT", "test")
                .getCmdLineOptions(f.action(), f.project, source.list)
                .str(),
            "-test a.cbl");
  // No terminate entry: the parameters still come back, the failed lookup is traced.
  TraceCapture capture(3);
  EXPECT_EQ(IPHOptionsDll("IPHTESTOPT", "noterm")
                .getCmdLineOptions(f.action(), f.project, source.list)
                .str(),
            "COBOL\nOBJ");
  const auto traced = capture.lines();
  // The entry name is traced in upper case: "noterm" becomes NOTERM between PLH and TERMINATE.
  EXPECT_TRUE(std::any_of(traced.begin(), traced.end(), [](const std::string &line) {
    return line.find("PLHNOTERMTERMINATE") != std::string::npos;
  })) << ::testing::PrintToString(traced);
}

TEST(OptionsLibrary, ANonZeroTargetAnswerStopsTheRun) {
  LibraryFixture f;
  // The test library takes its answer from this source name; the 87 has to come back as the error
  // id and in the trace.
  OneSource source("rc=87");
  TraceCapture capture(3);
  try {
    IPHOptionsDll("IPHTESTOPT", "test").getCmdLineOptions(f.action(), f.project, source.list);
    // Reached only if the call returns normally; an exception of another type leaves the test and
    // fails it too.
    FAIL() << "no error";
  } catch (const IPHOptionsDll::Error &e) {
    EXPECT_EQ(e.errorId(), 87u);
  }
  const auto traced = capture.lines();
  EXPECT_TRUE(contains(traced, "Non-zero return code from options DLL.  Aborting. rc = 87"));
}

TEST(OptionsLibrary, MissingLibraryAndOverlongEntryNames) {
  EXPECT_THROW(IPHOptionsDll("NOSUCHLIB", "x"), IAccessError);
  // The entry point replaces %s in upper case. With 250 characters in its place the name would be
  // 8 + 250 + 6 = 264 long, which is refused with an exception and not cut.
  EXPECT_EQ(IPHOptionsDll::entryName("IPHQUERY%sTARGET", "cobol"), "IPHQUERYCOBOLTARGET");
  EXPECT_THROW(IPHOptionsDll::entryName("IPHQUERY%sTARGET", IString(std::string(250, 'a').c_str())),
               IAccessError);
}

} // namespace
