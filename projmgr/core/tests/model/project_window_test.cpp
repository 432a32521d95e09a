// The project window: its records in the icon, tree and details views, the
// menus and tool bars it builds from the solution, the view settings it
// reads and stores, and its close.
#include "argdump.h"
#include "project_files.h"
#include "test_support.h"
#include "trace_capture.h"

#include <iph_file.hpp>
#include <iph_menu_cfg.hpp>
#include <iph_project.hpp>
#include <iph_project_window.hpp>
#include <iph_solution.hpp>
#include <iphexcpt.hpp>
#include <iphmsg.hpp>
#include <iphprjio.hpp>
#include <phobjw.hpp>

#include <idll.hpp>
#include <iflyover.hpp>
#include <ihelp.hpp>
#include <ilistctl.hpp>
#include <imenu.hpp>
#include <imenu_handler.hpp>
#include <itoolbar.hpp>

#include <win32/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The names come in the order childObjects gives, so a comparison with this list checks sorting as
// well as content. With no PARENT only the top level is read: in the tree view that is the folder
// records, and a folder has to be passed to get its files.
std::vector<std::string> texts(const IContainerControl &container,
                               IContainerObject *parent = nullptr) {
  std::vector<std::string> names;
  for (IContainerObject *object : container.childObjects(parent))
    names.push_back(object->iconText());
  return names;
}

// The ids are kept in the bar's order, so comparing the whole vector also catches an extra,
// missing or misplaced button.
std::vector<unsigned long> buttonIds(const IToolBar &bar) {
  std::vector<unsigned long> ids;
  for (IToolBarButton *button : bar.buttons())
    ids.push_back(button->commandId());
  return ids;
}

// Looks at top-level records only and returns the first whose text equals NAME, or null. The match
// is on the text alone, so callers check isFolder themselves where it matters. The cast relies on
// a project window's container holding IPHContainerObj records.
IPHContainerObj *folderNamed(const IContainerControl &container, const std::string &name) {
  for (IContainerObject *object : container.childObjects())
    if (object->iconText() == name)
      return static_cast<IPHContainerObj *>(object);
  return nullptr;
}

// The submenu ID anywhere in MENU, or null.
HMENU submenuOf(HMENU menu, unsigned long id) {
  // For a null menu GetMenuItemCount gives -1, so the loop does not run and the result is null.
  for (int position = 0; position < GetMenuItemCount(menu); ++position) {
    HMENU sub = GetSubMenu(menu, position);
    if (sub == nullptr)
      continue;
    // A submenu is compared before its own items are searched, so the search goes depth first and
    // an outer submenu wins over one nested in it.
    if (ISubmenu(sub).id() == id)
      return sub;
    if (HMENU inner = submenuOf(sub, id))
      return inner;
  }
  return nullptr;
}

// Leaves each menu shown without a choice and keeps its item lines.
int CALLBACK keepWindowMenu(const ORX_MODAL_INFO *info, void *context) {
  // CONTEXT is the vector handed to OrxSetModalScript. It has to outlive the script's
  // registration, which is why the tests take the script away again before they end.
  static_cast<std::vector<std::string> *>(context)->push_back(info->text);
  return 0;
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
    // The files are written before the project opens, so that the first filling of the container
    // already finds them.
    for (const std::string &file : files) {
      // FILES are relative names such as "Src/a.cbl", so the directory in front of each name has
      // to exist before the file is written.
      std::filesystem::create_directories(
          std::filesystem::path(fixture.dir + "/Mixed/" + file).parent_path());
      // One byte of content: the details test reads it back as size "1", and the sorting test
      // ranks its longer files against it.
      writeBytes(fixture.dir + "/Mixed/" + file, "x");
    }
    // DIRS may name several directories separated by semicolons, as the test with a missing
    // directory does.
    if (dirs.empty())
      dirs = fixture.dir + "/Mixed/Src";
    fixture.writeProject(fixture.dir + "/Mixed/Src", dirs, config, type);
    // The fixture keeps this reference for the whole test, so project->window() can still be asked
    // after the window has closed.
    project = IPHProject::find(fixture.project.c_str());
    project->openWindow();
    // The reference is good only until the window closes. Tests that go on after a close have to
    // ask the project and not use it again.
    return *project->window();
  }
  // Tests that close the window themselves leave either a null project or a project with a null
  // window, so both are checked before the close.
  void TearDown() override {
    if (project && project->window() != nullptr) {
      // The image is taken before the close because it needs the window's handle. It is named
      // after the running test, so failures of different tests do not overwrite each other within
      // a directory.
      if (HasFailure())
        saveWindowImage(project->window()->handle(),
                        (fixture.dir + "/" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png")
                            .c_str());
      project->window()->close();
    }
  }

  // The fixture is declared before the project, and members are destroyed in reverse order, so the
  // project reference is released while the fixture still exists.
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
  // The counts have to agree before the loop, which indexes both lists with the same position.
  ASSERT_EQ(columns.size(), window.columns().numberOfElements());
  EXPECT_EQ(columns.size(), 13u);
  // The window's column list counts from 1 and the container's vector from 0: position 1 is
  // compared with columns[0] and position 13 with columns[12].
  for (unsigned long position = 1; position <= columns.size(); ++position) {
    const IPHColumnElement &element = window.columns().elementAtPosition(position);
    EXPECT_EQ(columns[position - 1]->field(), static_cast<unsigned long>(element.GetOffset()));
  }
  ASSERT_EQ(window.container().objectCount(), 2u);
  // The test uses only the first record. Its expectations hold for either file, since both were
  // written alike and lie in the same directory.
  auto *record = static_cast<IPHContainerObj *>(window.container().childObjects()[0]);
  ASSERT_NE(record->file(), nullptr);
  EXPECT_FALSE(record->isFolder());
  // Paths as a Linux user names them: the full name is the file's own path.
  const auto shown = [](std::string path) {
    // The model may join a directory and a name with a backslash while the column shows slashes,
    // so the model's text is converted before the two are compared.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  };
  const std::string fullName = record->fieldText(IPHColumnElement::fullNameField);
  EXPECT_EQ(fullName, shown(record->file()->fullName().str()));
  EXPECT_EQ(fullName.find('\\'), std::string::npos) << fullName;
  // Agreement with the model is not enough: the shown name also has to lead to a real file on
  // disk.
  EXPECT_TRUE(std::filesystem::is_regular_file(fullName)) << fullName;
  EXPECT_EQ(record->fieldText(IPHColumnElement::sizeField), "1");
  EXPECT_EQ(record->fieldText(IPHColumnElement::hostnessField), IPHMessageText(85).str());
  EXPECT_EQ(record->fieldText(IPHColumnElement::locationField),
            shown(record->file()->location().str()));
}

TEST_F(ProjectWindows, IconViewPresentationsFromSizeAndType) {
  // Size "none" selects the text presentations and the other sizes the icon ones, while the type
  // decides whether they flow. "small" and "large" do not differ in the presentation, so
  // showsMiniIcons is checked apart from it.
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
    // Each round writes the same project file with another configuration. The window is closed and
    // the reference dropped first, so the next open starts afresh, and after the last round
    // TearDown finds nothing left to close.
    window.close();
    project = IPHProject::Ptr();
  }
}

