// The project window and the delete question as a user sees them: their
// images and window-tree dumps against the references in images/.
#include "dialog_script.h"
#include "project_files.h"
#include "window_images.h"

#include <iph_file_dialogs.hpp>
#include <iph_project.hpp>
#include <iph_project_window.hpp>
#include <iph_settings_dialog.hpp>

#include <icnrctl.hpp>
#include <icontrol.hpp>
#include <inotebk.hpp>
#include <itoolbar.hpp>
#include <iwindow_dump.hpp>

#include <icon_resources.h>
#include <win32/file.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using pm_images::compareImage;
using pm_images::placeIn;
using pm_images::referenceDump;

void pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
}

// A project on drive P: (so that its paths read the same in every run)
// with the files FILES in P:\Src, whose solution gives *.cbl files one
// icon and the others another.
class ProjectWindowImages : public ::testing::Test {
protected:
  IPHProjectWindow &open(const std::vector<std::pair<std::string, std::string>> &config,
                         const std::vector<std::string> &files) {
    EXPECT_TRUE(OrxMapDrive('P', (fixture.dir + "/Mixed").c_str()));
    const std::string icons = fixture.dir + "/Icons";
    std::filesystem::create_directories(icons);
    // Blue for the COBOL sources, teal for the rest (the ids give the colour).
    EXPECT_TRUE(orx_test::compileIconResources(icons, "FILEICONS",
                                               {{0x30E0, {{32, 32}}}, {0x80B0, {{32, 32}}}}));
    writeBytes(icons + "/FILEICONS.msg", "; no messages\n");
    writeBytes(fixture.dir + "/Config/proj.slx",
               sectionKeyText(minimalSolution(
                   {{"IconsControl::Data",
                     {{"resourceDLL", icons + "/FILEICONS"}, {"defaultIcon", "32944"}}},
                    {"Icons::Cobol", {{"mask", "*.cbl"}, {"id", "12512"}}},
                    {"Types::Cobol", {{"mask", "*.cbl"}}},
                    {"Types::Any", {{"mask", "*"}}}})));
    for (const std::string &file : files)
      writeBytes(fixture.dir + "/Mixed/Src/" + file, "x");
    fixture.writeProject("P:\\Src", "P:\\Src", config);
    project = IPHProject::find(fixture.project.c_str());
    project->openWindow();
    IPHProjectWindow &window = *project->window();
    window.moveSizeTo(IRectangle(IPoint(0, 0), IPoint(460, 300)));
    pump();
    return window;
  }
  void TearDown() override {
    if (project && project->window() != nullptr)
      project->window()->close();
    project = IPHProject::Ptr();
    OrxMapDrive('P', nullptr);
  }

  // Text may differ by a little: the title, menu and tool bars, the info
  // line and the container's cells.
  std::vector<RECT> glyphBoxes(IPHProjectWindow &window) const {
    const RECT container = placeIn(window, window.container());
    std::vector<RECT> boxes{RECT{0, 0, 460, container.top}};
    for (IContainerObject *object : window.container().rows()) {
      const IRectangle cell = window.container().cellRect(object, nullptr);
      boxes.push_back(RECT{static_cast<LONG>(container.left + cell.minPoint().x()),
                           static_cast<LONG>(container.top + cell.minPoint().y()),
                           static_cast<LONG>(container.left + cell.maxPoint().x()),
                           static_cast<LONG>(container.top + cell.maxPoint().y())});
    }
    const RECT info = placeIn(window, window.infoLine());
    boxes.push_back(info);
    return boxes;
  }

  // The window's dump and image against the references NAME.txt and
  // NAME.png.
  void expectAsReferences(IPHProjectWindow &window, const std::string &name) const {
    const std::string dump = pm_images::stableDump(window.handle());
    EXPECT_EQ(dump, referenceDump(name + ".txt", dump));
    EXPECT_EQ(compareImage(window.handle(), name + ".png", glyphBoxes(window)), "");
  }

  ProjectFixture fixture;
  IPHProject::Ptr project;
};

std::vector<std::string> buttonItems(const IToolBar &bar) {
  std::vector<std::string> items;
  for (IToolBarButton *button : bar.buttons())
    items.push_back(button->dumpItems().front());
  return items;
}

