// Message files and the system's own message texts.
#pragma once

#include "win32/base.h"

#include <optional>
#include <string>

namespace win32 {

// The text of NUMBER in the message file at PATH, lines joined by CR LF,
// without the final line end; nullopt when the file has no such number.
std::optional<std::string> catalog_message(const std::string &path,
                                           DWORD number);
// The text of a system error code, or nullopt.
std::optional<std::string> system_message(DWORD code);

} // namespace win32
