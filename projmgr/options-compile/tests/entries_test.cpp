// ORXVCOPT loaded by name: its two entries, as the project manager calls them.
#include "block_files.h"
#include "ph_act_options_util.hpp"
#include "pli_project.h"

#include <iph_options_dll.hpp>
#include <iph_project.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>

#include <idll.hpp>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace orxvcopt;

namespace {

// Shared by the tests through counted: calls counts its invocations and asked keeps the size of
// the latest one. Nothing resets them between tests, so a test that checks calls first sets it to
// 0.
int calls;
IPH_ULONG asked;
// std::realloc also takes a null block, so this one callback serves a first allocation as well as
// a growth. A block that may reach it has to come from the malloc family.
extern "C" IPH_PVOID counted(IPH_PVOID block, IPH_ULONG size) {
  ++calls;
  asked = size;
  return std::realloc(block, size);
}

// Members are initialised in declaration order, so module has to stand first: both entry pointers
// are looked up through it.
struct Library {
  IDynamicLinkLibrary module{"ORXVCOPT"};
  IPH_OPTIONS_ENTRY *options =
      reinterpret_cast<IPH_OPTIONS_ENTRY *>(module.procAddress("IPHQUERYCOMPILEOPTIONS"));
  IPH_TARGET_ENTRY *target =
      reinterpret_cast<IPH_TARGET_ENTRY *>(module.procAddress("IPHQUERYCOMPILETARGET"));
};

// The braces zero the block first, so fields that SetDefaultOptions leaves alone still hold known
// values when tests compare whole blocks.
COBOL_OPTIONS defaults() {
  COBOL_OPTIONS block{};
  PhActOptionsUtil().SetDefaultOptions(&block, nullptr);
  return block;
}

TEST(CompileEntries, OptionsWithoutABlockPointer) {
  Library lib;
  IPH_ULONG length = 0;
  // The length pointer is valid but the address of the block pointer is null. That answers 87,
  // distinct from the 8 of a failed growth.
  EXPECT_EQ(
      lib.options(nullptr, nullptr, nullptr, nullptr, nullptr, 1, &length, nullptr, counted, 1),
      87u);
}

TEST(CompileEntries, ANewBlockIsGrownOnceAndFilledWithTheDefaults) {
  Library lib;
  PliProject project;
  IPH_ULONG length = 0;
  void *block = nullptr;
  calls = 0;
  // The 1 before the length asks for a new block; the stored-block test passes 0 there. With a
  // null block and length 0, the memory can only come from the callback.
  ASSERT_EQ(lib.options(nullptr, nullptr, project.name(), const_cast<char *>("Compile"), nullptr, 1,
                        &length, &block, counted, 1),
            0u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(asked, 28924u);
  EXPECT_EQ(length, 28924u);
  const COBOL_OPTIONS expected = defaults();
  EXPECT_EQ(std::memcmp(block, &expected, sizeof expected), 0);
  // Long enough: the callback is not called, the block still takes the defaults.
  block = std::realloc(block, 30000);
  // The fill makes leftovers visible: an entry that wrote only its texts and skipped the bytes
  // behind them would fail the comparison below.
  std::memset(block, 'z', 30000);
  length = 30000;
  calls = 0;
  ASSERT_EQ(lib.options(nullptr, nullptr, project.name(), nullptr, nullptr, 1, &length, &block,
                        counted, 1),
            0u);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(length, 28924u); // a longer block comes back as 28,924
  EXPECT_EQ(std::memcmp(block, &expected, sizeof expected), 0);
  std::free(block);
}

TEST(CompileEntries, AStoredBlockGetsTheMarkerAndAShortOneIsRenewed) {
  Library lib;
  PliProject project;
  // Allocated with malloc because the second call below lets counted reallocate it, which a local
  // variable would not survive.
  auto *stored = static_cast<COBOL_OPTIONS *>(std::malloc(sizeof(COBOL_OPTIONS)));
  *stored = pythonBlock({"szXY=AB", "ulWidth=1", "szOptimize=OPTIMIZE(2)"});
  void *block = stored;
  IPH_ULONG length = sizeof(COBOL_OPTIONS);
  calls = 0;
  // With 0 passed, the contents are kept: the width stays 1 and OPTIMIZE(2) remains, while szXY
  // changes from AB to XY.
  ASSERT_EQ(lib.options(nullptr, nullptr, project.name(), nullptr, nullptr, 0, &length, &block,
                        counted, 1),
            0u);
  EXPECT_EQ(calls, 0);
  // Reading through stored is valid only while the callback has not run. After the growth below
  // the block may have moved, so the last check goes through block.
  EXPECT_EQ(fieldText(stored->szXY), "XY");
  EXPECT_EQ(stored->ulWidth, 1u);
  EXPECT_EQ(fieldText(stored->szOptimize), "OPTIMIZE(2)");
  // A stored block shorter than the layout is grown and filled like a new one.
  length = 100;
  // Only the reported length is short; the memory still has its full size. A length of 100 is
  // below 28,924, so the defaults replace OPTIMIZE(2) even though 0 is passed.
  ASSERT_EQ(lib.options(nullptr, nullptr, project.name(), nullptr, nullptr, 0, &length, &block,
                        counted, 1),
            0u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(length, 28924u);
  EXPECT_EQ(fieldText(static_cast<COBOL_OPTIONS *>(block)->szOptimize), "OPTIMIZE(0)");
  std::free(block);
}

// Returns null without freeing anything, so the caller still owns whatever block it had.
extern "C" IPH_PVOID refuseGrowth(IPH_PVOID, IPH_ULONG) { return nullptr; }

TEST(CompileEntries, AFailedGrowthAnswersEight) {
  Library lib;
  IPH_ULONG length = 0;
  void *block = nullptr;
  // Block and length must still hold their initial values afterwards, so the entry may store new
  // ones only once the growth has succeeded.
  EXPECT_EQ(
      lib.options(nullptr, nullptr, nullptr, nullptr, nullptr, 1, &length, &block, refuseGrowth, 1),
      8u);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(length, 0u);
}

struct TargetRun {
  Library lib;
  PliProject project;
  IPH_ACTION action{};
  TargetRun() {
    // The casts only satisfy the field type: these are string literals, and writing through the
    // pointers would be undefined.
    action.pszSrcTypes = const_cast<char *>("PLI");
    action.pszTgtTypes = const_cast<char *>("OBJ");
  }
  // Runs the target entry once with a fresh token and parameter buffer, so one TargetRun can serve
  // several calls. The buffer starts as a single zero byte, so any text needs growth through
  // counted, which may move it.
  IPH_ULONG run(void *block, IPH_ULONG length, std::string &parameters, Sources &sources,
                LIST_OF_TARGET **targets, LIST_OF_DEPEND **depends) {
    void *token = nullptr;
    auto *buffer = static_cast<char *>(std::calloc(1, 1));
    const IPH_ULONG rc =
        lib.target(&token, nullptr, nullptr, project.name(), nullptr, &action, length, block, 1,
                   &buffer, 0, nullptr, sources.list, targets, depends, counted, nullptr, 1);
    EXPECT_EQ(token, nullptr);
    // Copied before the buffer is freed. The null test matters because a std::string cannot be
    // built from a null pointer.
    parameters = buffer != nullptr ? buffer : "";
    std::free(buffer);
    return rc;
  }
};

TEST(CompileEntries, TargetOfAnotherVersionOrAShortBlockUsesTheDefaults) {
  TargetRun t;
  // Two separate reasons to reject a block: 28,924 bytes with another signature, then 28,923 bytes
  // with the signature left as built. The memory is full size both times, so comparing all of it
  // is valid.
  for (const IPH_ULONG length : {28924u, 28923u}) {
    COBOL_OPTIONS block = pythonBlock({"szOptimize=OPTIMIZE(2)"});
    if (length == 28924u)
      std::memcpy(block.szSignature, "Dravenic COBOL Compiler Options Version 3.3", 44);
    // Taken after the signature is replaced, so the later comparison shows only what the entry
    // itself wrote.
    COBOL_OPTIONS before = block;
    Sources sources({"C:\\S\\A.PLI"});
    std::string parameters;
    ASSERT_EQ(t.run(&block, length, parameters, sources, nullptr, nullptr), 0u);
    EXPECT_EQ(parameters, " %a %z ") << length;
    // Even a block whose options are ignored gets bC set to 1; no other byte may differ.
    before.bC = 1;
    EXPECT_EQ(std::memcmp(&block, &before, sizeof block), 0) << length;
  }
}

TEST(CompileEntries, TargetOfACurrentBlock) {
  TargetRun t;
  COBOL_OPTIONS block = pythonBlock({"szOptimize=OPTIMIZE(2)"});
  Sources sources({"C:\\S\\A.PLI", "C:\\S\\B.PLI"}, 1);
  LIST_OF_TARGET *targets = targetList(1);
  // The count starts at 7 so that the 0 expected below can only have been written by the entry.
  auto *depends = static_cast<LIST_OF_DEPEND *>(std::calloc(1, 16));
  depends->ulNumOfEntries = 7;
  std::string parameters;
  ASSERT_EQ(t.run(&block, sizeof block, parameters, sources, &targets, &depends), 0u);
  // The space after each \x02 inside the text also ends the escape; a hex digit placed there would
  // become part of it.
  EXPECT_EQ(parameters, "@\xFF\x02 %a %z ( OPTIMIZE(2) \xFF\x02");
  EXPECT_EQ(block.bC, 1u);
  EXPECT_EQ(sources.status(0), 1u);
  EXPECT_EQ(targets->ulNumOfEntries, 2u);
  // Each name takes 7 characters and a null, so two take 16, and a closing null makes 17. The
  // explicit length keeps std::string from stopping at the first null.
  EXPECT_EQ(std::string(targets->cBuffer, 17), std::string(".\\A.obj\0.\\B.obj\0\0", 17));
  EXPECT_EQ(depends->ulNumOfEntries, 0u);
  std::free(targets);
  std::free(depends);
  // No block at all: the defaults.
  Sources one({"C:\\S\\A.PLI"});
  ASSERT_EQ(t.run(nullptr, 0, parameters, one, nullptr, nullptr), 0u);
  EXPECT_EQ(parameters, " %a %z ");
}

TEST(CompileEntries, TheProjectTargetThroughTheProjectTools) {
  PliProject project;
  PhActOptionsUtil util;
  // No entry runs here, so the test sets the project itself before asking for the target.
  util.sProject = IString(project.name());
  ASSERT_TRUE(loadResourceLibrary());
  EXPECT_EQ(util.GetProjectTarget().str(), project.fixture.dir + "/Mixed/Src\\pay.exe");
  // A project that cannot be found gives the text DEFAULT, not an exception.
  util.sProject = IString("/no/such/project.pxp");
  EXPECT_EQ(util.GetProjectTarget().str(), "DEFAULT");
}

TEST(CompileEntries, TheOptionsFileTakesItsExtensionFromTheFileName) {
  const std::filesystem::path root = tempFolder("optsdir");
  ASSERT_FALSE(root.empty());
  std::filesystem::create_directories(root / "OPTS");
  std::filesystem::create_directories(root / "A.B");
  // Maps D: onto the temporary folder; the paths below depend on it.
  ASSERT_TRUE(OrxMapDrive('D', root.c_str()));
  PhActOptionsUtil util;
  IString texts[13];
  texts[0] = "OPTIMIZE(2)";
  texts[5] = "XREF";
  EXPECT_EQ(util.WriteOptsToFile(nullptr, "D:\\OPTS\\MYPROG.PLI", texts), 0);
  const std::vector<char> written = readFile((root / "OPTS" / "MYPROG.OPT").string());
  // Each non-empty text is preceded by a newline, so the file starts with one and ends without
  // one. The empty texts between 0 and 5 leave no blank lines.
  EXPECT_EQ(std::string(written.begin(), written.end()), "\nOPTIMIZE(2)\nXREF");
  // The only dot is in the folder name, so .OPT is added to PROG and A.B stays whole.
  EXPECT_EQ(util.WriteOptsToFile(nullptr, "D:\\A.B\\PROG", texts), 0);
  EXPECT_TRUE(std::filesystem::exists(root / "A.B" / "PROG.OPT"));
  EXPECT_EQ(util.WriteOptsToFile(nullptr, "D:\\NONE\\X.PLI", texts), 1);
  std::filesystem::remove_all(root);
}

// The project manager's own loader, over an action that names the library.
TEST(CompileEntries, ThroughTheProjectManagersLoader) {
  PliProject p;
  std::vector<Section> solution = {{"Types::PLI", {{"mask", "*.pli"}}},
                                   {"Types::OBJ", {{"mask", "*.obj"}}},
                                   {"FileTools::Compile",
                                    {{"title", "Compile"},
                                     {"program", "pli"},
                                     {"input", "PLI"},
                                     {"output", "OBJ"},
                                     {"optionsDll", "ORXVCOPT"},
                                     {"entryPoint", "compile"}}}};
  // Replaces the solution that PliProject wrote, so it has to happen before the project is looked
  // up.
  writeBytes(p.fixture.dir + "/Config/proj.slx", sectionKeyText(minimalSolution(solution)));
  writeBytes(p.fixture.dir + "/Mixed/Pay.PXO", "");
  IPHProject::Ptr project = IPHProject::find(p.fixture.project.c_str());
  const IPHTool &action = *project->solution()->toolSet()->find("Compile", IPHTool::fileTool);
  IPHOptionsDll("ORXVCOPT", "compile").showDialog(nullptr, action, project);
  IString stored;
  project->getOptions("Compile", IPHProject::fileScope, stored);
  // The length is asserted first because the memcmp below reads a whole block from the string.
  ASSERT_EQ(stored.length(), 28924u);
  const COBOL_OPTIONS expected = defaults();
  EXPECT_EQ(std::memcmp(stored.str().data(), &expected, sizeof expected), 0);

  Sources sources({"a.pli"});
  const std::string parameters =
      IPHOptionsDll("ORXVCOPT", "compile").getCmdLineOptions(action, project, sources.list).str();
  EXPECT_EQ(parameters, " %a %z ");
}

} // namespace

namespace {

// Without ORXVCORC the entries answer 8, before looking at their arguments.
// The library folder is copied (as links) without it, and this test program
// runs again over that folder.
TEST(CompileEntries, WithoutTheResourceLibraryTheEntriesAnswerEight) {
  // Branch for the second run, marked by the environment variable. Its return keeps that run from
  // starting another one.
  if (std::getenv("ORX_NO_RESOURCES") != nullptr) {
    EXPECT_THROW(IDynamicLinkLibrary("ORXVCORC"), IAccessError);
    Library lib;
    IPH_ULONG length = 0;
    // The same arguments answer 87 when the resources are present, so 8 here shows that the
    // resource check comes first.
    EXPECT_EQ(
        lib.options(nullptr, nullptr, nullptr, nullptr, nullptr, 1, &length, nullptr, counted, 1),
        8u);
    EXPECT_EQ(lib.target(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0,
                         nullptr, 0, nullptr, nullptr, nullptr, nullptr, counted, nullptr, 1),
              8u);
    return;
  }
  const std::filesystem::path folder = tempFolder("nores");
  ASSERT_FALSE(folder.empty());
  // rfind from position 0 matches only at the start of a name, so each file beginning with
  // ORXVCORC is left out.
  for (const auto &entry : std::filesystem::directory_iterator(std::getenv("ORX_BIN_DIR")))
    if (entry.path().filename().string().rfind("ORXVCORC", 0) != 0)
      std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The library path is set for the child process alone, and the filter limits it to this test. A
  // failed check there comes back as a non-zero status.
  const int status =
      std::system(("ORX_NO_RESOURCES=1 LD_LIBRARY_PATH='" + folder.string() + "' '" + self +
                   "' --gtest_filter=CompileEntries.WithoutTheResourceLibraryTheEntriesAnswerEight")
                      .c_str());
  std::filesystem::remove_all(folder);
  EXPECT_EQ(status, 0);
}

} // namespace
