#include "format_dialog.hpp"

#include "idll.hpp"
#include "message_id_object.hpp"
#include "monitor_startup.hpp"
#include "msg_format.hpp"
#include "msg_table.hpp"
#include "queue_window.hpp"

#include <windows.h>

namespace {
MsgObject *messageOf(IContainerObject *object) {
  return static_cast<MessageIdObject *>(object)->message();
}
} // namespace

MsgFmtDialog::MsgFmtDialog(MsgQMain *queue)
    : MonitorFrame(17416, 11843, queue,
                   screenRect(31, IWindow::desktopWindow()->size().height() - 513, 436, 486),
                   monitorDialogStyle),
      queue_(queue), commands_(*this), picks_(*this), listEvents_(*this) {
  canvas_ = std::make_unique<IMultiCellCanvas>(32776, this, this);
  canvas_->setBackgroundColor(IColor::paleGray);
  setClient(canvas_.get());
  const long h = clientRect().size().height();
  auto at = [h](long x, long y, long w, long hh) { return ::clientRect(h, x, y, w, hh); };
  const unsigned long groupTab = IControl::group | IControl::tabStop;
  IWindow *c = canvas_.get();
  list_ = std::make_unique<ListContainerBase>(17417, c, c, at(20, 237, 390, 195),
                                              groupTab | IContainerControl::singleSelection);
  list_->showDetailsView();
  column_ = std::make_unique<IContainerColumn>(0);
  list_->addColumn(column_.get());
  auto add = [&](std::unique_ptr<IControl> control, unsigned long textId) {
    control->setText(monitorText(textId).c_str());
    others_.push_back(std::move(control));
  };
  add(std::make_unique<IGroupBox>(17478, c, c, at(11, 171, 408, 282)), 11850);
  add(std::make_unique<IGroupBox>(17471, c, c, at(71, 176, 261, 58)), 11339);
  add(std::make_unique<IPushButton>(17418, c, c, at(112, 182, 69, 29), groupTab), 11337);
  add(std::make_unique<IPushButton>(17419, c, c, at(228, 182, 69, 29), IControl::noStyle), 11437);
  add(std::make_unique<IGroupBox>(17479, c, c, at(11, 65, 408, 91)), 11344);
  add(std::make_unique<IStaticText>(17476, c, c, at(20, 102, 58, 25)), 11853);
  add(std::make_unique<IStaticText>(17477, c, c, at(20, 70, 58, 25)), 11854);
  // The visible fields at the top of their rectangles (y -33 and -66, 162 high).
  mp1_ = std::make_unique<IComboBox>(17420, c, c, at(77, 104, 331, 25), groupTab);
  mp2_ = std::make_unique<IComboBox>(17421, c, c, at(77, 71, 331, 25), groupTab);
  add(std::make_unique<IPushButton>(1, c, c, at(4, 7, 71, 29),
                                    groupTab | IPushButton::defaultButton),
      11330);
  add(std::make_unique<IPushButton>(17424, c, c, at(79, 7, 71, 29), IControl::noStyle), 11331);
  add(std::make_unique<IPushButton>(17425, c, c, at(154, 7, 93, 29), IControl::noStyle), 11332);
  add(std::make_unique<IPushButton>(2, c, c, at(251, 7, 93, 29), IControl::noStyle), 11333);
  add(std::make_unique<IPushButton>(17426, c, c, at(348, 7, 71, 29), IPushButton::helpButton),
      11334);
  traceRoutineStep("MsgWM_INITDLGmsg", true);
  commands_.handleEventsFor(this);
  order_ = liveSettings().word(512);
  for (unsigned i = 0; i < MsgFmtQueryCount(); ++i) {
    mp1_->addAsLast(MsgFmtQueryEntry(i)->name);
    mp2_->addAsLast(MsgFmtQueryEntry(i)->name);
  }
  const uint32_t count = MsgQueCountMsgObjects();
  MsgObject *object = MsgQueNextMsgObject(nullptr);
  for (uint32_t i = 0; i < count && object; ++i, object = MsgQueNextMsgObject(object)) {
    object->mp1_work_index = object->mp1_index;
    object->mp2_work_index = object->mp2_index;
    list_->addObjectAfter(std::make_unique<MessageIdObject>(object),
                          list_->rows().empty() ? nullptr : list_->rows().back());
  }
  sortList();
  picks_.handleEventsFor(mp1_.get());
  picks_.handleEventsFor(mp2_.get());
  listEvents_.handleEventsFor(list_.get());
  if (!list_->rows().empty()) {
    IContainerObject *first = list_->rows().front();
    list_->setCursor(first);
    list_->setSelected(first);
    list_->scrollToObject(first);
  }
  IFrameWindow *previous = setCurrentModalDialog(this);
  showModally();
  setCurrentModalDialog(previous);
  traceRoutineStep("MsgWM_INITDLGmsg", false);
}

MsgFmtDialog::~MsgFmtDialog() {
  listEvents_.stopHandlingEventsFor(list_.get());
  picks_.stopHandlingEventsFor(mp1_.get());
  picks_.stopHandlingEventsFor(mp2_.get());
  commands_.stopHandlingEventsFor(this);
}

