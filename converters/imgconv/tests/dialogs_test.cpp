// Select filename, help, product information and the preselection dialog.
#include "imgconv_session.h"

#include <cstring>

namespace imgconv::test {
namespace {

// Keeps the recorded calls with operation 6 in the order they were made, because HelpTest compares
// them by position.
std::vector<NuvCall> helpMessages() {
  std::vector<NuvCall> calls;
  for (DWORD i = 0; i < nuvCallCount(); ++i) {
    NuvCall call{};
    nuvGetCall(i, &call);
    if (call.operation == 6)
      calls.push_back(call);
  }
  return calls;
}

// Read before and after a file dialog, to show that choosing a file in another folder does not
// move the process's current folder.
std::string currentFolder() {
  char folder[4096];
  GetCurrentDirectoryA(sizeof folder, folder);
  return folder;
}

// The focused control decides which field takes the chosen name. The test first puts the focus on
// the main window, where the shortcut must do nothing, then on the second record's field, and
// checks that the first record's field stays empty.
TEST(SelectFilenameTest, ChosenNameBecomesTheFocusedFieldsFullPath) {
  const fs::path in = makeInputs();
  const fs::path target = tempDir() / "chosen";
  fs::create_directories(target);
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  session.open(in / "three.ico");
  session.run([] { ImgconvSession::menuCommand(41); });
  const std::string before = currentFolder();
  // The focus elsewhere: no dialog.
  session.clearShown();
  // Opening the input file has already recorded a dialog, so the list must be cleared before this
  // for an empty list to prove anything.
  session.run([&] {
    SetFocus(session.main());
    ImgconvSession::key('B', true);
  });
  EXPECT_TRUE(session.shown().empty());
  session.run([&] { SetFocus(s.extras[1].control); });
  // The step has to be queued before the key is sent: without one, the script answers a dialog
  // with Cancel.
  session.expect([&](const ORX_MODAL_INFO &info) {
    EXPECT_EQ(std::string(info.caption), "Select Filename");
    OrxSetModalText((target / "out.ico").c_str());
    return IDOK;
  });
  session.run([] { ImgconvSession::key('B', true); });
  EXPECT_EQ(session.text(s.extras[1].control), (target / "out.ico").string());
  EXPECT_EQ(session.text(s.extras[0].control), "");
  EXPECT_EQ(currentFolder(), before);
}

TEST(SelectFilenameTest, FolderAndNameLongerThanTheOldBufferAreNotCut) {
  const fs::path in = makeInputs();
  // A folder the system still takes, and a name that makes the path longer
  // than 260 characters.
  fs::path deep = tempDir();
  // Each pass adds a separator and at most 20 letters, ending at 230 or 231 characters. From a
  // 4-character start, ten passes give 214 and the eleventh adds 1 + 16 to make 231. The
  // 44-character name and its separator then bring the path to 276.
  for (char c = 'a'; deep.string().size() < 230; ++c)
    deep /= std::string(std::min<size_t>(20, 230 - deep.string().size()), c);
  fs::create_directories(deep);
  const std::string name = std::string(40, 'n') + ".ico";
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  session.open(in / "three.ico");
  session.run([&] { SetFocus(s.saveToEdit); });
  session.expect([&](const ORX_MODAL_INFO &) {
    OrxSetModalText((deep / name).c_str());
    return IDOK;
  });
  session.run([] { ImgconvSession::menuCommand(12); });
  EXPECT_GT((deep / name).string().size(), 260u);
  EXPECT_EQ(session.text(s.saveToEdit), (deep / name).string());
}

// Help leaves a file dialog open, so each Help answer needs a second step, Cancel, to end that
// dialog.
TEST(HelpTest, DialogHelpButtonsAndHelpCommands) {
  const fs::path in = makeInputs();
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  // Help in the Open dialog, then Cancel.
  session.expect([](const ORX_MODAL_INFO &) { return pshHelp; });
  session.expect([](const ORX_MODAL_INFO &) { return IDCANCEL; });
  session.run([] { ImgconvSession::menuCommand(10); });
  // Help in the Select filename dialog.
  session.open(in / "three.ico");
  session.run([&] { SetFocus(s.saveToEdit); });
  session.expect([](const ORX_MODAL_INFO &) { return pshHelp; });
  session.expect([](const ORX_MODAL_INFO &) { return IDCANCEL; });
  session.run([] { ImgconvSession::menuCommand(12); });
  session.run([] {
    for (UINT id : {30u, 31u, 32u, 33u})
      ImgconvSession::menuCommand(id);
  });
  const auto calls = helpMessages();
  ASSERT_EQ(calls.size(), 6u);
  // In call order: the first two come from the Help buttons of the Open and Select filename
  // dialogs, the other four from menu commands 30 to 33.
  const std::pair<UINT, WPARAM> expected[] = {{0x622, 1173}, {0x622, 1189},   {0x62A, 0},
                                              {0x622, 1202}, {0x622, 0xFA1B}, {0x62C, 0}};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].message, expected[i].first) << i;
    EXPECT_EQ(calls[i].first, expected[i].second) << i;
    EXPECT_EQ(calls[i].second, 0) << i;
    EXPECT_EQ(calls[i].instance, s.helpInstance) << i;
  }
  // The keys help panel comes from the window.
  EXPECT_EQ(SendMessageA(session.main(), 0x630, 0, 0), 1217);
  HWND shown = nuvHelpWindow(s.helpInstance);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(session.text(shown).substr(0, 5), "Keys:");
}

