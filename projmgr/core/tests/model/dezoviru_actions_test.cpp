// DezoViru's project state and its catalogue of actions.
#include "orlop_fixture.h"
#include "project_files.h"
#include "test_support.h"

#include <dezoviru_meam.hpp>
#include <iph_project_file.hpp>

#include <iphcmdp.hpp>
#include <iphmsg.hpp>

#include <iexcept.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utime.h>
#include <vector>

namespace {

using orlop_test::RecordingFrontEnd;

// An empty OUTPUT leaves the key out altogether instead of writing an empty value. That is how a
// test gets an action without a target.
Section actionsFileAction(const std::string &name, const std::string &input,
                          const std::string &output) {
  std::vector<std::pair<std::string, std::string>> keys{
      {"title", name + " title"}, {"program", name + ".exe"}, {"input", input}};
  if (!output.empty())
    keys.emplace_back("output", output);
  return {"FileTools::" + name, keys};
}

// A front end whose switches a test sets.
class FrontEnd : public RecordingFrontEnd {
public:
  // Only the pointer is stored, so the text of DEPFILEEXT must live as long as the option is in
  // use. Null is allowed and is one of the tested cases.
  void set(IPHCommandOption genMakeFile, IPHCommandOption genForce, const char *depFileExt) {
    options.genMakeFile = genMakeFile;
    options.genForce = genForce;
    options.depFileExt = const_cast<char *>(depFileExt);
  }
};

// A project whose solution holds ACTIONS, entered in the global record.
struct Catalogue : ::testing::Test {
  // Members are destroyed in reverse order, so the fixture outlives the two objects opened on its
  // project path.
  ProjectFixture fixture;
  FrontEnd frontEnd;
  std::unique_ptr<IPHProjectFile> projectFile;
  std::unique_ptr<IPHMeam> meam;
  // The head carries no action itself: loaded entries start at head.pNext. It is a member, so only
  // the chain behind it may be given to XActions_Free().
  ORLOP_ACTIONS_LIST head{};