void MsgFmtDialog::sortList() {
  if (order_ == 0)
    list_->sort(MessageIdByText());
  else
    list_->sort(MessageIdByNumber());
}

void MsgFmtDialog::clearList() {
  listEvents_.stopHandlingEventsFor(list_.get());
  list_->deleteAllObjects();
}

void MsgFmtDialog::refreshFrom(IContainerObject *object) {
  if (!object)
    return;
  MsgObject *o = messageOf(object);
  filling_ = true;
  mp1_->select(o->mp1_work_index);
  mp2_->select(o->mp2_work_index);
  filling_ = false;
}

void MsgFmtDialog::storePick(unsigned long comboId) {
  const std::vector<IContainerObject *> selected = list_->selectedObjects();
  if (filling_ || selected.empty())
    return;
  MsgObject *o = messageOf(selected.front());
  if (comboId == 17420 && mp1_->selection() >= 0)
    o->mp1_work_index = static_cast<uint32_t>(mp1_->selection());
  if (comboId == 17421 && mp2_->selection() >= 0)
    o->mp2_work_index = static_cast<uint32_t>(mp2_->selection());
}

void MsgFmtDialog::MsgDID_OKmsg() {
  traceRoutineStep("MsgDID_OKmsg", true);
  bool mp1Changed = false, mp2Changed = false;
  for (MsgObject *o = MsgQueNextMsgObject(nullptr); o; o = MsgQueNextMsgObject(o)) {
    if (o->mp1_work_index != o->mp1_index) {
      o->mp1_index = o->mp1_work_index;
      o->mp1_formatter = MsgFmtQueryEntry(o->mp1_index);
      mp1Changed = true;
    }
    if (o->mp2_work_index != o->mp2_index) {
      o->mp2_index = o->mp2_work_index;
      o->mp2_formatter = MsgFmtQueryEntry(o->mp2_index);
      mp2Changed = true;
    }
  }
  if (queue_ && queue_->list()) {
    MsgFieldInfo *first = MsgFieldEntry(MsgFieldFirstParameterColumn());
    MsgFieldInfo *second = MsgFieldEntry(MsgFieldSecondParameterColumn());
    if (mp1Changed && first->shown)
      queue_->MsgQueUpdateColumn(*first);
    if (mp2Changed && second->shown)
      queue_->MsgQueUpdateColumn(*second);
  }
  liveSettings().setWord(512, order_);
  clearList();
  traceRoutineStep("MsgDID_OKmsg", false);
  dismiss(1);
}

void MsgFmtDialog::MsgSelectMSG_FMT_SORT(uint32_t order) {
  traceRoutineStep("MsgSelectMSG_FMT_SORT", true);
  if (order != order_) {
    order_ = order;
    sortList();
    if (IContainerObject *cursor = list_->cursoredObject())
      list_->scrollToObject(cursor);
  }
  traceRoutineStep("MsgSelectMSG_FMT_SORT", false);
}

void MsgFmtDialog::reset(bool defaults) {
  const uint32_t order = (defaults ? defaultSettings() : liveSettings()).word(512);
  for (MsgObject *o = MsgQueNextMsgObject(nullptr); o; o = MsgQueNextMsgObject(o)) {
    o->mp1_work_index = defaults ? o->mp1_index_default : o->mp1_index;
    o->mp2_work_index = defaults ? o->mp2_index_default : o->mp2_index;
  }
  refreshFrom(list_->cursoredObject());
  if (order != order_) {
    order_ = order;
    sortList();
    if (IContainerObject *cursor = list_->cursoredObject())
      list_->scrollToObject(cursor);
  }
}

void MsgFmtDialog::MsgMSG_FMT_RESETmsg() {
  traceRoutineStep("MsgMSG_FMT_RESETmsg", true);
  reset(false);
  traceRoutineStep("MsgMSG_FMT_RESETmsg", false);
}

void MsgFmtDialog::MsgMSG_FMT_DEFAULTmsg() {
  traceRoutineStep("MsgMSG_FMT_DEFAULTmsg", true);
  reset(true);
  traceRoutineStep("MsgMSG_FMT_DEFAULTmsg", false);
}

bool MsgFmtDialog::command(unsigned long id) {
  switch (id) {
  case 1:
    MsgDID_OKmsg();
    break;
  case 2:
    clearList();
    dismiss(2);
    break;
  case 17418:
  case 17419:
    MsgSelectMSG_FMT_SORT(id - 17418);
    break;
  case 17424:
    MsgMSG_FMT_RESETmsg();
    break;
  case 17425:
    MsgMSG_FMT_DEFAULTmsg();
    break;
  default:
    break;
  }
  return false;
}

bool MsgFmtDialog::Commands::command(ICommandEvent &event) {
  return dialog_.command(event.commandId());
}

bool MsgFmtDialog::Picks::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == IListBox::selectionChangedEvent &&
      (event.parameter1() == 17420 || event.parameter1() == 17421))
    dialog_.storePick(event.parameter1());
  return false;
}

bool MsgFmtDialog::ListEvents::emphasisChanged(ICnrEmphasisEvent &event) {
  if (event.controlId() == 17417 && event.object())
    dialog_.refreshFrom(event.object());
  return false;
}
