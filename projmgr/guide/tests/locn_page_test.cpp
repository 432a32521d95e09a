#include "locn_page.hpp"

#include "guide_files.hpp"
#include "guide_fixture.h"

#include <inotebk.hpp>
#include <orxwenv.h>
#include <orxwpsm.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

struct LocnPageTest : GuideFixture {
  std::unique_ptr<IFrameWindow> frame;
  std::unique_ptr<INotebook> notebook;

  void SetUp() override {
    GuideFixture::SetUp();
    fs::create_directories(dir + "/driveA");
    OrxMapDrive('A', (dir + "/driveA").c_str());
    OrxSetDriveLabel('A', "FLOPPY");
    OrxSetDriveLabel('C', "SYS");
    OrxSetDriveLabel('D', "DATA");
    fs::create_directories(onDisk("C:\\PLI\\Kenning"));
    ::setenv("IPLIDIR", "C:\\PLI", 1);
    for (const char *name : {"DRIVE", "PRJDIR"})
      ::unsetenv(name);
    OrxSetDesktop(nullptr);
    OrxSetWinMajor(3);
    frame = std::make_unique<IFrameWindow>(1502, IWindow::desktopWindow(), nullptr);
    notebook = std::make_unique<INotebook>(24501, frame.get(), frame.get());
  }
  void TearDown() override {
    notebook.reset();
    frame.reset();
    OrxMapDrive('A', nullptr);
    for (char letter : {'A', 'C', 'D'})
      OrxSetDriveLabel(letter, nullptr);
    OrxSetWinMajor(4);
    OrxSetDesktop(nullptr);
    GuideFixture::TearDown();
  }
  std::unique_ptr<LocnPage> page() {
    return std::make_unique<LocnPage>(1504, nullptr, notebook.get());
  }
  // The texts of the children of OBJECT (the top level for null).
  static std::vector<std::string> children(LocnPage &page, IContainerObject *object) {
    std::vector<std::string> texts;
    for (IContainerObject *child : page.tree().childObjects(object))
      texts.push_back(child->iconText());
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  // TEXT typed at the end of FIELD, or in place of its text when REPLACE, as a person types.
  static void typeInto(IEntryField &field, const std::string &text, bool replace = false) {
    if (replace)
      field.selectAll();
    else
      field.selectRange(field.text().size(), field.text().size());
    for (char c : text)
      SendMessageA(field.handle(), WM_CHAR, static_cast<unsigned char>(c), 0);
  }
  static IContainerObject *node(LocnPage &page, const std::string &key) {
    return page.nodes().at(key).item;
  }
};

TEST_F(LocnPageTest, DriveBoxShowsLabelsButNeverQueriesTheFloppies) {
  auto locn = page();
  IComboBox &drives = locn->driveBox();
  ASSERT_EQ(drives.count(), 3u);
  EXPECT_EQ(drives.itemText(0), "A:");
  EXPECT_EQ(drives.itemText(1), "C:    [SYS]");
  EXPECT_EQ(drives.itemText(2), "D:    [DATA]");
  EXPECT_EQ(locn->selectedDrive().str(), "C:") << "the first letter of IPLIDIR";
}

TEST_F(LocnPageTest, RememberedDriveIsSelected) {
  writeBytes(onDisk("C:\\PLI\\Kenning.pxg"), "");
  ::setenv("DRIVE", "d:", 1);
  EXPECT_EQ(page()->selectedDrive().str(), "D:");
  ::setenv("DRIVE", "Q:", 1);
  EXPECT_EQ(page()->selectedDrive().str(), "") << "no selection is made";
}

// The folder a person started in for the life of the object: the current
// one, with the shell's name for it (PWD).
struct StartedIn {
  explicit StartedIn(const std::string &folder) : back(fs::current_path()) {
    if (const char *was = std::getenv("PWD"))
      kept = was;
    fs::create_directories(folder);
    fs::current_path(folder);
    ::setenv("PWD", folder.c_str(), 1);
  }
  ~StartedIn() {
    fs::current_path(back);
    if (kept.empty())
      ::unsetenv("PWD");
    else
      ::setenv("PWD", kept.c_str(), 1);
  }
  fs::path back;
  std::string kept;
};

// Started by the project manager, whose own folder is the root: the folder
// it was started in, which it keeps in PWD, is the start folder.
TEST_F(LocnPageTest, StartedFromTheRootTheManagersStartFolderIsTaken) {
  const std::string start = dir + "/manager started here";
  StartedIn started(start);
  fs::current_path("/");
  auto locn = page();
  EXPECT_EQ(locn->directoryEntry().text(), start + "/" + text(5100));
  // A PWD that names another folder than the current one is not taken.
  fs::current_path(dir);
  locn->setup(false, Empty);
  EXPECT_EQ(locn->directoryEntry().text(), dir + "/" + text(5100));
}

TEST_F(LocnPageTest, DefaultsFollowTheKind) {
  const std::string home = dir + "/started here";
  StartedIn started(home);
  auto locn = page();
  locn->setup(false, ZOQ_NFS);
  // Below the folder the person started in, as the file system names it,
  // whatever IPLIDIR is.
  EXPECT_EQ(locn->directoryEntry().text(), home + "/" + text(5102));
  EXPECT_EQ(locn->fileEntry().text(), text(5102));
  EXPECT_EQ(locn->nameEntry().text(), text(5102));
  locn->nameEntry().setText("typed");
  locn->setup(false, Existing);
  EXPECT_EQ(locn->nameEntry().text(), "typed");
  ::setenv("IPLIDIR", "", 1);
  locn->setup(false, Empty);
  EXPECT_EQ(locn->directoryEntry().text(), home + "/" + text(5100));
}

// Typing the project's name names its folder below the start folder and its project file,
// in the case typed, until the person types in those fields; without a folder chosen in the
// tree the project file goes into the project's folder.
TEST_F(LocnPageTest, TheProjectsNameNamesItsFolderAndItsFileUntilTheyAreTyped) {
  const std::string home = dir + "/started here";
  StartedIn started(home);
  auto locn = page();
  typeInto(locn->nameEntry(), "Calc", true);
  EXPECT_EQ(locn->directoryEntry().text(), home + "/Calc");
  EXPECT_EQ(locn->fileEntry().text(), "Calc");
  EXPECT_TRUE(locn->selectedDirectory().isEmpty()) << "no folder chosen in the tree";
  EXPECT_EQ(shownPath(locn->projectFile()).str(), home + "/Calc/Calc.PXP");
  typeInto(locn->fileEntry(), "2");
  typeInto(locn->nameEntry(), "x");
  EXPECT_EQ(locn->directoryEntry().text(), home + "/Calcx");
  EXPECT_EQ(locn->fileEntry().text(), "Calc2") << "typed, it stays";
  typeInto(locn->directoryEntry(), "y");
  typeInto(locn->nameEntry(), "z");
  EXPECT_EQ(locn->directoryEntry().text(), home + "/Calcxy");
  // A new kind proposes again.
  locn->setup(false, ZOQ_Local);
  EXPECT_EQ(locn->directoryEntry().text(), home + "/" + text(5103));
  EXPECT_EQ(locn->fileEntry().text(), text(5103));
}

TEST_F(LocnPageTest, ProjectDirectoryAndCompleteness) {
  auto locn = page();
  const std::pair<const char *, const char *> cases[] = {{"D:\\PROJ\\\\  ", "D:\\PROJ\\"},
                                                         {"  D:\\A", "  D:\\A\\"}};
  for (const auto &[field, expected] : cases) {
    locn->directoryEntry().setText(field);
    EXPECT_EQ(locn->projectDirectory().str(), expected);
  }
  EXPECT_TRUE(locn->isComplete());
  for (IEntryField *field : {&locn->nameEntry(), &locn->directoryEntry(), &locn->fileEntry()}) {
    const std::string kept = field->text();
    field->setText("   ");
    EXPECT_FALSE(locn->isComplete());
    field->setText(kept.c_str());
  }
}

TEST_F(LocnPageTest, TreeIsFilledLazilyWithoutRecycled) {
  for (const char *path : {"C:\\A\\A1", "C:\\A\\A2", "C:\\B", "C:\\RECYCLED", "C:\\Recycled"})
    fs::create_directories(onDisk(path));
  auto locn = page();
  ASSERT_EQ(locn->selectedDrive().str(), "C:");
  EXPECT_EQ(children(*locn, nullptr), (std::vector<std::string>{"C:\\"}));
  EXPECT_EQ(children(*locn, node(*locn, "C:\\")),
            (std::vector<std::string>{"A", "B", "PLI", "Recycled"}));
  EXPECT_EQ(children(*locn, node(*locn, "C:\\A")).size(), 1u);
  EXPECT_TRUE(children(*locn, node(*locn, "C:\\B")).empty());
  locn->tree().expand(node(*locn, "C:\\A"));
  EXPECT_EQ(children(*locn, node(*locn, "C:\\A")), (std::vector<std::string>{"A1", "A2"}));
  const size_t known = locn->nodes().size();
  locn->tree().collapse(node(*locn, "C:\\A"));
  locn->tree().expand(node(*locn, "C:\\A"));
  EXPECT_EQ(locn->nodes().size(), known);
  EXPECT_EQ(locn->tree().objectCount(), known);
}

// Drive C: not mapped is the Linux file tree: the box shows its root "/"
// (no letter, no label), the tree starts there and opens at the folder the
// person started in, where the project file goes.
TEST_F(LocnPageTest, TheFileTreeIsOneRootAndTheTreeStartsInTheStartFolder) {
  OrxMapDrive('C', nullptr);
  fs::create_directories(dir + "/pli/Kenning");
  writeBytes(dir + "/pli/Kenning.pxg", "");
  ::setenv("IPLIDIR", (dir + "/pli").c_str(), 1);
  const std::string start = dir + "/ur/proj";
  fs::create_directories(dir + "/ur/other");
  StartedIn started(start);
  auto locn = page();
  IComboBox &drives = locn->driveBox();
  ASSERT_EQ(drives.count(), 3u);
  EXPECT_EQ(drives.itemText(0), "A:");
  EXPECT_EQ(drives.itemText(1), "/");
  EXPECT_EQ(drives.itemText(2), "D:    [DATA]");
  EXPECT_EQ(locn->selectedDrive().str(), "/");
  EXPECT_EQ(children(*locn, nullptr), (std::vector<std::string>{"/"}));
  EXPECT_EQ(locn->directoryEntry().text(), start + "/" + text(5100));
  // Shown, not chosen: the project file goes into the project's folder.
  std::string shown = start;
  std::replace(shown.begin() + 1, shown.end(), '/', '\\');
  EXPECT_EQ(locn->selectedDirectory().str(), "");
  const std::string above = shown.substr(1, shown.rfind('\\') - 1);
  EXPECT_FALSE(
      locn->tree().isCollapsed(node(*locn, "/\\" + IString::upperCase(above.c_str()).str())))
      << "opened down to the start folder";
  EXPECT_EQ(shownPath(locn->projectFile()).str(),
            start + "/" + text(5100) + "/" + text(5100) + ".PXP");
  // Another folder chosen is remembered, and the next page opens there.
  std::string other = dir + "/ur/other";
  std::replace(other.begin(), other.end(), '/', '\\');
  locn->showDirectory(IString("/" + other));
  ASSERT_TRUE(locn->saveLocation());
  StartedIn elsewhere(dir + "/elsewhere");
  auto next = page();
  EXPECT_EQ(next->selectedDrive().str(), "/");
  EXPECT_EQ(shownPath(next->projectFile()).str(), dir + "/ur/other/" + text(5100) + ".PXP");
  // Kept as Linux names the folder, in its case; the form older guides kept (backslashes,
  // capitals) is still read.
  EXPECT_EQ(std::string(readenv("PRJDIR", "Plexhall")), dir + "/ur/other");
  std::string older = "/" + dir.substr(1) + "/UR/OTHER";
  std::replace(older.begin() + 1, older.end(), '/', '\\');
  older = IString::upperCase(older.c_str()).str();
  writeStringValue("PRJDIR", "Plexhall", older.c_str());
  auto third = page();
  EXPECT_EQ(shownPath(third->projectFile()).str(), dir + "/ur/other/" + text(5100) + ".PXP");
}

TEST_F(LocnPageTest, ARemovableDriveWithoutAMediumShowsItsRootAloneAndNoMessage) {
  ASSERT_TRUE(OrxSetDriveNoMedium('E', TRUE));
  const UINT mode = SetErrorMode(0);
  const DWORD boxes = OrxMessageBoxCount();
  auto locn = page();
  IComboBox &drives = locn->driveBox();
  ASSERT_EQ(drives.count(), 4u);
  EXPECT_EQ(drives.itemText(3), "E:") << "no label is read from it";
  drives.select(3);
  EXPECT_EQ(locn->selectedDrive().str(), "E:");
  EXPECT_EQ(children(*locn, nullptr), (std::vector<std::string>{"E:\\"}));
  EXPECT_TRUE(children(*locn, node(*locn, "E:\\")).empty());
  EXPECT_EQ(OrxMessageBoxCount(), boxes);
  EXPECT_EQ(SetErrorMode(mode), 0u) << "the error mode is as it was";
  OrxSetDriveNoMedium('E', FALSE);
}

TEST_F(LocnPageTest, ShowDirectoryOpensThePathAndSelectsIt) {
  fs::create_directories(onDisk("D:\\Work\\Pli\\Deeper"));
  auto locn = page();
  locn->driveBox().select(2);
  locn->showDirectory("D:\\WORK\\PLI");
  EXPECT_FALSE(locn->tree().isCollapsed(node(*locn, "D:\\")));
  EXPECT_FALSE(locn->tree().isCollapsed(node(*locn, "D:\\WORK")));
  EXPECT_TRUE(locn->tree().isCollapsed(node(*locn, "D:\\WORK\\PLI")));
  EXPECT_TRUE(locn->tree().isSelected(node(*locn, "D:\\WORK\\PLI")));
  EXPECT_EQ(locn->selectedDirectory().str(), "D:\\Work\\Pli");
  EXPECT_EQ(locn->projectFile().str(), "D:\\Work\\Pli\\" + text(5100) + ".PXP");
  locn->showDirectory("D:");
  EXPECT_EQ(locn->selectedDirectory().str(), "D:");
  EXPECT_THROW(locn->showDirectory("C:\\PLI"), IException) << "C: is not the drive shown";
}

TEST_F(LocnPageTest, ProjectsFolderUnderTheDesktopIsCreatedAndShown) {
  writeBytes(onDisk("C:\\PLI\\Kenning.pxg"), "");
  fs::create_directories(onDisk("C:\\DESK"));
  OrxSetDesktop("C:\\DESK");
  OrxSetWinMajor(4);
  auto locn = page();
  EXPECT_TRUE(fs::is_directory(onDisk("C:\\DESK\\PL!I_Projects")));
  EXPECT_EQ(IString::upperCase(locn->selectedDirectory()).str(), "C:\\DESK\\PL!I_PROJECTS");
  ::setenv("PRJDIR", "D:\\X", 1);
  ::setenv("DRIVE", "D:", 1);
  auto second = page();
  EXPECT_TRUE(fs::is_directory(onDisk("D:\\X")));
  EXPECT_EQ(second->selectedDirectory().str(), "D:\\X");
}

TEST_F(LocnPageTest, SaveLocationStoresDriveAndDirectory) {
  writeBytes(onDisk("C:\\PLI\\Kenning.pxg"), "");
  fs::create_directories(onDisk("D:\\Work"));
  auto locn = page();
  locn->driveBox().select(2);
  locn->showDirectory("D:\\WORK");
  ASSERT_TRUE(locn->saveLocation());
  EXPECT_STREQ(readenv("DRIVE", "Plexhall"), "D:");
  EXPECT_STREQ(readenv("PRJDIR", "Plexhall"), "D:\\WORK");
  fs::remove(onDisk("C:\\PLI\\Kenning.pxg"));
  OrxScriptMessageBoxAnswer(IDOK);
  EXPECT_FALSE(locn->saveLocation());
}

TEST_F(LocnPageTest, MissingTemplateDirectoryIsShownAndTheDefaultDriveTaken) {
  fs::remove_all(onDisk("C:\\PLI\\Kenning"));
  OrxScriptMessageBoxAnswer(IDOK);
  const DWORD boxes = OrxMessageBoxCount();
  auto locn = page();
  ASSERT_EQ(OrxMessageBoxCount(), boxes + 1);
  ORX_MESSAGE_BOX_RECORD record{};
  OrxGetMessageBoxRecord(boxes, &record);
  EXPECT_EQ(std::string(record.text), text(9023));
  EXPECT_EQ(locn->selectedDrive().str(), "C:");
  OrxScriptMessageBoxAnswer(IDOK);
  EXPECT_FALSE(locn->saveLocation());
  EXPECT_EQ(readenv("DRIVE", "Plexhall"), nullptr);
}