// Centred on each screen; Enter (OK, the default button), Escape and a
// close request each close it, as any box of a desktop.
TEST(ProductInfoTest, CentredClosesOnEnterEscapeOrClose) {
  // Each screen is paired with one way of closing, by position: Enter, Escape, then the close
  // request. The odd size 801 x 601 also checks the rounding of the centred position.
  const std::pair<int, int> screens[] = {{1024, 768}, {801, 601}, {640, 480}};
  // A dialog unit is a quarter of the base width across and an eighth of the base height down.
  // With 8 and 16, the 225 x 100 template becomes 450 x 200 pixels.
  OrxSetDialogBaseUnits(8, 16);
  ImgconvSession session;
  int shown = 0;
  for (const auto &screen : screens) {
    const int width = screen.first, height = screen.second;
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const int way = shown++;
    OrxSetSystemMetric(SM_CXSCREEN, width);
    OrxSetSystemMetric(SM_CYSCREEN, height);
    HWND dialog = nullptr;
    session.expect([&](const ORX_MODAL_INFO &info) {
      EXPECT_EQ(info.kind, static_cast<DWORD>(ORX_MODAL_DIALOG));
      dialog = info.window;
      RECT r{};
      GetWindowRect(dialog, &r);
      // The template's size is the client's, in a one-pixel border.
      const int border = GetSystemMetrics(SM_CXBORDER);
      EXPECT_EQ(r.right - r.left, 225 * 8 / 4 + 2 * border);
      EXPECT_EQ(r.bottom - r.top, 100 * 16 / 8 + 2 * border);
      // With a one-pixel border on the 801 x 601 screen, left is (801 - 450 - 2) / 2 = 174 and top
      // is (601 - 200 - 2) / 2 = 199, both rounded down.
      EXPECT_EQ(r.left, (width - 225 * 8 / 4 - 2 * border) / 2);
      EXPECT_EQ(r.top, (height - 100 * 16 / 8 - 2 * border) / 2);
      GetClientRect(dialog, &r);
      EXPECT_EQ(r.right, 225 * 8 / 4);
      EXPECT_EQ(r.bottom, 100 * 16 / 8);
      HWND ok = GetDlgItem(dialog, 1);
      EXPECT_EQ(GetFocus(), ok);
      if (way == 0) {
        const ORX_INPUT enter[] = {{ORX_INPUT_KEY_DOWN, ok, 0, 0, 0, VK_RETURN},
                                   {ORX_INPUT_KEY_UP, ok, 0, 0, 0, VK_RETURN}};
        OrxSendInput(2, enter);
      } else if (way == 1) {
        ImgconvSession::key(VK_ESCAPE);
      } else {
        PostMessageA(dialog, WM_CLOSE, 0, 0);
      }
      // The step gives no button as its answer, so the dialog has to be closed by the input sent
      // above.
      return ORX_MODAL_PENDING;
    });
    session.run([] { ImgconvSession::menuCommand(34); });
    // Shows that the step ran. IsWindow is also false for a null handle, so the next check alone
    // would pass if no dialog had opened.
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
  }
  const size_t dialogs =
      std::count_if(session.shown().begin(), session.shown().end(),
                    [](const ModalRecord &r) { return r.kind == ORX_MODAL_DIALOG; });
  EXPECT_EQ(dialogs, 3u);
}

