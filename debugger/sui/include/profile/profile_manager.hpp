// ProfileManager: the records of one debuggee's profile and its file, the
// base part of every debuggee process.
#pragma once

#include "profile/profile_record.hpp"

#include <map>
#include <memory>
#include <string>

class SessionServices;

class ProfileManager {
public:
  static constexpr uint16_t formatNumber = 403;

  // The file's place and name are asked of SERVICES.
  explicit ProfileManager(SessionServices &services) : profileServices_(services) {}
  // Makes the last write when one was asked for, then destroys what is
  // still held.
  virtual ~ProfileManager();
  ProfileManager(const ProfileManager &) = delete;
  ProfileManager &operator=(const ProfileManager &) = delete;

  // Takes RECORD over for the next write.
  void addProfileRecord(std::unique_ptr<ProfileRecord> record);
  // Adds every record of the profile file; a missing or foreign file adds
  // none.
  void readProfile();
  // Restores, then destroys, every record held, lowest code first.
  void restoreRecords(DebuggeeProcess &process);
  // Writes every record held and destroys them. Nothing held leaves the
  // file as it was; the file is replaced only once all of it is written.
  void writeProfile();

  // The destructor's last write, for a process whose settings keep a
  // profile: the records held replace those of their codes in the file,
  // the file's records of other codes stay.
  void setLastWriteWanted(bool wanted) { lastWriteWanted_ = wanted; }
  const std::string &profileFilePath() const { return profileFilePath_; }
  size_t recordCount() const { return records_.size(); }
  const std::multimap<uint16_t, std::unique_ptr<ProfileRecord>> &records() const {
    return records_;
  }

private:
  void computeFilePath();
  // The records of the file at the computed path into INTO. A code that
  // cannot stand in the file ends the read; REPORT_DAMAGE makes it fatal.
  void readRecords(std::multimap<uint16_t, std::unique_ptr<ProfileRecord>> &into,
                   bool reportDamage);
  void writeKeepingOtherCodes();

  // Walking it yields the records in ascending code, as written and
  // restored; records of one code keep the order they came in.
  std::multimap<uint16_t, std::unique_ptr<ProfileRecord>> records_;
  std::string profileFilePath_;
  bool lastWriteWanted_ = false;
  SessionServices &profileServices_;
};
