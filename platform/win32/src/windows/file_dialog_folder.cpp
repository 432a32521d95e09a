// The file dialog's view of a folder: its subfolders and the files its patterns match.
#include "file_dialog_folder.h"

#include "files/path_resolve.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace win32::file_dialog {

namespace {

namespace fs = std::filesystem;

// Sorts without regard to case, and by bytes when only the case differs, so "README" comes before
// "readme" whatever order the folder gave them in. Without the second step their order would be
// left to chance.
bool before(const std::string &a, const std::string &b) {
  const int order = compare_nocase(a, b);
  return order != 0 ? order < 0 : a < b;
}

// Programs here have no ".exe": a pattern for those (such as "*.EXE") also
// matches a program file whose name matches the pattern's part before it,
// as a program's name with ".exe" finds the program.
bool names_program(std::string_view pattern, const std::string &name) {
  constexpr std::string_view kProgram = ".exe";
  // A pattern of just ".exe" is refused, as nothing would be left to match. "SETUP.EXE" is cut to
  // "SETUP" and "*.EXE" to "*", which takes every program file.
  if (pattern.size() <= kProgram.size() ||
      !equal_nocase(pattern.substr(pattern.size() - kProgram.size()), kProgram))
    return false;
  return matches_wildcard(pattern.substr(0, pattern.size() - kProgram.size()), name);
}

// Whether the file at PATH is a program the user may run.
bool is_program(const fs::path &path) {
  // With an error code the query does not throw; a file that cannot be examined simply is no
  // program. Links are followed, so a link to a program counts as one.
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::is_regular_file(status))
    return false;
  const fs::perms run = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & run) != fs::perms::none;
}

// PROGRAM: the name is that of a program file.
bool matches_any(const std::string &patterns, const std::string &name, bool program) {
  // No patterns at all means every file. Otherwise the list is split at semicolons and the spaces
  // round each part dropped: "*.c; *.h" tries "*.c" and then "*.h". An empty part matches nothing.
  if (patterns.empty())
    return true;
  size_t start = 0;
  for (;;) {
    const size_t end = patterns.find(';', start);
    std::string_view pattern(patterns.data() + start,
                             (end == std::string::npos ? patterns.size() : end) - start);
    while (!pattern.empty() && pattern.front() == ' ')
      pattern.remove_prefix(1);
    while (!pattern.empty() && pattern.back() == ' ')
      pattern.remove_suffix(1);
    if (!pattern.empty() && matches_wildcard(pattern, name))
      return true;
    if (program && names_program(pattern, name))
      return true;
    if (end == std::string::npos)
      return false;
    start = end + 1;
  }
}

} // namespace

Listing list_folder(const std::string &folder, const std::string &patterns) {
  Listing listing;
  std::error_code error;
  fs::directory_iterator entries(folder, fs::directory_options::none, error);
  if (error) {
    listing.error = "Cannot read the folder " + folder + ": " + error.message();
    return listing;
  }
  // A step that fails sets ERROR and ends the loop, so the test after the loop is what tells a
  // failure from the folder's end. A list read only in part is thrown away there.
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error)
      break;
    const std::string name = entries->path().filename().string();
    if (name.empty() || name[0] == '.')
      continue;
    // Separate from ERROR, so that one entry that cannot be examined, such as a broken link, does
    // not end the listing; it is then treated as a file.
    std::error_code kind;
    if (entries->is_directory(kind))
      listing.folders.push_back(name);
    else if (matches_any(patterns, name, is_program(entries->path())))
      listing.files.push_back(name);
  }
  if (error) {
    listing.folders.clear();
    listing.files.clear();
    listing.error = "Cannot read the folder " + folder + ": " + error.message();
    return listing;
  }
  std::sort(listing.folders.begin(), listing.folders.end(), before);
  std::sort(listing.files.begin(), listing.files.end(), before);
  // Added after sorting, so that it stays first. The root has no parent to go to.
  if (folder != "/")
    listing.folders.insert(listing.folders.begin(), "..");
  return listing;
}

bool has_wildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

std::string enter(const std::string &folder, const std::string &sub) {
  return make_absolute(folder + "/" + sub);
}

// Splits what was typed into a folder and a file name. In /home/a, "b.txt" gives /home/a and
// "b.txt", while the name of an existing folder gives that folder and an empty file name. The file
// need not exist.
Place place_of(const std::string &folder, const std::string &typed) {
  const std::string posix = to_posix(typed);
  std::string full =
      resolve_case(make_absolute(!posix.empty() && posix[0] == '/' ? posix : folder + "/" + posix));
  // Trailing slashes would leave the part after the last slash empty; the root's single slash is
  // kept.
  while (full.size() > 1 && full.back() == '/')
    full.pop_back();
  std::error_code error;
  if (fs::is_directory(full, error))
    return {full, ""};
  const size_t slash = full.rfind('/');
  Place place{full.substr(0, slash), full.substr(slash + 1)};
  // For a file directly in the root, such as /b.txt, the part before the last slash is empty.
  if (place.folder.empty())
    place.folder = "/";
  return place;
}

} // namespace win32::file_dialog
