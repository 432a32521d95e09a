// Painting into window images: WM_PAINT with BeginPaint's rectangle,
// brushes, text and lines, scrolling, fonts and metrics. Pictures are
// compared with reference PNGs through Pillow.
#include "win32/gdi.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// Without ORX_GDI_TEST_DIR the script and the reference pictures are looked for in the current
// directory.
std::string source_dir() {
  const char *dir = std::getenv("ORX_GDI_TEST_DIR");
  return dir ? dir : ".";
}

// The process id keeps test processes that run at the same time from overwriting each other's
// pictures. Within one process the same name gives the same path.
std::string temp_png(const std::string &name) {
  return ::testing::TempDir() + "orx_gdi_" + std::to_string(::getpid()) + "_" + name;
}

// Returns the command's standard output, with "exit N" added when it fails, so an empty string
// means silent success. N is the raw status from pclose: on Linux, a script that ends with code 1
// shows as "exit 256".
std::string run(const std::string &command) {
  std::string out;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return "popen failed";
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe))
    out += buffer;
  const int status = ::pclose(pipe);
  if (status != 0)
    out += "exit " + std::to_string(status);
  return out;
}

std::string compare_script() { return "/usr/bin/python3 " + source_dir() + "/compare_png.py"; }

// Empty when ACTUAL matches REFERENCE (exact but in the glyph BOXES).
std::string compare(const std::string &actual, const std::string &reference,
                    const std::vector<RECT> &boxes = {}) {
  // A box becomes one argument without spaces, such as "4,22,120,40", in the order left, top,
  // right, bottom.
  std::string command = compare_script() + " compare " + actual + " " + reference;
  for (const RECT &b : boxes)
    command += " " + std::to_string(b.left) + "," + std::to_string(b.top) + "," +
               std::to_string(b.right) + "," + std::to_string(b.bottom);
  return run(command);
}

// The script's newline stays on the result, so the expected strings in these tests end in "\n".
std::string gdiPaintPixel(const std::string &png, int x, int y) {
  return run(compare_script() + " pixel " + png + " " + std::to_string(x) + " " +
             std::to_string(y));
}

// Compares with the reference NAME in the tests' folder, or writes it when
// ORX_GDI_REGENERATE is set.
void check_reference(const std::string &actual, const std::string &name,
                     const std::vector<RECT> &boxes) {
  const std::string reference = source_dir() + "/" + name;
  // In this mode the picture just drawn becomes the reference and no comparison takes place, so
  // the test says nothing about the drawing itself.
  if (std::getenv("ORX_GDI_REGENERATE")) {
    ASSERT_EQ(run("cp " + actual + " " + reference), "");
    return;
  }
  EXPECT_EQ(compare(actual, reference, boxes), "");
}

// What paint_procedure draws on WM_PAINT; when empty, the window is validated but not drawn on.
// Tests store lambdas that capture their locals by reference, so they reset it to nullptr before
// those locals go away.
thread_local std::function<void(HWND, const PAINTSTRUCT &)> painter;
// The rcPaint of each WM_PAINT that paint_procedure handles, in order. It grows across windows and
// tests, so clear it just before the paint to be checked.
thread_local std::vector<RECT> paintRects;

// BeginPaint and EndPaint run even without a painter, because they validate the update region. If
// they were skipped, WM_PAINT would stay pending and paint_all would never finish.
LRESULT CALLBACK paint_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    EXPECT_NE(dc, nullptr);
    paintRects.push_back(ps.rcPaint);
    if (painter)
      painter(window, ps);
    EndPaint(window, &ps);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// The class is registered once per process and has no background brush, so erasing leaves the
// pixels as they are. The caller destroys the window.
HWND make_paint_window(int width, int height) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = paint_procedure;
    wc.lpszClassName = "OrxPaintTestWindow";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  HWND window = CreateWindowExA(0, "OrxPaintTestWindow", "paint", WS_OVERLAPPED | WS_VISIBLE, 0, 0,
                                width, height, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  return window;
}

// Dispatches every pending WM_PAINT; answers how many.
int paint_all() {
  MSG m;
  int count = 0;
  // The filter lets through WM_PAINT alone and leaves other messages queued. Removing a WM_PAINT
  // does not clear the update region; the loop ends because the window procedure validates it.
  while (PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
    DispatchMessageA(&m);
    ++count;
  }
  return count;
}

