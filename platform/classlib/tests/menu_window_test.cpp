// Open menus as a person works them: the pull-down is a window of its own
// below its bar item; arrows move past separators, Enter chooses (not a
// disabled item), Esc and a press outside leave, a click chooses, Right
// opens a cascade and Left leaves it, Left and Right on a pull-down open the
// bar's neighbours; a pop-up menu opens at its point. The pull-down and the
// cascade are drawn as their references.
#include "idll.hpp"
#include "imenu.hpp"
#include "imenu_handler.hpp"
#include "pixel_support.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string menu_fixture() { return std::string(std::getenv("ORX_BIN_DIR")) + "/ClassLibRes"; }

struct MenuWindowCommands : ICommandHandler {
  bool command(ICommandEvent &event) override {
    ids.push_back(event.commandId());
    return true;
  }
  std::vector<unsigned long> ids;
};

// What each open menu gets, in order; each step is given the menu window.
using Step = std::function<void(HWND)>;
std::vector<Step> &steps() {
  static std::vector<Step> list;
  return list;
}
std::vector<HWND> &menu_windows() {
  static std::vector<HWND> list;
  return list;
}

int run_steps(const ORX_MODAL_INFO *info, void *) {
  menu_windows().push_back(info->window);
  if (steps().empty())
    return 0;
  Step step = steps().front();
  steps().erase(steps().begin());
  step(info->window);
  return ORX_MODAL_PENDING;
}

// Input queued for the open menu's loop, not dispatched here.
void queue_input(DWORD type, HWND window, long x, long y, UINT key = 0) {
  ORX_INPUT in{};
  in.type = type;
  in.window = window;
  in.x = static_cast<LONG>(x);
  in.y = static_cast<LONG>(y);
  in.button = ORX_BUTTON_LEFT;
  in.key = key;
  OrxSendInput(1, &in);
}

void keys(HWND window, std::initializer_list<UINT> list) {
  for (UINT key : list) {
    queue_input(ORX_INPUT_KEY_DOWN, window, 0, 0, key);
    queue_input(ORX_INPUT_KEY_UP, window, 0, 0, key);
  }
}

void click(HWND window, long x, long y) {
  queue_input(ORX_INPUT_MOUSE_MOVE, window, x, y);
  queue_input(ORX_INPUT_BUTTON_DOWN, window, x, y);
  queue_input(ORX_INPUT_BUTTON_UP, window, x, y);
}

// The middle of row N (separators 9 high) of an open menu of ROWS.
long row_middle(const std::vector<bool> &separators, size_t n) {
  long top = 2;
  for (size_t i = 0; i < n; ++i)
    top += separators[i] ? 9 : GetSystemMetrics(SM_CYMENU);
  return top + GetSystemMetrics(SM_CYMENU) / 2;
}

// Compares PNG with reference NAME beside this file (remade with
// ORX_CLASSLIB_REGENERATE), glyphs from x 16 on within a tolerance.
std::string compare_reference(HWND window, const std::string &name) {
  const std::string png = temp_png(name);
  if (!saveWindowImage(window, png.c_str()))
    return "not saved";
  const std::string reference = std::string(ORX_CLASSLIB_TEST_DIR) + "/images/" + name + ".png";
  if (std::getenv("ORX_CLASSLIB_REGENERATE"))
    std::system(("cp '" + png + "' '" + reference + "'").c_str());
  RECT r{};
  GetClientRect(window, &r);
  const std::string box = "16,0," + std::to_string(r.right - 1) + "," + std::to_string(r.bottom);
  const std::string command = "/usr/bin/python3 '" + std::string(ORX_SOURCE_DIR) +
                              "/platform/win32/tests/gdi/compare_png.py' compare '" + png + "' '" +
                              reference + "' " + box + " 2>&1";
  std::string out;
  if (FILE *pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
      out += buffer;
    ::pclose(pipe);
  }
  return out;
}

