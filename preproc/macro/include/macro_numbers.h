// Numeric literals and number formatting.
#pragma once

#include <cstdint>

extern "C" {

enum : int16_t { CV_INVALID = 6 };

// Literal at cv_field of length cv_width into cv_value; cv_error = 6 when
// invalid.
void ZAMKCVB();
// Character literal with suffix X (to bytes) or B (checked), in place.
void ZAMKHTC(char *text, int32_t *length, char suffix);
// cv_value in decimal into cv_field of cv_width positions (widened when
// needed).
void ZAMKCVD();
int32_t ZAMKLTOA(int32_t value, char *output, int32_t base);
void ZAMKCVH(const uint8_t *input, char *output, int32_t count);

} // extern "C"
