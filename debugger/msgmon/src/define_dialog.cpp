#include "define_dialog.hpp"

#include "idll.hpp"
#include "monitor_startup.hpp"
#include "msg_format.hpp"
#include "msg_table.hpp"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string slotText(uint32_t value) {
  char slot[9];
  std::snprintf(slot, sizeof slot, "%8.8lX", static_cast<unsigned long>(value));
  return slot;
}
} // namespace

void MsgDefineSettings(int operation, uint32_t *number, uint32_t *monitored) {
  if (operation == 0) {
    *number = liveSettings().word(520);
    *monitored = liveSettings().word(524);
  } else if (operation == 1) {
    liveSettings().setWord(520, *number);
    liveSettings().setWord(524, *monitored);
  }
}

MsgDefineDialog::MsgDefineDialog(IWindow *owner)
    : MonitorFrame(17427, 11846, owner,
                   screenRect(12, IWindow::desktopWindow()->size().height() - 339, 419, 325),
                   monitorDialogStyle),
      commands_(*this), timer_(*this), changes_(*this) {
  canvas_ = std::make_unique<IMultiCellCanvas>(32776, this, this);
  canvas_->setBackgroundColor(IColor::paleGray);
  setClient(canvas_.get());
  const long h = clientRect().size().height();
  auto at = [h](long x, long y, long w, long hh) { return ::clientRect(h, x, y, w, hh); };
  const unsigned long groupTab = IControl::group | IControl::tabStop;
  IWindow *c = canvas_.get();
  auto label = [&](unsigned long id, IRectangle r, unsigned long textId) {
    auto t = std::make_unique<IStaticText>(id, c, c, r);
    t->setText(monitorText(textId).c_str());
    others_.push_back(std::move(t));
  };
  label(17474, at(14, 243, 49, 25), 11437);
  label(17475, at(14, 207, 49, 25), 11337);
  decimal_ = std::make_unique<IStaticText>(17430, c, c, at(245, 243, 100, 25));
  number_ = std::make_unique<ITextSpinButton>(17429, c, c, at(63, 244, 172, 24), groupTab);
  name_ = std::make_unique<IEntryField>(17428, c, c, at(63, 207, 323, 25), groupTab);
  label(17476, at(14, 140, 57, 25), 11853);
  label(17477, at(14, 104, 57, 25), 11854);
  // The visible fields at the top of their rectangles (y -46 and -82, 215 high).
  mp1_ = std::make_unique<IComboBox>(17431, c, c, at(72, 144, 313, 25), groupTab);
  mp2_ = std::make_unique<IComboBox>(17432, c, c, at(72, 108, 313, 25), groupTab);
  monitored_ = std::make_unique<ICheckBox>(17433, c, c, at(12, 59, 378, 27), groupTab);
  monitored_->setText(monitorText(11343).c_str());
  auto button = [&](unsigned long id, IRectangle r, unsigned long textId, unsigned long style) {
    auto b = std::make_unique<IPushButton>(id, c, c, r, style);
    b->setText(monitorText(textId).c_str());
    return b;
  };
  add_ = button(17435, at(2, 9, 71, 34), 11336, groupTab | IPushButton::defaultButton);
  change_ = button(17436, at(79, 9, 71, 34), 11335, IControl::noStyle);
  delete_ = button(17437, at(156, 9, 71, 34), 11338, IControl::noStyle);
  others_.push_back(button(2, at(233, 9, 93, 34), 11333, IControl::noStyle));
  others_.push_back(button(17438, at(332, 9, 71, 34), 11334, IPushButton::helpButton));
  auto frame = [&](unsigned long id, IRectangle r, unsigned long textId) {
    auto g = std::make_unique<IGroupBox>(id, c, c, r);
    g->setText(monitorText(textId).c_str());
    others_.push_back(std::move(g));
  };
  frame(17478, at(4, 191, 394, 95), 11850);
  frame(17479, at(3, 89, 394, 99), 11345);
  traceRoutine("MsgWM_INITDLGmsg - routine entered");

  for (unsigned i = 0; i < MsgFmtQueryCount(); ++i) {
    mp1_->addAsLast(MsgFmtQueryEntry(i)->name);
    mp2_->addAsLast(MsgFmtQueryEntry(i)->name);
  }
  uint32_t last = 0, monitored = 0;
  MsgDefineSettings(0, &last, &monitored);
  monitored_->select(monitored != 0);
  name_->setLimit(243);
  base_ = last - 8;
  commands_.handleEventsFor(this);
  changes_.handleEventsFor(number_.get());
  timer_.handleEventsFor(this);
  filling_ = true;
  refill();
  filling_ = false;
  number_->spinTo(8);
  IFrameWindow *previous = setCurrentModalDialog(this);
  showModally();
  setCurrentModalDialog(previous);
}

MsgDefineDialog::~MsgDefineDialog() {
  changes_.stopHandlingEventsFor(number_.get());
  commands_.stopHandlingEventsFor(this);
  timer_.stopHandlingEventsFor(this);
}

