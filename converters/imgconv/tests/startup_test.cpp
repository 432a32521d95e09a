// Start-up and end, opening files of every kind, the list's layout and
// scrolling, and the menu state.
#include "imgconv_session.h"

#include <iwindow_dump.hpp>

namespace imgconv::test {
namespace {

// The whole title while no file is open, and the start of it afterwards: the tests add " - ", the
// file name and the format in brackets. It is also the caption expected on the message box.
constexpr const char *kTitle = "Resource Image Conversion Utility";

// Copies the record of help calls, oldest first, so that a test can index it. The record goes on
// growing while a session lives: the two entries seen after the start are still entries 0 and 1
// when four are there after the end.
std::vector<NuvCall> helpCalls() {
  std::vector<NuvCall> calls;
  for (DWORD i = 0; i < nuvCallCount(); ++i) {
    NuvCall call{};
    nuvGetCall(i, &call);
    calls.push_back(call);
  }
  return calls;
}

TEST(StartupTest, MainWindowAndHelpAtStartAndEnd) {
  // Set before the session is made, because the main window gets its size from these units as it
  // is created.
  OrxSetDialogBaseUnits(8, 16);
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  HWND main = session.main();
  EXPECT_EQ(session.text(main), kTitle);
  RECT r{};
  GetWindowRect(main, &r);
  // Dialog units: a horizontal one is a quarter of the base width, a vertical one an eighth of the
  // base height. With 8 x 16 that gives 274 * 8 / 4 = 548 by 189 * 16 / 8 = 378 pixels.
  EXPECT_EQ(r.right - r.left, 274 * 8 / 4);
  EXPECT_EQ(r.bottom - r.top, 189 * 16 / 8);
  EXPECT_FALSE(OrxIsScrollBarShown(main, SB_VERT));
  EXPECT_FALSE(IsWindowVisible(s.saveToEdit));
  RECT edit{};
  GetWindowRect(s.saveToEdit, &edit);
  EXPECT_EQ(edit.bottom - edit.top, 16 * 12 / 8);
  EXPECT_EQ(edit.right - edit.left, 150);
  EXPECT_TRUE(session.boxTexts().empty());
  auto calls = helpCalls();
  // An ASSERT, since the lines below index the vector. The start must give operation 3 with result
  // 0 and then operation 4 tied to the main window, in this order.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].operation, 3);
  EXPECT_EQ(calls[0].result, 0);
  EXPECT_EQ(calls[1].operation, 4);
  EXPECT_EQ(calls[1].window, main);
  // Copied while the window is still open, so that the last call of the closing can be compared
  // with it without reading the state again.
  HNUVHELP help = s.helpInstance;
  // Ctrl+S before any file: Save is grayed, nothing happens.
  session.run([] { ImgconvSession::key('S', true); });
  EXPECT_TRUE(session.shown().empty());
  EXPECT_EQ(session.close(), 0);
  calls = helpCalls();
  ASSERT_EQ(calls.size(), 4u);
  // Closing mirrors the start: first operation 4 with no instance, then operation 2 with the
  // instance that the start obtained.
  EXPECT_EQ(calls[2].operation, 4);
  EXPECT_EQ(calls[2].instance, nullptr);
  EXPECT_EQ(calls[3].operation, 2);
  EXPECT_EQ(calls[3].instance, help);
}

// Units that don't divide evenly show that the results are cut, not rounded: 274 * 6 / 4 = 411,
// 189 * 13 / 8 = 307 (from 307.125) and an edit height of 13 * 12 / 8 = 19 (from 19.5).
TEST(StartupTest, WindowSizeFollowsTheDialogBaseUnits) {
  OrxSetDialogBaseUnits(6, 13);
  ImgconvSession session;
  RECT r{};
  GetWindowRect(session.main(), &r);
  EXPECT_EQ(r.right - r.left, 274 * 6 / 4);
  EXPECT_EQ(r.bottom - r.top, 189 * 13 / 8);
  EXPECT_EQ(session.state().editHeight, 13 * 12 / 8);
}

TEST(StartupTest, WithoutTheHelpFileOneBoxAndNoHelpRequests) {
  ImgconvSession session(false);
  const auto boxes = session.boxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Resource Image Conversion Utility Help not found!");
  EXPECT_EQ(session.shown()[0].caption, kTitle);
  EXPECT_EQ(session.state().helpInstance, nullptr);
  // Compared with a count taken here and not with zero, so that only the menu commands and the
  // closing are judged, whatever the start recorded.
  const DWORD before = nuvCallCount();
  session.run([] {
    for (UINT id : {30u, 31u, 32u, 33u})
      ImgconvSession::menuCommand(id);
  });
  EXPECT_EQ(nuvCallCount(), before);
  EXPECT_EQ(session.close(), 0);
  EXPECT_EQ(nuvCallCount(), before);
}

TEST(OpenTest, KindsTitlesAndFailures) {
  const fs::path in = makeInputs();
  // One row is one open in a shared session, so the order of the rows matters: a row that fails is
  // checked against what the row before it left. The refused "noext" still expects icon and 3 from
  // the row above, while the cut files expect their own kind and a count of 0.
  struct Case {
    fs::path file;
    int filter;
    std::string box;   // empty: read fine
    std::string title; // expected afterwards ("" : unchanged)
    FileKind kind;
    int count;
  };
  const Case cases[] = {
      {in / "UPPER.BMP", 1, "", std::string(kTitle) + " - UPPER.BMP [Windows]", FileKind::bitmap,
       1},
      {in / "noext", 4, "", std::string(kTitle) + " - noext [Windows]", FileKind::icon, 3},
      {in / "noext", 1, "Invalid file type.\n\nMust be .bmp or .cur or .ico or .ptr extension.", "",
       FileKind::icon, 3},
      {in / "three.ico", 2, "", std::string(kTitle) + " - three.ico [Windows]", FileKind::icon, 3},
      {in / "kavos2.ico", 1, "", std::string(kTitle) + " - kavos2.ico [Kavos 2.x]", FileKind::icon,
       4},
      {in / "kavos1.ptr", 1, "", std::string(kTitle) + " - kavos1.ptr [Kavos 1.x]",
       FileKind::pointer, 1},
      {in / "cut.bmp", 1, "Requested bitmap not loaded.", "", FileKind::bitmap, 0},
      {in / "cut.ico", 1, "Requested icon not loaded.", "", FileKind::icon, 0},
      {in / "cut.ptr", 1, "Requested pointer not loaded.", "", FileKind::pointer, 0},
      {in / "cut.cur", 1, "Requested cursor not loaded.", "", FileKind::cursor, 0},
  };
  ImgconvSession session;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file.filename().string() + " filter " + std::to_string(c.filter));
    const std::string before = session.text(session.main());
    session.clearShown();
    // Moves away from the input folder before each open. Otherwise the folder check at the end of
    // the loop would pass on what the previous row had set. The folder must change for failed
    // opens too.
    SetCurrentDirectoryA("/");
    session.open(c.file, c.filter);
    const auto boxes = session.boxTexts();
    if (c.box.empty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], c.box);
    }
    // A failed open keeps the old title, even where the list is emptied: after the cut files it
    // still names kavos1.ptr, the last file that was read.
    EXPECT_EQ(session.text(session.main()), c.title.empty() ? before : c.title);
    EXPECT_EQ(session.state().fileKind, c.kind);
    EXPECT_EQ(session.state().imageCount, c.count);
    EXPECT_EQ(session.state().openDialogShown, false);
    char folder[4096];
    GetCurrentDirectoryA(sizeof folder, folder);
    EXPECT_EQ(fs::path(folder), in);
  }
}