TEST_F(ProjectWindows, WithoutBuildKenningTheProjectBarHoldsRefreshAndSettings) {
  IPHProjectWindow &window = open({}, {"Src/a.cbl"});
  // The order matters: refresh (2037) comes before settings (2036). The companion test with Build
  // Kenning expects 2035 in front of the same two.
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
  // The solution has to be on disk before the window opens, because the menus and tool bars are
  // built from it then.
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(minimalSolution(
                 {{"Types::Any", {{"mask", "*"}}}, {"BuildKenning", {{"use", "yes"}}}})));
  // Both conditions are needed here: the solution asks for Build Kenning and the installed answer
  // is 1. The answer is set back as soon as the window stands, since the bar keeps the button it
  // was built with and later tests expect none.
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
  // The folder's text is the directory's full path, not just its last part, so the lookups below
  // use the whole of SRC.
  EXPECT_EQ(texts(container), (std::vector<std::string>{src}));
  IPHContainerObj *folder = folderNamed(container, src);
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(folder->isFolder());
  EXPECT_EQ(folder->file(), nullptr);
  // Both files of the location share its one folder record.
  EXPECT_EQ(texts(container, folder), (std::vector<std::string>{"a.cbl", "b.cbl"}));
  EXPECT_TRUE(container.isCollapsed(folder));
  // The icon is kept now, while the folder is collapsed, to compare with the one it has after
  // being expanded and collapsed again.
  const IPointerHandle closed = folder->icon();

  // An expanded folder is expanded again, open, after a refresh.
  window.treeExpanded(folder);
  const IPointerHandle opened = folder->icon();
  window.refreshView(true, true);
  // A refresh may replace the records, so the folder is looked up again by name each time and the
  // earlier pointer is not used.
  folder = folderNamed(window.container(), src);
  ASSERT_NE(folder, nullptr);
  EXPECT_FALSE(window.container().isCollapsed(folder));
  EXPECT_EQ(folder->icon(), opened);
  window.treeCollapsed(folder);
  // The collapsed state has to survive a refresh too, here with the first argument false where the
  // expansion was checked with true.
  window.refreshView(false, true);
  folder = folderNamed(window.container(), src);
  EXPECT_TRUE(window.container().isCollapsed(folder));
  EXPECT_EQ(folder->icon(), closed);
}

TEST_F(ProjectWindows, TreeViewTracesADirectoryThatIsNone) {
  const std::string missing = fixture.dir + "/Mixed/Gone";
  // The capture starts before the window opens, because the message is written while the container
  // is first filled.
  TraceCapture capture(2);
  IPHProjectWindow &window =
      open({{"view", "tree"}}, {"Src/a.cbl"}, fixture.dir + "/Mixed/Src;" + missing);
  EXPECT_TRUE(contains(capture.lines(), "invalid directory: " + missing));
  // The missing directory gets no folder, and the valid one listed before it does not keep the
  // message from being written.
  EXPECT_EQ(folderNamed(window.container(), missing), nullptr);
}

TEST_F(ProjectWindows, RefreshWithoutForceHonoursTheRefreshSwitch) {
  IPHProjectWindow &window = open({{"view", "details"}, {"refresh", "no"}}, {"Src/a.cbl"});
  // Written after the window opened, so the list can learn of this file only through a refresh.
  writeBytes(fixture.dir + "/Mixed/Src/b.cbl", "x");
  const IPointerHandle pointer = window.mousePointer();
  // The second argument is the force. With "refresh" set to "no" an unforced call leaves the list
  // at one file and does not leave a changed mouse pointer behind; the forced call below ignores
  // the switch and finds both.
  window.refreshView(true, false);
  EXPECT_EQ(window.container().objectCount(), 1u);
  EXPECT_EQ(window.mousePointer(), pointer);
  window.refreshView(true, true);
  EXPECT_EQ(window.container().objectCount(), 2u);
}

TEST_F(ProjectWindows, FilterTextOfTheProjectHidesOtherFiles) {
  IPHProjectWindow &window =
      open({{"view", "details"}, {"filter", "*.CBL"}}, {"Src/a.cbl", "Src/b.txt"});
  // "*.CBL" lets a.cbl through, so the filter does not regard case.
  EXPECT_EQ(texts(window.container()), (std::vector<std::string>{"a.cbl"}));
  // The filter is set on the project and not through the window's filter box, so the list changes
  // only with the refresh that follows. No file was added meanwhile, and a refresh with false as
  // its first argument is enough to bring b.txt back.
  project->filter("*");
  window.refreshView(false, true);
  EXPECT_EQ(texts(window.container()), (std::vector<std::string>{"a.cbl", "b.txt"}));
}

TEST_F(ProjectWindows, OpeningARecordWithoutDefaultActionRaises16413) {
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl"});
  auto *record = static_cast<IPHContainerObj *>(window.container().childObjects()[0]);
  // The exception is caught by hand because its text is checked as well: message 16413 filled in
  // with the record's full name. An exception of another type is not caught here and fails the
  // test.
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
  // Handles what is queued and stops when the queue is empty, without waiting. The window goes
  // during this loop, so WINDOW may not be used after it.
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
  EXPECT_EQ(project->window(), nullptr);
  project = IPHProject::Ptr();
}

