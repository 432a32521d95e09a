// ProductInformationDialog: the built-in product information (logo, heading
// and six lines). Runs modally in its constructor; with a timer it closes
// itself when the timer fires (the start-up logo). It may always be closed,
// also while a toolkit request is outstanding.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "windows/timer_handler.hpp"

#include <array>
#include <cstdint>
#include <memory>

class DialogManager;
class IBitmapControl;
class IStaticText;
class SessionServices;

class ProductInformationDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16440;
  static constexpr uint32_t timerId = 1;
  // TIMER_MS 0 for no timer; entered in MANAGER's stack only when one is
  // given. The logo comes from the resource library of SERVICES.
  ProductInformationDialog(IWindow *owner, uint32_t timerMs, SessionServices &services,
                           DialogManager *manager);
  ~ProductInformationDialog() override;
  int result() const { return result_; }

protected:
  bool closed(IFrameEvent &event) override;
  bool command(ICommandEvent &event) override;

private:
  class Timer : public TimerHandler {
  public:
    explicit Timer(ProductInformationDialog &dialog) : dialog_(dialog) {}

  protected:
    bool timerExpired(TimerEvent &event) override;

  private:
    ProductInformationDialog &dialog_;
  };

  Timer timer_{*this};
  bool timerAttached_ = false;
  std::unique_ptr<ISetCanvas> upperCanvas_;
  std::unique_ptr<IBitmapControl> logo_;
  std::unique_ptr<IStaticText> heading_;
  // The text's lines, one above the other.
  std::unique_ptr<IMultiCellCanvas> textCanvas_;
  std::array<std::unique_ptr<IStaticText>, 6> lines_;
  int result_ = 0;
};
