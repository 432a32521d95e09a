// The project window: its records in the icon, tree and details views, the
// menus and tool bars it builds from the solution, the view settings it
// reads and stores, and its close.
#include "project_files.h"
#include "test_support.h"
#include "trace_capture.h"

#include <iphexcpt.hpp>
#include <iphfile.hpp>
#include <iphmsg.hpp>
#include <iphprj.hpp>
#include <iphpwin.hpp>
#include <iphsoln.hpp>

#include <ilistctl.hpp>
#include <imenu.hpp>
#include <itoolbar.hpp>

#include <win32/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> texts(const IContainerControl &container,
                               IContainerObject *parent = nullptr) {
  std::vector<std::string> names;
  for (IContainerObject *object : container.childObjects(parent))
    names.push_back(object->iconText());
  return names;
}

std::vector<unsigned long> buttonIds(const IToolBar &bar) {
  std::vector<unsigned long> ids;
  for (IToolBarButton *button : bar.buttons())
    ids.push_back(button->commandId());
  return ids;
}

IPHContainerObj *folderNamed(const IContainerControl &container, const std::string &name) {
  for (IContainerObject *object : container.childObjects())
    if (object->iconText() == name)
      return static_cast<IPHContainerObj *>(object);
  return nullptr;
}

// A project window opened through its project; its image is kept when the
// test fails.
class ProjectWindows : public ::testing::Test {
protected:
  // A project whose ConfigInfo section holds CONFIG and whose directories
  // are DIRS ("Src" when empty), with the files FILES under Mixed.
  IPHProjectWindow &open(const std::vector<std::pair<std::string, std::string>> &config,
                         const std::vector<std::string> &files, std::string dirs = "",
                         const std::string &type = "proj.slx") {
    for (const std::string &file : files) {
      std::filesystem::create_directories(
          std::filesystem::path(fixture.dir + "/Mixed/" + file).parent_path());
      writeBytes(fixture.dir + "/Mixed/" + file, "x");
    }
    if (dirs.empty())
      dirs = fixture.dir + "/Mixed/Src";
    std::vector<Section> sections = fixture.common();
    sections[0].keys = {{"name", "Payroll"}, {"type", type}};
    sections[2].keys = {{"defaultDir", fixture.dir + "/Mixed/Src"}, {"dirs", dirs}};
    Section info{"ConfigInfo", {}};
    for (const auto &[key, value] : config)
      info.keys.push_back({key, value});
    sections.push_back(info);
    writeBytes(fixture.project, sectionKeyText(sections));
    project = IPHProject::find(fixture.project.c_str());
    project->openWindow();
    return *project->window();
  }
  void TearDown() override {
    if (project && project->window() != nullptr) {
      if (HasFailure())
        saveWindowImage(project->window()->handle(),
                        (fixture.dir + "/" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png")
                            .c_str());
      project->window()->close();
    }
  }

  ProjectFixture fixture;
  IPHProject::Ptr project;
};

TEST_F(ProjectWindows, DetailsViewShowsEveryFileWithTheConfiguredColumns) {
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl", "Src/b.cbl"});
  EXPECT_EQ(window.view(), 3);
  EXPECT_EQ(window.presentation(), IPHProjectWindow::detailsPresentation);
  EXPECT_TRUE(window.container().isDetailsView());
  EXPECT_EQ(window.title(), IPHMessageText(2).str() + " - Payroll");
  // The thirteen default columns, in the column list's order and headings.
  const auto &columns = window.container().columns();
  ASSERT_EQ(columns.size(), window.columns().numberOfElements());
  EXPECT_EQ(columns.size(), 13u);
  for (unsigned long position = 1; position <= columns.size(); ++position) {
    const IPHColumnElement &element = window.columns().elementAtPosition(position);
    EXPECT_EQ(columns[position - 1]->field(), static_cast<unsigned long>(element.GetOffset()));
  }
  ASSERT_EQ(window.container().objectCount(), 2u);
  auto *record = static_cast<IPHContainerObj *>(window.container().childObjects()[0]);
  ASSERT_NE(record->file(), nullptr);
  EXPECT_FALSE(record->isFolder());
  EXPECT_EQ(record->fieldText(IPHColumnElement::fullNameField), record->file()->fullName().str());
  EXPECT_EQ(record->fieldText(IPHColumnElement::sizeField), "1");
  EXPECT_EQ(record->fieldText(IPHColumnElement::hostnessField), IPHMessageText(85).str());
  EXPECT_EQ(record->fieldText(IPHColumnElement::locationField), record->file()->location().str());
}

TEST_F(ProjectWindows, IconViewPresentationsFromSizeAndType) {
  struct Case {
    const char *size, *type;
    IPHProjectWindow::Presentation presentation;
  } cases[] = {{"none", "flowed", IPHProjectWindow::flowedTextPresentation},
               {"large", "flowed", IPHProjectWindow::flowedIconPresentation},
               {"none", "nonflowed", IPHProjectWindow::textPresentation},
               {"small", "nonflowed", IPHProjectWindow::iconPresentation}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.size) + " " + c.type);
    IPHProjectWindow &window = open(
        {{"view", "icon"}, {"icon view size", c.size}, {"icon view type", c.type}}, {"Src/a.cbl"});
    EXPECT_EQ(window.presentation(), c.presentation);
    EXPECT_EQ(window.showsMiniIcons(), std::string(c.size) == "small");
    EXPECT_EQ(texts(window.container()), (std::vector<std::string>{"a.cbl"}));
    window.close();
    project = IPHProject::Ptr();
  }
}