  // Puts the solution and the state file on disk first, then builds the objects on the project and
  // enters them in the global record. A test that needs other options or another makefile changes
  // them after this call and before XActions_Load().
  void open(std::vector<Section> actions) {
    std::vector<Section> types{{"Types::C", {{"mask", "*.c"}}}, {"Types::OBJ", {{"mask", "*.o"}}}};
    types.insert(types.end(), actions.begin(), actions.end());
    writeBytes(fixture.dir + "/Config/proj.slx", sectionKeyText(minimalSolution(types)));
    // An empty state file is enough for a readable state whose timestamp is 0. With the file gone,
    // the load returns 31.
    writeBytes(fixture.dir + "/Mixed/Pay.PXO", "");
    projectFile = std::make_unique<IPHProjectFile>(fixture.project.c_str());
    meam = std::make_unique<IPHMeam>(fixture.project.c_str());
    // The record gets plain pointers, while the unique_ptr members stay the owners. The destructor
    // must clear them again.
    dezoviruGlobal.projectFile = projectFile.get();
    dezoviruGlobal.meam = meam.get();
    dezoviruGlobal.frontEnd = &frontEnd;
    dezoviruGlobal.stopRequested = 0;
    dezoviruSetName(dezoviruGlobal.recordExtension, ".$mm");
    dezoviruSetName(dezoviruGlobal.projectName, "Pay");
    frontEnd.set(IPHOptionOn, IPHOptionOff, ".DEP");
  }
  void openDefault() {
    open({actionsFileAction("Compile", "C", "OBJ"), actionsFileAction("Link", "OBJ", "EXE")});
  }
  std::vector<std::string> names() const {
    std::vector<std::string> list;
    for (const ORLOP_ACTIONS_LIST *e = head.pNext; e != nullptr; e = e->pNext)
      list.push_back(e->pAction->pszActionName);
    return list;
  }
  // The global record outlives each test. This body runs before the members are destroyed, so the
  // record never points at a dead project file, state object or front end.
  ~Catalogue() override {
    XActions_Free(head.pNext);
    dezoviruGlobal.projectFile = nullptr;
    dezoviruGlobal.meam = nullptr;
    dezoviruGlobal.frontEnd = nullptr;
    // Deleting null does nothing, so a test in which no directories were set passes here too.
    delete dezoviruGlobal.directories;
    dezoviruGlobal.directories = nullptr;
    dezoviruGlobal.stopRequested = 0;
  }
};

// The token form: the items of a NUL-separated list ended by two NULs.
std::vector<std::string> tokens(const char *list) {
  // Each step skips an item and its NUL. The loop ends at the first empty item, and LIST must not
  // be null because its first character is read at once.
  std::vector<std::string> items;
  for (; *list != '\0'; list += std::strlen(list) + 1)
    items.emplace_back(list);
  return items;
}

// A std::string cannot be made from a null pointer, so null is turned into a text that a failed
// comparison can print.
std::string actionsTextOf(const char *text) { return text == nullptr ? "(null)" : text; }

// The name is cut at its first dot, so "a.b.c" gives "a.DEP". With "proj.dep" the extension ".DEP"
// would name the makefile itself if case is ignored, so ".ddp" is taken and also left in the
// option. An empty or null extension becomes ".dep" in the same way. The record file gets a dot
// before its base name, after any folder.
TEST_F(Catalogue, FileNamesTable) {
  const struct {
    const char *makefile, *depFileExt;
    const char *makefileName, *dependency, *records, *extensionAfter;
  } rows[] = {
      {"", ".DEP", "makefile", "makefile.DEP", ".makefile.$mm", ".DEP"},
      {"build.mak", ".DEP", "build.mak", "build.DEP", ".build.$mm", ".DEP"},
      {"proj.dep", ".DEP", "proj.dep", "proj.ddp", ".proj.$mm", ".ddp"},
      {"proj", "", "proj", "proj.dep", ".proj.$mm", ".dep"},
      {"proj", nullptr, "proj", "proj.dep", ".proj.$mm", ".dep"},
      // A lone "." after the base is dropped.
      {"x.mak", ".", "x.mak", "x", ".x.$mm", "."},
      {"a.b.c", ".DEP", "a.b.c", "a.DEP", ".a.$mm", ".DEP"},
      // Dots of a folder are not the name's.
      {"sub.d\\real.mak", ".DEP", "sub.d\\real.mak", "sub.d\\real.DEP", "sub.d\\.real.$mm", ".DEP"},
      {"sub.d/proj.dep", ".DEP", "sub.d/proj.dep", "sub.d/proj.ddp", "sub.d/.proj.$mm", ".ddp"},
  };
  openDefault();
  for (const auto &row : rows) {
    projectFile->project()->makefile(row.makefile);
    // The load may replace the extension in the options, so it is set anew for each row.
    // Generation is off, which keeps the question about a changed makefile out of this test.
    frontEnd.set(IPHOptionOff, IPHOptionOff, row.depFileExt);
    // Loading appends to the chain, so the old entries are freed first, and the pointer is cleared
    // because it would otherwise lead into freed memory.
    XActions_Free(head.pNext);
    head.pNext = nullptr;
    ASSERT_EQ(XActions_Load(&head), 0) << row.makefile;
    EXPECT_STREQ(dezoviruGlobal.makefileName, row.makefileName);
    EXPECT_STREQ(dezoviruGlobal.dependencyFileName, row.dependency) << row.makefile;
    EXPECT_STREQ(dezoviruGlobal.recordFileName, row.records);
    EXPECT_EQ(actionsTextOf(frontEnd.getOptions().depFileExt), row.extensionAfter) << row.makefile;
  }
  // The last row's makefile has a folder part, "sub.d/", yet the home directory is still the
  // project's own.
  EXPECT_STREQ(dezoviruGlobal.homeDirectory, (fixture.dir + "/Mixed/Src").c_str());
  ASSERT_NE(dezoviruGlobal.directories, nullptr);
  EXPECT_EQ(dezoviruGlobal.directories->str(), fixture.dir + "/Mixed/Src");
}

// An action without an output is left out of the list. Two actions whose names differ only in case
// are both kept, in the order of the solution.
TEST_F(Catalogue, RecordsOfTheActions) {
  open({actionsFileAction("C++ Compiler", "C", "OBJ"), actionsFileAction("NoTarget", "C", ""),
        actionsFileAction("linker", "OBJ;C", "EXE"), actionsFileAction("Linker", "OBJ", "EXE"),
        actionsFileAction("Build Static Library", "OBJ", "LIB")});
  ASSERT_EQ(XActions_Load(&head), 0);
  ASSERT_EQ(names(),
            (std::vector<std::string>{"C++ Compiler", "linker", "Linker", "Build Static Library"}));
  const ORLOP_IPH_ACTION &compiler = *head.pNext->pAction;
  EXPECT_STREQ(compiler.pszActionTitle, "C++ Compiler title");
  EXPECT_STREQ(compiler.pszCommand, "C++ Compiler.exe");
  EXPECT_STREQ(compiler.pszPrjSrcMask, "C;");
  EXPECT_STREQ(compiler.pszPrjTgtMask, "OBJ;");
  // The alternative masks add a linker entry to the plain ones: "C;" becomes "C;LinkerInBase;".
  // For an action of the other kind they stay null, so a reader has to test them before use.
  EXPECT_STREQ(compiler.pszPrjSrcAltMask, "C;LinkerInBase;");
  EXPECT_STREQ(compiler.pszPrjTgtAltMask, "OBJ;LinkerOut;");
  EXPECT_EQ(tokens(compiler.pszTokSrcMask), (std::vector<std::string>{"C"}));
  EXPECT_EQ(tokens(compiler.pszTokSrcAltMask), (std::vector<std::string>{"C", "LinkerInBase"}));
  EXPECT_EQ(tokens(compiler.pszTokTgtAltMask), (std::vector<std::string>{"OBJ", "LinkerOut"}));
  EXPECT_EQ(compiler.vatActionType, ORLOP_KIND_COMPILER);
  EXPECT_EQ(head.pNext->pActTok, nullptr);

  const ORLOP_IPH_ACTION &lower = *head.pNext->pNext->pAction;
  // The lower-case name is not recognised as the linker and falls into the other kind.
  EXPECT_EQ(lower.vatActionType, ORLOP_KIND_OTHER);
  EXPECT_EQ(lower.pszPrjSrcAltMask, nullptr);
  EXPECT_EQ(lower.pszTokTgtAltMask, nullptr);
  EXPECT_STREQ(lower.pszPrjSrcMask, "OBJ;C;");
  EXPECT_EQ(tokens(lower.pszTokSrcMask), (std::vector<std::string>{"OBJ", "C"}));
  EXPECT_EQ(head.pNext->pNext->pNext->pAction->vatActionType, ORLOP_KIND_LINKER);
  EXPECT_EQ(head.pNext->pNext->pNext->pNext->pAction->vatActionType, ORLOP_KIND_STATIC_LIB);
}

// Nothing is replaced or checked for duplicates: a second load of the same solution doubles the
// entries. Callers that want a fresh list free the old one first.
TEST_F(Catalogue, LoadAppendsAfterWhatTheHeadAlreadyHolds) {
  openDefault();
  ASSERT_EQ(XActions_Load(&head), 0);
  ASSERT_EQ(XActions_Load(&head), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"Compile", "Link", "Compile", "Link"}));
}

