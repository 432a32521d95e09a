// The language level, the signedness of char, long long and the long double form, turned into
// predefined macros and the switches the rest of the compiler reads.
#pragma once

#include <cstdint>

namespace orx::fe {

struct FeOptionRecord;

// Feature bits set from the current options.
inline constexpr uint8_t kFeFeatureNonAnsi = 0x20;    // features[0]: compatible or extended level
inline constexpr uint8_t kFeFeatureLongLong = 0x01;   // features[1]: long long is on
inline constexpr uint8_t kFeFeatureLongDouble = 0x20; // features[2]: long double is not 80-bit

struct FeLanguageState {
  uint8_t features[3] = {0, 0, 0};
  // The compatible level's switch is feCompatLevel().
  bool extended = false;
  bool extendedKeywords = false;
};
FeLanguageState &feLanguageState();

// Defines "__ANSI__", "__COMPAT__" or "__EXTENDED__", "_CHAR_SIGNED" or "_CHAR_UNSIGNED" and,
// with long long, "_LONG_LONG" for the current driver's settings, and sets the level switches.
// REDEFINE first takes the six names away, so that only the current level's stay.
void feSetLanguageLevelMacros(bool redefine);
// "__LONGDOUBLE80" and the long double size of the target for the current settings.
void feSetLongDouble(bool redefine);
// Puts the driver's option sub-record back to its start values: both lists emptied, no limit,
// every switch on.
void feResetOptionRecord(FeOptionRecord &record);

} // namespace orx::fe