TEST_F(ProjectWindowImages, IconViewWithButtonsOfBitmapAndText) {
  IPHProjectWindow &window = open({{"view", "icon"},
                                   {"icon view size", "large"},
                                   {"icon view type", "nonflowed"},
                                   {"toolbar style", "both"}},
                                  {"main.cbl", "pay.cbl", "notes.txt", "readme"});
  const IContainerControl &container = window.container();
  EXPECT_EQ(container.view(), IContainerControl::iconView);
  EXPECT_FALSE(container.isFlowed());
  EXPECT_EQ(container.iconSize(), 32);
  // The cells fill the rows left to right.
  const auto rows = container.rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(container.objectRect(rows[1]).minPoint().y(), 0);
  EXPECT_GT(container.objectRect(rows[1]).minPoint().x(), 0);
  EXPECT_EQ(buttonItems(window.projectToolBar()),
            (std::vector<std::string>{"bitmap 3 above text", "bitmap 2 above text"}));
  expectAsReferences(window, "project_icon_view");
}

TEST_F(ProjectWindowImages, FlowedIconViewOfMiniIconsWithTextButtons) {
  IPHProjectWindow &window = open({{"view", "icon"},
                                   {"icon view size", "small"},
                                   {"icon view type", "flowed"},
                                   {"toolbar style", "text"}},
                                  {"a.cbl", "b.cbl", "c.txt", "d.cbl", "e.txt", "f.cbl", "g.txt",
                                   "h.cbl", "i.txt", "j.cbl", "k.txt", "l.cbl"});
  const IContainerControl &container = window.container();
  EXPECT_TRUE(container.isFlowed());
  EXPECT_EQ(container.iconSize(), 16);
  // Flowed, the cells fill a column top to bottom before the next.
  const auto rows = container.rows();
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(container.objectRect(rows[1]).minPoint().x(), 0);
  EXPECT_GT(container.objectRect(rows[1]).minPoint().y(), 0);
  EXPECT_GT(container.objectRect(rows.back()).minPoint().x(), 0);
  EXPECT_EQ(buttonItems(window.projectToolBar()), (std::vector<std::string>{"text", "text"}));
  expectAsReferences(window, "project_flowed_mini_icons");
}

// The folder's text is the project's real directory: the tree's icons are
// read from the image pixel by pixel.
TEST_F(ProjectWindowImages, TreeIconViewWithBitmapButtons) {
  IPHProjectWindow &window =
      open({{"view", "tree"}, {"icon view size", "large"}, {"toolbar style", "icon"}},
           {"main.cbl", "notes.txt"});
  IContainerControl &container = window.container();
  IContainerObject *folder = nullptr;
  for (IContainerObject *object : container.childObjects())
    if (!container.childObjects(object).empty())
      folder = object;
  ASSERT_NE(folder, nullptr);
  window.treeExpanded(static_cast<IPHContainerObj *>(folder));
  container.expand(folder);
  pump();
  EXPECT_EQ(container.view(), IContainerControl::treeIconView);
  // A row is as high as its icon.
  EXPECT_EQ(container.rowHeight(), 34);
  EXPECT_EQ(buttonItems(window.projectToolBar()),
            (std::vector<std::string>{"bitmap 3", "bitmap 2"}));
  const std::string png = fixture.dir + "/pm_tree.png";
  ASSERT_TRUE(saveWindowImage(window.handle(), png.c_str()));
  const RECT at = placeIn(window, container);
  auto pixel = [&](IContainerObject *object, long x) {
    const IRectangle row = container.cellRect(object, nullptr);
    return pm_images::run("/usr/bin/python3 " + std::string(std::getenv("ORX_SOURCE_DIR")) +
                          "/platform/win32/tests/gdi/compare_png.py pixel " + png + " " +
                          std::to_string(at.left + x) + " " +
                          std::to_string(at.top + row.minPoint().y() + row.size().height() / 2));
  };
  const auto files = container.childObjects(folder);
  ASSERT_EQ(files.size(), 2u);
  // One level in, the icons of the COBOL source (blue) and the other file
  // (teal): the colours the icons' ids give.
  EXPECT_EQ(pixel(files[0], 16 + 2 + 16), "0 48 224\n") << files[0]->iconText();
  EXPECT_EQ(pixel(files[1], 16 + 2 + 16), "0 128 176\n") << files[1]->iconText();
  // The tool bar shows its bitmaps only: as high as a bitmap needs.
  EXPECT_EQ(window.projectToolBar().buttons()[0]->size(), ISize(24, 24));
  std::remove(png.c_str());
}

