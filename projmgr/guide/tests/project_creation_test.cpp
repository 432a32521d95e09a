/*
 * Runs ProjectCreation against drives kept in a test folder and checks the project file, the
 * options file beside it, the message boxes and the errors. ProjectCreationPages stands in for the
 * guide's pages: a test changes its fields, calls createProject, then reads the results back from
 * disk. A result of 1 means created and 0 means not created, while other refusals arrive as an
 * IAccessError, which createFailure turns into text. Several tests compare a listing of the folder
 * before and after to prove that nothing was touched.
 */
#include "project_creation.hpp"

#include "guide_files.hpp"
#include "guide_fixture.h"

#include <iphfsys.hpp>
#include <iphpjio.hpp>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// The defaults describe a complete Empty project, so a test sets only the fields it is about.
struct ProjectCreationPages : CreationPages {
  Project kindValue = Empty;
  IString directory = "C:\\WORK\\HELLO\\";
  IString fileField = "HELLO";
  IString name = "hello";
  IString program = "HELLO";

  Project kind() const override { return kindValue; }
  IString projectFile() const override {
    IString selected = directory;
    selected.stripTrailing('\\');
    return selected + "\\" + fileField + ".PXP";
  }
  IString projectName() const override { return name; }
  IString projectDirectory() const override { return directory; }
  IString programName() const override { return program; }
  IWindow *messageOwner() const override { return nullptr; }
};

// KEY of SECTION in the section-key file NAME.
std::string setting(const std::string &name, const char *section, const char *key) {
  IPHPjio file(name.c_str(), 0, 1000, 1000);
  IString value;
  // The casts are needed because queryProjectData takes its section and key as non-const pointers.
  file.queryProjectData(const_cast<char *>(section), const_cast<char *>(key), value);
  return value.str();
}

ORX_MESSAGE_BOX_RECORD lastBox() {
  ORX_MESSAGE_BOX_RECORD record{};
  // Without this check a count of zero would wrap round to a huge index. The caller then gets a
  // zeroed record.
  if (OrxMessageBoxCount() > 0)
    OrxGetMessageBoxRecord(OrxMessageBoxCount() - 1, &record);
  return record;
}
} // namespace

struct ProjectCreationTest : GuideFixture {
  ProjectCreationPages pages;
  ProjectCreation creation;

  void SetUp() override {
    GuideFixture::SetUp();
    fs::create_directories(onDisk("C:\\CFG"));
    // Each options file holds the name of its own solution, so a copy taken from the wrong one
    // shows up in a comparison.
    for (const char *solution : {"DRPLI", "DRPLIRDV", "ZOQPLIM", "ZOQPLIMR", "ZOQPLIL", "ZOQPLILR"})
      writeBytes(onDisk(std::string("C:\\CFG\\") + solution + ".PXO"),
                 std::string("-Project::Compile\r\n+data=") + solution + "\r\n");
    ::setenv("CONFIG_PATH", "C:\\CFG", 1);
  }

  // The thrown error's text, or "" when nothing was thrown.
  std::string createFailure() {
    // A plain return also gives "", whether createProject returned 1 or 0. An exception of another
    // type is not caught and fails the test.
    try {
      creation.createProject(pages);
    } catch (const IAccessError &error) {
      EXPECT_EQ(error.errorId(), 0u);
      return error.text(0);
    }
    return "";
  }
};

TEST_F(ProjectCreationTest, ProgramNameGivesTargetAndMakefile) {
  ASSERT_EQ(creation.createProject(pages), 1);
  EXPECT_EQ(creation.createdProjectFile.str(), "C:\\WORK\\HELLO\\HELLO.PXP");
  const std::string project = onDisk("C:\\WORK\\HELLO\\HELLO.PXP");
  // The project name and the program name go to different places: "hello" is stored as the name,
  // while "HELLO" gives the target and, with .MAK added, the makefile.
  EXPECT_EQ(setting(project, "ProjectInfo", "name"), "hello");
  EXPECT_EQ(setting(project, "BuildInfo", "target"), "HELLO");
  EXPECT_EQ(setting(project, "BuildInfo", "makefile"), "HELLO.MAK");
  EXPECT_EQ(setting(project, "BuildInfo", "runOptions"), "");
  // The page supplies the directory with a trailing backslash, but it is stored without one.
  EXPECT_EQ(setting(project, "LocationInfo", "defaultDir"), "C:\\WORK\\HELLO");
  EXPECT_EQ(setting(project, "LocationInfo", "dirs"), "C:\\WORK\\HELLO");
  EXPECT_EQ(readBytes(onDisk("C:\\WORK\\HELLO\\HELLO.PXO")),
            readBytes(onDisk("C:\\CFG\\DRPLI.PXO")));
}