TEST_F(ProjectWindows, WithoutBuildKenningTheProjectBarHoldsRefreshAndSettings) {
  IPHProjectWindow &window = open({}, {"Src/a.cbl"});
  EXPECT_EQ(buttonIds(window.projectToolBar()), (std::vector<unsigned long>{2037, 2036}));
  EXPECT_EQ(window.projectToolBar().buttonWithId(2037)->text(), IPHMessageText(50).str());
  EXPECT_NE(window.projectToolBar().buttonWithId(2036)->bitmap(), nullptr);
  // The options submenu lost Build Kenning's item and holds the solution's
  // (none here).
  EXPECT_FALSE(window.menuBar().hasItem(20032));
  EXPECT_TRUE(window.menuBar().itemIds(20020).empty());
  // The project actions' submenu: only the fixed close items.
  EXPECT_EQ(window.menuBar().itemIds(20001), (std::vector<unsigned long>{0, 20059, 20060}));
}

TEST_F(ProjectWindows, WithBuildKenningTheProjectBarStartsWithItsButton) {
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(minimalSolution(
                 {{"Types::Any", {{"mask", "*"}}}, {"BuildKenning", {{"use", "yes"}}}})));
  BuildKenningAnswer::install(1);
  IPHProjectWindow &window = open({}, {"Src/a.cbl"});
  BuildKenningAnswer::install(0);
  EXPECT_EQ(buttonIds(window.projectToolBar()), (std::vector<unsigned long>{2035, 2037, 2036}));
  EXPECT_TRUE(window.menuBar().hasItem(20032));
}

TEST_F(ProjectWindows, TreeViewFilesUnderTheFolderOfTheirDirectory) {
  const std::string src = fixture.dir + "/Mixed/Src";
  IPHProjectWindow &window = open({{"view", "tree"}}, {"Src/a.cbl", "Src/b.cbl"});
  EXPECT_EQ(window.presentation(), IPHProjectWindow::treeIconPresentation);
  const IContainerControl &container = window.container();
  EXPECT_EQ(texts(container), (std::vector<std::string>{src}));
  IPHContainerObj *folder = folderNamed(container, src);
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(folder->isFolder());
  EXPECT_EQ(folder->file(), nullptr);
  // Both files of the location share its one folder record.
  EXPECT_EQ(texts(container, folder), (std::vector<std::string>{"a.cbl", "b.cbl"}));
  EXPECT_TRUE(container.isCollapsed(folder));
  const IPointerHandle closed = folder->icon();

  // An expanded folder is expanded again, open, after a refresh.
  window.treeExpanded(folder);
  const IPointerHandle opened = folder->icon();
  window.refreshView(true, true);
  folder = folderNamed(window.container(), src);
  ASSERT_NE(folder, nullptr);
  EXPECT_FALSE(window.container().isCollapsed(folder));
  EXPECT_EQ(folder->icon(), opened);
  window.treeCollapsed(folder);
  window.refreshView(false, true);
  folder = folderNamed(window.container(), src);
  EXPECT_TRUE(window.container().isCollapsed(folder));
  EXPECT_EQ(folder->icon(), closed);
}

TEST_F(ProjectWindows, TreeViewTracesADirectoryThatIsNone) {
  const std::string missing = fixture.dir + "/Mixed/Gone";
  TraceCapture capture(2);
  IPHProjectWindow &window =
      open({{"view", "tree"}}, {"Src/a.cbl"}, fixture.dir + "/Mixed/Src;" + missing);
  EXPECT_TRUE(contains(capture.lines(), "invalid directory: " + missing));
  EXPECT_EQ(folderNamed(window.container(), missing), nullptr);
}

TEST_F(ProjectWindows, RefreshWithoutForceHonoursTheRefreshSwitch) {
  IPHProjectWindow &window = open({{"view", "details"}, {"refresh", "no"}}, {"Src/a.cbl"});
  writeBytes(fixture.dir + "/Mixed/Src/b.cbl", "x");
  const IPointerHandle pointer = window.mousePointer();
  window.refreshView(true, false);
  EXPECT_EQ(window.container().objectCount(), 1u);
  EXPECT_EQ(window.mousePointer(), pointer);
  window.refreshView(true, true);
  EXPECT_EQ(window.container().objectCount(), 2u);
}

TEST_F(ProjectWindows, FilterTextOfTheProjectHidesOtherFiles) {
  IPHProjectWindow &window =
      open({{"view", "details"}, {"filter", "*.CBL"}}, {"Src/a.cbl", "Src/b.txt"});
  EXPECT_EQ(texts(window.container()), (std::vector<std::string>{"a.cbl"}));
  window.filterBox().setText("*");
  window.refreshView(false, true);
  EXPECT_EQ(texts(window.container()), (std::vector<std::string>{"a.cbl", "b.txt"}));
}

TEST_F(ProjectWindows, OpeningARecordWithoutDefaultActionRaises16413) {
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl"});
  auto *record = static_cast<IPHContainerObj *>(window.container().childObjects()[0]);
  try {
    record->processOpen(window, project);
    FAIL() << "no exception";
  } catch (const IPHNotFoundError &error) {
    EXPECT_EQ(std::string(error.text()), IPHMessageText(16413, record->fullName().data()).str());
  }
}

TEST_F(ProjectWindows, SystemCloseEndsTheWindowOnTheNextTurn) {
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl"});
  // The system close hides the frame; the window goes on the next turn.
  static_cast<IFrameWindow &>(window).close();
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
  EXPECT_EQ(project->window(), nullptr);
  project = IPHProject::Ptr();
}

} // namespace
