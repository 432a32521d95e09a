// Phase timing and tracing.
#include "driver/timer.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Measures the time spent in each back-end phase and writes it as two tables to timer.dmp, and can
// log each phase entry to trace.dmp. Callers bracket a phase with timer_phase_begin and
// timer_phase_end, which use the phase number as an index into phase_table and the timer's arrays.
// A parent's time includes its children's, so timer_report can derive the OTHER rows by
// subtraction. timer_construct must run before timer_setup, because setup closes whatever file
// pointers it finds.
constexpr PhaseInfo row(const char (&name)[21], uint8_t level, bool opt, int group) {
  PhaseInfo p{};
  for (int i = 0; i < 21; ++i)
    p.name[i] = name[i];
  p.level = level;
  p.in_optimizer = opt;
  if (group > 0)
    p.groups[group - 1] = true;
  return p;
}

const DWORD g_start_ticks = GetTickCount();

void put(FILE *f, const std::string &s) { std::fwrite(s.data(), 1, s.size(), f); }

std::string format(const char *fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

void write_part(PhaseTimer *t, bool detail) {
  FILE *f = t->report;
  const std::string sep =
      "|==============================================================================|\r\n";
  double main_total = t->total[0];
  put(f, "\r\n");
  put(f, sep);
  put(f, detail ? "|DETAILED REPORT:           " : "|SUMMARY REPORT:            ");
  put(f, format("%5.1f", main_total / 1000.0));
  put(f, "s                    100.0%                   |\r\n");
  put(f, sep);
  // Six spaces fewer per level match the six added per level in the loop below: level 2 gets 12 in
  // front and 7 behind, 19 together as at level 0, so the right border stays in line.
  static const char *const tails[4] = {"                   |", "             |", "       |", " |"};
  // Starts at 1 because row 0, Main, is already the figure in the heading.
  for (int p = 1; p < PHASE_COUNT; ++p) {
    const PhaseInfo &info = phase_table[p];
    if (!detail && info.level > 1)
      continue;
    char count[16];
    std::snprintf(count, sizeof count, "(%4d) ", static_cast<int>(t->count[p]));
    // Main can total 0 ms in a run shorter than one clock tick; the share is then 0 instead of a
    // division by zero.
    double share = main_total != 0.0 ? t->total[p] / main_total * 100.0 : 0.0;
    char times[80];
    std::snprintf(times, sizeof times, "%5.1fs                     %4.1f%%", t->total[p] / 1000.0,
                  share);
    std::string line = "|" + std::string(info.name, 20) + count;
    for (int l = 0; l < info.level; ++l)
      line += "      ";
    line += times;
    line += tails[info.level];
    put(f, line + "\r\n");
  }
  put(f, sep);
  put(f, "\r\n");
  std::fflush(f);
}

} // namespace

// clang-format off
const PhaseInfo phase_table[PHASE_COUNT] = {
    row("Main                ", 0, false, 0),
    row("Initialization      ", 0, false, 0),
    row("Termination         ", 0, false, 0),
    row("Translate           ", 0, false, 0),
    row("  Build Procedure   ", 1, false, 1),
    row("    Process WCode   ", 2, false, 2),
    row("    Transform #1    ", 2, false, 2),
    row("    Inlining        ", 2, false, 2),
    row("    Transform #2    ", 2, false, 2),
    row("    OTHER (Build)   ", 2, false, 2),
    row("  Optimizer         ", 1, true, 1),
    row("*   DFG             ", 2, true, 3),
    row("*     CFG Build     ", 3, true, 4),
    row("*     SSA Build     ", 3, true, 4),
    row("*     Shadows       ", 3, true, 4),
    row("*     Value Numbers ", 3, true, 4),
    row("*     Const Prop    ", 3, true, 4),
    row("*     Copy Prop     ", 3, true, 4),
    row("*     Dead Store    ", 3, true, 4),
    row("*     ForwardStore  ", 3, true, 4),
    row("*     If Conversion ", 3, true, 4),
    row("*     RCE           ", 3, true, 4),
    row("*     Global CSE    ", 3, true, 4),
    row("*     Checking SSA  ", 3, true, 4),
    row("*     OTHER (DFG)   ", 3, true, 4),
    row("    Walk            ", 2, true, 3),
    row("      Global Walk   ", 3, true, 5),
    row("      Local Walk    ", 3, true, 5),
    row("      Late Opts     ", 3, true, 5),
    row("      Rerun Walk    ", 3, true, 5),
    row("      OTHER (Walk)  ", 3, true, 5),
    row("    CSE             ", 2, true, 3),
    row("    Loop            ", 2, true, 3),
    row("      Loop Build    ", 3, true, 6),
    row("      Invariant     ", 3, true, 6),
    row("      Induction     ", 3, true, 6),
    row("      Unrolling     ", 3, true, 6),
    row("      Reg Assign    ", 3, true, 6),
    row("      OTHER (Loop)  ", 3, true, 6),
    row("    Transform LLI   ", 2, true, 3),
    row("    Adjust Trees    ", 2, true, 3),
    row("    OTHER (Opt)     ", 2, true, 3),
    row("  Traverse Trees    ", 1, false, 1),
    row("  Fix Instructions  ", 1, false, 1),
    row("  Peephole Opt      ", 1, false, 1),
    row("  Scheduling #1     ", 1, false, 1),
    row("  Register Assign   ", 1, false, 1),
    row("  Prologue/Epilogue ", 1, false, 1),
    row("  Value Tracking #1 ", 1, false, 1),
    row("  Scheduling #2     ", 1, false, 1),
    row("  Value Tracking #2 ", 1, false, 1),
    row("  Emit Binary/Asm   ", 1, false, 1),
    row("  OTHER (Translate) ", 1, false, 1),
};
// clang-format on

