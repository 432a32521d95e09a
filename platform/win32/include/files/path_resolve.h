// Mapping of Win32 names onto the Linux file tree.
#pragma once

#include "win32/base.h"

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

bool is_separator(char c);
// True for "X:" followed by anything.
bool has_drive_prefix(std::string_view name);
// '\' → '/'; a mapped drive prefix becomes its folder ("X:a" and "X:/a" →
// "<folder>/a"), any other is dropped ("X:/a" → "/a", "X:a" → "a", "X:" → ".").
std::string to_posix(std::string_view name);
// The folder a drive letter is mapped to (OrxMapDrive); false when unmapped.
bool mapped_drive_folder(char letter, std::string &folder);
// A removable drive without a medium (OrxSetDriveNoMedium): its folder is
// one below which nothing exists.
bool drive_without_medium(char letter);
// ASCII comparison without regard to case.
bool equal_nocase(std::string_view a, std::string_view b);
int compare_nocase(std::string_view a, std::string_view b);
// Whether NAME has letters, and so other spellings in another case.
bool has_other_spelling(std::string_view name);
// The names of the entries of folder DIR ("." when empty); none when it
// cannot be read.
std::vector<std::string> folder_entries(const std::string &dir);
// The first in byte order of ENTRIES equal to NAME without regard to case,
// or null.
const std::string *first_equal_nocase(const std::vector<std::string> &entries,
                                      std::string_view name);
// NAME against a FindFirstFileA pattern ('*', '?', any case; "*.*" takes all).
bool matches_wildcard(std::string_view pattern, std::string_view name);
// The path with every component that does not exist exactly replaced by an
// existing entry of the same name in another case, where there is one.
std::string resolve_case(const std::string &posix);
// Checks NAME (NULL, empty, too long) and answers its resolved Linux path;
// false with the last error set when the name is unusable.
bool resolve_name(const char *name, std::string &path);
// The current directory, or "/" when it cannot be read.
std::string current_directory();
// An absolute, lexically normalised form of a Linux path.
std::string make_absolute(const std::string &posix);
// The error code for an errno left by a call on PATH.
DWORD error_from_errno(int err, const std::string &path = std::string());
// Copies TEXT into a caller's buffer by the Win32 rule: the length without
// the NUL when it fits, otherwise the size needed (buffer untouched).
DWORD copy_out(const std::string &text, char *buffer, DWORD size);
// Splits a ';'-separated list, dropping empty entries.
std::vector<std::string> split_path_list(std::string_view list);
// The folder holding the running program.
std::string program_directory();
// The configuration folder: $ORX_CONFIG_DIR, else ~/.config/orx.
std::string config_directory();
// The configuration folder, made with its parents when it is missing (it
// stands for the system folder, which always exists).
std::string made_config_directory();

} // namespace win32

namespace win32 {

// The Linux names a Win32 file name may stand for, in the order tried: the
// name itself; for "NAME.dll" also NAME.so and NAME.msg (a message library);
// for "NAME.exe" also the program NAME.
std::vector<std::string> name_variants(const std::string &name);
// The first variant of NAME that exists in FOLDER (any case), as a path.
bool find_in_folder(const std::string &folder, const std::string &name, std::string &found);

} // namespace win32