// Each kind is a power of two, and 64 takes whatever matches no name. A different case or one
// trailing blank is enough to end there.
TEST(ActionKinds, NamesComparedExactly) {
  const struct {
    const char *name;
    IPH_ULONG kind;
  } rows[] = {{"C++ Compiler", 1},   {"Import Lib (from def)", 2},
              {"Linker", 4},         {"Make Def file", 8},
              {"Make Exp file", 16}, {"Build Static Library", 32},
              {"linker", 64},        {"C++ compiler", 64},
              {"Linker ", 64},       {"", 64}};
  for (const auto &row : rows)
    EXPECT_EQ(XActions_Kind(row.name), row.kind) << row.name;
}

TEST_F(Catalogue, NoUsableSolutionActionsIs17395) {
  // The solution still holds its two file types but no tool, so the load has no action to list.
  // The report carries the code and the project name.
  open({});
  EXPECT_EQ(XActions_Load(&head), 17395);
  EXPECT_EQ(frontEnd.reports, (std::vector<std::string>{"17395|Pay"}));
  EXPECT_EQ(head.pNext, nullptr);
}

TEST_F(Catalogue, StopRequestedLoadsNothing) {
  openDefault();
  // The name is set beforehand to show that the stop is seen before any file name is worked out.
  // The result is 0 all the same, so only the empty list tells this from a full load.
  dezoviruSetName(dezoviruGlobal.makefileName, "untouched");
  dezoviruGlobal.stopRequested = 1;
  EXPECT_EQ(XActions_Load(&head), 0);
  EXPECT_EQ(head.pNext, nullptr);
  EXPECT_STREQ(dezoviruGlobal.makefileName, "untouched");
  EXPECT_TRUE(frontEnd.reports.empty());
}

