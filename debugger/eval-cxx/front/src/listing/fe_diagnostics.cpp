// Front-end reports: severities, counts, the error limit, trial mode, the message line and its
// way to the sink and the listing.
#include "fe/fe_diagnostics.h"

#include "driver/fe_listing.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_file_table.h"
#include "fe/fe_src_pos.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"
#include "pp/pp_messages.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace orx::fe {
namespace {

constexpr size_t kLineBuffer = 1024;
// The message line, its severity names and the listing's column marker are built in: the
// catalog's texts under the numbers that would name them are messages of their own (the
// preprocessor's and the redeclaration check's), never formats.
constexpr const char *kLineFormat = "%1$s(%2$ld:%3$ld) :%4$s %5$s %6$.500s\n";
constexpr const char *kSeverityNames[5] = {"(I)", "(W)", "(E)", "(S)", "(U)"};
constexpr const char *kColumnMarker = "^";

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

struct Trial {
  bool on = false;
  uint32_t saved[6] = {};
};
Trial gTrial;

int classOf(uint32_t severity) {
  if (severity >= 16)
    return 4;
  return static_cast<int>(severity / 4);
}

std::string serviceText(int n, const char *i1, const char *i2, const char *i3, bool withInserts) {
  const auto &text = feDiagnosticServices().messageText;
  return text ? text(n, i1, i2, i3, withInserts) : std::string();
}

// Fills the positional fields "%N$...s" and "%N$...ld" of FORMAT from VALUES; a precision cuts a
// text. Catalog texts never reach printf.
std::string formatLine(const std::string &format, const std::vector<std::string> &values) {
  std::string out;
  for (size_t i = 0; i < format.size() && out.size() < kLineBuffer - 1; ++i) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    size_t index = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9')
      index = index * 10 + static_cast<size_t>(format[j++] - '0');
    if (j >= format.size() || format[j] != '$' || index == 0) {
      out += c; // not a positional field: copied as it stands
      continue;
    }
    ++j;
    size_t precision = std::string::npos;
    while (j < format.size() && std::strchr("-+ #0123456789", format[j]))
      ++j;
    if (j < format.size() && format[j] == '.') {
      precision = 0;
      ++j;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9')
        precision = precision * 10 + static_cast<size_t>(format[j++] - '0');
    }
    while (j < format.size() && std::strchr("hlLqjzt", format[j]))
      ++j;
    if (j >= format.size()) {
      out += c;
      continue;
    }
    const std::string &v = index <= values.size() ? values[index - 1] : std::string();
    out += v.substr(0, precision);
    i = j;
  }
  if (out.size() > kLineBuffer - 1)
    out.resize(kLineBuffer - 1);
  return out;
}

const char *severityName(uint32_t severity) { return kSeverityNames[classOf(severity)]; }

// Steps shared by both report forms up to the targets; false when the message goes no further.
bool count(uint32_t &severity, bool raiseOnEqual) {
  FeDiagnosticSettings &s = feDiagnosticSettings();
  FeMessageCounts &c = feMessageCounts();
  if (s.downgrade && severity < 16) {
    FeMessageGroups *g = feMessageGroups();
    if (!g || !g->switches[0])
      return false;
    severity = 0;
  }
  ++c.total;
  const bool raise = raiseOnEqual ? severity >= c.highest : severity > c.highest;
  if (raise && !gTrial.on) {
    c.highest = severity;
    if (static_cast<int>(severity) >= s.haltThreshold || severity >= 12) {
      s.generate = false;
      generateEnabled() = false; // no evaluation steps after an error
      s.errorSeen[0] = s.errorSeen[1] = true;
      if (s.pendingNotice) {
        s.pendingNotice = false;
        if (feDiagnosticServices().noticeHook)
          feDiagnosticServices().noticeHook();
      }
    }
  }
  const int k = classOf(severity);
  ++c.byClass[k];
  if (k >= 2)
    feCancelPendingMessage();
  return !gTrial.on;
}

