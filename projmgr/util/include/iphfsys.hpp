// IPHFileSystem: a path with its qualified form, its pieces and a search.
#pragma once

#include "iphtypes.hpp"

#include <istring.hpp>
#include <windows.h>

#include <cstdint>

class IDate;
class ITime;

class IPH_FileTime {
public:
  IPH_FileTime() = default;
  explicit IPH_FileTime(const FILETIME &time) : time_(time) {}
  // Local date and time; 0 (nothing stored) when a conversion fails.
  IPH_BOOLEAN dateAndTime(IDate *date, ITime *time) const;
  const FILETIME &fileTime() const { return time_; }

private:
  FILETIME time_{0, 0};
};

struct IPHFileFound {
  IPH_ULONG attributes = 0;
  IString name; // empty when there is no (further) entry
  IPH_ULONG size = 0;
  IPH_FileTime creationTime;
  IPH_FileTime lastAccessTime;
  IPH_FileTime lastWriteTime;
};

class IPHFileSystem {
public:
  // false: the current directory; true: a fresh temporary file name.
  explicit IPHFileSystem(IPH_BOOLEAN temporary);
  IPHFileSystem(const IString &name, IPH_BOOLEAN resolve)
      : given_(name), full_(resolve ? fullName(name) : name) {}
  IPHFileSystem &operator=(const IString &name) {
    given_ = name;
    full_ = fullName(name);
    return *this;
  }
  IPHFileSystem(const IPHFileSystem &) = default;
  ~IPHFileSystem() = default;

  IString givenName() const { return given_; }
  IString qualifiedName() const { return full_; }

  IPH_BOOLEAN is() const;
  IPH_BOOLEAN isDirectory() const;
  IPH_BOOLEAN isExecutable() const;
  IPH_BOOLEAN isFile() const;
  IPH_BOOLEAN isLocked() const;
  IPH_BOOLEAN isProject() const;
  IPH_BOOLEAN isProjectRelated() const;
  IPH_BOOLEAN isRoot() const;
  IPH_BOOLEAN isUnc() const;
  IPH_BOOLEAN isWildcard() const;

  IString drive() const;
  int driveIndex() const;
  IString fileName() const;
  IString fileExtension() const;
  IString pathName() const;
  IString parent() const;
  static IString fullName(const IString &name);
  static IString plus(const IString &directory, const IString &name);
  IString operator+(const IString &name) const { return plus(full_, name); }

  static IPH_ULONG defaultAttribute() { return 67; }
  static IPH_ULONG attributeIn(IPH_ULONG bits);
  static IPH_ULONG attributeOut(IPH_ULONG win32);
  IPH_BOOLEAN attributeEquals(IPH_ULONG attributes) const;
  void setFilter(IPH_ULONG filter) { filter_ = filter; }

  IPHFileFound findFirst2(const IPH_ULONG &filter);
  IPHFileFound findNext2();
  void findClose();
  IString findFirstName(const IPH_ULONG &filter) { return findFirst2(filter).name; }
  IString findNextName() { return findNext2().name; }

  void makePath() const;
  void changeDirectory() const;
  int32_t timestamp(IPH_BOOLEAN refresh);
  IPH_BOOLEAN timestampChanged();

private:
  IPHFileFound found() const;

  IString given_;
  IString full_;
  int32_t stamp_ = 0;
  HANDLE search_ = nullptr;
  IPH_BOOLEAN onHost_ = 0;
  IPH_BOOLEAN searchOpen_ = 0;
  WIN32_FIND_DATAA data_{};
  IPH_ULONG filter_ = 0;
};

extern "C" IPH_ULONG IphGetFullName(const IString &file, IString &fullName, char *variable);
