// The settings notebook over a project window: its pages, their checks in
// order, what OK saves and what the window shows afterwards.
#include "dialog_script.h"
#include "project_files.h"
#include "trace_capture.h"

#include <iph_project.hpp>
#include <iph_project_window.hpp>
#include <iph_settings_dialog.hpp>
#include <iphmsg.hpp>
#include <iphprjio.hpp>

#include <icnrcol.hpp>
#include <idll.hpp>
#include <ihelp.hpp>
#include <imle.hpp>

#include <win32/file.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Works the modal settings notebook that a command of the project window opens, over a project
// file the fixture writes. A test queues a step in a DialogScript and sends the command; the step
// runs inside the dialog, edits pages, presses a button and may queue further steps or answers for
// the message boxes that follow. A step that returns ORX_MODAL_PENDING leaves its dialog running,
// so the pressed button decides, while another result ends that dialog or box. When the command
// returns, the tests compare the box texts, the keys stored in the file and the state of the
// window.
IPHSettingsDialog &dialogOf(IWindow *window) {
  auto *dialog = dynamic_cast<IPHSettingsDialog *>(window);
  if (dialog == nullptr)
    throw std::runtime_error("not the settings notebook");
  return *dialog;
}

// Drive C: is the fixture's folder; the project's directories are on it.
class Settings : public ::testing::Test {
protected:
  void SetUp() override {
    // The drive is mapped before open(), because the project file it writes names its directories
    // on C:.
    ASSERT_TRUE(OrxMapDrive('C', fixture.dir.c_str()));
    open({});
  }
  // Writes the whole project file anew, with CONFIG as the keys of its ConfigInfo section, and
  // opens the project's window. SetUp has already called it once, so a test that needs other
  // settings first closes the window and drops its project pointer.
  void open(const std::vector<std::pair<std::string, std::string>> &config) {
    std::vector<Section> sections = fixture.common();
    // Replaces the keys of the third common section, which must be the one with the locations; a
    // new order of sections in the fixture would break this.
    sections[2].keys = {{"defaultDir", "C:\\Mixed\\Src"}, {"dirs", "C:\\Mixed\\Src"}};
    Section info{"ConfigInfo", {}};
    for (const auto &[key, value] : config)
      info.keys.push_back({key, value});
    sections.push_back(info);
    sections.push_back({"Environment", {{"var1", "LIB=old"}}});
    writeBytes(fixture.project, sectionKeyText(sections));
    writeBytes(fixture.dir + "/Mixed/Src/a.cbl", "a");
    project = IPHProject::find(fixture.project.c_str());
    project->openWindow();
    window = project->window();
    ASSERT_NE(window, nullptr);
  }
  // The window is closed while the project is still held, and the drive is unmapped last. The
  // project pointer is tested because a failed SetUp can leave it empty.
  void TearDown() override {
    if (project && project->window() != nullptr)
      project->window()->close();
    project = IPHProject::Ptr();
    OrxMapDrive('C', nullptr);
  }
  // Runs command ID of the window with STEP working the notebook.
  void run(unsigned long id, DialogScript::Step step) {
    // The step has to be queued first: command() returns only when the dialog has ended.
    script.then(std::move(step));
    window->command(id);
  }
  // Reads the key through an IPHProjectIO of its own and not from the project object, so a test
  // sees what was saved and not what the project holds in memory.
  std::string stored(const char *section, const char *key) {
    IPHProjectIO io(fixture.project.c_str(), 100, 100);
    EXPECT_EQ(io.open(), 1);
    const std::string value = io.read(section, key).str();
    io.close();
    return value;
  }

  // Declared first and so destroyed last, after the project that lives in its folder.
  ProjectFixture fixture;
  IPHProject::Ptr project;
  IPHProjectWindow *window = nullptr;
  DialogScript script;
};

