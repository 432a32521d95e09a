// FILETIME helpers shared by the time and file calls.
#pragma once

#include "win32/time.h"

#include <cstdint>

namespace win32 {

uint64_t unix_ms_to_filetime(int64_t unix_ms);
int64_t filetime_to_unix_ms(uint64_t ticks);
uint64_t filetime_value(const FILETIME &ft);
FILETIME make_filetime(uint64_t ticks);
bool ticks_to_systemtime(uint64_t ticks, SYSTEMTIME &st);
bool systemtime_to_ticks(const SYSTEMTIME &st, uint64_t &ticks);
// Offset of local time (TZ) from UTC at the given instant.
int64_t local_offset_seconds(int64_t unix_seconds);

} // namespace win32
