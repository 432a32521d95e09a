// The batch DezoViru front end: the process record, opening a project, the
// engine's lists, saving, and the entry.
#include "orlop_fixture.h"
#include "project_files.h"
#include "test_support.h"

#include <dezoviru_meam.hpp>
#include <iph_file.hpp>
#include <iph_output.hpp>
#include <iph_project.hpp>
#include <iph_project_file.hpp>
#include <mmake_batch.hpp>
#include <oprofile.hpp>

#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphsem.hpp>

#include <idll.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {
// NAME with its backslashes as slashes, as a stored file set has it.
std::string slashed(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}
} // namespace

namespace {

// For example ("Link", "OBJ", "EXE") gives the section "FileTools::Link" titled "Link title", the
// text NamedActionsTable expects in a 17397 report. Passing an empty output makes an action that
// opening does not accept.
Section batchFileAction(const std::string &name, const std::string &input,
                        const std::string &output) {
  return {"FileTools::" + name,
          {{"title", name + " title"}, {"program", "p.exe"}, {"input", input}, {"output", output}}};
}

// A batch front end that records its reports and status lines.
class Batch final : public IPHMMake {
public:
  Batch(const std::string &project, const IPHMMakeOptions &given)
      : IPHMMake(project.c_str(), given) {}
  // Keeps the number and the first insert as "17397|Link title"; a null insert leaves the part
  // after the bar empty, as in "17395|". The other two inserts are dropped, so a change in them
  // does not show in these tests.
  void reportError(IPH_ULONG number, char *i1, char *, char *) override {
    reports.push_back(std::to_string(number) + "|" + (i1 ? i1 : ""));
  }
  void displayMessage(int line, char *text) override {
    status.push_back(std::to_string(line) + ":" + (text ? text : ""));
  }
  void displayMessage(int line, IPH_ULONG number, char *insert, IPH_BOOLEAN) override {
    status.push_back(std::to_string(line) + ":#" + std::to_string(number) + (insert ? insert : ""));
  }
  // The options borrow the pointer array from the member vector, so the move has to come before
  // size() and data() are taken. The strings themselves are borrowed too and must outlive the
  // batch's use of them; the tests pass literals.
  void name(std::vector<const char *> names) {
    named = std::move(names);
    options.actionCount = static_cast<uint16_t>(named.size());
    options.actionNames = const_cast<char **>(named.data());
  }
  // Changes the switch after construction. The constructor fills a switch that was not given from
  // the project's options, so IPHOptionNotGiven would not survive if it were passed in there.
  void setGenMakeFile(IPHCommandOption value) { options.genMakeFile = value; }
  // Runs buildLists and flattens both linked lists into names. It appends without clearing, so a
  // caller that reuses its vectors and compares them must clear them first. The nodes are not
  // freed here; the callers leave that to MU_RegisteredFreeAll.
  int32_t lists(std::vector<std::string> &actions, std::vector<std::string> &files) {
    _ORLOP_ACTIONS_LIST *a = nullptr;
    _ORLOP_FILENAMES_LIST *f = nullptr;
    // Emptied first so that the sets compared afterwards hold the text of this call alone.
    actionSet = fileSet = IString();
    const int32_t rc = buildLists(&a, &f, &actionSet, &fileSet);
    // Walked whatever buildLists answered: the heads start as null, so a failure that leaves them
    // alone gives empty vectors, as the failing rows of NamedActionsTable expect.
    for (; a != nullptr; a = a->pNext)
      actions.push_back(a->pAction->pszActionName);
    // The offset is added to the path pointer to reach the bare file name, so "...\a.c" comes out
    // as "a.c".
    for (; f != nullptr; f = f->pNext)
      files.push_back(
          std::filesystem::path(f->pFile->szFilePathName + f->pFile->ulFileNameOffset).string());
    return rc;
  }

  std::vector<std::string> reports, status;
  std::vector<const char *> named;
  IString actionSet, fileSet;
};

// A project of three sources beside a solution of three actions; the
// working folder is restored afterwards.
struct BatchProject : ::testing::Test {
  ProjectFixture fixture;
  std::string src;
  // Opening a project moves the process into the source folder, so the starting folder is kept
  // here for the destructor to return to.
  char previous[PATH_MAX] = {};

