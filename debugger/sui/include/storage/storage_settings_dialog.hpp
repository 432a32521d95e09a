// StorageSettingsDialog: how one storage window shows memory: display style,
// unit, units per line and the option box, offering only what the engine's
// storage capability word announces. It registers with the dialog manager
// and runs modally in its constructor; the window pops it afterwards.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "windows/list_container_base.hpp"

#include <icnrobj.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DialogManager;
class ICheckBox;
class IGroupBox;
class INumericSpinButton;
class IStaticText;
class StorageWindow;
class StorageWindowSettings;

// One choice of a list: its text and the engine's style or unit code.
class StorageChoiceItem : public IContainerObject {
public:
  StorageChoiceItem(const std::string &text, uint8_t value)
      : IContainerObject(text.c_str()), value_(value) {}
  uint8_t value() const { return value_; }

private:
  uint8_t value_;
};

class StorageSettingsDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16470, styleGroupId = 16471, styleListId = 16472,
                                 unitGroupId = 16473, unitListId = 16474, unitsLabelId = 16475,
                                 unitsFieldId = 16476, optionBoxId = 16477;
  // OWNER is WINDOW's frame.
  StorageSettingsDialog(IWindow *parent, IWindow *owner, StorageWindow &window,
                        DialogManager &manager);
  ~StorageSettingsDialog() override;

  void showWindowSettings();
  void showDefaults();
  // The stored settings with the dialog's choices.
  void readSettings(StorageWindowSettings &out) const;
  // The spin field takes STYLE's default units per line.
  void styleSelected(uint8_t style);
  // The OK steps: true when the dialog was dismissed.
  bool accept();

  DialogListContainer &styleList() const { return *styleList_; }
  DialogListContainer &unitList() const { return *unitList_; }
  INumericSpinButton &unitsPerLine() const { return *unitsPerLine_; }
  ICheckBox &optionBox() const { return *optionBox_; }
  const std::vector<StorageChoiceItem *> &styleItems() const { return styleItems_; }
  const std::vector<StorageChoiceItem *> &unitItems() const { return unitItems_; }
  // The value of a list's selected item; 0 without one.
  static uint8_t selectedValue(const DialogListContainer &list);

  // The push button that ended the dialog: 16010 or 2.
  int32_t resultId = 0;

protected:
  bool command(ICommandEvent &event) override;

private:
  class ListHandler;
  void fillStyleList();
  void fillUnitList();
  void show(uint8_t style, uint8_t unit, int32_t perLine, bool option);

  StorageWindow &window_;
  std::vector<StorageChoiceItem *> styleItems_;
  std::vector<StorageChoiceItem *> unitItems_;
  std::unique_ptr<IGroupBox> styleGroup_;
  std::unique_ptr<DialogListContainer> styleList_;
  std::unique_ptr<IGroupBox> unitGroup_;
  std::unique_ptr<DialogListContainer> unitList_;
  std::unique_ptr<IStaticText> unitsLabel_;
  std::unique_ptr<INumericSpinButton> unitsPerLine_;
  std::unique_ptr<ICheckBox> optionBox_;
  std::unique_ptr<ListHandler> listHandler_;
};
