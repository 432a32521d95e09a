// Image preselection: which of the 15 flags decides an image's check box,
// and the flags' stored form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

constexpr int preselectionFlagCount = 15;
using PreselectionFlags = std::array<int32_t, preselectionFlagCount>;

// The registry key under the local-machine root; the value has the same name.
inline constexpr const char *preselectionKey = "Software\\ORX\\Resource Converter\\Preselect";

// The flag of the image's class, or none when it belongs to no class.
std::optional<int> preselectionFlag(int32_t colourCount, int32_t width, int32_t height,
                                    bool fromWindows);

// The dialog control of each flag, in flag order.
const std::array<int, preselectionFlagCount> &preselectionControls();

// A stored value replaces as many leading flags as it holds (at most 15).
void applyStoredPreselection(std::span<const unsigned char> value, PreselectionFlags &flags);
// The stored value: the flags as 32-bit little-endian integers.
std::array<unsigned char, preselectionFlagCount * 4> storedPreselection(const PreselectionFlags &);

PreselectionFlags defaultPreselection();