// Presses the page button ID (OK 2026, Cancel 2027, Undo 2028) of the top
// page.
void press(IPHSettingsDialog &dialog, unsigned long id) {
  // The click takes effect when messages are dispatched, after the step has returned. That is why
  // steps can press a button first and queue the answer to the box it raises afterwards.
  IWindow *page = dialog.notebook().window(dialog.notebook().topPage());
  control<IPushButton>(page, id).click();
}

TEST_F(Settings, EachCommandOpensItsPageAndCancelSavesNothing) {
  const std::string before = readBytes(fixture.project);
  // The functions pick the page that must be on top for each command; 20006 and 20007 both lead to
  // the target page.
  const struct {
    unsigned long command;
    std::function<IPHSettingsPage &(IPHSettingsDialog &)> page;
  } cases[] = {
      {20006, [](IPHSettingsDialog &d) -> IPHSettingsPage & { return d.targetPage(); }},
      {20007, [](IPHSettingsDialog &d) -> IPHSettingsPage & { return d.targetPage(); }},
      {20008, [](IPHSettingsDialog &d) -> IPHSettingsPage & { return d.directoriesPage(); }},
      {20009, [](IPHSettingsDialog &d) -> IPHSettingsPage & { return d.namePage(); }},
      {20010, [](IPHSettingsDialog &d) -> IPHSettingsPage & { return d.envPage(); }},
      {20062, [](IPHSettingsDialog &d) -> IPHSettingsPage & { return d.columnsPage(); }},
      {20063, [](IPHSettingsDialog &d) -> IPHSettingsPage & { return d.sortPage(); }},
  };
  const IDynamicLinkLibrary resources("ORXWRENG");
  for (const auto &c : cases) {
    std::vector<std::string> tabs;
    bool onPage = false;
    std::string title;
    run(c.command, [&](const ORX_MODAL_INFO &, IWindow *window) {
      IPHSettingsDialog &dialog = dialogOf(window);
      onPage = dialog.notebook().topPage() == c.page(dialog).pageHandle();
      title = dialog.title();
      for (unsigned long page = dialog.notebook().firstPage(); page != INotebook::noPage;
           page = dialog.notebook().nextPage(page))
        tabs.push_back(dialog.notebook().tabText(page));
      // An edit left behind on purpose: without it, Cancel would have nothing to throw away and
      // the checks after the loop would prove little.
      dialog.targetPage().targetField().setText("changed.exe");
      press(dialog, 2027);
      return ORX_MODAL_PENDING;
    });
    EXPECT_TRUE(onPage) << c.command;
    EXPECT_EQ(title, resources.loadString(23).str() + " - Payroll");
    std::vector<std::string> expected;
    // The same six tabs in the same order are expected whichever command opened the notebook.
    for (unsigned long id : {29, 34, 37, 39, 80, 87})
      expected.push_back(resources.loadString(id).str());
    EXPECT_EQ(tabs, expected);
  }
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(readBytes(fixture.project), before);
  EXPECT_EQ(project->target().str(), "pay.exe");
}

TEST_F(Settings, OkWithAnInvalidTargetAndEnvironmentReportsOnlyTheTarget) {
  bool targetOnTop = false;
  run(20010, [&](const ORX_MODAL_INFO &, IWindow *window) {
    IPHSettingsDialog &dialog = dialogOf(window);
    // A target of blanks alone counts as no target.
    dialog.targetPage().targetField().setText("   ");
    dialog.envPage().environmentList().setText("A=1=2");
    press(dialog, 2026);
    // This step answers the error box that OK raises. It presses Cancel on the dialog beneath,
    // which acts once the box is closed by IDOK.
    script.then([&](const ORX_MODAL_INFO &, IWindow *) {
      targetOnTop = dialog.notebook().topPage() == dialog.targetPage().pageHandle();
      // The dialog stays open: the user gives up.
      press(dialog, 2027);
      return IDOK;
    });
    return ORX_MODAL_PENDING;
  });
  // Both pages are wrong but one box appears: the checks stop at the first failure. They begin
  // with the target page although command 20010 opened the environment page, and the failing page
  // is brought to the top.
  EXPECT_EQ(script.boxTexts(), std::vector<std::string>{IPHMessageText(16432).str()});
  EXPECT_TRUE(targetOnTop);
  EXPECT_EQ(project->target().str(), "pay.exe");
  EXPECT_EQ(stored("Environment", "var1"), "LIB=old");
}

