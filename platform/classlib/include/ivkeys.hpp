// The class library's virtual-key numbers and the one table that maps the
// window core's key codes to them. Code 3 is Backspace (with Ctrl it toggles
// a breakpoint in the source views); 32 is F9, 35 is F12.
#pragma once

#include <cstdint>

namespace IVirtualKeys {

enum VirtualKey : unsigned long {
  noKey = 0,
  tab = 1,
  backTab = 2,
  backSpace = 3,
  esc = 4,
  newLine = 5, // the main Enter key
  enter = 6,   // the numeric pad's Enter key
  space = 7,
  shift = 8,
  ctrl = 9,
  alt = 10,
  deleteKey = 11,
  home = 12,
  end = 13,
  pageUp = 14,
  pageDown = 15,
  left = 16,
  right = 17,
  up = 18,
  down = 19,
  insert = 20,
  f1 = 24,
  f2 = 25,
  f3 = 26,
  f4 = 27,
  f5 = 28,
  f6 = 29,
  f7 = 30,
  f8 = 31,
  f9 = 32,
  f10 = 33,
  f11 = 34,
  f12 = 35
};

struct Mapping {
  uint32_t coreKey;
  VirtualKey key;
};

// The core's key codes (its VK_ values) and their virtual keys. Tab with
// Shift is backTab; Enter with the extended-key flag is the pad's enter.
inline constexpr Mapping table[] = {
    {0x09, tab},   {0x08, backSpace}, {0x1B, esc},      {0x0D, newLine},   {0x20, space},
    {0x10, shift}, {0x11, ctrl},      {0x12, alt},      {0x2E, deleteKey}, {0x24, home},
    {0x23, end},   {0x21, pageUp},    {0x22, pageDown}, {0x25, left},      {0x27, right},
    {0x26, up},    {0x28, down},      {0x2D, insert},   {0x70, f1},        {0x71, f2},
    {0x72, f3},    {0x73, f4},        {0x74, f5},       {0x75, f6},        {0x76, f7},
    {0x77, f8},    {0x78, f9},        {0x79, f10},      {0x7A, f11},       {0x7B, f12}};

// The virtual key of core key CODE; noKey when it has none.
constexpr VirtualKey fromCoreKey(uint32_t code, bool shiftDown = false, bool extended = false) {
  for (const Mapping &m : table)
    if (m.coreKey == code) {
      if (m.key == tab && shiftDown)
        return backTab;
      if (m.key == newLine && extended)
        return enter;
      return m.key;
    }
  return noKey;
}

} // namespace IVirtualKeys