class MenuWindows : public ::testing::Test {
protected:
  void SetUp() override {
    steps().clear();
    menu_windows().clear();
    OrxSetModalScript(run_steps, nullptr);
    commands.handleEventsFor(&frame);
  }
  void TearDown() override {
    OrxSetModalScript(nullptr, nullptr);
    steps().clear();
  }
  void openFile() {
    frame.openMenuBarItem(0);
    dispatch_all();
  }

  IDynamicLinkLibrary resources{menu_fixture().c_str()};
  IFrameWindow frame{1, nullptr, nullptr, IRectangle(IPoint(20, 10), IPoint(320, 210)),
                     IFrameWindow::defaultStyle | IFrameWindow::visible};
  IMenuBar bar{1000, &frame, &resources};
  MenuWindowCommands commands;
  // "&File": Open, Save (disabled), a separator, Exit.
  const std::vector<bool> fileRows{false, false, true, false};
};

TEST_F(MenuWindows, ArrowsMovePastTheSeparatorAndEnterChooses) {
  RECT placed{};
  steps().push_back([&](HWND menu) {
    GetWindowRect(menu, &placed);
    keys(menu, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
  });
  openFile();
  EXPECT_EQ(commands.ids, std::vector<unsigned long>{2103});
  // Below "&File" on the bar, on the screen.
  const long barBottom = GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) +
                         GetSystemMetrics(SM_CYMENU);
  EXPECT_EQ(placed.left, 20 + GetSystemMetrics(SM_CXDLGFRAME));
  EXPECT_EQ(placed.top, 10 + barBottom);
  ASSERT_EQ(menu_windows().size(), 1u);
  EXPECT_FALSE(IsWindow(menu_windows()[0])) << "the menu window goes with the menu";
}

TEST_F(MenuWindows, EnterOnADisabledItemDoesNothingAndEscLeaves) {
  steps().push_back([](HWND menu) { keys(menu, {VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE}); });
  openFile();
  EXPECT_TRUE(commands.ids.empty());
}

// Opened by a click, the pull-down has nothing highlighted: the first Enter
// highlights its first item, the second chooses it.
TEST_F(MenuWindows, EnterWithNothingHighlightedHighlightsTheFirstItem) {
  steps().push_back([](HWND menu) { keys(menu, {VK_RETURN, VK_RETURN, VK_ESCAPE}); });
  openFile();
  EXPECT_EQ(commands.ids, std::vector<unsigned long>{2101});
}

TEST_F(MenuWindows, AClickChoosesAndAPressOutsideLeaves) {
  steps().push_back([&](HWND menu) { click(menu, 30, row_middle(fileRows, 3)); });
  openFile();
  steps().push_back([](HWND menu) { click(menu, -20, 5); });
  openFile();
  // A click on the disabled item leaves the menu open; its mnemonic then.
  steps().push_back([&](HWND menu) {
    click(menu, 30, row_middle(fileRows, 1));
    keys(menu, {'O'});
  });
  openFile();
  EXPECT_EQ(commands.ids, (std::vector<unsigned long>{2103, 2101}));
}

TEST_F(MenuWindows, TheOpenBarItemIsDrawnHighlightedUntilItsPullDownCloses) {
  HMENU menu = GetMenu(frame.handle());
  // A point inside "&File" on the bar, left of its text.
  const long x = GetSystemMetrics(SM_CXDLGFRAME) + 2;
  const long y = GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) + 2;
  const std::string open = temp_png("bar_open"), closed = temp_png("bar_closed");
  UINT state = 0;
  bool saved = false;
  steps().push_back([&](HWND pullDown) {
    state = GetMenuState(menu, 0, MF_BYPOSITION);
    saved = saveWindowImage(frame.handle(), open.c_str());
    keys(pullDown, {VK_ESCAPE});
  });
  openFile();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(state & MF_HILITE);
  EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_HILITE);
  ASSERT_TRUE(saveWindowImage(frame.handle(), closed.c_str()));
  EXPECT_EQ(pillow(open, {pixel(x, y)}),
            std::vector<std::string>{rgb_of(GetSysColor(COLOR_HIGHLIGHT))});
  EXPECT_EQ(pillow(closed, {pixel(x, y)}),
            std::vector<std::string>{rgb_of(GetSysColor(COLOR_MENU))});
  // Only one item at a time: moving right leaves File unhighlighted.
  UINT fileWhileRight = 0;
  steps().push_back([](HWND pullDown) { keys(pullDown, {VK_RIGHT}); });
  steps().push_back([&](HWND pullDown) {
    fileWhileRight = GetMenuState(menu, 0, MF_BYPOSITION);
    keys(pullDown, {VK_ESCAPE});
  });
  openFile();
  EXPECT_FALSE(fileWhileRight & MF_HILITE);
  for (const std::string &png : {open, closed}) {
    std::remove(png.c_str());
    std::remove((png + ".py").c_str());
  }
}