TEST_F(Settings, EachPagesCheckRefusesWithItsMessage) {
  const struct {
    unsigned long command;
    std::function<void(IPHSettingsDialog &)> edit;
    std::string message;
  } cases[] = {
      {20007, [](IPHSettingsDialog &d) { d.targetPage().makefileField().setText(""); },
       IPHMessageText(16433).str()},
      {20008, [](IPHSettingsDialog &d) { d.directoriesPage().directoryList().setText(""); },
       IPHMessageText(16394).str()},
      {20008,
       [](IPHSettingsDialog &d) {
         // The two lines differ only in case and are the same directory; the message names it in
         // small letters.
         d.directoriesPage().directoryList().setText("C:\\Mixed\\Src\r\nc:\\MIXED\\src\r\n");
       },
       IPHMessageText(16418, "c:\\mixed\\src").str()},
      {20008,
       [](IPHSettingsDialog &d) {
         // A line of blanks is refused, unlike an empty line, which OK skips. The environment list
         // makes the same difference.
         d.directoriesPage().directoryList().setText("C:\\Mixed\\Src\r\n   \r\nC:\\Mixed");
       },
       IPHMessageText(16393).str()},
      {20008,
       [](IPHSettingsDialog &d) { d.directoriesPage().directoryList().setText("Mixed\\Src"); },
       IPHMessageText(16393).str()},
      {20008,
       [](IPHSettingsDialog &d) { d.directoriesPage().defaultDirectory().setText("C:\\Other"); },
       IPHMessageText(16394).str()},
      {20010, [](IPHSettingsDialog &d) { d.envPage().environmentList().setText("A=1\nB=2=3"); },
       IPHMessageText(16434).str()},
      {20010, [](IPHSettingsDialog &d) { d.envPage().environmentList().setText("A=1\n   \nB=2"); },
       IPHMessageText(16434).str()},
      {20009, [](IPHSettingsDialog &d) { d.namePage().nameField().setText(" \t "); },
       IPHMessageText(16431).str()},
  };
  const std::string before = readBytes(fixture.project);
  for (const auto &c : cases) {
    // A script for each case, so that boxTexts() holds the messages of this case alone. run()
    // would queue the step in the fixture's script instead, hence the direct command below.
    DialogScript local;
    local.then([&](const ORX_MODAL_INFO &, IWindow *window) {
      IPHSettingsDialog &dialog = dialogOf(window);
      c.edit(dialog);
      press(dialog, 2026);
      local.then([&](const ORX_MODAL_INFO &, IWindow *) {
        press(dialog, 2027);
        return IDOK;
      });
      return ORX_MODAL_PENDING;
    });
    window->command(c.command);
    EXPECT_EQ(local.boxTexts(), std::vector<std::string>{c.message}) << c.message;
  }
  EXPECT_EQ(readBytes(fixture.project), before);
}

