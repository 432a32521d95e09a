#include "window_dialog.hpp"

#include "idll.hpp"
#include "monitor_startup.hpp"
#include "msg_shared.hpp"

#include <windows.h>

MsgMhwndDialog::MsgMhwndDialog(IWindow *owner)
    : MonitorFrame(17439, 11845, owner,
                   screenRect(30, IWindow::desktopWindow()->size().height() - 395, 443, 365),
                   monitorDialogStyle),
      commands_(*this), all_(*this) {
  canvas_ = std::make_unique<IMultiCellCanvas>(32776, this, this);
  canvas_->setBackgroundColor(IColor::paleGray);
  setClient(canvas_.get());
  const long h = clientRect().size().height();
  auto at = [h](long x, long y, long w, long hh) { return ::clientRect(h, x, y, w, hh); };
  const unsigned long groupTab = IControl::group | IControl::tabStop;
  IWindow *c = canvas_.get();
  list_ = std::make_unique<IListBox>(17440, c, c, at(17, 174, 392, 132),
                                     groupTab | IListBox::multipleSelect);
  auto button = [&](unsigned long id, IRectangle r, unsigned long textId, unsigned long style) {
    auto b = std::make_unique<IPushButton>(id, c, c, r, style);
    b->setText(monitorText(textId).c_str());
    return b;
  };
  sortButtons_[0] = button(17441, at(18, 120, 184, 34), 11346, groupTab);
  sortButtons_[1] = button(17442, at(228, 120, 67, 34), 11402, IControl::noStyle);
  sortButtons_[2] = button(17443, at(324, 120, 73, 34), 11403, IControl::noStyle);
  allWindows_ = std::make_unique<ICheckBox>(17444, c, c, at(18, 68, 390, 27), groupTab);
  allWindows_->setText(monitorText(11347).c_str());
  others_.push_back(button(1, at(5, 10, 71, 30), 11330, groupTab | IPushButton::defaultButton));
  others_.push_back(button(17446, at(81, 10, 71, 30), 11331, IControl::noStyle));
  others_.push_back(button(17447, at(157, 10, 93, 30), 11332, IControl::noStyle));
  others_.push_back(button(2, at(255, 10, 93, 30), 11333, IControl::noStyle));
  others_.push_back(button(17448, at(353, 10, 71, 30), 11334, IPushButton::helpButton));
  for (auto [id, r, textId] : {std::tuple{17471ul, at(11, 110, 399, 63), 11339ul},
                               std::tuple{17480ul, at(5, 106, 422, 221), 11845ul}}) {
    auto g = std::make_unique<IGroupBox>(id, c, c, r);
    g->setText(monitorText(textId).c_str());
    others_.push_back(std::move(g));
  }
  texts_ = {monitorText(11313), monitorText(11314), monitorText(11315)};
  uint8_t order = 0;
  uint32_t all = 0, unused = 0;
  MsgMhwndSettings(0, &order, &all, &unused);
  fill(0, order);
  allWindows_->select(all != 0);
  listEnabled(all == 0);
  commands_.handleEventsFor(this);
  all_.handleEventsFor(allWindows_.get());
  MsgMhwndSortState(1, &order);
  IFrameWindow *previous = setCurrentModalDialog(this);
  showModally();
  setCurrentModalDialog(previous);
  traceRoutineStep("MsgWM_INITDLGmsg", false);
}

MsgMhwndDialog::~MsgMhwndDialog() {
  all_.stopHandlingEventsFor(allWindows_.get());
  commands_.stopHandlingEventsFor(this);
}

std::vector<WindowEntry> MsgMhwndDialog::current() const {
  std::vector<WindowEntry> entries;
  for (unsigned long i = 0; i < list_->count(); ++i)
    entries.push_back(
        {list_->itemText(i), static_cast<uint32_t>(list_->itemHandle(i)), list_->isSelected(i)});
  return entries;
}

