// The profile records of the stack, storage, registers, breakpoints,
// command log and status-information windows: each window kind's settings
// block, with the window state and the thread or expression it shows.
#pragma once

#include "bindings/program_location.hpp"
#include "profile/profile_record.hpp"
#include "settings/log_settings.hpp"
#include "settings/window_settings.hpp"

#include <cstdint>
#include <string>

class StackProfileRecord : public ProfileRecord {
public:
  StackProfileRecord();
  StackProfileRecord(const StackWindowSettings &settings, int32_t maximized, int32_t minimized,
                     int32_t threadId);
  // The thread's stack window opens again; no such thread opens nothing.
  void restore(DebuggeeProcess &process) override;
  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;

  StackWindowSettings windowSettings{true};
  int32_t maximized = 0;
  int32_t minimized = 0;
  int32_t threadId = 0;
};

class StorageProfileRecord : public ProfileRecord {
public:
  // The text a storage address that could not be shown has.
  static constexpr const char *unshownAddress = "????:????";

  StorageProfileRecord();
  void restore(DebuggeeProcess &process) override;
  void writeBody(ProfileOutputStream &stream) const override;
  // The location is read only for storage kind 0.
  void readBody(ProfileInputStream &stream) override;

  uint8_t storageKind() const { return storageKind_; }
  void setStorageKind(uint8_t kind) { storageKind_ = kind; }
  uint32_t displayWord() const { return displayWord_; }
  void setDisplayWord(uint32_t word) { displayWord_ = word; }
  int32_t wasMaximized() const { return maximized_; }
  void setMaximized(int32_t value) { maximized_ = value; }
  int32_t wasMinimized() const { return minimized_; }
  void setMinimized(int32_t value) { minimized_ = value; }
  const std::string &expressionText() const { return expressionText_; }
  // "????:????" keeps the text held before.
  void setExpressionText(const std::string &text);
  const ProgramLocation &location() const { return location_; }
  void setLocation(const ProgramLocation &location) { location_ = location; }
  StorageWindowSettings &windowSettings() { return windowSettings_; }
  const StorageWindowSettings &windowSettings() const { return windowSettings_; }
  void setInfoArea(bool on) { windowSettings_.setInfoArea(on); }
  void setFlyOverHelp(bool on) { windowSettings_.setFlyOverHelp(on); }
  void setToolBar(bool on) { windowSettings_.setToolBar(on); }

private:
  uint32_t displayWord_ = 0;
  int32_t maximized_ = 0;
  int32_t minimized_ = 0;
  StorageWindowSettings windowSettings_{true};
  uint8_t storageKind_ = 0;
  std::string expressionText_;
  ProgramLocation location_;
};

class RegistersProfileRecord : public ProfileRecord {
public:
  RegistersProfileRecord();
  RegistersProfileRecord(const RegistersWindowSettings &settings, int32_t threadId);
  // The thread's registers window opens unless it has one.
  void restore(DebuggeeProcess &process) override;
  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;

  RegistersWindowSettings windowSettings{true};
  int32_t threadId = 0;
};

class BreakpointsWindowProfileRecord : public ProfileRecord {
public:
  BreakpointsWindowProfileRecord();
  explicit BreakpointsWindowProfileRecord(const BreakpointsWindowSettings &settings);
  void restore(DebuggeeProcess &process) override;
  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;

  BreakpointsWindowSettings windowSettings{true};
};

class CommandLogProfileRecord : public ProfileRecord {
public:
  CommandLogProfileRecord();
  explicit CommandLogProfileRecord(const CommandLogSettings &settings);
  void restore(DebuggeeProcess &process) override;
  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;

  CommandLogSettings windowSettings{true};
};

class StatusInfoProfileRecord : public ProfileRecord {
public:
  StatusInfoProfileRecord();
  explicit StatusInfoProfileRecord(const StatusInfoSettings &settings);
  void restore(DebuggeeProcess &process) override;
  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;

  StatusInfoSettings windowSettings{true};
};

// A record of a window code with its default contents (none for the other
// codes).
std::unique_ptr<ProfileRecord> makeWindowProfileRecord(uint16_t code);
