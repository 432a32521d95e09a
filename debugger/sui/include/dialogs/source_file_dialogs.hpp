// The two dialogs that name the file a program view reads its source from:
// ViewFileNameDialog renames the view's current file (as often as the user
// applies), SourceFilePromptDialog asks for the name of a file that cannot
// be read and hands it back.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <memory>
#include <string>

class DialogManager;
class IEntryField;
class IStaticText;

// What ViewFileNameDialog renames through.
class SourceFileRenamer {
public:
  virtual ~SourceFileRenamer() = default;
  // True when the engine took NAME for the view's current source file.
  virtual bool renameSourceFile(const std::string &name) = 0;
};

class ViewFileNameDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16360, labelId = 16361, fieldId = 16362,
                                 applyId = 16001, browseId = 16006;
  static constexpr unsigned long nameLimit = 256;
  // Registered with MANAGER while open; runs modally before it returns.
  ViewFileNameDialog(IWindow *parent, IWindow *owner, SourceFileRenamer &view,
                     const std::string &name, DialogManager &manager);
  ~ViewFileNameDialog() override;
  const std::string &appliedName() const { return appliedName_; }
  IEntryField &nameField() { return *field_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  SourceFileRenamer &view_;
  std::unique_ptr<IStaticText> label_;
  std::unique_ptr<IEntryField> field_;
  std::string openingName_, appliedName_;
};

class SourceFilePromptDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16380, firstLabelId = 16381, nameLabelId = 16382,
                                 secondLabelId = 16383, fieldId = 16384, browseId = 16006;
  static constexpr unsigned long nameLimit = 256;
  // NAME is read at the start and overwritten on OK.
  SourceFilePromptDialog(IWindow *parent, IWindow *owner, std::string &name,
                         DialogManager &manager);
  ~SourceFilePromptDialog() override;
  // Cancel, or any close other than OK.
  bool cancelled() const { return cancelled_ != 0 || result_ != int(okId); }
  IEntryField &nameField() { return *field_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  std::string &callerName_;
  int32_t cancelled_ = 0;
  int result_ = 0;
  std::unique_ptr<IStaticText> firstLabel_, nameLabel_, secondLabel_;
  std::unique_ptr<IEntryField> field_;
};
