// The predicate that chooses between the Group and the Items layout.
#pragma once

#include "file_kind.h"

// Group mode, except for bitmaps written to Windows: there is no writer for
// several Windows bitmaps in one file.
constexpr bool groupLayout(bool groupMode, FileKind kind, bool writeWindows) {
  return groupMode && !(kind == FileKind::bitmap && writeWindows);
}