TEST_F(ProjectWindows, PopUpOnAFolderBeepsAndShowsNoMenu) {
  IPHProjectWindow &window = open({{"view", "tree"}}, {"Src/a.cbl"});
  std::vector<std::string> shown;
  OrxSetModalScript(keepWindowMenu, &shown);
  // Beeps are numbered from 0, so the count before the call is the index of the next one. After
  // three earlier beeps the new one is read with index 3 and the count becomes 4.
  const DWORD beeps = OrxBeepCount();
  IContainerObject *folder = window.container().childObjects()[0];
  // A refused pop-up returns false, leaves no pop-up configuration behind and never reaches the
  // modal script.
  EXPECT_FALSE(window.handlePopUpEvent(folder, IPoint(5, 5)));
  EXPECT_EQ(window.popUpCfg(), nullptr);
  ASSERT_EQ(OrxBeepCount(), beeps + 1);
  DWORD frequency = 0, duration = 0;
  ASSERT_TRUE(OrxGetBeep(beeps, &frequency, &duration));
  EXPECT_EQ(frequency, 500u);
  EXPECT_EQ(duration, 200u);
  EXPECT_TRUE(shown.empty());

  // A file record offers the file's actions; the background the project's.
  IContainerObject *file = window.container().childObjects(folder)[0];
  // The pop-up takes the file under the pointer although nothing is selected.
  EXPECT_TRUE(window.handlePopUpEvent(file, IPoint(5, 5)));
  ASSERT_NE(window.popUpCfg(), nullptr);
  std::vector<IPHFile *> files;
  window.popUpCfg()->files().getFiles(files);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]->name().str(), "a.cbl");
  // The call for the background reports success even though no menu comes up: the list of shown
  // menus still has only the file's menu in it afterwards.
  EXPECT_TRUE(window.handlePopUpEvent(nullptr, IPoint(5, 5)));
  // SHOWN is a local of this test, so the script that writes to it is removed before the test
  // ends.
  OrxSetModalScript(nullptr, nullptr);
  // The project pop-up without project actions has no items: not shown.
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(OrxBeepCount(), beeps + 1);
}

TEST_F(ProjectWindows, PopUpOnAnUnselectedFileTakesThatFileOnly) {
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl", "Src/b.cbl"});
  std::vector<std::string> shown;
  OrxSetModalScript(keepWindowMenu, &shown);
  const auto records = window.container().childObjects();
  // setSelected returns the container, so the calls can be chained. Both files are selected at
  // this point.
  window.container().setSelected(records[0]).setSelected(records[1]);
  // The record under the pointer belongs to the selection, so the pop-up works on the whole
  // selection.
  EXPECT_TRUE(window.handlePopUpEvent(records[1], IPoint(5, 5)));
  std::vector<IPHFile *> files;
  window.popUpCfg()->files().getFiles(files);
  EXPECT_EQ(files.size(), 2u);
  // Now a.cbl alone stays selected while the pop-up opens on b.cbl. The selection is then left out
  // and b.cbl is the only file taken.
  window.container().setSelected(records[1], false);
  EXPECT_TRUE(window.handlePopUpEvent(records[1], IPoint(5, 5)));
  // The same vector is passed again after holding two files. That it then has one shows that
  // getFiles replaces the contents and does not add to them.
  window.popUpCfg()->files().getFiles(files);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]->name().str(), "b.cbl");
  OrxSetModalScript(nullptr, nullptr);
}

TEST_F(ProjectWindows, MenuStatesFollowTheViewAndTheSettings) {
  IPHProjectWindow &window =
      open({{"view", "details"}, {"toolbar", "yes"}, {"toolbar style", "text"}}, {"Src/a.cbl"});
  // In the details view the commands for the icon view (20004) and the tree view (20005) can be
  // chosen. The test of the view commands checks the opposite case, where 20005 is disabled once
  // the tree is shown.
  EXPECT_TRUE(window.menuBar().isItemEnabled(20004));
  EXPECT_TRUE(window.menuBar().isItemEnabled(20005));
  EXPECT_FALSE(window.menuBar().isItemEnabled(20061));
  EXPECT_TRUE(window.menuBar().isItemEnabled(20026));

  ISubmenu style(submenuOf(window.menuBar().handle(), 20015));
  ASSERT_NE(style.handle(), nullptr);
  // The event is built by hand, so the marks can be checked without a menu being open. menuShowing
  // sets them on the submenu it is given.
  IMenuEvent showing(IEvent(&window, 0, 0, 0), 20015);
  window.menuShowing(showing, style);
  EXPECT_EQ(window.toolbarStyle(), 1);
  // Exactly one of the three style items carries the mark: style 1, "text", marks 20017, the
  // second of them.
  EXPECT_FALSE(style.isItemChecked(20016));
  EXPECT_TRUE(style.isItemChecked(20017));
  EXPECT_FALSE(style.isItemChecked(20018));

  ISubmenu bar(submenuOf(window.menuBar().handle(), 20012));
  IMenuEvent barShowing(IEvent(&window, 0, 0, 0), 20012);
  window.menuShowing(barShowing, bar);
  EXPECT_TRUE(bar.isItemChecked(20013));
  // The style submenu can be opened here because the tool bars are shown.
  EXPECT_TRUE(bar.isItemEnabled(20015));
}

TEST_F(ProjectWindows, SelectedFilesMenuWithNothingSelectedIsDisabled) {
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl"});
  ISubmenu selected(submenuOf(window.menuBar().handle(), 20002));
  ASSERT_NE(selected.handle(), nullptr);
  IMenuEvent showing(IEvent(&window, 0, 0, 0), 20002);
  window.menuShowing(showing, selected);
  // The ids are noted after menuShowing, which may fill the submenu, and are compared again below
  // to show that a selection changes only the states and not the items.
  const std::vector<unsigned long> ids = selected.itemIds();
  ASSERT_FALSE(ids.empty());
  for (unsigned long id : ids) {
    // Entries with id 0 carry no command, so there is no state to ask for.
    if (id != 0) {
      EXPECT_FALSE(selected.isItemEnabled(id)) << id;
    }
  }
  // With a file selected the same items are enabled.
  window.container().setSelected(window.container().childObjects()[0]);
  window.menuShowing(showing, selected);
  EXPECT_EQ(selected.itemIds(), ids);
  EXPECT_TRUE(selected.isItemEnabled(ids[0]));
}

