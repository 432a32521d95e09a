// The kind of project the PL/I guide creates.
#pragma once

#include <cstdint>

// The kind page yields Empty to ZOQ_Local; Existing is a project made from a
// solution file the user names.
enum Project : uint8_t { Empty = 0, Cadrell = 1, ZOQ_NFS = 2, ZOQ_Local = 3, Existing = 4 };
