// ALL over a generated 50,000-line document, as a ratio to a plain walk of the same lines
// through the editor stand-in, and CURRENT after a one-line edit as a ratio to ALL.
#include "pli_generator.h"
#include "pliscan.h"
#include "tessel_driver.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr int kLines = 50000;

// The final resize cuts or pads to exactly kLines, so the length does not depend on how many lines
// the generator returns.
std::vector<std::string> document() {
  fixture::PliGenerator g(2024);
  std::vector<std::string> lines = g.document(kLines / 2, false);
  lines.resize(kLines, " X = 1;");
  return lines;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Text, styles and a style write per line, no parsing.
double plainWalk(EDIT_HANDLE *h) {
  auto start = std::chrono::steady_clock::now();
  char styles[2500];
  for (EDIT_LINE *l = h->view->anchor->first; l; l = l->next) {
    uint16_t length = 0;
    const char *text = nullptr;
    EditQueryText(h, l, &length, &text);
    EditQueryStyle(h, l, &length, styles, sizeof styles);
    EditSetStyle(h, l, length, styles);
  }
  // The time is taken before the log is cleared, so clearing is not measured. Setup::all() keeps
  // the same order.
  double s = seconds(start);
  tessel::clearLog();
  return s;
}

// Holds one open document and one parser instance for the whole run. The data file, search path
// and parameters are in place before LS_CALL_INIT, and CLASSES needs the view that openDocument
// creates. The process id in the folder name keeps parallel runs apart.
struct Setup {
  Setup() {
    folder = std::filesystem::temp_directory_path() / ("pliscan_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(ORX_SOURCE_DIR) + "/editor-parser/data/qzkpprs.dat",
                               folder / "qzkpprs.dat");
    tessel::setSearchPath({folder.string()});
    tessel::setLogText(false); // the editor's own cost, not the stand-in's log
    tessel::setParameter(nullptr, "GLOBAL.OPTIONS.PLI", "langlvl(kub2)");
    h = tessel::openDocument(document());
    tessel::setParameter(h->view, "CLASSES",
                         "SPACE COMMENT CODE ERROR FLOW COMMENTONLY PROC INCLUDE PERCENT "
                         "EXTENSION EXEC");
    LScompCall(h, LS_CALL_INIT, h->view, "", &instance);
  }
  ~Setup() {
    LScompCall(h, LS_CALL_TERM, nullptr, "", &instance);
    std::filesystem::remove_all(folder);
  }
  double all() {
    auto start = std::chrono::steady_clock::now();
    LScompCall(h, 4, nullptr, "ALL", &instance);
    double s = seconds(start);
    tessel::clearLog();
    return s;
  }
  std::filesystem::path folder;
  EDIT_HANDLE *h = nullptr;
  void *instance = nullptr;
};

// Created on first use and shared by both benchmarks, so edits made by one iteration stay in the
// document for the next.
Setup &setup() {
  static Setup s;
  return s;
}

void BM_AllOverPlainWalk(benchmark::State &state) {
  Setup &s = setup();
  double walk = 0, all = 0;
  for (auto _ : state) {
    walk += plainWalk(s.h);
    all += s.all();
  }
  // Both sums cover the same iterations, so their ratio needs no division by the count. The
  // benchmark's own time includes both parts; the counters separate them.
  state.counters["ratio"] = all / walk;
  state.counters["all_ms"] = 1000 * all / static_cast<double>(state.iterations());
}

void BM_CurrentOverAll(benchmark::State &state) {
  Setup &s = setup();
  double all = 0, current = 0;
  int n = 0;
  for (auto _ : state) {
    all += s.all();
    tessel::clearChanged(s.h);
    // A letter changes: no quote, comment delimiter or semicolon moves.
    int line = kLines / 2 + (n++ % 100);
    std::string text = tessel::lineText(tessel::lineAt(s.h, line));
    for (char &c : text)
      if (c >= 'A' && c <= 'Z') {
        // Replaces the first capital with Q, or with R if it is Q already, so the text really
        // changes. A line without a capital goes back as it was.
        c = c == 'Q' ? 'R' : 'Q';
        break;
      }
    tessel::editLine(s.h, line, text);
    EDIT_LINE *edited = tessel::lineAt(s.h, line);
    // The clock starts after the edit and the line lookup, so only the CURRENT call is measured.
    auto start = std::chrono::steady_clock::now();
    LScompCall(s.h, 4, edited, "CURRENT", &s.instance);
    current += seconds(start);
    tessel::clearLog();
  }
  state.counters["ratio"] = current / all;
  state.counters["current_us"] = 1e6 * current / static_cast<double>(state.iterations());
}

BENCHMARK(BM_AllOverPlainWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurrentOverAll)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