// The negative height asks for an em size of 13 pixels, not a cell height. The caller deletes the
// font.
HFONT courier() { return CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Courier"); }

TEST(Paint, RowsOfColoursTextAndLines) {
  HWND window = make_paint_window(200, 60);
  // The paint pending from the window's creation is used up here, while no painter is set, so the
  // count below covers just the invalidations made by this test.
  paint_all();
  HFONT font = courier();
  RECT glyphs[2];
  painter = [&](HWND, const PAINTSTRUCT &ps) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT all{0, 0, 200, 60};
    FillRect(ps.hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT top{0, 0, 100, 10};
    FillRect(ps.hdc, &top, red);
    RECT second{0, 10, 200, 20};
    FillRect(ps.hdc, &second, blue);
    HGDIOBJ old = SelectObject(ps.hdc, font);
    EXPECT_NE(old, nullptr);
    // These setters answer the previous value, so the three checks also pin a new context's
    // defaults: black text, white background, opaque mode.
    EXPECT_EQ(SetTextColor(ps.hdc, RGB(0, 0, 0)), 0u);
    EXPECT_EQ(SetBkColor(ps.hdc, RGB(255, 255, 0)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(ps.hdc, OPAQUE), OPAQUE);
    RECT text{4, 22, 120, 40};
    DrawTextA(ps.hdc, "A&B x", -1, &text, DT_SINGLELINE | DT_NOPREFIX);
    // DrawTextA leaves the rectangle as it was without DT_CALCRECT, so this box spans the whole
    // text area and not just the glyphs.
    glyphs[0] = text;
    TextOutA(ps.hdc, 130, 22, "Go", 2);
    SIZE go;
    GetTextExtentPoint32A(ps.hdc, "Go", 2, &go);
    glyphs[1] = RECT{130, 22, 130 + go.cx, 22 + go.cy};
    MoveToEx(ps.hdc, 0, 50, nullptr);
    LineTo(ps.hdc, 150, 50); // the end point stays white
    // The diagonal goes from 160, 45 towards 170, 55 and leaves out its end point as well: 169, 54
    // is the last black pixel.
    MoveToEx(ps.hdc, 160, 45, nullptr);
    LineTo(ps.hdc, 170, 55);
    // Putting the old font back deselects the test's font, so it can be deleted later. The brushes
    // were never selected, just passed to FillRect.
    EXPECT_EQ(SelectObject(ps.hdc, old), font);
    DeleteObject(red);
    DeleteObject(blue);
  };
  paintRects.clear();
  RECT part{10, 5, 30, 15};
  ASSERT_TRUE(InvalidateRect(window, &part, TRUE));
  // The small rectangle and the whole client area merge into one update region, so a single
  // WM_PAINT arrives with the full 200 by 60.
  ASSERT_TRUE(InvalidateRect(window, nullptr, TRUE));
  EXPECT_EQ(paint_all(), 1);
  ASSERT_EQ(paintRects.size(), 1u);
  EXPECT_EQ(paintRects[0].right, 200);
  EXPECT_EQ(paintRects[0].bottom, 60);
  const std::string png = temp_png("p.png");
  ASSERT_TRUE(saveWindowImage(window, png.c_str()));
  // The right edge of a FillRect is outside it.
  EXPECT_EQ(gdiPaintPixel(png, 100, 5), "255 255 255\n");
  EXPECT_EQ(gdiPaintPixel(png, 99, 5), "255 0 0\n");
  EXPECT_EQ(gdiPaintPixel(png, 5, 20), "255 255 255\n");
  EXPECT_EQ(gdiPaintPixel(png, 5, 19), "0 0 255\n");
  EXPECT_EQ(gdiPaintPixel(png, 149, 50), "0 0 0\n");
  EXPECT_EQ(gdiPaintPixel(png, 150, 50), "255 255 255\n");
  EXPECT_EQ(gdiPaintPixel(png, 169, 54), "0 0 0\n");
  EXPECT_EQ(gdiPaintPixel(png, 170, 55), "255 255 255\n");
  // The opaque background of the text is yellow, also right of the "x".
  EXPECT_EQ(gdiPaintPixel(png, 4, 22), "255 255 0\n");
  check_reference(png, "paint_rows.png", {glyphs[0], glyphs[1]});
  painter = nullptr;
  DeleteObject(font);
  DestroyWindow(window);
  std::remove(png.c_str());
}

// The fixed font draws without anti-aliasing: its text holds only the ink
// and the background; the proportional font's edges are blended. The same
// drawing gives the same image again.
TEST(Paint, TheFixedFontDrawsWithoutAntiAliasingAndTheSameEachTime) {
  struct Case {
    const char *face;
    bool blended;
  };
  for (const Case &c : {Case{"Courier", false}, Case{"Helv", true}}) {
    std::string first;
    // The first round keeps its picture under another name and the second is compared with it.
    // Window, font and brush are made anew each time, so nothing selected earlier can carry over.
    for (int round = 0; round < 2; ++round) {
      HWND window = make_paint_window(120, 20);
      paint_all();
      HDC dc = GetDC(window);
      RECT all{0, 0, 120, 20};
      HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
      FillRect(dc, &all, white);
      HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, c.face);
      SelectObject(dc, font);
      SetTextColor(dc, RGB(0, 0, 128));
      SetBkMode(dc, TRANSPARENT);
      TextOutA(dc, 2, 2, "Agile 0x1F;", 11);
      ReleaseDC(window, dc);
      const std::string png = temp_png(std::string("mono_") + c.face + ".png");
      ASSERT_TRUE(saveWindowImage(window, png.c_str()));
      DestroyWindow(window);
      DeleteObject(font);
      DeleteObject(white);
      // Counts the distinct colours in the picture. Ink and background alone make 2; blended edges
      // add more, so a count above 2 means anti-aliasing.
      const std::string colours =
          run("/usr/bin/python3 -c \"from PIL import Image; import sys; "
              "print(len(set(Image.open(sys.argv[1]).convert('RGB').getdata())))\" " +
              png);
      EXPECT_EQ(std::stoi(colours) > 2, c.blended) << c.face << ": " << colours;
      if (round == 1) {
        EXPECT_EQ(compare(png, first), "") << c.face;
        continue;
      }
      // Both rounds use the same temporary name, so without the rename the second picture would
      // overwrite the first and be compared with itself.
      first = png + ".first.png";
      std::rename(png.c_str(), first.c_str());
    }
  }
}

TEST(Paint, DrawTextPrefixesAndClipping) {
  HWND window = make_paint_window(100, 20);
  paint_all();
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  HFONT font = courier();
  SelectObject(dc, font);
  SIZE one;
  // Courier has a fixed pitch, so the widths below can be given as multiples of the width of "0".
  GetTextExtentPoint32A(dc, "0", 1, &one);
  struct Case {
    const char *text;
    UINT format;
    LONG width; // in characters, from DT_CALCRECT
  };
  // A single & marks the mnemonic and takes no room, while && shows as one &: "a&&b" measures 3
  // characters. With DT_NOPREFIX each & counts as it stands, which gives 4.
  const Case cases[] = {
      {"&Open", DT_SINGLELINE, 4},
      {"&Open", DT_SINGLELINE | DT_NOPREFIX, 5},
      {"a&&b", DT_SINGLELINE, 3},
      {"a&&b", DT_SINGLELINE | DT_NOPREFIX, 4},
  };
  for (const auto &c : cases) {
    // DT_CALCRECT draws nothing; it grows the empty rectangle to fit the text, and the call
    // answers the height of the line.
    RECT r{0, 0, 0, 0};
    EXPECT_EQ(DrawTextA(dc, c.text, -1, &r, c.format | DT_CALCRECT), one.cy);
    EXPECT_EQ(r.right, c.width * one.cx) << c.text << " " << c.format;
  }
  // Drawn text stays inside its rectangle.
  SetBkColor(dc, RGB(0, 255, 0));
  // The box is 10 by 10, while the text is eight characters of 8 by 17 pixels, so it overflows to
  // the right and below. The pixels just past both edges, at x = 20 and at y = 12, have to stay
  // white.
  RECT box{10, 2, 20, 12};
  DrawTextA(dc, "WWWWWWWW", -1, &box, DT_SINGLELINE | DT_NOPREFIX);
  ReleaseDC(window, dc);
  const std::string png = temp_png("clip.png");
  ASSERT_TRUE(saveWindowImage(window, png.c_str()));
  EXPECT_EQ(gdiPaintPixel(png, 10, 2), "0 255 0\n");
  EXPECT_EQ(gdiPaintPixel(png, 20, 2), "255 255 255\n");
  EXPECT_EQ(gdiPaintPixel(png, 10, 12), "255 255 255\n");
  DeleteObject(font);
  DestroyWindow(window);
  std::remove(png.c_str());
}

// Rows of 15 pixels, each with its number, from row TOP on.
void paint_rows(HWND, const PAINTSTRUCT &ps, int top, HFONT font) {
  // The context does not own the font; it belongs to the test, which deletes it after its windows
  // are gone.
  SelectObject(ps.hdc, font);
  SetBkMode(ps.hdc, OPAQUE);
  for (int row = 0; row < 4; ++row) {
    const int n = top + row;
    HBRUSH brush = CreateSolidBrush(RGB(40 * n % 256, 255 - 30 * n % 256, 100));
    RECT r{0, row * 15, 200, row * 15 + 15};
    FillRect(ps.hdc, &r, brush);
    DeleteObject(brush);
    SetBkColor(ps.hdc, RGB(40 * n % 256, 255 - 30 * n % 256, 100));
    const std::string text = "line " + std::to_string(n);
    TextOutA(ps.hdc, 2, row * 15 + 1, text.c_str(), static_cast<int>(text.size()));
  }
}

TEST(Paint, ScrollMovesTheImageAndRepaintsTheUncoveredRow) {
  HFONT font = courier();
  // The painter holds a reference to this, so changing it alters what the next WM_PAINT draws
  // without setting the painter again.
  int top = 0;
  painter = [&](HWND window, const PAINTSTRUCT &ps) { paint_rows(window, ps, top, font); };
  HWND scrolled = make_paint_window(200, 60);
  paint_all();
  top = 1;
  ASSERT_TRUE(ScrollWindow(scrolled, 0, -15, nullptr, nullptr));
  RECT update;
  ASSERT_TRUE(GetUpdateRect(scrolled, &update, FALSE));
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.top, 45);
  EXPECT_EQ(update.right, 200);
  EXPECT_EQ(update.bottom, 60);
  paintRects.clear();
  EXPECT_EQ(paint_all(), 1);
  ASSERT_EQ(paintRects.size(), 1u);
  // The painter goes through all four rows again, but drawing is clipped to the update rectangle,
  // so the upper rows still hold the scrolled pixels.
  EXPECT_EQ(paintRects[0].top, 45);
  const std::string after = temp_png("scrolled.png");
  ASSERT_TRUE(saveWindowImage(scrolled, after.c_str()));

  HWND fresh = make_paint_window(200, 60);
  paint_all();
  const std::string full = temp_png("full.png");
  ASSERT_TRUE(saveWindowImage(fresh, full.c_str()));
  EXPECT_EQ(compare(after, full), ""); // exact, glyphs too
  painter = nullptr;
  DestroyWindow(scrolled);
  DestroyWindow(fresh);
  DeleteObject(font);
  std::remove(after.c_str());
  std::remove(full.c_str());
}