TEST_F(Catalogue, StoredStateRoundTrip) {
  openDefault();
  EXPECT_EQ(meam->getTimestamp(), 0u);
  const struct {
    const char *stored;
    uint32_t value;
  } rows[] = {{"12345", 12345}, {"", 0}, {"77x9", 77}, {"4294967295", 4294967295u}};
  // Digits are read up to the first other character, so "77x9" gives 77, and an empty value gives
  // 0. The last row is the largest unsigned 32-bit number, which a signed read would not hold.
  for (const auto &row : rows) {
    projectFile->project()->setOptions("IPHMMake::Timestamp", IPHProject::projectScope, row.stored);
    EXPECT_EQ(meam->getTimestamp(), row.value) << row.stored;
  }
  meam->setTimestamp(987654321u);
  IString raw;
  projectFile->project()->getOptions("IPHMMake::Timestamp", IPHProject::projectScope, raw);
  EXPECT_EQ(raw.str(), "987654321");

  IString actions;
  IPHMeam::initActionSet(actions);
  IPHMeam::addToActionSet(actions, "Compile");
  IPHMeam::addToActionSet(actions, "Link Objects");
  // Each entry is quoted and ends in a blank. The quotes keep "Link Objects" one word, and the
  // blank lets the next entry be appended directly.
  EXPECT_EQ(actions.str(), "/action \"Compile\" /action \"Link Objects\" ");
  meam->setActionSet(actions);
  IString files("old");
  // Starting a set empties the string it is given, so old contents do not leak into the new one.
  IPHMeam::initFileSet(files);
  EXPECT_EQ(files.str(), "");
  IPHMeam::addToFileSet(files, "a b.c");
  meam->setFileSet(files);

  // Read back through a second state object on the same project.
  IPHMeam again(fixture.project.c_str());
  EXPECT_EQ(again.getTimestamp(), 987654321u);
  EXPECT_EQ(again.getActionSet().str(), actions.str());
  EXPECT_EQ(again.getFileSet().str(), "/file \"a b.c\" ");
}

