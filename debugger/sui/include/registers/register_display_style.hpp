// The display style of a registers window as its display-style dialog edits
// it: which groups show, the split direction, column titles and whether the
// split percentages are kept. Groups are named by ordinal here, their place
// in the register details, never by the engine's group id.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// A group's place in the register details (0 the first).
struct RegisterGroupOrdinal {
  uint32_t value = 0;
  friend bool operator==(RegisterGroupOrdinal, RegisterGroupOrdinal) = default;
};

struct RegisterDisplayStyle {
  static constexpr uint32_t maximumGroups = 10;
  uint32_t groupCount = 0;
  uint32_t selectedCount = 0;
  // By ordinal: 1 when the group is to be shown.
  std::array<uint32_t, maximumGroups> selected{};
  uint8_t splitDirection = 1;
  int32_t showColumnTitles = 0;
  int32_t keepSplit = 0;
  // The buffer the window's group names are handed out in.
  std::string groupName;
};

// The program's one display-style record.
RegisterDisplayStyle &registerDisplayStyle();

// What the display-style dialog asks of its registers window.
class RegisterStyleSource {
public:
  virtual ~RegisterStyleSource() = default;
  // The program's record, filled from the window.
  virtual RegisterDisplayStyle &displaySettings() = 0;
  // A copy of the record with the default style; the record is left alone.
  virtual RegisterDisplayStyle getDefaultDisplaySettings() = 0;
  // The name of the group at ORDINAL, in the record's name buffer.
  virtual const std::string &getGroupName(RegisterGroupOrdinal ordinal) = 0;
  virtual uint32_t groupCount() const = 0;
  // The window the dialog is placed over.
  virtual class IWindow *styleWindow() = 0;
};