// Call it before the session is made, since the tests expect the flags to be loaded by the time
// the session is ready. The session's destructor deletes the key, so a value does not reach the
// next test. A failed ASSERT here leaves only this helper, not the calling test.
void storeValue(const void *bytes, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, preselectionKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(
      RegSetValueExA(key, preselectionKey, 0, REG_BINARY, static_cast<const BYTE *>(bytes), size),
      ERROR_SUCCESS);
  RegCloseKey(key);
}

// Gives an empty vector when the key is missing. The buffer is larger than the 60 bytes expected,
// so a value that is somewhat too long shows up as a wrong size and not as a failed query.
std::vector<unsigned char> storedValue() {
  HKEY key = nullptr;
  std::vector<unsigned char> value(256);
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, preselectionKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return {};
  DWORD size = static_cast<DWORD>(value.size()), type = 0;
  if (RegQueryValueExA(key, preselectionKey, nullptr, &type, value.data(), &size) != ERROR_SUCCESS)
    size = 0;
  RegCloseKey(key);
  EXPECT_EQ(type, REG_BINARY);
  value.resize(size);
  return value;
}

// One state per image, in list order. The tests rely on an edit field answering 0 to BM_GETCHECK.
std::vector<LRESULT> checks(const ConvertWindowState &s) {
  std::vector<LRESULT> states;
  for (int i = 0; i < s.imageCount; ++i)
    states.push_back(SendMessageA(s.extras[static_cast<size_t>(i)].control, BM_GETCHECK, 0, 0));
  return states;
}

// Twenty zero bytes hold five 32-bit flags, so flags 0 to 4 become 0 and flags 5 to 14 keep their
// default of 1.
TEST(PreselectionE2eTest, ShortStoredValueSetsTheLeadingFlags) {
  const fs::path in = makeInputs();
  const unsigned char twenty[20] = {};
  storeValue(twenty, sizeof twenty);
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  for (int i = 0; i < preselectionFlagCount; ++i)
    EXPECT_EQ(s.preselection[static_cast<size_t>(i)], i < 5 ? 0 : 1) << i;
  session.open(in / "kavos2.ico");
  // 16 x 16 and 32 x 32 of 16 colours (flags 3, 2) off; 20 x 20 of 2 and
  // 40 x 40 of 256 colours (flags 6, 8) on.
  EXPECT_EQ(checks(s), (std::vector<LRESULT>{0, 0, 1, 1}));
}

// Watches a dialog's end: whether its help property is still set when it is
// destroyed.
WNDPROC dialogProcedure = nullptr;
// -1 means no destruction was seen, 0 that the property was already gone by then, and 1 that it
// was still set.
int propertyAtDestroy = -1;
// Only looks at WM_DESTROY and passes each message on, so the dialog behaves as it would
// unwatched.
LRESULT CALLBACK watchDestroy(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY)
    propertyAtDestroy = GetPropA(window, "PROP_HELP_TOPIC_ID") != nullptr;
  return CallWindowProcA(dialogProcedure, window, message, wparam, lparam);
}
// Call it from a modal step, while the dialog exists. The reset to -1 keeps the result of an
// earlier dialog from passing for this one.
void watch(HWND dialog) {
  propertyAtDestroy = -1;
  dialogProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchDestroy)));
}