// The entries are counted first, then read one by one from the same parser.
TEST(MeamSets, ParsedBackEntryByEntry) {
  IString set;
  IPHMeam::addToActionSet(set, "Compile");
  IPHMeam::addToActionSet(set, "Link Objects");
  IPHCommandParser parser(set);
  const int count = IPHMeam::parseActionCount(parser);
  ASSERT_EQ(count, 2);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back(IPHMeam::parseActionSet(parser).str());
    // Reading an entry does not move on to the next one, so next() is needed between entries. For
    // two entries it is called once, and not after the last.
    if (i + 1 < count)
      parser.next();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Compile", "Link Objects"}));
  EXPECT_EQ(IPHMeam::parseFileCount(IPHCommandParser(IString())), 0);
}

TEST(MeamSets, OtherWordsAreInvalidOptions) {
  // The option is written in full; any case.
  IPHCommandParser upper("/FILE \"x\"");
  EXPECT_EQ(IPHMeam::parseFileSet(upper).str(), "x");
  // The action reader refuses the file option, a shortened option and a word without a slash.
  for (const char *text : {"/file \"x\"", "/act \"x\"", "x \"y\""}) {
    IPHCommandParser parser(text);
    try {
      IPHMeam::parseActionSet(parser);
      ADD_FAILURE() << text;
    } catch (const IException &exception) {
      // The message is built from the parser after the throw, so the parser must still stand at
      // the refused word.
      EXPECT_EQ(std::string(exception.text()), IPHMessageText(10010, parser.word(1)).str()) << text;
    }
  }
}

// The makefile on disk with its modification time set to STAMP.
void writeMakefile(const std::string &path, time_t stamp) {
  writeBytes(path, "all:\n");
  const utimbuf times{stamp, stamp};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// The answer 1 means nothing speaks against overwriting: no stamp is recorded, the times are
// equal, or the file is absent. Any difference gives 0, in either direction: one second less and
// one second more than 1000000 both do.
TEST(VerifyDates, Table) {
  const std::string dir = folder();
  const std::string path = dir + "/m.mak";
  writeMakefile(path, 1000000);
  const struct {
    uint32_t recorded;
    const char *file;
    int expected;
  } rows[] = {{0, "m.mak", 1},
              {1000000, "m.mak", 1},
              {999999, "m.mak", 0},
              {1000001, "m.mak", 0},
              {5, "absent.mak", 1}};
  for (const auto &row : rows)
    EXPECT_EQ(XActions_VerifyDates(row.recorded, (dir + "/" + row.file).c_str()), row.expected)
        << row.recorded << " " << row.file;
}

// The question comes only when generation is on, force is not on and the recorded stamp differs
// from the file's. Answer 0 ends the load with 17390 and no actions, and answer 1 lets it go on.
// Options that were not given count as off here.
TEST_F(Catalogue, ChangedMakefileAsksBeforeOverwriting) {
  const struct {
    IPHCommandOption genMakeFile, genForce;
    const char *home; // appended to the project's folder
    int answer;
    int result;
    bool asked;
  } rows[] = {
      {IPHOptionOn, IPHOptionOff, "", 0, 17390, true},
      {IPHOptionOn, IPHOptionOff, "\\", 0, 17390, true},
      {IPHOptionOn, IPHOptionOff, "", 1, 0, true},
      {IPHOptionOn, IPHOptionNotGiven, "", 0, 17390, true},
      {IPHOptionOn, IPHOptionOn, "", 0, 0, false},
      {IPHOptionOff, IPHOptionOff, "", 0, 0, false},
      {IPHOptionNotGiven, IPHOptionOff, "", 0, 0, false},
  };
  openDefault();
  projectFile->project()->makefile("m.mak");
  const std::string home = fixture.dir + "/Mixed/Src";
  writeMakefile(home + "/m.mak", 2000000);
  // Five seconds later than the file's own time, so the dates differ in every row of the table.
  meam->setTimestamp(2000005);
  for (const auto &row : rows) {
    // The row with a trailing backslash must still find the makefile, or no question would be
    // asked.
    projectFile->project()->defaultDir((home + row.home).c_str());
    frontEnd.set(row.genMakeFile, row.genForce, ".DEP");
    // The front end keeps its records from row to row, so they are cleared before each load.
    frontEnd.questions.clear();
    frontEnd.reports.clear();
    frontEnd.answers = {row.answer};
    XActions_Free(head.pNext);
    head.pNext = nullptr;
    EXPECT_EQ(XActions_Load(&head), row.result) << row.genMakeFile << row.genForce << row.home;
    EXPECT_EQ(frontEnd.questions,
              row.asked ? std::vector<std::string>{"17392|Pay||"} : std::vector<std::string>{});
    EXPECT_EQ(frontEnd.reports, row.result == 17390 ? std::vector<std::string>{"17390|Pay"}
                                                    : std::vector<std::string>{});
    // The recorded stamp reaches the global record in every row, even when no question is asked or
    // the load is refused.
    EXPECT_EQ(dezoviruGlobal.makefileTimestamp, 2000005u);
    EXPECT_EQ(names().size(), row.result == 0 ? 2u : 0u);
  }
  // The recorded stamp of the makefile as it is: nothing to ask.
  meam->setTimestamp(2000000);
  frontEnd.set(IPHOptionOn, IPHOptionOff, ".DEP");
  frontEnd.questions.clear();
  XActions_Free(head.pNext);
  head.pNext = nullptr;
  EXPECT_EQ(XActions_Load(&head), 0);
  EXPECT_TRUE(frontEnd.questions.empty());
}

} // namespace

