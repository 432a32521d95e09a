#include "display_dialog.hpp"

#include "idll.hpp"
#include "monitor_startup.hpp"
#include "queue_window.hpp"

#include <windows.h>

namespace {
enum { kUnlimited, kMax, kRemove, kScroll, kReserved1, kListOption, kReserved2 };
} // namespace

uint32_t MsgDspQueryUnlimited() { return liveSettings().word(956); }
uint32_t MsgDspQueryMaxMessages() { return liveSettings().word(960); }
uint32_t MsgDspQueryRemoveCount() { return liveSettings().word(964); }
uint32_t MsgDspQueryAutoScroll() { return liveSettings().word(968); }
uint32_t MsgDspQueryListOption() { return liveSettings().word(976); }

MsgDspOptions MsgDspReadCurrent() {
  MsgDspOptions o;
  for (unsigned i = 0; i < 7; ++i)
    o.words[i] = liveSettings().word(956 + 4 * i);
  return o;
}

void MsgDspWriteCurrent(const MsgDspOptions &o) {
  for (unsigned i = 0; i < 7; ++i)
    liveSettings().setWord(956 + 4 * i, o.words[i]);
}

MsgDspOptions MsgDspReadDefault() {
  MsgDspOptions o;
  for (unsigned i = 0; i < 7; ++i)
    o.words[i] = defaultSettings().word(956 + 4 * i);
  return o;
}

MsgDspDialog::MsgDspDialog(MsgQMain *queue)
    : MonitorFrame(17458, 11841, queue,
                   screenRect(30, IWindow::desktopWindow()->size().height() - 396, 477, 363),
                   monitorDialogStyle),
      queue_(queue), commands_(*this), timer_(*this), controls_(*this) {
  canvas_ = std::make_unique<IMultiCellCanvas>(32776, this, this);
  canvas_->setBackgroundColor(IColor::paleGray);
  setClient(canvas_.get());
  const long h = clientRect().size().height();
  auto at = [h](long x, long y, long w, long hh) { return ::clientRect(h, x, y, w, hh); };
  const unsigned long groupTab = IControl::group | IControl::tabStop;
  IWindow *c = canvas_.get();
  columns_ = std::make_unique<IListBox>(17459, c, c, at(11, 75, 180, 228),
                                        groupTab | IListBox::multipleSelect);
  maximum_ = std::make_unique<INumericSpinButton>(17460, c, c, at(218, 252, 94, 24), groupTab);
  removeCount_ = std::make_unique<INumericSpinButton>(17462, c, c, at(218, 180, 95, 28), groupTab);
  auto label = [&](unsigned long id, IRectangle r, unsigned long textId) {
    auto t = std::make_unique<IStaticText>(id, c, c, r);
    t->setText(monitorText(textId).c_str());
    others_.push_back(std::move(t));
  };
  label(17482, at(218, 275, 162, 25), 11360);
  label(17483, at(218, 209, 168, 25), 11361);
  unlimited_ = std::make_unique<ICheckBox>(17461, c, c, at(218, 144, 107, 27), groupTab);
  autoScroll_ = std::make_unique<ICheckBox>(17463, c, c, at(209, 83, 248, 27), groupTab);
  listOption_ = std::make_unique<ICheckBox>(17465, c, c, at(209, 58, 248, 27), groupTab);
  auto button = [&](unsigned long id, IRectangle r, unsigned long textId, unsigned long style) {
    auto b = std::make_unique<IPushButton>(id, c, c, r, style);
    b->setText(monitorText(textId).c_str());
    others_.push_back(std::move(b));
  };
  button(1, at(12, 7, 69, 30), 11330, groupTab | IPushButton::defaultButton);
  button(17467, at(89, 7, 69, 30), 11331, IControl::noStyle);
  button(17468, at(171, 7, 93, 30), 11332, IControl::noStyle);
  button(2, at(276, 7, 93, 30), 11333, IControl::noStyle);
  button(17469, at(382, 7, 69, 30), 11334, IPushButton::helpButton);
  auto frame = [&](unsigned long id, IRectangle r, unsigned long textId) {
    auto g = std::make_unique<IGroupBox>(id, c, c, r);
    g->setText(monitorText(textId).c_str());
    others_.push_back(std::move(g));
  };
  frame(17484, at(211, 142, 236, 182), 11366);
  frame(17485, at(4, 57, 197, 267), 11342);
  unlimited_->setText(monitorText(11365).c_str());
  autoScroll_->setText(monitorText(11362).c_str());
  listOption_->setText(monitorText(11364).c_str());
  traceRoutineStep("MsgWM_INITDLGmsg", true);

  show(MsgDspReadCurrent());
  MsgInitializeListbox(false);
  commands_.handleEventsFor(this);
  timer_.handleEventsFor(this);
  for (IWindow *w :
       {static_cast<IWindow *>(unlimited_.get()), static_cast<IWindow *>(maximum_.get()),
        static_cast<IWindow *>(removeCount_.get())})
    controls_.handleEventsFor(w);
  IFrameWindow *previous = setCurrentModalDialog(this);
  showModally();
  setCurrentModalDialog(previous);
  traceRoutineStep("MsgWM_INITDLGmsg", false);
}

MsgDspDialog::~MsgDspDialog() {
  for (IWindow *w :
       {static_cast<IWindow *>(unlimited_.get()), static_cast<IWindow *>(maximum_.get()),
        static_cast<IWindow *>(removeCount_.get())})
    controls_.stopHandlingEventsFor(w);
  commands_.stopHandlingEventsFor(this);
  timer_.stopHandlingEventsFor(this);
}

