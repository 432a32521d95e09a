// What the file dialog shows of a folder: its subfolders and the files that
// match the type filter, read from the file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32::file_dialog {

struct Listing {
  // ".." first (below the root), then the subfolders.
  std::vector<std::string> folders;
  // The files matching the patterns.
  std::vector<std::string> files;
  // Why the folder could not be read (its lists then empty); empty when it
  // could.
  std::string error;
};

// FOLDER (a Linux path) listed: names beginning with '.' left out, each
// list sorted without regard to case; PATTERNS is a ';'-separated list of
// FindFirstFileA patterns ("*.exe;*.dll"), empty taking every file.
Listing list_folder(const std::string &folder, const std::string &patterns);

// Whether NAME holds a '*' or '?'.
bool has_wildcards(std::string_view name);

// FOLDER after entering SUB, ".." its parent (the root stays the root).
std::string enter(const std::string &folder, const std::string &sub);

struct Place {
  std::string folder; // absolute, normalised, with the case of the disk
  std::string name;   // the last part: a name or a pattern; empty for a folder
};

// A name a person typed (or the dialog starts with) taken from FOLDER: a
// Win32 or Linux name, relative or absolute; an existing folder gives it
// with an empty name.
Place place_of(const std::string &folder, const std::string &typed);

} // namespace win32::file_dialog