struct Targets {
  bool listing;
  bool sink;
};

// The driver's listing services when it gives them, else the front end's own listing.
struct ListingWriters {
  std::function<int(uint32_t, uint32_t)> mode;
  std::function<void(const char *)> write;
  std::function<void(const char *, int32_t)> writeAt;
  std::function<void(const char *, int32_t)> writeAtMode2;
  bool own = false;
};

ListingWriters listingWriters(const FeDiagnosticServices &svc) {
  if (svc.listingMode || svc.listingWrite || svc.listingWriteAt || svc.listingWriteAtMode2)
    return {svc.listingMode, svc.listingWrite, svc.listingWriteAt, svc.listingWriteAtMode2, false};
  return {feListingMode, feListingWrite, feListingWriteAt, feListingWriteAtMode2, true};
}

// Where a message of SEVERITY goes.
Targets targetsOf(uint32_t severity) {
  const FeDiagnosticSettings &s = feDiagnosticSettings();
  const int level = static_cast<int>(severity);
  return {s.listingOpen && s.messagesToListing && level >= s.listingThreshold,
          level >= s.sinkThreshold};
}

// True when the limit was exceeded (message 3379 is then reported by the caller).
bool overLimit(uint32_t severity) {
  FeDiagnosticSettings &s = feDiagnosticSettings();
  FeMessageCounts &c = feMessageCounts();
  if (severity < s.limitSeverity)
    return false;
  if (++c.limitCounter <= s.limitCount)
    return false;
  c.limitCounter = 0;
  return true;
}

void report(int n, FeSourcePosition pos, bool hasColumn, const char *i1, const char *i2,
            const char *i3, uint32_t given, const orx::pp::PpDiagnostic *fromPp = nullptr) {
  feTraceSideEffect();
  uint32_t severity = given == kFeOwnSeverity ? feMessageSeverity(n) : given;
  if (!count(severity, true))
    return;
  if (n != 3379 && overLimit(severity))
    report(3379, pos, hasColumn, nullptr, nullptr, nullptr, kFeOwnSeverity);

  const FeDiagnosticServices &svc = feDiagnosticServices();
  const Targets to = targetsOf(severity);
  const bool toListing = to.listing, toSink = to.sink;
  if (toListing || toSink) {
    const char *given3[3] = {i1, i2, i3};
    const char *shown[3];
    for (int i = 0; i < 3; ++i)
      shown[i] = given3[i] && given3[i][0] == '_' && given3[i][1] == '_'
                     ? FeType::fullName(given3[i])
                     : given3[i];
    const std::string text = serviceText(n, shown[0], shown[1], shown[2], true);
    int32_t column = hasColumn ? static_cast<int32_t>(pos.column) : -1;
    if (pos.line == 0)
      column = -1;
    const int32_t column1 = column + 1;
    const std::string line = formatLine(
        kLineFormat, {feFileName(pos.fileIndex), std::to_string(pos.line), std::to_string(column1),
                      std::string(), severityName(severity), text});
    if (toSink && sink()) {
      FeDiagnostic d;
      d.number = n;
      d.position = pos;
      d.hasColumn = hasColumn;
      for (int i = 0; i < 3; ++i)
        if (shown[i])
          d.inserts[i] = shown[i];
      d.severity = given;
      d.level = severity;
      d.column1 = column1;
      d.line = line;
      if (fromPp) {
        d.fromPreprocessor = true;
        d.ppNumber = fromPp->ppNumber;
        d.filePath = fromPp->filePath;
      }
      sink()(d);
    }
    if (toListing) {
      const ListingWriters w = listingWriters(svc);
      const int mode = w.mode ? w.mode(pos.fileIndex, pos.line) : 0;
      if (mode > 0 && column1 >= 1 && column1 <= 120) {
        if (mode == 2 && w.writeAtMode2)
          w.writeAtMode2(kColumnMarker, column1 - 1);
        else if (mode == 1 && w.writeAt)
          w.writeAt(kColumnMarker, column1 - 1);
      }
      if (mode == 1 && w.write)
        w.write(line.c_str());
      else if (mode == 2 && w.writeAtMode2)
        w.writeAtMode2(line.c_str(), -1);
      if (w.own)
        listingNoteMessage(n, pos.fileIndex, pos.line);
    }
    if (svc.noteMessage)
      svc.noteMessage(n, pos.fileIndex, pos.line);
  }
  // An unrecoverable message ends the compilation even when nobody is shown it.
  if (severity >= 16)
    throw FeStopException{};
}