TEST_F(ProjectCreationTest, SolutionOfEachKindWithAndWithoutRedevelopment) {
  struct Case {
    Project kind;
    bool redev;
    const char *solution;
  } cases[] = {{Empty, false, "DRPLI"},       {Empty, true, "DRPLIRDV"},
               {ZOQ_NFS, false, "ZOQPLIM"},   {ZOQ_NFS, true, "ZOQPLIMR"},
               {ZOQ_Local, false, "ZOQPLIL"}, {ZOQ_Local, true, "ZOQPLILR"}};
  int n = 0;
  for (const Case &c : cases) {
    // REDEV is set to an empty string, so its presence decides and not its value.
    c.redev ? ::setenv("REDEV", "", 1) : ::unsetenv("REDEV");
    pages.kindValue = c.kind;
    // The names P0 to P5 keep each project apart from the earlier ones, so no question about
    // replacing files comes up.
    pages.fileField = IString("P") + IString(n++);
    ASSERT_EQ(creation.createProject(pages), 1) << c.solution;
    const std::string project = onDisk(creation.createdProjectFile.str());
    EXPECT_EQ(setting(project, "ProjectInfo", "type"), std::string(c.solution) + ".SLX");
    EXPECT_EQ(readBytes(project.substr(0, project.size() - 4) + ".PXO"),
              readBytes(onDisk(std::string("C:\\CFG\\") + c.solution + ".PXO")));
  }
  // Only the routine of the empty kind remembers its solution.
  EXPECT_EQ(creation.solutionName.str(), "DRPLIRDV.SLX");
}

TEST_F(ProjectCreationTest, OptionsFileComesFromTheFirstConfigPathElementHoldingIt) {
  // C:\A exists but lacks the file, D:\B has it, and C:\CFG has another further on. The copy must
  // match the one in D:\B, so the search goes past a directory without the file and stops at the
  // first match.
  fs::create_directories(onDisk("C:\\A"));
  fs::create_directories(onDisk("D:\\B"));
  writeBytes(onDisk("D:\\B\\DRPLI.PXO"), "from D:\\B\r\n");
  writeBytes(onDisk("C:\\LATER.PXO"), "");
  ::setenv("CONFIG_PATH", "C:\\A;D:\\B;C:\\CFG", 1);
  ASSERT_EQ(creation.createProject(pages), 1);
  EXPECT_EQ(std::system(("/usr/bin/cmp -s '" + onDisk("D:\\B\\DRPLI.PXO") + "' '" +
                         onDisk("C:\\WORK\\HELLO\\HELLO.PXO") + "'")
                            .c_str()),
            0);
}

TEST_F(ProjectCreationTest, NoOptionsFileAlongConfigPathLeavesTheProjectFile) {
  // The last path mixes a directory that does not exist, an empty element and a drive root.
  for (const char *path : {static_cast<const char *>(nullptr), "", "C:\\NONE;;D:\\"}) {
    path ? ::setenv("CONFIG_PATH", path, 1) : ::setenv("CONFIG_PATH", "", 1);
    // Clears the project file of the round before, so createProject has nothing to ask about and
    // the file found below is new.
    fs::remove_all(onDisk("C:\\WORK"));
    EXPECT_EQ(createFailure(), replacePlaceholders(guideText(9027), "DRPLI.PXO").str());
    // The project file is written before the options file is found to be missing, and the error
    // does not remove it.
    EXPECT_TRUE(fs::exists(onDisk("C:\\WORK\\HELLO\\HELLO.PXP")));
  }
}

