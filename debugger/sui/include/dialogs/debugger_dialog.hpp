// DebuggerDialog: the frame every dialog of the window program stands on: a
// content area for the dialog's own controls above a row of push buttons,
// the handlers whose default hooks all dialogs share, and the placement
// over the owner or on the screen.
#pragma once

#include "dialogs/dialog_client.hpp"
#include "services/help_support.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <iframe.hpp>
#include <iframe_handler.hpp>
#include <ikeyboard.hpp>
#include <imenu_handler.hpp>

#include <array>
#include <memory>
#include <string>

class SessionServices;

class DebuggerDialog : public IFrameWindow,
                       public virtual IFrameHandler,
                       public virtual ICommandHandler,
                       public virtual IKeyboardHandler {
public:
  static constexpr int maximumButtons = 10;
  // Push-button ids; each is also the number of its text.
  static constexpr unsigned long okId = 16010, cancelId = 2, helpId = 16007, secondId = 16013,
                                 thirdId = 16005, generalOptionId = 16006, startupOptionId = 16008,
                                 attachId = 16011;

  // The frame of most dialogs: a title, a system menu and a sizing border,
  // and, as a desktop dialog, no minimise or maximise box.
  static constexpr unsigned long dialogStyle =
      IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::sizingBorder;

  // SERVICES answer the dialog's questions of the session (its buttons, its
  // close, the browse patterns).
  DebuggerDialog(SessionServices &services, unsigned long frameId, IWindow *parent, IWindow *owner,
                 unsigned long titleId, unsigned long frameStyle = dialogStyle);
  ~DebuggerDialog() override;

  // 1 when added; 0 when the engine cannot serve the button (16006, 16008,
  // 16011). An eleventh button is a fatal error.
  int addPushButton(unsigned long id, unsigned long style);
  // OK, Cancel, Help.
  int addStandardButtons();
  // OK, 16013, 16005, Cancel, Help.
  int addExtendedButtons();
  void enableButtons();
  void disableButtonsExceptHelp();
  void enableButton(unsigned long id);
  void disableButton(unsigned long id);
  int pushButtonCount() const { return pushButtonCount_; }
  IPushButton *pushButton(int index) const { return pushButtons_[index].get(); }

  // Sizes the frame to WINDOW's minimum size and places it: over OWNER
  // (mode 1 centred, mode 2 beside its right part), on the screen (mode 0),
  // or centred on the desktop without an owner.
  void positionOverOwner(IWindow &window, IWindow *owner, unsigned char mode);
  void positionNear(const ISize &size, IWindow *owner, unsigned char mode);
  // Where a dialog of W by H goes for OWNER_RECT and MODE, kept 10 units
  // inside DESKTOP.
  static IPoint placeOverOwner(long w, long h, const IRectangle &ownerRect,
                               const IRectangle &desktop, unsigned char mode);

  // The close hook's default: keeps the dialog open, beeping, while a
  // request is outstanding.
  bool beepIfRequestPending();

  SessionServices &dialogServices() const { return dialogServices_; }
  IMultiCellCanvas &clientCanvas() { return *clientCanvas_; }
  DebuggerDialogClient &client() { return *client_; }
  ISetCanvas &buttonCanvas() { return *buttonCanvas_; }

protected:
  bool closed(IFrameEvent &event) override;
  // Both command hooks lead to command.
  bool frameCommand(ICommandEvent &event) override;
  bool command(ICommandEvent &event) override;
  bool characterKeyPress(IKeyboardEvent &event) override;

private:
  void moveFrameTo(const IPoint &origin);

  SessionServices &dialogServices_;
  HelpSupportHandler help_{dialogServices_, this};
  std::unique_ptr<IMultiCellCanvas> clientCanvas_;
  std::unique_ptr<DebuggerDialogClient> client_;
  std::unique_ptr<ISetCanvas> buttonCanvas_;
  std::array<std::unique_ptr<IPushButton>, maximumButtons> pushButtons_;
  int pushButtonCount_ = 0;
};

// Gives the static text, check box or radio button TEXT the room of its text
// in its font (and its box), so a grid cell sized by it shows all of it;
// answers TEXT.
IControl &fitToText(IControl &text);

// A label (resource text LABELID) in cell (2, 2) over an entry field of LIMIT
// characters holding TEXT in cell (2, 3), both three columns wide.
struct LabelledField {
  std::unique_ptr<IStaticText> label;
  std::unique_ptr<IEntryField> field;
};
LabelledField addLabelledField(IMultiCellCanvas &grid, unsigned long labelId, unsigned long fieldId,
                               unsigned long limit, const std::string &text, long width);
// Whether an entry field's TEXT holds nothing but blanks.
bool onlyBlanks(const std::string &text);

// The file-open dialog over OWNER (may be null), starting from FILTER such as
// "*.DLL": 1 with FILENAME set to the chosen file, else 0 and FILENAME kept.
int showFileOpenDialog(DebuggerDialog *owner, const std::string &filter, std::string &fileName);

// The file-name patterns of the browse dialogs, fixed by the first dialog.
const std::string &dllFileFilter();
const std::string &exeFileFilter();
const std::string &sourceFileFilter();
// Fixes them, the source pattern by SERVICES' language kind.
void initFileFilters(const SessionServices &services);
