// The monitored-messages dialog: which known messages are shown, the
// unlisted and all-messages switches and the library's capture classes.
#pragma once

#include "monitor_frame.hpp"
#include "windows/list_container_base.hpp"

#include "icanvas.hpp"
#include "icnrcol.hpp"
#include "icontrol.hpp"
#include "imenu_handler.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The nine words at offsets 476 to 508.
struct MsgMmsgOptions {
  uint32_t words[9];
};
MsgMmsgOptions MsgMmsgReadCurrent();
void MsgMmsgWriteCurrent(const MsgMmsgOptions &options);
MsgMmsgOptions MsgMmsgReadDefault();

// The order the dialog's list stands in (0 by text, 1 by number).
uint8_t MsgMmsgSortOrder();
void MsgMmsgSetSortOrder(uint8_t order);

class MsgMmsgDialog : public MonitorFrame {
public:
  // Runs modally with OWNER; returns when the dialog has closed.
  explicit MsgMmsgDialog(IWindow *owner);
  ~MsgMmsgDialog() override;

  bool command(unsigned long id);
  void MsgDID_OKmsg();
  void MsgSelectMSG_MMSG_SORT(uint8_t order);
  void MsgMSG_MMSG_RESETmsg();
  void MsgMSG_MMSG_DEFAULTmsg();
  void MsgMSG_MMSG_DEFINEmsg();
  void allMessagesRule(bool all);

private:
  class Commands : public ICommandHandler {
  public:
    explicit Commands(MsgMmsgDialog &dialog) : dialog_(dialog) {}

  protected:
    bool command(ICommandEvent &event) override;

  private:
    MsgMmsgDialog &dialog_;
  };
  class AllMessages : public IHandler {
  public:
    explicit AllMessages(MsgMmsgDialog &dialog) : dialog_(dialog) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    MsgMmsgDialog &dialog_;
  };
  void setBoxes(const MsgMmsgOptions &options);
  void sortList();
  void refreshAfterDefine();

  Commands commands_;
  AllMessages all_;
  std::unique_ptr<IMultiCellCanvas> canvas_;
  std::unique_ptr<ListContainerBase> list_;
  std::unique_ptr<IContainerColumn> column_;
  std::map<unsigned long, std::unique_ptr<IControl>> controls_;
};
