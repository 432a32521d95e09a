// Scroll bars, properties, cursors, dialog base units, the file-open dialog,
// class menus and the menu state behind shortcuts, as their callers rely on.
#include "window_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace window_test;

// Tests scroll bars, window properties, cursors, dialog units, the file-open dialog, class menus
// and shortcut handling through the calls a program would make. Menus and shortcut tables come
// from a resource library, loaded once on first use from the folder named by ORX_BIN_DIR, which
// must be set. File dialogs are answered by a scripted callback in place of a user, and shortcut
// tests feed in key input and then inspect the messages that the support code recorded.
HMODULE resources() {
  static HMODULE module =
      LoadLibraryA((std::string(std::getenv("ORX_BIN_DIR")) + "/W32ResLib").c_str());
  return module;
}

TEST(ScrollBar, ShownFromTheStyleAndPositionKeptInTheRange) {
  HWND bar = make_window("", WS_VSCROLL, 0, 0, 100, 100);
  HWND plain = make_window("", 0, 0, 0, 100, 100);
  EXPECT_TRUE(OrxIsScrollBarShown(bar, SB_VERT));
  EXPECT_FALSE(OrxIsScrollBarShown(bar, SB_HORZ));
  EXPECT_FALSE(OrxIsScrollBarShown(plain, SB_VERT));
  EXPECT_TRUE(ShowScrollBar(bar, SB_VERT, FALSE));
  EXPECT_FALSE(OrxIsScrollBarShown(bar, SB_VERT));
  EXPECT_TRUE(SetScrollRange(bar, SB_VERT, 0, 28, TRUE));
  // The call returns the old position, 0, and the requested 30 is cut to the top of the range, 28.
  EXPECT_EQ(SetScrollPos(bar, SB_VERT, 30, TRUE), 0);
  EXPECT_EQ(GetScrollPos(bar, SB_VERT), 28);
  int low = -1, high = -1;
  EXPECT_TRUE(GetScrollRange(bar, SB_VERT, &low, &high));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 28);
  // Narrowing the range pulls the position along, from 28 down to 10.
  EXPECT_TRUE(SetScrollRange(bar, SB_VERT, 0, 10, TRUE));
  EXPECT_EQ(GetScrollPos(bar, SB_VERT), 10);
  DestroyWindow(bar);
  DestroyWindow(plain);
  SetLastError(0);
  // The handle is stale by now, so the call must fail with an error and not act on old state.
  EXPECT_FALSE(ShowScrollBar(bar, SB_VERT, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(Properties, NamedValuesWithoutCaseUntilRemoved) {
  HWND window = make_window("", 0, 0, 0, 10, 10);
  // The value is a plain number carried in a handle; nothing is opened or owned.
  EXPECT_TRUE(SetPropA(window, "PROP_HELP_TOPIC_ID", reinterpret_cast<HANDLE>(1217)));
  EXPECT_EQ(GetPropA(window, "prop_help_topic_id"), reinterpret_cast<HANDLE>(1217));
  EXPECT_EQ(RemovePropA(window, "PROP_HELP_TOPIC_ID"), reinterpret_cast<HANDLE>(1217));
  EXPECT_EQ(GetPropA(window, "PROP_HELP_TOPIC_ID"), nullptr);
  // The first removal handed the value back, so a second one finds nothing.
  EXPECT_EQ(RemovePropA(window, "PROP_HELP_TOPIC_ID"), nullptr);
  DestroyWindow(window);
  EXPECT_FALSE(SetPropA(window, "X", reinterpret_cast<HANDLE>(1)));
}

TEST(Cursors, SystemCursorsAndTheCurrentOne) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(wait, nullptr);
  EXPECT_NE(arrow, wait);
  // Loading a system cursor again gives the same handle, so callers may compare handles.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(5)), nullptr);
  SetCursor(arrow);
  // SetCursor returns the cursor it replaces, which is why the arrow is set first.
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(GetCursor(), wait);
}

TEST(DialogUnits, DefaultAndSet) {
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
  OrxSetDialogBaseUnits(6, 13);
  EXPECT_EQ(LOWORD(GetDialogBaseUnits()), 6);
  EXPECT_EQ(HIWORD(GetDialogBaseUnits()), 13);
  // The units outlast this test, so the defaults are put back for the others.
  OrxSetDialogBaseUnits(8, 16);
}

// The answers and texts are matched by position: entry 0 serves the first showing of the dialog,
// entry 1 the second. The list of shown dialogs is filled in by the callback for the test to
// inspect.
struct FileDialogScript {
  std::vector<int> answers;
  std::vector<std::string> texts;
  struct Shown {
    DWORD kind;
    std::string caption;
    std::string text;
  };
  std::vector<Shown> shown;
  size_t next = 0;
};

// Stands in for the user each time the dialog is shown. It records what was shown, supplies the
// text for this round if there is one, and returns the button. Once the answers run out it
// cancels, so a dialog that keeps coming back still ends.
int CALLBACK file_dialog_script(const ORX_MODAL_INFO *info, void *context) {
  auto *script = static_cast<FileDialogScript *>(context);
  script->shown.push_back({info->kind, info->caption, info->text});
  const size_t at = script->next++;
  if (at < script->texts.size())
    OrxSetModalText(script->texts[at].c_str());
  return at < script->answers.size() ? script->answers[at] : IDCANCEL;
}

// Gives each test a folder with one real file, a.ico, and restores the current directory
// afterwards, because choosing a file changes it for the whole process.
class FileDialog : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = std::filesystem::path(std::getenv("ORX_TEST_TMPDIR")) / "files";
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "a.ico") << "x";
    GetCurrentDirectoryA(sizeof before_, before_);
  }
  void TearDown() override {
    OrxSetModalScript(nullptr, nullptr);
    SetCurrentDirectoryA(before_);
  }
  // The script is installed by address, so it must live until the call returns. TearDown
  // uninstalls it.
  BOOL open(FileDialogScript &script, OPENFILENAMEA &ofn) {
    OrxSetModalScript(file_dialog_script, &script);
    return GetOpenFileNameA(&ofn);
  }
  // The title buffer belongs to the fixture, so the pointer in the returned copy stays valid for
  // the whole test.
  OPENFILENAMEA settings(HWND owner) {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // Pairs of description and pattern, each ended by a NUL. The literal's own terminator adds the
    // second NUL that closes the list.
    ofn.lpstrFilter = "Icons\0*.ico\0All\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFileTitle = title_;
    ofn.nMaxFileTitle = sizeof title_;
    ofn.lpstrTitle = "Open File";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_SHOWHELP;
    return ofn;
  }
  std::filesystem::path folder_;
  char before_[4096] = {};
  char title_[260] = {};
};

