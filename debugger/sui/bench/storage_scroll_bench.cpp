// A storage view of 20 visible rows scrolled down 10,000 rows line by line
// on the fake toolkit, the engine holding five window heights of lines
// around the address of each range request: the requests and rebuilds it
// takes (reference: one request per held range of five window heights).
// Beside it the rebuild of 100 rows against filling a vector of 100 row
// records.
#include "capability_script.hpp"
#include "control/control_object.hpp"
#include "control/session_parts.hpp"
#include "neighbour_fakes.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"
#include "storage/storage_container.hpp"
#include "tkfake.hpp"

#include <benchmark/benchmark.h>
#include <iframe.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr long kVisibleRows = 20;
constexpr long kScrolledRows = 10000;

// View 9 in style 8 (four 4-byte units a line) whose line 0 is absolute line
// BASE, holding lines FIRST to LAST; the address texts are "A<absolute>".
std::string engineView(long base, long first, long last) {
  std::string script = "answer dbs_storage_query_style 0 8 1 4\n"
                       "answer dbs_storage_query_range 0 " +
                       std::to_string(first) + " " + std::to_string(last) +
                       "\n"
                       "answer dbs_storage_query_enablement 0 0 1\n"
                       "answer dbs_storage_query_base 0 0 0 0 0 0 0\n"
                       "answer dbs_storage_query_changed 0 0 0\n";
  for (long line = first; line <= last; ++line)
    script += "stgline 9 " + std::to_string(line) + " \"A" + std::to_string(base + line) +
              "\" \"\" \"0011223344556677CAFEBABEDEADBEEF\" \"\"\n";
  return script;
}

// A connected control object with storage settings and a frame of exactly
// 20 rows around a storage container.
class Session {
public:
  Session() {
    tkfake::reset();
    control_ = std::make_unique<fakes::RecordingControl>(1, argv_, fakes::parts());
    openEngineConnection(*control_->engineBinding(), control_->handle(), control_->connection);
    control_->startingUp = 0;
    tkfake::loadScript(capabilityWords({{"cms_fct_windows_options", 1u << 28}}) +
                       "answer dbs_get_default_settings 0 0\n"
                       "answer dbs_get_help_filename 0 \"\"\n" +
                       engineView(0, -2 * kVisibleRows, 3 * kVisibleRows));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures_);
    frame_ = std::make_unique<IFrameWindow>(ISize(600, 400));
    container_ = std::make_unique<StorageContainer>(frame_.get(), control_->services(), 9);
    frame_->setClient(container_.get());
    // The stored window height is 20 lines: the engine keeps 40 before
    // line 0 and 60 after it.
    const long c = container_->font().charHeight();
    control_->settingsManager->storageSettings(true).setWindowRect(
        IRectangle(IPoint(0, 0), IPoint(600, kVisibleRows * c)));
    const long wanted = kVisibleRows * container_->rowHeight() + container_->rowHeight() / 2;
    const IRectangle now = frame_->rect();
    const long grow = wanted - container_->viewportHeight();
    frame_->moveSizeTo(
        IRectangle(now.minPoint(), IPoint(now.maxPoint().x(), now.maxPoint().y() + grow)));
    container_->fill("");
  }
  ~Session() {
    frame_->setClient(nullptr);
    container_.reset();
    frame_.reset();
    control_->settingsManager.reset();
    control_->connectionClosed = 1;
    control_.reset();
  }
  StorageContainer &container() { return *container_; }

private:
  char program_[6] = "dbgui";
  char *argv_[2] = {program_, nullptr};
  std::unique_ptr<fakes::RecordingControl> control_;
  std::unique_ptr<IFrameWindow> frame_;
  std::unique_ptr<StorageContainer> container_;
};

long absoluteLine(const StorageLineRecord &row) { return std::stol(row.text(0).substr(1)); }

void ScrollStorageTenThousandRows(benchmark::State &state) {
  Session session;
  tkfake::setRecording(false);
  StorageContainer &cnr = session.container();
  long requests = 0, rebuilds = 0, top = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tkfake::loadScript(engineView(0, -2 * kVisibleRows, 3 * kVisibleRows));
    cnr.applyChange(STGCHG_REBUILD);
    requests = rebuilds = 0;
    std::string asked = cnr.rangePosition().text;
    state.ResumeTiming();
    top = 0;
    // A view that stops moving ends the run (its top shows how far it got).
    for (long still = 0; top < kScrolledRows && still < 2 * kVisibleRows;) {
      cnr.scrollVertically(cnr.rowHeight());
      if (cnr.rangePosition().text != asked) {
        // The engine answers the request: its line 0 is the address asked for.
        asked = cnr.rangePosition().text;
        ++requests;
        const StorageLineRange range = cnr.requestedRange();
        tkfake::loadScript(engineView(std::stol(asked.substr(1)), range.first, range.last));
        cnr.applyChange(STGCHG_REBUILD);
        ++rebuilds;
      }
      const StorageLineRecord *row = cnr.topRow();
      if (row == nullptr)
        break;
      const long now = absoluteLine(*row);
      still = now > top ? 0 : still + 1;
      top = std::max(top, now);
    }
  }
  state.counters["rows_scrolled"] = static_cast<double>(top);
  state.counters["requests"] = static_cast<double>(requests);
  state.counters["rebuilds"] = static_cast<double>(rebuilds);
  state.counters["reference_requests"] =
      static_cast<double>(kScrolledRows) / static_cast<double>(5 * kVisibleRows);
  tkfake::setRecording(true);
}
BENCHMARK(ScrollStorageTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void RebuildHundredStorageRows(benchmark::State &state) {
  Session session;
  tkfake::setRecording(false);
  tkfake::loadScript(engineView(0, -40, 59));
  StorageContainer &cnr = session.container();
  for (auto _ : state)
    cnr.applyChange(STGCHG_REBUILD);
  state.counters["rows"] = static_cast<double>(cnr.rows().size());
  state.SetItemsProcessed(state.iterations() * 100);
  tkfake::setRecording(true);
}
BENCHMARK(RebuildHundredStorageRows)->Unit(benchmark::kMicrosecond);

void FillVectorOfHundredRowRecords(benchmark::State &state) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<StorageLineRecord>> rows;
    rows.reserve(100);
    for (int32_t line = -40; line < 60; ++line) {
      auto row = std::make_unique<StorageLineRecord>(5);
      row->setLineNumber(line);
      row->setText(0, "A" + std::to_string(line));
      for (uint32_t column = 1; column < 5; ++column)
        row->setText(column, "00112233");
      rows.push_back(std::move(row));
    }
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(FillVectorOfHundredRowRecords)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