  BatchProject() {
    getcwd(previous, sizeof previous);
    // The order matters: the catalogue keeps it, and CopiedActionsOwnTheirTypeLists reaches "Lint"
    // as the third entry. Link takes OBJ files, of which the project has none, so on its own it
    // has nothing to work on.
    solution({batchFileAction("Compile", "C", "OBJ"), batchFileAction("Link", "OBJ", "EXE"),
              batchFileAction("Lint", "TXT;C", "LOG")});
    writeBytes(fixture.dir + "/Mixed/Pay.PXO", "");
    src = fixture.dir + "/Mixed/Src";
    // notes.txt matches the TXT type alone, so it tells the files of Lint (TXT and C) from those
    // of Compile (C).
    for (const char *name : {"a.c", "b.c", "notes.txt"})
      writeBytes(src + "/" + name, "x\n");
    // The message box records outlast a test, and the entry tests check exact counts.
    OrxResetMessageBoxes();
  }
  // This body runs before the members are destroyed, so the process has left the project's folder
  // by the time the fixture goes.
  ~BatchProject() override {
    chdir(previous);
    MU_RegisteredFreeAll();
  }
  // Writes the whole solution file anew, so a test can call it again to replace the constructor's
  // three actions. That has to happen before the project is opened, since opening is what loads
  // the actions.
  void solution(std::vector<Section> actions, std::vector<Section> moreTypes = {}) const {
    // These three types are in each solution written here. EXE and LOG, which some actions name as
    // output, have no type section.
    std::vector<Section> sections{{"Types::C", {{"mask", "*.c"}}},
                                  {"Types::OBJ", {{"mask", "*.o"}}},
                                  {"Types::TXT", {{"mask", "*.txt"}}}};
    sections.insert(sections.end(), moreTypes.begin(), moreTypes.end());
    sections.insert(sections.end(), actions.begin(), actions.end());
    writeBytes(fixture.dir + "/Config/proj.slx", sectionKeyText(minimalSolution(sections)));
  }
  // The project's file name as the project table keeps it.
  std::string full() const {
    // Looks the name up through the project table instead of using the fixture's own spelling, so
    // that comparisons hold even where the table spells the path differently.
    return IPHProject::find(fixture.project.c_str())->projectFile().str();
  }
  // Reads the engine's global list as it stands, in list order, so it reflects the project opened
  // last.
  static std::vector<std::string> catalogue() {
    std::vector<std::string> names;
    for (auto *e = dezoviruGlobal.actionCatalogue; e != nullptr; e = e->pNext)
      names.push_back(e->pAction->pszActionName);
    return names;
  }
};

TEST_F(BatchProject, ConstructionResetsTheRecordAndEntersTheFrontEnd) {
  // Leftovers of an earlier run are planted in the global record: without them the later checks
  // for an empty makefile name and a zero stop flag could pass with no reset at all.
  dezoviruSetName(dezoviruGlobal.makefileName, "old.mak");
  dezoviruGlobal.stopRequested = 1;
  IPHMMakeOptions given = IPHMMakeOptionsMgr::null();
  given.genForce = IPHOptionOn;
  given.display = IPHOptionOn;
  {
    // The inner scope ends the front end's life before the last four checks, which look at what
    // its destructor leaves in the record.
    Batch batch(fixture.project, given);
    const _DEZOVIRU_GLOBAL &g = dezoviruGlobal;
    EXPECT_EQ(g.frontEnd, &batch);
    EXPECT_STREQ(g.recordExtension, ".$mm");
    EXPECT_STREQ(g.makefileName, "");
    EXPECT_EQ(g.stopRequested, 0u);
    ASSERT_NE(g.idleEvent, nullptr);
    EXPECT_TRUE(g.idleEvent->isPosted());
    ASSERT_NE(g.output, nullptr);
    EXPECT_EQ(g.output->saved, 1);
    ASSERT_NE(g.directories, nullptr);
    EXPECT_NE(g.mutex, nullptr);
    ASSERT_NE(g.projectFile, nullptr);
    ASSERT_NE(g.meam, nullptr);
    EXPECT_STREQ(g.projectName, full().c_str());
    EXPECT_EQ(batch.getProjectName().str(), full());
    // 28 bytes are seven 32-bit words, the size word itself included.
    EXPECT_EQ(g.preferences.size, 28u);
    EXPECT_EQ(g.preferences.showResults, 1u);
    // The given switches first, then the project's stored options (the defaults).
    const IPHMMakeOptions &o = batch.getOptions();
    EXPECT_EQ(o.genForce, IPHOptionOn);
    EXPECT_EQ(o.display, IPHOptionOn);
    EXPECT_EQ(o.genMakeFile, IPHOptionOn);
    EXPECT_EQ(o.prompt, IPHOptionOn);
    EXPECT_STREQ(o.genScript, "IPHMMGEN.CMD");
    EXPECT_EQ(batch.getMaskBufferSize(), 1024u);
    // Construction finds the project and its options but does not open it; openProject is a
    // separate step.
    EXPECT_FALSE(batch.isProjectOpen());
  }
  // The destructor sets these pointers back to null, so later code can tell from the record that
  // no front end is active.
  EXPECT_EQ(dezoviruGlobal.frontEnd, nullptr);
  EXPECT_EQ(dezoviruGlobal.projectFile, nullptr);
  EXPECT_EQ(dezoviruGlobal.output, nullptr);
  EXPECT_EQ(dezoviruGlobal.directories, nullptr);
}

// With an empty project name the switches given are not kept: genForce and genDepFile go in as On
// and come out as Off. The front end still enters itself in the record, but there is no project
// file.
TEST_F(BatchProject, WithoutAProjectTheDefaultsHold) {
  IPHMMakeOptions given = IPHMMakeOptionsMgr::null();
  given.genForce = IPHOptionOn;
  given.genDepFile = IPHOptionOn;
  Batch batch("", given);
  EXPECT_EQ(batch.getOptions().genForce, IPHOptionOff);
  EXPECT_EQ(batch.getOptions().genDepFile, IPHOptionOff);
  EXPECT_STREQ(batch.getOptions().depFileExt, ".DEP");
  EXPECT_EQ(dezoviruGlobal.projectFile, nullptr);
  EXPECT_EQ(dezoviruGlobal.frontEnd, &batch);
}

TEST_F(BatchProject, ASecondFrontEndTakesTheRecordOver) {
  // Held by pointer so that it can be destroyed after the second one is gone; two locals in the
  // same scope would end in the reverse order.
  auto first = std::make_unique<Batch>(fixture.project, IPHMMakeOptionsMgr::null());
  {
    Batch second(fixture.project, IPHMMakeOptionsMgr::null());
    EXPECT_EQ(dezoviruGlobal.frontEnd, &second);
    EXPECT_NE(dezoviruGlobal.projectFile, nullptr);
  }
  // The second front end leaves null behind; it does not hand the record back to the first, which
  // still exists at this point.
  EXPECT_EQ(dezoviruGlobal.frontEnd, nullptr);
  // The first one no longer owns the record: it leaves it alone.
  first.reset();
  EXPECT_EQ(dezoviruGlobal.frontEnd, nullptr);
}

TEST_F(BatchProject, LeftoverScriptFilesGoWithTheFrontEnd) {
  const std::string records = fixture.dir + "/ZZ03.$mm", makefile = fixture.dir + "/ZZ03.$mf",
                    other = fixture.dir + "/ZZ03.$md";
  for (const std::string &name : {records, makefile, other})
    writeBytes(name, "x");
  {
    Batch batch(fixture.project, IPHMMakeOptionsMgr::null());
    // Deletion follows the names entered in the record, not the file extension. The .$md file is
    // never entered, so it must still be there afterwards.
    dezoviruSetName(dezoviruGlobal.scriptRecordName, records.c_str());
    dezoviruSetName(dezoviruGlobal.scriptMakefileName, makefile.c_str());
  }
  EXPECT_FALSE(std::filesystem::exists(records));
  EXPECT_FALSE(std::filesystem::exists(makefile));
  EXPECT_TRUE(std::filesystem::exists(other));
}

TEST_F(BatchProject, OpeningLoadsTheActionsAndTheFiles) {
  Batch batch(fixture.project, IPHMMakeOptionsMgr::null());
  // openProject takes a writable char pointer, so the test passes the buffer of a copy, not
  // c_str().
  std::string name = fixture.project;
  ASSERT_EQ(batch.openProject(name.data()), 0) << testing::PrintToString(batch.reports);
  EXPECT_TRUE(batch.isProjectOpen());
  EXPECT_EQ(catalogue(), (std::vector<std::string>{"Compile", "Link", "Lint"}));
  EXPECT_STREQ(dezoviruGlobal.projectTitle, "Payroll");
  EXPECT_STREQ(dezoviruGlobal.makefileName, "pay.mak");
  // The event has to be posted again when opening ends, or a wait for the idle state would not
  // return.
  EXPECT_TRUE(dezoviruGlobal.idleEvent->isPosted());
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Opening makes the project's source folder the current one, which is why the fixture restores
  // the old folder.
  EXPECT_EQ(std::filesystem::path(cwd), std::filesystem::path(src));
  std::vector<std::string> names;
  for (IPH_ULONG i = 0; i < batch.getFileCount(); ++i) {
    const UI_FILENAME &file = batch.getFiles()[i].File;
    const std::string path = file.szFilePathName;
    // The offset is where the name starts: just after the last backslash.
    ASSERT_GT(file.ulFileNameOffset, 0u) << path;
    EXPECT_EQ(path[file.ulFileNameOffset - 1], '\\') << path;
    EXPECT_EQ(path.find('\\', file.ulFileNameOffset), std::string::npos) << path;
    names.push_back(path.substr(file.ulFileNameOffset));
    EXPECT_EQ(batch.getFiles()[i].fInserted, 0u);
  }
  // The order in which a folder's files are met is not fixed, so the names are sorted before they
  // are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.c", "b.c", "notes.txt"}));
  EXPECT_EQ(batch.status.front(), "1:#11042");
  EXPECT_TRUE(batch.reports.empty());
}

TEST_F(BatchProject, ASolutionWithoutUsableActionsIs17395) {
  // An action without an output type is not usable. As it is the only one, the catalogue stays
  // empty and opening fails; the code returned and the code reported are both 17395.
  solution({batchFileAction("Half", "C", "")});
  Batch batch(fixture.project, IPHMMakeOptionsMgr::null());
  std::string name = fixture.project;
  EXPECT_EQ(batch.openProject(name.data()), 17395);
  EXPECT_EQ(batch.reports, (std::vector<std::string>{"17395|"}));
  EXPECT_FALSE(batch.isProjectOpen());
  // The idle event must be posted on the failing path too.
  EXPECT_TRUE(dezoviruGlobal.idleEvent->isPosted());
}

// Adds a front end with its project open. It is built in open() and not in the constructor, so
// that a test can write another solution first.
struct Opened : BatchProject {
  std::unique_ptr<Batch> batch;
  void open() {
    batch = std::make_unique<Batch>(fixture.project, IPHMMakeOptionsMgr::null());
    std::string name = fixture.project;
    // ASSERT_EQ returns from open() alone; the calling test goes on after a failure. The reports
    // are cleared below so that tests see just what their own calls report.
    ASSERT_EQ(batch->openProject(name.data()), 0);
    batch->reports.clear();
  }
  // Runs before the base destructor, so the front end goes while the project's folder still exists
  // and is still current. The registered blocks are freed ahead of it.
  ~Opened() override {
    MU_RegisteredFreeAll();
    batch.reset();
  }
};

// Files in array order as the lists give them, to compare with the lists.
std::vector<std::string> inArrayOrder(const Batch &batch, const std::vector<std::string> &wanted) {
  // buildLists gives files in the order of the front end's array, which depends on the folder
  // walk. Filtering that array by the wanted names yields an expected list in the same order.
  std::vector<std::string> names;
  for (IPH_ULONG i = 0; i < batch.getFileCount(); ++i) {
    const UI_FILENAME &f = batch.getFiles()[i].File;
    const std::string name = f.szFilePathName + f.ulFileNameOffset;
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end())
      names.push_back(name);
  }
  return names;
}

