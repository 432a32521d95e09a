// RegisterStyleDialog: which register groups a registers window shows, the
// split direction, column titles and whether the split percentages are
// kept. It edits the program's display-style record in place, runs modally
// in its constructor and stays on the dialog manager's stack for the window
// to read.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "registers/register_display_style.hpp"
#include "windows/list_container_base.hpp"

#include <memory>
#include <vector>

class DialogManager;
class IGroupBox;
class IRadioButton;
class ICheckBox;
class IStaticText;
class RegisterStyleDialog;

// The group list: several groups can be selected at once.
class RegisterGroupList : public DialogListContainer {
public:
  RegisterGroupList(unsigned long id, IWindow *parent, RegisterStyleDialog &dialog);
  RegisterStyleDialog &dialog() const { return dialog_; }

private:
  RegisterStyleDialog &dialog_;
};

class RegisterStyleDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16350;
  static constexpr unsigned long listId = 16352, labelId = 16351, optionsId = 16353,
                                 directionBoxId = 16354, directionAId = 16355, directionBId = 16356,
                                 titlesId = 16357, keepSplitId = 16349;
  static constexpr unsigned long noGroupTitle = 16358, noGroupText = 16359;

  RegisterStyleDialog(IWindow *parent, RegisterStyleSource &window, DialogManager &manager);
  ~RegisterStyleDialog() override;

  // 16010 accepted, 2 cancelled.
  unsigned long result() const { return result_; }
  // After 16010: 1 when the selection or the split direction changed.
  int changed() const { return changed_; }

  RegisterGroupList &groupList() { return *groupList_; }
  IRadioButton &directionA() { return *directionA_; }
  IRadioButton &directionB() { return *directionB_; }
  ICheckBox &titlesBox() { return *titlesBox_; }
  ICheckBox &keepSplitBox() { return *keepSplitBox_; }

  void setControls(const RegisterDisplayStyle &record);
  // Into the edited record; false (nothing written) when no group is
  // selected.
  bool readControls();
  bool styleChanged() const;
  // Enter or a double click on a group: as OK.
  void groupEntered();

protected:
  bool command(ICommandEvent &event) override;

private:
  class ListHandler;
  void fillGroupList();
  void fitListToNames();
  void accept();

  unsigned long result_ = cancelId;
  int changed_ = 0;
  RegisterDisplayStyle *style_;
  RegisterDisplayStyle snapshot_;
  RegisterStyleSource &window_;
  std::unique_ptr<RegisterGroupList> groupList_;
  std::unique_ptr<IStaticText> label_;
  std::vector<IContainerObject *> groupObjects_;
  std::unique_ptr<IGroupBox> directionBox_;
  std::unique_ptr<IRadioButton> directionA_, directionB_;
  std::unique_ptr<ICheckBox> titlesBox_, keepSplitBox_;
  std::unique_ptr<ListHandler> listHandler_;
};
