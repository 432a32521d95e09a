// SourceInfoDialog: the thread, line, source and view kind a program view
// points at, each in a read-only field; OK closes it.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <array>
#include <memory>
#include <string>

class DialogManager;
class IEntryField;
class IStaticText;

class SourceInfoDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16700, firstLabelId = 16701, firstFieldId = 16705;
  static constexpr unsigned long textLimit = 256;

  // TEXTS in the order line, thread, source, view kind; the rows show
  // thread, line, source, view kind. Runs modally until closed.
  SourceInfoDialog(IWindow *parent, IWindow *owner, const std::array<std::string, 4> &texts,
                   DialogManager &manager);
  ~SourceInfoDialog() override;

  const std::array<std::string, 4> &texts() const { return texts_; }
  IStaticText &label(int row) { return *labels_[row]; }
  IEntryField &field(int row) { return *fields_[row]; }

protected:
  bool command(ICommandEvent &event) override;

private:
  std::array<std::string, 4> texts_;
  std::array<std::unique_ptr<IStaticText>, 4> labels_;
  std::array<std::unique_ptr<IEntryField>, 4> fields_;
};
