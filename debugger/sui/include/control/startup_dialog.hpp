// StartupDialog: where the user names the program to debug, its values and
// the start mode. Modeless and kept for the session: OK copies the fields to
// the control object and the startup settings and asks it to prepare and
// start the program.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <iselhdr.hpp>

#include <array>
#include <memory>
#include <string>

class ControlObjectWindow;
class DialogManager;
class ICheckBox;
class IComboBox;
class IEntryField;
class IRadioButton;
class IStaticText;
class StartupSettings;

// A mode radio button: the start-up mode code it stands for.
class ModeRadioButton : public IRadioButton {
public:
  using IRadioButton::IRadioButton;
  virtual int modeValue() const = 0;
};
class DefaultModeButton : public ModeRadioButton {
public:
  using ModeRadioButton::ModeRadioButton;
  int modeValue() const override { return 0; }
};
class JavaModeButton : public ModeRadioButton {
public:
  using ModeRadioButton::ModeRadioButton;
  int modeValue() const override { return 2; }
};
class ThreadModeButton : public ModeRadioButton {
public:
  using ModeRadioButton::ModeRadioButton;
  int modeValue() const override { return 1; }
};

class StartupDialog : public DebuggerDialog, public ISelectHandler {
public:
  static constexpr unsigned long dialogId = 16490;
  enum ModeIndex { defaultMode = 0, javaMode = 1, threadMode = 2 };
  // Registers with MANAGER when given; shown without a modal loop.
  StartupDialog(ControlObjectWindow &control, DialogManager *manager);
  ~StartupDialog() override;

  void applyDefaultMode();
  void applyJavaMode();
  void applyThreadMode();
  // The check boxes from SETTINGS, the fields from the control object.
  void fillFields(const StartupSettings &settings);
  void reshow();

  // The controls, null when the engine does not offer them.
  IComboBox *programList() const { return programList_.get(); }
  IEntryField *parametersField() const { return parametersField_.get(); }
  IEntryField *childField() const { return childField_.get(); }
  IEntryField *jobField() const { return jobField_.get(); }
  IPushButton *jobListButton() const { return jobList_.get(); }
  IEntryField *extraField() const { return extraField_.get(); }
  ICheckBox *restoreBox() const { return restoreBox_.get(); }
  ICheckBox *initialStopBox() const { return initialStopBox_.get(); }
  ICheckBox *childSwitch() const { return childSwitch_.get(); }
  ICheckBox *spgmBox() const { return spgmBox_.get(); }
  ISetCanvas *modeGroup() const { return modeGroup_.get(); }
  ModeRadioButton *modeButton(ModeIndex index) const { return modeButtons_[index].get(); }

protected:
  bool command(ICommandEvent &event) override;
  bool closed(IFrameEvent &event) override;
  bool selected(ISelectEvent &event) override;

private:
  void place(IWindow *window, unsigned long column, unsigned long row, unsigned long columns,
             unsigned long rows);
  void selectMode(int mode);
  void addPushButtons();
  void okPressed();
  void browseProgram();
  void browseChildPrograms();
  void chooseJob();
  void runOptions();
  void enableChildPrograms(bool on);
  StartupSettings &settings();
  void takeAskerAsOwner(HWND__ *asker);
  void focusProgramList();

  // Gives the control object the dialog back as it hides.
  class OwnerReturn : public IHandler {
  public:
    explicit OwnerReturn(StartupDialog &dialog) : dialog_(dialog) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    StartupDialog &dialog_;
  };

  ControlObjectWindow &controlObject_;
  DialogManager *manager_;
  std::unique_ptr<ISetCanvas> modeGroup_;
  std::array<std::unique_ptr<ModeRadioButton>, 3> modeButtons_;
  std::unique_ptr<IStaticText> programLabel_;
  std::unique_ptr<IComboBox> programList_;
  std::unique_ptr<IPushButton> programBrowse_;
  std::unique_ptr<IStaticText> parametersLabel_;
  std::unique_ptr<IEntryField> parametersField_;
  std::unique_ptr<IStaticText> childLabel_;
  std::unique_ptr<IEntryField> childField_;
  std::unique_ptr<IPushButton> childBrowse_;
  std::unique_ptr<IStaticText> jobLabel_;
  std::unique_ptr<IEntryField> jobField_;
  std::unique_ptr<IPushButton> jobList_;
  std::unique_ptr<IStaticText> extraLabel_;
  std::unique_ptr<IEntryField> extraField_;
  std::unique_ptr<ICheckBox> restoreBox_;
  std::unique_ptr<ICheckBox> initialStopBox_;
  std::unique_ptr<ICheckBox> childSwitch_;
  std::unique_ptr<ICheckBox> spgmBox_;
  OwnerReturn ownerReturn_{*this};
};

// The external library SUFFIX names ("dfbr", "dfop") and its entry point
// NAME, released when this goes.
class LibraryEntryPoint {
public:
  LibraryEntryPoint(const char *suffix, const char *name);
  ~LibraryEntryPoint();
  LibraryEntryPoint(const LibraryEntryPoint &) = delete;
  LibraryEntryPoint &operator=(const LibraryEntryPoint &) = delete;
  void *entry() const { return entry_; }
  // The library's file name, as fabricateName builds it.
  static std::string libraryName(const char *suffix);

private:
  std::unique_ptr<class IDynamicLinkLibrary> library_;
  void *entry_ = nullptr;
};
