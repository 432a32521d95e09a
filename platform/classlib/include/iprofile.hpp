// IProfile: an application/key/value store over a profile (INI) file.
#pragma once

#include "istring.hpp"

class IProfile {
public:
  // FILENAME without a folder lives in the configuration folder.
  explicit IProfile(const char *fileName);
  // The class library's user profile (ORXUSER.INI).
  static IProfile &userProfile();

  const IString &name() const { return name_; }
  bool containsKeyName(const char *key, const char *application) const;
  // Raises IInvalidRequest when the key is missing.
  IString elementWithKey(const char *key, const char *application) const;
  long integerWithKey(const char *key, const char *application) const;
  IProfile &addOrReplaceElementWithKey(const char *key, const char *value, const char *application);
  IProfile &addOrReplaceElementWithKey(const char *key, long value, const char *application);
  IProfile &deleteElementWithKey(const char *key, const char *application);

private:
  IString name_;
};
