// The style cache and the pending line class.
#ifndef PLISCAN_STYLE_CACHE_H
#define PLISCAN_STYLE_CACHE_H

#include "tessel.h"

#include <array>
#include <cstdint>

constexpr int kStyleSlotSize = 2500; // 2499 letters and a terminator

struct StyleSlot {
  uint8_t dirty = 0;
  char styles[kStyleSlotSize] = {};
  size_t length = 0; // of styles
  char oldStyles[kStyleSlotSize] = {};
  EDIT_LINE *line = nullptr;
  uint8_t hasCode = 0;
  int loaded = 0;
};

struct StyleCache {
  std::array<StyleSlot, 5> slots;
  // Text length of the line styleSpan looked at last; text does not change during a scan.
  EDIT_LINE *spanLine = nullptr;
  int spanLength = 0;
  // Number of the line styled last; numbers do not change during a scan.
  EDIT_LINE *numberedLine = nullptr;
  int number = 0;
};

struct ClassState {
  EDIT_LINE *line = nullptr;
  uint32_t bits = 0;
  bool pending = false;
};

#endif
