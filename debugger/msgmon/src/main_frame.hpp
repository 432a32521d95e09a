// The main frame: the list of running processes and the monitor command.
#pragma once

#include "monitor_frame.hpp"

#include "icanvas.hpp"
#include "icontrol.hpp"
#include "iframe_handler.hpp"
#include "ikeyboard.hpp"
#include "ilistctl.hpp"
#include "imenu_handler.hpp"

#include <memory>

class MsgQMain;

class MonitorMainFrame : public MonitorFrame {
public:
  explicit MonitorMainFrame(const IRectangle &rectangle);
  ~MonitorMainFrame() override;

  static IRectangle initialRectangle();

  bool command(unsigned long id);
  bool closeRequested();
  bool isBusy() const { return busy_ > 0; }
  void enterBusy();
  void leaveBusy();
  void setQueueWindow(MsgQMain *window) { queue_ = window; }
  MsgQMain *queueWindowOpen() const { return queue_; }
  void fillProcessList();
  void clearProcessList();
  uint32_t chosenProcessId() const;
  IComboBox *processList() const { return list_.get(); }
  IMenuBar *menuBar() const { return menu_.get(); }

private:
  class Events : public IFrameHandler {
  public:
    explicit Events(MonitorMainFrame &frame) : frame_(frame) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  protected:
    bool closed(IFrameEvent &event) override;

  private:
    MonitorMainFrame &frame_;
  };
  class ListShown : public IHandler {
  public:
    explicit ListShown(MonitorMainFrame &frame) : frame_(frame) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    MonitorMainFrame &frame_;
  };
  class Keys : public IKeyboardHandler {
  public:
    explicit Keys(MonitorMainFrame &frame) : frame_(frame) {}

  protected:
    bool key(IKeyboardEvent &) override { return frame_.isBusy(); }

  private:
    MonitorMainFrame &frame_;
  };
  void destroyQueueWindow();

  Events events_;
  ListShown listShown_;
  Keys keys_;
  std::unique_ptr<IMenuBar> menu_;
  std::unique_ptr<IMultiCellCanvas> canvas_;
  std::unique_ptr<IStaticText> prompt_;
  std::unique_ptr<IComboBox> list_;
  int busy_ = 0;
  MsgQMain *queue_ = nullptr;
  std::unique_ptr<MsgQMain> owned_;
};

// The program's main frame (null before it is made).
MonitorMainFrame *mainFrame();
