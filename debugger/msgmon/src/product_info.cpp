#include "product_info.hpp"

#include "dialogs/dialog_client.hpp"
#include "idll.hpp"
#include "prodinfo.hpp"
#include "settings/screen_metrics.hpp"

#include <windows.h>

IPoint centreDialogPosition(const ISize &frame, const ISize &screen, const IPoint &origin,
                            long left, long bottom, long right, long top) {
  const long w = frame.width(), h = frame.height();
  long x = (screen.width() - w) / 2 + origin.x();
  long y = (screen.height() - h) / 2 + origin.y();
  if (x < left)
    x = left + 10;
  if (x + w > right)
    x = right - w - 10;
  if (y < bottom)
    y = bottom + 10;
  if (y + h > top)
    y = top - h - 10;
  return IPoint(x, y);
}

ProductInformationDialog::ProductInformationDialog(IWindow *owner)
    : MonitorFrame(16440, 16440, owner, IRectangle(), monitorDialogStyle), commands_(*this) {
  canvas_ = std::make_unique<IMultiCellCanvas>(16030, this, this);
  client_ = std::make_unique<DebuggerDialogClient>(16031, canvas_.get(), canvas_.get());
  textGroup_ = std::make_unique<ISetCanvas>(16441, client_.get(), client_.get());
  textStack_ = std::make_unique<ISetCanvas>(16444, textGroup_.get(), textGroup_.get());
  for (unsigned long id = 16445; id <= 16450; ++id)
    texts_.push_back(std::make_unique<IStaticText>(id, textStack_.get(), textStack_.get()));
  heading_ = std::make_unique<IStaticText>(16443, client_.get(), client_.get());
  buttonRow_ = std::make_unique<ISetCanvas>(16032, canvas_.get(), canvas_.get());
  buttonRow_->setMargin(ISize(20, 10)).setPad(ISize(10, 10));
  close_ = std::make_unique<IPushButton>(16010, buttonRow_.get(), buttonRow_.get(), IRectangle(),
                                         IControl::tabStop | IPushButton::defaultButton);
  setClient(canvas_.get());
  canvas_->addToCell(client_.get(), 1, 1);
  canvas_->addToCell(buttonRow_.get(), 1, 3);
  canvas_->setColumnWidth(1, 0, true).setRowHeight(1, 0, true);
  canvas_->setRowHeight(3, buttonRow_->minimumSize().height(), false);
  client_->addToCell(textGroup_.get(), 2, 1, 1, 30);
  client_->setColumnWidth(5, IMultiCellCanvas::defaultCell().width(), false);

  close_->setText(monitorText(11330).c_str());
  for (auto &t : texts_)
    t->setText(monitorText(t->id()).c_str());
  heading_->setText(monitorText(16443).c_str());

  centreDialog(owner);
  commands_.handleEventsFor(this);
  setFocus();
  showModally();
}

ProductInformationDialog::~ProductInformationDialog() { commands_.stopHandlingEventsFor(this); }

bool ProductInformationDialog::command(unsigned long id) {
  if (id != 16010)
    return false;
  dismiss(16010);
  return true;
}

void ProductInformationDialog::centreDialog(IWindow *owner) {
  const ISize client = canvas_->minimumSize();
  const IRectangle frame =
      frameRectFor(IRectangle(IPoint(0, 0), IPoint(client.width(), client.height())));
  const ISize size = frame.size();
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  const long screenHeight = screenSize().height();
  // The desktop in lower-left coordinates.
  const long bottom = screenHeight - desktop.bottom, top = screenHeight - desktop.top;
  const IPoint origin = desktopOrigin();
  const IPoint at = centreDialogPosition(size, screenSize(), IPoint(origin.x(), bottom),
                                         desktop.left, bottom, desktop.right, top);
  if (owner)
    moveSizeTo(screenRect(at.x(), at.y(), size.width(), size.height()));
}

void showProductInformation(IWindow *owner) {
  if (isProductInformationHTM())
    showHTMProductInformation(0, owner);
  else
    ProductInformationDialog dialog(owner);
}
