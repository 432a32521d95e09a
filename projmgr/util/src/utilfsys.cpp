// IPHFileSystem and IPH_FileTime.
#include "iphfsys.hpp"
#include "iphhost.hpp"
#include "iphmsg.hpp"
#include "iphtrace.hpp"

#include <idate.hpp>
#include <ierrinfo.hpp>
#include <itime.hpp>
#include <orxwenv.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// 1-based position of the last separator, 0 when there is none.
unsigned lastSeparator(const IString &name) {
  return std::max(name.lastIndexOf('\\'), name.lastIndexOf('/'));
}

// Position 0 means "not there" and must not win the minimum: for "a/b" the backslash gives 0 and
// the slash 2, and the answer is 2.
unsigned firstSeparator(const IString &name) {
  const unsigned a = name.indexOf('\\'), b = name.indexOf('/');
  return a == 0 ? b : b == 0 ? a : std::min(a, b);
}

IString upper(const IString &text) { return IString::upperCase(text); }

// The Linux path of a name, for the run-time calls.
std::string posixPath(const IString &name) {
  char buffer[1024];
  // GetFullPathNameA returns 0 on failure and the size it needs when the buffer is too small. In
  // both cases the buffer is unusable and the name is passed on as given.
  const DWORD length = GetFullPathNameA(name.data(), sizeof buffer, buffer, nullptr);
  return length == 0 || length >= sizeof buffer ? std::string(name.str()) : std::string(buffer);
}

// Shared by all threads of the process; fetch_add gives each caller its own number, and the
// process id in the name keeps processes apart.
std::atomic<unsigned> temporaryCounter{0};

} // namespace

// Gives the stored time in the local time zone. Either pointer may be null when that half is not
// wanted, and a failed conversion returns 0 with neither written.
IPH_BOOLEAN IPH_FileTime::dateAndTime(IDate *date, ITime *time) const {
  FILETIME local;
  SYSTEMTIME system;
  if (!FileTimeToLocalFileTime(&time_, &local) || !FileTimeToSystemTime(&local, &system))
    return 0;
  if (date != nullptr)
    *date = IDate(static_cast<IDate::Month>(system.wMonth), system.wDay, system.wYear);
  if (time != nullptr)
    *time = ITime(system.wHour, system.wMinute, system.wSecond);
  return 1;
}

// Without the flag the object stands for the current directory; with it, for an unused name in the
// temporary folder. Only the name is chosen, no file is created.
IPHFileSystem::IPHFileSystem(IPH_BOOLEAN temporary) {
  IPHTrace trace("IPHFileSystem::IPHFileSystem(IPH_BOOLEAN)", 2, "IPH3util");
  if (!temporary) {
    char buffer[1024];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
      ITHROWCLIBERROR(errno, "_getcwd");
    given_ = full_ = buffer;
    return;
  }
  // A name that does not exist yet, as tmpnam gives one.
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  // The counter moves on in each round, so a name that is taken is not tried again and the loop
  // ends at the first free one.
  for (;;) {
    const IString name = IString(folder) + "orx" + IString(static_cast<long>(::getpid())) + "_" +
                         IString(temporaryCounter.fetch_add(1));
    if (GetFileAttributesA(name.data()) == INVALID_FILE_ATTRIBUTES) {
      given_ = full_ = name;
      return;
    }
  }
}

// Resolves a name against the current directory. When that fails, the name comes back unchanged
// and only the trace tells, so callers can't take the result as proof of a full path.
IString IPHFileSystem::fullName(const IString &name) {
  IPHTrace trace("IPHFileSystem::fullName(const IString&)", 2, "IPH3util");
  char buffer[1024];
  const DWORD length = GetFullPathNameA(name.data(), sizeof buffer, buffer, nullptr);
  if (length == 0 || length >= sizeof buffer) {
    trace.write("Could not resolve path for file:" + name);
    return name;
  }
  const IString resolved(buffer, length);
  // If the resolved path differs from the name in case alone, the caller's spelling is kept.
  return upper(resolved) == upper(name) ? name : resolved;
}

// Joins with exactly one separator at the seam: "C:\a" and "\b" give "C:\a\b". An empty name
// leaves the directory with a trailing backslash.
IString IPHFileSystem::plus(const IString &directory, const IString &name) {
  IString joined = directory;
  // The empty test must come first, because back() on an empty view is undefined.
  if (joined.isEmpty() || !isSeparator(joined.view().back()))
    joined += '\\';
  if (!name.isEmpty())
    joined += isSeparator(name.view().front()) ? name.subString(2) : name;
  return joined;
}