TEST_F(ProjectCreationTest, ExistingFilesAreReplacedOnlyAfterYes) {
  struct Case {
    bool project, options;
    // The box names just the files that exist. When both do, text 9102 joins the two paths.
    std::string named;
  } cases[] = {{true, true,
                full("C:\\WORK\\HELLO\\HELLO.PXP") + guideText(9102).str() +
                    full("C:\\WORK\\HELLO\\HELLO.PXO")},
               {true, false, full("C:\\WORK\\HELLO\\HELLO.PXP")},
               {false, true, full("C:\\WORK\\HELLO\\HELLO.PXO")}};
  for (const Case &c : cases) {
    fs::remove_all(onDisk("C:\\WORK"));
    fs::create_directories(onDisk("C:\\WORK\\HELLO"));
    if (c.project)
      writeBytes(onDisk("C:\\WORK\\HELLO\\HELLO.PXP"), "old project");
    if (c.options)
      writeBytes(onDisk("C:\\WORK\\HELLO\\HELLO.PXO"), "old options");
    const auto before = listing(dir);
    // The answer must be set beforehand, because the box is shown and answered inside
    // createProject.
    OrxScriptMessageBoxAnswer(IDNO);
    EXPECT_EQ(createFailure(), text(9008));
    EXPECT_EQ(std::string(lastBox().text),
              replacePlaceholders(guideText(9021), c.named.c_str()).str());
    // The low four bits of the type hold the set of buttons, and MB_DEFMASK picks out the default
    // one.
    EXPECT_EQ(lastBox().type & 0xF, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(lastBox().type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2)) << "Enter says No";
    EXPECT_EQ(listing(dir), before);

    // The refusal left the old files in place, so the same question comes again and Yes now
    // replaces them.
    OrxScriptMessageBoxAnswer(IDYES);
    ASSERT_EQ(creation.createProject(pages), 1);
    EXPECT_EQ(setting(onDisk("C:\\WORK\\HELLO\\HELLO.PXP"), "BuildInfo", "target"), "HELLO");
    EXPECT_EQ(readBytes(onDisk("C:\\WORK\\HELLO\\HELLO.PXO")),
              readBytes(onDisk("C:\\CFG\\DRPLI.PXO")));
  }
}

// Started from a project's window, the guide never replaces that project's files, whatever is
// answered: it says why and creates nothing.
TEST_F(ProjectCreationTest, TheOpenProjectsFilesAreNeverReplaced) {
  // The second path differs only in the case of the file name and must still count as the same
  // project. The error spells the file as the pages do in both rounds.
  for (const char *open : {"C:\\WORK\\HELLO\\HELLO.PXP", "C:\\WORK\\HELLO\\hello.pxp"}) {
    fs::remove_all(onDisk("C:\\WORK"));
    fs::create_directories(onDisk("C:\\WORK\\HELLO"));
    writeBytes(onDisk("C:\\WORK\\HELLO\\HELLO.PXP"), "open project");
    writeBytes(onDisk("C:\\WORK\\HELLO\\HELLO.PXO"), "its options");
    ::setenv("IPH.PROJECT", open, 1);
    const auto before = listing(dir);
    // No answer is scripted, and the count must not change: the refusal comes as an error before
    // any question.
    const DWORD boxes = OrxMessageBoxCount();
    EXPECT_EQ(createFailure(),
              replacePlaceholders(guideText(9025), full("C:\\WORK\\HELLO\\HELLO.PXP")).str());
    EXPECT_EQ(OrxMessageBoxCount(), boxes) << "nothing asked";
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(readBytes(onDisk("C:\\WORK\\HELLO\\HELLO.PXP")), "open project");
    EXPECT_EQ(readBytes(onDisk("C:\\WORK\\HELLO\\HELLO.PXO")), "its options");
    ::unsetenv("IPH.PROJECT");
  }
}

