// The menu bar of a plain top-level window, drawn in its non-client area:
// a click on an item, Alt with its mnemonic and F10 open its pull-down below
// it; the window's image holds the title bar and the bar.
#include <win32/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Opened {
  std::string items;
  RECT place;
};

int CALLBACK record_menu(const ORX_MODAL_INFO *info, void *context) {
  auto *opened = static_cast<std::vector<Opened> *>(context);
  if (info->kind != ORX_MODAL_MENU)
    return 0;
  Opened o{info->text ? info->text : "", {}};
  GetWindowRect(info->window, &o.place);
  opened->push_back(o);
  return 0; // closes the menu, choosing nothing
}

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

class FrameMenu : public ::testing::Test {
protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "OrxFrameMenuTest";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassA(&wc);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu(), edit = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "&Open");
    AppendMenuA(edit, MF_STRING, 201, "&Copy");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    window = CreateWindowExA(0, "OrxFrameMenuTest", "Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                             100, 300, 200, nullptr, bar, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    pump();
    OrxSetModalScript(record_menu, &opened);
  }
  void TearDown() override {
    OrxSetModalScript(nullptr, nullptr);
    DestroyWindow(window);
  }
  void send(std::vector<ORX_INPUT> inputs) {
    for (ORX_INPUT &input : inputs)
      input.window = window;
    ASSERT_EQ(OrxSendInput(static_cast<UINT>(inputs.size()), inputs.data()), inputs.size());
    pump();
  }
  HWND window = nullptr;
  std::vector<Opened> opened;
};

// Border 3, title bar 19, menu bar 19: the client starts 41 below the top.
TEST_F(FrameMenu, AClickOnABarItemOpensItsPullDownBelowIt) {
  // "File" starts at the border; the bar is 19 above the client.
  send({{ORX_INPUT_BUTTON_DOWN, nullptr, 8, -10, ORX_BUTTON_LEFT, 0},
        {ORX_INPUT_BUTTON_UP, nullptr, 8, -10, ORX_BUTTON_LEFT, 0}});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].items.find("&Open"), std::string::npos) << opened[0].items;
  EXPECT_EQ(opened[0].place.left, 103);
  EXPECT_EQ(opened[0].place.top, 141) << "below the bar, at the client's top";
  // A click past the items opens nothing; one in the client neither.
  send({{ORX_INPUT_BUTTON_DOWN, nullptr, 250, -10, ORX_BUTTON_LEFT, 0},
        {ORX_INPUT_BUTTON_UP, nullptr, 250, -10, ORX_BUTTON_LEFT, 0},
        {ORX_INPUT_BUTTON_DOWN, nullptr, 8, 10, ORX_BUTTON_LEFT, 0},
        {ORX_INPUT_BUTTON_UP, nullptr, 8, 10, ORX_BUTTON_LEFT, 0}});
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(FrameMenu, AltWithAMnemonicAndF10OpenThePullDowns) {
  send({{ORX_INPUT_KEY_DOWN, nullptr, 0, 0, 0, VK_MENU},
        {ORX_INPUT_KEY_DOWN, nullptr, 0, 0, 0, 'E'},
        {ORX_INPUT_KEY_UP, nullptr, 0, 0, 0, 'E'},
        {ORX_INPUT_KEY_UP, nullptr, 0, 0, 0, VK_MENU}});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].items.find("&Copy"), std::string::npos) << opened[0].items;
  EXPECT_GT(opened[0].place.left, 103) << "below Edit, right of File";
  send({{ORX_INPUT_KEY_DOWN, nullptr, 0, 0, 0, VK_F10},
        {ORX_INPUT_KEY_UP, nullptr, 0, 0, 0, VK_F10}});
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[1].items.find("&Open"), std::string::npos) << opened[1].items;
  // Alt with a letter no item has opens nothing.
  send({{ORX_INPUT_KEY_DOWN, nullptr, 0, 0, 0, VK_MENU},
        {ORX_INPUT_KEY_DOWN, nullptr, 0, 0, 0, 'Q'},
        {ORX_INPUT_KEY_UP, nullptr, 0, 0, 0, 'Q'},
        {ORX_INPUT_KEY_UP, nullptr, 0, 0, 0, VK_MENU}});
  EXPECT_EQ(opened.size(), 2u);
}

// The saved image is the whole window: the active title bar's colour at its
// top, the menu bar's below it.
TEST_F(FrameMenu, TheImageHoldsTheTitleBarAndTheMenuBar) {
  const std::string png = ::testing::TempDir() + "frame_menu.png";
  ASSERT_TRUE(saveWindowImage(window, png.c_str()));
  const std::string script = "from PIL import Image\n"
                             "im = Image.open('" +
                             png +
                             "').convert('RGB')\n"
                             "print(im.size, im.getpixel((150, 10)), im.getpixel((250, 30)))\n";
  const std::string path = png + ".py";
  FILE *file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs(script.c_str(), file);
  std::fclose(file);
  std::string out;
  if (FILE *pipe = ::popen(("/usr/bin/python3 " + path).c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
      out += buffer;
    ::pclose(pipe);
  }
  EXPECT_EQ(out, "(300, 200) (0, 0, 128) (192, 192, 192)\n");
  // Another active window: the title bar is drawn inactive.
  HWND other = CreateWindowExA(0, "OrxFrameMenuTest", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                               0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(GetActiveWindow(), other);
  ASSERT_TRUE(saveWindowImage(window, png.c_str()));
  out.clear();
  if (FILE *pipe = ::popen(("/usr/bin/python3 " + path).c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
      out += buffer;
    ::pclose(pipe);
  }
  const DWORD inactive = GetSysColor(COLOR_INACTIVECAPTION);
  EXPECT_EQ(out, "(300, 200) (" + std::to_string(GetRValue(inactive)) + ", " +
                     std::to_string(GetGValue(inactive)) + ", " +
                     std::to_string(GetBValue(inactive)) + ") (192, 192, 192)\n");
  DestroyWindow(other);
}

} // namespace
