// The evaluator's module-level state and its trace facility.
#include "eval/eval_state.h"

#include <windows.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

namespace orx::cx {

// Built on the first call, so it can be used from other files' static initialisers whatever their
// order.
EvalState &evalState() {
  static EvalState state;
  return state;
}

void ValueStackItem::setTypeText(const char *text) {
  if (text == nullptr) {
    typeText.reset();
    return;
  }
  const size_t n = std::strlen(text) + 1;
  typeText = std::make_unique<char[]>(n);
  std::memcpy(typeText.get(), text, n);
}

// Replaces the old buffer, whose bytes are lost, with a zeroed one; setFirstWord moves the old one
// out first to keep them. A count of 0 succeeds with a null buffer, while running out of memory
// answers false with valueBytes 0.
bool ValueStackItem::allocateValue(uint32_t n) {
  value.reset(n == 0 ? nullptr : new (std::nothrow) unsigned char[n]());
  valueBytes = value ? n : 0;
  return n == 0 || value != nullptr;
}

namespace {

void write(const char *format, va_list args) {
  std::FILE *file = evalState().traceFile;
  if (file != nullptr)
    std::vfprintf(file, format, args);
}

} // namespace

void trace(const char *format, ...) {
  if (evalState().traceOn == 0)
    return;
  va_list args;
  va_start(args, format);
  write(format, args);
  va_end(args);
}

void traceVerbose(const char *format, ...) {
  if (evalState().traceOn == 0 || evalState().traceInternals == 0)
    return;
  va_list args;
  va_start(args, format);
  write(format, args);
  va_end(args);
}

// Clearing the pointer lets this be called again without a second fclose, and makes write drop
// later text.
void closeTraceFile() {
  EvalState &s = evalState();
  if (s.traceFile != nullptr)
    std::fclose(s.traceFile);
  s.traceFile = nullptr;
}

void readTraceOptions() {
  EvalState &s = evalState();
  const char *value = std::getenv("DEBUGCX");
  if (value == nullptr)
    return;
  const bool memory = std::strstr(value, "MEMORY") != nullptr;
  const bool internals = std::strstr(value, "INTERNALS") != nullptr;
  s.traceInternals = internals ? 1 : 0;
  s.noBase = std::strstr(value, "NOBASE") != nullptr ? 1 : 0;
  s.noClass = std::strstr(value, "NOCLASS") != nullptr ? 1 : 0;
  // NOBASE or NOCLASS alone sets its flag but turns tracing off; it takes MEMORY or INTERNALS to
  // open a file.
  if (!memory && !internals) {
    s.traceOn = 0;
    return;
  }
  s.traceOn = 1;
  closeTraceFile();
  const char *name = std::getenv("DEBUGCX_FILE");
  s.traceFileName = name != nullptr ? name : "DEBUGCX.DTA";
  s.traceFile = std::fopen(s.traceFileName.c_str(), "we");
  if (s.traceFile == nullptr) {
    s.traceFileName = "DEBUGCX.DTB";
    s.traceFile = std::fopen(s.traceFileName.c_str(), "we");
  }
  if (s.traceFile == nullptr) {
    s.traceOn = 0;
    s.traceInternals = 0;
    return;
  }
  // Unbuffered, so text already traced is not lost in the stream's buffer if the process dies.
  std::setvbuf(s.traceFile, nullptr, _IONBF, 0);
}

void resetDefaultRepresentations() {
  uint16_t *reps = evalState().defaultRep;
  // The size is taken from the array itself; sizeof reps would be that of a pointer and leave
  // entries uncleared.
  std::memset(reps, 0, sizeof evalState().defaultRep);
  reps[1] = 5;
  reps[2] = 8;
  reps[3] = 2;
  reps[4] = 9;
  reps[5] = 6;
  reps[6] = 11;
  reps[7] = 6;
  reps[15] = 12;
}

void chooseDoubleByteMode() {
  EvalState &s = evalState();
  CPINFO info{};
  // A failed GetCPInfo counts as single-byte. Code page 932, with characters of up to 2 bytes,
  // gives 1; 1252 gives 0.
  s.dbcsMode = GetCPInfo(GetACP(), &info) && info.MaxCharSize > 1 ? 1 : 0;
  if (std::getenv("DEBUGDBCS") != nullptr) {
    s.dbcsMode = 1;
    s.dbcsSwitch = 1;
  }
}

} // namespace orx::cx
