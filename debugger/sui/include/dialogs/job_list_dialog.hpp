// JobListDialog: the engine's jobs for the startup dialog's job field. It
// registers with the dialog manager and runs modally in its constructor;
// the caller reads the answer and destroys it.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "windows/list_container_base.hpp"

#include <cstdint>
#include <memory>
#include <string>

class JobListDialog;
class SessionServices;

// One record per job name, in the engine's order.
class JobList : public DialogListContainer {
public:
  JobList(unsigned long id, IWindow *parent, JobListDialog &dialog);
  JobListDialog &dialog() const { return dialog_; }

private:
  JobListDialog &dialog_;
};

class JobListDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16160, groupBoxId = 16161, listId = 16162;
  // The jobs the engine lists for FILTER, asked through SERVICES.
  JobListDialog(IWindow *owner, const std::string &filter, SessionServices &services);
  ~JobListDialog() override;

  JobList &list() const { return *list_; }

  // The chosen job; empty until one is chosen.
  std::string jobText;
  // The push button that ended the dialog: 16010 or 2; 0 when the frame
  // was closed without either, which the caller takes as a cancel.
  int32_t resultId = 0;

protected:
  bool command(ICommandEvent &event) override;

private:
  void fill(const std::string &filter);

  SessionServices &services_;
  std::unique_ptr<JobList> list_;
  std::unique_ptr<IGroupBox> groupBox_;
};
