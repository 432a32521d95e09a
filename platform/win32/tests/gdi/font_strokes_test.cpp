// Every stroke of the thin characters shows in each font the programs use:
// the text drawn by TextOutA has ink exactly where Qt draws the same
// characters, at the same places, with the font's hinting.
#include "win32/gdi.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <string>
#include <unistd.h>

namespace {

constexpr char kText[] = "_$|',.;:!il10O";

struct FontCase {
  const char *face;
  bool fixed;
  bool bold;
  int height; // the request's em size in pixels, negative
};

// The faces of the stock fonts, frames and menus, and the class library's
// fonts at 8, 9, 10 and 12 points.
constexpr FontCase kFonts[] = {
    {"Courier", true, false, -11}, {"Courier", true, false, -12}, {"Courier", true, false, -13},
    {"Courier", true, false, -16}, {"Courier", true, true, -13},  {"Helv", false, false, -11},
    {"Helv", false, false, -12},   {"Helv", false, false, -13},   {"Helv", false, false, -16},
    {"Helv", false, true, -11},    {"Helv", false, true, -13},
};

QString file_of(const FontCase &c) {
  const char *name = c.fixed ? (c.bold ? "DejaVuSansMono-Bold.ttf" : "DejaVuSansMono.ttf")
                             : (c.bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  return QString("/usr/share/fonts/truetype/dejavu/") + name;
}

// Qt's own drawing of the font: hinted, in whole pixels for the fixed font,
// grey levels without colour fringes for the others.
QFont qt_font(const FontCase &c) {
  const int id = QFontDatabase::addApplicationFont(file_of(c));
  QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
  font.setPixelSize(-c.height);
  font.setWeight(c.bold ? QFont::Bold : QFont::Normal);
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setStyleStrategy(QFont::StyleStrategy(
      QFont::NoFontMerging |
      (c.fixed ? QFont::NoAntialias : QFont::PreferAntialias | QFont::NoSubpixelAntialias)));
  return font;
}

bool ink(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The ink of the cell [LEFT, RIGHT) x [0, HEIGHT) as rows of '#' and '.'.
std::string mask(const QImage &image, int left, int right, int height) {
  std::string rows;
  for (int y = 0; y < height; ++y) {
    for (int x = left; x < right; ++x)
      rows += ink(image, x, y) ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

bool blank(const std::string &cell) { return cell.find('#') == std::string::npos; }

TEST(FontStrokes, EveryThinCharacterHasTheInkQtGivesItWithTheFontsHinting) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "OrxFontStrokesWindow";
  RegisterClassA(&wc);
  for (const FontCase &c : kFonts) {
    const std::string name =
        std::string(c.face) + (c.bold ? " bold " : " ") + std::to_string(-c.height) + " pixels";
    HWND window = CreateWindowExA(0, wc.lpszClassName, "strokes", WS_POPUP | WS_VISIBLE, 0, 0, 240,
                                  30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    RECT all{0, 0, 240, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateFontA(c.height, 0, 0, 0, c.bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, 0, 0, 0, 0,
                             0, c.face);
    SelectObject(dc, font);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    constexpr int left = 4;
    TextOutA(dc, left, 0, kText, sizeof kText - 1);
    TEXTMETRICA metrics;
    ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
    // Where each character starts.
    int starts[sizeof kText];
    for (int i = 0; i < static_cast<int>(sizeof kText); ++i) {
      SIZE size;
      GetTextExtentPoint32A(dc, kText, i, &size);
      starts[i] = left + size.cx;
    }
    ReleaseDC(window, dc);
    const std::string png =
        ::testing::TempDir() + "orx_font_strokes_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(saveWindowImage(window, png.c_str()));
    DestroyWindow(window);
    DeleteObject(font);
    const QImage ours = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    std::remove(png.c_str());
    ASSERT_FALSE(ours.isNull());

    // Qt draws each character at the same pen place and baseline.
    QImage theirs(ours.size(), QImage::Format_RGB32);
    theirs.fill(Qt::white);
    {
      QPainter painter(&theirs);
      painter.setFont(qt_font(c));
      painter.setPen(Qt::black);
      for (int i = 0; kText[i]; ++i)
        painter.drawText(starts[i], metrics.tmAscent, QString(QChar(kText[i])));
    }
    for (int i = 0; kText[i]; ++i) {
      const std::string mine = mask(ours, starts[i], starts[i + 1], metrics.tmHeight);
      EXPECT_FALSE(blank(mine)) << name << ": '" << kText[i] << "' has no ink";
      EXPECT_EQ(mine, mask(theirs, starts[i], starts[i + 1], metrics.tmHeight))
          << name << ": '" << kText[i] << "' drawn here (above) and by Qt";
    }
  }
}

} // namespace
