// The main window as drawn: images composed over white, frames, border,
// background and text background, judged by Pillow on the window's PNG.
#include "imgconv_session.h"

#include <sstream>

namespace imgconv::test {
namespace {

// Where the client lies in the window's image (the title bar, border and
// menu bar round it).
LayoutRect clientInImage(HWND window) {
  // The window's rectangle is in screen coordinates but the client's starts at 0, 0, so the
  // client's origin is converted to the screen first and the window's corner taken off.
  // `client.right` and `client.bottom` are then simply width and height.
  RECT whole{}, client{};
  POINT origin{0, 0};
  GetWindowRect(window, &whole);
  GetClientRect(window, &client);
  ClientToScreen(window, &origin);
  const int left = origin.x - whole.left, top = origin.y - whole.top;
  return LayoutRect{left, top, left + client.right, top + client.bottom};
}

// Collects checks as tab-separated lines in client coordinates, the kind first, and hands them to
// the Python script in one go. Adding a check compares nothing yet; only `judge` does, so the
// window must still show the state in which the coordinates were read.
class Checks {
public:
  void icon(const fs::path &source, const ImageRecord &r, const ImageExtras &e) {
    out_ << "icon\t" << source.string() << "\t" << r.width << "\t" << r.height << "\t"
         << e.imageRect.left << "\t" << e.imageRect.top << "\n";
  }
  void bitmap(const fs::path &source, const ImageExtras &e) {
    out_ << "bitmap\t" << source.string() << "\t" << e.imageRect.left << "\t" << e.imageRect.top
         << "\n";
  }
  void point(int x, int y, COLORREF c) {
    // `GetRValue` and its companions return a byte, which a stream would write as a character; the
    // casts make it a number.
    out_ << "point\t" << x << "\t" << y << "\t" << int(GetRValue(c)) << "\t" << int(GetGValue(c))
         << "\t" << int(GetBValue(c)) << "\n";
  }
  // `kind` is the line's first field. "none" is passed where the colour must be gone from the
  // rectangle.
  void any(const LayoutRect &r, COLORREF c, const char *kind = "any") {
    out_ << kind << "\t" << r.left << "\t" << r.top << "\t" << r.right << "\t" << r.bottom << "\t"
         << int(GetRValue(c)) << "\t" << int(GetGValue(c)) << "\t" << int(GetBValue(c)) << "\n";
  }
  // The frame lines of a record and the window's border and background.
  void frames(const ConvertWindowState &s) {
    const COLORREF grey = RGB(128, 128, 128), white = RGB(255, 255, 255), black = RGB(0, 0, 0),
                   light = RGB(201, 201, 201);
    for (int i = 0; i < s.imageCount; ++i) {
      const LayoutRect &r = s.extras[static_cast<size_t>(i)].imageRect;
      // Each line is sampled at the middle of its side, away from the corners where lines of
      // different colours meet. For an image from 100 to 132 the left side is tested at x 99 for
      // grey and 98 for black, and the right at 133 for white and 134 for light grey.
      const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
      point(r.left - 1, midY, grey);
      point(midX, r.bottom + 1, grey);
      point(r.right + 1, midY, white);
      point(midX, r.top - 1, white);
      point(r.left - 2, midY, black);
      point(midX, r.bottom + 2, black);
      point(r.right + 2, midY, light);
      point(midX, r.top - 2, light);
    }
    // The window's own border is one pixel at the client's edge, grey on the left and top, white
    // on the right and bottom. The last pixel is at width - 1, since the client's width itself
    // lies outside.
    point(0, s.clientHeight / 2, grey);
    point(s.clientWidth / 2, 0, grey);
    point(s.clientWidth - 1, s.clientHeight / 2, white);
    point(s.clientWidth / 2, s.clientHeight - 1, white);
    point(s.clientWidth - 20, s.clientHeight - 20, RGB(192, 192, 192));
    any(s.saveToRect, light);
  }

