// RepresentationDialog: the default representation of every data type of one
// source language, one titled group of radio buttons per type, four groups to
// a column. OK saves the choices and sends them to the engine at once. It
// registers with the dialog manager and runs modally in its constructor.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "settings/engine_option_settings.hpp"

#include <memory>
#include <vector>

class DataTypeEntry;
class DialogManager;
class LanguageEntry;
class SessionServices;
struct RepresentationEntry;

// One allowed representation of a type (window id 16123 + its position).
class RepresentationButton : public IRadioButton {
public:
  RepresentationButton(const RepresentationEntry &entry, int position, IWindow &group);
  const RepresentationEntry &entry() const { return entry_; }

private:
  const RepresentationEntry &entry_;
};

// The group of one data type (window id 16122 + its type index).
class RepresentationTypeGroup : public ISetCanvas {
public:
  RepresentationTypeGroup(DataTypeEntry &type, uint32_t typeIndex, IWindow &column);
  ~RepresentationTypeGroup() override;
  // Selects ROW's saved representation of the type, or the engine's default
  // without a row or a saved one; a number no button has changes nothing.
  void selectRepresentation(const RepresentationSettings::Row *row);
  // Writes the selected button's entry into SETTINGS.
  void storeSelection(RepresentationSettings &settings) const;
  const DataTypeEntry &type() const { return type_; }
  int buttonCount() const { return static_cast<int>(buttons_.size()); }
  RepresentationButton &button(int index) { return *buttons_[index]; }

private:
  DataTypeEntry &type_;
  std::vector<std::unique_ptr<RepresentationButton>> buttons_;
};

class RepresentationDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16120;
  static constexpr unsigned long firstColumnId = 16121;
  static constexpr uint32_t typesPerColumn = 4;

  // The engine that takes a stored selection is that of MANAGER's services.
  RepresentationDialog(IWindow *owner, LanguageEntry &language, DialogManager &manager);
  ~RepresentationDialog() override;

  // With SETTINGS the saved choices of the language, without it every
  // type's engine default as first loaded.
  void selectFromSettings(const RepresentationSettings *settings);
  void storeSelection();

  uint32_t columnCount() const { return static_cast<uint32_t>(columns_.size()); }
  IMultiCellCanvas &column(uint32_t index) { return *columns_[index]; }
  uint32_t typeCount() const { return static_cast<uint32_t>(groups_.size()); }
  RepresentationTypeGroup &group(uint32_t index) { return *groups_[index]; }
  const LanguageEntry &language() const { return language_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  LanguageEntry &language_;
  SessionServices &services_;
  std::vector<std::unique_ptr<IMultiCellCanvas>> columns_;
  std::vector<std::unique_ptr<RepresentationTypeGroup>> groups_;
};
