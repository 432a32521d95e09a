/*
 * Reads and writes keyed text in an INI file through the system's private profile calls. Lookups
 * share one helper that reports a missing key as a marker value, which lets an empty value count
 * as present. Failed writes and missing keys are thrown as exceptions.
 */
#include "iprofile.hpp"

#include "iexcept.hpp"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

// A value that cannot be one read back: a key that is missing.
constexpr const char *kMissing = "\x01orx-missing\x01";

std::string read(const IString &file, const char *key, const char *application) {
  std::string value(4096, '\0');
  for (;;) {
    DWORD n = GetPrivateProfileStringA(application, key, kMissing, value.data(),
                                       static_cast<DWORD>(value.size()), file);
    // A result of size - 1 means the text may have been cut off, so the buffer is doubled and the
    // read repeated. A value of 4095 characters fills the first buffer of 4096 and is read again
    // with 8192.
    if (n < value.size() - 1) {
      value.resize(n);
      return value;
    }
    value.assign(value.size() * 2, '\0');
  }
}

} // namespace

IProfile::IProfile(const char *fileName) : name_(fileName != nullptr ? fileName : "") {
  IASSERTPARM(fileName != nullptr && *fileName != '\0');
}

IProfile &IProfile::userProfile() {
  static IProfile profile("ORXUSER.INI");
  return profile;
}

bool IProfile::containsKeyName(const char *key, const char *application) const {
  IASSERTPARM(key != nullptr && application != nullptr);
  return read(name_, key, application) != kMissing;
}

IString IProfile::elementWithKey(const char *key, const char *application) const {
  IASSERTPARM(key != nullptr && application != nullptr);
  std::string value = read(name_, key, application);
  if (value == kMissing)
    ITHROW(IInvalidRequest("The profile holds no such key."));
  return IString(value);
}

long IProfile::integerWithKey(const char *key, const char *application) const {
  // A missing key throws, while text that does not begin with a number gives 0.
  return std::strtol(elementWithKey(key, application), nullptr, 10);
}

IProfile &IProfile::addOrReplaceElementWithKey(const char *key, const char *value,
                                               const char *application) {
  IASSERTPARM(key != nullptr && value != nullptr && application != nullptr);
  if (!WritePrivateProfileStringA(application, key, value, name_))
    ITHROW(IAccessError("The profile cannot be written."));
  return *this;
}

IProfile &IProfile::addOrReplaceElementWithKey(const char *key, long value,
                                               const char *application) {
  return addOrReplaceElementWithKey(key, std::to_string(value).c_str(), application);
}

IProfile &IProfile::deleteElementWithKey(const char *key, const char *application) {
  IASSERTPARM(key != nullptr && application != nullptr);
  // A null value tells the system call to delete the key.
  if (!WritePrivateProfileStringA(application, key, nullptr, name_))
    ITHROW(IAccessError("The profile cannot be written."));
  return *this;
}
