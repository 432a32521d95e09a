// The message definition dialog: adds, changes and deletes user-defined
// messages of the message table.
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

// Operation 0 reads the live words 520 and 524 into *NUMBER and *MONITORED,
// 1 writes them.
void MsgDefineSettings(int operation, uint32_t *number, uint32_t *monitored);

class MsgDefineDialog : public MonitorFrame {
public:
  // Runs modally with OWNER; returns when the dialog has closed.
  explicit MsgDefineDialog(IWindow *owner);
  ~MsgDefineDialog() override;

  bool command(unsigned long id);
  void add();
  void change();
  void remove();
  // The look-up 150 ms after the number field's last change.
  void lookUp();
  void numberChanged();
  // The 16 numbers the field lists start at this one.
  uint32_t baseNumber() const { return base_; }

private:
  class Commands : public ICommandHandler {
  public:
    explicit Commands(MsgDefineDialog &dialog) : dialog_(dialog) {}

  protected:
    bool command(ICommandEvent &event) override;

  private:
    MsgDefineDialog &dialog_;
  };
  class Timer : public TimerHandler {
  public:
    explicit Timer(MsgDefineDialog &dialog) : dialog_(dialog) {}

  protected:
    bool timerExpired(TimerEvent &event) override;

  private:
    MsgDefineDialog &dialog_;
  };
  class NumberChanges : public IHandler {
  public:
    explicit NumberChanges(MsgDefineDialog &dialog) : dialog_(dialog) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    MsgDefineDialog &dialog_;
  };
  void writeSlots();
  void refill();
  bool checkAndPlace(uint32_t &value);
  uint32_t fieldNumber() const;
  void buttons(bool add, bool changeDelete);
  void fieldsEnabled(bool enabled);

  Commands commands_;
  Timer timer_;
  NumberChanges changes_;
  std::unique_ptr<IMultiCellCanvas> canvas_;
  std::unique_ptr<IStaticText> decimal_;
  std::unique_ptr<ITextSpinButton> number_;
  std::unique_ptr<IEntryField> name_;
  std::unique_ptr<IComboBox> mp1_, mp2_;
  std::unique_ptr<ICheckBox> monitored_;
  std::unique_ptr<IPushButton> add_, change_, delete_;
  std::vector<std::unique_ptr<IControl>> others_;
  uint32_t base_ = 0;
  bool filling_ = false;
};