// Every window below WINDOW that shows a text, as it lies in FRAME's image.
void textBoxes(const IWindow &frame, IWindow &window, std::vector<RECT> &boxes) {
  for (IWindow *child : window.children()) {
    if (!child->isVisible())
      continue;
    if (GetWindowTextLengthA(child->handle()) > 0 || dynamic_cast<IEntryField *>(child) != nullptr)
      boxes.push_back(placeIn(frame, *child));
    textBoxes(frame, *child, boxes);
  }
}

TEST_F(ProjectWindowImages, TheSettingsNotebookOpensOnItsTargetPage) {
  IPHProjectWindow &window = open({{"view", "icon"}}, {"main.cbl"});
  std::string dump, compared = "not shown";
  DialogScript script;
  script.then([&](const ORX_MODAL_INFO &, IWindow *shown) {
    auto &dialog = dynamic_cast<IPHSettingsDialog &>(*shown);
    INotebook &notebook = dialog.notebook();
    EXPECT_EQ(notebook.topPage(), dialog.targetPage().pageHandle());
    pump();
    dump = pm_images::stableDump(dialog.handle());
    RECT outer{};
    GetWindowRect(dialog.handle(), &outer);
    const RECT book = placeIn(dialog, notebook);
    // The title, every tab and every text of the page.
    std::vector<RECT> boxes{RECT{0, 0, outer.right - outer.left, book.top}};
    int tabs = 0;
    for (unsigned long page = notebook.firstPage(); page != INotebook::noPage;
         page = notebook.nextPage(page)) {
      const IRectangle tab = notebook.tabRect(page);
      // Every tab shows whole within the notebook.
      ++tabs;
      EXPECT_LE(tab.maxPoint().x(), notebook.size().width()) << notebook.tabText(page);
      boxes.push_back(RECT{static_cast<LONG>(book.left + tab.minPoint().x()),
                           static_cast<LONG>(book.top + tab.minPoint().y()),
                           static_cast<LONG>(book.left + tab.maxPoint().x()),
                           static_cast<LONG>(book.top + tab.maxPoint().y())});
    }
    textBoxes(dialog, dialog, boxes);
    EXPECT_EQ(tabs, 6);
    compared = compareImage(dialog.handle(), "settings_target_page.png", boxes);
    return IDCANCEL;
  });
  window.command(20006);
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(dump, referenceDump("settings_target_page.txt", dump));
  EXPECT_EQ(compared, "");
}

TEST(DeleteQuestion, ShowsTheQuestionIconBesideItsText) {
  ProjectFixture fixture;
  std::string dump, compared = "not shown";
  DialogScript script;
  script.then([&](const ORX_MODAL_INFO &, IWindow *dialog) {
    const auto &icon = control<IIconControl>(dialog, 2014);
    EXPECT_EQ(icon.icon(), ISystemPointerHandle(ISystemPointerHandle::questionIcon));
    EXPECT_EQ(icon.size(), ISize(32, 32));
    pump(); // painted as the loop would paint it
    dump = pm_images::stableDump(dialog->handle());
    const RECT text = placeIn(*dialog, control<IStaticText>(dialog, 2013));
    RECT caption{};
    GetWindowRect(dialog->handle(), &caption);
    std::vector<RECT> boxes{RECT{0, 0, caption.right - caption.left, text.top}, text};
    for (unsigned long id : {2009ul, 2010ul, 2011ul, 2012ul})
      boxes.push_back(placeIn(*dialog, control<IPushButton>(dialog, id)));
    compared = compareImage(dialog->handle(), "delete_question.png", boxes);
    return IDCANCEL;
  });
  EXPECT_EQ(IPHDelete(nullptr, IPHDelete::oneFile, "P:\\Src\\main.cbl").response(),
            IPHDelete::cancel);
  EXPECT_EQ(dump, referenceDump("delete_question.txt", dump));
  EXPECT_EQ(compared, "");
}

} // namespace
