// The display options dialog: the queue window's limits, scrolling, list
// option and shown columns.
#pragma once

#include "monitor_frame.hpp"
#include "windows/timer_handler.hpp"

#include "icanvas.hpp"
#include "icontrol.hpp"
#include "ilistctl.hpp"
#include "imenu_handler.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class MsgQMain;

uint32_t MsgDspQueryUnlimited();
uint32_t MsgDspQueryMaxMessages();
uint32_t MsgDspQueryRemoveCount();
uint32_t MsgDspQueryAutoScroll();
uint32_t MsgDspQueryListOption();

// The seven display words (offsets 956 to 980).
struct MsgDspOptions {
  uint32_t words[7];
};
MsgDspOptions MsgDspReadCurrent();
void MsgDspWriteCurrent(const MsgDspOptions &options);
MsgDspOptions MsgDspReadDefault();

class MsgDspDialog : public MonitorFrame {
public:
  // Runs modally for the queue window QUEUE; returns when it has closed.
  explicit MsgDspDialog(MsgQMain *queue);
  ~MsgDspDialog() override;

  bool command(unsigned long id);
  void WndChDID_OKmsg();
  void MsgMSG_DSP_RESETmsg();
  void MsgMSG_DSP_DEFAULTmsg();
  void MsgSelectMSG_DSP_UNLIMITED();
  // The limits after the last spin (the timer's work).
  void adjustLimits();
  void spinChanged(unsigned long id);
  unsigned long lastSpin() const { return lastSpin_; }

private:
  class Commands : public ICommandHandler {
  public:
    explicit Commands(MsgDspDialog &dialog) : dialog_(dialog) {}

  protected:
    bool command(ICommandEvent &event) override;

  private:
    MsgDspDialog &dialog_;
  };
  class Timer : public TimerHandler {
  public:
    explicit Timer(MsgDspDialog &dialog) : dialog_(dialog) {}

  protected:
    bool timerExpired(TimerEvent &event) override;

  private:
    MsgDspDialog &dialog_;
  };
  // The check box's clicks and the spin fields' changes.
  class Controls : public IHandler {
  public:
    explicit Controls(MsgDspDialog &dialog) : dialog_(dialog) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    MsgDspDialog &dialog_;
  };
  void show(const MsgDspOptions &options);
  void MsgInitializeListbox(bool defaults);

  MsgQMain *queue_;
  Commands commands_;
  Timer timer_;
  Controls controls_;
  std::unique_ptr<IMultiCellCanvas> canvas_;
  std::unique_ptr<IListBox> columns_;
  std::unique_ptr<INumericSpinButton> maximum_, removeCount_;
  std::unique_ptr<ICheckBox> unlimited_, autoScroll_, listOption_;
  std::vector<std::unique_ptr<IControl>> others_;
  unsigned long lastSpin_ = 0;
};