TEST_F(ProjectWindows, HiddenToolBarsHideTheInfoLineToo) {
  IPHProjectWindow &window = open({{"view", "details"}, {"toolbar", "no"}}, {"Src/a.cbl"});
  EXPECT_FALSE(window.showToolbar());
  EXPECT_FALSE(window.projectToolBar().isVisible());
  EXPECT_FALSE(window.actionsToolBar().isVisible());
  // The configuration says nothing about the info line, so its being hidden follows from the tool
  // bar setting alone.
  EXPECT_FALSE(window.infoLine().isVisible());
}

TEST_F(ProjectWindows, NewSolutionShowsExactlyItsProjectActions) {
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl"});
  // The old solution is fetched before the new one is read, because updateSolnCfgs needs both: it
  // moves what used OLD over to FRESH.
  IPHSolutionConfig *old = project->solution();
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(minimalSolution(
                 {{"Types::Any", {{"mask", "*"}}},
                  {"ProjectTools::Go", {{"title", "Go"}, {"program", "go.exe"}}},
                  {"ProjectTools::Stop", {{"title", "Stop"}, {"program", "stop.exe"}}},
                  {"ProjectMenu::Item1", {{"tool", "Go"}}},
                  {"ProjectMenu::Item2", {{"tool", "Stop"}}},
                  {"ToolBar::Item1", {{"tool", "Go"}, {"scope", "project"}}}})));
  IPHSolutionConfig *fresh = IPHSolutionConfig::refresh("proj.slx");
  IPHProject::updateSolnCfgs(old, fresh);
  // The menu's actions get ids from 20400 on in the order of the menu items: Item1 "Go" is 20400
  // and Item2 "Stop" is 20401. They stand before the fixed close items, and the open window shows
  // them without being opened again.
  EXPECT_EQ(window.menuBar().itemIds(20001),
            (std::vector<unsigned long>{0, 20400, 20401, 0, 20059, 20060}));
  EXPECT_EQ(window.menuBar().itemText(20401), "Stop");
  // Only "Go" has a ToolBar entry, so the actions bar gets a single button although the menu has
  // two items.
  ASSERT_EQ(buttonIds(window.actionsToolBar()), (std::vector<unsigned long>{7500}));
}

// The dump's entries: arguments, "", environment, "", working directory.
std::vector<std::string> dumpEntries(const std::string &program) {
  const std::string all = readBytes(program + ".dump");
  std::vector<std::string> entries;
  size_t at = 0;
  while (at < all.size()) {
    const size_t end = all.find('\0', at);
    // Without a closing NUL, END is npos and the length passed is far too large; substr cuts it to
    // what is left, so an unfinished last entry is still kept. "a", NUL, "b" gives two entries,
    // and so does the same text with a NUL at its end.
    entries.push_back(all.substr(at, end - at));
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return entries;
}

TEST_F(ProjectWindows, AcceleratorWithoutSelectedFilesRunsTheProjectAction) {
  const std::string home = fixture.dir + "/Mixed/Src";
  const ArgDump go(home, "GO.EXE");
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(minimalSolution(
                 {{"Types::Any", {{"mask", "*.cbl"}}},
                  {"ProjectTools::Go",
                   {{"title", "Go"}, {"program", go.program()}, {"accelerator", "A"}}}})));
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl"});
  EXPECT_TRUE(window.container().selectedObjects().empty());
  // 20033 is the command for the letter A and the letters follow on from it, so 20034 below is B.
  EXPECT_TRUE(window.command(20033));
  const std::vector<std::string> entries = dumpEntries(go.program());
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front(), go.program());
  // Both paths are made canonical because the program may report its directory under another
  // spelling, such as one with symbolic links resolved.
  EXPECT_EQ(std::filesystem::canonical(entries.back()), std::filesystem::canonical(home));

  TraceCapture capture(2);
  // No tool has the letter B. The command then only writes a trace line, and its return value is
  // left unchecked.
  window.command(20034);
  EXPECT_TRUE(contains(capture.lines(), "No project tool found for accel=B"));
}

TEST_F(ProjectWindows, ViewSortAndRefreshCommands) {
  IPHProjectWindow &window = open({{"view", "details"}, {"refresh", "yes"}}, {"Src/a.cbl"});
  // The commands run one after another on the same window, so each expectation builds on the state
  // the earlier ones left.
  window.command(20005);
  EXPECT_EQ(window.view(), 2);
  EXPECT_FALSE(window.menuBar().isItemEnabled(20005));
  EXPECT_FALSE(window.menuBar().isItemEnabled(20026));
  EXPECT_EQ(texts(window.container()), (std::vector<std::string>{fixture.dir + "/Mixed/Src"}));
  window.command(20004);
  EXPECT_EQ(window.view(), 1);
  EXPECT_EQ(texts(window.container()), (std::vector<std::string>{"a.cbl"}));
  // The starting state is not set by the configuration, so it is read first and the command is
  // checked as a toggle.
  const bool sorting = window.columns().sortEnabled();
  window.command(20064);
  EXPECT_EQ(window.columns().sortEnabled(), !sorting);
  window.command(20065);
  EXPECT_FALSE(window.columns().refreshOn());
  window.command(20013);
  EXPECT_FALSE(window.showToolbar());
  EXPECT_FALSE(window.projectToolBar().isVisible());
  // The style can be changed while the tool bars are hidden; the setting is kept all the same.
  window.command(20018);
  EXPECT_EQ(window.toolbarStyle(), 2);
  TraceCapture capture(2);
  window.command(12345);
  EXPECT_TRUE(contains(capture.lines(), "Unexpected message id=12345"));
}