TEST(OpenTest, HostileFilesGiveTheKindsBoxAndAnEmptyList) {
  const fs::path in = makeInputs();
  ImgconvSession session;
  const std::pair<const char *, const char *> boxes[] = {{".bmp", "Requested bitmap not loaded."},
                                                         {".ico", "Requested icon not loaded."},
                                                         {".cur", "Requested cursor not loaded."},
                                                         {".ptr", "Requested pointer not loaded."}};
  int opened = 0;
  for (const auto &entry : fs::directory_iterator(in / "hostile")) {
    SCOPED_TRACE(entry.path().filename().string());
    // A good file first, so that the list is not empty before.
    session.open(in / "three.ico");
    // Makes sure that the count really falls from 3 to 0 below, and doesn't just stay at 0 from
    // the previous hostile file.
    ASSERT_EQ(session.state().imageCount, 3);
    session.clearShown();
    session.open(entry.path());
    std::string expected;
    for (const auto &[extension, box] : boxes)
      if (entry.path().extension() == extension)
        expected = box;
    // Compares the whole list, so a second box fails as much as a missing or wrong one.
    EXPECT_EQ(session.boxTexts(), std::vector<std::string>{expected});
    EXPECT_EQ(session.state().imageCount, 0);
    EXPECT_EQ(session.state().imageBuffer, nullptr);
    // Goes through every slot, not just the three that the good file used, so no control of the
    // earlier list may remain.
    for (const ImageExtras &e : session.state().extras)
      EXPECT_EQ(e.control, nullptr);
    ++opened;
  }
  // Without the exact count, an empty or partly filled folder would pass with little or nothing
  // checked.
  EXPECT_EQ(opened, 20);
}

