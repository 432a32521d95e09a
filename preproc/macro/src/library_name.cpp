// The library search for a macro named by the caller rather than by the current name.
#include "macro_driver.h"
#include "macro_run.h"

#include <algorithm>
#include <cstring>

namespace pp::macro {
namespace {
MACRO_RUN_STATE &run() { return *currentRun(); }
} // namespace
} // namespace pp::macro

using namespace pp::macro;

uint8_t pp::macro::compileFromLibrary(const char *name, int32_t length) {
  MACRO_RUN_STATE &r = run();
  char kept[sizeof r.current_name];
  std::memcpy(kept, r.current_name, sizeof kept);
  const int32_t kept_length = r.current_name_length;
  std::memset(r.current_name, ' ', sizeof r.current_name);
  const auto n = static_cast<size_t>(std::min<int32_t>(length, sizeof r.current_name));
  std::memcpy(r.current_name, name, n);
  r.current_name_length = static_cast<int32_t>(n);
  const uint8_t result = ZAMKCSLB();
  std::memcpy(r.current_name, kept, sizeof kept);
  r.current_name_length = kept_length;
  return result;
}
