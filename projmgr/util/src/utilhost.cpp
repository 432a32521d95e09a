// Host libraries: recognising host volumes and listing library members.
#include "iphhost.hpp"
#include "iphmsg.hpp"
#include "iphplat.hpp"
#include "iphtrace.hpp"

#include <idll.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// The words of LINE separated by blanks.
std::vector<std::string> wordsOf(const std::string &line) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
    const size_t end = line.find_first_of(" \t\r", at);
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

} // namespace

namespace {
IPH_BOOLEAN volumeOnHost(IString &path);
} // namespace

extern "C" IPH_BOOLEAN IphIsDirectoryOnHost(IString &path) {
  // One answer a volume for the life of the process: a build asks for each
  // of its files, and the question reads the mount table each time.
  const unsigned colon = path.indexOf(':');
  // The key is the upper-case drive with its colon, so "c:\x" and "C:\y" share "C:". A name with
  // neither colon nor leading slash has an empty key and is asked about each time.
  const std::string root = colon != 0 ? IString::upperCase(path.subString(1, colon)).str()
                           : path.startsWith("/") ? std::string("/")
                                                  : std::string();
  static std::mutex lock;
  static std::map<std::string, IPH_BOOLEAN> known;
  if (!root.empty()) {
    const std::lock_guard<std::mutex> hold(lock);
    if (const auto found = known.find(root); found != known.end())
      return found->second;
  }
  // The lock is not held during the slow query. Two threads may then ask about the same volume,
  // and emplace keeps the first answer stored.
  const IPH_BOOLEAN onHost = volumeOnHost(path);
  if (!root.empty()) {
    const std::lock_guard<std::mutex> hold(lock);
    known.emplace(root, onHost);
  }
  return onHost;
}

namespace {
IPH_BOOLEAN volumeOnHost(IString &path) {
  IPHTrace trace("IphIsDirectoryOnHost(IString&)", 2, "IPH3Util");
  // SetErrorMode hands back the old mode only while setting a new one, hence two calls. With the
  // added flag a drive that is not ready makes the call fail instead of showing a system dialog.
  // Every way out must restore the old mode.
  const UINT mode = SetErrorMode(0);
  SetErrorMode(mode | SEM_FAILCRITICALERRORS);
  IPH_BOOLEAN onHost = 0;
  try {
    const IDynamicLinkLibrary library(resourceFileName());
    IString root;
    const unsigned colon = path.indexOf(':');
    if (colon != 0) {
      // The separator after the colon is included: "C:\src" has its colon at 2, and three
      // characters give "C:\", the form GetVolumeInformationA expects.
      root = path.subString(1, colon + 1);
    } else if (path.startsWith("/")) {
      root = "/"; // a Linux path names its own tree
    } else {
      trace.write("invalid root; pathname: " + path);
    }
    const IString upperRoot = IString::upperCase(root);
    // Drives A: and B: count as local without being queried.
    if (upperRoot.startsWith("A:") || upperRoot.startsWith("B:")) {
      SetErrorMode(mode);
      return 0;
    }
    char volume[500] = "", fileSystem[500] = "";
    DWORD serial = 0, component = 0, flags = 0;
    // A null root makes Windows look at the volume of the current directory, which is where an
    // unrecognised path ends up.
    if (GetVolumeInformationA(root.isEmpty() ? nullptr : root.data(), volume, sizeof volume,
                              &serial, &component, &flags, fileSystem, sizeof fileSystem)) {
      // The text that marks a host file system comes from the resource library, so without that
      // library the exception below makes the volume count as local.
      const IString host = library.loadString(10031);
      onHost = IString(fileSystem).includes(host) ? 1 : 0;
      trace.write(onHost ? "Host file" : "Local file");
    } else {
      trace.write("IphIsDirectoryOnHost() - Could not check volume information");
      trace.write("Root: " + root);
      trace.write("Error code: " + IString(static_cast<unsigned long>(GetLastError())));
      trace.write(IString("filesys: ") + fileSystem);
    }
  } catch (const IException &) {
    IPHTrace("IphIsDirectoryOnHost(IString&)", 2, "IPH3UTIL")
        .write("IphIsDirectoryOnHost() -- Drive not ready");
    onHost = 0;
  }
  SetErrorMode(mode);
  return onHost;
}
} // namespace

