// The front end's diagnostics: every numbered front-end message goes through
// feReport.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orx::pp {
struct PpDiagnostic;
}

namespace orx::fe {

class FeToken;
struct FeTokenList;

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
  uint32_t severity = kFeOwnSeverity; // as the caller gave it
  uint32_t level = 0;                 // the severity the message was reported with
  int32_t column1 = 0;                // one-based column; 0 for none
  std::string line;                   // the formatted message line
  bool fromPreprocessor = false;
  int ppNumber = 0;     // the preprocessor's own number of the message
  std::string filePath; // a preprocessor message's file as it lies on disk (empty: a text)
};

// The text of the tokens from FIRST up to (not including) LAST, the list's current token moving
// along (more tokens are fetched at the end of the list). Only tokens of a real line are taken
// unless ALL is set; a blank stands where a token had white space before it. MARKOFFSET (when
// given) receives the length of the text before the token at column MARK, else -1.
std::string feTokenRangeText(FeTokenList &list, FeToken *first, const FeToken *last, bool all,
                             int32_t mark, int32_t *markOffset);

// Reports a preprocessor message with the severity of its front-end number; its file name is
// entered in the file table.
void feReportPpDiagnostic(const orx::pp::PpDiagnostic &d);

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
              const char *insert3 = nullptr, uint32_t severity = kFeOwnSeverity);
void feReportAtLine(int number, uint32_t fileIndex, uint32_t line, const char *insert1 = nullptr,
                    const char *insert2 = nullptr, const char *insert3 = nullptr,
                    uint32_t severity = kFeOwnSeverity);
// At the main token list's cursor (position 0/0/0 when no source is installed).
void feReportAtToken(int number, const char *insert1 = nullptr, const char *insert2 = nullptr,
                     const char *insert3 = nullptr, uint32_t severity = kFeOwnSeverity);
// Reports without a source position (option processing, before any source is
// read).
void feReportNoPosition(int number, const char *insert1 = nullptr, const char *insert2 = nullptr,
                        const char *insert3 = nullptr, uint32_t severity = kFeOwnSeverity);

class FeToken;
class FeDecl;
struct FeSrcPos;

// Thrown at severity 16 and more; the compile entry catches it and abandons the expression.
struct FeStopException {
  int kind = 1;
  int code = 0;
  const char *text = "i:0";
};

// The severity of NUMBER from the message table (8 for numbers outside 3000-3803).
uint32_t feMessageSeverity(int number);

// The option block's fields the diagnostics read and write.
struct FeDiagnosticSettings {
  int16_t sinkThreshold = 0;
  int16_t listingThreshold = 0;
  bool listingOpen = false;
  bool messagesToListing = false;
  int16_t haltThreshold = 12;
  uint32_t limitSeverity = 0xffffffffu; // compared unsigned; the default never limits
  uint16_t limitCount = 0;
  bool downgrade = false;
  bool generate = true;
  bool errorSeen[2] = {false, false};
  bool pendingNotice = false;
};
FeDiagnosticSettings &feDiagnosticSettings();

// The current record of the info pragma's switches (null: every switch off).
struct FeMessageGroups {
  FeMessageGroups *previous = nullptr;
  uint8_t switches[64] = {};
};
FeMessageGroups *&feMessageGroups();

// Counts of reported messages: total and per severity class (0-3, 4-7, 8-11, 12-15, 16+).
struct FeMessageCounts {
  uint32_t total = 0;
  uint32_t byClass[5] = {0, 0, 0, 0, 0};
  uint32_t highest = 0;
  uint32_t limitCounter = 0;
};
FeMessageCounts &feMessageCounts();
void feResetMessageCounts();

// The driver's side of the diagnostics. Every member may be empty.
struct FeDiagnosticServices {
  // The text of message N, with its inserts substituted when WITHINSERTS is set.
  std::function<std::string(int n, const char *i1, const char *i2, const char *i3,
                            bool withInserts)>
      messageText;
  // Message N was issued at FILE and LINE.
  std::function<void(int n, uint32_t file, uint32_t line)> noteMessage;
  // Called once when the first message at the halt threshold comes with the pending notice set.
  std::function<void()> noticeHook;
  // The listing: its mode for a file and line (0 none, 1 or 2), and its writers.
  std::function<int(uint32_t file, uint32_t line)> listingMode;
  std::function<void(const char *text)> listingWrite;
  std::function<void(const char *text, int32_t column)> listingWriteAt;
  std::function<void(const char *text, int32_t column)> listingWriteAtMode2;
  // The token the parser stands at (the pending message's position).
  std::function<FeToken *()> currentToken;
};
FeDiagnosticServices &feDiagnosticServices();

// At a source position: its file, its line and its stored column minus one.
void feReportAt(int number, const FeSrcPos &position, const char *insert1 = nullptr,
                const char *insert2 = nullptr, const char *insert3 = nullptr,
                uint32_t severity = kFeOwnSeverity);
// N at POSITION's line with INSERT1, the declaration's line and its file's name; nothing for a
// missing declaration or one the front end made (line 0).
void feReportWithDeclaredAt(int number, const FeSrcPos &position, const char *insert1,
                            const FeDecl *declaration);

// Reports a formatted TEXT with the table severity of N.
void feReportText(int number, const char *text);

// The parser's pending (furthest-failure) message.
void fePendMessage(int number, int insert1Message, const char *insert2 = nullptr,
                   const char *insert3 = nullptr);
void fePendMessageText(int number, const char *insert1 = nullptr, const char *insert2 = nullptr,
                       const char *insert3 = nullptr);
void feFlushPendingMessage();
void feCancelPendingMessage();
FeToken *fePendingToken();
int fePendingNumber();
void feAdvancePendingMark();
void fePushPendingMessage();
void fePopPendingMessage();

// What a parse did to the pending message, so that a parse read again from the same place can be
// skipped: the last message it pended at its furthest place. Traces nest; one that saw a report,
// the pending message read or changed otherwise, or feTraceSideEffect, has no effect to give.
struct FePendEffect;
void feBeginPendTrace();
std::shared_ptr<const FePendEffect> feEndPendTrace();
void feReplayPendEffect(const FePendEffect &effect);
void feTraceSideEffect();

// Counting-only mode; feEndTrial restores the counters and answers how many were counted.
void feBeginTrial();
uint32_t feEndTrial();
bool feInTrial();

// TEXT with "&1", "&2", "&3" replaced by the inserts given; long inserts are cut so that the
// whole stays near 500 characters.
std::string feSubstituteInserts(const char *text, const char *insert1, const char *insert2,
                                const char *insert3);

} // namespace orx::fe
