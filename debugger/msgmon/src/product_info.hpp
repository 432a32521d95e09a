// The monitor's own product information dialog, shown when there is no
// product information in HTML form.
#pragma once

#include "monitor_frame.hpp"

#include "icanvas.hpp"
#include "icontrol.hpp"
#include "imenu_handler.hpp"

#include <memory>
#include <vector>

class DebuggerDialogClient;

// Where a dialog of size FRAME goes: centred on the screen, kept 10 pixels
// inside the desktop rectangle (left, bottom, right, top; origin at the
// lower left).
IPoint centreDialogPosition(const ISize &frame, const ISize &screen, const IPoint &origin,
                            long left, long bottom, long right, long top);

// The product information for OWNER: the HTML form when there is one, else
// the dialog below.
void showProductInformation(IWindow *owner);

class ProductInformationDialog : public MonitorFrame {
public:
  // Runs modally; returns when the dialog was closed.
  explicit ProductInformationDialog(IWindow *owner);
  ~ProductInformationDialog() override;

  // Command 16010 closes the dialog.
  bool command(unsigned long id);

private:
  class Commands : public ICommandHandler {
  public:
    explicit Commands(ProductInformationDialog &dialog) : dialog_(dialog) {}

  protected:
    bool command(ICommandEvent &event) override { return dialog_.command(event.commandId()); }

  private:
    ProductInformationDialog &dialog_;
  };
  void centreDialog(IWindow *owner);

  Commands commands_;
  std::unique_ptr<IMultiCellCanvas> canvas_;
  std::unique_ptr<DebuggerDialogClient> client_;
  std::unique_ptr<ISetCanvas> textGroup_, textStack_, buttonRow_;
  std::vector<std::unique_ptr<IStaticText>> texts_;
  std::unique_ptr<IStaticText> heading_;
  std::unique_ptr<IPushButton> close_;
};