TEST(HiliteMenuItem, AnItemThatIsNotThereIsRefused) {
  HMENU menu = CreateMenu();
  ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 5, "&Five"));
  EXPECT_TRUE(HiliteMenuItem(nullptr, menu, 5, MF_BYCOMMAND | MF_HILITE));
  EXPECT_EQ(GetMenuState(menu, 5, MF_BYCOMMAND), static_cast<UINT>(MF_HILITE));
  EXPECT_TRUE(HiliteMenuItem(nullptr, menu, 0, MF_BYPOSITION | MF_UNHILITE));
  EXPECT_EQ(GetMenuState(menu, 5, MF_BYCOMMAND), 0u);
  EXPECT_FALSE(HiliteMenuItem(nullptr, menu, 6, MF_BYCOMMAND | MF_HILITE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
  DestroyMenu(menu);
}

TEST_F(MenuWindows, MnemonicsChooseAndLeftRightMoveAlongTheBar) {
  steps().push_back([](HWND menu) { keys(menu, {'X'}); });
  openFile();
  // Right from File opens Windows, whose Cascade item is chosen by Enter.
  steps().push_back([](HWND menu) { keys(menu, {VK_RIGHT}); });
  steps().push_back([](HWND menu) { keys(menu, {VK_DOWN, VK_RETURN}); });
  openFile();
  EXPECT_EQ(commands.ids, (std::vector<unsigned long>{2103, 1601}));
}

// A pull-down opened from the keyboard (Alt with a mnemonic, F10, or Left
// and Right from an open one) has its first enabled item highlighted, so
// Enter chooses it; one opened by a click has none.
TEST_F(MenuWindows, AKeyOpensAPullDownWithItsFirstItemHighlighted) {
  const long y = GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) +
                 GetSystemMetrics(SM_CYMENU) / 2;
  const auto press = [&](UINT key) {
    send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, key);
    send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, key);
  };
  const std::function<void()> altF = [&] {
    send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, VK_MENU);
    press('F');
    send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, VK_MENU);
  };
  const std::function<void()> f10 = [&] { press(VK_F10); };
  const std::function<void()> clickFile = [&] {
    send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), GetSystemMetrics(SM_CXDLGFRAME) + 4, y);
    send_input(ORX_INPUT_BUTTON_UP, frame.handle(), GetSystemMetrics(SM_CXDLGFRAME) + 4, y);
  };
  struct Case {
    const char *what;
    const std::function<void()> &open;
    std::vector<std::vector<UINT>> keys; // for each pull-down opened in turn
    std::vector<unsigned long> commands;
  };
  const Case cases[] = {
      {"Alt+F, Enter: Open", altF, {{VK_RETURN}}, {2101}},
      {"F10, Enter: Open", f10, {{VK_RETURN}}, {2101}},
      {"a click, Enter: nothing", clickFile, {{VK_RETURN, VK_ESCAPE}}, {}},
      {"a click, Down, Enter: Open", clickFile, {{VK_DOWN, VK_RETURN}}, {2101}},
      {"Alt+F, Down Down (past Save and the separator), Enter: Exit",
       altF,
       {{VK_DOWN, VK_DOWN, VK_RETURN}},
       {2103}},
      {"Alt+F, Right, Enter: Cascade", altF, {{VK_RIGHT}, {VK_RETURN}}, {1601}},
      {"a click, Right, Enter: Cascade", clickFile, {{VK_RIGHT}, {VK_RETURN}}, {1601}},
      {"Alt+F, Left (round to Help), Enter: Old help", altF, {{VK_LEFT}, {VK_RETURN}}, {9001}},
  };
  for (const Case &c : cases) {
    commands.ids.clear();
    menu_windows().clear();
    for (const std::vector<UINT> &list : c.keys)
      steps().push_back([list](HWND menu) {
        for (UINT key : list)
          keys(menu, {key});
      });
    SetFocus(frame.handle());
    c.open();
    dispatch_all();
    EXPECT_EQ(menu_windows().size(), c.keys.size()) << c.what;
    EXPECT_EQ(commands.ids, c.commands) << c.what;
    EXPECT_TRUE(steps().empty()) << c.what;
    steps().clear();
  }
}

