// The trace file "toolkit.dta" and the mapping of engine return codes.
#include "tk_private.hpp"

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

constexpr Code_Map code_map[] = {
    {0, 0},     {1, 261},   {2, 262},   {3, 263},   {5, 257},   {11, 283},  {16, 282},  {28, 284},
    {29, 285},  {126, 277}, {127, 275}, {128, 264}, {129, 265}, {130, 266}, {131, 267}, {132, 268},
    {133, 269}, {134, 270}, {243, 276}, {301, 279}, {305, 256}, {306, 258}, {307, 260}, {309, 281},
    {310, 259}, {315, 271}, {317, 255}, {318, 278}, {319, 272}, {322, 273}, {323, 274}, {325, 280},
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