  // Saves the window's image and runs the judge over it.
  std::string judge(HWND window, const std::string &name) {
    // The name makes both temporary files, so each call within a test gets its own name.
    const fs::path png = tempDir() / (name + ".png"), list = tempDir() / (name + ".txt");
    if (!saveWindowImage(window, png.c_str()))
      return "saveWindowImage failed";
    // The checks are in client coordinates.
    const LayoutRect client = clientInImage(window);
    // The stream is a temporary, closed at the end of this statement, so the list is completely
    // written before the script opens it.
    std::ofstream(list) << "client\t" << client.left << "\t" << client.top << "\t" << client.right
                        << "\t" << client.bottom << "\n"
                        << out_.str();
    // Empties the list for the next round. A `Checks` used again would otherwise repeat the old
    // checks at places the images have left.
    out_.str("");
    int status = -1;
    const std::string out = runCommand("/usr/bin/python3 -W error " +
                                           quoted(sourceDir() / "tests" / "judge_pixels.py") + " " +
                                           quoted(png) + " " + quoted(list) + " 2>&1",
                                       &status);
    // An empty string means success, so that a test comparing with "" prints the script's own
    // messages when it fails.
    return status == 0 ? "" : out;
  }

private:
  std::ostringstream out_;
};

TEST(PixelsTest, IconsOverWhiteFramesBorderAndBackground) {
  const fs::path in = makeInputs();
  ImgconvSession session;
  // This is a reference to the session's state, not a copy, so the same `s` shows the new places
  // after the later menu command.
  ConvertWindowState &s = session.state();
  session.run([&] { MoveWindow(session.main(), 0, 0, 600, 400, TRUE); });
  session.open(in / "three.ico");
  ASSERT_EQ(s.imageCount, 3);
  Checks checks;
  for (int i = 0; i < 3; ++i)
    checks.icon(in / "three.ico", s.images[i], s.extras[static_cast<size_t>(i)]);
  checks.frames(s);
  EXPECT_EQ(checks.judge(session.main(), "icons"), "");
  // The same in the Items layout, with its headings.
  session.run([] { ImgconvSession::menuCommand(41); });
  // The Items layout moves the images and `judge` has emptied the list, so the checks are added
  // again from the new rectangles.
  for (int i = 0; i < 3; ++i)
    checks.icon(in / "three.ico", s.images[i], s.extras[static_cast<size_t>(i)]);
  checks.frames(s);
  EXPECT_EQ(checks.judge(session.main(), "items"), "");
}

// The main window's image against its reference in images/ (written
// instead with ORX_IMGCONV_REGENERATE): exact but in the glyph BOXES.
std::string compareWithReference(HWND window, const std::string &name,
                                 const std::vector<LayoutRect> &boxes) {
  const fs::path png = tempDir() / (name + ".png");
  const fs::path reference = sourceDir() / "tests" / "images" / (name + ".png");
  if (!saveWindowImage(window, png.c_str()))
    return "saveWindowImage failed";
  // With the variable set, the new image becomes the reference and nothing is compared, so the
  // test passes whatever was drawn.
  if (std::getenv("ORX_IMGCONV_REGENERATE") != nullptr) {
    fs::copy_file(png, reference, fs::copy_options::overwrite_existing);
    return "";
  }
  std::string command =
      "/usr/bin/python3 " +
      quoted(sourceDir() / ".." / ".." / "platform/win32/tests/gdi/compare_png.py") + " compare " +
      quoted(png) + " " + quoted(reference);
  // The boxes are in client coordinates; the title's and the menu bar's texts
  // are glyphs too.
  const LayoutRect client = clientInImage(window);
  // The first box covers everything above the client over the whole width. `client.right` already
  // includes the left border, and adding `client.left` again stands for the right one: with
  // 4-pixel borders on a 600-pixel window, 596 + 4 = 600.
  std::vector<LayoutRect> shifted{{0, 0, client.right + client.left, client.top}};
  for (const LayoutRect &b : boxes)
    shifted.push_back(LayoutRect{b.left + client.left, b.top + client.top, b.right + client.left,
                                 b.bottom + client.top});
  for (const LayoutRect &b : shifted)
    command += " " + std::to_string(b.left) + "," + std::to_string(b.top) + "," +
               std::to_string(b.right) + "," + std::to_string(b.bottom);
  int status = -1;
  const std::string out = runCommand(command + " 2>&1", &status);
  // The image is removed only after a match; after a difference it stays, and the message says
  // where.
  if (status == 0)
    fs::remove(png);
  return status == 0 ? "" : out + " (image kept in " + png.string() + ")";
}

TEST(PixelsTest, TheMainWindowWithThreeIconsMatchesItsImage) {
  const fs::path in = makeInputs();
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  session.run([&] { MoveWindow(session.main(), 0, 0, 600, 400, TRUE); });
  session.open(in / "three.ico");
  session.run([] { ImgconvSession::menuCommand(41); });
  ASSERT_EQ(s.imageCount, 3);
  // Glyphs: the headings, the size texts and the save-to field.
  std::vector<LayoutRect> boxes{s.imageHeadingRect, s.sizeHeadingRect, s.saveToRect};
  // These rectangles belong to the present layout, so they are gathered after the switch to Items.
  // Every image adds its size text, because the comparison is exact outside the boxes.
  for (int i = 0; i < s.imageCount; ++i)
    boxes.push_back(s.extras[static_cast<size_t>(i)].sizeTextRect);
  EXPECT_EQ(compareWithReference(session.main(), "main_window_items", boxes), "");
}

TEST(PixelsTest, HeadingsOnlyAtTheFirstRow) {
  const fs::path in = makeInputs();
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  session.open(in / "lib" / "m.ico"); // 8 x 8 and 16 x 16
  session.run([] { ImgconvSession::menuCommand(41); });
  // One row of 2 x textHeight + 10 visible, and room below the headings.
  session.run([&] { ImgconvSession::sizeClient(400, 2 * s.textHeight + 40); });
  ASSERT_EQ(s.scrollPos, 0);
  ASSERT_EQ(s.visibleRows, 1);
  // The upper part of the "Image" heading's text cell, above every row.
  const int cellTop = s.textHeight / 2;
  // A patch of 6 by 3 pixels at the heading's left end, small enough to lie above the first row's
  // frame.
  const LayoutRect upper{s.imageHeadingRect.left, cellTop, s.imageHeadingRect.left + 6,
                         cellTop + 3};
  Checks checks;
  checks.any(upper, RGB(201, 201, 201));
  EXPECT_EQ(checks.judge(session.main(), "headings"), "");
  session.run([] { ImgconvSession::key(VK_END); });
  ASSERT_EQ(s.scrollPos, 1);
  // The outer frame's top line, 2 above the image, has the same light grey as the one searched
  // for. It must lie below the patch, or the "none" check would fail for the wrong reason.
  ASSERT_GT(s.extras[1].imageRect.top - 2, upper.bottom);
  checks.any(upper, RGB(201, 201, 201), "none");
  EXPECT_EQ(checks.judge(session.main(), "scrolled"), "");
}

TEST(PixelsTest, BitmapsAndCursorsAsTheirSources) {
  const fs::path in = makeInputs();
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  session.run([&] { MoveWindow(session.main(), 0, 0, 600, 400, TRUE); });
  session.open(in / "win.bmp");
  Checks checks;
  checks.bitmap(in / "win.bmp", s.extras[0]);
  checks.frames(s);
  EXPECT_EQ(checks.judge(session.main(), "bitmap"), "");
  // Opening a second file replaces record 0 in the same state, so the bitmap had to be judged
  // before this line.
  session.open(in / "pointer.cur");
  checks.icon(in / "pointer.cur", s.images[0], s.extras[0]);
  EXPECT_EQ(checks.judge(session.main(), "cursor"), "");
}

TEST(PixelsTest, MonochromeIconFollowsTheMaskTable) {
  const fs::path in = makeInputs();
  ImgconvSession session;
  ConvertWindowState &s = session.state();
  session.run([&] { MoveWindow(session.main(), 0, 0, 600, 400, TRUE); });
  session.open(in / "masks.ico");
  ASSERT_EQ(s.imageCount, 1);
  const LayoutRect &r = s.extras[0].imageRect;
  Checks checks;
  // Column pairs: AND 1 XOR 1 black, 0/0 black, 1/0 white, 0/1 white.
  const COLORREF expected[] = {RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255)};
  // Dividing by 2 gives the column pair and the remainder by 4 repeats the table: columns 0 and 1
  // take entry 0, 6 and 7 entry 3, and 8 starts again. Over white, AND 1 keeps the background and
  // XOR 1 inverts it, which is why the first pair is black. The rows are the first, a middle one
  // and the last.
  for (int x = 0; x < 16; ++x)
    for (int y : {0, 7, 15})
      checks.point(r.left + x, r.top + y, expected[(x / 2) % 4]);
  EXPECT_EQ(checks.judge(session.main(), "masks"), "");
}

} // namespace
} // namespace imgconv::test
