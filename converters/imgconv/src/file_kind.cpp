/*
 * Matches a name's extension against four known ones and falls back on the dialog's filter
 * position when none fits.
 */
#include "file_kind.h"

#include <cctype>

namespace {

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  // The casts keep characters above 127 from reaching tolower as negative values, for which it is
  // undefined.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

} // namespace

std::optional<FileKind> kindOfFile(std::string_view fileName, int filterIndex) {
  // The search covers the whole path: for "my.dir\pic" the extension is ".dir\pic", which matches
  // nothing, so the filter decides.
  const size_t dot = fileName.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = fileName.substr(dot);
    if (sameText(extension, ".bmp"))
      return FileKind::bitmap;
    if (sameText(extension, ".cur"))
      return FileKind::cursor;
    if (sameText(extension, ".ico"))
      return FileKind::icon;
    if (sameText(extension, ".ptr"))
      return FileKind::pointer;
  }
  switch (filterIndex) {
  case filterBitmaps:
    return FileKind::bitmap;
  case filterCursors:
    return FileKind::cursor;
  case filterIcons:
    return FileKind::icon;
  case filterPointers:
    return FileKind::pointer;
  default:
    return std::nullopt;
  }
}
