// Phase table, phase timing ("timer.dmp") and the phase trace ("trace.dmp").
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int PHASE_COUNT = 53;

struct PhaseInfo {
  char name[21];
  uint8_t reserved[8];
  uint8_t level;
  bool in_optimizer;
  bool groups[6]; // G1 Translate .. G6 Loop
};

extern const PhaseInfo phase_table[PHASE_COUNT];

enum : int8_t {
  PHASE_MAIN = 0,
  PHASE_INITIALIZATION = 1,
  PHASE_TERMINATION = 2,
  PHASE_TRANSLATE = 3,
  PHASE_BUILD_PROCEDURE = 4,
  PHASE_PROCESS_WCODE = 5,
  PHASE_TRANSFORM1 = 6,
  PHASE_INLINING = 7,
  PHASE_TRANSFORM2 = 8,
  PHASE_OPTIMIZER = 10,
  PHASE_TRANSFORM_LLI = 39,
  PHASE_TRAVERSE_TREES = 42,
  PHASE_FIX_INSTRUCTIONS = 43,
  PHASE_PEEPHOLE = 44,
  PHASE_SCHEDULING1 = 45,
  PHASE_REGISTER_ASSIGN = 46,
  PHASE_PROLOGUE_EPILOGUE = 47,
  PHASE_VALUE_TRACKING1 = 48,
  PHASE_SCHEDULING2 = 49,
  PHASE_VALUE_TRACKING2 = 50,
  PHASE_EMIT = 51,
};

struct PhaseTimer {
  double start[PHASE_COUNT];
  double total[PHASE_COUNT];
  int32_t count[PHASE_COUNT];
  bool timing_on;
  bool tracing_on;
  bool inside_inlining;
  FILE *report;
  FILE *trace;
};

extern PhaseTimer phase_timer;

// Reads OBE_TIMER and OBE_TRACE (the construction before backend_main).
void timer_construct(PhaseTimer *timer);
// Clears the arrays and opens the files (start of backend_main).
void timer_setup(PhaseTimer *timer);
void timer_phase_begin(PhaseTimer *timer, int8_t phase);
void timer_phase_end(PhaseTimer *timer, int8_t phase);
// Writes the summary and detail report when timing is on.
void timer_report(PhaseTimer *timer);
// Closes both files.
void timer_destroy(PhaseTimer *timer);

// Milliseconds since the process started, on the platform's drivable clock.
double timer_clock_ms();
