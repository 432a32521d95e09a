// Attributes synthesised from a Linux file's status.
#pragma once

#include "win32/base.h"

#include <string_view>
#include <sys/stat.h>

namespace win32 {

DWORD attributes_of(const struct stat &st, std::string_view name);

} // namespace win32