// The pending message.
struct Pending {
  int32_t file = -1;
  uint32_t line = 0;
  uint32_t second = 0;
  uint32_t ordinal = 0;
  uint32_t column = 0;
  int number = 0;
  FeToken *token = nullptr;
  std::optional<std::string> insert1;
  int insert1Message = 0;
  std::optional<std::string> insert2;
  std::optional<std::string> insert3;
};
Pending gPending;
std::vector<Pending> gPendingStack;

FeToken *currentToken() {
  const auto &t = feDiagnosticServices().currentToken;
  return t ? t() : nullptr;
}

// Whether the place FILE, LINE, OFFSET, ORDINAL is at or after that of P.
bool atOrAfter(int32_t file, uint32_t line, uint32_t offset, uint32_t ordinal, const Pending &p) {
  if (p.file == -1)
    return true;
  if (file != p.file)
    return feIncludedBefore(file, line, p.file, p.line);
  if (line != p.line)
    return line > p.line;
  if (offset != p.second)
    return offset > p.second;
  return ordinal >= p.ordinal;
}

bool atOrAfterPending(const FeToken &t) {
  return atOrAfter(t.file, t.line, t.offset, t.posExtra, gPending);
}

bool atOrAfter(const Pending &a, const Pending &b) {
  return atOrAfter(a.file, a.line, a.second, a.ordinal, b);
}

} // namespace

// The last message pended at the furthest place; a later one at a place not before it wins, as
// in the pending message itself.
struct FePendEffect {
  bool any = false;
  Pending best;
};

namespace {

struct PendTrace {
  bool pure = true;
  FePendEffect effect;
};
std::vector<PendTrace> gTraces;

void tracePended(const Pending &p) {
  for (PendTrace &t : gTraces)
    if (!t.effect.any || atOrAfter(p, t.effect.best)) {
      t.effect.any = true;
      t.effect.best = p;
    }
}

void pend(Pending p) {
  if (!gTraces.empty())
    tracePended(p);
  if (atOrAfter(p, gPending))
    gPending = std::move(p);
}

void offer(int number, const char *i1, int i1Message, const char *i2, const char *i3) {
  FeToken *t = currentToken();
  if (!t || (gTraces.empty() && !atOrAfterPending(*t)))
    return;
  Pending p;
  p.file = t->file;
  p.line = t->line;
  p.second = t->offset;
  p.ordinal = t->posExtra;
  p.column = t->column;
  p.number = number;
  p.token = t;
  if (i1)
    p.insert1 = i1;
  p.insert1Message = i1Message;
  if (i2)
    p.insert2 = i2;
  if (i3)
    p.insert3 = i3;
  pend(std::move(p));
}

} // namespace

FeDiagnosticSettings &feDiagnosticSettings() {
  static FeDiagnosticSettings s;
  return s;
}

FeMessageGroups *&feMessageGroups() {
  static FeMessageGroups *current = nullptr;
  return current;
}

FeMessageCounts &feMessageCounts() {
  static FeMessageCounts c;
  return c;
}

void feResetMessageCounts() { feMessageCounts() = FeMessageCounts{}; }

FeDiagnosticServices &feDiagnosticServices() {
  static FeDiagnosticServices s;
  return s;
}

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

void feReport(int number, uint32_t fileIndex, uint32_t line, uint32_t column, const char *insert1,
              const char *insert2, const char *insert3, uint32_t severity) {
  report(number, {fileIndex, line, column}, true, insert1, insert2, insert3, severity);
}