// Cells of 5 pixels, each of its own colour; SOURCE gives the cell whose
// colour a cell shows.
void paint_cells(const PAINTSTRUCT &ps, const std::function<POINT(POINT)> &source) {
  // 12 by 8 cells of 5 pixels fill the 60 by 40 windows of the scroll test. Red follows the column
  // and green the row, so no two cells share a colour.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const POINT from = source(POINT{x, y});
      HBRUSH brush =
          CreateSolidBrush(RGB(from.x * 20, from.y * 30, (from.x * 7 + from.y * 13) % 256));
      RECT r{x * 5, y * 5, x * 5 + 5, y * 5 + 5};
      FillRect(ps.hdc, &r, brush);
      DeleteObject(brush);
    }
}

// A scroll moves the pixels that stay inside its rectangle and leaves the
// rest, the uncovered strips included, as they were: compared exactly with
// the cells painted where the scroll puts them.
TEST(Paint, ScrollMovesWhatStaysInsideItsRectangleInEachDirection) {
  struct Case {
    int dx, dy;
    bool whole; // the client area, else cells 2-9 by 1-6
  };
  // The distances are multiples of 5, so moved pixels land on whole cells and paint_cells can draw
  // the expected picture. The last case moves by 45 in an area 30 high, so nothing stays inside
  // and the picture must not change.
  for (const Case c :
       {Case{0, -10, true}, Case{0, 10, true}, Case{10, 0, false}, Case{-10, 0, false},
        Case{5, -5, false}, Case{-15, 10, false}, Case{0, 45, false}}) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + (c.whole ? " whole" : ""));
    // Right and bottom are exclusive. The smaller area is 10, 5, 50, 35 in pixels.
    const RECT cells = c.whole ? RECT{0, 0, 12, 8} : RECT{2, 1, 10, 7};
    auto inside = [&](POINT p) {
      return p.x >= cells.left && p.x < cells.right && p.y >= cells.top && p.y < cells.bottom;
    };
    painter = [](HWND, const PAINTSTRUCT &ps) { paint_cells(ps, [](POINT p) { return p; }); };
    HWND scrolled = make_paint_window(60, 40);
    paint_all();
    const RECT area{cells.left * 5, cells.top * 5, cells.right * 5, cells.bottom * 5};
    ASSERT_TRUE(ScrollWindow(scrolled, c.dx, c.dy, c.whole ? nullptr : &area, nullptr));
    // Drops the update region the scroll made, so the uncovered strips are not repainted and keep
    // the pixels that the scroll left there.
    ValidateRect(scrolled, nullptr);
    const std::string after = temp_png("scrolled-cells.png");
    ASSERT_TRUE(saveWindowImage(scrolled, after.c_str()));

    painter = [&](HWND, const PAINTSTRUCT &ps) {
      paint_cells(ps, [&](POINT p) {
        // Looks backwards from the cell shown to the cell it came from. With dx = 10, cell 4 shows
        // cell 2; cell 2 would come from cell 0, outside the area, so it keeps its own colour.
        const POINT from{p.x - c.dx / 5, p.y - c.dy / 5};
        return inside(p) && inside(from) ? from : p;
      });
    };
    HWND expected = make_paint_window(60, 40);
    paint_all();
    const std::string wanted = temp_png("expected-cells.png");
    ASSERT_TRUE(saveWindowImage(expected, wanted.c_str()));
    EXPECT_EQ(compare(after, wanted), "");
    painter = nullptr;
    DestroyWindow(scrolled);
    DestroyWindow(expected);
    std::remove(after.c_str());
    std::remove(wanted.c_str());
  }
}