TEST_F(Opened, NamedActionsTable) {
  open();
  // The rows show the rules for named actions. Case is ignored and a repeat counts once, so
  // "compile" and "COMPILE" give one Compile. Unknown names are skipped while another one matches,
  // and give 17395 when none does. The result follows the catalogue, not the order of naming. An
  // action without matching files fails with 17397 and its title, but passes beside one that has
  // files.
  const struct {
    std::vector<const char *> names;
    int32_t result;
    std::vector<std::string> actions, files;
    std::vector<std::string> reports;
  } rows[] = {
      {{"compile", "COMPILE", "nosuch"}, 0, {"Compile"}, {"a.c", "b.c"}, {}},
      {{"Lint", "Compile"}, 0, {"Compile", "Lint"}, {"a.c", "b.c", "notes.txt"}, {}},
      {{"nosuch"}, 17395, {}, {}, {"17395|"}},
      {{"Link"}, 17397, {}, {}, {"17397|Link title"}},
      {{"Link", "Compile"}, 0, {"Compile", "Link"}, {"a.c", "b.c"}, {}},
  };
  for (const auto &row : rows) {
    batch->name(row.names);
    batch->reports.clear();
    std::vector<std::string> actions, files;
    EXPECT_EQ(batch->lists(actions, files), row.result) << row.names.front();
    EXPECT_EQ(actions, row.actions) << row.names.front();
    EXPECT_EQ(files, inArrayOrder(*batch, row.files)) << row.names.front();
    EXPECT_EQ(batch->reports, row.reports) << row.names.front();
    // A failed row has no selection to compare, so the set checks apply to successful rows.
    if (row.result != 0)
      continue;
    std::string actionSet, fileSet;
    // Each entry ends in a blank, the last one too: Compile and Link give '/action "Compile"
    // /action "Link" ' with the blank at the end.
    for (const std::string &a : row.actions)
      actionSet += "/action \"" + a + "\" ";
    EXPECT_EQ(batch->actionSet.str(), actionSet);
    // buildLists marks the array entries that fit the chosen actions, and the file set must name
    // just those, by full path with forward slashes.
    for (IPH_ULONG i = 0; i < batch->getFileCount(); ++i)
      if (batch->getFiles()[i].fFileValidForAType != 0)
        fileSet += "/file \"" + slashed(batch->getFiles()[i].File.szFilePathName) + "\" ";
    EXPECT_EQ(batch->fileSet.str(), fileSet);
    // The row's list nodes are released before the next row builds new ones.
    MU_RegisteredFreeAll();
  }
}

