// ZAMKMTRC: the macro trace in the listing: a traced procedure's invocation, the statements it
// executes and its end, with the time it ran.
#include "macro_activation.h"
#include "macro_code.h"
#include "macro_interpreter.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

using namespace pp::macro;

namespace {

// Writes trace lines to the listing as a procedure starts, executes statements and ends, with one
// action letter per call choosing the step. Statement numbers gather in a buffer in the
// interpreter state, and any other action prints what is pending first. The start time sits in the
// current activation's record, so an end that prints a time needs the same activation current as
// at the start and an earlier 'I' or 'B' there.
MACRO_RUN_STATE &run() { return *currentRun(); }
uint8_t *record(int32_t at = 0) { return ZAMKUTR(run().activation, at); }

constexpr char LABEL[] = " Executed statement(s): ";

void localTime(uint8_t time[4]) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  time[0] = static_cast<uint8_t>(local.tm_hour);
  time[1] = static_cast<uint8_t>(local.tm_min);
  time[2] = static_cast<uint8_t>(local.tm_sec);
  time[3] = static_cast<uint8_t>(now.tv_nsec / 10000000);
}

void timeOfDay(uint8_t time[4]) {
  // A clock set in the interpreter state replaces the system time; it must fill the same four
  // bytes: hour, minute, second, hundredths.
  INTERPRETER_STATE &in = run().interpreter;
  (in.clock ? in.clock : localTime)(time);
}

// The procedure's name padded to 100 columns.
std::string macroName() {
  const uint8_t *p = procedureEntry(run().current_pass);
  const int32_t n = std::clamp<int32_t>(load<int16_t>(p + PT_NAME_LENGTH), 0, 100);
  std::string name(reinterpret_cast<const char *>(p + PT_NAME), static_cast<size_t>(n));
  name.resize(100, ' ');
  return name;
}

// The whole buffer is printed, so it is blanked again afterwards; otherwise digits of the old line
// would show between the shorter numbers of the next.
void flushStatements() {
  INTERPRETER_STATE &in = run().interpreter;
  if (in.trace_used == 0)
    return;
  printText(1, std::string(LABEL) + std::string(in.trace_numbers, sizeof in.trace_numbers));
  std::fill(std::begin(in.trace_numbers), std::end(in.trace_numbers), ' ');
  in.trace_used = 0;
}

void startTime() {
  uint8_t time[4];
  timeOfDay(time);
  std::copy(time, time + 4, record(AR_TRACE_STATE));
}

std::string endedLine(bool timed) {
  if (!timed)
    return "Macro '" + macroName() + "' execution has ended.";
  uint8_t end[4];
  timeOfDay(end);
  return timedEndLine(macroName(), record(AR_TRACE_STATE), end);
}

} // namespace

std::string pp::macro::timedEndLine(std::string name, const uint8_t start[4],
                                    const uint8_t end[4]) {
  name.resize(100, ' ');
  std::string line = "Macro '" + name + "' execution has ended.";
  const auto hundredths = [](const uint8_t *t) {
    return t[0] * 360000 + t[1] * 6000 + t[2] * 100 + t[3];
  };
  int32_t elapsed = hundredths(end) - hundredths(start);
  // A negative difference means midnight passed, so one day in hundredths is added: from
  // 23:59:59.50 (8639950) to 00:00:01.25 (125) gives -8639825, then 175, or 1.75 seconds. A run of
  // a day or more loses its whole days.
  if (elapsed < 0)
    elapsed += 8640000;
  char time[32];
  std::snprintf(time, sizeof time, "%4d.%2d seconds", elapsed / 100, elapsed % 100);
  line += "    Execution time for macro was ";
  return line + time;
}

extern "C" void ZAMKMTRC(char action) {
  MACRO_RUN_STATE &r = run();
  INTERPRETER_STATE &in = r.interpreter;
  if (action == 'L') {
    const int32_t number = MACRO_INSTRUCTION{r.cursor.address}.get<int32_t>(LM_STATEMENT);
    // Only consecutive repeats are dropped: 12, 12, 13, 12 is listed as 12 13 12, so loops stay
    // visible.
    if (number == in.trace_last)
      return;
    in.trace_last = number;
    const std::string digits = std::to_string(number);
    // A number is never split across lines: with 92 columns used, 1234 would reach 96, so the line
    // is printed and 1234 starts the next one. The extra column added below leaves a blank between
    // numbers.
    if (in.trace_used + static_cast<int32_t>(digits.size()) >= 96)
      flushStatements();
    std::copy(digits.begin(), digits.end(), in.trace_numbers + in.trace_used);
    in.trace_used = static_cast<int16_t>(in.trace_used + digits.size() + 1);
    return;
  }
  flushStatements();
  const std::string invoked = "Macro '" + macroName() + "' has been invoked";
  switch (action) {
  case 'I':
    std::fill(std::begin(in.trace_numbers), std::end(in.trace_numbers), ' ');
    in.trace_used = 0;
    // Forgets the last number, so that a procedure starting at the statement traced last still
    // lists it.
    in.trace_last = 0;
    printText(1, invoked);
    printText(1, "");
    printText(1, "Execution order for macro '" + macroName() + "' is:");
    startTime();
    break;
  case 'B':
    printText(1, invoked);
    startTime();
    break;
  case 'O':
    printText(1, invoked);
    break;
  case 'T':
    printText(1, endedLine(true));
    printText(1, "");
    break;
  case 'E':
    printText(1, endedLine(true));
    break;
  case 'N':
    printText(1, endedLine(false));
    break;
  default:
    break;
  }
}