PhaseTimer phase_timer;

// The subtraction is done in unsigned 32-bit ticks before the conversion, so a wrap of the system
// counter still gives the right difference: start 0xFFFFFFF0 and now 0x10 give 32 ms.
double timer_clock_ms() { return static_cast<double>(GetTickCount() - g_start_ticks); }

void timer_construct(PhaseTimer *t) {
  // Clears the file pointers without closing them, so the timer must have no file open here.
  std::memset(t, 0, sizeof *t);
  // The presence of the variable counts, not its value: OBE_TIMER=0 turns timing on too.
  t->timing_on = std::getenv("OBE_TIMER") != nullptr;
  t->tracing_on = std::getenv("OBE_TRACE") != nullptr;
}

void timer_setup(PhaseTimer *t) {
  // Closes the files of an earlier setup before their pointers are replaced.
  timer_destroy(t);
  std::memset(t->start, 0, sizeof t->start);
  std::memset(t->total, 0, sizeof t->total);
  std::memset(t->count, 0, sizeof t->count);
  t->inside_inlining = false;
  // Append mode keeps earlier reports, and binary mode leaves the written CR LF pairs as they are.
  // If the open fails the pointer is null and timer_report returns early.
  if (t->timing_on)
    t->report = std::fopen("timer.dmp", "ab");
  if (t->tracing_on)
    t->trace = std::fopen("trace.dmp", "ab");
}

// There is one start slot per phase, so a phase may contain others but not itself: a second begin
// would overwrite the first start time.
void timer_phase_begin(PhaseTimer *t, int8_t phase) {
  if (phase < 0 || phase >= PHASE_COUNT)
    return;
  if (t->timing_on) {
    // During inlining, optimizer phases are counted but not timed, so their time stays with the
    // phase around them. timer_phase_end applies the same test, so inside_inlining must not change
    // between the two calls.
    if (!(t->inside_inlining && phase_table[phase].in_optimizer))
      t->start[phase] = timer_clock_ms();
    ++t->count[phase];
  }
  if (t->tracing_on && t->trace != nullptr) {
    char count[16];
    std::snprintf(count, sizeof count, "%6d\r\n", static_cast<int>(t->count[phase]));
    put(t->trace, std::string(phase_table[phase].name, 20) +
                      (t->inside_inlining ? "  (Inlining)   " : "               ") + count);
    // Flushed per line, so the log shows the last phase entered even when the process dies in it.
    std::fflush(t->trace);
  }
}

void timer_phase_end(PhaseTimer *t, int8_t phase) {
  if (phase < 0 || phase >= PHASE_COUNT || !t->timing_on)
    return;
  if (t->inside_inlining && phase_table[phase].in_optimizer)
    return;
  t->total[phase] += timer_clock_ms() - t->start[phase];
  t->start[phase] = 0;
}

// Call after the Main phase has ended, since total[0] is the base of the percentages.
void timer_report(PhaseTimer *t) {
  if (!t->timing_on || t->report == nullptr)
    return;
  struct Other {
    int row;
    int parent;
    int group;
  };
  // Each entry is the row to fill, its parent and a zero-based index into groups, where row()
  // takes the group one-based. {9, 4, 1} sets OTHER (Build) to Build Procedure minus rows 5 to 8:
  // 100 ms with children of 20, 30, 10 and 25 leaves 15.
  const Other others[6] = {{52, 3, 0},  {9, 4, 1},   {41, 10, 2},
                           {24, 11, 3}, {30, 25, 4}, {38, 32, 5}};
  for (const Other &o : others) {
    double sum = 0;
    // The OTHER row belongs to its own group, so its total must still be the 0 from timer_setup
    // when the sum is taken.
    for (int p = 0; p < PHASE_COUNT; ++p)
      if (phase_table[p].groups[o.group])
        sum += t->total[p];
    t->total[o.row] = t->total[o.parent] - sum;
  }
  write_part(t, false);
  write_part(t, true);
}

void timer_destroy(PhaseTimer *t) {
  if (t->report != nullptr)
    std::fclose(t->report);
  if (t->trace != nullptr)
    std::fclose(t->trace);
  t->report = t->trace = nullptr;
}