TEST_F(Opened, CopiedActionsOwnTheirTypeLists) {
  open();
  batch->name({"Lint"});
  _ORLOP_ACTIONS_LIST *a = nullptr;
  _ORLOP_FILENAMES_LIST *f = nullptr;
  IString actionSet, fileSet;
  // Called directly and not through lists(), which keeps names alone; this test needs the nodes
  // themselves.
  ASSERT_EQ(batch->buildLists(&a, &f, &actionSet, &fileSet), 0);
  const ORLOP_IPH_ACTION &copy = *a->pAction;
  // Lint is the third action of the solution, hence two steps along the catalogue.
  const ORLOP_IPH_ACTION &original = *dezoviruGlobal.actionCatalogue->pNext->pNext->pAction;
  EXPECT_EQ(copy.pszActionName, original.pszActionName); // shared
  EXPECT_NE(copy.pszPrjSrcMask, original.pszPrjSrcMask);
  // The source types "TXT;C" are stored with a closing semicolon. The token copy below needs its
  // own memory because its separators become string ends: "TXT" starts at 0, and "C" at 4, after
  // three letters and a terminator.
  EXPECT_STREQ(copy.pszPrjSrcMask, "TXT;C;");
  EXPECT_NE(copy.pszTokSrcMask, copy.pszPrjSrcMask);
  EXPECT_STREQ(copy.pszTokSrcMask, "TXT");
  EXPECT_STREQ(copy.pszTokSrcMask + 4, "C");
  EXPECT_EQ(a->pActTok, nullptr);
  EXPECT_EQ(a->pNext, nullptr);
  EXPECT_EQ(dezoviruGlobal.actionTypes, ORLOP_KIND_OTHER);
  EXPECT_EQ(std::string(batch->getMaskBuffer()), "TXT;C;");
}

