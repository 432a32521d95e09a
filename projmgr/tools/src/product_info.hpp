// The product-information dialog.
#pragma once

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <iflyover.hpp>
#include <iframe.hpp>
#include <iframe_handler.hpp>
#include <ihandler.hpp>
#include <ikeyboard.hpp>

#include <memory>
#include <string>
#include <vector>

// A window timer's event.
class TimerEvent : public IEvent {
public:
  explicit TimerEvent(const IEvent &event) : IEvent(event) {}
  unsigned long timerId() const { return parameter1() & 0xFFFF; }
};

// Offers the window timer's events (WM_TIMER) to timer().
class TimerEventHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  virtual bool timer(TimerEvent &event);
};

class ProductInfoDlg;

// Swallows the character keys that reach the dialog; a hidden word typed
// there switches its fly-over help on.
class CodeKeyboardHandler : public IKeyboardHandler {
public:
  explicit CodeKeyboardHandler(ProductInfoDlg &dialog) : dialog_(dialog) {}
  ~CodeKeyboardHandler() override;

protected:
  bool characterKeyPress(IKeyboardEvent &event) override;

private:
  ProductInfoDlg &dialog_;
  size_t matched_ = 0;
  bool flyHelpOn_ = false;
};

// The dialog's answers: OK (its button, Enter on it) and Escape close it
// as the close button does.
class CloseRequestHandler : public IHandler {
public:
  CloseRequestHandler(ProductInfoDlg &dialog, unsigned long okId) : dialog_(dialog), ok_(okId) {}
  bool dispatchHandlerEvent(IEvent &event) override;

private:
  ProductInfoDlg &dialog_;
  unsigned long ok_;
};

class ProductInfoDlg : public IFrameWindow, public IFrameHandler, public TimerEventHandler {
public:
  // Start-up mode (STARTUP not 0) runs modally and ends itself after
  // 4000 ms; request mode stays open until the user closes it.
  ProductInfoDlg(short startUp, unsigned long bitmapId, IWindow *parent, IWindow *owner);
  ~ProductInfoDlg() override;

  void setFlyHelp();
  void removeFlyHelp();
  bool flyHelpIsOn() const { return flyOverHelp_ != nullptr; }
  // Whether the user has closed it (request mode).
  bool isClosed() const { return closed_; }

protected:
  bool timer(TimerEvent &event) override;
  bool closed(IFrameEvent &event) override;

private:
  void initialise(short startUp);
  void setupControls();
  void startHandlers();
  int startTimer();
  void stopTimer();

  unsigned long timerPeriod_;
  std::unique_ptr<IMultiCellCanvas> canvas_;
  std::unique_ptr<IBitmapControl> bitmap_;
  std::vector<std::unique_ptr<IStaticText>> texts_;
  std::unique_ptr<IMultiCellCanvas> buttonCanvas_;
  std::unique_ptr<IPushButton> okButton_;
  std::unique_ptr<CodeKeyboardHandler> keyboardHandler_;
  std::unique_ptr<CloseRequestHandler> closeRequests_;
  std::unique_ptr<IFlyOverHelpHandler> flyOverHelp_;
  std::unique_ptr<IFlyText> flyText_;
  bool modal_ = false;
  bool closed_ = false;
};
