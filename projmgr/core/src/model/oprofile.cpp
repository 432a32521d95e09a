// INI profiles through the platform's profile calls.
#include "oprofile.hpp"

#include <iexcept.hpp>

#include <win32/crt.h>
#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr const char *kMarker = "OProfile-default string";
constexpr const char *kEncoded = "~~";

[[noreturn]] void invalid(const char *condition) { ITHROW(IInvalidParameter(condition)); }

[[noreturn]] void accessError(const char *call) { ITHROW(IAccessError(call)); }

IString windowsDirectory(size_t size) {
  std::vector<char> buffer(size, '\0');
  const UINT length = GetWindowsDirectoryA(buffer.data(), static_cast<UINT>(size));
  return length == 0 || length >= size ? IString() : IString(buffer.data(), length);
}

bool namesWinIni(const IString &name, size_t bufferSize) {
  const IString upper = IString::upperCase(name);
  return upper == "WIN.INI" ||
         upper == IString::upperCase(windowsDirectory(bufferSize) + "\\WIN.INI");
}

// A profile read, with the buffer grown until the text fits; KEY null lists
// names. SLACK is what the count must stay below the buffer size.
IString readProfile(bool winIni, const IString &file, const char *application, const char *key,
                    const char *fallback, DWORD slack, DWORD &count) {
  std::vector<char> buffer(8192);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    count = winIni ? GetProfileStringA(application, key, fallback, buffer.data(), size)
                   : GetPrivateProfileStringA(application, key, fallback, buffer.data(), size,
                                              file.data());
    if (count < size - slack)
      return IString(buffer.data(), count);
    buffer.assign(buffer.size() + 16384, '\0');
  }
}
} // namespace

struct OProfile::Private {
  bool isWinIni = false;
};

OProfile::OProfile(const char *profName) : private_(std::make_unique<Private>()) {
  if (profName == nullptr)
    invalid("profName != 0");
  profileName_ = profName;
  private_->isWinIni = namesWinIni(profileName_, 1024);
}

OProfile::OProfile() : OProfile((windowsDirectory(1024) + "\\WIN.INI").data()) {}

OProfile::OProfile(const OProfile &other)
    : defApplName_(other.defApplName_), profileName_(other.profileName_),
      private_(std::make_unique<Private>(*other.private_)) {}

OProfile &OProfile::operator=(const OProfile &other) {
  if (this != &other) {
    defApplName_ = other.defApplName_;
    profileName_ = other.profileName_;
    private_ = std::make_unique<Private>(*other.private_);
  }
  return *this;
}

OProfile::~OProfile() = default;

bool OProfile::isWinIni() const { return private_->isWinIni; }

IString OProfile::profileName() const { return profileName_; }

IString OProfile::defaultApplication() const { return defApplName_; }

OProfile &OProfile::setDefaultApplication(const char *applName) {
  defApplName_ = applName != nullptr ? applName : "";
  return *this;
}

const char *OProfile::application(const char *applName) const {
  if (applName != nullptr)
    return applName;
  if (defApplName_.length() == 0)
    invalid("defApplName.length() > 0");
  return defApplName_.data();
}

void OProfile::announce(const char *applName) const {
  if (!isWinIni())
    return;
  SendMessageA(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(applName));
}

IString OProfile::elementWithKey(const char *key, const char *applName) const {
  if (key == nullptr)
    invalid("key != 0");
  const char *application = this->application(applName);
  DWORD count = 0;
  IString value = readProfile(isWinIni(), profileName_, application, key, kMarker, 1, count);
  if (value == kMarker && count == IString(kMarker).length())
    accessError(isWinIni() ? "GetProfileString" : "GetPrivateProfileString");
  if (value.startsWith(kEncoded)) {
    value.stripLeading('~');
    value.x2c();
  }
  return value;
}

long OProfile::integerWithKey(const char *key, const char *applName) const {
  if (key == nullptr)
    invalid("key != 0");
  const char *application = this->application(applName);
  const UINT value = isWinIni()
                         ? GetProfileIntA(application, key, 99999)
                         : GetPrivateProfileIntA(application, key, 99999, profileName_.data());
  if (value == 99999)
    accessError(isWinIni() ? "GetProfileInt" : "GetPrivateProfileInt");
  return static_cast<long>(static_cast<int>(value));
}

OProfile &OProfile::addOrReplaceElementWithKey(const char *key, const IString &value,
                                               const char *applName) {
  if (key == nullptr)
    invalid("key != 0");
  const char *application = this->application(applName);
  IString text = value;
  if (!text.isEmpty() && !text.isPrintable())
    text = kEncoded + text.c2x();
  const BOOL done =
      isWinIni() ? WriteProfileStringA(application, key, text.data())
                 : WritePrivateProfileStringA(application, key, text.data(), profileName_.data());
  if (!done)
    accessError(isWinIni() ? "WriteProfileString" : "WritePrivateProfileString");
  announce(application);
  return *this;
}

OProfile &OProfile::addOrReplaceElementWithKey(const char *key, long value, const char *applName) {
  return addOrReplaceElementWithKey(key, IString(value), applName);
}