TEST_F(Settings, OkSavesStrippedValuesAndCreatesAMissingDirectoryOnYes) {
  const std::string newDir = fixture.dir + "/Mixed/New";
  run(20007, [&](const ORX_MODAL_INFO &, IWindow *window) {
    IPHSettingsDialog &dialog = dialogOf(window);
    dialog.targetPage().targetField().setText("  new.exe ");
    dialog.targetPage().runOptionsField().setText("");
    dialog.namePage().nameField().setText("  Pay two ");
    // Empty lines are dropped and the rest numbered without gaps: LIB=new becomes var1 and =x
    // becomes var2. An entry with nothing before its equals sign is accepted.
    dialog.envPage().environmentList().setText("\r\nLIB=new\r\n\r\n=x\r\n");
    dialog.directoriesPage().directoryList().setText("C:\\Mixed\\Src  \r\n\r\nC:\\Mixed\\New");
    // The default directory must be one of the listed ones, or OK would be refused with message
    // 16394.
    dialog.directoriesPage().defaultDirectory().setText("C:\\Mixed\\New");
    press(dialog, 2026);
    script.answer(IDYES);
    return ORX_MODAL_PENDING;
  });
  // One question, for C:\Mixed\New; the directory that exists is not asked about.
  EXPECT_EQ(script.boxTexts(),
            std::vector<std::string>{IPHMessageText(1001, "C:\\Mixed\\New").str()});
  EXPECT_TRUE(fs::is_directory(newDir));
  EXPECT_EQ(stored("BuildInfo", "target"), "new.exe");
  EXPECT_EQ(stored("BuildInfo", "runOptions"), "");
  EXPECT_EQ(stored("ProjectInfo", "name"), "Pay two");
  // The lines are joined with semicolons, without the trailing blanks and the empty line.
  EXPECT_EQ(stored("LocationInfo", "dirs"), "C:\\Mixed\\Src;C:\\Mixed\\New");
  EXPECT_EQ(stored("LocationInfo", "defaultDir"), "C:\\Mixed\\New");
  EXPECT_EQ(stored("Environment", "var1"), "LIB=new");
  EXPECT_EQ(stored("Environment", "var2"), "=x");
  // The window took the new name.
  EXPECT_EQ(window->title(), IPHMessageText(2).str() + " - Pay two");
}

TEST_F(Settings, NoToAMissingDirectorySavesItAndCancelKeepsTheDialogOpen) {
  bool onDirectories = false;
  run(20008, [&](const ORX_MODAL_INFO &, IWindow *window) {
    IPHSettingsDialog &dialog = dialogOf(window);
    dialog.targetPage().targetField().setText("other.exe");
    dialog.directoriesPage().directoryList().setText("C:\\Mixed\\Src\r\nC:\\Gone");
    // Another page is put on top so that the return to the directories page, checked while the box
    // is up, must come from the failed OK.
    dialog.notebook().turnToPage(dialog.targetPage().pageHandle());
    press(dialog, 2026);
    script.then([&](const ORX_MODAL_INFO &, IWindow *) {
      onDirectories = dialog.notebook().topPage() == dialog.directoriesPage().pageHandle();
      // Cancel: nothing saved, the dialog open; then OK again, answered No.
      dialog.targetPage().targetField();
      // Pressed while the first box is still open; it acts after IDCANCEL has closed that box, and
      // the second box then takes the queued No.
      press(dialog, 2026);
      script.answer(IDNO);
      return IDCANCEL;
    });
    return ORX_MODAL_PENDING;
  });
  EXPECT_TRUE(onDirectories);
  EXPECT_EQ(script.boxTexts().size(), 2u);
  EXPECT_FALSE(fs::exists(fixture.dir + "/Gone"));
  // No means "do not create it", not "do not save it": C:\Gone stays in the list though the folder
  // does not exist.
  EXPECT_EQ(stored("LocationInfo", "dirs"), "C:\\Mixed\\Src;C:\\Gone");
  EXPECT_EQ(stored("BuildInfo", "target"), "other.exe");
}

TEST_F(Settings, UndoReloadsOnlyTheTopPage) {
  std::string envAfterUndo, targetAfterUndo;
  run(20007, [&](const ORX_MODAL_INFO &, IWindow *window) {
    IPHSettingsDialog &dialog = dialogOf(window);
    dialog.targetPage().targetField().setText("edited.exe");
    dialog.notebook().turnToPage(dialog.envPage().pageHandle());
    dialog.envPage().environmentList().setText("LIB=edited");
    // Undo goes to the dialog as a command and not through a page button, and it has acted by the
    // time the next line reads the field.
    dialog.command(2028);
    envAfterUndo = dialog.envPage().environmentList().text();
    targetAfterUndo = dialog.targetPage().targetField().text();
    press(dialog, 2026);
    return ORX_MODAL_PENDING;
  });
  EXPECT_EQ(envAfterUndo, "LIB=old");
  EXPECT_EQ(targetAfterUndo, "edited.exe");
  EXPECT_EQ(stored("BuildInfo", "target"), "edited.exe");
}