void feReportPpDiagnostic(const orx::pp::PpDiagnostic &d) {
  const int32_t file = feFileIndex(d.fileName.c_str(), true);
  report(d.message, {static_cast<uint32_t>(file < 0 ? 0 : file), d.line, d.column}, true,
         d.inserts[0].c_str(), d.inserts[1].c_str(), d.inserts[2].c_str(), kFeOwnSeverity, &d);
}

void feReportAtLine(int number, uint32_t fileIndex, uint32_t line, const char *insert1,
                    const char *insert2, const char *insert3, uint32_t severity) {
  report(number, {fileIndex, line, 0}, false, insert1, insert2, insert3, severity);
}

void feReportAtToken(int number, const char *insert1, const char *insert2, const char *insert3,
                     uint32_t severity) {
  FeSourcePosition pos;
  if (tokenPosition())
    pos = tokenPosition()();
  report(number, pos, true, insert1, insert2, insert3, severity);
}

void feReportNoPosition(int number, const char *insert1, const char *insert2, const char *insert3,
                        uint32_t severity) {
  report(number, {}, false, insert1, insert2, insert3, severity);
}

void feReportAt(int number, const FeSrcPos &p, const char *insert1, const char *insert2,
                const char *insert3, uint32_t severity) {
  report(number, {p.file, p.line > 0 ? static_cast<uint32_t>(p.line) : 0u, p.column - 1u}, true,
         insert1, insert2, insert3, severity);
}

void feReportWithDeclaredAt(int number, const FeSrcPos &p, const char *insert1,
                            const FeDecl *declaration) {
  if (!declaration || declaration->position.line <= 0)
    return;
  const std::string line = std::to_string(declaration->position.line);
  report(number, {p.file, p.line > 0 ? static_cast<uint32_t>(p.line) : 0u, 0}, false, insert1,
         line.c_str(), feFileName(declaration->position.file), kFeOwnSeverity);
}

void feReportText(int number, const char *text) {
  uint32_t severity = feMessageSeverity(number);
  if (!count(severity, false))
    return;
  if (overLimit(severity))
    report(3379, {0, 0, 0}, true, nullptr, nullptr, nullptr, kFeOwnSeverity);
  const FeDiagnosticServices &svc = feDiagnosticServices();
  const Targets to = targetsOf(severity);
  const bool toListing = to.listing, toSink = to.sink;
  if (toListing || toSink) {
    std::string line = text ? text : "";
    if (line.size() > kLineBuffer - 2)
      line.resize(kLineBuffer - 2); // the line and its line feed fill the buffer
    line += '\n';
    if (toSink && sink()) {
      FeDiagnostic d;
      d.number = number;
      d.hasColumn = false;
      d.level = severity;
      d.column1 = 0;
      d.line = line;
      sink()(d);
    }
    if (toListing) {
      const ListingWriters w = listingWriters(svc);
      if (w.write)
        w.write(line.c_str());
      if (w.own)
        listingNoteMessage(number, 0, 0);
    }
    if (svc.noteMessage)
      svc.noteMessage(number, 0, 0);
  }
  if (severity >= 16)
    throw FeStopException{};
}

void fePendMessage(int number, int insert1Message, const char *insert2, const char *insert3) {
  offer(number, nullptr, insert1Message, insert2, insert3);
}

void fePendMessageText(int number, const char *insert1, const char *insert2, const char *insert3) {
  offer(number, insert1, 0, insert2, insert3);
}

