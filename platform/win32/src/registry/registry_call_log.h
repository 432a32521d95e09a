// Recording side of the test-only registry log (win32/registry_log.h).
#pragma once

#include "win32/registry_log.h"

namespace win32::registry_log {

// True while a test records.
bool recording();
void record(Entry entry);

} // namespace win32::registry_log