TEST_F(ProjectWindows, SystemCloseIsRefusedWhileAnOptionsDialogIsOpen) {
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl"});
  // Sets the count of open options dialogs by hand, so the refusal can be tested without showing a
  // dialog.
  window.setActiveOptionsDialogs(1);
  static_cast<IFrameWindow &>(window).close();
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
  // An ASSERT, because the lines after it use WINDOW, which would no longer exist had the close
  // gone through.
  ASSERT_EQ(project->window(), &window);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.infoLine().text(), IPHMessageText(16422).str());
  // The close command does not ask.
  window.command(20059);
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
  EXPECT_EQ(project->window(), nullptr);
  project = IPHProject::Ptr();
}

// Chooses the file named by the context in the file dialog, noting the
// folder the dialog starts in.
struct ProjectChoice {
  std::string file;
  std::vector<std::string> startedIn;
  static int CALLBACK choose(const ORX_MODAL_INFO *, void *context) {
    auto *choice = static_cast<ProjectChoice *>(context);
    // The dialog opens in the process's working directory, so reading that while the dialog is up
    // tells where it starts. The test checks afterwards that the directory has been put back.
    choice->startedIn.push_back(std::filesystem::current_path().string());
    // Hands the dialog the chosen file as its text; IDOK then confirms it.
    OrxSetModalText(choice->file.c_str());
    return IDOK;
  }
};

TEST_F(ProjectWindows, OpenProjectOpensAProjectInAFolderWithCapitalsAndBlanks) {
  open({{"view", "details"}}, {"Src/a.cbl"});
  project->window()->close();
  // The reference has to go as well as the window. While it is held the project still counts, and
  // the next check wants none left.
  project = IPHProject::Ptr();
  ASSERT_FALSE(IPHProject::anyProjects());
  // Opened as the launcher opens what it is given.
  PHObjectWindow launcher;
  // The launcher takes a list of project files in which a semicolon ends the name, here with a
  // single entry.
  IString named((fixture.project + ";").c_str());
  launcher.addProjects(named);
  project = IPHProject::find(fixture.project.c_str());
  ASSERT_NE(project->window(), nullptr);
  EXPECT_EQ(project->projectFile().str(), fixture.project);
  IPHProjectWindow &window = *project->window();
  const ProjectFixture other({}, fixture.dir + "/My Projects/Hello World");
  const std::filesystem::path before = std::filesystem::current_path();
  // The script gets a pointer to this local, so it has to exist until the script is removed after
  // the command.
  ProjectChoice choice{other.project, {}};
  OrxSetModalScript(ProjectChoice::choose, &choice);
  const DWORD boxes = OrxMessageBoxCount();
  // The result is stored and not checked at once, so that the script is removed before any
  // expectation.
  const bool done = window.command(20030);
  OrxSetModalScript(nullptr, nullptr);
  EXPECT_TRUE(done);
  // An unchanged count shows that the name with capitals and a blank was taken without an error
  // box.
  EXPECT_EQ(OrxMessageBoxCount(), boxes);
  // The dialog starts in the folder of the window's project, named as it is.
  EXPECT_EQ(choice.startedIn, std::vector<std::string>{fixture.dir + "/Mixed"});
  EXPECT_EQ(std::filesystem::current_path(), before);
  IPHProject::Ptr opened = IPHProject::find(other.project.c_str());
  ASSERT_NE(opened->window(), nullptr);
  EXPECT_EQ(opened->projectFile().str(), other.project);
  EXPECT_NE(opened->window(), project->window());
  // TearDown closes only the window of the fixture's own project, so the second one is closed
  // here.
  opened->window()->close();
}

TEST_F(ProjectWindows, SortingDescendingOnSizePutsTheLargestFirst) {
  // Key 13 is the size column.
  IPHProjectWindow &window =
      open({{"view", "details"}, {"sortcolumn", "13"}, {"sortascending", "no"}, {"sort", "yes"}},
           {"Src/a.cbl"});
  // The sizes are 1 for a.cbl, 3 for b.cbl and 2 for c.cbl. Descending gives b, c, a, an order
  // that sorting by name in either direction or by ascending size could not give.
  writeBytes(fixture.dir + "/Mixed/Src/b.cbl", "xxx");
  writeBytes(fixture.dir + "/Mixed/Src/c.cbl", "xx");
  window.columns().setSortEnabled(true);
  window.refreshView(true, true);
  const unsigned long position = window.columns().getSortColumn();
  // Position 0 stands for no sort column, and columns count from 1, so it is ruled out before it
  // is used as a position.
  ASSERT_NE(position, 0u);
  ASSERT_EQ(window.columns().elementAtPosition(position).GetOffset(), IPHColumnElement::sizeField);
  EXPECT_EQ(texts(window.container()), (std::vector<std::string>{"b.cbl", "c.cbl", "a.cbl"}));
}

TEST_F(ProjectWindows, ClosingStoresTheViewSettingsIntoTheProjectFile) {
  IPHProjectWindow &window = open({{"view", "details"}, {"infoline", "yes"}}, {"Src/a.cbl"});
  // Both settings are changed through commands after opening: the view from details to tree, and
  // the info line from shown to hidden. What is found after the close can therefore not be the
  // configuration the test wrote.
  window.command(20005);
  window.command(20011);
  window.close();
  EXPECT_EQ(project->view(), 2);
  EXPECT_EQ(project->showInfoLine(), 0);
  const std::string text = readBytes(fixture.project);
  EXPECT_NE(text.find("tree"), std::string::npos) << text;
  project = IPHProject::Ptr();
}

} // namespace

