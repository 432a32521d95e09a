// A 60-row, 120-column source window: a full repaint and a one-row scroll
// through DrawTextA/FillRect, against a plain QPainter drawing the same rows
// into a QImage.
#include "win32/gdi.h"
#include "windows.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 60;
constexpr int kColumns = 120;

std::vector<std::string> source_lines() {
  std::vector<std::string> lines;
  for (int i = 0; i < kRows + 1; ++i) {
    std::string line = "       " + std::to_string(1000 + i) + "  MOVE WS-FIELD-" +
                       std::to_string(i) + " TO OUT-RECORD OF OUT-FILE & DISPLAY 'X'";
    // Pads each line with blanks to the full 120 columns, so every row costs the same number of
    // characters to draw.
    line.resize(kColumns, ' ');
    lines.push_back(line);
  }
  return lines;
}

struct Window {
  HWND handle;
  HFONT font;
  int rowHeight;
  int width;
};

// The window and font the benchmarks share, made on the first call and kept from then on. Each
// benchmark calls this before its timed loop, so the making is not measured.
Window &window() {
  static Window w = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "OrxRepaintBench";
    RegisterClassA(&wc);
    Window made{};
    made.font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Courier");
    // The real window's size depends on the font's metrics, and reading those takes a device
    // context; this small window lends one and is destroyed again.
    HWND probe = CreateWindowExA(0, "OrxRepaintBench", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    HDC dc = GetDC(probe);
    SelectObject(dc, made.font);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    ReleaseDC(probe, dc);
    DestroyWindow(probe);
    made.rowHeight = tm.tmHeight;
    made.width = tm.tmAveCharWidth * kColumns;
    made.handle = CreateWindowExA(0, "OrxRepaintBench", "", WS_VISIBLE, 0, 0, made.width,
                                  made.rowHeight * kRows, nullptr, nullptr, nullptr, nullptr);
    return made;
  }();
  return w;
}

// Paints window rows FROM up to but not including TO, showing line FIRST + row in each. The caller
// keeps FIRST + TO within the number of lines, as the index is not checked.
void paint_rows(HDC dc, const std::vector<std::string> &lines, int first, int from, int to) {
  const Window &w = window();
  SelectObject(dc, w.font);
  SetBkMode(dc, OPAQUE);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  for (int row = from; row < to; ++row) {
    RECT r{0, row * w.rowHeight, w.width, (row + 1) * w.rowHeight};
    FillRect(dc, &r, white);
    const std::string &line = lines[static_cast<size_t>(first + row)];
    // The text contains an ampersand, which DT_NOPREFIX draws as a character instead of taking it
    // as an underline mark.
    DrawTextA(dc, line.c_str(), static_cast<int>(line.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
  }
}

void BM_CoreFullRepaint(benchmark::State &state) {
  const auto lines = source_lines();
  Window &w = window();
  for (auto _ : state) {
    HDC dc = GetDC(w.handle);
    paint_rows(dc, lines, 0, 0, kRows);
    ReleaseDC(w.handle, dc);
  }
}
BENCHMARK(BM_CoreFullRepaint);

void BM_CoreOneRowScroll(benchmark::State &state) {
  const auto lines = source_lines();
  Window &w = window();
  int first = 0;
  for (auto _ : state) {
    // Moves the picture up by one row, which leaves only the bottom row to be painted anew.
    ScrollWindow(w.handle, 0, -w.rowHeight, nullptr, nullptr);
    // The scroll marks the uncovered strip as needing a paint; it is drawn directly below, so the
    // mark is dropped and does not pile up over the iterations.
    ValidateRect(w.handle, nullptr);
    first ^= 1;
    HDC dc = GetDC(w.handle);
    paint_rows(dc, lines, first, kRows - 1, kRows);
    ReleaseDC(w.handle, dc);
  }
}
BENCHMARK(BM_CoreOneRowScroll);

void BM_PlainQPainterFullRepaint(benchmark::State &state) {
  const auto lines = source_lines();
  Window &w = window(); // makes the Qt application and the metrics
  QRawFont font(QString("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"), 13.0,
                QFont::PreferNoHinting);
  QImage image(w.width, w.rowHeight * kRows, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::black);
    for (int row = 0; row < kRows; ++row) {
      const QRect r(0, row * w.rowHeight, w.width, w.rowHeight);
      painter.fillRect(r, Qt::white);
      const auto &line = lines[static_cast<size_t>(row)];
      QGlyphRun run;
      run.setRawFont(font);
      const QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
      auto glyphs = font.glyphIndexesForString(text);
      run.setGlyphIndexes(glyphs);
      QList<QPointF> positions = font.advancesForGlyphIndexes(glyphs);
      // Turns advances into positions in place: each entry gives up its advance and takes the sum
      // of those before it. Advances 8, 8, 8 become x positions 0, 8, 16.
      qreal x = 0;
      for (QPointF &p : positions)
        x += std::exchange(p, QPointF(x, 0)).x();
      run.setPositions(positions);
      // The y given here is the text's baseline, not its top, hence the 13 pixels added to the
      // row's upper edge.
      painter.drawGlyphRun(QPointF(0, row * w.rowHeight + 13), run);
    }
  }
}
BENCHMARK(BM_PlainQPainterFullRepaint);

} // namespace

BENCHMARK_MAIN();
