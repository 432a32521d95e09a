// System metrics of the headless screen: fixed defaults a test can change.
#include "windows/window_state.h"

#include <array>
#include <atomic>
#include <mutex>

namespace {

// Keeps one atomic integer for each metric index, filled from this table on first use. An index
// outside the range, or one that has no entry here, reads as zero. The same table decides which
// metrics may be set and supplies the values a reset writes back.
constexpr std::array<std::pair<int, int>, 15> kDefaults{{
    {SM_CXSCREEN, 1024},
    {SM_CYSCREEN, 768},
    {SM_CXVSCROLL, 16},
    {SM_CYHSCROLL, 16},
    {SM_CYCAPTION, 19},
    {SM_CYMENU, 19},
    {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3},
    {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},
    {SM_CXFRAME, 3},
    {SM_CYFRAME, 3},
    {SM_CYVSCROLL, 16},
    {SM_CXDOUBLECLK, 4},
    {SM_CYDOUBLECLK, 4},
}};

std::array<std::atomic<int>, SM_CMETRICS> &metrics() {
  static std::array<std::atomic<int>, SM_CMETRICS> values{};
  static std::once_flag filled;
  std::call_once(filled, [] {
    for (const auto &[index, value] : kDefaults)
      values[static_cast<size_t>(index)] = value;
  });
  return values;
}

bool known(int index) {
  for (const auto &[i, value] : kDefaults)
    if (i == index)
      return true;
  return false;
}

} // namespace

namespace win32::window {

int metric(int index) {
  return index >= 0 && index < SM_CMETRICS ? metrics()[static_cast<size_t>(index)].load() : 0;
}

} // namespace win32::window

extern "C" int WINAPI GetSystemMetrics(int index) { return win32::window::metric(index); }

extern "C" BOOL WINAPI OrxSetSystemMetric(int index, int value) {
  // Refusing indices without a default means a reset can undo every change made here, and keeps
  // the array access below in range.
  if (!known(index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  metrics()[static_cast<size_t>(index)] = value;
  return TRUE;
}

// Metrics are stored one by one, so a concurrent reader may see some reset and others not yet.
extern "C" void WINAPI OrxResetSystemMetrics(void) {
  for (const auto &[index, value] : kDefaults)
    metrics()[static_cast<size_t>(index)] = value;
}
