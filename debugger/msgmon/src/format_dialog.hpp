// The format dialog: the formats of both parameters of every known message.
#pragma once

#include "monitor_frame.hpp"
#include "windows/list_container_base.hpp"

#include "icanvas.hpp"
#include "icnrcol.hpp"
#include "icnrhdr.hpp"
#include "icontrol.hpp"
#include "ilistctl.hpp"
#include "imenu_handler.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class MsgQMain;

class MsgFmtDialog : public MonitorFrame {
public:
  // Runs modally for the queue window QUEUE; returns when it has closed.
  explicit MsgFmtDialog(MsgQMain *queue);
  ~MsgFmtDialog() override;

  bool command(unsigned long id);
  void MsgDID_OKmsg();
  void MsgSelectMSG_FMT_SORT(uint32_t order);
  void MsgMSG_FMT_RESETmsg();
  void MsgMSG_FMT_DEFAULTmsg();
  // The combo boxes show the work formats of OBJECT's message.
  void refreshFrom(IContainerObject *object);
  void storePick(unsigned long comboId);

private:
  class Commands : public ICommandHandler {
  public:
    explicit Commands(MsgFmtDialog &dialog) : dialog_(dialog) {}

  protected:
    bool command(ICommandEvent &event) override;

  private:
    MsgFmtDialog &dialog_;
  };
  class Picks : public IHandler {
  public:
    explicit Picks(MsgFmtDialog &dialog) : dialog_(dialog) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    MsgFmtDialog &dialog_;
  };
  class ListEvents : public ICnrHandler {
  public:
    explicit ListEvents(MsgFmtDialog &dialog) : dialog_(dialog) {}

  protected:
    bool emphasisChanged(ICnrEmphasisEvent &event) override;

  private:
    MsgFmtDialog &dialog_;
  };
  void sortList();
  void reset(bool defaults);
  void clearList();

  MsgQMain *queue_;
  Commands commands_;
  Picks picks_;
  ListEvents listEvents_;
  std::unique_ptr<IMultiCellCanvas> canvas_;
  std::unique_ptr<ListContainerBase> list_;
  std::unique_ptr<IContainerColumn> column_;
  std::unique_ptr<IComboBox> mp1_, mp2_;
  std::vector<std::unique_ptr<IControl>> others_;
  uint32_t order_ = 0;
  // Set while the dialog itself moves the combo boxes.
  bool filling_ = false;
};