TEST_F(Opened, CompilerTypesDependOnALinker) {
  // The two names make one action a compiler and the other a linker, as the kinds checked at the
  // end show. LinkerInBase is an extra type that neither action names itself.
  solution({batchFileAction("C++ Compiler", "C", "OBJ"), batchFileAction("Linker", "OBJ", "EXE")},
           {{"Types::LinkerInBase", {{"mask", "*.lib"}}}});
  open();
  batch->name({"C++ Compiler"});
  std::vector<std::string> actions, files;
  ASSERT_EQ(batch->lists(actions, files), 0);
  // With no linker chosen, LinkerInBase follows the compiler's own type. With the linker chosen
  // too, its OBJ type takes that place and the buffer reads "C;OBJ;".
  EXPECT_EQ(std::string(batch->getMaskBuffer()), "C;LinkerInBase;");
  MU_RegisteredFreeAll();
  batch->name({"Linker", "C++ Compiler"});
  // lists() appends, so the names of the first call would otherwise stay in the vectors.
  actions.clear();
  files.clear();
  ASSERT_EQ(batch->lists(actions, files), 0);
  EXPECT_EQ(std::string(batch->getMaskBuffer()), "C;OBJ;");
  EXPECT_EQ(dezoviruGlobal.actionTypes, ORLOP_KIND_COMPILER | ORLOP_KIND_LINKER);
}

