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
};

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

} // namespace cobol_data