// The tools library's help menu calls, as the window makes them.
struct HelpMenuCalls {
  // The entries are plain functions without a context argument, so they share their record through
  // this function's static vector. Each call adds one line, which makes the order of calls
  // visible.
  static std::vector<std::string> &log() {
    static std::vector<std::string> calls;
    return calls;
  }
  static IPH_HANDLE create(IPH_HANDLE frame, IPH_ULONG id, int own, char *title) {
    // Handles are logged as 1 or 0 because their values differ from run to run, and a null title
    // as "0". "create 1 20600 0 0" thus reads: a frame was given, id 20600, OWN is 0, no title.
    log().push_back("create " + std::to_string(frame != nullptr) + " " + std::to_string(id) + " " +
                    std::to_string(own) + " " + (title != nullptr ? title : "0"));
    return menu();
  }
  static void show(IPH_HANDLE handle, IPH_ULONG first, IPH_ULONG second) {
    log().push_back("show " + std::to_string(handle == menu()) + " " + std::to_string(first) + " " +
                    std::to_string(second));
  }
  static void destroy(IPH_HANDLE handle) {
    log().push_back("destroy " + std::to_string(handle == menu()));
  }
  static IPH_BOOLEAN launch(IPH_HANDLE handle, IPH_ULONG command) {
    log().push_back("launch " + std::to_string(handle == menu()) + " " + std::to_string(command));
    return 1;
  }
  // The address of the static serves as a handle that is the same in every call and equal to no
  // other object's. Nothing is ever read through it; the other entries only compare against it.
  static IPH_HANDLE menu() {
    static int token;
    return &token;
  }
  static void install() {
    // The table is static, so it stays valid for as long as it is registered. Its first four
    // entries are null, as only the help menu's calls are provided here.
    static const IPHTrwEntries entries{nullptr, nullptr, nullptr,  nullptr,
                                       &create, &show,   &destroy, &launch};
    log().clear();
    iphRegisterTrwEntries(&entries);
  }
};

TEST_F(ProjectWindows, HelpWindowAndTheToolsLibraryHelpMenu) {
  // The calls have to be registered before the window opens, since the help menu is made while it
  // is being built.
  HelpMenuCalls::install();
  IPHProjectWindow &window = open({}, {"Src/a.cbl"});
  ASSERT_NE(window.helpWindow(), nullptr);
  EXPECT_EQ(window.helpWindow()->helpTableId(), 15000u);
  EXPECT_EQ(window.helpWindow()->title(), IPHMessageText(62).str());
  EXPECT_EQ(window.helpWindow()->helpLibraries(), project->solution()->helpFile().str());
  EXPECT_EQ(IHelpWindow::helpWindow(&window), window.helpWindow());
  EXPECT_EQ(window.helpMenu(), HelpMenuCalls::menu());
  EXPECT_EQ(HelpMenuCalls::log(),
            (std::vector<std::string>{"create 1 20600 0 0", "show 1 20600 20025"}));
  // A help book's item of the menu opens through the window's help menu.
  SendMessageA(window.handle(), WM_COMMAND, 20601, 0);
  EXPECT_EQ(HelpMenuCalls::log().back(), "launch 1 20601");
  window.close();
  project = IPHProject::Ptr();
  EXPECT_EQ(HelpMenuCalls::log().back(), "destroy 1");
  // The registration holds for the whole process and the next test needs it gone. It is taken back
  // only now because closing the window still calls destroy.
  iphRegisterTrwEntries(nullptr);
}

TEST_F(ProjectWindows, WithoutTheToolsLibraryNoHelpMenuIsMade) {
  // Nothing is registered here, so making the help menu fails. The failure is traced and leaves
  // the window with its own help window but no help menu.
  TraceCapture trace(2);
  IPHProjectWindow &window = open({}, {"Src/a.cbl"});
  EXPECT_EQ(window.helpMenu(), nullptr);
  EXPECT_NE(window.helpWindow(), nullptr);
  EXPECT_TRUE(contains(trace.lines(), "Corvane help setup failed"));
}

TEST_F(ProjectWindows, HelpRequestsWithoutHelpOfTheirOwn) {
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(
                 minimalSolution({{"Types::Any", {{"mask", "*"}}},
                                  {"ProjectTools::Go", {{"title", "Go"}, {"program", "go.exe"}}},
                                  {"ProjectMenu::Item1", {{"tool", "Go"}}}})));
  IPHProjectWindow &window = open({}, {"Src/a.cbl"});
  ASSERT_NE(window.helpWindow(), nullptr);
  ASSERT_TRUE(window.menuBar().hasItem(20400));
  // One request and its outcome. A result of 1 goes with a panel shown and no trace, a result of 0
  // with no panel and the error lines. The same action 20400 leads to panel 15010 whether it is
  // asked for through the menu or the window.
  struct Case {
    unsigned long context, windowId, itemId;
    long result;
    unsigned long panel; // shown; 0 for none
    const char *where;   // the trace's second line; null for no lines
  } cases[] = {
      {IHelpSubitemNotFoundEvent::menu, 20001, 20400, 1, 15010, nullptr},
      {IHelpSubitemNotFoundEvent::menu, 20001, 20999, 0, 0, "  help for menu"},
      {IHelpSubitemNotFoundEvent::window, 2003, 7, 1, 15011, nullptr},
      {IHelpSubitemNotFoundEvent::window, 2001, 20400, 1, 15010, nullptr},
      {IHelpSubitemNotFoundEvent::window, 2001, 4, 0, 0, "  help for application window"},
      {IHelpSubitemNotFoundEvent::frame, 20000, 2003, 1, 15011, nullptr},
      {IHelpSubitemNotFoundEvent::frame, 20000, 2001, 0, 0, "  help for frame window"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.context) + " " + std::to_string(c.itemId));
    // The help window is hidden before each request, so that isShowing tells of this request and
    // not of the one before.
    window.helpWindow()->hide();
    TraceCapture trace(2);
    // The two ids travel in one value, the window's in the low 16 bits and the item's above them.
    // Window 2003 with item 7 gives 7 * 65536 + 2003 = 460755.
    const long result = SendMessageA(window.handle(), IHELP_SUBITEM_NOT_FOUND, c.context,
                                     static_cast<LPARAM>(c.windowId | (c.itemId << 16)));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(window.helpWindow()->isShowing(), c.panel != 0);
    if (c.panel != 0) {
      EXPECT_EQ(window.helpWindow()->shownPanel(), c.panel);
    }
    const auto lines = trace.lines();
    if (c.where != nullptr) {
      // The lines are checked in order: the heading, the kind of place, then the item's id before
      // the window's id.
      EXPECT_TRUE(inOrder(lines, {"Help error", c.where,
                                  "     control/item id =" + std::to_string(c.itemId),
                                  "     window/menu id =" + std::to_string(c.windowId)}))
          << joined(lines);
    } else {
      EXPECT_FALSE(contains(lines, "Help error")) << joined(lines);
    }
  }
  window.helpWindow()->hide();
  // The container's own help.
  SendMessageA(window.container().handle(), IContainerControl::helpEvent, 0, 0);
  EXPECT_EQ(window.helpWindow()->shownPanel(), 15012u);
  TraceCapture trace(2);
  EXPECT_EQ(SendMessageA(window.handle(), IHELP_ERROR, 7, 0), 1);
  EXPECT_TRUE(contains(trace.lines(), "Error=7"));
  EXPECT_EQ(SendMessageA(window.handle(), IHELP_UNDEFINED, 0, 0), 1);
}

