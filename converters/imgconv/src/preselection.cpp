/*
 * Sorts an image by colour count, size and origin into one of 15 flags, and turns the flags into
 * 60 stored bytes and back. The flag number links the parts: it indexes the flags and the control
 * table, and four times it is the flag's offset in the stored bytes. Renumbering a flag therefore
 * means changing the table too, and gives values already stored another meaning.
 */
#include "preselection.h"

#include "imgconv_ids.h"

#include <algorithm>

std::optional<int> preselectionFlag(int32_t colourCount, int32_t width, int32_t height,
                                    bool fromWindows) {
  switch (colourCount) {
  case 2:
    switch (width) {
    case 32:
      // Height counts only here, to part 32 x 16 from 32 x 32. Elsewhere width alone decides, so a
      // 16-colour image 32 wide gets flag 11 or 2 at any height.
      if (height == 16)
        return fromWindows ? 13 : 9;
      return fromWindows ? 12 : 0;
    case 20:
      return 6;
    case 16:
      return 7;
    default:
      return std::nullopt;
    }
  case 16:
    switch (width) {
    case 40:
      return 1;
    case 32:
      return fromWindows ? 11 : 2;
    case 16:
      return fromWindows ? 14 : 3;
    case 20:
      return 4;
    case 64:
      return 5;
    default:
      return std::nullopt;
    }
  case 256:
    switch (width) {
    case 40:
      return 8;
    case 64:
      return 10;
    default:
      return std::nullopt;
    }
  default:
    return std::nullopt;
  }
}

const std::array<int, preselectionFlagCount> &preselectionControls() {
  static const std::array<int, preselectionFlagCount> controls = {
      IDC_KAVOS_32X32_2,   IDC_KAVOS_40X40_16,  IDC_KAVOS_32X32_16,  IDC_KAVOS_16X16_16,
      IDC_KAVOS_20X20_16,  IDC_KAVOS_64X64_16,  IDC_KAVOS_20X20_2,   IDC_KAVOS_16X16_2,
      IDC_KAVOS_40X40_256, IDC_KAVOS_32X16_2,   IDC_KAVOS_64X64_256, IDC_WINDOWS_32X32_16,
      IDC_WINDOWS_32X32_2, IDC_WINDOWS_32X16_2, IDC_WINDOWS_16X16_16};
  return controls;
}

void applyStoredPreselection(std::span<const unsigned char> value, PreselectionFlags &flags) {
  // Byte by byte, as the value would land on the flags in memory: a value
  // that ends inside a flag changes only its low bytes.
  const size_t bytes = std::min<size_t>(value.size(), flags.size() * 4);
  for (size_t i = 0; i < bytes; ++i) {
    auto v = static_cast<uint32_t>(flags[i / 4]);
    const unsigned shift = 8 * (i % 4);
    // Replaces one byte and keeps the other three. With a 5-byte value, i = 4 gives flag 1 and
    // shift 0, so only the low byte of flag 1 changes and flags 2 to 14 stay as they were.
    v = (v & ~(0xFFu << shift)) | static_cast<uint32_t>(value[i]) << shift;
    flags[i / 4] = static_cast<int32_t>(v);
  }
}

std::array<unsigned char, preselectionFlagCount * 4>
storedPreselection(const PreselectionFlags &flags) {
  std::array<unsigned char, preselectionFlagCount * 4> bytes{};
  for (size_t i = 0; i < flags.size(); ++i) {
    const auto v = static_cast<uint32_t>(flags[i]);
    for (int b = 0; b < 4; ++b)
      bytes[4 * i + b] = static_cast<unsigned char>(v >> (8 * b));
  }
  return bytes;
}

PreselectionFlags defaultPreselection() {
  PreselectionFlags flags;
  flags.fill(1);
  return flags;
}
