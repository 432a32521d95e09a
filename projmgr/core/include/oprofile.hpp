// OProfile: one INI file by application and key; WIN.INI of the Windows
// folder goes through the system-profile calls.
#pragma once

#include <istring.hpp>

#include <memory>

class OProfile {
public:
  class Cursor;

  explicit OProfile(const char *profName);
  // WIN.INI of the Windows folder.
  OProfile();
  OProfile(const OProfile &other);
  OProfile &operator=(const OProfile &other);
  virtual ~OProfile();

  virtual IString profileName() const;
  virtual IString applicationOrKeyAt(const Cursor &cursor) const;
  virtual unsigned long numberOfKeys(const char *applName = nullptr) const;
  virtual unsigned long numberOfApplications() const;
  virtual IString defaultApplication() const;
  virtual OProfile &setDefaultApplication(const char *applName);
  virtual IString elementWithKey(const char *key, const char *applName = nullptr) const;
  virtual long integerWithKey(const char *key, const char *applName = nullptr) const;
  virtual OProfile &addOrReplaceElementWithKey(const char *key, const IString &value,
                                               const char *applName = nullptr);
  virtual OProfile &addOrReplaceElementWithKey(const char *key, long value,
                                               const char *applName = nullptr);
  virtual OProfile &deleteElementWithKey(const char *key, const char *applName = nullptr);
  virtual OProfile &deleteElementWithApplication(const char *applName = nullptr);
  virtual bool containsApplication(const char *applName) const;
  virtual bool containsKey(const char *key, const char *applName = nullptr) const;

  bool isWinIni() const;

  class Cursor {
  public:
    // Over the applications of PROFILE.
    explicit Cursor(const OProfile &profile);
    // Over the keys of APPLNAME (null: the profile's default application).
    Cursor(const OProfile &profile, const char *applName);
    Cursor(const Cursor &) = default;
    virtual ~Cursor();

    virtual bool setToFirst();
    virtual bool setToNext();
    virtual bool setToPrevious();
    virtual bool setToLast();
    // With CHECK, the list is read again and must not have changed.
    virtual bool isValid(bool check = false) const;
    virtual void invalidate();

  private:
    friend class OProfile;
    void load();
    IString readList() const;

    unsigned position_ = 1;
    IString list_;
    IString applName_;
    IString profileName_;
    bool isWinIni_ = false;
  };

private:
  const char *application(const char *applName) const;
  void announce(const char *applName) const;

  IString defApplName_;
  IString profileName_;
  struct Private;
  std::unique_ptr<Private> private_;
};
