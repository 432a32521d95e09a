// The i386 run time's platform debugs no programs: no twins are made there.
#include "debug/debug_twin_cache.h"

namespace win32::debug {

std::string cached_twin(const std::string &) { return {}; }
std::string cached_library_twin(const std::string &) { return {}; }

} // namespace win32::debug
