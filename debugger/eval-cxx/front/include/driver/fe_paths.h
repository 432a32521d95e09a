// Path rules of the front end's driver (Windows form: `\`, drive letters, UNC
// names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Multibyte mode: path routines step over whole double-byte characters, so a
// trail byte is never taken for a separator.
void feSetMultibyteMode(bool on);
bool feMultibyteMode();

// Removes `.\` and `dir\..\` steps in place, after an optional drive.
void feNormalizePath(std::string &path);
// Directory of a source path: the text before its last separator (kept when it
// is the first character or follows ':'), "X:" for a drive without a separator,
// ".\" otherwise.
std::string feSourceDirectory(const std::string &source);
// Gives a path starting with `\` or `/` (not `\\`) the current drive DRIVE
// ("x") in front.
std::string feWithDrive(const std::string &path, char drive);
// The precompiled-header file name for DIR.
std::string fePrecompiledName(const std::string &dir);

// True for a null or empty path, "X:", or a path ending in a separator.
bool feIsDirectoryName(const char *path);
// PATH with `/` turned into `\` and its extension replaced by ".idl"; with
// STRIP only the part after the last `\`.
std::string feIdlName(const std::string &path, bool strip);
// PATH up to its last "." (or whole), then "." and EXT.
std::string feReplaceExtension(const std::string &path, const std::string &ext);
std::string feJoinPath(const std::string &dir, const std::string &name);
// True when no "." follows the last separator.
bool feHasNoExtension(const std::string &path);
// The text before the last separator; for a path without one its first
// character and ":".
std::string feDirectoryPart(const std::string &path);

// The current drive as a lower-case letter.
char feCurrentDrive();
// The current directory in drive form, fetched once and kept (whole, however
// long).
const std::string &feCurrentDirectory();
// Forgets the kept current directory and the drive records.
void feResetPathState();
// A name made absolute: UNC and drive paths unchanged, rooted paths with the
// current drive, others found along ".;" (the name itself when the search
// fails).
std::string feFullPath(const std::string &name);
// The size of the file at PATH, -1 when it cannot be had.
long feFileSize(const std::string &path);

// Drive kinds: 0 unused, 1 used (names compare without case), 2 names compare
// exactly.
enum : uint8_t { kFeDriveUnused = 0, kFeDriveUsed = 1, kFeDriveExact = 2 };
struct FeDriveRecord {
  uint8_t kind = kFeDriveUnused;
  // A text that stands for the drive ("X:") in canonical paths; none when empty.
  std::string substitute;
};
// The record of PATH's drive (one shared record for UNC paths); marks it used.
// On this system names always compare exactly, so a used record is of kind 2.
FeDriveRecord &feDriveRecord(const std::string &path);
bool pathDriveIsKind2(const std::string &path);

// String routines honouring multibyte mode.
void feLowerCase(std::string &text);
// Offset of the last / first occurrence of C, npos when none.
size_t mbsLastChar(const std::string &text, char c);
size_t feFirstChar(const std::string &text, char c);
void feReplaceChar(std::string &text, char from, char to);
int feSameTextNoCase(const std::string &a, const std::string &b);
void feReverseBytes(void *buffer, size_t n);

// The TOV header the object-model support includes.
struct FeNameRecord {
  size_t length;
  const char *text;
};
FeNameRecord feTovHeader();