TEST_F(Settings, TheDefaultDirectoryListTakesTheDirectoriesAndTheMatchingText) {
  run(20008, [&](const ORX_MODAL_INFO &, IWindow *window) {
    IPHSettingsDialog::DirectoriesPage &page = dialogOf(window).directoriesPage();
    page.directoryList().setText(" C:\\Mixed\\Src \r\nC:\\Mixed\\Out");
    // Matching ignores case and outer blanks. The text that matched is kept in small letters and
    // is not replaced by the list's spelling.
    page.defaultDirectory().setText(" c:\\MIXED\\out ");
    EXPECT_TRUE(page.listShown());
    EXPECT_EQ(page.defaultDirectory().text(), "c:\\mixed\\out");
    EXPECT_EQ(page.defaultDirectory().count(), 2u);
    EXPECT_EQ(page.defaultDirectory().itemText(0), "C:\\Mixed\\Src");
    // A text that is no listed directory gives way to the first one; with an empty list, text and
    // entries are both cleared.
    page.defaultDirectory().setText("D:\\elsewhere");
    page.listShown();
    EXPECT_EQ(page.defaultDirectory().text(), "C:\\Mixed\\Src");
    page.directoryList().setText("");
    page.listShown();
    EXPECT_EQ(page.defaultDirectory().text(), "");
    EXPECT_EQ(page.defaultDirectory().count(), 0u);
    return IDCANCEL;
  });
}

// The headings of the column list box, "*" after the selected ones.
std::string listed(IListBox &list) {
  std::string text;
  for (unsigned long i = 0; i < list.count(); ++i)
    text += list.itemText(i) + (list.isSelected(i) ? "* " : " ");
  return text;
}

std::string heading(unsigned long id) {
  return IDynamicLinkLibrary("ORXWRENG").loadString(id).str();
}

TEST_F(Settings, ColumnsPageMovesAndHidesColumnsAndOkRefreshesTheWindow) {
  window->close();
  project = IPHProject::Ptr();
  // The column value is pairs of a column key and 1 for shown or 0 for hidden, in display order:
  // here 2, 3 and 5 are shown and 4 is hidden. The keys 2 to 5 have the headings 68, 69, 70 and
  // 74.
  open({{"view", "details"}, {"column", "2 1 3 1 4 0 5 1"}});
  std::string loaded, moved;
  int markAfterLoad = -1;
  run(20062, [&](const ORX_MODAL_INFO &, IWindow *window) {
    IPHSettingsDialog::ColumnsPage &page = dialogOf(window).columnsPage();
    IListBox &list = page.columnList();
    loaded = listed(list);
    markAfterLoad = page.changedMark();
    // Select the hidden "Time" column and move it up twice; deselect
    // "Name" and move it one down.
    list.selectItem(2);
    page.moveUp();
    page.moveUp();
    list.selectItem(1, false);
    page.moveDown();
    moved = listed(list);
    press(dialogOf(window), 2026);
    return ORX_MODAL_PENDING;
  });
  EXPECT_EQ(loaded,
            heading(68) + "* " + heading(69) + "* " + heading(70) + " " + heading(74) + "* ");
  // Filling the list and selecting its items while loading must not count as a change by the user.
  EXPECT_EQ(markAfterLoad, 0);
  EXPECT_EQ(moved,
            heading(70) + "* " + heading(69) + "* " + heading(68) + " " + heading(74) + "* ");
  // The moved order with its shown marks; the trailing blanks belong to the stored value.
  EXPECT_EQ(stored("ConfigInfo", "column"), "4 1 3 1 2 0 5 1     ");
  // The details view's columns follow, the hidden one hidden.
  const auto &columns = window->container().columns();
  // A hidden column stays among the container's columns and is only made invisible, so there are
  // still four.
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[0]->headingText(), heading(70));
  EXPECT_EQ(columns[2]->headingText(), heading(68));
  EXPECT_FALSE(columns[2]->isVisible());
}