void MsgMhwndDialog::fill(int mode, uint8_t order) {
  std::vector<WindowEntry> entries = current();
  MsgListBoxSort(entries, mode, order, monitoredProcessId(), texts_);
  list_->removeAll();
  for (unsigned long i = 0; i < entries.size(); ++i) {
    list_->addAsLast(entries[i].text.c_str());
    // The handle goes with its entry: no reading it back from the text.
    list_->setItemHandle(i, entries[i].handle);
    list_->selectItem(i, entries[i].selected);
  }
}

void MsgMhwndDialog::listEnabled(bool enabled) {
  list_->enable(enabled);
  for (auto &b : sortButtons_)
    b->enable(enabled);
}

void MsgMhwndDialog::MsgSelectMSG_MHWND_ALL() {
  traceRoutineStep("MsgSelectMSG_MHWND_ALL", true);
  listEnabled(!allWindows_->isSelected());
  traceRoutineStep("MsgSelectMSG_MHWND_ALL", false);
}

void MsgMhwndDialog::MsgSelectSort(uint8_t order) {
  traceRoutineStep("MsgSelectSort", true);
  MsgMhwndSortState(1, &order);
  fill(3, order);
  traceRoutineStep("MsgSelectSort", false);
}

void MsgMhwndDialog::MsgMSG_MHWND_RESETmsg() {
  traceRoutineStep("MsgMSG_MHWND_RESETmsg", true);
  uint8_t order = 0;
  uint32_t all = 0, unused = 0;
  MsgMhwndSettings(0, &order, &all, &unused);
  allWindows_->select(all != 0);
  listEnabled(all == 0);
  MsgMhwndSortState(1, &order);
  fill(1, order);
  traceRoutineStep("MsgMSG_MHWND_RESETmsg", false);
}

void MsgMhwndDialog::MsgMSG_MHWND_DEFAULTmsg() {
  traceRoutineStep("MsgMSG_MHWND_DEFAULTmsg", true);
  uint8_t order = 0;
  uint32_t all = 0, unused = 0;
  MsgMhwndSettings(3, &order, &all, &unused);
  allWindows_->select(all != 0);
  listEnabled(all == 0);
  MsgMhwndSortState(1, &order);
  fill(2, order);
  traceRoutineStep("MsgMSG_MHWND_DEFAULTmsg", false);
}

void MsgMhwndDialog::MsgDID_OKmsg() {
  traceRoutineStep("MsgDID_OKmsg", true);
  uint32_t all = allWindows_->isSelected() ? 1 : 0;
  uint8_t order = 0;
  MsgMhwndSortState(0, &order);
  int none = 0;
  MsgQueHwndSet(3, 0, &none);
  for (const WindowEntry &entry : current())
    if (entry.selected) {
      int on = 1;
      MsgQueHwndSet(1, entry.handle, &on);
    }
  uint8_t oldOrder = 0;
  uint32_t oldAll = 0, unused = 0;
  MsgMhwndSettings(0, &oldOrder, &oldAll, &unused);
  MsgMhwndSettings(1, &order, &all, &unused);
  traceRoutineStep("MsgDID_OKmsg", false);
  dismiss(1);
}

bool MsgMhwndDialog::command(unsigned long id) {
  switch (id) {
  case 1:
    MsgDID_OKmsg();
    break;
  case 2:
    dismiss(2);
    break;
  case 17441:
  case 17442:
  case 17443:
    MsgSelectSort(static_cast<uint8_t>(id - 17441));
    break;
  case 17446:
    MsgMSG_MHWND_RESETmsg();
    break;
  case 17447:
    MsgMSG_MHWND_DEFAULTmsg();
    break;
  default:
    break;
  }
  return false;
}

bool MsgMhwndDialog::Commands::command(ICommandEvent &event) {
  return dialog_.command(event.commandId());
}

bool MsgMhwndDialog::AllWindows::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == ICheckBox::clickedEvent && event.parameter1() == 17444)
    dialog_.MsgSelectMSG_MHWND_ALL();
  return false;
}
