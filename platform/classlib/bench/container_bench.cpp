// A details-view container of 10,000 and of 100,000 rows: filling under
// refresh off and painting once, a full repaint, and a one-row scroll. Only
// the rows in the viewport are laid out and painted, so the 100,000-row
// paint and scroll stay within twice the 10,000-row ones.
#include "icnrctl.hpp"
#include "iframe.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The frame is declared before the container because members are built in declaration order and
// the container takes the frame's address as both parent and owner.
struct Storage {
  IFrameWindow frame{1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(600, 400)),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  IContainerControl container{10240, &frame, &frame, IRectangle(IPoint(0, 0), IPoint(600, 400))};
  IContainerColumn address{0}, contents{1};

  Storage() {
    address.setHeadingText("Address").setDisplayWidth(100).showVerticalSeparator();
    contents.setHeadingText("Contents").setDisplayWidth(480);
    container.addColumn(&address).addColumn(&contents);
  }
  void fill(long rows) {
    container.setRefreshOff();
    for (long i = 0; i < rows; ++i) {
      auto row = std::make_unique<IContainerObject>();
      // The address is written in decimal: row 0 shows 4198400 and row 1 shows 4198416.
      row->setFieldText(0, std::to_string(0x401000 + 16 * i));
      row->setFieldText(1, "8B 45 08 89 45 FC 8B 4D FC 83 C1 01 89 4D FC EB");
      container.addObject(std::move(row));
    }
    container.setRefreshOff(false);
    // UpdateWindow sends a pending paint at once instead of leaving it to a message loop, so the
    // paint falls inside the measured fill.
    UpdateWindow(container.handle());
  }
};

void BM_FillAndPaint(benchmark::State &state) {
  for (auto _ : state) {
    // Built anew in each iteration so that every fill starts from an empty container; the time
    // therefore includes creating and destroying the windows.
    Storage storage;
    storage.fill(state.range(0));
    benchmark::DoNotOptimize(storage.container.rowsPainted());
  }
}
BENCHMARK(BM_FillAndPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Paint(benchmark::State &state) {
  Storage storage;
  storage.fill(state.range(0));
  // Done before the timed loop: with 10,000 rows it scrolls down by 5,000 row heights.
  storage.container.scrollVertically(storage.container.rowHeight() * (state.range(0) / 2));
  for (auto _ : state) {
    // Marks the whole client area as needing paint; without it UpdateWindow would find nothing to
    // update and the loop would time no painting.
    InvalidateRect(storage.container.handle(), nullptr, TRUE);
    UpdateWindow(storage.container.handle());
  }
  state.counters["rows"] = static_cast<double>(storage.container.rowsPainted());
}
BENCHMARK(BM_Paint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ScrollOneRow(benchmark::State &state) {
  Storage storage;
  storage.fill(state.range(0));
  storage.container.scrollVertically(storage.container.rowHeight() * (state.range(0) / 2));
  long step = storage.container.rowHeight();
  for (auto _ : state) {
    storage.container.scrollVertically(step);
    UpdateWindow(storage.container.handle());
    // Reversing the step makes the view swing between two neighbouring positions, so it stays near
    // the middle however many iterations run.
    step = -step;
  }
}
BENCHMARK(BM_ScrollOneRow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
