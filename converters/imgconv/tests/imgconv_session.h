// Runs imgconv through its entry on a UI thread of the test, drives it with
// input and commands, and answers its boxes and dialogs with a script.
#pragma once

#include "convert_window_state.h"
#include "imgconv.h"
#include "run_command.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace imgconv::test {

namespace fs = std::filesystem;

inline fs::path tempDir() {
  const char *tmp = std::getenv("ORX_TEST_TMPDIR");
  return fs::path(tmp ? tmp : "/tmp");
}

inline fs::path sourceDir() { return fs::path(IMGCONV_SOURCE_DIR); }

// Image inputs made by the oracle scripts in FOLDER (see make_test_inputs.py).
inline fs::path makeInputs() {
  const fs::path folder = tempDir() / "inputs";
  if (fs::exists(folder / "done"))
    return folder;
  int status = -1;
  const std::string out =
      runCommand("/usr/bin/python3 " + quoted(sourceDir() / "tests" / "make_test_inputs.py") + " " +
                     quoted(folder) + " 2>&1",
                 &status);
  EXPECT_EQ(status, 0) << out;
  std::ofstream(folder / "done") << "1";
  return folder;
}

// One answer of the modal script: what a box or dialog gets.
using ModalStep = std::function<int(const ORX_MODAL_INFO &)>;

struct ModalRecord {
  DWORD kind;
  std::string caption;
  std::string text;
  HWND window;
};

class ImgconvSession {
public:
  // HELP: whether the help file lies beside the program.
  explicit ImgconvSession(bool help = true) {
    if (!help) {
      const fs::path empty = tempDir() / "no-help";
      fs::create_directories(empty);
      nuvSetHelpFolder(empty.c_str());
    }
    OrxSetModalScript(&ImgconvSession::script, this);
    std::promise<HWND> driver;
    auto made = driver.get_future();
    ended_ = uiThread().start([this, &driver] {
      driver.set_value(makeDriver());
      result_ = imgconvMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
      DestroyWindow(driver_);
    });
    driver_ = made.get();
    // Sent messages are taken while the program waits for messages: ready
    // once its message loop runs.
    bool ready = false;
    while (!ready)
      ready = SendMessageA(driver_, kProbe, 0, 0) == 1;
  }

