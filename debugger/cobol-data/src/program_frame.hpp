// The frame every program of the library runs in: run-time start and end, the
// recovery point, message 64, the once-only set-up and the return code.
#pragma once

#include "qtrrlib.h"

#include <cstdint>

namespace cobol_data {

enum class TextSet { Ascii, Ebcdic };

struct ProgramTraits {
  const char *name;
  TextSet texts;
  bool comparison; // calls _qtrcCollSeq at every entry
  const char *stamp = "98047";
  const char *locale = "C";
};

// The normalised host code: |(code - 1000) rem 10000|, the difference taken as
// a signed 16-bit number. 1010 and 11010 give 10, 990 gives 10, 1000 gives 0.
inline uint16_t normalisedHostCode(uint16_t code) {
  const auto difference = static_cast<int16_t>(static_cast<uint16_t>(code - 1000u));
  const int remainder = difference % 10000;
  return static_cast<uint16_t>(remainder < 0 ? -remainder : remainder);
}

// Counts the library's entries on the stack, so that the outermost one can stop
// a run-unit end that no recovery point caught.
class LibraryCall {
public:
  LibraryCall();
  ~LibraryCall();
  LibraryCall(const LibraryCall &) = delete;
  LibraryCall &operator=(const LibraryCall &) = delete;
  bool outermost() const { return depth_ == 1; }

private:
  int depth_;
};

class CobProgram {
public:
  static constexpr uint32_t kInitialised = 0x40000000u; // state word bit 30

  explicit CobProgram(const ProgramTraits &traits);
  CobProgram(const CobProgram &) = delete;
  CobProgram &operator=(const CobProgram &) = delete;

  // Runs BODY inside the frame and returns the program's return code.
  template <class Body> uint16_t run(Body &&body);

  uint16_t &returnCode() { return returnCode_; }
  CobProgramBlock &block() { return block_; }
  const char *name() const { return traits_.name; }

private:
  // Steps up to the recovery point; a non-zero answer of the restart point is
  // returned through RESUMED.
  void start(bool &recovery, int32_t &resumed);
  void prepare();
  void standardFields();
  void convertText(const char *text, int32_t length, char *field, int32_t fieldLength);

  ProgramTraits traits_;
  CobProgramBlock block_{};
  uint16_t returnCode_ = 0;
  struct {
    char blanks[161];
    char sysout[8];
    char shiftOut[1];
    char shiftIn[1];
  } standardTexts_{};
};

template <class Body> uint16_t CobProgram::run(Body &&body) {
  LibraryCall call;
  bool recovery = false;
  try {
    int32_t resumed = 0;
    start(recovery, resumed);
    if (resumed != 0) {
      returnCode_ = static_cast<uint16_t>(resumed & 0xFFFF);
      return returnCode_;
    }
    prepare();
    body();
    _qtrPgmTerm(&block_);
    return returnCode_;
  } catch (const QtrRunUnitEnd &end) {
    if (!recovery && !call.outermost())
      throw;
    returnCode_ = static_cast<uint16_t>(end.resume & 0xFFFF);
    return returnCode_;
  }
}

// Message 232: a code-set conversion of ITEM failed at STATEMENT; the caller
// goes on with what the conversion left.
inline void writeConversionFailure(int32_t word, const char *item, const char *program,
                                   int32_t statement) {
  _qtrWriteERRmsg(232, word, qtrText(item), qtrText(program), qtrNumber(statement));
}

} // namespace cobol_data
