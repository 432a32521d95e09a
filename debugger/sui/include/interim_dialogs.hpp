// The dialogs other window kinds bring, behind the dialog manager's openers
// until they land: each registers with the manager and is dismissed.
#pragma once

#include "debugger_dialog.hpp"
#include "dialog_manager.hpp"

#include <array>
#include <string>

class DialogManager;

class DataRepresentationDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16120;
  DataRepresentationDialog(int languageIndex, IWindow *owner, DialogManager &manager);
  int languageIndex() const { return languageIndex_; }

private:
  int languageIndex_;
};

class ProductInformationDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16440;
  ProductInformationDialog(IWindow *owner, DialogManager &manager);
};

// The dialogs opened with a parent and an owner only.
class ParentOwnerDialog : public DebuggerDialog {
public:
  ParentOwnerDialog(unsigned long dialogId, IWindow *parent, IWindow *owner,
                    DialogManager &manager);
};

#define ORX_PARENT_OWNER_DIALOG(Name, id)                                                          \
  class Name : public ParentOwnerDialog {                                                          \
  public:                                                                                          \
    static constexpr unsigned long dialogId = id;                                                  \
    Name(IWindow *parent, IWindow *owner, DialogManager &manager)                                  \
        : ParentOwnerDialog(dialogId, parent, owner, manager) {}                                   \
  };
ORX_PARENT_OWNER_DIALOG(SourceFilePathDialog, 16680)
ORX_PARENT_OWNER_DIALOG(CommandLogDialog, 16550)
ORX_PARENT_OWNER_DIALOG(RegisterDisplayStyleDialog, 16350)
ORX_PARENT_OWNER_DIALOG(AddModuleDialog, 16113)
ORX_PARENT_OWNER_DIALOG(ProfileDirectoryDialog, 16300)
ORX_PARENT_OWNER_DIALOG(ProfileFilesDialog, 16310)
#undef ORX_PARENT_OWNER_DIALOG

// The dialogs opened with an owner only.
class OwnerDialog : public DebuggerDialog {
public:
  OwnerDialog(unsigned long dialogId, IWindow *owner, DialogManager &manager);
};

#define ORX_OWNER_DIALOG(Name, id)                                                                 \
  class Name : public OwnerDialog {                                                                \
  public:                                                                                          \
    static constexpr unsigned long dialogId = id;                                                  \
    Name(IWindow *owner, DialogManager &manager) : OwnerDialog(dialogId, owner, manager) {}        \
  };
ORX_OWNER_DIALOG(ProfileDialog, 16330)
ORX_OWNER_DIALOG(SessionControlDialog, 16130)
#undef ORX_OWNER_DIALOG

// The dialogs opened with a parent, an owner and a text they keep.
class TextDialog : public DebuggerDialog {
public:
  TextDialog(unsigned long dialogId, IWindow *parent, IWindow *owner, const std::string &text,
             DialogManager &manager);
  const std::string &text() const { return text_; }

private:
  std::string text_;
};

#define ORX_TEXT_DIALOG(Name, id)                                                                  \
  class Name : public TextDialog {                                                                 \
  public:                                                                                          \
    static constexpr unsigned long dialogId = id;                                                  \
    Name(IWindow *parent, IWindow *owner, const std::string &text, DialogManager &manager)         \
        : TextDialog(dialogId, parent, owner, text, manager) {}                                    \
  };
ORX_TEXT_DIALOG(ProgramViewDialog16430, 16430)
#undef ORX_TEXT_DIALOG

// The program view's colours.
class ProgramViewDialog16370 : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16370;
  ProgramViewDialog16370(IWindow *parent, IWindow *owner, ProgramView &view,
                         const std::array<ProgramViewColourPair, 8> &pairs, DialogManager &manager);
  ProgramView &view() const { return view_; }
  const std::array<ProgramViewColourPair, 8> &pairs() const { return pairs_; }

private:
  ProgramView &view_;
  std::array<ProgramViewColourPair, 8> pairs_;
};

// The settings every program view shares.
class ProgramViewSettingsDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16390;
  ProgramViewSettingsDialog(IWindow *parent, IWindow *owner, ProgramView *view,
                            DialogManager &manager);
  ProgramView *view() const { return view_; }

private:
  ProgramView *view_;
};

class SourceInformationDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16700;
  SourceInformationDialog(IWindow *parent, IWindow *owner, const std::array<std::string, 4> &texts,
                          DialogManager &manager);
  const std::array<std::string, 4> &texts() const { return texts_; }

private:
  std::array<std::string, 4> texts_;
};
