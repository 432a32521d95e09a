#include "messages_dialog.hpp"

#include "define_dialog.hpp"
#include "idll.hpp"
#include "message_id_object.hpp"
#include "monitor_startup.hpp"
#include "msg_table.hpp"
#include "orxdqmq1.h"

#include <windows.h>

namespace {
enum { kSort, kUnlistedUser, kUnlistedSystem, kAll, kPost, kSend, kToApp, kFromApp, kReserved };
// The check boxes and their words.
constexpr std::pair<unsigned long, int> boxes[] = {
    {17405, kUnlistedUser}, {17406, kUnlistedSystem}, {17407, kAll},    {17408, kPost},
    {17409, kSend},         {17410, kToApp},          {17411, kFromApp}};

bool sortUsed = false;
uint8_t sortOrder = 0;

} // namespace

MsgMmsgOptions MsgMmsgReadCurrent() {
  MsgMmsgOptions o;
  for (unsigned i = 0; i < 9; ++i)
    o.words[i] = liveSettings().word(476 + 4 * i);
  o.words[kSort] &= 0xFF;
  return o;
}

void MsgMmsgWriteCurrent(const MsgMmsgOptions &o) {
  for (unsigned i = 0; i < 9; ++i)
    liveSettings().setWord(476 + 4 * i, i == kSort ? (o.words[i] & 0xFF) : o.words[i]);
}

MsgMmsgOptions MsgMmsgReadDefault() {
  MsgMmsgOptions o;
  for (unsigned i = 0; i < 9; ++i)
    o.words[i] = defaultSettings().word(476 + 4 * i);
  o.words[kSort] &= 0xFF;
  return o;
}

uint8_t MsgMmsgSortOrder() {
  if (!sortUsed) {
    sortUsed = true;
    sortOrder = static_cast<uint8_t>(MsgMmsgReadDefault().words[kSort]);
  }
  return sortOrder;
}

void MsgMmsgSetSortOrder(uint8_t order) {
  MsgMmsgSortOrder();
  sortOrder = order;
}

MsgMmsgDialog::MsgMmsgDialog(IWindow *owner)
    : MonitorFrame(17400, 11844, owner,
                   screenRect(18, IWindow::desktopWindow()->size().height() - 505, 662, 496),
                   monitorDialogStyle),
      commands_(*this), all_(*this) {
  canvas_ = std::make_unique<IMultiCellCanvas>(32776, this, this);
  canvas_->setBackgroundColor(IColor::paleGray);
  setClient(canvas_.get());
  const long h = clientRect().size().height();
  auto at = [h](long x, long y, long w, long hh) { return ::clientRect(h, x, y, w, hh); };
  const unsigned long groupTab = IControl::group | IControl::tabStop;
  IWindow *c = canvas_.get();
  list_ = std::make_unique<ListContainerBase>(17401, c, c, at(11, 176, 302, 250),
                                              groupTab | IContainerControl::multipleSelection);
  list_->showDetailsView();
  column_ = std::make_unique<IContainerColumn>(0);
  list_->addColumn(column_.get());
  struct Made {
    unsigned long id;
    char kind; // b button, g group box, c check box
    long x, y, w, hh;
    unsigned long textId;
    unsigned long style;
  };
  const Made made[] = {
      {17402, 'b', 49, 111, 72, 34, 11337, groupTab},
      {17403, 'b', 141, 111, 72, 34, 11437, 0},
      {17472, 'g', 338, 352, 310, 90, 11350, 0},
      {17405, 'c', 345, 391, 176, 27, 11351, groupTab},
      {17406, 'c', 345, 362, 212, 27, 11352, 0},
      {17407, 'c', 345, 302, 300, 27, 11353, groupTab},
      {17404, 'b', 345, 254, 214, 34, 11348, groupTab},
      {17473, 'g', 338, 84, 310, 147, 11340, 0},
      {17410, 'c', 345, 185, 300, 27, 11354, groupTab},
      {17411, 'c', 345, 159, 300, 27, 11355, 0},
      {17408, 'c', 345, 125, 154, 27, 11356, 0},
      {17409, 'c', 345, 99, 158, 27, 11357, 0},
      {17471, 'g', 41, 101, 185, 70, 11339, 0},
      {1, 'b', 14, 19, 93, 36, 11330, groupTab | IPushButton::defaultButton},
      {17413, 'b', 133, 19, 93, 36, 11331, 0},
      {17414, 'b', 252, 19, 93, 36, 11332, 0},
      {2, 'b', 370, 19, 93, 36, 11333, 0},
      {17415, 'b', 490, 19, 93, 36, 11334, IPushButton::helpButton},
      {17470, 'g', 6, 84, 317, 363, 11349, 0},
  };
  for (const Made &m : made) {
    const IRectangle r = at(m.x, m.y, m.w, m.hh);
    std::unique_ptr<IControl> control;
    if (m.kind == 'b')
      control = std::make_unique<IPushButton>(m.id, c, c, r, m.style);
    else if (m.kind == 'g')
      control = std::make_unique<IGroupBox>(m.id, c, c, r, m.style);
    else
      control = std::make_unique<ICheckBox>(m.id, c, c, r, m.style);
    control->setText(monitorText(m.textId).c_str());
    controls_[m.id] = std::move(control);
  }
  commands_.handleEventsFor(this);
  all_.handleEventsFor(controls_.at(17407).get());
  const MsgMmsgOptions o = MsgMmsgReadCurrent();
  setBoxes(o);
  MsgMmsgSetSortOrder(static_cast<uint8_t>(o.words[kSort]));
  const uint32_t count = MsgQueCountMsgObjects();
  MsgObject *object = MsgQueNextMsgObject(nullptr);
  for (uint32_t i = 0; i < count && object; ++i, object = MsgQueNextMsgObject(object)) {
    IContainerObject *item =
        list_->addObjectAfter(std::make_unique<MessageIdObject>(object),
                              list_->rows().empty() ? nullptr : list_->rows().back());
    list_->setSelected(item, object->monitored != 0);
  }
  sortList();
  traceRoutineStep("MsgWM_INITDLGmsg", false);
  IFrameWindow *previous = setCurrentModalDialog(this);
  showModally();
  setCurrentModalDialog(previous);
}

