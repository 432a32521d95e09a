// The structure dump: one line per window in child order, children
// indented, with class, id, rectangle, text, visible, enabled, focus,
// checked and selection.
#include "icnrctl.hpp"
#include "icontrol.hpp"
#include "iframe.hpp"
#include "ilistctl.hpp"
#include "inotebk.hpp"
#include "iwindow_dump.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A frame's items are its menu bar's, depth first; separators left out.
TEST(WindowDump, AFramesItemsAreItsMenus) {
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(200, 100)));
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), recent = CreatePopupMenu();
  // A popup is appended by its handle, which takes the place of an item id, so the ids 10 and 12
  // shown for the submenus are set separately.
  OrxSetMenuId(file, 10);
  OrxSetMenuId(recent, 12);
  AppendMenuA(recent, MF_STRING, 13, "a.txt");
  AppendMenuA(file, MF_STRING, 11, "&Open");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "Recent");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  SetMenu(frame.handle(), bar);
  // Each line gives the path from the menu bar, with " > " between levels, the ampersands kept and
  // the id in parentheses. A submenu is listed before its own items.
  EXPECT_EQ(
      frame.dumpItems(),
      (std::vector<std::string>{"menu &File (10)", "menu &File > &Open (11)",
                                "menu &File > Recent (12)", "menu &File > Recent > a.txt (13)"}));
  // The second argument asks for items. The search text includes both line breaks and the indent,
  // so it matches a whole line one level below the frame.
  const std::string tree = OrxDumpWindowTree(frame.handle(), true);
  EXPECT_NE(tree.find("\n  item \"menu &File > Recent > a.txt (13)\"\n"), std::string::npos)
      << tree;
  // Without items the dump has none.
  EXPECT_EQ(OrxDumpWindowTree(frame.handle()).find("item"), std::string::npos);
}

TEST(WindowDump, ADialogTreeWithStates) {
  IFrameWindow dialog(2200, nullptr, nullptr, rect(10, 20, 310, 220),
                      IFrameWindow::noStyle | IFrameWindow::visible, "Find");
  IEntryField field(2201, &dialog, &dialog, rect(10, 10, 200, 30));
  field.setText("needle");
  field.selectRange(1, 4);
  ICheckBox check(2202, &dialog, &dialog, rect(10, 40, 200, 60));
  check.setText("Case");
  check.select();
  IRadioButton radio(2203, &dialog, &dialog, rect(10, 70, 200, 90));
  IListBox list(2204, &dialog, &dialog, rect(10, 100, 200, 160));
  // One entry is chosen by its index, so the dump shows a single number, whereas the entry field
  // shows its range as 1-4.
  list.addAsLast("a").addAsLast("b").select(1);
  IPushButton ok(1, &dialog, &dialog, rect(210, 10, 290, 34));
  ok.setText("OK");
  ok.disable();
  IStaticText hidden(2205, &dialog, &dialog, rect(210, 40, 290, 60));
  // A hidden window keeps its line in the dump and differs by visible=0.
  hidden.hide();
  field.setFocus();
  // The whole text is compared, so child order and field order are fixed too. Rectangles are
  // relative to the parent: the field stays at (10,10) although the dialog starts at (10,20). A
  // dash marks a state that the control does not have, while the unselected radio button has one
  // and shows 0.
  EXPECT_EQ(OrxDumpWindowTree(dialog.handle()),
            "IFrameWindow id=2200 rect=(10,20)-(310,220) text=\"Find\" visible=1 enabled=1 "
            "focus=0 checked=- selection=-\n"
            "  IEntryField id=2201 rect=(10,10)-(200,30) text=\"needle\" visible=1 enabled=1 "
            "focus=1 checked=- selection=1-4\n"
            "  ICheckBox id=2202 rect=(10,40)-(200,60) text=\"Case\" visible=1 enabled=1 "
            "focus=0 checked=1 selection=-\n"
            "  IRadioButton id=2203 rect=(10,70)-(200,90) text=\"\" visible=1 enabled=1 "
            "focus=0 checked=0 selection=-\n"
            "  IListBox id=2204 rect=(10,100)-(200,160) text=\"\" visible=1 enabled=1 "
            "focus=0 checked=- selection=1\n"
            "  IPushButton id=1 rect=(210,10)-(290,34) text=\"OK\" visible=1 enabled=0 "
            "focus=0 checked=- selection=-\n"
            "  IStaticText id=2205 rect=(210,40)-(290,60) text=\"\" visible=0 enabled=1 "
            "focus=0 checked=- selection=-\n");
  // No window gives an empty text, not an error.
  EXPECT_EQ(OrxDumpWindowTree(nullptr), "");
}