// WM_ERASEBKGND's answer for the erase test's windows: -1 leaves it to
// DefWindowProcA.
thread_local LRESULT eraseAnswer = -1;
// The wparam of each WM_ERASEBKGND, which is the device context to erase in.
thread_local std::vector<WPARAM> eraseContexts;
// Copies of what BeginPaint filled in. Their hdc is no longer usable after EndPaint and serves
// just for comparison.
thread_local std::vector<PAINTSTRUCT> paints;

// Records the erase request before answering it. With eraseAnswer at 0 or more the procedure
// answers without drawing; at -1 DefWindowProcA fills with the class brush.
LRESULT CALLBACK erase_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ERASEBKGND) {
    eraseContexts.push_back(wparam);
    if (eraseAnswer >= 0)
      return eraseAnswer;
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    paints.push_back(ps);
    EndPaint(window, &ps);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

TEST(Paint, BeginPaintErasesWithTheClassBrush) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // A class brush may be a system colour's index plus 1; the added 1 keeps index 0 apart from a
  // null brush.
  const HBRUSH btnface = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  struct Case {
    HBRUSH classBrush;
    LRESULT answer; // of the window procedure, -1: DefWindowProcA
    BOOL erase;     // InvalidateRect's
    const char *inside;
    BOOL fErase;
    size_t erases; // WM_ERASEBKGND sent
  };
  // fErase is TRUE when erasing was asked for but nobody did it: the class has no brush, or the
  // procedure answered 0. An answer of 1 counts as erased although the blue stays. Without the
  // erase flag no message is sent at all.
  const Case cases[] = {
      {red, -1, TRUE, "255 0 0\n", FALSE, 1},         {red, -1, FALSE, "0 0 255\n", FALSE, 0},
      {btnface, -1, TRUE, "192 192 192\n", FALSE, 1}, {nullptr, -1, TRUE, "0 0 255\n", TRUE, 1},
      {red, 1, TRUE, "0 0 255\n", FALSE, 1},          {red, 0, TRUE, "0 0 255\n", TRUE, 1},
  };
  int index = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(index);
    // The brush belongs to the class, so each case registers a class of its own.
    const std::string name = "OrxEraseTest" + std::to_string(index++);
    WNDCLASSA wc{};
    wc.lpfnWndProc = erase_procedure;
    wc.lpszClassName = name.c_str();
    wc.hbrBackground = c.classBrush;
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, name.c_str(), "erase", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 40,
                                  30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HBRBACKGROUND),
              reinterpret_cast<ULONG_PTR>(c.classBrush));
    eraseAnswer = c.answer;
    paint_all();
    HDC dc = GetDC(window);
    RECT all{0, 0, 40, 30};
    // Blue everywhere gives a known picture, so a pixel that is still blue later was not erased.
    // The records are cleared after this, because the window's first paint has already added to
    // them.
    FillRect(dc, &all, blue);
    ReleaseDC(window, dc);
    eraseContexts.clear();
    paints.clear();
    RECT part{10, 10, 20, 20};
    ASSERT_TRUE(InvalidateRect(window, &part, c.erase));
    EXPECT_EQ(paint_all(), 1);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].fErase, c.fErase);
    ASSERT_EQ(eraseContexts.size(), c.erases);
    if (c.erases) {
      // The erase message has to carry the very context that BeginPaint returns.
      EXPECT_EQ(eraseContexts[0], reinterpret_cast<WPARAM>(paints[0].hdc));
    }
    const std::string png = temp_png("erase.png");
    ASSERT_TRUE(saveWindowImage(window, png.c_str()));
    // The invalid area runs from 10 up to but not including 20, so 10, 10 and 19, 19 are its
    // opposite corners, and 20, 20 is the first point past it.
    EXPECT_EQ(gdiPaintPixel(png, 10, 10), c.inside);
    EXPECT_EQ(gdiPaintPixel(png, 19, 19), c.inside);
    // Only the invalid area is erased.
    EXPECT_EQ(gdiPaintPixel(png, 20, 20), "0 0 255\n");
    EXPECT_EQ(gdiPaintPixel(png, 9, 15), "0 0 255\n");
    std::remove(png.c_str());
    DestroyWindow(window);
    // A class cannot be unregistered while a window of it exists, so the window is destroyed
    // first.
    UnregisterClassA(name.c_str(), nullptr);
  }
  eraseAnswer = -1;
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColorBrush(99), nullptr);
  // System colour brushes are shared, so deleting one has to be refused, as with stock objects.
  EXPECT_FALSE(DeleteObject(GetSysColorBrush(COLOR_BTNFACE)));
  DeleteObject(red);
  DeleteObject(blue);
}

