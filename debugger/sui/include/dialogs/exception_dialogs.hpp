// The exception dialogs: the list of the engine's exceptions whose selection
// sets their statuses, and the dialog shown when the program stops for an
// exception (the engine's message and up to three answers, each a button
// with its explanation).
#pragma once

#include "dialogs/answered_dialog.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DialogListContainer;
class DialogManager;
class ExceptionSettings;
class IContainerObject;
class IEntryField;
class IGroupBox;
class IStaticText;
class SessionServices;

class ExceptionHandlingDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16140, listId = 16142, groupId = 16141;
  static constexpr uint32_t maximumCount = 1024;
  // Registers with MANAGER; runs modally until closed. The stored statuses
  // are in the settings of MANAGER's services.
  ExceptionHandlingDialog(IWindow *parent, IWindow *owner, DialogManager &manager);
  ~ExceptionHandlingDialog() override;

  // One list object per exception of the engine, in its order.
  void fillList();
  // Selects the exceptions whose status in RECORD is not 0.
  void showStatuses(const ExceptionSettings &record);
  // Sends the selection as statuses and keeps it in the stored record.
  void applyStatuses();

  uint32_t exceptionCount = 0;
  std::array<uint32_t, maximumCount> statuses{};
  DialogListContainer &exceptionList() { return *exceptionList_; }
  IContainerObject *listObject(uint32_t index) const { return listObjects_[index]; }

protected:
  bool command(ICommandEvent &event) override;

private:
  SessionServices &services_;
  std::unique_ptr<DialogListContainer> exceptionList_;
  std::unique_ptr<IGroupBox> group_;
  std::vector<IContainerObject *> listObjects_;
};

class ExceptionOccurredDialog : public AnsweredDialog {
public:
  static constexpr unsigned long dialogId = 16150, answerAId = 16154, answerBId = 16156,
                                 answerCId = 16158;
  static constexpr int answerCanvasId = 16153;
  // REASON is the stop reason (5 to 8); ATTACHFLAG 1 when the session was
  // started to attach at an exception. Runs modally; the caller reads
  // result() and destroys it. Not registered with the dialog manager. The
  // answers offered are those of SERVICES' engine features.
  ExceptionOccurredDialog(IWindow *owner, unsigned char reason, int attachFlag,
                          const std::string &message, SessionServices &services);
  ~ExceptionOccurredDialog() override;

  int answerButtonCount() const { return answerButtonCount_; }
  IPushButton *answerButton(int index) const { return answerButtons_[index].get(); }
  IMultiCellCanvas &answerCanvas() { return *answerCanvas_; }
  IEntryField &messageField() { return *messageField_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  std::unique_ptr<IStaticText> messageLabel_;
  std::unique_ptr<IEntryField> messageField_;
  std::unique_ptr<IMultiCellCanvas> answerCanvas_;
  std::array<std::unique_ptr<IStaticText>, 3> answerTexts_;
  std::array<std::unique_ptr<IPushButton>, 4> answerButtons_;
  int answerButtonCount_ = 0;
};