void feFlushPendingMessage() {
  if (gPending.number == 0) {
    feCancelPendingMessage();
    return;
  }
  Pending p = std::move(gPending);
  feCancelPendingMessage();
  if (p.insert1Message > 0)
    p.insert1 = serviceText(p.insert1Message, nullptr, nullptr, nullptr, false);
  std::optional<std::string> *slots[3] = {&p.insert1, &p.insert2, &p.insert3};
  for (auto *slot : slots)
    if (!*slot || (*slot)->empty()) {
      *slot = p.token ? p.token->text() : std::string();
      break;
    }
  report(p.number, {static_cast<uint32_t>(p.file), p.line, p.column}, true,
         p.insert1 ? p.insert1->c_str() : nullptr, p.insert2 ? p.insert2->c_str() : nullptr,
         p.insert3 ? p.insert3->c_str() : nullptr, kFeOwnSeverity);
}

void feCancelPendingMessage() {
  feTraceSideEffect();
  gPending = Pending{};
}

void feBeginPendTrace() { gTraces.emplace_back(); }

std::shared_ptr<const FePendEffect> feEndPendTrace() {
  PendTrace t = std::move(gTraces.back());
  gTraces.pop_back();
  return t.pure ? std::make_shared<const FePendEffect>(std::move(t.effect)) : nullptr;
}

void feReplayPendEffect(const FePendEffect &effect) {
  if (effect.any)
    pend(effect.best);
}

void feTraceSideEffect() {
  for (PendTrace &t : gTraces)
    t.pure = false;
}

FeToken *fePendingToken() {
  feTraceSideEffect();
  return gPending.number ? gPending.token : nullptr;
}
int fePendingNumber() {
  feTraceSideEffect();
  return gPending.number;
}

void feAdvancePendingMark() {
  feTraceSideEffect();
  FeToken *t = currentToken();
  if (t && gPending.file == t->file && gPending.line == t->line && gPending.second == t->offset)
    ++gPending.ordinal;
}

void fePushPendingMessage() {
  feTraceSideEffect();
  gPendingStack.push_back(std::move(gPending));
  feCancelPendingMessage();
}

void fePopPendingMessage() {
  feTraceSideEffect();
  if (gPendingStack.empty()) {
    feCancelPendingMessage();
    return;
  }
  gPending = std::move(gPendingStack.back());
  gPendingStack.pop_back();
}

void feBeginTrial() {
  const FeMessageCounts &c = feMessageCounts();
  gTrial.saved[0] = c.total;
  for (int i = 0; i < 5; ++i)
    gTrial.saved[i + 1] = c.byClass[i];
  gTrial.on = true;
}

uint32_t feEndTrial() {
  FeMessageCounts &c = feMessageCounts();
  const uint32_t counted = c.total - gTrial.saved[0];
  if (counted) {
    c.total = gTrial.saved[0];
    for (int i = 0; i < 5; ++i)
      c.byClass[i] = gTrial.saved[i + 1];
  }
  gTrial.on = false;
  return counted;
}

bool feInTrial() { return gTrial.on; }

std::string feSubstituteInserts(const char *text, const char *insert1, const char *insert2,
                                const char *insert3) {
  if (!text)
    text = "";
  std::string inserts[3];
  const char *given[3] = {insert1, insert2, insert3};
  size_t total = std::strlen(text);
  for (int i = 0; i < 3; ++i)
    if (given[i]) {
      inserts[i] = given[i];
      total += inserts[i].size();
    }
  if (total > 500) {
    long budget = 500 - static_cast<long>(std::strlen(text));
    int longOnes = 0;
    for (const std::string &s : inserts) {
      if (s.size() <= 200)
        budget -= static_cast<long>(s.size());
      else
        ++longOnes;
    }
    if (longOnes > 1)
      budget /= longOnes;
    if (budget < 3)
      budget = 3; // "..." alone, never a negative cut
    for (std::string &s : inserts)
      if (s.size() > 200 && static_cast<long>(s.size()) > budget)
        s = s.substr(0, static_cast<size_t>(budget - 3)) + "...";
  }
  std::string out;
  for (const char *p = text; *p; ++p) {
    if (p[0] == '&' && p[1] >= '1' && p[1] <= '3' && given[p[1] - '1']) {
      out += inserts[p[1] - '1'];
      ++p;
      continue;
    }
    out += *p;
  }
  return out;
}

} // namespace orx::fe
