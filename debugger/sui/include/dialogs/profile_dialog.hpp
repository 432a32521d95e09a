// ProfileDialog: what the per-program profile keeps, whether windows keep
// per-program settings at all and for which kinds of record. It edits the
// run's ProcessSettings; it registers with the dialog manager and runs
// modally in its constructor.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "windows/list_container_base.hpp"

#include <array>
#include <cstdint>
#include <memory>

class DialogManager;
class IContainerObject;
class ProcessSettings;
class SessionServices;

// The kinds of record, several chosen at once.
class ProfileContentList : public DialogListContainer {
public:
  ProfileContentList(unsigned long id, IWindow *parent);
};

class ProfileDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16330, groupBoxId = 16331, listId = 16332,
                                 componentsBoxId = 16341;
  static constexpr int itemCount = 9;

  // The run's settings are those of MANAGER's services.
  ProfileDialog(IWindow *owner, DialogManager &manager);
  ~ProfileDialog() override;

  // Selects the items and checks the box as SETTINGS has them.
  void showSettings(const ProcessSettings &settings);
  // Writes the selection and the box into the run's settings.
  void storeSettings();

  ProfileContentList &list() const { return *list_; }
  ICheckBox &componentsCheckBox() const { return *componentsCheckBox_; }
  // The entry at POSITION (0-based), or null when the engine lacks it.
  IContainerObject *item(int position) const { return items_[position]; }
  uint32_t workingMask() const { return workingMask_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  SessionServices &services_;
  std::array<IContainerObject *, itemCount> items_{};
  std::unique_ptr<ProfileContentList> list_;
  std::unique_ptr<IGroupBox> groupBox_;
  std::unique_ptr<ICheckBox> componentsCheckBox_;
  uint32_t workingMask_ = 0;
};