// Appends the names in a zero-terminated list to names_: "A1,B2)" adds A1 and B2. A last piece
// without comma or bracket is added too, so a name must not be split between two calls.
void hostFile::GetAliasNames(char *text) {
  IPHTrace trace("hostFile::GetAliasNames(char*)", 3, "IPH3Util");
  std::string piece;
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p == ',' || *p == ')') {
      if (!piece.empty())
        names_.emplace_back(piece);
      piece.clear();
    } else if (*p != ' ' && *p != '\r') {
      piece += *p;
    }
  }
  if (!piece.empty())
    names_.emplace_back(piece);
}

// Reads the listing line by line in a few states: everything up to the "--MEMBERS--" line is
// skipped, then come members with optional aliases, then aliases without a member. Members and
// aliases both go into names_.
void hostFile::readListing(const std::string &path) {
  std::ifstream in(path);
  std::string line;
  bool members = false, aliasesOnly = false, continuing = false;
  while (std::getline(in, line)) {
    if (line.size() > 255)
      line.resize(255);
    const std::vector<std::string> words = wordsOf(line);
    if (!members) {
      members = line.find("--MEMBERS--") != std::string::npos;
      continue;
    }
    // Tested before the heading and member cases, since a continuation line would otherwise be
    // stored as a member. A blank line has no bracket and keeps the list open.
    if (continuing) {
      // The next part of an alias list that did not close on its line.
      if (!words.empty()) {
        std::string part = words[0];
        GetAliasNames(part.data());
      }
      continuing = line.find(')') == std::string::npos;
      continue;
    }
    if (line.find("THE FOLLOWING ALIAS NAMES EXIST WITHOUT TRUE NAMES") != std::string::npos) {
      aliasesOnly = true;
      continue;
    }
    if (words.empty())
      continue;
    std::string list;
    if (aliasesOnly) {
      const size_t at = words[0].find("ALIAS(");
      if (at == std::string::npos)
        continue;
      list = words[0].substr(at + 6);
    } else {
      // For "MAIN ALIAS(M1,M2)" MAIN is stored here, and the 6 characters of "ALIAS(" are cut from
      // the second word, leaving "M1,M2)" for GetAliasNames().
      names_.emplace_back(words[0]);
      if (words.size() < 2)
        continue;
      const size_t at = words[1].find("ALIAS(");
      if (at == std::string::npos)
        continue;
      list = words[1].substr(at + 6);
    }
    GetAliasNames(list.data());
    continuing = list.find(')') == std::string::npos;
  }
}

// Runs the listing command for the library, loads the names and returns the first in sorted order.
// "0" stands for both a failure and an empty library.
IString hostFile::findFirstHost(char *library) {
  IPHTrace trace("hostFile::findFirstHost(char*)", 3, "IPH3Util");
  // The listing file is made exclusively, never guessed.
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  std::string temporary = std::string(folder) + "orxmdirXXXXXX";
  // mkstemp replaces the Xs in the string itself, so afterwards it holds the real file name. The
  // descriptor is not needed, because the command is given the name.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0)
    return "0";
  ::close(fd);
  IPH_ULONG exitCode = 0;
  const IPH_ULONG rc = IphStartProgram(
      "", "hidrun.EXE", "ORXMDIR.CMD " + iphQuoted(library) + " " + iphQuoted(temporary.c_str()), 4,
      "", 0, 0, &exitCode, 1, 0, 0);
  if (rc == 0)
    readListing(temporary);
  ::unlink(temporary.c_str());
  if (rc != 0)
    return "0";
  // Sorting must precede the first return, as cursor_ is an index into the sorted names.
  std::sort(names_.begin(), names_.end());
  cursor_ = 0;
  return names_.empty() ? IString("0") : names_.front();
}