TEST(OpenTest, LongFileNameIsWholeInTheTitle) {
  const fs::path in = makeInputs();
  // As long as the system's path limit lets it be beside the test's folder.
  const fs::path folder = tempDir();
  // The folder, the separator and the name come to 256 characters: a folder of 20 gives 231 times
  // x plus ".ico", so 20 + 1 + 235. The subtraction is unsigned, so the folder's path must not be
  // longer than 251.
  const std::string name = std::string(255 - 4 - folder.string().size(), 'x') + ".ico";
  fs::copy_file(in / "three.ico", folder / name);
  ImgconvSession session;
  session.open(folder / name);
  EXPECT_EQ(session.text(session.main()), std::string(kTitle) + " - " + name + " [Windows]");
}

TEST(LayoutE2eTest, GroupItemsSwitchKeepsFieldPlaceAndNames) {
  const fs::path in = makeInputs();
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  session.open(in / "three.ico");
  ASSERT_EQ(s.imageCount, 3);
  // Group layout: check boxes, Save to field shown right of its label.
  EXPECT_TRUE(IsWindowVisible(s.saveToEdit));
  RECT r{};
  GetWindowRect(s.saveToEdit, &r);
  POINT at{r.left, r.top};
  // GetWindowRect gives screen coordinates, while the label's rectangle is in those of the client
  // area.
  ScreenToClient(session.main(), &at);
  EXPECT_EQ(at.x, s.saveToRect.right + 5);
  // The tallest image, 48, plus 10 of spacing sets the height for all rows. The check boxes in the
  // dump below are therefore 58 apart: 72, 130, 188.
  EXPECT_EQ(s.rowHeight, 48 + 10);
  // The window tree: the Save to field right of its label, a check box per
  // image beside its row, checked by the preselection (48 x 48 is of no
  // class). The window has the keys again as the open dialog ends.
  std::string tree;
  session.run([&] { tree = OrxDumpWindowTree(session.main()); });
  EXPECT_EQ(tree,
            "window id=0 rect=(10,10)-(558,388) text=\"Resource Image Conversion Utility - "
            "three.ico [Windows]\" visible=1 enabled=1 focus=1 checked=- selection=-\n"
            "  system_control::Edit id=0 rect=(53,12)-(203,36) text=\"\" visible=1 enabled=1 "
            "focus=0 checked=- selection=0-0\n"
            "  system_control::CheckBox id=0 rect=(68,72)-(268,92) text=\"16 x 16 - 16 colors\" "
            "visible=1 enabled=1 focus=0 checked=1 selection=-\n"
            "  system_control::CheckBox id=0 rect=(68,130)-(268,150) text=\"32 x 32 - 16 "
            "colors\" visible=1 enabled=1 focus=0 checked=1 selection=-\n"
            "  system_control::CheckBox id=0 rect=(68,188)-(268,208) text=\"48 x 48 - 16 "
            "colors\" visible=1 enabled=1 focus=0 checked=0 selection=-\n");
  session.run([] { ImgconvSession::menuCommand(41); });
  EXPECT_FALSE(IsWindowVisible(s.saveToEdit));
  // Kept so that the test can tell a control that was moved from one that was destroyed and made
  // again, which would lose the typed text.
  HWND first = s.extras[0].control;
  session.run([&] {
    SetFocus(first);
    ImgconvSession::typeText("a.ico");
  });
  EXPECT_EQ(session.text(first), "a.ico");
  // A size change moves the controls without making new ones.
  session.run([] { ImgconvSession::sizeClient(500, 130); });
  EXPECT_EQ(s.extras[0].control, first);
  EXPECT_EQ(session.text(first), "a.ico");
  EXPECT_EQ(s.clientHeight, 130);
  // Three images in rows of 58 need at least 174 pixels, more than the 130 given.
  EXPECT_TRUE(OrxIsScrollBarShown(session.main(), SB_VERT));
  session.run([] { ImgconvSession::menuCommand(40); });
  GetWindowRect(s.saveToEdit, &r);
  at = {r.left, r.top};
  ScreenToClient(session.main(), &at);
  EXPECT_EQ(at.x, 125);
}