namespace {

// The result is 31, yet the actions are loaded, so a result other than 0 does not mean an empty
// list here. The caller still has to free the entries.
TEST_F(Catalogue, UnreadableStateDoesNotEndTheLoad) {
  openDefault();
  projectFile->project()->makefile("m.mak");
  writeMakefile(fixture.dir + "/Mixed/Src/m.mak", 3000000);
  std::filesystem::remove(fixture.dir + "/Mixed/Pay.PXO");
  // The stored stamp cannot be read: none is taken, nothing is asked.
  dezoviruGlobal.makefileTimestamp = 77;
  EXPECT_EQ(XActions_Load(&head), 31);
  // The 77 set before the load must not survive. It becomes 0, which counts as no recorded stamp,
  // so the existing makefile raises no question although generation is on.
  EXPECT_EQ(dezoviruGlobal.makefileTimestamp, 0u);
  EXPECT_TRUE(frontEnd.questions.empty());
  EXPECT_EQ(names(), (std::vector<std::string>{"Compile", "Link"}));
}

} // namespace

namespace {
// The file set is kept with slashes; a stored name of an older file set, with backslashes, is
// still the same file as the listed one.
TEST(MeamFileSet, KeptWithSlashesAndReadWithEither) {
  IString set;
  IPHMeam::initFileSet(set);
  IPHMeam::addToFileSet(set, "/p/Src\\main.c");
  EXPECT_EQ(set.str().find('\\'), std::string::npos) << set.str();
  EXPECT_NE(set.str().find("/p/Src/main.c"), std::string::npos) << set.str();
  // Either kind of slash may stand on either side. Otherwise the whole name must agree, with case:
  // "/p/src" and "/p/Src" are different, and "main.c" does not match the longer "main.cc".
  const struct {
    const char *stored, *listed;
    bool same;
  } cases[] = {
      {"/p/Src\\main.c", "/p/Src\\main.c", true}, {"/p/Src/main.c", "/p/Src\\main.c", true},
      {"/p/Src\\main.c", "/p/Src/main.c", true},  {"/p/Src/main.c", "/p/Src/main.o", false},
      {"/p/Src/main.c", "/p/Src/main.cc", false}, {"/p/src/main.c", "/p/Src/main.c", false}};
  for (const auto &c : cases)
    EXPECT_EQ(IPHMeam::sameFileName(c.stored, c.listed), c.same) << c.stored << " " << c.listed;
}
} // namespace
