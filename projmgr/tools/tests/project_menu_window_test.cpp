// Project menus in a headless frame window: entries, ids, separators,
// accelerators, refresh, enabling and removal.
#include "orxwtrw.h"
#include "ph_dynamic_resource_libraries.hpp"
#include "tools_fixture.h"
#include "window_support.h"

#include <iaccel.hpp>
#include <iframe.hpp>
#include <ihandle.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
constexpr UINT kFile = 20000, kHelp = 20600;

const std::vector<Section> kProjectMenuWindowMenu{
    {"ProjectTools::Build", {{"title", "Build all"}, {"program", "make"}, {"accelerator", "B"}}},
    {"ProjectTools::Lint", {{"title", "Lint project"}, {"program", "lint"}, {"accelerator", " "}}},
    {"FileTools::Compile",
     {{"title", "Compile"}, {"program", "cc"}, {"input", "Cobol"}, {"accelerator", "C"}}},
    {"FileTools::Lint", {{"title", "Lint file"}, {"program", "lint"}, {"input", "Cobol"}}},
    {"ProjectMenu::Item1", {{"tool", "Build"}}},
    {"ProjectMenu::Item2", {{"tool", "Lint"}}},
    {"CorvaneMenu::Item1", {{"tool", "Compile"}}},
    {"CorvaneMenu::Item2", {{"tool", "Lint"}}},
};

// A frame whose menu bar holds the pulldowns File (20000) and Help (20600).
struct Window {
  IFrameWindow frame{1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(400, 300))};
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  HMENU help = CreatePopupMenu();
  Window() {
    OrxSetMenuId(file, kFile);
    OrxSetMenuId(help, kHelp);
    AppendMenuA(file, MF_STRING, 20001, "Open");
    AppendMenuA(help, MF_STRING, 20601, "About");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "Help");
    SetMenu(frame.handle(), bar);
  }
  static std::string text(HMENU menu, UINT id) {
    char buffer[256] = {};
    GetMenuStringA(menu, id, buffer, sizeof buffer, MF_BYCOMMAND);
    return buffer;
  }
  // The (key, command) pairs of the frame's table in force.
  std::vector<std::pair<unsigned, unsigned>> keys() const {
    HACCEL table = IAccelerator::current(&frame);
    std::vector<std::pair<unsigned, unsigned>> out;
    if (table == nullptr)
      return out;
    std::vector<ACCEL> entries(static_cast<size_t>(CopyAcceleratorTableA(table, nullptr, 0)));
    CopyAcceleratorTableA(table, entries.data(), static_cast<int>(entries.size()));
    for (const ACCEL &entry : entries)
      out.emplace_back(entry.key, entry.cmd);
    return out;
  }
};

class WindowMenu : public ::testing::Test {
protected:
  void SetUp() override {
    setSolutionSupport(const_cast<char *>("NULL"));
    ::setenv("IPH.ACTION", "Other", 1);
  }
};
} // namespace

TEST_F(WindowMenu, AnOwnSubmenuHoldsActionsSeparatorsAndReturnToProject) {
  ToolsProject fixture(kProjectMenuWindowMenu);
  ::setenv("IPH.ACTION", "Other", 1);
  Window window;
  LHANDLE handle = PrjCreateMenu(window.frame.handle(), 300, const_cast<char *>("a.cbl"), 1);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(PrjShowMenu(handle, const_cast<char *>("Project"), kHelp), 1);
  EXPECT_EQ(menuIds(window.bar), (std::vector<UINT>{kFile, 300, kHelp}));
  HMENU actions = GetSubMenu(window.bar, 1);
  EXPECT_EQ(menuIds(actions), (std::vector<UINT>{301, 304, 302, 303, 305, 396}));
  const std::string keys = phResourceLibraries().languageString(203).str();
  EXPECT_EQ(Window::text(actions, 301), "Build all" + keys + "B");
  EXPECT_EQ(Window::text(actions, 303), "Lint file");
  EXPECT_EQ(Window::text(actions, 396), "Payroll");
  EXPECT_EQ(window.keys(), (std::vector<std::pair<unsigned, unsigned>>{
                               {'B', 301}, {'b', 301}, {'C', 302}, {'c', 302}}));

  // Another file: the ids restart after the base, the keys follow.
  ASSERT_EQ(PrjRefreshActions(handle, const_cast<char *>("notes.txt")), 1);
  EXPECT_EQ(menuIds(actions), (std::vector<UINT>{301, 302, 304, 396}));
  EXPECT_EQ(window.keys(), (std::vector<std::pair<unsigned, unsigned>>{{'B', 301}, {'b', 301}}));

  ASSERT_EQ(PrjDisableMenu(handle), 1);
  EXPECT_TRUE(GetMenuState(actions, 301, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(actions, 396, MF_BYCOMMAND) & MF_GRAYED);
  ASSERT_EQ(PrjEnableMenu(handle), 1);
  EXPECT_FALSE(GetMenuState(actions, 301, MF_BYCOMMAND) & MF_GRAYED);

  PrjDestroyMenu(handle);
  EXPECT_EQ(menuIds(window.bar), (std::vector<UINT>{kFile, kHelp}));
  EXPECT_TRUE(window.keys().empty());
}

TEST_F(WindowMenu, InsertModeAddsToTheExistingPulldownFromThePosition) {
  ToolsProject fixture(kProjectMenuWindowMenu);
  ::setenv("IPH.ACTION", "Other", 1);
  Window window;
  LHANDLE handle = PrjCreateMenu(window.frame.handle(), kFile, const_cast<char *>("a.cbl"), 0);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(PrjShowMenu(handle, nullptr, 5000), 1);
  EXPECT_EQ(menuIds(window.file), (std::vector<UINT>{20001, 5001, 5004, 5002, 5003, 5005, 5096}));
  EXPECT_EQ(PrjLaunchAction(handle, 5096, nullptr), 0); // no project manager on PATH
  PrjDestroyMenu(handle);
  EXPECT_EQ(menuIds(window.file), (std::vector<UINT>{20001}));
}

TEST_F(WindowMenu, AMenuWithoutActionsHasOnlyItsBuiltInEntries) {
  ToolsProject fixture(kProjectMenuWindowMenu);
  ::unsetenv("IPH.ACTION"); // every action is excluded
  setSolutionSupport(const_cast<char *>("orxwtsolk"));
  Window window;
  LHANDLE handle = PrjCreateMenu(window.frame.handle(), 300, const_cast<char *>("a.cbl"), 1);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(PrjShowMenu(handle, const_cast<char *>("Project"), kHelp), 1);
  EXPECT_EQ(menuIds(GetSubMenu(window.bar, 1)), (std::vector<UINT>{395, 396}));
  EXPECT_TRUE(window.keys().empty());
  PrjDestroyMenu(handle);
  setSolutionSupport(const_cast<char *>("NULL"));
}

TEST_F(WindowMenu, AWindowThatIsNotThereGetsNoMenu) {
  ToolsProject fixture(kProjectMenuWindowMenu);
  LHANDLE handle =
      PrjCreateMenu(reinterpret_cast<HWND__ *>(0x7777), 300, const_cast<char *>("a.cbl"), 1);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(PrjShowMenu(handle, const_cast<char *>("Project"), kHelp), 0);
  EXPECT_EQ(PrjEnableMenu(handle), 0);
  EXPECT_EQ(PrjRefreshActions(handle, nullptr), 0);
  PrjDestroyMenu(handle);
  LHANDLE data = PrjCreateMenuData(nullptr);
  EXPECT_EQ(PrjDisableMenu(data), 0);
  PrjDestroyMenuData(data);
}