TEST_F(Settings, OkWithoutTouchingTheColumnsWritesNoColumnOrder) {
  // open({}) configured no columns, so an order written by OK would show up here as a difference.
  const std::string before = stored("ConfigInfo", "column");
  run(20062, [&](const ORX_MODAL_INFO &, IWindow *window) {
    press(dialogOf(window), 2026);
    return ORX_MODAL_PENDING;
  });
  EXPECT_EQ(stored("ConfigInfo", "column"), before);
}

TEST_F(Settings, SortPageLeavesOutKeyOneAndSavesThePositionBack) {
  window->close();
  project = IPHProject::Ptr();
  // Key 1 (the icon) at position 3: position 5 is list index 3.
  open({{"column", "2 1 3 1 1 1 4 1 5 1 6 1"}, {"sortcolumn", "3"}, {"sortascending", "yes"}});
  std::string shown;
  // Starts at a value that is no list index, so a step that did not run cannot pass for a
  // selection.
  long selectedAtLoad = -2;
  run(20063, [&](const ORX_MODAL_INFO &, IWindow *window) {
    IPHSettingsDialog::SortPage &page = dialogOf(window).sortPage();
    for (unsigned long i = 0; i < page.sortList().count(); ++i)
      shown += page.sortList().itemText(i) + "|";
    selectedAtLoad = page.sortList().selection();
    page.sortList().select(3);
    // save() is called directly and writes at once; ending the dialog with IDCANCEL afterwards
    // does not take it back.
    EXPECT_EQ(page.save(project), 1);
    return IDCANCEL;
  });
  // Six columns are configured but five are listed, in the configured order: the keys 2, 3, 4, 5
  // and 6 give the headings 68, 69, 70, 74 and 71.
  EXPECT_EQ(shown, heading(68) + "|" + heading(69) + "|" + heading(70) + "|" + heading(74) + "|" +
                       heading(71) + "|");
  EXPECT_EQ(selectedAtLoad, 1);
  EXPECT_EQ(stored("ConfigInfo", "sortcolumn"), "5");
  EXPECT_EQ(window->columns().getSortColumn(), 5u);
}

TEST_F(Settings, SortPageAnswersOneOnlyForAChange) {
  window->close();
  project = IPHProject::Ptr();
  open({{"column", "2 1 3 1 4 1"}, {"sortcolumn", "3"}, {"sortascending", "yes"}});
  run(20063, [&](const ORX_MODAL_INFO &, IWindow *window) {
    IPHSettingsDialog::SortPage &page = dialogOf(window).sortPage();
    EXPECT_EQ(page.save(project), 0);
    page.descending().select();
    // The direction alone is enough for a change; the sort column is stored as it was.
    EXPECT_EQ(page.save(project), 1);
    return IDCANCEL;
  });
  EXPECT_EQ(stored("ConfigInfo", "sortascending"), "no");
  EXPECT_EQ(stored("ConfigInfo", "sortcolumn"), "3");
}

TEST_F(Settings, HelpShowsThePagesPanelAndTabsOnlyGrow) {
  ASSERT_NE(window->helpWindow(), nullptr);
  unsigned long panel = 0;
  run(20010, [&](const ORX_MODAL_INFO &, IWindow *window) {
    IPHSettingsDialog &dialog = dialogOf(window);
    IWindow *page = dialog.notebook().window(dialog.notebook().topPage());
    control<IPushButton>(page, 2029).click();
    MSG message;
    // Dispatches the click here, inside the step, because the panel has to be read while the
    // dialog is still open.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
    panel = this->window->helpWindow()->shownPanel();
    IPHNotebook &book = dialog.notebook();
    const ISize before = book.maxMajorTabSize();
    book.setTabText(book.firstPage(), "A much longer tab text than any other");
    const ISize longer = book.maxMajorTabSize();
    // The short text must not shrink the tabs again: the size stays at the largest width met so
    // far.
    book.setTabText(book.firstPage(), "x");
    EXPECT_GT(longer.width(), before.width());
    EXPECT_EQ(book.maxMajorTabSize(), longer);
    EXPECT_EQ(book.majorTabSize(), longer);
    return IDCANCEL;
  });
  EXPECT_EQ(panel, 15015u);
}