void MsgDefineDialog::refill() {
  std::vector<std::string> slots;
  for (uint32_t i = 0; i < 16; ++i)
    slots.push_back(slotText(base_ + i));
  number_->removeAll();
  number_->setItems(slots);
}

uint32_t MsgDefineDialog::fieldNumber() const {
  return static_cast<uint32_t>(std::strtoul(number_->text().c_str(), nullptr, 16));
}

bool MsgDefineDialog::checkAndPlace(uint32_t &value) {
  const std::string typed = number_->text();
  bool hex = typed.size() == 8;
  for (char ch : typed)
    hex = hex && std::isxdigit(static_cast<unsigned char>(ch));
  if (!hex) {
    MessageBeep(MB_OK);
    filling_ = true;
    const unsigned long item = number_->index();
    number_->spinTo(item + 1 < number_->count() ? item + 1 : item);
    number_->spinTo(item);
    filling_ = false;
    return false;
  }
  value = static_cast<uint32_t>(std::strtoul(typed.c_str(), nullptr, 16));
  const uint32_t first = base_, last = base_ + 15;
  filling_ = true;
  if (static_cast<int32_t>(value - first) > 0 && static_cast<int32_t>(value - last) < 0) {
    number_->spinTo(value - first);
    filling_ = false;
  } else {
    base_ = value - 8;
    refill();
    number_->spinTo(8);
    filling_ = false;
  }
  return true;
}

void MsgDefineDialog::buttons(bool add, bool changeDelete) {
  add_->enable(add);
  change_->enable(changeDelete);
  delete_->enable(changeDelete);
}

void MsgDefineDialog::fieldsEnabled(bool enabled) {
  name_->enable(enabled);
  mp1_->enable(enabled);
  mp2_->enable(enabled);
  monitored_->enable(enabled);
}

void MsgDefineDialog::numberChanged() {
  if (!filling_)
    timer_.start(this, 4, 150);
}

void MsgDefineDialog::lookUp() {
  uint32_t value = 0;
  if (!checkAndPlace(value))
    return;
  decimal_->setText(std::to_string(static_cast<unsigned long>(value)).c_str());
  MsgObject *o = MsgQueQueryMsgObjFromMsgID(value);
  if (!o) {
    name_->setText("");
    mp1_->select(0);
    mp2_->select(0);
    buttons(true, false);
    fieldsEnabled(true);
    return;
  }
  name_->setText(o->name);
  mp1_->select(o->mp1_index);
  mp2_->select(o->mp2_index);
  buttons(false, o->user_defined != 0);
  fieldsEnabled(o->user_defined != 0);
}

void MsgDefineDialog::add() {
  uint32_t monitored = monitored_->isSelected() ? 1 : 0, number = fieldNumber();
  MsgDefineSettings(1, &number, &monitored);
  const auto mp1 = static_cast<uint32_t>(std::max(0L, mp1_->selection()));
  const auto mp2 = static_cast<uint32_t>(std::max(0L, mp2_->selection()));
  if (MsgQueAddMsg(name_->text().c_str(), number, static_cast<int>(monitored), mp1, mp2, 1))
    buttons(false, true);
}

void MsgDefineDialog::change() {
  uint32_t monitored = monitored_->isSelected() ? 1 : 0, number = fieldNumber();
  MsgDefineSettings(1, &number, &monitored);
  MsgObject *o = MsgQueQueryMsgObjFromMsgID(number);
  if (!o) {
    name_->setText("");
    mp1_->select(0);
    mp2_->select(0);
    buttons(true, false);
    return;
  }
  std::snprintf(o->name, sizeof o->name, "%s", name_->text().c_str());
  const auto mp1 = static_cast<uint32_t>(std::max(0L, mp1_->selection()));
  const auto mp2 = static_cast<uint32_t>(std::max(0L, mp2_->selection()));
  o->mp1_index = o->mp1_index_default = mp1;
  o->mp1_formatter = o->mp1_formatter_default = MsgFmtQueryEntry(mp1);
  o->mp2_index = o->mp2_index_default = mp2;
  o->mp2_formatter = o->mp2_formatter_default = MsgFmtQueryEntry(mp2);
  o->monitored_default = static_cast<int32_t>(monitored);
  buttons(false, true);
}

void MsgDefineDialog::remove() {
  uint32_t monitored = monitored_->isSelected() ? 1 : 0, number = fieldNumber();
  MsgDefineSettings(1, &number, &monitored);
  if (MsgQueFreeMsg(number))
    buttons(true, false);
}

bool MsgDefineDialog::command(unsigned long id) {
  switch (id) {
  case 2:
    dismiss(2);
    break;
  case 17435:
    add();
    break;
  case 17436:
    change();
    break;
  case 17437:
    remove();
    break;
  default:
    break;
  }
  return false;
}

bool MsgDefineDialog::Commands::command(ICommandEvent &event) {
  return dialog_.command(event.commandId());
}

bool MsgDefineDialog::Timer::timerExpired(TimerEvent &event) {
  stop(event);
  dialog_.lookUp();
  return false;
}

bool MsgDefineDialog::NumberChanges::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == IEntryField::changedEvent && event.parameter1() == 17429)
    dialog_.numberChanged();
  return false;
}