// A child shows only within its parent's client area, and a grandchild
// only within both: what lies past them is the parent's own picture.
TEST(Paint, ChildrenShowOnlyInsideTheirParents) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "OrxClipTestWindow";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND top = CreateWindowExA(0, wc.lpszClassName, "clip", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 60, 40,
                             nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, top,
                               nullptr, nullptr, nullptr);
  // The position is relative to the child: 20, 5 there is 30, 15 in the top window. Of its 40 by
  // 40 pixels only x from 30 to 40 and y from 15 to 30 lie within the child.
  HWND grandchild = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 20, 5, 40, 40,
                                    child, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top && child && grandchild);
  paint_all();
  const auto fill = [](HWND window, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    HDC dc = GetDC(window);
    RECT all{};
    GetClientRect(window, &all);
    FillRect(dc, &all, brush);
    ReleaseDC(window, dc);
    DeleteObject(brush);
  };
  fill(top, RGB(0, 0, 255));
  fill(child, RGB(255, 0, 0));
  fill(grandchild, RGB(0, 255, 0));
  const std::string png = temp_png("clip.png");
  ASSERT_TRUE(saveWindowImage(top, png.c_str()));
  const struct {
    int x, y;
    const char *seen;
  } points[] = {
      {15, 15, "255 0 0\n"}, // the child
      {35, 20, "0 255 0\n"}, // the grandchild, inside the child
      {45, 20, "0 0 255\n"}, // the grandchild's place right of the child
      {35, 35, "0 0 255\n"}, // and below it
      {5, 5, "0 0 255\n"},
  };
  for (const auto &p : points)
    EXPECT_EQ(gdiPaintPixel(png, p.x, p.y), p.seen) << p.x << "," << p.y;
  std::remove(png.c_str());
  // Destroying the top window destroys its child and grandchild too, which leaves the class free
  // to be unregistered.
  DestroyWindow(top);
  UnregisterClassA(wc.lpszClassName, nullptr);
}