// The root is the exception to dropping the last backslash: "C:" alone would mean the current
// directory on that drive.
TEST_F(ProjectCreationTest, DriveRootIsStoredWithItsBackslash) {
  pages.directory = "C:\\";
  ASSERT_EQ(creation.createProject(pages), 1);
  EXPECT_EQ(creation.createdProjectFile.str(), "C:\\HELLO.PXP");
  const std::string project = onDisk("C:\\HELLO.PXP");
  EXPECT_EQ(setting(project, "LocationInfo", "defaultDir"), "C:\\");
  EXPECT_EQ(setting(project, "LocationInfo", "dirs"), "C:\\");
}

TEST_F(ProjectCreationTest, ExistingSolutionReplacesTheLastFourCharacters) {
  writeBytes(onDisk("C:\\CFG\\MY.PXO"), "mine\r\n");
  pages.kindValue = Existing;
  // For an existing solution the caller supplies the name before createProject. It is stored
  // unchanged as the type, while the options file is MY.PXO, since "SOLN" is cut off as if it were
  // an extension.
  creation.solutionName = "MYSOLN";
  ASSERT_EQ(creation.createProject(pages), 1);
  EXPECT_EQ(setting(onDisk("C:\\WORK\\HELLO\\HELLO.PXP"), "ProjectInfo", "type"), "MYSOLN");
  EXPECT_EQ(readBytes(onDisk("C:\\WORK\\HELLO\\HELLO.PXO")), "mine\r\n");
}

TEST_F(ProjectCreationTest, MakeDirectoryCreatesMissingLevels) {
  fs::create_directories(onDisk("D:\\BASE"));
  EXPECT_EQ(creation.makeDirectory(pages, IPHFileSystem("D:\\BASE\\ONE\\TWO", 1)), 1);
  EXPECT_TRUE(fs::is_directory(onDisk("D:\\BASE\\ONE\\TWO")));
  const auto before = listing(dir);
  // A drive root has no level to make, so the call succeeds and leaves the disk as it was.
  EXPECT_EQ(creation.makeDirectory(pages, IPHFileSystem("D:\\", 1)), 1);
  EXPECT_EQ(listing(dir), before);
}

TEST_F(ProjectCreationTest, DirectoryThatCannotBeMadeIsShown) {
  fs::create_directories(onDisk("C:\\WORK"));
  // A file with the directory's name makes it impossible to create. This failure is reported by
  // createProject itself, in one box and with a result of 0, not as an error for the caller to
  // show.
  writeBytes(onDisk("C:\\WORK\\HELLO"), "a file in the way");
  const DWORD boxes = OrxMessageBoxCount();
  EXPECT_EQ(creation.createProject(pages), 0);
  ASSERT_EQ(OrxMessageBoxCount(), boxes + 1);
  EXPECT_EQ(std::string(lastBox().text),
            replacePlaceholders(guideText(9032), full("C:\\WORK\\HELLO")).str());
  EXPECT_FALSE(fs::exists(onDisk("C:\\WORK\\HELLO\\HELLO.PXP")));
}

TEST_F(ProjectCreationTest, CadrellCreatesNothing) {
  pages.kindValue = Cadrell;
  const auto before = listing(dir);
  const DWORD boxes = OrxMessageBoxCount();
  // Also 0, but without a box, so the result alone does not tell a caller whether the user has
  // seen a message.
  EXPECT_EQ(creation.createProject(pages), 0);
  EXPECT_EQ(creation.solutionName.str(), "DRPLI.SLX");
  EXPECT_EQ(OrxMessageBoxCount(), boxes);
  EXPECT_EQ(listing(dir), before);
}

TEST(OptionFileName, ReplacesTheLastFourCharacters) {
  EXPECT_EQ(optionFileName("C:\\P\\APP.PXP").str(), "C:\\P\\APP.PXO");
  EXPECT_EQ(optionFileName("ZOQPLIM.SLX").str(), "ZOQPLIM.PXO");
  // The cut goes by length and does not look for a dot. A name shorter than four characters, such
  // as "AB", disappears and only the extension remains.
  EXPECT_EQ(optionFileName("MYSOLN").str(), "MY.PXO");
  EXPECT_EQ(optionFileName("AB").str(), ".PXO");
}