TEST_F(MenuWindows, RightOpensACascadeAndItsChoiceEndsBoth) {
  IPopUpMenu popup(&frame);
  popup.addText(700, "&Plain").addSeparator().addSubmenu(710, "&Tools");
  popup.addText(711, "&Alpha\tCtrl+A", 710).addText(712, "&Beta", 710);
  popup.checkItem(700);
  std::string pullDown, cascade;
  RECT placed{};
  steps().push_back([](HWND menu) { keys(menu, {VK_DOWN, VK_DOWN, VK_RIGHT}); });
  steps().push_back([&](HWND menu) {
    // Both open: the pop-up with Tools highlighted, the cascade beside it
    // with its first item highlighted (it was opened from the keyboard).
    UpdateWindow(menu_windows()[0]);
    UpdateWindow(menu);
    pullDown = compare_reference(menu_windows()[0], "menu_popup_open");
    cascade = compare_reference(menu, "menu_cascade_open");
    // Left leaves the cascade; the Esc after it reaches the pop-up.
    keys(menu, {VK_DOWN, VK_LEFT, VK_ESCAPE});
  });
  ASSERT_TRUE(popup.show(IPoint(40, 30)));
  dispatch_all();
  EXPECT_EQ(pullDown, "");
  EXPECT_EQ(cascade, "");
  EXPECT_TRUE(commands.ids.empty());
  // Enter on Tools opens it too, on Alpha; Down, Enter chooses Beta.
  steps().push_back([&](HWND menu) {
    GetWindowRect(menu, &placed);
    keys(menu, {VK_DOWN, VK_DOWN, VK_RETURN});
  });
  steps().push_back([](HWND menu) { keys(menu, {VK_DOWN, VK_RETURN}); });
  ASSERT_TRUE(popup.show(IPoint(40, 30)));
  dispatch_all();
  EXPECT_EQ(commands.ids, std::vector<unsigned long>{712});
  // A click on Tools opens it with nothing highlighted: Enter chooses
  // nothing, Esc leaves the cascade and the next Esc the pop-up.
  commands.ids.clear();
  menu_windows().clear();
  steps().push_back([](HWND menu) { click(menu, 30, row_middle({false, true, false}, 2)); });
  steps().push_back([](HWND menu) { keys(menu, {VK_RETURN, VK_ESCAPE, VK_ESCAPE}); });
  ASSERT_TRUE(popup.show(IPoint(40, 30)));
  dispatch_all();
  EXPECT_EQ(menu_windows().size(), 2u);
  EXPECT_TRUE(commands.ids.empty());
  EXPECT_TRUE(steps().empty());
  // At the owner's point.
  RECT owner{};
  GetWindowRect(frame.handle(), &owner);
  EXPECT_EQ(placed.left, owner.left + 40);
  EXPECT_EQ(placed.top, owner.top + 30);
}

} // namespace