  // What a session changed of the process goes back, for the next test of
  // the same process.
  ~ImgconvSession() {
    if (ended_.valid())
      close();
    OrxSetModalScript(nullptr, nullptr);
    OrxResetSystemMetrics();
    OrxSetDialogBaseUnits(8, 16);
    nuvSetHelpFolder(nullptr);
    nuvResetCalls();
    OrxResetMessageBoxes();
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, preselectionKey);
  }

  // Runs WORK on the UI thread, then lets the program take every message it
  // caused (as its own loop would, shortcuts included).
  void run(const std::function<void()> &work) {
    SendMessageA(driver_, kRun, reinterpret_cast<WPARAM>(&work), 0);
  }

  // Closes the main window; answers the program's result.
  int close() {
    run([] { PostMessageA(state().mainWindow, WM_CLOSE, 0, 0); });
    ended_.get();
    return result_;
  }

  static ConvertWindowState &state() { return convertWindowState(); }
  HWND main() const { return convertWindowState().mainWindow; }

  // Script steps, taken in order; without one, a box gets OK and a dialog
  // Cancel.
  void expect(ModalStep step) { steps_.push_back(std::move(step)); }
  void answerFile(const fs::path &path, int filterIndex) {
    expect([path, filterIndex](const ORX_MODAL_INFO &info) {
      EXPECT_EQ(info.kind, static_cast<DWORD>(ORX_MODAL_FILE_DIALOG));
      OrxSetModalText((path.string() + "\t" + std::to_string(filterIndex)).c_str());
      return IDOK;
    });
  }
  const std::vector<ModalRecord> &shown() const { return shown_; }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> texts;
    for (const ModalRecord &r : shown_)
      if (r.kind == ORX_MODAL_MESSAGE_BOX)
        texts.push_back(r.text);
    return texts;
  }
  void clearShown() { shown_.clear(); }

  // Input as a user gives it.
  static void key(UINT vk, bool control = false) {
    std::vector<ORX_INPUT> inputs;
    HWND window = convertWindowState().mainWindow;
    if (control)
      inputs.push_back({ORX_INPUT_KEY_DOWN, window, 0, 0, 0, VK_CONTROL});
    inputs.push_back({ORX_INPUT_KEY_DOWN, window, 0, 0, 0, vk});
    inputs.push_back({ORX_INPUT_KEY_UP, window, 0, 0, 0, vk});
    if (control)
      inputs.push_back({ORX_INPUT_KEY_UP, window, 0, 0, 0, VK_CONTROL});
    OrxSendInput(static_cast<UINT>(inputs.size()), inputs.data());
  }
  static void click(HWND window, int x, int y) {
    const ORX_INPUT inputs[] = {{ORX_INPUT_BUTTON_DOWN, window, x, y, ORX_BUTTON_LEFT, 0},
                                {ORX_INPUT_BUTTON_UP, window, x, y, ORX_BUTTON_LEFT, 0}};
    OrxSendInput(2, inputs);
  }
  static void typeText(const std::string &text) {
    HWND window = convertWindowState().mainWindow;
    for (char c : text) {
      const UINT vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(c)));
      (void)vk;
      PostMessageA(GetFocus() ? GetFocus() : window, WM_CHAR, static_cast<unsigned char>(c), 0);
    }
  }
  // The pop-up of the menu bar that holds item ID, and its position.
  static HMENU popupHolding(UINT id, int &position) {
    const ConvertWindowState &s = convertWindowState();
    const int count = GetMenuItemCount(s.menu);
    for (position = 0; position < count; ++position) {
      HMENU popup = GetSubMenu(s.menu, position);
      if (popup && GetMenuState(popup, id, MF_BYCOMMAND) != static_cast<UINT>(-1))
        return popup;
    }
    return nullptr;
  }
  // Whether item ID is enabled once the pop-up that holds it is initialised.
  static bool enabled(UINT id) {
    int position = 0;
    HMENU popup = popupHolding(id, position);
    if (!popup)
      return false;
    SendMessageA(convertWindowState().mainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                 position);
    return !(GetMenuState(popup, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
  }
  // Sizes the main window so that its client is WIDTH x HEIGHT (the title
  // bar, border and menu bar round it).
  static void sizeClient(int width, int height) {
    HWND window = convertWindowState().mainWindow;
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), TRUE);
    MoveWindow(window, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
  }

  // A menu command as the core delivers it: the user opens the pull-down
  // that holds it (its initialisation comes first) and chooses the item;
  // a grayed item gives no command.
  static void menuCommand(UINT id) {
    int position = 0;
    if (!popupHolding(id, position))
      return;
    menuChoice_ = id;
    OrxOpenMenuBarItem(convertWindowState().mainWindow, position);
  }
  static bool checked(UINT id) {
    return (GetMenuState(convertWindowState().menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }
  static std::string text(HWND window) {
    std::string t(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    t.resize(static_cast<size_t>(GetWindowTextA(window, t.data(), static_cast<int>(t.size()))));
    return t;
  }

  // Opens PATH through the Open command with the filter at FILTER.
  void open(const fs::path &path, int filter = 1) {
    answerFile(path, filter);
    run([] { menuCommand(10); });
  }

private:
  // One UI thread for every session of the process: the drawing library's
  // fonts stay with the thread that first drew.
  class UiThread {
  public:
    std::future<void> start(std::function<void()> work) {
      std::packaged_task<void()> task(std::move(work));
      auto ended = task.get_future();
      {
        std::lock_guard hold(lock_);
        task_ = std::move(task);
      }
      wake_.notify_one();
      return ended;
    }

  private:
    friend class ImgconvSession;
    UiThread() {
      std::thread([this] {
        for (;;) {
          std::packaged_task<void()> task;
          {
            std::unique_lock hold(lock_);
            wake_.wait(hold, [this] { return task_.valid(); });
            task = std::move(task_);
          }
          task();
        }
      }).detach();
    }
    std::mutex lock_;
    std::condition_variable wake_;
    std::packaged_task<void()> task_;
  };
  static UiThread &uiThread() {
    static UiThread *thread = new UiThread; // lives as long as the process
    return *thread;
  }

  static constexpr UINT kProbe = WM_APP + 1;
  static constexpr UINT kRun = WM_APP + 2;

  static void pump() {
    const ConvertWindowState &s = convertWindowState();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      if (s.accelerators && s.mainWindow &&
          TranslateAcceleratorA(s.mainWindow, s.accelerators, &message))
        continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }

  static LRESULT CALLBACK driverProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kProbe) {
      const ConvertWindowState &s = convertWindowState();
      return s.accelerators && (s.helpInstance || OrxMessageBoxCount() > 0) ? 1 : 0;
    }
    if (message == kRun) {
      (*reinterpret_cast<const std::function<void()> *>(wparam))();
      pump();
      return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
  }

  HWND makeDriver() {
    WNDCLASSA c{};
    c.lpfnWndProc = driverProcedure;
    c.lpszClassName = "ImgconvTestDriver";
    RegisterClassA(&c);
    driver_ = CreateWindowExA(0, "ImgconvTestDriver", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                              nullptr, nullptr);
    return driver_;
  }

  static int CALLBACK script(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<ImgconvSession *>(context);
    if (info->kind == ORX_MODAL_MENU) {
      const UINT chosen = menuChoice_;
      menuChoice_ = 0;
      return static_cast<int>(chosen);
    }
    self->shown_.push_back({info->kind, info->caption ? info->caption : "",
                            info->text ? info->text : "", info->window});
    if (!self->steps_.empty()) {
      ModalStep step = std::move(self->steps_.front());
      self->steps_.pop_front();
      return step(*info);
    }
    return info->kind == ORX_MODAL_MESSAGE_BOX ? IDOK : IDCANCEL;
  }

  inline static UINT menuChoice_ = 0; // the item the user chooses in the open menu
  std::future<void> ended_;
  HWND driver_ = nullptr;
  int result_ = -1;
  std::deque<ModalStep> steps_;
  std::vector<ModalRecord> shown_;
};

} // namespace imgconv::test