TEST_F(Opened, TheMaskBufferGrowsByDoubling) {
  // The lengths are picked to pass the buffer's limits. One and Two need 2 + 601 + 4 + 601 = 1208
  // characters and a terminator, more than the starting 1024, so the size becomes 2048. Three adds
  // 4 + 1101 for a total of 2313, which takes it to 4096.
  const std::string longType(600, 'Q'), longerType(1100, 'R');
  solution(
      {batchFileAction("One", "C;" + longType, "OBJ"),
       batchFileAction("Two", "TXT;" + longType, "LOG"),
       batchFileAction("Three", "TXT;" + longerType, "LOG")},
      {{"Types::" + longType, {{"mask", "*.q"}}}, {"Types::" + longerType, {{"mask", "*.r"}}}});
  open();
  batch->name({"One", "Two"});
  std::vector<std::string> actions, files;
  ASSERT_EQ(batch->lists(actions, files), 0);
  EXPECT_EQ(batch->getMaskBufferSize(), 2048u);
  // The long type is there twice: types that two actions share are not merged in the buffer.
  EXPECT_EQ(std::string(batch->getMaskBuffer()), "C;" + longType + ";TXT;" + longType + ";");
  MU_RegisteredFreeAll();
  batch->name({"One", "Two", "Three"});
  ASSERT_EQ(batch->lists(actions, files), 0);
  EXPECT_EQ(batch->getMaskBufferSize(), 4096u);
}

TEST_F(Opened, TheLastRunsSelectionInStoredOrder) {
  open();
  // The source folder keeps its slashes and the file name follows a backslash, the form in which
  // the front end's file array holds paths.
  const std::string a = src + "\\a.c", notes = src + "\\notes.txt";
  IString actionSet, fileSet;
  // No actions are named in the options here, so buildLists takes the stored selection. Lint is
  // stored ahead of Compile to show that the stored order wins over the catalogue's, and "Gone"
  // shows that a name no longer in the solution is skipped.
  for (const char *name : {"Lint", "Gone", "Compile"})
    IPHMeam::addToActionSet(actionSet, name);
  for (const std::string &path : {notes, src + "\\gone.c", a})
    IPHMeam::addToFileSet(fileSet, path.c_str());
  dezoviruGlobal.meam->setActionSet(actionSet);
  dezoviruGlobal.meam->setFileSet(fileSet);
  // Stored paths are compared as the walk gives them.
  std::vector<std::string> walked;
  for (IPH_ULONG i = 0; i < batch->getFileCount(); ++i)
    walked.push_back(batch->getFiles()[i].File.szFilePathName);
  // Checks the spelling of the path first: if the walk named files in another way, the lists would
  // fail below for a reason that is hard to see.
  ASSERT_NE(std::find(walked.begin(), walked.end(), a), walked.end())
      << testing::PrintToString(walked);

  std::vector<std::string> actions, files;
  ASSERT_EQ(batch->lists(actions, files), 0) << testing::PrintToString(batch->reports);
  EXPECT_EQ(actions, (std::vector<std::string>{"Lint", "Compile"}));
  EXPECT_EQ(files, (std::vector<std::string>{"notes.txt", "a.c"}));
  EXPECT_EQ(batch->actionSet.str(), "/action \"Lint\" /action \"Compile\" ");
  // Stored as Linux names the files.
  EXPECT_EQ(batch->fileSet.str(), "/file \"" + slashed(notes) + "\" /file \"" + slashed(a) + "\" ");
}

