// The monitor windows' settings: one record per monitor kind giving new
// windows their rectangle, colours, font, frame options and panes, and the
// monitor dialogs' choices.
#pragma once

#include "settings/settings_record.hpp"

#include "icolor.hpp"
#include "ifont.hpp"
#include "iwindow.hpp"

#include <cstdint>

class MonitorWindowSettings : public SettingsRecord {
public:
  // Zero rectangle, both colours predefined colour 7, the default font.
  MonitorWindowSettings();
  MonitorWindowSettings(const MonitorWindowSettings &other) = default;
  MonitorWindowSettings &operator=(const MonitorWindowSettings &other) = default;

  // Stores RECT, then tells the kind.
  void setRect(const IRectangle &rect);
  void fillDefaults(const IRectangle &rect);
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  ProfileInputStream &read(ProfileInputStream &stream) override;

  IRectangle windowRect;
  IColor colorA;
  IColor colorB;
  IFont font;
  int32_t toolBar = 0;
  int32_t flyOverHelp = 0;
  int32_t infoArea = 0;
  int32_t firstPaneVisible = 0;
  int32_t secondPaneVisible = 0;
  float splitPercent = 0.0f;
  int32_t treeFlag = 0;

protected:
  // The kind makes RECT the one its next window is placed from.
  virtual void rectangleChanged(const IRectangle &rect);
};

class LocalsMonitorSettings : public MonitorWindowSettings {
public:
  explicit LocalsMonitorSettings(bool withDefaults = true);
  LocalsMonitorSettings(const LocalsMonitorSettings &other) = default;

protected:
  void rectangleChanged(const IRectangle &rect) override;
};

class ProgramMonitorSettings : public MonitorWindowSettings {
public:
  explicit ProgramMonitorSettings(bool withDefaults = true);
  ProgramMonitorSettings(const ProgramMonitorSettings &other) = default;

protected:
  void rectangleChanged(const IRectangle &rect) override;
};

class ViewMonitorSettings : public MonitorWindowSettings {
public:
  explicit ViewMonitorSettings(bool withDefaults = true);
  ViewMonitorSettings(const ViewMonitorSettings &other) = default;

protected:
  void rectangleChanged(const IRectangle &rect) override;
};

class PopupMonitorSettings : public MonitorWindowSettings {
public:
  explicit PopupMonitorSettings(bool withDefaults = true);
  PopupMonitorSettings(const PopupMonitorSettings &other) = default;

protected:
  void rectangleChanged(const IRectangle &rect) override;
};

class MonitorDialogSettings : public SettingsRecord {
public:
  static constexpr uint32_t defaultChoices = 132;

  explicit MonitorDialogSettings(bool withDefaults = true);
  void fillFromDialog(uint32_t word) { choices = word; }
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  ProfileInputStream &read(ProfileInputStream &stream) override;

  uint32_t choices = 0;
};
