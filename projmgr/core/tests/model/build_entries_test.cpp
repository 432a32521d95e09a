// The build action's entries in the core library: the build program's
// parameters for a project and an action, found by name as an options
// library's entries are.
#include "project_files.h"

#include <iph_build_entries.hpp>
#include <iph_options_dll.hpp>
#include <iph_project.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>

#include <idll.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each size asked of countingRealloc is added here. Both tests' calls through queryTarget and the
// direct call clear it first, so what a test reads belongs to its own call.
std::vector<IPH_ULONG> reallocSizes;
// While true, countingRealloc still records the request but returns null and leaves the old block
// allocated, as realloc does when it fails. It is shared by the tests, so whoever sets it must
// clear it again.
bool reallocFails = false;

extern "C" IPH_PVOID countingRealloc(IPH_PVOID block, IPH_ULONG size) {
  reallocSizes.push_back(size);
  return reallocFails ? nullptr : std::realloc(block, size);
}

struct EntryCall {
  IPH_ULONG rc = 0;
  IPH_PSZ buffer = nullptr;
  // The entry may replace the block through &call.buffer. Both calloc and countingRealloc take
  // from the C heap, so free fits either block.
  ~EntryCall() { std::free(buffer); }
};

// Calls the entry found by name in the library with a buffer of SIZE bytes.
void queryTarget(EntryCall &call, const char *project, const char *action, IPH_ULONG size) {
  IDynamicLinkLibrary library("ORXWDLL1");
  auto *entry = reinterpret_cast<IPH_TARGET_ENTRY *>(library.procAddress("IPHQUERYBUILDTARGET"));
  // The address looked up by name must be that of the function linked into the test, so the direct
  // and the looked-up calls reach the same code.
  ASSERT_EQ(entry, &IPHQUERYBUILDTARGET);
  IPH_ACTION record{};
  record.pszName = const_cast<char *>(action);
  // A size of 0 still gets a real one-byte block, while the entry is told 0. The zero fill makes
  // the buffer an empty string until the entry writes to it.
  call.buffer = static_cast<IPH_PSZ>(std::calloc(1, size == 0 ? 1 : size));
  IPH_PVOID instance = nullptr;
  reallocSizes.clear();
  call.rc =
      entry(&instance, nullptr, nullptr, const_cast<char *>(project), nullptr, &record, 0, nullptr,
            size, &call.buffer, 0, nullptr, nullptr, nullptr, nullptr, countingRealloc, nullptr, 1);
  EXPECT_EQ(instance, nullptr);
}

TEST(BuildEntries, TargetTextNamesTheProjectAndTheActionQuoted) {
  EntryCall call;
  queryTarget(call, "C:\\P\\my project.pxp", "Build normal", 200);
  ASSERT_EQ(call.rc, 0u);
  EXPECT_STREQ(call.buffer, "/project \"C:\\P\\my project.pxp\" /toolName \"Build normal\"");
  EXPECT_TRUE(reallocSizes.empty());
}

TEST(BuildEntries, TheBufferGrowsToLengthPlusTenWhenNotLongerThanTheText) {
  const std::string text = "/project \"C:\\P\\ONE.PXP\" /toolName \"Rebuild all\"";
  const auto length = static_cast<IPH_ULONG>(text.size());
  // The text has 47 characters and needs 48 bytes with its terminating null. Sizes 0, 1, 46 and 47
  // therefore lead to one request for 57 bytes, while 48 fits exactly and asks for none.
  const struct {
    IPH_ULONG size;
    std::vector<IPH_ULONG> reallocations;
  } rows[] = {
      {0, {length + 10}},      {1, {length + 10}}, {length - 1, {length + 10}},
      {length, {length + 10}}, {length + 1, {}},   {length + 50, {}},
  };
  for (const auto &row : rows) {
    EntryCall call;
    queryTarget(call, "C:\\P\\ONE.PXP", "Rebuild all", row.size);
    ASSERT_EQ(call.rc, 0u) << row.size;
    EXPECT_EQ(reallocSizes, row.reallocations) << row.size;
    EXPECT_EQ(call.buffer, text) << row.size;
  }
}

TEST(BuildEntries, AFailedReallocationKeepsTheCallersBuffer) {
  reallocFails = true;
  EntryCall call;
  // Four bytes cannot hold the text, so the entry has to ask for more and meets the failure.
  queryTarget(call, "C:\\P\\ONE.PXP", "Rebuild all", 4);
  reallocFails = false;
  EXPECT_EQ(call.rc, 8u);
  EXPECT_EQ(reallocSizes.size(), 1u);
  ASSERT_NE(call.buffer, nullptr);
  // Still the zero fill of queryTarget: no shortened text was written before the failure.
  EXPECT_STREQ(call.buffer, "");
}

TEST(BuildEntries, AMissingActionIsRefused) {
  IPH_PSZ buffer = nullptr;
  reallocSizes.clear();
  EXPECT_EQ(IPHQUERYBUILDTARGET(nullptr, nullptr, nullptr, const_cast<char *>("p.pxp"), nullptr,
                                nullptr, 0, nullptr, 0, &buffer, 0, nullptr, nullptr, nullptr,
                                nullptr, countingRealloc, nullptr, 1),
            8u);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_TRUE(reallocSizes.empty());
}

TEST(BuildEntries, TerminateIsFoundByNameAndEndsNothing) {
  IDynamicLinkLibrary library("ORXWDLL1");
  auto *entry = reinterpret_cast<IPH_TERMINATE_ENTRY *>(library.procAddress("IPHBUILDTERMINATE"));
  ASSERT_EQ(entry, &IPHBUILDTERMINATE);
  EXPECT_EQ(entry(nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0u);
}

// A project action whose options library is the core library itself.
TEST(BuildEntries, TheOptionsLibraryInterfaceGetsTheParametersFromTheCoreLibrary) {
  ProjectFixture fixture;
  writeBytes(fixture.dir + "/Config/be.slx",
             sectionKeyText(minimalSolution({{"ProjectTools::Build normal",
                                              {{"title", "Build"},
                                               {"program", "qtrwbld1"},
                                               {"optionsDll", "ORXWDLL1"},
                                               {"entryPoint", "BUILD"}}}})));
  std::vector<Section> sections = fixture.common();
  // The second key of the first section names the solution. This relies on the order in which
  // common() lists its keys.
  sections[0].keys[1].second = "be.slx";
  writeBytes(fixture.project, sectionKeyText(sections));
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  const IPHTool *action =
      project->solution()->toolSet()->find("Build normal", IPHTool::projectTool);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(IPHOptionsDll("ORXWDLL1", "BUILD").getCmdLineOptions(*action, project, nullptr).str(),
            "/project \"" + project->projectFile().str() + "\" /toolName \"Build normal\"");
}

} // namespace