TEST_F(Opened, NoStoredFilesIsReportedTwice) {
  open();
  IString actionSet;
  IPHMeam::addToActionSet(actionSet, "Compile");
  IPHMeam::addToActionSet(actionSet, "Lint");
  dezoviruGlobal.meam->setActionSet(actionSet);
  // The stored actions exist but no file is stored. The first report carries the titles of all the
  // chosen actions joined by a comma, the second has no insert.
  dezoviruGlobal.meam->setFileSet("");
  std::vector<std::string> actions, files;
  EXPECT_EQ(batch->lists(actions, files), 17397);
  EXPECT_EQ(batch->reports,
            (std::vector<std::string>{"17397|Compile title, Lint title", "17397|"}));
  batch->reports.clear();
  // With the action set empty as well, the missing actions are what is reported, again twice, and
  // the code becomes 17395.
  dezoviruGlobal.meam->setActionSet("");
  EXPECT_EQ(batch->lists(actions, files), 17395);
  EXPECT_EQ(batch->reports, (std::vector<std::string>{"17395|", "17395|"}));
}

// EXPECT is used because gtest's ASSERT macros cannot return from a function that has a result. If
// stat fails, the zeroed struct makes the answer 0.
time_t modified(const std::string &path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mtime;
}

// The records go beside the makefile under a hidden name (no file the project lists), with the
// paths as Linux names them; the records file an older run left under the listed name goes.
TEST_F(Opened, TheRecordsFileIsHiddenWithLinuxPaths) {
  open();
  IPHOutput &output = *dezoviruGlobal.output;
  output.recordText = ":TARGET..\\pay\n:DEPENDENCY.\nsub\\a.o\n";
  // pay.$mm shares its stem with the makefile pay.mak and is removed; keep.$mm has the same
  // extension but another stem and has to stay.
  writeBytes(src + "/pay.$mm", ":TARGET.old\n");
  writeBytes(src + "/keep.$mm", "not records\n");
  // Without this switch saveFiles writes no makefile but still writes the records, so the test
  // sees the records file by itself.
  batch->setGenMakeFile(IPHOptionNotGiven);
  ASSERT_EQ(batch->saveFiles(), 0);
  EXPECT_EQ(readBytes(src + "/.pay.$mm"), ":TARGET../pay\n:DEPENDENCY.\nsub/a.o\n");
  EXPECT_FALSE(std::filesystem::exists(src + "/pay.$mm"));
  EXPECT_TRUE(std::filesystem::exists(src + "/keep.$mm"));
  // The walk over the project's folders leaves it out, as any hidden file.
  IPHProject::Ptr project = IPHProject::find(IString(fixture.project.c_str()));
  // The folders are read again after the file was written; an earlier list could not contain it in
  // any case and would prove nothing.
  project->refreshAllFiles();
  std::vector<IPHFile *> files;
  project->files(files);
  for (const IPHFile *file : files)
    EXPECT_EQ(file->fullName().str().find(".pay.$mm"), std::string::npos) << file->fullName();
}

