// ProgramViewRecord: a program view in a debuggee's profile: its thread,
// colours, font, notebook and frame options, the names of its module, part
// and view kind, its frame, and the records of its monitors.
#pragma once

#include "profile/profile_record.hpp"

#include <ifont.hpp>
#include <iwindow.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ProfileWindows;

class ProgramViewRecord : public ProfileRecord {
public:
  // A name holds at most this many bytes, its terminator included.
  static constexpr size_t nameCapacity = 256;
  using Name = std::array<char, nameCapacity>;

  // Its monitors' records are read as the program's kinds, or as KINDS'.
  ProgramViewRecord();
  explicit ProgramViewRecord(ProfileWindows &kinds);

  // Copies TEXT into NAME, cut to what the buffer holds.
  static void setName(Name &name, const std::string &text);
  static std::string text(const Name &name) { return std::string(name.data()); }

  // The view this record describes is opened again for its thread.
  void restore(DebuggeeProcess &process) override;
  void writeBody(ProfileOutputStream &stream) const override;
  // A monitor record that cannot be read (an unknown kind, a count beyond
  // the file) fails the stream: the record is damaged.
  void readBody(ProfileInputStream &stream) override;

  int32_t threadId = 0;
  // Foreground then background of colour elements 0 to 7.
  std::array<uint32_t, 16> colourWords{};
  IFont font{"courier", 10};
  uint32_t notebookFlag = 0, toolBarFlag = 0, flyOverHelpFlag = 0, infoAreaFlag = 0;
  Name moduleName{}, partName{}, viewKindName{};
  IRectangle frameRect;
  uint32_t viewMonitorFlag = 0, minimizedFlag = 0, maximizedFlag = 0, popupCount = 0;
  std::unique_ptr<ProfileRecord> viewMonitor;
  std::vector<std::unique_ptr<ProfileRecord>> popups;

private:
  ProfileWindows &kinds_;
};