TEST_F(FileDialog, ChosenFileTitleIndexAndFolder) {
  // The scripted text is the path, a tab and the filter number, so "\t2" moves the filter index
  // from 1 to 2.
  FileDialogScript script{{IDOK}, {(folder_ / "a.ico").string() + "\t2"}, {}};
  OPENFILENAMEA ofn = settings(nullptr);
  ASSERT_TRUE(open(script, ofn));
  EXPECT_STREQ(title_, "a.ico");
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  char now[4096];
  GetCurrentDirectoryA(sizeof now, now);
  EXPECT_EQ(std::filesystem::path(now), folder_);
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0].kind, static_cast<DWORD>(ORX_MODAL_FILE_DIALOG));
  EXPECT_EQ(script.shown[0].caption, "Open File");
  // The callback gets each filter pair as one line, with a tab between description and pattern.
  EXPECT_EQ(script.shown[0].text, "Icons\t*.ico\nAll\t*.*\n");
}

TEST_F(FileDialog, CancelMissingFileAndShortBufferFail) {
  FileDialogScript cancel{{IDCANCEL}, {}, {}};
  OPENFILENAMEA ofn = settings(nullptr);
  EXPECT_FALSE(open(cancel, ofn));
  // Zero marks a plain cancel, as opposed to a failure with a code of its own.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  FileDialogScript missing{{IDOK}, {(folder_ / "none.ico").string()}, {}};
  EXPECT_FALSE(open(missing, ofn));
  FileDialogScript shortBuffer{{IDOK}, {(folder_ / "a.ico").string()}, {}};
  // The title "a.ico" needs 6 bytes with its terminator. The file exists, so only the 3-byte
  // buffer can make this call fail.
  ofn.nMaxFileTitle = 3;
  EXPECT_FALSE(open(shortBuffer, ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
}

TEST_F(FileDialog, HelpSendsTheRegisteredMessageAndTheDialogGoesOn) {
  clear();
  HWND owner = make_window("", 0, 0, 0, 10, 10);
  const UINT help = RegisterWindowMessageA("commdlg_help");
  // The first showing is answered with the help button and an empty text, the second with OK and
  // the file. Two recorded showings therefore prove that help did not close the dialog.
  FileDialogScript script{{pshHelp, IDOK}, {"", (folder_ / "a.ico").string()}, {}};
  OPENFILENAMEA ofn = settings(owner);
  EXPECT_TRUE(open(script, ofn));
  EXPECT_EQ(script.shown.size(), 2u);
  const auto messages = messages_of(owner);
  // The owner must be told exactly once, under the number registered for this message name.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), help), 1);
  DestroyWindow(owner);
}

TEST(ClassMenu, TopLevelWindowsGetTheirClassMenu) {
  ASSERT_NE(resources(), nullptr);
  WNDCLASSA c{};
  c.lpfnWndProc = recording_procedure;
  c.hInstance = resources();
  c.lpszMenuName = MAKEINTRESOURCEA(1);
  c.lpszClassName = "WithClassMenu";
  ASSERT_NE(RegisterClassA(&c), 0);
  HWND window = CreateWindowExA(0, "WithClassMenu", "", 0, 0, 0, 100, 100, nullptr, nullptr,
                                resources(), nullptr);
  ASSERT_NE(GetMenu(window), nullptr);
  EXPECT_EQ(GetMenuItemCount(GetMenu(window)), 2);
  // Created from the same class, but a child window does not take over the class menu.
  HWND child = CreateWindowExA(0, "WithClassMenu", "", WS_CHILD, 0, 0, 10, 10, window, nullptr,
                               resources(), nullptr);
  EXPECT_EQ(GetMenu(child), nullptr);
  // Destroying the parent also destroys the child, so no window is left to keep the class from
  // being unregistered.
  DestroyWindow(window);
  UnregisterClassA("WithClassMenu", resources());
}

TEST(ShortcutMenuState, PopupInitialisedFirstAndGrayedItemsTakeTheKey) {
  clear();
  HWND window = make_window("", 0, 0, 0, 100, 100);
  HMENU menu = LoadMenuA(resources(), MAKEINTRESOURCEA(1));
  SetMenu(window, menu);
  HACCEL table = LoadAcceleratorsA(resources(), MAKEINTRESOURCEA(1));
  ASSERT_NE(table, nullptr);
  // Presses the held keys, pumps so that the key state takes effect, and only then translates a
  // hand-made key message. The same inputs are then turned into releases, so no modifier stays
  // down for the next press. Returns whether the shortcut was taken.
  auto press = [&](UINT key, std::vector<UINT> held) {
    MSG m{window, WM_KEYDOWN, key, 0, 0, {}, 0};
    std::vector<ORX_INPUT> downs;
    for (UINT h : held)
      downs.push_back({ORX_INPUT_KEY_DOWN, window, 0, 0, 0, h});
    OrxSendInput(static_cast<UINT>(downs.size()), downs.data());
    pump();
    const int taken = TranslateAcceleratorA(window, table, &m);
    for (ORX_INPUT &d : downs)
      d.type = ORX_INPUT_KEY_UP;
    OrxSendInput(static_cast<UINT>(downs.size()), downs.data());
    pump();
    return taken;
  };
  seen.clear();
  EXPECT_EQ(press('O', {VK_CONTROL}), 1);
  std::vector<UINT> got;
  // Keeps the menu messages and commands in order of arrival, with a command stood for by its id.
  // Ctrl+O must therefore give both menu initialisations first and then 101.
  for (const Seen &s : seen)
    if (s.message == WM_INITMENU || s.message == WM_INITMENUPOPUP || s.message == WM_COMMAND)
      got.push_back(s.message == WM_COMMAND ? static_cast<UINT>(LOWORD(s.wparam)) : s.message);
  EXPECT_EQ(got, (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP, 101}));
  // Drops the first shortcut's messages, or its command would fail the check below.
  seen.clear();
  // Save (102) is grayed: Shift+Alt+S is taken and no command comes.
  EXPECT_EQ(press('S', {VK_SHIFT, VK_MENU}), 1);
  for (const Seen &s : seen)
    EXPECT_NE(s.message, static_cast<UINT>(WM_COMMAND));
  DestroyAcceleratorTable(table);
  DestroyWindow(window);
  clear();
}

} // namespace
