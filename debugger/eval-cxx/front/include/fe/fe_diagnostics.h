// The front end's diagnostics: every numbered front-end message goes through
// feReport.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orx::fe {

// Severity that means "the message's own severity from the catalog".
inline constexpr uint32_t kFeOwnSeverity = 0x7fffffff;

struct FeSourcePosition {
  uint32_t fileIndex = 0;
  uint32_t line = 0;
  uint32_t column = 0;
};

// One report as the sink receives it. An insert that was not given is empty
// (not "").
struct FeDiagnostic {
  int number = 0;
  FeSourcePosition position;
  bool hasColumn = true;
  std::optional<std::string> inserts[3];
  uint32_t severity = kFeOwnSeverity;
};

// Receives every report. It may throw (a severity of 16 or more ends the
// compilation).
using FeDiagnosticSink = std::function<void(const FeDiagnostic &)>;
// Where feReportAtToken reports: the main token list's cursor.
using FeTokenPositionSource = std::function<FeSourcePosition()>;

// Installs SINK (an empty one drops reports) and answers the one it replaces.
FeDiagnosticSink feSetDiagnosticSink(FeDiagnosticSink sink);
FeTokenPositionSource feSetTokenPositionSource(FeTokenPositionSource source);
// Where the preprocessor stands (file and line), for reports about options and
// pragmas.
FeTokenPositionSource feSetPpPositionSource(FeTokenPositionSource source);
FeSourcePosition feCurrentPpPosition();

void feReport(int number, uint32_t fileIndex, uint32_t line, uint32_t column,
              const char *insert1 = nullptr, const char *insert2 = nullptr,
              const char *insert3 = nullptr,
              uint32_t severity = kFeOwnSeverity);
void feReportAtLine(int number, uint32_t fileIndex, uint32_t line,
                    const char *insert1 = nullptr,
                    const char *insert2 = nullptr,
                    const char *insert3 = nullptr,
                    uint32_t severity = kFeOwnSeverity);
// At the main token list's cursor (position 0/0/0 when no source is installed).
void feReportAtToken(int number, const char *insert1 = nullptr,
                     const char *insert2 = nullptr,
                     const char *insert3 = nullptr,
                     uint32_t severity = kFeOwnSeverity);
// Reports without a source position (option processing, before any source is
// read).
void feReportNoPosition(int number, const char *insert1 = nullptr,
                        const char *insert2 = nullptr,
                        const char *insert3 = nullptr,
                        uint32_t severity = kFeOwnSeverity);

} // namespace orx::fe