TEST(Paint, ObjectsSelectionAndDeletion) {
  HWND window = make_paint_window(10, 10);
  HDC dc = GetDC(window);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ first = SelectObject(dc, brush);
  // A new context starts with the stock white brush, and SelectObject answers the object it
  // replaces.
  EXPECT_EQ(first, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, first), brush);
  EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
  // The brush was swapped out again above, so it can be deleted. After that its handle is dead: a
  // second deletion and a new selection both fail.
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ(SelectObject(dc, brush), nullptr);
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(ReleaseDC(window, dc), 0);
  DestroyWindow(window);
}

TEST(Fonts, FacesPitchAndMetrics) {
  HWND window = make_paint_window(10, 10);
  HDC dc = GetDC(window);
  struct Case {
    const char *face;
    DWORD pitch;
    const char *reported;
    bool fixed;
  };
  // Known faces report the name that was asked for. An unknown face falls back by the requested
  // pitch: to DejaVu Sans Mono for FIXED_PITCH, otherwise to DejaVu Sans.
  const Case cases[] = {
      {"Courier", 0, "Courier", true},
      {"Courier New", 0, "Courier New", true},
      {"Helv", 0, "Helv", false},
      {"No Such Face", 0, "DejaVu Sans", false},
      {"No Such Face", FIXED_PITCH, "DejaVu Sans Mono", true},
  };
  for (const auto &c : cases) {
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, c.pitch, c.face);
    SelectObject(dc, font);
    char face[64];
    GetTextFaceA(dc, sizeof face, face);
    EXPECT_STREQ(face, c.reported);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    // The flag is set for fonts that are NOT of fixed pitch.
    EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, c.fixed) << c.face;
    SIZE zero, twenty;
    GetTextExtentPoint32A(dc, "0", 1, &zero);
    GetTextExtentPoint32A(dc, "00000000000000000000", 20, &twenty);
    // Twenty digits have to be exactly twenty times as wide as one, so no fractions of a pixel
    // build up along a text.
    EXPECT_EQ(twenty.cx, 20 * zero.cx);
    EXPECT_EQ(twenty.cy, tm.tmHeight);
    // For a fixed font the average width is the width of a digit; for a proportional one the two
    // have to differ.
    EXPECT_EQ(twenty.cx == 20 * tm.tmAveCharWidth, c.fixed) << c.face;
    // Selecting a stock font releases the case's font, so it is not deleted while the context uses
    // it.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  // Courier at 10 points (13 pixels at 96 dpi): the same numbers everywhere.
  HFONT font = courier();
  SelectObject(dc, font);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmAveCharWidth, 8);
  EXPECT_EQ(tm.tmHeight, 17);
  ReleaseDC(window, dc);
  DeleteObject(font);
  DestroyWindow(window);
}