MsgMmsgDialog::~MsgMmsgDialog() {
  all_.stopHandlingEventsFor(controls_.at(17407).get());
  commands_.stopHandlingEventsFor(this);
}

void MsgMmsgDialog::setBoxes(const MsgMmsgOptions &o) {
  for (const auto &[id, word] : boxes)
    static_cast<ICheckBox &>(*controls_.at(id)).select(o.words[word] != 0);
  allMessagesRule(o.words[kAll] != 0);
}

void MsgMmsgDialog::allMessagesRule(bool all) {
  list_->enable(!all);
  for (unsigned long id : {17402ul, 17403ul, 17405ul, 17406ul})
    controls_.at(id)->enable(!all);
}

void MsgMmsgDialog::sortList() {
  list_->setRefreshOff(true);
  if (MsgMmsgSortOrder() == 0)
    list_->sort(MessageIdByText());
  else
    list_->sort(MessageIdByNumber());
  list_->setRefreshOff(false);
  list_->refresh();
}

void MsgMmsgDialog::MsgDID_OKmsg() {
  traceRoutineStep("MsgDID_OKmsg", true);
  const MsgMmsgOptions old = MsgMmsgReadCurrent();
  MsgMmsgOptions now = old;
  for (const auto &[id, word] : boxes)
    now.words[word] = static_cast<ICheckBox &>(*controls_.at(id)).isSelected() ? 1 : 0;
  now.words[kSort] = MsgMmsgSortOrder();
  for (IContainerObject *row : list_->rows())
    static_cast<MessageIdObject *>(row)->message()->monitored = list_->isSelected(row) ? 1 : 0;
  MsgMmsgWriteCurrent(now);
  const int h = queueHandle();
  if (now.words[kPost] != old.words[kPost])
    VjdVjdbgSetMonitorPostMsg(h, static_cast<int>(now.words[kPost]));
  if (now.words[kSend] != old.words[kSend])
    VjdVjdbgSetMonitorSendMsg(h, static_cast<int>(now.words[kSend]));
  if (now.words[kToApp] != old.words[kToApp])
    VjdVjdbgSetMonitorMsgToApp(h, static_cast<int>(now.words[kToApp]));
  if (now.words[kFromApp] != old.words[kFromApp])
    VjdVjdbgSetMonitorMsgFromApp(h, static_cast<int>(now.words[kFromApp]));
  traceRoutineStep("MsgDID_OKmsg", false);
  dismiss(1);
}