OProfile &OProfile::deleteElementWithKey(const char *key, const char *applName) {
  if (key == nullptr)
    invalid("key != 0");
  const char *application = this->application(applName);
  const BOOL done =
      isWinIni() ? WriteProfileStringA(application, key, nullptr)
                 : WritePrivateProfileStringA(application, key, nullptr, profileName_.data());
  if (!done)
    accessError(isWinIni() ? "WriteProfileString" : "WritePrivateProfileString");
  announce(application);
  return *this;
}

OProfile &OProfile::deleteElementWithApplication(const char *applName) {
  const char *application = this->application(applName);
  const BOOL done = isWinIni()
                        ? WriteProfileSectionA(application, nullptr)
                        : WritePrivateProfileSectionA(application, nullptr, profileName_.data());
  if (!done)
    accessError(isWinIni() ? "WriteProfileSection" : "WritePrivateProfileSection");
  announce(application);
  return *this;
}

bool OProfile::containsApplication(const char *applName) const {
  if (applName == nullptr)
    invalid("applName != 0");
  Cursor cursor(*this);
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext())
    if (applicationOrKeyAt(cursor) == applName)
      return true;
  return false;
}

bool OProfile::containsKey(const char *key, const char *applName) const {
  Cursor cursor(*this, applName);
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext())
    if (applicationOrKeyAt(cursor) == key)
      return true;
  return false;
}

unsigned long OProfile::numberOfApplications() const {
  Cursor cursor(*this);
  unsigned long count = 0;
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext())
    ++count;
  return count;
}

unsigned long OProfile::numberOfKeys(const char *applName) const {
  Cursor cursor(*this, application(applName));
  unsigned long count = 0;
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext())
    ++count;
  return count;
}

IString OProfile::applicationOrKeyAt(const Cursor &cursor) const {
  if (!cursor.isValid())
    invalid("cursor.isValid()");
  const std::string &list = cursor.list_.str();
  const size_t start = cursor.position_ - 1;
  const size_t end = list.find('\0', start);
  return IString(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

OProfile::Cursor::Cursor(const OProfile &profile) : profileName_(profile.profileName_) { load(); }

OProfile::Cursor::Cursor(const OProfile &profile, const char *applName)
    : applName_(applName != nullptr ? IString(applName) : profile.defaultApplication()),
      profileName_(profile.profileName_) {
  load();
}

OProfile::Cursor::~Cursor() = default;

IString OProfile::Cursor::readList() const {
  DWORD count = 0;
  return readProfile(isWinIni_, profileName_, applName_.isEmpty() ? nullptr : applName_.data(),
                     nullptr, "", 2, count);
}

void OProfile::Cursor::load() {
  isWinIni_ = namesWinIni(profileName_, 512);
  position_ = 1;
  list_ = IString();
  if (applName_.isEmpty()) {
    // The applications come from the file itself, so an empty name is kept.
    const IString path = profileName_.includes(":\\") || profileName_.startsWith("/")
                             ? profileName_
                             : windowsDirectory(512) + "\\" + profileName_;
    const int fd = _sopen(path.data(), O_RDONLY, _SH_DENYNO);
    if (fd < 0)
      return;
    FILE *file = ::fdopen(fd, "r");
    if (file == nullptr) {
      ::close(fd);
      return;
    }
    std::string names;
    std::vector<char> line(8192);
    while (std::fgets(line.data(), static_cast<int>(line.size()), file) != nullptr) {
      IString text(line.data());
      text.strip();
      const unsigned close = text.indexOf(']');
      if (text.startsWith("[") && close >= 2)
        names += text.subString(2, close - 2).str() + '\0';
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    list_ = failed ? IString() : IString(std::move(names));
    return;
  }
  DWORD count = 0;
  const IString list =
      readProfile(isWinIni_, profileName_, applName_.data(), nullptr, kMarker, 2, count);
  if (list == kMarker && count == IString(kMarker).length())
    return;
  list_ = list;
}

bool OProfile::Cursor::setToFirst() {
  position_ = 1;
  return isValid();
}

bool OProfile::Cursor::setToNext() {
  const std::string &list = list_.str();
  const size_t end = position_ >= 1 ? list.find('\0', position_ - 1) : std::string::npos;
  position_ = end == std::string::npos ? list_.length() + 1 : static_cast<unsigned>(end + 2);
  return isValid();
}

bool OProfile::Cursor::setToPrevious() {
  if (!isValid() || position_ <= 1) {
    invalidate();
    return false;
  }
  const std::string &list = list_.str();
  // The NUL ending the previous name stands just before this one.
  const size_t previousEnd = position_ - 2;
  const size_t before = previousEnd == 0 ? std::string::npos : list.rfind('\0', previousEnd - 1);
  position_ = before == std::string::npos ? 1 : static_cast<unsigned>(before + 2);
  return isValid();
}

bool OProfile::Cursor::setToLast() {
  const std::string &list = list_.str();
  const size_t last = list.size() >= 2 ? list.rfind('\0', list.size() - 2) : std::string::npos;
  position_ = last == std::string::npos ? 1 : static_cast<unsigned>(last + 2);
  return isValid();
}

bool OProfile::Cursor::isValid(bool check) const {
  if (position_ >= list_.length())
    return false;
  if (!check)
    return true;
  return readList() == list_;
}

void OProfile::Cursor::invalidate() { position_ = list_.length(); }
