// Product information on the driven clock, with the tests' logo program.
#include "orxwtrw.h"
#include "ph_dynamic_resource_libraries.hpp"
#include "product_info.hpp"
#include "window_support.h"

#include <test_files.h>

#include <iframe.hpp>
#include <ihandle.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {
std::atomic<HWND> modalWindow{nullptr};

int CALLBACK noteModal(const ORX_MODAL_INFO *info, void *) {
  modalWindow = info->window;
  return ORX_MODAL_PENDING;
}

template <typename Condition> bool eventually(Condition condition) {
  for (int i = 0; i < 3000; ++i) {
    if (condition())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string modalLogLine(DWORD index) {
  char line[1024] = {};
  OrxGetModalLogLine(index, line, sizeof line);
  return line;
}

class ProductInfo : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = folder();
    isolateNamedObjects("info");
    ::setenv("PATH", dir_.c_str(), 1);
    ::unsetenv("SOLUTION_LANG_SUPPORT");
    ::unsetenv("IPH.PROJECT");
    std::filesystem::copy_file(std::getenv("ORX_LOGO_FIXTURE"), dir_ + "/orxwtrb1.exe");
    modalWindow = nullptr;
    OrxSetModalScript(&noteModal, nullptr);
  }
  void TearDown() override {
    OrxSetModalScript(nullptr, nullptr);
    OrxClockDrive(FALSE);
    HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, "ORXWTRB1_TEST_QUIT");
    SetEvent(quit);
    CloseHandle(quit);
  }
  static bool sessionMarked() {
    HANDLE event = OpenEventA(EVENT_ALL_ACCESS, FALSE, "/SEM32/__SEM32__ORXWTRB1__ONCE_SESS");
    if (event != nullptr)
      CloseHandle(event);
    return event != nullptr;
  }
  std::string dir_;
};
} // namespace

