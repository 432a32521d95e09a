// The monitored-window selection dialog: all windows of the monitored
// process, or those picked from its window list.
#pragma once

#include "monitor_frame.hpp"
#include "window_select.hpp"

#include "icanvas.hpp"
#include "icontrol.hpp"
#include "ilistctl.hpp"
#include "imenu_handler.hpp"

#include <memory>
#include <vector>

class MsgMhwndDialog : public MonitorFrame {
public:
  // Runs modally with OWNER; returns when the dialog has closed.
  explicit MsgMhwndDialog(IWindow *owner);
  ~MsgMhwndDialog() override;

  bool command(unsigned long id);
  void MsgSelectMSG_MHWND_ALL();
  void MsgSelectSort(uint8_t order);
  void MsgMSG_MHWND_RESETmsg();
  void MsgMSG_MHWND_DEFAULTmsg();
  void MsgDID_OKmsg();

private:
  class Commands : public ICommandHandler {
  public:
    explicit Commands(MsgMhwndDialog &dialog) : dialog_(dialog) {}

  protected:
    bool command(ICommandEvent &event) override;

  private:
    MsgMhwndDialog &dialog_;
  };
  class AllWindows : public IHandler {
  public:
    explicit AllWindows(MsgMhwndDialog &dialog) : dialog_(dialog) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    MsgMhwndDialog &dialog_;
  };
  // Fills the list box (drawing held meanwhile) in MODE with ORDER.
  void fill(int mode, uint8_t order);
  void listEnabled(bool enabled);
  std::vector<WindowEntry> current() const;

  Commands commands_;
  AllWindows all_;
  std::unique_ptr<IMultiCellCanvas> canvas_;
  std::unique_ptr<IListBox> list_;
  std::unique_ptr<IPushButton> sortButtons_[3];
  std::unique_ptr<ICheckBox> allWindows_;
  std::vector<std::unique_ptr<IControl>> others_;
  WindowEntryTexts texts_;
};