TEST(Fonts, GetObjectAnswersTheLogicalFontOfStockAndMadeFonts) {
  LOGFONTA stock{};
  ASSERT_EQ(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock),
            static_cast<int>(sizeof stock));
  EXPECT_STREQ(stock.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(stock.lfHeight, -11);
  HFONT made = CreateFontA(-20, 0, 0, 0, FW_BOLD, 1, 0, 0, 0, 0, 0, 0, 0, "Courier");
  ASSERT_NE(made, nullptr);
  LOGFONTA back{};
  // A buffer one byte short gets 0 rather than a partial copy, while a null buffer asks for the
  // size needed.
  EXPECT_EQ(GetObjectA(made, sizeof back - 1, &back), 0);
  EXPECT_EQ(GetObjectA(made, 0, nullptr), static_cast<int>(sizeof back));
  ASSERT_EQ(GetObjectA(made, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_STREQ(back.lfFaceName, "Courier");
  EXPECT_EQ(back.lfHeight, -20);
  EXPECT_EQ(back.lfWeight, FW_BOLD);
  EXPECT_EQ(back.lfItalic, 1);
  DeleteObject(made);
}

TEST(Bitmaps, LoadedFromResourcesBySize) {
  const std::string path = std::string(std::getenv("ORX_BIN_DIR")) + "/W32ResLib";
  HINSTANCE library = LoadLibraryA(path.c_str());
  ASSERT_NE(library, nullptr);
  HBITMAP bitmap = LoadBitmapA(library, MAKEINTRESOURCEA(5));
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm;
  ASSERT_EQ(GetObjectA(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_TRUE(DeleteObject(bitmap));
  // Clears the old error, so the code read below can come only from the failed load.
  SetLastError(0);
  EXPECT_EQ(LoadBitmapA(library, MAKEINTRESOURCEA(6)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(Bitmaps, DrawnAtTheirPointClippedToThePaintArea) {
  const std::string path = std::string(std::getenv("ORX_BIN_DIR")) + "/W32ResLib";
  HINSTANCE library = LoadLibraryA(path.c_str());
  ASSERT_NE(library, nullptr);
  // 3 by 2, red but for a blue pixel at 1, 1.
  HBITMAP bitmap = LoadBitmapA(library, MAKEINTRESOURCEA(5));
  ASSERT_NE(bitmap, nullptr);
  HWND window = make_paint_window(20, 10);
  paint_all();
  // Only the left half is painted: the second bitmap, across x = 10, loses
  // its right part.
  painter = [&](HWND, const PAINTSTRUCT &ps) {
    // The first bitmap covers x from 2 to 4 and y from 3 to 4, wholly inside the paint area. The
    // second would cover x from 9 to 11 and shows just its first column.
    EXPECT_TRUE(OrxDrawBitmap(ps.hdc, 2, 3, bitmap));
    EXPECT_TRUE(OrxDrawBitmap(ps.hdc, 9, 3, bitmap));
  };
  RECT left{0, 0, 10, 10};
  InvalidateRect(window, &left, FALSE);
  paint_all();
  painter = nullptr;
  const std::string png = temp_png("bitmap.png");
  ASSERT_TRUE(saveWindowImage(window, png.c_str()));
  // 3, 4 is the blue pixel of the first bitmap: 2 + 1 and 3 + 1. The second one's blue pixel would
  // fall on 10, 4, which is past the paint area and stays white.
  struct Case {
    int x, y;
    const char *rgb;
  } cases[] = {{2, 3, "255 0 0\n"},      {3, 4, "0 0 255\n"},     {4, 4, "255 0 0\n"},
               {5, 3, "255 255 255\n"},  {2, 5, "255 255 255\n"}, {9, 3, "255 0 0\n"},
               {10, 3, "255 255 255\n"}, {10, 4, "255 255 255\n"}};
  for (const Case &c : cases)
    EXPECT_EQ(gdiPaintPixel(png, c.x, c.y), c.rgb) << c.x << "," << c.y;
  // Not a bitmap, or no context: nothing drawn.
  HDC dc = GetDC(window);
  SetLastError(0);
  EXPECT_FALSE(OrxDrawBitmap(dc, 0, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The cast gets a brush past the compiler, so the kind of object has to be checked when the call
  // is made.
  EXPECT_FALSE(OrxDrawBitmap(dc, 0, 0, static_cast<HBITMAP>(GetStockObject(WHITE_BRUSH))));
  EXPECT_FALSE(OrxDrawBitmap(nullptr, 0, 0, bitmap));
  ReleaseDC(window, dc);
  DeleteObject(bitmap);
  DestroyWindow(window);
  std::remove(png.c_str());
}

} // namespace