TEST_F(Opened, SavingWritesTheFilesAndTheSelection) {
  open();
  IPHOutput &output = *dezoviruGlobal.output;
  output.makefileText = "all:\n";
  output.dependencyText = "dep\n";
  output.recordText = "records\n";
  output.actionSet = "/action \"Compile\" ";
  output.fileSet = "/file \"x\" ";
  // Marks the output as unsaved, so the later check for 1 shows that saveFiles set it.
  output.saved = 0;

  batch->setGenMakeFile(IPHOptionNotGiven);
  ASSERT_EQ(batch->saveFiles(), 0);
  EXPECT_FALSE(std::filesystem::exists(src + "/pay.mak"));
  EXPECT_FALSE(std::filesystem::exists(src + "/pay.DEP"));
  EXPECT_EQ(readBytes(src + "/.pay.$mm"), "records\n");
  // The timestamp belongs to the makefile. None was written, so it stays 0.
  EXPECT_EQ(dezoviruGlobal.meam->getTimestamp(), 0u);
  EXPECT_EQ(output.saved, 1);
  EXPECT_EQ(batch->status.back(), "2: ");
  EXPECT_EQ(batch->status[batch->status.size() - 2], "1:#11051pay.mak");
  batch->saveSettings();
  // A save without a makefile does not store the selection, though the project is still noted in
  // the profile as the last one.
  EXPECT_EQ(dezoviruGlobal.meam->getActionSet().str(), "");
  EXPECT_EQ(OProfile().elementWithKey("ORX Plexhall", "IPH_GLOBAL_MAKELAST").str(),
            batch->getProjectName().str());

  batch->setGenMakeFile(IPHOptionOn);
  ASSERT_EQ(batch->saveFiles(), 0);
  EXPECT_EQ(readBytes(src + "/pay.mak"), "all:\n");
  // The makefile's own modification time is stored, which lets a later run tell whether the file
  // was changed since.
  EXPECT_EQ(dezoviruGlobal.meam->getTimestamp(), static_cast<uint32_t>(modified(src + "/pay.mak")));
  batch->saveSettings();
  EXPECT_EQ(dezoviruGlobal.meam->getActionSet().str(), "/action \"Compile\" ");
  EXPECT_EQ(dezoviruGlobal.meam->getFileSet().str(), "/file \"x\" ");
}

TEST_F(BatchProject, EntryWithoutPromptRefusesAHandEditedMakefile) {
  const std::string makefile = src + "/pay.mak";
  writeBytes(makefile, "edited\n");
  // The makefile is dated 4000000 and the stored timestamp is 3999990, so the file is ten seconds
  // newer than the generator's last write and counts as edited by hand.
  const utimbuf times{4000000, 4000000};
  ASSERT_EQ(utime(makefile.c_str(), &times), 0);
  IPHMeam(fixture.project.c_str()).setTimestamp(3999990);
  IPHMMakeOptions options = IPHMMakeOptionsMgr::null();
  // With prompt off nobody can be asked whether to overwrite, so the run has to refuse. With both
  // switches off the messages go to standard output, and no message box may appear.
  options.prompt = IPHOptionOff;
  options.display = IPHOptionOff;
  testing::internal::CaptureStdout();
  const int32_t result = IPHDezoViru(fixture.project.c_str(), options);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 17390);
  EXPECT_NE(out.find(IPHMessageText(17392, full().c_str()).str() + "\n" +
                     IPHMessageText(11052).str() + "\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(IPHMessageText(17390, full().c_str()).str()), std::string::npos) << out;
  EXPECT_EQ(OrxMessageBoxCount(), 0u);
  // The refusal comes before anything is written: the edited text is intact.
  EXPECT_EQ(readBytes(makefile), "edited\n");
  EXPECT_EQ(dezoviruGlobal.frontEnd, nullptr);
}

TEST_F(BatchProject, EntryShowsAnExceptionAndAnswersItsCode) {
  IPHMMakeOptions options = IPHMMakeOptionsMgr::null();
  // Display off selects the batch front end, while prompt on lets the error appear in a message
  // box. The exception does not leave the entry; the caller gets a nonzero code.
  options.prompt = IPHOptionOn;
  options.display = IPHOptionOff;
  const int32_t result = IPHDezoViru((fixture.dir + "/Missing.pxp").c_str(), options);
  EXPECT_NE(result, 0);
  ASSERT_EQ(OrxMessageBoxCount(), 1u);
  ORX_MESSAGE_BOX_RECORD record{};
  ASSERT_TRUE(OrxGetMessageBoxRecord(0, &record));
  EXPECT_EQ(std::string(record.caption),
            IDynamicLinkLibrary(resourceFileName()).loadString(10030).str());
  EXPECT_EQ(dezoviruGlobal.frontEnd, nullptr);
}

} // namespace