void MsgMmsgDialog::MsgSelectMSG_MMSG_SORT(uint8_t order) {
  traceRoutineStep("MsgSelectMSG_MMSG_SORT", true);
  if (order != MsgMmsgSortOrder()) {
    MsgMmsgSetSortOrder(order);
    sortList();
  }
  traceRoutineStep("MsgSelectMSG_MMSG_SORT", false);
}

void MsgMmsgDialog::MsgMSG_MMSG_RESETmsg() {
  traceRoutineStep("MsgMSG_MMSG_RESETmsg", true);
  const MsgMmsgOptions o = MsgMmsgReadCurrent();
  setBoxes(o);
  if (MsgMmsgSortOrder() != o.words[kSort]) {
    MsgMmsgSetSortOrder(static_cast<uint8_t>(o.words[kSort]));
    sortList();
  }
  for (IContainerObject *row : list_->rows())
    list_->setSelected(row, static_cast<MessageIdObject *>(row)->message()->monitored != 0);
  traceRoutineStep("MsgMSG_MMSG_RESETmsg", false);
}

void MsgMmsgDialog::MsgMSG_MMSG_DEFAULTmsg() {
  traceRoutineStep("MsgMSG_MMSG_DEFAULTmsg", true);
  const MsgMmsgOptions o = MsgMmsgReadDefault();
  setBoxes(o);
  if (MsgMmsgSortOrder() != o.words[kSort]) {
    MsgMmsgSetSortOrder(static_cast<uint8_t>(o.words[kSort]));
    sortList();
  }
  for (IContainerObject *row : list_->rows())
    list_->setSelected(row, static_cast<MessageIdObject *>(row)->message()->monitored_default != 0);
  traceRoutineStep("MsgMSG_MMSG_DEFAULTmsg", false);
}

void MsgMmsgDialog::MsgMSG_MMSG_DEFINEmsg() {
  traceRoutineStep("MsgMSG_MMSG_DEFINEmsg", true);
  { MsgDefineDialog dialog(this); }
  refreshAfterDefine();
  traceRoutineStep("MsgMSG_MMSG_DEFINEmsg", false);
}

void MsgMmsgDialog::refreshAfterDefine() {
  // Items of user-defined messages go (their objects may be gone: the
  // items are told apart by number, not through the objects).
  std::vector<IContainerObject *> rows = list_->rows();
  for (IContainerObject *row : rows) {
    auto *item = static_cast<MessageIdObject *>(row);
    MsgObject *now = MsgQueQueryMsgObjFromMsgID(item->number());
    if (!now || now != item->message() || now->user_defined)
      list_->removeObject(row);
  }
  for (IContainerObject *row : list_->rows())
    list_->setSelected(row, static_cast<MessageIdObject *>(row)->message()->monitored != 0);
  for (MsgObject *o = MsgQueNextMsgObject(nullptr); o; o = MsgQueNextMsgObject(o)) {
    if (!o->user_defined)
      continue;
    if (o->newly_defined) {
      o->monitored = o->monitored_default;
      o->newly_defined = 0;
    }
    IContainerObject *item =
        list_->addObjectAfter(std::make_unique<MessageIdObject>(o),
                              list_->rows().empty() ? nullptr : list_->rows().back());
    list_->setSelected(item, o->monitored != 0);
  }
  sortList();
}

bool MsgMmsgDialog::command(unsigned long id) {
  switch (id) {
  case 1:
    MsgDID_OKmsg();
    break;
  case 2:
    dismiss(2);
    break;
  case 17402:
    MsgSelectMSG_MMSG_SORT(0);
    break;
  case 17403:
    MsgSelectMSG_MMSG_SORT(1);
    break;
  case 17404:
    MsgMSG_MMSG_DEFINEmsg();
    break;
  case 17413:
    MsgMSG_MMSG_RESETmsg();
    break;
  case 17414:
    MsgMSG_MMSG_DEFAULTmsg();
    break;
  default:
    break;
  }
  return false;
}

bool MsgMmsgDialog::Commands::command(ICommandEvent &event) {
  return dialog_.command(event.commandId());
}

bool MsgMmsgDialog::AllMessages::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == ICheckBox::clickedEvent && event.parameter1() == 17407)
    dialog_.allMessagesRule(static_cast<ICheckBox *>(event.window())->isSelected());
  return false;
}