TEST_F(Settings, HelpForTheDefaultDirectoryBoxAndTheOtherReports) {
  TraceCapture capture(2);
  run(20008, [&](const ORX_MODAL_INFO &info, IWindow *) {
    const auto send = [&](unsigned long where, unsigned long windowId, unsigned long control) {
      // Packs both ids into one parameter, the window or menu id in the low 16 bits and the
      // control or item id above it.
      SendMessageA(info.window, IHELP_SUBITEM_NOT_FOUND, where, windowId | control << 16);
    };
    // The combo box as a window and as a frame's control: its own panel.
    send(IHelpSubitemNotFoundEvent::window, 2057, 0);
    // Read before the other reports are sent, so that the panel is the one the combo box asked
    // for.
    const unsigned long shown = this->window->helpWindow()->shownPanel();
    send(IHelpSubitemNotFoundEvent::menu, 20000, 20008);
    send(IHelpSubitemNotFoundEvent::frame, 2025, 2047);
    SendMessageA(info.window, IHELP_ERROR, 0x1234, 0);
    EXPECT_EQ(shown, 15017u);
    return IDCANCEL;
  });
  const std::vector<std::string> lines = capture.lines();
  EXPECT_TRUE(contains(lines, "  help for menu"));
  EXPECT_TRUE(contains(lines, "     control/item id =20008"));
  // The code sent is 0x1234, and 52 is 0x34: the low byte alone is reported.
  EXPECT_TRUE(contains(lines, "Error=52"));
  // The dialog's own frame writes nothing.
  EXPECT_FALSE(contains(lines, "  help for frame window"));
}

TEST_F(Settings, ADirectoryOnAMissingDriveIsAskedAboutAfterTheOthers) {
  run(20008, [&](const ORX_MODAL_INFO &, IWindow *window) {
    IPHSettingsDialog &dialog = dialogOf(window);
    // Q: is neither mapped nor the file tree's C:.
    dialog.directoriesPage().directoryList().setText("C:\\Mixed\\Src\r\nQ:\\far");
    press(dialog, 2026);
    script.then([&](const ORX_MODAL_INFO &, IWindow *) {
      // Cancel: nothing saved; the next OK is answered OK and saves.
      press(dialog, 2026);
      script.answer(IDOK);
      return IDCANCEL;
    });
    return ORX_MODAL_PENDING;
  });
  // A missing drive has its own message, 1002 in place of 1001, and it is asked again at the
  // second OK because the first was cancelled.
  EXPECT_EQ(script.boxTexts(), (std::vector<std::string>{IPHMessageText(1002, "Q:\\far").str(),
                                                         IPHMessageText(1002, "Q:\\far").str()}));
  EXPECT_EQ(stored("LocationInfo", "dirs"), "C:\\Mixed\\Src;Q:\\far");
}

TEST_F(Settings, TheSettingsCascadeChosenItselfOpensTheTargetPage) {
  bool onTarget = false;
  // The first answer is for the popup menu, which chooses the cascade's own item 20006; the step
  // after it works the dialog this opens.
  script.answer(20006).then([&](const ORX_MODAL_INFO &, IWindow *window) {
    IPHSettingsDialog &dialog = dialogOf(window);
    onTarget = dialog.notebook().topPage() == dialog.targetPage().pageHandle();
    return IDCANCEL;
  });
  EXPECT_EQ(window->menuBar().conditionalCascadeDefault(20006), 20007u);
  // The Edit menu, third on the bar.
  ASSERT_TRUE(OrxOpenMenuBarItem(window->handle(), 2));
  MSG message;
  // The chosen command arrives as a message: the dialog opens, runs its step and ends within this
  // loop.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
  EXPECT_TRUE(onTarget);
  EXPECT_EQ(script.pending(), 0u);
}

} // namespace
