// The source text control on a 70,000-line scripted view: scrolling 1,000
// lines one at a time (the fetches it costs are counted from the fake
// toolkit's log; each fetch brings 50 lines beyond the rows asked for), and
// a full repaint of a 60-row, 120-column page against 60 plain DrawTextA
// rows on the same window.
#include "bindings/engine_tk.hpp"
#include "control/control_object.hpp"
#include "control/session_parts.hpp"
#include "neighbour_fakes.hpp"
#include "tkfake.hpp"
#include "views/source_text_page.hpp"

#include <benchmark/benchmark.h>
#include <iframe.hpp>
#include <win32/gdi.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Times the source text control against scripted engine answers and uses plain GDI text drawing as
// a yardstick. Session writes a numbered text file, opens a fake connection and scripts the
// toolkit to serve that file, while View supplies the fixed font, colours and stop position. Shown
// then puts a page on that view, so a Session has to be declared before its Shown and outlive it.
// Fetches are counted by scanning the fake toolkit's process-wide call log, which each new Session
// resets.
constexpr int kLines = 70000;

class View : public SourceTextOwner {
public:
  uint16_t partId() const override { return 12; }
  uint16_t viewNumber() const override { return 1; }
  IFont sourceFont() const override { return IFont("Courier", 10); }
  ProgramViewSettings::ColorPair colourPair(int element) const override {
    // The cast keeps the low eight bits: element 8 gives 240, element 9 gives 270 - 256 = 14.
    return {IColor(0, 0, 0), IColor(uint8_t(element * 30), 255, 255)};
  }
  bool stopLocation(ThreadViewLocation &where, uint16_t &part) const override {
    where = {0, 12, 1};
    // Same number as partId(), so the stop lies in the part on display.
    part = 12;
    return true;
  }
  bool isThreadFrozen() const override { return false; }
  int breakpointState(const ViewLineLocation &) const override { return 0; }
};

// 60 rows of 120 columns: a font of 10 points is about 16 pixels high.
constexpr long kPageWidth = 120 * 8 + 80, kPageHeight = 60 * 16 + 20;

struct Session {
  Session() {
    tkfake::reset();
    control = std::make_unique<fakes::RecordingControl>(1, argv, fakes::parts());
    openEngineConnection(*control->engineBinding(), control->handle(), control->connection);
    control->startingUp = 0;
    const std::string file =
        (std::filesystem::temp_directory_path() / "sui_source_text_bench.txt").string();
    {
      // The inner scope closes the stream, so the whole file is on disk before the script below
      // names it.
      std::ofstream out(file);
      for (int i = 1; i <= kLines; ++i) {
        char prefix[16];
        // Pads to six characters, the prefix length the script answers; 70000 needs only five
        // digits.
        std::snprintf(prefix, sizeof prefix, "%6d", i);
        out << prefix << " MOVE FIELD-" << i << " TO TOTAL-" << i
            << " ................................................................................"
               "........\n";
      }
    }
    tkfake::loadScript("conduit " + file +
                       " 128\nanswer dbs_view_is_verified 0 1\n"
                       "answer dbs_view_get_no_lines 0 " +
                       std::to_string(kLines) +
                       "\nanswer dbs_view_get_lrecl 0 140\nanswer dbs_view_get_preflen 0 6\n"
                       "answer dbs_view_close_conduit 0\n");
  }
  // Runs before the members are destroyed, so the control goes down with its connection already
  // marked closed.
  ~Session() { control->connectionClosed = 1; }
  static size_t fetches() {
    size_t n = 0;
    for (const std::string &call : tkfake::calls())
      n += call.rfind("dba_view_get_text(", 0) == 0 ? 1 : 0;
    return n;
  }
  // Declared ahead of control, which receives argv in the constructor body and is destroyed before
  // these arrays.
  char program[6] = "dbgui";
  char *argv[2] = {program, nullptr};
  std::unique_ptr<fakes::RecordingControl> control;
  View view;
};

// A page of SIZE in a frame of its own, shown.
struct Shown {
  Shown(Session &session, const ISize &size)
      : frame(ISize(size.width() + 40, size.height() + 60)),
        page(std::make_unique<SourceTextPage>(session.view, &frame, size, 0, 1)) {
    frame.show();
    page->show();
  }
  // Must stay ahead of page: it is built first, since page takes its address, and destroyed last.
  IFrameWindow frame;
  std::unique_ptr<SourceTextPage> page;
};

void ScrollThousandLines(benchmark::State &state) {
  Session session;
  Shown shown(session, ISize(980, 900));
  SourceTextPage &page = *shown.page;
  size_t fetches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    page.control().moveCursorTo(1, false, true);
    const size_t before = Session::fetches();
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i)
      page.lineDown();
    state.PauseTiming();
    // Overwritten on each pass, so the counters describe the last one; 20 fetches would report 50
    // lines per fetch.
    fetches = Session::fetches() - before;
    state.ResumeTiming();
  }
  state.counters["fetches"] = static_cast<double>(fetches);
  state.counters["lines_per_fetch"] = fetches != 0 ? 1000.0 / double(fetches) : 0.0;
}
BENCHMARK(ScrollThousandLines)->Unit(benchmark::kMillisecond);

void FullRepaint(benchmark::State &state) {
  Session session;
  Shown shown(session, ISize(kPageWidth, kPageHeight));
  SourceTextPage &page = *shown.page;
  // One untimed repaint keeps first-paint costs out of the loop.
  page.control().repaintText();
  for (auto _ : state) {
    page.control().repaintText();
    page.control().repaintPrefixes();
  }
  state.counters["rows"] = page.control().layout().lastLine - page.control().layout().firstLine + 1;
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMicrosecond);

void PlainDrawTextRows(benchmark::State &state) {
  Session session;
  Shown shown(session, ISize(kPageWidth, kPageHeight));
  SourceTextPage &page = *shown.page;
  const std::string row(120, 'X');
  HWND window = page.control().handle();
  // Getting and releasing the device context is part of the measured time.
  for (auto _ : state) {
    HDC dc = GetDC(window);
    for (int i = 0; i < 60; ++i) {
      // Row 59 spans 944 to 960, inside the page height of 980.
      RECT cell{0, i * 16, kPageWidth, i * 16 + 16};
      DrawTextA(dc, row.c_str(), int(row.size()), &cell, DT_LEFT | DT_NOPREFIX);
    }
    ReleaseDC(window, dc);
  }
}
BENCHMARK(PlainDrawTextRows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
