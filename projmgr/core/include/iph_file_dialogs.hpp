// The file menu's questions: delete one file at a time, the target of a copy
// or a move, the new name of a file. Each dialog runs modally inside its
// constructor; the caller reads response() (and the strings it passed)
// before it destroys the dialog.
#pragma once

#include <iframe.hpp>
#include <ihandler.hpp>
#include <istring.hpp>

#include <cstdint>
#include <memory>

class IDynamicLinkLibrary;
class IEntryField;
class IHelpWindow;
class IMultiCellCanvas;
class IPushButton;
class ISetCanvas;
class IStaticText;
class IControl;

// The directory the user typed, completed against BASE: "\x" takes BASE's
// drive, a relative name goes below BASE, "D:x" stays; trailing
// backslashes are stripped.
IString iphCompleteDirectory(const IString &entry, const IString &base);
// A letter, a colon and a backslash.
bool iphIsFullyQualifiedPath(const IString &path);

class IPHDelete : public IFrameWindow, public IHandler {
public:
  enum Mode : uint8_t { oneFile = 0, severalFiles = 1 };
  enum Response : uint8_t { yes = 0, yesToAll = 1, no = 2, cancel = 3 };

  IPHDelete(IWindow *owner, Mode mode, IString file);
  ~IPHDelete() override;
  uint8_t response() const { return response_; }
  bool command(unsigned long id);
  bool dispatchHandlerEvent(IEvent &event) override;

private:
  std::unique_ptr<IDynamicLinkLibrary> resources_;
  uint8_t response_ = cancel;
  std::unique_ptr<IMultiCellCanvas> client_, inner_;
  std::unique_ptr<ISetCanvas> buttons_;
  std::unique_ptr<IStaticText> question_;
  std::unique_ptr<IControl> icon_;
  std::unique_ptr<IPushButton> yes_, yesToAll_, no_, cancel_;
};

// The shared body of the copy/move and rename dialogs.
class IPHTargetDialog : public IFrameWindow, public IHandler {
public:
  enum Response : uint8_t { ok = 0, cancel = 1 };
  ~IPHTargetDialog() override;
  uint8_t response() const { return response_; }
  bool command(unsigned long id);
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  // The windows, texts and messages of one dialog.
  struct Numbers {
    unsigned long frame, client, inner, buttons, ok, cancel, help, nameLabel, name, dirLabel, dir;
    unsigned long title, okText, cancelText, helpText, nameText, dirText;
    unsigned long boxTitle, refusal;
    const char *component;
  };
  IPHTargetDialog(IWindow *owner, bool oneFile, bool readOnlyDirectory, const Numbers &numbers,
                  IString &directory, IString &name);
  void run(IWindow *owner);

private:
  void handleOk();

  Numbers numbers_;
  bool oneFile_;
  IString &directory_;
  IString &name_;
  IString base_;
  std::unique_ptr<IDynamicLinkLibrary> resources_;
  uint8_t response_ = cancel;
  std::unique_ptr<IMultiCellCanvas> client_, inner_;
  std::unique_ptr<ISetCanvas> buttons_;
  std::unique_ptr<IPushButton> ok_, cancel_, help_;
  std::unique_ptr<IEntryField> nameEntry_, dirEntry_;
  std::unique_ptr<IStaticText> nameLabel_, dirLabel_;
};

class IPHCopyMove : public IPHTargetDialog {
public:
  enum Mode : uint8_t { copyOne = 0, copySeveral = 1, moveOne = 2, moveSeveral = 3 };
  IPHCopyMove(IWindow *owner, Mode mode, IString &directory, IString &name);
};

class IPHRename : public IPHTargetDialog {
public:
  enum Mode : uint8_t { oneFile = 0, severalFiles = 1 };
  IPHRename(IWindow *owner, Mode mode, IString &directory, IString &name);
};
