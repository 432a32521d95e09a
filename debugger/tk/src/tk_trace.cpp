// The trace file "toolkit.dta" and the mapping of engine return codes.
#include "tk_private.hpp"

#include "codec/epdc_return_codes.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::atomic<uint16_t> recorded_code{0};
std::mutex trace_lock;
bool trace_file_started = false;

struct Code_Map {
  int32_t engine;
  uint16_t toolkit;
};

// The engine codes without a name are ones this system's engine never sends.
constexpr Code_Map code_map[] = {
    {EPDC_RC_OK, 0},
    {EPDC_RC_FAILED, 261},
    {2, 262},
    {EPDC_RC_BAD_DISPLAY_STYLE, 263},
    {EPDC_RC_NO_PART, 257},
    {EPDC_RC_BAD_VIEW, 283},
    {EPDC_RC_NOT_READABLE, 282},
    {28, 284},
    {29, 285},
    {126, 277},
    {127, 275},
    {EPDC_RC_PROCESS_FAILED, 264},
    {129, 265},
    {EPDC_RC_REFUSED, 266},
    {EPDC_RC_VALUE_REFUSED, 267},
    {132, 268},
    {EPDC_RC_NO_TYPES, 269},
    {134, 270},
    {EPDC_RC_STOPPED, 276},
    {EPDC_RC_NOT_RUNNABLE, 279},
    {EPDC_RC_NOT_ACCEPTED, 256},
    {EPDC_RC_NO_EVENT, 258},
    {EPDC_RC_NO_BREAKPOINT, 260},
    {EPDC_RC_NOT_SUPPORTED, 281},
    {EPDC_RC_ZERO_FREQUENCY, 259},
    {EPDC_RC_NOT_EVALUATED, 271},
    {317, 255},
    {EPDC_RC_NO_DEFAULT_ENTRIES, 278},
    {EPDC_RC_NOT_CHANGED, 272},
    {EPDC_RC_AMBIGUOUS, 273},
    {EPDC_RC_IN_STACK_FRAME, 274},
    {EPDC_RC_WALK_FAILED, 280},
};

} // namespace

uint16_t tk_trace(tk_connection *, uint16_t code, const char *text) {
  // 277 (the engine's 126) sticks once recorded.
  uint16_t expected = recorded_code.load();
  while (expected != 277 && !recorded_code.compare_exchange_weak(expected, code)) {
  }
  if (std::getenv("TKDUMP") != nullptr) {
    std::lock_guard guard(trace_lock);
    FILE *file = std::fopen("toolkit.dta", trace_file_started ? "a" : "w");
    if (file != nullptr) {
      trace_file_started = true;
      if (code != 0)
        std::fprintf(file, "%s - rc = %d\n", text, code);
      else
        std::fprintf(file, "%s\n", text);
      std::fclose(file);
    }
  }
  return recorded_code.load();
}

void tk_trace_reset(bool restart_file) {
  recorded_code.store(0);
  if (restart_file) {
    std::lock_guard guard(trace_lock);
    trace_file_started = false;
  }
}

uint16_t trans_execrc(int32_t engine_code) {
  for (const Code_Map &row : code_map)
    if (row.engine == engine_code)
      return row.toolkit;
  tk_trace(nullptr, static_cast<uint16_t>(engine_code), "trans_execrc 1");
  return 299;
}