IPH_BOOLEAN IPHFileSystem::is() const {
  IPHTrace trace("IPHFileSystem::is() const", 2, "IPH3util");
  return GetFileAttributesA(full_.data()) != INVALID_FILE_ATTRIBUTES;
}

IPH_BOOLEAN IPHFileSystem::isDirectory() const {
  IPHTrace trace("IPHFileSystem::isDirectory() const", 2, "IPH3util");
  if (isRoot())
    return 1;
  const DWORD attributes = GetFileAttributesA(full_.data());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing name would pass
  // for a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

IPH_BOOLEAN IPHFileSystem::isExecutable() const {
  IPHTrace trace("IPHFileSystem::isExecutable() const", 2, "IPH3util");
  // Command files are run by their processor, whatever their mode.
  const IString extension = upper(fileExtension());
  if (extension == "BAT" || extension == "CMD")
    return 1;
  // On Linux a program is a file the user may run, not a name with an
  // extension; a bare name is looked for as the shell would.
  const auto runnable = [](const std::string &path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  };
  if (given_.isEmpty())
    return 0;
  // The name as given decides here, since the full name has separators even when the caller typed
  // a bare one. With a separator the file itself is tested and PATH is not consulted.
  if (firstSeparator(given_) != 0)
    return runnable(posixPath(full_));
  const char *search = std::getenv("PATH");
  // An unset PATH becomes an empty list, which still goes through the loop once and so looks in
  // the current directory.
  std::string_view list = search != nullptr ? search : "";
  for (;;) {
    const size_t colon = list.find(':');
    const std::string_view folder = list.substr(0, colon);
    // An empty entry means the current directory: with "/bin::/opt" and the name x, the tries are
    // "/bin/x", "./x" and "/opt/x".
    if (runnable((folder.empty() ? std::string(".") : std::string(folder)) + "/" + given_.str()))
      return 1;
    if (colon == std::string_view::npos)
      return 0;
    list.remove_prefix(colon + 1);
  }
}

// stat follows symbolic links, so a link to a regular file counts, while directories, pipes and
// devices do not.
IPH_BOOLEAN IPHFileSystem::isFile() const {
  IPHTrace trace("IPHFileSystem::isFile() const", 2, "IPH3util");
  struct stat info;
  return ::stat(posixPath(full_).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

IPH_BOOLEAN IPHFileSystem::isLocked() const {
  IPHTrace trace("IPHFileSystem::isLocked() const", 2, "IPH3util");
  if (!isFile())
    return 0;
  // Share mode 0 asks for sole use, so the open fails while another handle to the file is in use.
  // Any other reason for failing, such as missing write permission, is also reported as locked.
  // OPEN_EXISTING keeps the test from creating or emptying the file.
  HANDLE file = CreateFileA(full_.data(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 1;
  CloseHandle(file);
  return 0;
}

IPH_BOOLEAN IPHFileSystem::isProject() const {
  IPHTrace trace("IPHFileSystem::isProject() const", 2, "IPH3util");
  return upper(fileExtension()) == "PXP";
}

IPH_BOOLEAN IPHFileSystem::isProjectRelated() const {
  IPHTrace trace("IPHFileSystem::isProjectRelated() const", 2, "IPH3util");
  const IString extension = upper(fileExtension());
  return extension == "PXO" || extension == "SLX" || extension == "PXG";
}

// Accepts "/" or a letter, a colon and a separator, as in "C:\"; a bare "C:" is no root. The
// methods that cut a name at its last separator ask this first, so that a root is never cut.
IPH_BOOLEAN IPHFileSystem::isRoot() const {
  IPHTrace trace("IPHFileSystem::isRoot() const", 2, "IPH3util");
  const std::string_view name = full_.view();
  if (name == "/")
    return 1; // the root of the Linux tree
  return name.size() == 3 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
         isSeparator(name[2]);
}

IPH_BOOLEAN IPHFileSystem::isUnc() const {
  IPHTrace trace("IPHFileSystem::isUnc() const", 2, "IPH3util");
  return full_.startsWith("\\\\");
}

IPH_BOOLEAN IPHFileSystem::isWildcard() const {
  IPHTrace trace("IPHFileSystem::isWildcard() const", 2, "IPH3util");
  return full_.includes('*') || full_.includes('?');
}

// Returns the letter in upper case with its colon, "c:\x" giving "C:". A UNC name raises instead
// of returning empty, and driveIndex() passes that exception on.
IString IPHFileSystem::drive() const {
  IPHTrace trace("IPHFileSystem::drive() const", 2, "IPH3util");
  if (isUnc())
    ITHROW(IAccessError(IPHMessageText(10021).data(), 0, IException::recoverable));
  // A Linux path has no drive.
  if (full_.length() < 2 || full_[2] != ':')
    return IString();
  return upper(full_.subString(1, 2));
}

int IPHFileSystem::driveIndex() const {
  IPHTrace trace("IPHFileSystem::driveIndex() const", 2, "IPH3util");
  const IString letter = drive();
  // IString counts from 1, so letter[1] is the drive letter: 'C' is 67, which gives 3. 0 stands
  // for no drive.
  return letter.isEmpty() ? 0 : letter[1] - 64;
}

IString IPHFileSystem::fileName() const {
  IPHTrace trace("IPHFileSystem::fileName() const", 2, "IPH3util");
  if (isRoot())
    return IString();
  const unsigned slash = lastSeparator(full_);
  // With no separator the position is 0 and the whole name is the file name.
  return slash == 0 ? full_ : full_.subString(slash + 1);
}

// Works on the file name alone, so a dot in a folder is not taken for an extension: "/a.b/c" has
// none. The result lacks the dot, and "x.tar.gz" gives "gz".
IString IPHFileSystem::fileExtension() const {
  IPHTrace trace("IPHFileSystem::fileExtension() const", 2, "IPH3util");
  const IString name = fileName();
  const unsigned dot = name.lastIndexOf('.');
  return dot == 0 ? IString() : name.subString(dot + 1);
}

// The separator is dropped even when it belongs to the root: "C:\dir" gives "C:" and "/usr" gives
// an empty string. parent() keeps it in those cases.
IString IPHFileSystem::pathName() const {
  IPHTrace trace("IPHFileSystem::pathName() const", 2, "IPH3util");
  if (isRoot())
    return full_;
  const unsigned slash = lastSeparator(full_);
  return slash == 0 ? IString() : full_.subString(1, slash - 1);
}

IString IPHFileSystem::parent() const {
  IPHTrace trace("IPHFileSystem::parent() const", 2, "IPH3util");
  if (isRoot())
    return full_;
  const unsigned slash = lastSeparator(full_);
  if (slash == 0)
    return IString();
  // When the only separator is the root's, it must stay in the result: "C:\dir" gives "C:\" and
  // "/usr" gives "/". Without it makePath() would not arrive at a name isRoot() accepts.
  if (slash == firstSeparator(full_))
    return full_.subString(1, slash);
  return full_.subString(1, slash - 1);
}

// Translates this class's own attribute bits to the Win32 ones, bit by bit; 0x12 becomes READONLY
// and DIRECTORY. Bits outside the table are dropped. attributeOut() is the reverse, so the two
// tables must be changed together.
IPH_ULONG IPHFileSystem::attributeIn(IPH_ULONG bits) {
  IPH_ULONG win32 = 0;
  if (bits & 0x01)
    win32 |= FILE_ATTRIBUTE_NORMAL;
  if (bits & 0x02)
    win32 |= FILE_ATTRIBUTE_READONLY;
  if (bits & 0x04)
    win32 |= FILE_ATTRIBUTE_HIDDEN;
  if (bits & 0x08)
    win32 |= FILE_ATTRIBUTE_SYSTEM;
  if (bits & 0x10)
    win32 |= FILE_ATTRIBUTE_DIRECTORY;
  if (bits & 0x20)
    win32 |= 0x2000;
  if (bits & 0x40)
    win32 |= FILE_ATTRIBUTE_ARCHIVE;
  return win32;
}

IPH_ULONG IPHFileSystem::attributeOut(IPH_ULONG win32) {
  // Without this an entry with no attributes would yield 0, and attributeEquals() would then
  // refuse it for every filter.
  if (win32 == 0)
    win32 = FILE_ATTRIBUTE_NORMAL;
  IPH_ULONG bits = 0;
  if (win32 & FILE_ATTRIBUTE_NORMAL)
    bits |= 0x01;
  if (win32 & FILE_ATTRIBUTE_READONLY)
    bits |= 0x02;
  if (win32 & FILE_ATTRIBUTE_HIDDEN)
    bits |= 0x04;
  if (win32 & FILE_ATTRIBUTE_SYSTEM)
    bits |= 0x08;
  if (win32 & FILE_ATTRIBUTE_DIRECTORY)
    bits |= 0x10;
  if (win32 & 0x2000)
    bits |= 0x20;
  if (win32 & FILE_ATTRIBUTE_ARCHIVE)
    bits |= 0x40;
  return bits;
}

// Decides whether an entry passes the filter stored by findFirst2(). Both sides use the class's
// own bits, so the argument must have gone through attributeOut().
IPH_BOOLEAN IPHFileSystem::attributeEquals(IPH_ULONG a) const {
  const IPH_ULONG f = filter_;
  // Filter bit 0x20 means directories only and overrides all other filter bits.
  if (f & 0x20)
    return (a & 0x10) != 0;
  // With 0x10 directories are allowed besides files. A plain directory passes at once; one with
  // further attributes loses the directory bit and is judged by the rest.
  if (f & 0x10) {
    if (!(a & 0x10))
      return 0;
    if (a == 0x10)
      return 1;
    a &= ~0x10u;
  } else if (a & 0x10) {
    return 0;
  }
  // Hidden and system entries need their own bit in the filter. These bits only permit, so they
  // are removed before the last test, where one remaining attribute must be shared: 0x44 passes
  // filter 0x44 by 0x40 but fails filter 0x40.
  if ((a & 0x04) && !(f & 0x04))
    return 0;
  if ((a & 0x08) && !(f & 0x08))
    return 0;
  a &= ~0x0Cu;
  return (a & f) != 0;
}

IPHFileFound IPHFileSystem::found() const {
  IPHFileFound result;
  result.attributes = attributeOut(data_.dwFileAttributes);
  result.name = data_.cFileName;
  result.size = data_.nFileSizeLow;
  result.creationTime = IPH_FileTime(data_.ftCreationTime);
  result.lastAccessTime = IPH_FileTime(data_.ftLastAccessTime);
  result.lastWriteTime = IPH_FileTime(data_.ftLastWriteTime);
  return result;
}

IPHFileFound IPHFileSystem::findFirst2(const IPH_ULONG &filter) {
  IPHTrace trace("IPHFileSystem::findFirst2(const IPH_ULONG&)", 2, "IPH3util");
  searchOpen_ = 0;
  // A directory is searched for its contents, so "C:\a" becomes "C:\a\*"; other names are used as
  // the pattern themselves.
  IString pattern = isDirectory() ? plus(full_, "*") : full_;
  filter_ = filter;
  // The choice is kept for the whole search, because a handle from FindFirstFileHost is a pointer
  // to an object and must go back to the host functions only.
  onHost_ = IphIsDirectoryOnHost(pattern);
  search_ =
      onHost_ ? FindFirstFileHost(pattern.data(), &data_) : FindFirstFileA(pattern.data(), &data_);
  if (search_ == INVALID_HANDLE_VALUE) {
    trace.write("rc = " + IString(static_cast<unsigned long>(GetLastError())));
    return IPHFileFound();
  }
  // Must be set before findNext2() is called below, which returns an empty result while no search
  // is open.
  searchOpen_ = 1;
  if (attributeEquals(attributeOut(data_.dwFileAttributes)))
    return found();
  return findNext2();
}

// Skips entries the filter refuses. An empty result marks the end, but the search stays open until
// findClose() is called.
IPHFileFound IPHFileSystem::findNext2() {
  IPHTrace trace("IPHFileSystem::findNext2()", 2, "IPH3util");
  if (!searchOpen_)
    return IPHFileFound();
  for (;;) {
    const BOOL ok = onHost_ ? FindNextFileHost(search_, &data_) : FindNextFileA(search_, &data_);
    if (!ok) {
      const DWORD code = GetLastError();
      if (code == ERROR_NO_MORE_FILES || code == 0)
        return IPHFileFound();
      ITHROWSYSTEMERROR(code, "FindNextFile");
    }
    if (attributeEquals(attributeOut(data_.dwFileAttributes)))
      return found();
  }
}

void IPHFileSystem::findClose() {
  IPHTrace trace("IPHFileSystem::findClose()", 2, "IPH3util");
  if (!searchOpen_)
    return;
  // Cleared before the handle is closed, so that a second call does nothing even if this one
  // raises.
  searchOpen_ = 0;
  const BOOL ok = onHost_ ? FindCloseHost(search_) : FindClose(search_);
  if (!ok && GetLastError() != 0)
    ITHROWSYSTEMERROR(GetLastError(), "FindClose");
}

// Creates missing directories from the top down: each level first has its parent made, then makes
// itself. An existing directory is left alone.
void IPHFileSystem::makePath() const {
  IPHTrace trace("IPHFileSystem::makePath()", 2, "IPH3util");
  if (isRoot())
    return;
  const IPHFileSystem above(parent(), 0);
  // An empty parent ends the recursion for a relative name, and the comparison with the own name
  // stops it from calling itself forever.
  if (!above.isDirectory() && !above.full_.isEmpty() && above.full_ != full_)
    above.makePath();
  if (!isDirectory() && ::mkdir(posixPath(full_).c_str(), 0777) != 0)
    ITHROWCLIBERROR(errno, "_mkdir");
}

void IPHFileSystem::changeDirectory() const {
  IPHTrace trace("IPHFileSystem::changeDirectory() const", 2, "IPH3util");
  if (::chdir(posixPath(full_).c_str()) != 0)
    ITHROW(IAccessError(IPHMessageText(10020, full_.data()).data(), 0, IException::recoverable));
  // Every drive is the one Linux tree: there is no current drive to change.
  (void)driveIndex();
}

// Without refresh it returns the stamp of the last refresh and does not touch the disk. With
// refresh, a missing file raises and the old stamp stays.
int32_t IPHFileSystem::timestamp(IPH_BOOLEAN refresh) {
  IPHTrace trace("IPHFileSystem::timestamp(IPH_BOOLEAN)", 2, "IPH3util");
  if (refresh) {
    // Through the platform, so that a name in another case finds the file.
    WIN32_FIND_DATAA data{};
    const HANDLE search = FindFirstFileA(full_.data(), &data);
    if (search == INVALID_HANDLE_VALUE)
      ITHROWCLIBERROR(ENOENT, "_stat");
    FindClose(search);
    const uint64_t ticks =
        (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    constexpr uint64_t kEpoch = 116444736000000000ULL; // 1970-01-01 in 100 ns units
    // From 100 ns ticks since 1601 to seconds since 1970: ticks of kEpoch + 25000000 give 2, the
    // fraction being cut off.
    stamp_ = static_cast<int32_t>((ticks - kEpoch) / 10000000ULL);
  }
  return stamp_;
}

IPH_BOOLEAN IPHFileSystem::timestampChanged() {
  IPHTrace trace("IPHFileSystem::timestampChanged()", 2, "IPH3util");
  const int32_t before = stamp_;
  return timestamp(1) == before ? 1 : 0;
}

// Finds a file in the current directory or along the list in the named environment variable, and
// returns 0 or an error code. The two strings must be different objects, since fullName is emptied
// before file is read; after an error it stays empty.
extern "C" IPH_ULONG IphGetFullName(const IString &file, IString &fullName, char *variable) {
  fullName = IString();
  IPH_ULONG rc = 0;
  IString found;
  if (file.isEmpty() || variable == nullptr || *variable == '\0') {
    rc = ERROR_INVALID_PARAMETER;
  } else if (IString(variable) == "PATH") {
    char buffer[1024];
    const DWORD length = SearchPathA(nullptr, file.data(), nullptr, sizeof buffer, buffer, nullptr);
    if (length == 0 || length >= sizeof buffer)
      rc = length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
    else
      fullName = IString(buffer, length);
  } else {
    OFSTRUCT info{};
    // OF_EXIST only tests for the file and leaves no handle open. The current directory is tried
    // before the variable is read, so an unset variable matters only if the file is not here.
    if (OpenFile(file.data(), &info, OF_EXIST) != HFILE_ERROR) {
      found = ".\\" + file;
    } else if (const char *value = readenv(variable, nullptr); value == nullptr) {
      rc = ERROR_FILE_NOT_FOUND;
    } else {
      // Assumed until a candidate is found, so a list that runs out needs no check after the loop.
      rc = ERROR_FILE_NOT_FOUND;
      const IString list(value);
      unsigned start = 1;
      // For "C:\a;;D:\b" the rounds take positions 1 to 4, an empty entry that is skipped, and 7
      // to 10. The last entry has no semicolon, so its end is set one past the text, which also
      // ends the loop.
      while (start <= list.length() + 1) {
        unsigned end = list.indexOf(';', start);
        if (end == 0)
          end = list.length() + 1;
        const IString directory = list.subString(start, end - start);
        start = end + 1;
        if (directory.isEmpty())
          continue;
        IString candidate = directory;
        if (!isSeparator(candidate.view().back()))
          candidate += '\\';
        candidate += file;
        if (OpenFile(candidate.data(), &info, OF_EXIST) != HFILE_ERROR) {
          found = candidate;
          rc = 0;
          break;
        }
      }
    }
    if (rc == 0)
      fullName = IPHFileSystem::fullName(found);
  }
  if (rc != 0)
    IPHTrace("IphGetFullName(const IString&,IString&,char*)", 1, "IPH3UTIL")
        .write("Error getting fullname for \"" + file + "\". Rc = \"" + IString(rc) + "\"");
  return rc;
}