void MsgDspDialog::show(const MsgDspOptions &o) {
  autoScroll_->select(o.words[kScroll] != 0);
  listOption_->select(o.words[kListOption] != 0);
  unlimited_->select(o.words[kUnlimited] != 0);
  const bool limited = o.words[kUnlimited] == 0;
  maximum_->enable(limited);
  maximum_->setRange(static_cast<long>(o.words[kRemove]) + 1, 1000);
  maximum_->spinTo(static_cast<long>(o.words[kMax]));
  removeCount_->enable(limited);
  removeCount_->setRange(1, static_cast<long>(o.words[kMax]) - 1);
  removeCount_->spinTo(static_cast<long>(o.words[kRemove]));
}

void MsgDspDialog::MsgInitializeListbox(bool defaults) {
  traceRoutineStep("MsgInitializeListbox", true);
  const bool fill = columns_->count() == 0;
  for (unsigned i = 0; i < MsgFieldCount(); ++i) {
    const MsgFieldInfo &field = *MsgFieldEntry(i);
    if (fill)
      columns_->addAsLast(field.heading);
    columns_->selectItem(i, (defaults ? field.shownDefault : field.shown) != 0);
  }
  traceRoutineStep("MsgInitializeListbox", false);
}

bool MsgDspDialog::command(unsigned long id) {
  switch (id) {
  case 1:
    WndChDID_OKmsg();
    break;
  case 2:
    dismiss(2);
    break;
  case 17467:
    MsgMSG_DSP_RESETmsg();
    break;
  case 17468:
    MsgMSG_DSP_DEFAULTmsg();
    break;
  default:
    break;
  }
  return false;
}

void MsgDspDialog::WndChDID_OKmsg() {
  traceRoutineStep("WndChDID_OKmsg", true);
  const MsgDspOptions old = MsgDspReadCurrent();
  MsgDspOptions now = old;
  now.words[kUnlimited] = unlimited_->isSelected() ? 1 : 0;
  now.words[kScroll] = autoScroll_->isSelected() ? 1 : 0;
  now.words[kListOption] = listOption_->isSelected() ? 1 : 0;
  now.words[kMax] = static_cast<uint32_t>(maximum_->value());
  now.words[kRemove] = static_cast<uint32_t>(removeCount_->value());
  bool anyChanged = false;
  for (unsigned i = 0; i < MsgFieldCount(); ++i) {
    MsgFieldInfo &field = *MsgFieldEntry(i);
    const bool selected = columns_->isSelected(i);
    field.changed = 0;
    if (selected != (field.shown != 0)) {
      field.shown = selected ? 1 : 0;
      field.changed = 1;
      anyChanged = true;
    }
  }
  MsgDspWriteCurrent(now);
  if (queue_ && queue_->list()) {
    if (now.words[kMax] < old.words[kMax])
      queue_->MsgQueResetMaxMessages(now.words[kMax]);
    if (anyChanged || now.words[kListOption] != old.words[kListOption])
      queue_->MsgQueSelectChange();
    if (now.words[kScroll] == 1 && old.words[kScroll] == 0 && !queue_->list()->rows().empty())
      queue_->list()->scrollToObject(queue_->list()->rows().back());
  }
  traceRoutineStep("WndChDID_OKmsg", false);
  dismiss(1);
}

void MsgDspDialog::MsgMSG_DSP_RESETmsg() {
  traceRoutineStep("MsgMSG_DSP_RESETmsg", true);
  show(MsgDspReadCurrent());
  MsgInitializeListbox(false);
  traceRoutineStep("MsgMSG_DSP_RESETmsg", false);
}

void MsgDspDialog::MsgMSG_DSP_DEFAULTmsg() {
  traceRoutineStep("MsgMSG_DSP_DEFAULTmsg", true);
  show(MsgDspReadDefault());
  MsgInitializeListbox(true);
  traceRoutineStep("MsgMSG_DSP_DEFAULTmsg", false);
}

void MsgDspDialog::MsgSelectMSG_DSP_UNLIMITED() {
  traceRoutineStep("MsgSelectMSG_DSP_UNLIMITED", true);
  const bool limited = !unlimited_->isSelected();
  maximum_->enable(limited);
  removeCount_->enable(limited);
  traceRoutineStep("MsgSelectMSG_DSP_UNLIMITED", false);
}

void MsgDspDialog::spinChanged(unsigned long id) {
  lastSpin_ = id;
  timer_.start(this, 4, 150);
}

void MsgDspDialog::adjustLimits() {
  if (lastSpin_ == 17462) {
    const long v = removeCount_->value();
    maximum_->setRange(v >= 1000 ? 1000 : v + 1, 1000);
  } else {
    const long m = maximum_->value();
    removeCount_->setRange(1, m <= 1 ? 1 : m - 1);
  }
}

bool MsgDspDialog::Commands::command(ICommandEvent &event) {
  return dialog_.command(event.commandId());
}

bool MsgDspDialog::Timer::timerExpired(TimerEvent &event) {
  stop(event);
  dialog_.adjustLimits();
  return true;
}

bool MsgDspDialog::Controls::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == ICheckBox::clickedEvent && event.parameter1() == 17461)
    dialog_.MsgSelectMSG_DSP_UNLIMITED();
  else if (event.eventId() == INumericSpinButton::changedEvent &&
           (event.parameter1() == 17460 || event.parameter1() == 17462))
    dialog_.spinChanged(event.parameter1());
  return false;
}