// The visible top-level window titled TITLE; null when there is none.
HWND visibleTitled(const std::string &title) {
  struct Search {
    std::string title;
    HWND found = nullptr;
  } search{title};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto *wanted = reinterpret_cast<Search *>(param);
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        if (IsWindowVisible(window) && wanted->title == text) {
          wanted->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The start-up dialog shows for four seconds, once per session, without taking the focus or
// holding up its caller: the window the program opens next has the keys.
TEST_F(ProductInfo, TheStartUpDialogShowsForFourSecondsOncePerSessionAndTakesNoKeys) {
  OrxClockDrive(TRUE);
  const DWORD before = OrxModalLogCount();
  IFrameWindow next(1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(200, 100)));
  next.show();
  next.setFocus();
  const HWND focused = GetFocus();
  ProductInformation(nullptr, nullptr, nullptr, 1, nullptr);
  EXPECT_EQ(OrxModalLogCount(), before) << "not modal";
  const HWND logo = visibleTitled(phResourceLibraries().languageString(105).str());
  ASSERT_NE(logo, nullptr);
  EXPECT_TRUE(IsWindowVisible(logo));
  EXPECT_EQ(GetFocus(), focused) << "the keys stay where they were";
  const auto pump = [] {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
  };
  OrxClockAdvance(3999);
  pump();
  EXPECT_TRUE(IsWindowVisible(logo)) << "still up before its time";
  OrxClockAdvance(1);
  pump();
  EXPECT_FALSE(IsWindowVisible(logo)) << "gone after four seconds";

  // The logo program now marks the session: no second start-up dialog.
  ASSERT_TRUE(eventually(&ProductInfo::sessionMarked));
  ProductInformation(nullptr, nullptr, nullptr, 1, nullptr);
  pump();
  EXPECT_EQ(visibleTitled(phResourceLibraries().languageString(105).str()), nullptr);
}

TEST_F(ProductInfo, ARequestDialogIsFocusedAgainInsteadOfMadeTwice) {
  logoStartedBefore(); // starts the logo program
  ASSERT_TRUE(eventually(&ProductInfo::sessionMarked));
  IFrameWindow owner(1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(300, 200)));
  ProductInformation(nullptr, nullptr, nullptr, 0, owner.handle());
  HWND dialog = getHandle();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(getOwnerHandle(), owner.handle());
  ProductInformation(nullptr, nullptr, nullptr, 0, owner.handle());
  EXPECT_EQ(getHandle(), dialog); // no second dialog stored
  // Closing it clears the marker: the next request makes a new dialog.
  SendMessageA(dialog, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_EQ(logoUp(), 0);
  resetLogoUpSemaphore();
}

TEST_F(ProductInfo, NoSolutionLibraryOffersItsOwnDialog) {
  for (const char *solution : {"", "orxwtsolk", "orxwtsolh;DEU", "NULL"}) {
    setSolutionSupport(const_cast<char *>(solution));
    EXPECT_EQ(isProductInfoEnabled(), 0) << solution;
  }
}

TEST_F(ProductInfo, AHiddenWordSwitchesTheFlyOverHelpOn) {
  ProductInfoDlg dialog(0, 100, nullptr, IWindow::desktopWindow());
  EXPECT_FALSE(dialog.flyHelpIsOn());
  for (char c : std::string("xcredit"))
    SendMessageA(dialog.handle(), WM_CHAR, static_cast<WPARAM>(c), 0);
  EXPECT_FALSE(dialog.flyHelpIsOn());
  SendMessageA(dialog.handle(), WM_CHAR, 's', 0);
  EXPECT_TRUE(dialog.flyHelpIsOn());
  // The request dialog is the one stored for other requests.
  EXPECT_EQ(getHandle(), nullptr); // no logo program: nothing to store in
}

// The frame goes round the canvas's minimum size, and the canvas places
// every child in it: the logo, the nine texts and the OK button whole.
TEST_F(ProductInfo, TheWindowHoldsItsLogoTextsAndButtonWhole) {
  ProductInfoDlg dialog(0, 100, nullptr, IWindow::desktopWindow());
  IWindow *canvas = dialog.client();
  ASSERT_NE(canvas, nullptr);
  const ISize least = canvas->minimumSize();
  EXPECT_EQ(dialog.clientRect().size(), least);
  EXPECT_GT(dialog.size().height(), least.height()); // the title bar above it
  RECT client{};
  GetClientRect(canvas->handle(), &client);
  EXPECT_EQ(client.right, least.width());
  EXPECT_EQ(client.bottom, least.height());
  // Every window in the canvas, nested ones too, inside it and not empty.
  int texts = 0, buttons = 0;
  std::vector<HWND> pending{canvas->handle()};
  while (!pending.empty()) {
    HWND parent = pending.back();
    pending.pop_back();
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      pending.push_back(child);
      RECT r{};
      GetWindowRect(child, &r);
      POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
      ScreenToClient(canvas->handle(), &corners[0]);
      ScreenToClient(canvas->handle(), &corners[1]);
      const int id = GetDlgCtrlID(child);
      SCOPED_TRACE("window " + std::to_string(id));
      EXPECT_GE(corners[0].x, 0);
      EXPECT_GE(corners[0].y, 0);
      EXPECT_LE(corners[1].x, client.right);
      EXPECT_LE(corners[1].y, client.bottom);
      EXPECT_GT(corners[1].x, corners[0].x);
      EXPECT_GT(corners[1].y, corners[0].y);
      IWindow *window = IWindow::windowWithHandle(child);
      if (window && window->minimumSize() != ISize()) {
        EXPECT_GE(corners[1].x - corners[0].x, window->minimumSize().width());
        EXPECT_GE(corners[1].y - corners[0].y, window->minimumSize().height());
      }
      for (int text : {10003, 10004, 10005, 10006, 10007, 10008, 10014, 10015, 10020})
        texts += id == text ? 1 : 0;
      buttons += GetParent(child) != canvas->handle() ? 1 : 0;
    }
  }
  EXPECT_EQ(texts, 9);
  EXPECT_EQ(buttons, 1); // the OK button in its own canvas
}

namespace {
// The window with control id ID below PARENT, depth first.
HWND findControl(HWND parent, int id) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == id)
      return child;
    if (HWND found = findControl(child, id))
      return found;
  }
  return nullptr;
}

void pumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void pressKey(HWND window, UINT key) {
  ORX_INPUT inputs[2] = {};
  inputs[0].type = ORX_INPUT_KEY_DOWN;
  inputs[0].window = window;
  inputs[0].key = key;
  inputs[1] = inputs[0];
  inputs[1].type = ORX_INPUT_KEY_UP;
  OrxSendInput(2, inputs);
  pumpMessages();
}
} // namespace

// The request box answers its OK button, Enter (its OK button has the focus)
// and Esc, each as its close button: it goes and counts as closed.
TEST_F(ProductInfo, OkEnterAndEscCloseTheBox) {
  for (const char *answer : {"OK", "Enter", "Esc"}) {
    SCOPED_TRACE(answer);
    ProductInfoDlg dialog(0, 100, nullptr, IWindow::desktopWindow());
    HWND ok = findControl(dialog.handle(), 10018);
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(IsWindowVisible(dialog.handle()));
    EXPECT_EQ(GetFocus(), ok);
    const std::string which = answer;
    if (which == "OK") {
      dynamic_cast<IPushButton &>(*IWindow::windowWithHandle(ok)).click();
      pumpMessages();
    } else {
      pressKey(dialog.handle(), which == "Enter" ? VK_RETURN : VK_ESCAPE);
    }
    EXPECT_TRUE(dialog.isClosed());
    EXPECT_FALSE(IsWindowVisible(dialog.handle()));
  }
}