namespace {

// The entries of an argdump report: the arguments, then after an empty
// entry the environment, then the working directory.
struct DumpReport {
  std::vector<std::string> argv;
  std::string cwd;
};

// Splits the report as dumpEntries does but sorts the entries into parts: 0 for arguments, 1 for
// the environment, 2 for the directory. The entries "go", "-b", "", "X=1", "", "/src" give argv
// {go, -b} and cwd "/src"; the environment is passed over.
DumpReport report(const std::string &program) {
  const std::string all = readBytes(program + ".dump");
  DumpReport result;
  size_t at = 0;
  int part = 0;
  while (at < all.size()) {
    const size_t end = all.find('\0', at);
    // An entry without its closing NUL is dropped here, whereas dumpEntries keeps it.
    if (end == std::string::npos)
      break;
    const std::string entry = all.substr(at, end - at);
    at = end + 1;
    // The first two empty entries are the separators and only move on to the next part. An empty
    // argument would look just like one, so the tests pass none.
    if (entry.empty() && part < 2) {
      ++part;
      continue;
    }
    if (part == 0)
      result.argv.push_back(entry);
    else if (part == 2)
      result.cwd = entry;
  }
  return result;
}

TEST_F(ProjectWindows, AcceleratorARunsTheFileActionOnBothSelectedFilesInTheDefaultDirectory) {
  const std::string src = fixture.dir + "/Mixed/Src";
  const ArgDump show(fixture.dir + "/bin", "SHOW.EXE");
  const ArgDump build(fixture.dir + "/bin", "BUILD.EXE");
  // Both tools have the letter A, one as a file tool and one as a project tool, so the same
  // command can reach either. Which one runs depends only on the selection.
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(minimalSolution({{"Types::Cobol", {{"mask", "*.cbl"}}},
                                             {"FileTools::Show",
                                              {{"title", "Show"},
                                               {"program", show.program()},
                                               {"parm", "%a %z"},
                                               {"input", "Cobol"},
                                               {"accelerator", "A"}}},
                                             {"ProjectTools::Build",
                                              {{"title", "Build"},
                                               {"program", build.program()},
                                               {"parm", "-all"},
                                               {"accelerator", "A"}}}})));
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl", "Src/b.cbl"});
  const std::vector<IContainerObject *> records = window.container().childObjects();
  ASSERT_EQ(records.size(), 2u);
  window.container().setSelected(records[0]).setSelected(records[1]);
  EXPECT_TRUE(window.command(20033));
  const DumpReport shown = report(show.program());
  // The program's own name comes first, followed by one argument for each of the two selected
  // files.
  ASSERT_EQ(shown.argv.size(), 3u);
  // The model's full names join the folder and the name with a backslash.
  const auto path = [](std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
  };
  // equivalent asks whether both names lead to the same file, so differences in spelling do not
  // matter.
  EXPECT_TRUE(std::filesystem::equivalent(path(shown.argv[1]), src + "/a.cbl")) << shown.argv[1];
  EXPECT_TRUE(std::filesystem::equivalent(path(shown.argv[2]), src + "/b.cbl")) << shown.argv[2];
  // The programs lie in "bin", so finding the source directory here shows that the action runs in
  // the project's default directory and not beside its program.
  EXPECT_TRUE(std::filesystem::equivalent(shown.cwd, src)) << shown.cwd;
  // With nothing selected the project action of the letter runs.
  window.container().setSelected(records[0], false).setSelected(records[1], false);
  EXPECT_TRUE(window.command(20033));
  EXPECT_EQ(report(build.program()).argv, (std::vector<std::string>{build.program(), "-all"}));
}

// Ctrl and an action's letter, as a person presses them, run it: the accelerator table.
TEST_F(ProjectWindows, CtrlAndTheAcceleratorsLetterRunsTheProjectAction) {
  const ArgDump build(fixture.dir + "/bin", "BUILD.EXE");
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(minimalSolution({{"Types::Cobol", {{"mask", "*.cbl"}}},
                                             {"ProjectTools::Build",
                                              {{"title", "&Build"},
                                               {"program", build.program()},
                                               {"parm", "-b"},
                                               {"accelerator", "B"}}}})));
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl"});
  HWND frame = window.handle();
  // B goes down and up while Ctrl is held, as in a real key press; the accelerator needs Ctrl to
  // be down when the letter arrives.
  const ORX_INPUT keys[] = {{ORX_INPUT_KEY_DOWN, frame, 0, 0, 0, VK_CONTROL},
                            {ORX_INPUT_KEY_DOWN, frame, 0, 0, 0, 'B'},
                            {ORX_INPUT_KEY_UP, frame, 0, 0, 0, 'B'},
                            {ORX_INPUT_KEY_UP, frame, 0, 0, 0, VK_CONTROL}};
  OrxSendInput(4, keys);
  MSG message;
  // OrxSendInput only hands over the keys. The action starts when the messages they cause are
  // handled in this loop.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  EXPECT_EQ(report(build.program()).argv, (std::vector<std::string>{build.program(), "-b"}));
}

