// The kind of an image file, told from its name or the file dialog's filter.
#pragma once

#include <optional>
#include <string_view>

enum class FileKind { bitmap, cursor, icon, pointer };

// Filter positions of the file dialogs (1-based, as the dialog reports them).
enum FileFilter { filterAllFiles = 1, filterBitmaps, filterCursors, filterIcons, filterPointers };

// The extension after the last "." decides (without regard to case); with no
// known extension the filter does; "All files" cannot tell.
std::optional<FileKind> kindOfFile(std::string_view fileName, int filterIndex);