IString hostFile::findNextHost() {
  IPHTrace trace("hostFile::findNextHost()", 3, "IPH3Util");
  // Adding to the cursor avoids size() - 1, which would wrap round for an empty list. At the end
  // the cursor is parked on size(), so further calls go on returning "0".
  if (cursor_ + 1 >= names_.size()) {
    cursor_ = names_.size();
    return "0";
  }
  return names_[++cursor_];
}

// Builds a find record for a member. Size and times stay zero, and the attribute is always NORMAL,
// so members pass only those filters of IPHFileSystem that include bit 0x01.
extern "C" void FillInWinData(WIN32_FIND_DATAA *record, const IString &name,
                              const IString &extension) {
  std::memset(record, 0, sizeof *record);
  record->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  const IString file = name + extension;
  // One byte less than the field is copied, so the zero written by memset ends a name that is too
  // long.
  std::strncpy(record->cFileName, file.data(), sizeof record->cFileName - 1);
}

// Starts a member search. The handle returned is the hostFile object itself, which the caller owns
// and must give to FindCloseHost.
extern "C" HANDLE FindFirstFileHost(const char *pattern, WIN32_FIND_DATAA *record) {
  IPHTrace trace("FindFirstFileHost(const char*,WIN32_FIND_DATA*)", 2, "IPH3Util");
  auto host = std::make_unique<hostFile>();
  const IString first = host->findFirstHost(const_cast<char *>(pattern));
  if (first == "0") {
    SetLastError(1003);
    return INVALID_HANDLE_VALUE;
  }
  host->extension = IString();
  // The pattern ends in "*" for a directory, so "Z:\lib\*" and MAIN first give "Z:\lib\*MAIN.*".
  // The two changes drop the star after a separator, leaving "Z:\lib\MAIN.*"; the star after the
  // dot remains.
  IString memberPattern = IString(pattern) + first + ".*";
  memberPattern.change("\\*", "\\");
  memberPattern.change("/*", "/");
  WIN32_FIND_DATAA member;
  HANDLE search = FindFirstFileA(memberPattern.data(), &member);
  if (search == INVALID_HANDLE_VALUE) {
    // The last two characters, ".*", are removed to show the user the plain member path.
    const IString memberPath = memberPattern.subString(1, memberPattern.length() - 2);
    try {
      const IDynamicLinkLibrary library(resourceFileName());
      MessageBoxA(nullptr, IPHMessageText(271, library, memberPath.data()).data(),
                  library.loadString(1).data(), MB_OK);
    } catch (const IException &error) {
      trace.write(error);
    }
    return INVALID_HANDLE_VALUE;
  }
  const IString found(member.cFileName);
  const unsigned dot = found.indexOf('.');
  // The listing gives names without extension, so the first member's, dot included, is looked up
  // once and used for all the others.
  host->extension = dot == 0 ? IString() : IString::upperCase(found.subString(dot));
  FindClose(search);
  FillInWinData(record, first, host->extension);
  // Until here each early return destroys the object; release() hands it to the caller.
  return host.release();
}

extern "C" BOOL FindNextFileHost(HANDLE handle, WIN32_FIND_DATAA *record) {
  auto *host = static_cast<hostFile *>(handle);
  const IString next = host->findNextHost();
  if (next != "0") {
    FillInWinData(record, next, host->extension);
    return 1;
  }
  // findNext2() takes this code as the normal end of a search; another nonzero code would make it
  // raise.
  SetLastError(ERROR_NO_MORE_FILES);
  return 0;
}

extern "C" BOOL FindCloseHost(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE)
    return 0;
  if (handle == nullptr)
    return 1;
  // The cast must name the type FindFirstFileHost released, so a handle from FindFirstFileA must
  // never come here.
  delete static_cast<hostFile *>(handle);
  return 1;
}
