// The engine-side choices the settings file keeps from one run to the next
// (exception filter, environment, message-queue mode, default data
// representations) and what a debuggee's profile saves.
#pragma once

#include "bindings/engine_option_tks.hpp"
#include "settings/settings_record.hpp"

#include "istring.hpp"

#include <array>
#include <cstdint>
#include <vector>

class ExceptionSettings : public SettingsRecord {
public:
  static constexpr uint32_t maximumCount = ExceptionTK::maximumCount;

  // Always filled from the engine's defaults.
  explicit ExceptionSettings(bool withDefaults = true);
  void fillFromEngine();
  void fillFromDialog(uint32_t count, const uint32_t *statuses);
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  // Statuses stored for another number of exceptions are stepped over: the
  // engine's defaults stay.
  ProfileInputStream &read(ProfileInputStream &stream) override;

  uint32_t count = 0;
  std::array<uint32_t, maximumCount> statuses{};
  int32_t filled = 0;
  int32_t reserved = 0;
};

// A count and up to ten texts, as the debuggee's environment and the source
// search path keep them.
class TextListSettings : public SettingsRecord {
public:
  static constexpr uint32_t maximumCount = 10;

  int32_t count() const { return count_; }
  // The array keeps its size; callers stay within it.
  void setCount(int32_t value) { count_ = value; }
  const IString *entry(int index) const;
  void setEntry(int index, const IString &text);
  size_t arraySize() const { return entries_.size(); }
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  // A stored count beyond ten fails the stream and leaves the record as it
  // was.
  ProfileInputStream &read(ProfileInputStream &stream) override;

protected:
  TextListSettings() = default;
  void takeEntries(std::vector<IString> entries);

private:
  int32_t count_ = 0;
  std::vector<IString> entries_;
};

class EnvironmentSettings : public TextListSettings {
public:
  // With DEFAULTS the engine's default environment.
  explicit EnvironmentSettings(bool withDefaults = true);
};

class SourcePathSettings : public TextListSettings {
public:
  // With DEFAULTS the engine's default source paths.
  explicit SourcePathSettings(bool withDefaults = true);
};

class MessageQueueSettings : public SettingsRecord {
public:
  explicit MessageQueueSettings(bool withDefaults = true);
  void fillFromEngine();
  // Sends the mode, not storing it again.
  void applyToEngine();
  void store(uint8_t queueMode, uint8_t entryIndex, uint8_t queueSwitch);
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  ProfileInputStream &read(ProfileInputStream &stream) override;

  // The toolkit's order is queueMode, entryIndex, queueSwitch; the file's
  // entryIndex, queueSwitch, queueMode.
  uint8_t entryIndex = 0;
  uint8_t queueSwitch = 0;
  uint8_t queueMode = 0;
};

class RepresentationSettings : public SettingsRecord {
public:
  static constexpr int rows = 10;
  static constexpr int entriesPerRow = 20;
  using Entry = std::array<int32_t, 4>;
  using Row = std::array<Entry, entriesPerRow>;

  explicit RepresentationSettings(bool withDefaults = true);
  const Row &row(int index) const { return table_[index]; }
  void copyEntry(int row, int entry, Entry &into) const { into = table_[row][entry]; }
  void storeEntry(int row, int entry, const Entry &values) { table_[row][entry] = values; }
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  ProfileInputStream &read(ProfileInputStream &stream) override;

private:
  int32_t leadingWord_ = 0;
  std::array<Row, rows> table_{};
};

class ProcessSettings : public SettingsRecord {
public:
  // Content mask bits.
  static constexpr uint32_t stackWindows = 0x01, sessionWindow = 0x02, storageWindows = 0x04,
                            monitors = 0x08, registersWindows = 0x10, programViews = 0x20,
                            breakpoints = 0x40, breakpointsWindow = 0x80, commandLog = 0x100,
                            statusInfo = 0x200;

  explicit ProcessSettings(bool withDefaults = true);
  void fillDefaults();
  // The components flag; 0 on an engine whose profile holds no components.
  int32_t componentSettings() const;
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  ProfileInputStream &read(ProfileInputStream &stream) override;

  int32_t componentsFlag = 0;
  uint32_t contentMask = 0;
};