TEST(WindowDump, GrandchildrenIndentUnderTheirParent) {
  IFrameWindow view(1, nullptr, nullptr, rect(0, 0, 200, 100), IFrameWindow::noStyle);
  INotebook notebook(26500, &view, &view, rect(0, 0, 200, 100));
  // Both pages carry the same id on purpose; the dump must list each window and not look them up
  // by id.
  IStaticText first(26502, &notebook, &notebook);
  IStaticText second(26502, &notebook, &notebook);
  // Tabs 20 high leave the pages the area from y = 20 to 100.
  notebook.setMajorTabSize(ISize(50, 20));
  notebook.addLastPage(INotebook::PageSettings("a"), &first);
  const unsigned long page = notebook.addLastPage(INotebook::PageSettings("b"), &second);
  notebook.turnToPage(page); // the first page keeps the place it had on top
  // selection=2 is the page turned to, counted from 1. The view is created without the visible
  // style, and the windows inside it report visible=0 as well.
  EXPECT_EQ(OrxDumpWindowTree(view.handle()),
            "IFrameWindow id=1 rect=(0,0)-(200,100) text=\"\" visible=0 enabled=1 focus=0 "
            "checked=- selection=-\n"
            "  INotebook id=26500 rect=(0,0)-(200,100) text=\"\" visible=0 enabled=1 focus=0 "
            "checked=- selection=2\n"
            "    IStaticText id=26502 rect=(0,20)-(200,100) text=\"\" visible=0 enabled=1 focus=0 "
            "checked=- selection=-\n"
            "    IStaticText id=26502 rect=(0,20)-(200,100) text=\"\" visible=0 enabled=1 "
            "focus=0 checked=- selection=-\n");
}

TEST(WindowDump, ItemsOnRequestIntoTheNamedFile) {
  IFrameWindow view(1, nullptr, nullptr, rect(0, 0, 300, 200), IFrameWindow::noStyle);
  IComboBox combo(2, &view, &view, rect(0, 0, 100, 20));
  combo.addAsLast("one (1)").addAsLast("two (2)");
  IContainerControl container(3, &view, &view, rect(0, 30, 300, 200));
  IContainerColumn first(0), second(1);
  container.addColumn(&first).addColumn(&second);
  // "icon" is the object's own text, which the tree view lists; the details view lists the fields
  // set below.
  auto row = std::make_unique<IContainerObject>("icon");
  row->setFieldText(0, "a").setFieldText(1, "b");
  // Ownership moves to the container, so row is empty from here on.
  container.addObject(std::move(row));
  container.addObject(std::make_unique<IContainerObject>("bare"));

  // CB_SETCURSEL, as a process driving this one posts it.
  EXPECT_EQ(SendMessageA(combo.handle(), CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(combo.text(), "two (2)");
  // Index 2 is one past the last entry: the message fails and the earlier choice stays.
  EXPECT_EQ(SendMessageA(combo.handle(), CB_SETCURSEL, 2, 0), CB_ERR);
  EXPECT_EQ(combo.text(), "two (2)");

  const std::string tree = OrxDumpWindowTree(view.handle(), true);
  char handle[16];
  // Builds the expected handle as eight hex digits from its low 32 bits; with "0x" and the closing
  // NUL that takes 11 of the 16 bytes.
  std::snprintf(handle, sizeof handle, "0x%08X",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(combo.handle())));
  EXPECT_NE(tree.find(std::string("  IComboBox id=2 handle=") + handle + " rect="),
            std::string::npos)
      << tree;
  EXPECT_EQ(OrxDumpWindowTree(view.handle()).find("handle="), std::string::npos);
  EXPECT_NE(tree.find("\n    item \"one (1)\"\n    item \"two (2)\"\n  IContainerControl id=3 "),
            std::string::npos)
      << tree;
  // A row is its fields joined by tabs, so the object without field texts still gives the one tab
  // between two empty columns.
  EXPECT_NE(tree.find("\n    item \"a\tb\"\n    item \"\t\"\n"), std::string::npos) << tree;
  EXPECT_EQ(OrxDumpWindowTree(view.handle()).find("item"), std::string::npos);
  container.showTreeView();
  EXPECT_NE(OrxDumpWindowTree(view.handle(), true).find("    item \"icon\"\n    item \"bare\"\n"),
            std::string::npos);
  container.showDetailsView();

  // The process id keeps test runs at the same time from writing to one file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("window_dump_" + std::to_string(getpid()) + ".txt");
  unsetenv("ORX_WINDOW_DUMP");
  // With no file named, the message has nowhere to write and answers 0.
  EXPECT_EQ(SendMessageA(view.handle(), WM_ORX_DUMP_WINDOW_TREE, 0, 0), 0);
  setenv("ORX_WINDOW_DUMP", file.c_str(), 1);
  // The temporary stream closes at the end of the statement, so the old text is in the file before
  // the message arrives. Any of it that remained would break the comparison below.
  std::ofstream(file) << "an older and much longer dump that must go entirely\n";
  EXPECT_EQ(SendMessageA(view.handle(), WM_ORX_DUMP_WINDOW_TREE, 0, 0), 1);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // The dump written on the message includes the items, hence the true.
  EXPECT_EQ(text.str(), OrxDumpWindowTree(view.handle(), true));
  // An unwritable place answers 0 and leaves nothing behind.
  setenv("ORX_WINDOW_DUMP", "/nonexistent/dump.txt", 1);
  EXPECT_EQ(SendMessageA(view.handle(), WM_ORX_DUMP_WINDOW_TREE, 0, 0), 0);
  // The environment belongs to the whole process, so the variable is cleared for the tests that
  // follow.
  unsetenv("ORX_WINDOW_DUMP");
  std::filesystem::remove(file);
}

} // namespace