// A project action's end shows what it made in the list; a build's end is told in the info
// line, as it ended.
TEST_F(ProjectWindows, AnActionsEndRefreshesTheListAndABuildsEndIsToldInTheInfoLine) {
  const std::string src = fixture.dir + "/Mixed/Src";
  const std::string program = fixture.dir + "/bin/MAKE.EXE";
  std::filesystem::create_directories(fixture.dir + "/bin");
  // The script writes made.cbl to its working directory by a bare name, so the file appears in the
  // source directory only if the action was started there.
  writeBytes(program, "#!/bin/sh\necho made > made.cbl\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(minimalSolution(
                 {{"Types::Cobol", {{"mask", "*.cbl"}}},
                  {"ProjectTools::Make",
                   {{"title", "Make"}, {"program", program}, {"accelerator", "M"}}}})));
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl"});
  ASSERT_EQ(window.container().childObjects().size(), 1u);
  // The letter M is twelve places after A, so the command is 20033 + 12 = 20045.
  EXPECT_TRUE(window.command(20033 + ('M' - 'A')));
  MSG message{};
  // GetMessageA waits for the program to end, which PeekMessageA would not. The loop stops only
  // after the end event has been dispatched, so the window has already dealt with it when the
  // checks below run.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    DispatchMessageA(&message);
    if (message.message == IPHProjectWindow::actionEndedEvent)
      break;
  }
  EXPECT_TRUE(std::filesystem::exists(src + "/made.cbl"));
  // The test never calls refreshView, so the second record comes from the handling of the action's
  // end.
  EXPECT_EQ(window.container().childObjects().size(), 2u);
  // Not a build: the info line tells nothing of it.
  EXPECT_EQ(window.infoLine().text(), "");

  // 0 is success and the small codes are failures. Codes of 128 plus a signal number follow the
  // shell's convention for a program ended by that signal, 130 for SIGINT for instance, and get a
  // message of their own.
  const struct {
    unsigned long code;
    unsigned long message;
  } ends[] = {{0, 12090},
              {2, 12091},
              {31, 12091},
              {128 + SIGINT, 12103},
              {128 + SIGHUP, 12103},
              {128 + SIGTERM, 12103},
              {128 + SIGKILL, 12103}};
  for (const auto &end : ends) {
    // The second argument marks the end as that of a build. Without it the info line stays empty,
    // as after the action above.
    window.actionEnded(end.code, true);
    EXPECT_EQ(window.infoLine().text(), IPHMessageText(end.message).str()) << end.code;
  }
}

TEST_F(ProjectWindows, EnterInTheFilterBoxStoresTheFilterAndShowsOnlyItsFiles) {
  IPHProjectWindow &window = open({{"view", "details"}}, {"Src/a.cbl", "Src/b.txt"});
  ASSERT_EQ(window.container().objectCount(), 2u);
  // a.cbl is selected because the new filter will hide it; the selection must not keep a file that
  // is no longer listed.
  window.container().setSelected(window.container().childObjects()[0]);
  window.filterBox().setText("*.TXT");
  window.filterBox().setFocus();
  // The key is sent straight to the box and is handled before the call returns, so no message loop
  // is needed.
  SendMessageA(window.filterBox().handle(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(texts(window.container()), std::vector<std::string>{"b.txt"});
  EXPECT_TRUE(window.container().selectedObjects().empty());
  EXPECT_EQ(project->filter().str(), "*.TXT");
  // The project file is read with a reader of its own while the window is still open, which shows
  // that Enter stores the filter at once and not only when the window closes.
  IPHProjectIO io(fixture.project.c_str(), 100, 100);
  ASSERT_EQ(io.open(), 1);
  EXPECT_EQ(io.read("ConfigInfo", "filter").str(), "*.TXT");
  // The reader is closed before the second Enter makes the window write the same file again.
  io.close();
  window.filterBox().setText("*");
  SendMessageA(window.filterBox().handle(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(window.container().objectCount(), 2u);
}

TEST_F(ProjectWindows, TheInfoLineTakesTheLongTextsOnlyWhileItIsShown) {
  IPHProjectWindow &window = open({}, {"Src/a.cbl"});
  IFlyOverHelpHandler &flyOver = window.flyOver();
  EXPECT_EQ(flyOver.longTextControl(), &window.infoLine());
  EXPECT_EQ(flyOver.flyText(), &window.flyText());
  // The bar's first button is used, and its id is checked below, since the expected text belongs
  // to that button alone.
  IToolBarButton *button = window.projectToolBar().buttons().front();
  flyOver.pointerOver(button);
  // The refresh button (2037) is first without Build Kenning: long text 52.
  ASSERT_EQ(button->commandId(), 2037u);
  EXPECT_EQ(window.infoLine().text(), IDynamicLinkLibrary("ORXWRENG").loadString(52).str());
  // Hover help off: no fly text, the long texts stay.
  window.command(20014);
  EXPECT_EQ(flyOver.flyText(), nullptr);
  EXPECT_EQ(flyOver.longTextControl(), &window.infoLine());
  // Info line off: neither.
  window.command(20011);
  EXPECT_EQ(flyOver.longTextControl(), nullptr);
  // The info line still holds the button's text from before. It is cleared so that the next
  // pointerOver would show if it wrote anything.
  window.infoLine().setText("");
  flyOver.pointerOver(button);
  EXPECT_EQ(window.infoLine().text(), "");
  // Both toggles are switched back, after which the fly text is attached again.
  window.command(20011);
  window.command(20014);
  EXPECT_EQ(flyOver.flyText(), &window.flyText());
}

} // namespace

namespace {

TEST_F(ProjectWindows, HelpMenuItemsShowTheHelpWindowsOwnPages) {
  IPHProjectWindow &window = open({}, {"Src/a.cbl"});
  ASSERT_NE(window.helpWindow(), nullptr);
  const struct {
    unsigned long command;
    IHelpWindow::HelpType type;
  } cases[] = {
      {20022, IHelpWindow::keys}, {20024, IHelpWindow::index}, {20021, IHelpWindow::general}};
  for (const auto &c : cases) {
    EXPECT_TRUE(window.command(c.command));
    EXPECT_TRUE(window.helpWindow()->isShowing()) << c.command;
    // The help window stays showing from the first command on, so the page type is what tells the
    // three commands apart.
    EXPECT_EQ(window.helpWindow()->shownType(), c.type) << c.command;
    // These are the help window's own pages, so no numbered panel may be reported as shown.
    EXPECT_EQ(window.helpWindow()->shownPanel(), IHelpWindow::noPanel);
  }
}

} // namespace