TEST(LayoutE2eTest, KeysScrollWithinTheList) {
  const fs::path in = makeInputs();
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  // Sized before the open, so that the list is laid out for 120 pixels from the beginning.
  session.run([] { ImgconvSession::sizeClient(500, 120); });
  session.open(in / "three.ico");
  // Group: four rows of 58 in 120 pixels, two visible.
  EXPECT_EQ(s.visibleRows, 2);
  EXPECT_EQ(s.totalRows, 4);
  int low = -1, high = -1;
  GetScrollRange(session.main(), SB_VERT, &low, &high);
  EXPECT_EQ(high, 2);
  session.run([] { ImgconvSession::key(VK_END); });
  EXPECT_EQ(s.scrollPos, 2);
  EXPECT_EQ(GetScrollPos(session.main(), SB_VERT), 2);
  // At the end of the list the last row stops 10 pixels above the client area's bottom. A 48 pixel
  // image leaves (58 - 10 - 48) / 2 = 0 to spare in its row, so it must end at 100.
  EXPECT_EQ(s.extras[2].imageRect.bottom + (s.rowHeight - 10 - 48) / 2 + 10, 120 - 10);
  session.run([] { ImgconvSession::key(VK_UP); });
  EXPECT_EQ(s.scrollPos, 1);
  session.run([] { ImgconvSession::key(VK_HOME); });
  EXPECT_EQ(s.scrollPos, 0);
  // A list that fits: Down changes nothing and asks for no paint.
  session.run([] { ImgconvSession::sizeClient(500, 600); });
  session.run([] {});
  session.run([&] {
    ImgconvSession::key(VK_DOWN);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(session.main(), &update, FALSE));
  });
  // Four rows take 232 of the 600 pixels, so 0 is the only position and the bar is hidden.
  EXPECT_EQ(s.scrollPos, 0);
  EXPECT_FALSE(OrxIsScrollBarShown(session.main(), SB_VERT));
}

TEST(MenuStateTest, RulesAfterInitialisation) {
  const fs::path in = makeInputs();
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  // A Windows bitmap in Group mode: Items layout, modes grayed.
  session.open(in / "win.bmp");
  // The mode alone doesn't decide the layout: a Windows bitmap has no group form to save, as
  // orxpcnv.h declares no such writer.
  EXPECT_FALSE(groupLayout(s));
  EXPECT_FALSE(ImgconvSession::enabled(40));
  EXPECT_FALSE(ImgconvSession::enabled(41));
  EXPECT_FALSE(ImgconvSession::enabled(11));
  EXPECT_FALSE(ImgconvSession::enabled(12));
  // Good only until the format changes. After that, the same slot holds a check box, which is why
  // the slot is read afresh below.
  HWND edit = s.extras[0].control;
  session.run([&] {
    SetFocus(edit);
    ImgconvSession::typeText("x.bmp");
  });
  EXPECT_TRUE(ImgconvSession::enabled(11));
  EXPECT_TRUE(ImgconvSession::enabled(12));
  // Kavos: Group layout with every box checked; the typed name is now the
  // Save to field's.
  session.run([] { ImgconvSession::menuCommand(20); });
  EXPECT_TRUE(groupLayout(s));
  EXPECT_TRUE(ImgconvSession::checked(20));
  EXPECT_FALSE(ImgconvSession::checked(21));
  EXPECT_TRUE(ImgconvSession::enabled(40));
  EXPECT_EQ(SendMessageA(s.extras[0].control, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(session.text(s.saveToEdit), "x.bmp");
  EXPECT_TRUE(ImgconvSession::enabled(11));
  session.run([&] { SetWindowTextA(s.saveToEdit, ""); });
  EXPECT_FALSE(ImgconvSession::enabled(11)); // no Save to name
  session.run([&] {
    SetFocus(s.saveToEdit);
    ImgconvSession::typeText("all.bmp");
  });
  EXPECT_EQ(s.focusedControl, s.saveToEdit);
  EXPECT_TRUE(ImgconvSession::enabled(11));
  EXPECT_TRUE(ImgconvSession::enabled(12));
  // This is the only image, so nothing is left to save and a name alone doesn't enable the
  // command.
  session.run([&] { SendMessageA(s.extras[0].control, BM_SETCHECK, BST_UNCHECKED, 0); });
  EXPECT_FALSE(ImgconvSession::enabled(11));
  // Switching the format twice, then the mode, keeps the typed name in the
  // field that stands for it.
  session.run([] {
    ImgconvSession::menuCommand(21);
    ImgconvSession::menuCommand(20);
  });
  // The name has gone from the Save to field to the image's own field and back, since command 21
  // returns to the Items layout.
  EXPECT_EQ(session.text(s.saveToEdit), "all.bmp");
  session.run([] { ImgconvSession::menuCommand(41); });
  EXPECT_EQ(session.text(s.extras[0].control), "all.bmp");
}

} // namespace
} // namespace imgconv::test