// Follows one flag from the dialog to memory, to the registry and to the list. The boxes change
// only when a file is opened again, and Cancel must leave both the flags and the stored bytes
// alone.
TEST(PreselectionE2eTest, DialogOkStoresAndTheNextReadAppliesCancelChangesNothing) {
  const fs::path in = makeInputs();
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  OrxSetSystemMetric(SM_CXSCREEN, 1000);
  OrxSetSystemMetric(SM_CYSCREEN, 700);
  session.open(in / "kavos2.ico");
  EXPECT_EQ(checks(s), (std::vector<LRESULT>{1, 1, 1, 1}));
  // OK after unchecking 16 x 16 - 16 colors of Kavos.
  session.expect([&](const ORX_MODAL_INFO &info) {
    HWND dialog = info.window;
    watch(dialog);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetPropA(dialog, "PROP_HELP_TOPIC_ID")), 1217u);
    RECT r{};
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, (1000 - (r.right - r.left)) / 2);
    EXPECT_EQ(r.top, (700 - (r.bottom - r.top)) / 2);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1222), BST_CHECKED);
    // Control 1222 belongs to flag 3, the one expected to be 0 in memory and in the stored value
    // below.
    HWND box = GetDlgItem(dialog, 1222);
    const ORX_INPUT clickBox[] = {{ORX_INPUT_BUTTON_DOWN, box, 3, 3, ORX_BUTTON_LEFT, 0},
                                  {ORX_INPUT_BUTTON_UP, box, 3, 3, ORX_BUTTON_LEFT, 0}};
    OrxSendInput(2, clickBox);
    // Enter on the box the click focused: the default button, OK.
    const ORX_INPUT enter[] = {{ORX_INPUT_KEY_DOWN, box, 0, 0, 0, VK_RETURN},
                               {ORX_INPUT_KEY_UP, box, 0, 0, 0, VK_RETURN}};
    OrxSendInput(2, enter);
    return ORX_MODAL_PENDING;
  });
  session.run([] { ImgconvSession::key('P', true); });
  // Expecting 0, and not just "not 1", also proves that the watched dialog was destroyed.
  EXPECT_EQ(propertyAtDestroy, 0);
  EXPECT_EQ(s.preselection[3], 0);
  const std::vector<unsigned char> stored = storedValue();
  ASSERT_EQ(stored.size(), 60u);
  for (size_t i = 0; i < 15; ++i) {
    // Puts the low byte first: 1, 0, 0, 0 reads as 1. The top byte is made unsigned before the
    // shift, because as an int a large value would reach the sign bit.
    const uint32_t flag = stored[4 * i] | stored[4 * i + 1] << 8 | stored[4 * i + 2] << 16 |
                          static_cast<uint32_t>(stored[4 * i + 3]) << 24;
    EXPECT_EQ(flag, i == 3 ? 0u : 1u) << i;
  }
  // The list keeps its boxes until the next read.
  EXPECT_EQ(checks(s), (std::vector<LRESULT>{1, 1, 1, 1}));
  // Opening the file again applies the flags to the new list, so its first image, of flag 3, is
  // now unchecked.
  session.open(in / "kavos2.ico");
  EXPECT_EQ(checks(s), (std::vector<LRESULT>{0, 1, 1, 1}));
  // Cancel after unchecking everything: nothing changes.
  session.expect([&](const ORX_MODAL_INFO &info) {
    watch(info.window);
    // This changes the dialog's boxes only. Were they copied to the flags on Cancel, flag 0 would
    // read 0 below.
    for (int id : preselectionControls())
      CheckDlgButton(info.window, id, BST_UNCHECKED);
    return IDCANCEL;
  });
  session.run([] { ImgconvSession::menuCommand(50); });
  EXPECT_EQ(propertyAtDestroy, 0);
  EXPECT_EQ(s.preselection[0], 1);
  EXPECT_EQ(storedValue(), stored);
}

// All flags are stored as 0, so a box that went through preselection and matched a class would be
// unchecked. The bitmaps' boxes staying checked shows that they are left out.
TEST(PreselectionE2eTest, BitmapsAndItemsAreNeverPreselected) {
  const fs::path in = makeInputs();
  const unsigned char none[60] = {};
  storeValue(none, sizeof none);
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  session.run([] { ImgconvSession::menuCommand(20); });
  session.open(in / "lib" / "ba64.bmp");
  ASSERT_EQ(s.imageCount, 2);
  EXPECT_EQ(checks(s), (std::vector<LRESULT>{1, 1}));
  session.run([] { ImgconvSession::menuCommand(41); });
  EXPECT_EQ(checks(s), (std::vector<LRESULT>{0, 0})); // edit fields have no check
}

} // namespace
} // namespace imgconv::test
