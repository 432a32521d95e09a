/*
 * Takes a COBOL program from entry to the point where its body may run, and counts the library
 * entries on each thread. The constructor fills the run-time block from the traits, start() hands
 * that block to the run time and may set a recovery point, and prepare() checks the level and sets
 * the standard fields once. prepare() has to follow start(), because it reads the level and state
 * words of the block the run time was given.
 */
#include "program_frame.hpp"

#include <cstring>

namespace cobol_data {

namespace {
thread_local int libraryDepth = 0;
} // namespace

// The first entry on a thread gets depth 1, the value outermost() looks for.
LibraryCall::LibraryCall() : depth_(++libraryDepth) {}
LibraryCall::~LibraryCall() { --libraryDepth; }

CobProgram::CobProgram(const ProgramTraits &traits) : traits_(traits) {
  const bool ebcdic = traits.texts == TextSet::Ebcdic;
  std::memcpy(block_.stamp, traits.stamp, sizeof block_.stamp);
  block_.name = traits.name;
  block_.nameLength = static_cast<int32_t>(std::strlen(traits.name));
  block_.flags = ebcdic ? 0x01200000u : 0x01000000u;
  block_.localeName = traits.locale;
}

void CobProgram::start(bool &recovery, int32_t &resumed) {
  _qtrPgmInit(&block_);
  if (traits_.comparison)
    _qtrcCollSeq(&block_);
  if (traits_.texts == TextSet::Ebcdic)
    _qtrcSetCodePages();
  if ((block_.flags & QTR_FLAG_RUN_UNIT) && block_.level <= 1) {
    // With this set, run() answers a run-unit end itself even when it is not the outermost call.
    recovery = true;
    resumed = _qtrsetjmp(&_qtrJmpCobStart);
  }
}

void CobProgram::prepare() {
  if (block_.level != 1)
    _qtrWriteERRmsg(64, 0, qtrText(traits_.name), qtrText(traits_.name), qtrNoInsert());
  if (!(block_.state & kInitialised)) {
    standardFields();
    // The bit stays in this object's block, so a later prepare() skips the fields and only clears
    // the return code.
    block_.state |= kInitialised;
  }
  returnCode_ = 0;
}

void CobProgram::standardFields() {
  returnCode_ = 0;
  auto &t = standardTexts_;
  if (traits_.texts == TextSet::Ascii) {
    std::memset(t.blanks, ' ', sizeof t.blanks);
    std::memcpy(t.sysout, "SYSOUT  ", sizeof t.sysout);
    t.shiftOut[0] = 0x0E;
    t.shiftIn[0] = 0x0F;
    return;
  }
  const char shiftOut = 0x0E;
  const char shiftIn = 0x0F;
  convertText(" ", 1, t.blanks, sizeof t.blanks);
  convertText("SYSOUT  ", 8, t.sysout, sizeof t.sysout);
  convertText(&shiftOut, 1, t.shiftOut, sizeof t.shiftOut);
  convertText(&shiftIn, 1, t.shiftIn, sizeof t.shiftIn);
}

// Converts through a 16-byte work area, cuts the result to the field and fills the rest with 0x40,
// the EBCDIC blank. One blank for the 161-byte field gives 1 converted byte and 160 fill bytes.
// After message 232 the work area is still copied, with the count held between 0 and 16.
void CobProgram::convertText(const char *text, int32_t length, char *field, int32_t fieldLength) {
  char work[16] = {};
  int32_t written = sizeof work;
  if (_qtrConvToEBCDIC(text, length, work, &written) != 0)
    _qtrWriteERRmsg(232, 4, qtrText(traits_.name), qtrNumber(0), qtrNoInsert());
  if (written < 0)
    written = 0;
  if (written > static_cast<int32_t>(sizeof work))
    written = sizeof work;
  const int32_t n = written < fieldLength ? written : fieldLength;
  std::memcpy(field, work, static_cast<size_t>(n));
  std::memset(field + n, 0x40, static_cast<size_t>(fieldLength - n));
}

} // namespace cobol_data
