// Delivery of front-end reports to the installed sink.
#include "fe/fe_diagnostics.h"

#include <utility>

namespace orx::fe {

namespace {

// The sink and both position sources are function statics built on first use, so a report made
// while another unit's statics are being initialised still finds a constructed, empty object.
FeDiagnosticSink &sink() {
  static FeDiagnosticSink s;
  return s;
}

FeTokenPositionSource &tokenPosition() {
  static FeTokenPositionSource s;
  return s;
}

FeTokenPositionSource &ppPosition() {
  static FeTokenPositionSource s;
  return s;
}

// All the report functions end here. Without a sink the report is dropped before anything is
// built.
void deliver(int number, FeSourcePosition pos, bool hasColumn, const char *i1,
             const char *i2, const char *i3, uint32_t severity) {
  const FeDiagnosticSink &s = sink();
  if (!s)
    return;
  FeDiagnostic d;
  d.number = number;
  d.position = pos;
  d.hasColumn = hasColumn;
  const char *inserts[3] = {i1, i2, i3};
  // A null insert leaves its slot untouched and the others keep their places: (a, null, c) fills
  // slots 0 and 2.
  for (int i = 0; i < 3; ++i)
    if (inserts[i])
      d.inserts[i] = inserts[i];
  d.severity = severity;
  s(d);
}

} // namespace

// Hands back the former sink so that a caller can restore it later; installing an empty one stops
// delivery.
FeDiagnosticSink feSetDiagnosticSink(FeDiagnosticSink s) {
  return std::exchange(sink(), std::move(s));
}

FeTokenPositionSource feSetTokenPositionSource(FeTokenPositionSource source) {
  return std::exchange(tokenPosition(), std::move(source));
}

FeTokenPositionSource feSetPpPositionSource(FeTokenPositionSource source) {
  return std::exchange(ppPosition(), std::move(source));
}

FeSourcePosition feCurrentPpPosition() {
  return ppPosition() ? ppPosition()() : FeSourcePosition{};
}

void feReport(int number, uint32_t fileIndex, uint32_t line, uint32_t column,
              const char *insert1, const char *insert2, const char *insert3,
              uint32_t severity) {
  deliver(number, {fileIndex, line, column}, true, insert1, insert2, insert3,
          severity);
}

// The column 0 is only a filler; hasColumn false tells the sink not to use it.
void feReportAtLine(int number, uint32_t fileIndex, uint32_t line,
                    const char *insert1, const char *insert2,
                    const char *insert3, uint32_t severity) {
  deliver(number, {fileIndex, line, 0}, false, insert1, insert2, insert3,
          severity);
}

void feReportAtToken(int number, const char *insert1, const char *insert2,
                     const char *insert3, uint32_t severity) {
  // The position is asked for at the moment of the report; with no source installed the default
  // one goes out.
  FeSourcePosition pos;
  if (tokenPosition())
    pos = tokenPosition()();
  deliver(number, pos, true, insert1, insert2, insert3, severity);
}

void feReportNoPosition(int number, const char *insert1, const char *insert2,
                        const char *insert3, uint32_t severity) {
  deliver(number, {}, false, insert1, insert2, insert3, severity);
}

} // namespace orx::fe
