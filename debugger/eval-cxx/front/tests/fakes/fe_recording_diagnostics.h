// Test sink: records every front-end report while it is alive.
#pragma once

#include "fe/fe_diagnostics.h"

#include <string>
#include <utility>
#include <vector>

namespace orx::fe::testing {

class RecordingDiagnostics {
public:
  RecordingDiagnostics()
      : previous_(feSetDiagnosticSink(
            [this](const FeDiagnostic &d) { reports.push_back(d); })) {}
  ~RecordingDiagnostics() { feSetDiagnosticSink(std::move(previous_)); }
  RecordingDiagnostics(const RecordingDiagnostics &) = delete;
  RecordingDiagnostics &operator=(const RecordingDiagnostics &) = delete;

  std::vector<int> numbers() const {
    std::vector<int> out;
    for (const FeDiagnostic &d : reports)
      out.push_back(d.number);
    return out;
  }
  // Insert I of report R, or "<none>" when it was not given.
  std::string insert(size_t r, int i) const {
    const auto &v = reports.at(r).inserts[i];
    return v ? *v : std::string("<none>");
  }
  void clear() { reports.clear(); }

  std::vector<FeDiagnostic> reports;

private:
  FeDiagnosticSink previous_;
};

} // namespace orx::fe::testing
