#include "queue_window.hpp"

#include "define_dialog.hpp"
#include "display_dialog.hpp"
#include "format_dialog.hpp"
#include "idll.hpp"
#include "istddlg.hpp"
#include "main_frame.hpp"
#include "messages_dialog.hpp"
#include "monitor_startup.hpp"
#include "msg_shared.hpp"
#include "prodinfo.hpp"
#include "product_info.hpp"
#include "window_dialog.hpp"
#include "window_select.hpp"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

MsgQMain *openWindow = nullptr;
HWND frameHandle = nullptr, listHandle = nullptr;

struct LineTexts {
  bool loaded = false;
  char prefix[256], separator[256];
} lineTexts;

std::string resourceText(unsigned number) {
  char buffer[256];
  loadText(number, buffer);
  return buffer;
}

void routine(const char *text) { traceRoutine(text); }

std::string hex(uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%8.8lX", static_cast<unsigned long>(value));
  return std::string(lineTexts.prefix) + digits;
}

std::string decimal(uint32_t value) {
  return std::to_string(static_cast<long>(static_cast<int32_t>(value)));
}

bool posted(const MsgQueLine &line) { return msgque_word(line.record(), MSGQUE_KIND) != 0; }
uint32_t word(const MsgQueLine &line, unsigned offset) {
  return msgque_word(line.record(), offset);
}
uint32_t parameter(const MsgQueLine &line, int which) {
  return posted(line) ? word(line, which == 0 ? 12 : 16) : word(line, which == 0 ? 40 : 36);
}

void buildClass(MsgQueLine &line) {
  const HWND window = recordWindow(line.record());
  if (!window) {
    line.setText(0, "");
    return;
  }
  char *text = nullptr, *last = nullptr;
  int changed = 0;
  classNameText(window, &text, &last, &changed);
  line.setText(0, text);
  MsgFree(text);
  MsgFree(last);
}

void buildHandle(MsgQueLine &line) {
  char *text = nullptr;
  uint32_t *last = nullptr;
  int changed = 0;
  windowHandleText(recordWindow(line.record()), &text, &last, &changed);
  line.setText(1, text);
  MsgFree(text);
  MsgFree(last);
}

void buildName(MsgQueLine &line) {
  if (MsgObject *o = line.object())
    line.setText(2, o->name);
  else if (line.hadObject())
    line.setText(2, line.savedName());
  else
    line.setText(2, decimal(recordMessage(line.record())));
}

void buildDecimal(MsgQueLine &line) { line.setText(3, decimal(recordMessage(line.record()))); }
void buildHex(MsgQueLine &line) { line.setText(4, hex(recordMessage(line.record()))); }

void buildParameter(MsgQueLine &line, int which) {
  MsgFormatEntry *format = nullptr;
  if (MsgObject *o = line.object())
    format = which == 0 ? o->mp1_formatter : o->mp2_formatter;
  else if (line.hadObject())
    format = line.savedFormatter(which);
  const unsigned column = which == 0 ? 5 : 6;
  if (!format) {
    line.setText(column, hex(parameter(line, which)));
    return;
  }
  char *text = nullptr;
  format->formatter(parameter(line, which), &text);
  line.setText(column, text ? text : "");
  MsgFree(text);
}
void buildParameter1(MsgQueLine &line) { buildParameter(line, 0); }
void buildParameter2(MsgQueLine &line) { buildParameter(line, 1); }

void buildKind(MsgQueLine &line) {
  static const std::string postedText = resourceText(11867), sentText = resourceText(11868);
  line.setText(7, posted(line) ? postedText : sentText);
}

void buildTime(MsgQueLine &line) { line.setText(8, posted(line) ? hex(word(line, 20)) : ""); }

void buildPoint(MsgQueLine &line) {
  line.setText(9, posted(line)
                      ? decimal(word(line, 24)) + lineTexts.separator + decimal(word(line, 28))
                      : "");
}

void buildResult(MsgQueLine &line) { line.setText(10, posted(line) ? "" : hex(word(line, 52))); }
void buildSentProcess(MsgQueLine &line) {
  line.setText(11, posted(line) ? "" : decimal(word(line, 56)));
}
void buildSentTime(MsgQueLine &line) {
  line.setText(12, posted(line) ? "" : decimal(word(line, 60)));
}
void buildProcess(MsgQueLine &line) { line.setText(13, decimal(word(line, 64))); }
void buildThread(MsgQueLine &line) { line.setText(14, decimal(word(line, 68))); }

void buildOrigin(MsgQueLine &line) {
  static const std::string from = resourceText(11871), to = resourceText(11872),
                           within = resourceText(11873);
  const bool own = word(line, 72) != 0, sent = word(line, 76) != 0;
  line.setText(15, own && sent ? within : own ? to : sent ? from : "");
}

MsgFieldInfo fields[16] = {
    {buildClass, 11402, "", 0, 0, 0},      {buildHandle, 11403, "", 0, 0, 0},
    {buildName, 11850, "", 0, 0, 0},       {buildDecimal, 11852, "", 0, 0, 0},
    {buildHex, 11851, "", 0, 0, 0},        {buildParameter1, 11853, "", 0, 0, 0},
    {buildParameter2, 11854, "", 0, 0, 0}, {buildKind, 11855, "", 0, 0, 0},
    {buildTime, 11856, "", 0, 0, 0},       {buildPoint, 11857, "", 0, 0, 0},
    {buildResult, 11860, "", 0, 0, 0},     {buildSentProcess, 11861, "", 0, 0, 0},
    {buildSentTime, 11862, "", 0, 0, 0},   {buildProcess, 11863, "", 0, 0, 0},
    {buildThread, 11864, "", 0, 0, 0},     {buildOrigin, 11865, "", 0, 0, 0},
};
bool fieldsLoaded = false;

unsigned columnOfHeading(uint32_t id) {
  for (unsigned i = 0; i < 16; ++i)
    if (fields[i].headingId == id)
      return i;
  return 0;
}

} // namespace

unsigned MsgFieldCount() { return 16; }
MsgFieldInfo *MsgFieldEntry(unsigned index) { return index < 16 ? &fields[index] : nullptr; }
unsigned MsgFieldFirstParameterColumn() {
  static const unsigned column = columnOfHeading(11853);
  return column;
}
unsigned MsgFieldSecondParameterColumn() {
  static const unsigned column = columnOfHeading(11854);
  return column;
}

void MsgFieldLoad() {
  if (fieldsLoaded)
    return;
  fieldsLoaded = true;
  for (unsigned i = 0; i < 16; ++i) {
    loadText(fields[i].headingId, fields[i].heading);
    fields[i].shown = static_cast<int32_t>(liveSettings().word(556 + 4 * i));
    fields[i].shownDefault = static_cast<int32_t>(defaultSettings().word(556 + 4 * i));
    fields[i].changed = 0;
  }
  MsgFmtLoadNames();
}

MsgQueLine::MsgQueLine(const MsgQueRecord &record, MsgObject *object)
    : record_(record), hadObject_(object != nullptr), formatters_{nullptr, nullptr} {
  if (object) {
    name_ = object->name;
    formatters_[0] = object->mp1_formatter;
    formatters_[1] = object->mp2_formatter;
  }
  if (!lineTexts.loaded) {
    lineTexts.loaded = true;
    loadText(11313, lineTexts.prefix);
    loadText(11314, lineTexts.separator);
  }
  for (unsigned i = 0; i < 16; ++i)
    if (fields[i].shown)
      fields[i].build(*this);
}

MsgQueLine::~MsgQueLine() = default;

std::string MsgQueLine::fieldText(unsigned long field) const {
  return field < 16 ? texts_[field] : std::string();
}

MsgObject *MsgQueLine::object() const {
  if (!hadObject_)
    return nullptr;
  MsgObject *now = MsgQueQueryMsgObjFromMsgID(recordMessage(record_));
  // A message removed and defined again is another object: the line keeps
  // what it showed.
  return now && name_ == now->name ? now : nullptr;
}

namespace {
constexpr unsigned long queueFrameStyle = IFrameWindow::titleBar | IFrameWindow::systemMenu |
                                          IFrameWindow::minimizeButton |
                                          IFrameWindow::maximizeButton | IFrameWindow::sizingBorder;
} // namespace

MsgQMain *queueWindow() { return openWindow; }
HWND queueFrameHandle() { return frameHandle; }
HWND queueListHandle() { return listHandle; }

MsgQMain::MsgQMain(MonitorMainFrame *mainFrame)
    : MonitorFrame(14500, 11840, nullptr,
                   screenRect(135, IWindow::desktopWindow()->size().height() - 279, 418, 249),
                   queueFrameStyle),
      mainFrame_(mainFrame), handler_(*this), indicator_(*this) {
  menu_ = std::make_unique<IMenuBar>(14500, this, &monitorResources());
  adjustHelpMenu(*menu_, 14513, *helpBinding(this).manager);
  list_ = std::make_unique<ListContainerBase>(
      14517, this, this, IRectangle(), IControl::tabStop | IContainerControl::singleSelection);
  openWindow = this;
  show();
  setClient(list_.get());
  list_->showDetailsView();
  routine("MsgQMain ctor - routine entered");
  MsgFieldLoad();
  MsgQueInitializeMsgObjects();
  listHandle = list_->handle();
  frameHandle = handle();
  MsgAllocFieldInfo();
  const MonitorSettings &s = liveSettings();
  const int h = queueHandle();
  VjdVjdbgSetMsgDspHwnd(h, handle());
  VjdVjdbgSetMonitorMsgToApp(h, static_cast<int>(s.word(500)));
  VjdVjdbgSetMonitorMsgFromApp(h, static_cast<int>(s.word(504)));
  VjdVjdbgSetMonitorSendMsg(h, static_cast<int>(s.word(496)));
  VjdVjdbgSetMonitorPostMsg(h, static_cast<int>(s.word(492)));
  VjdVjdbgSetMonitorMsg(h, static_cast<int>(s.word(984)));
  menu_->checkItem(14502, s.word(984) == 0);
  handler_.handleEventsFor(this);
  indicator_.handleEventsFor(this);
  show();
  routine("MsgWM_CREATEmsg - routine exiting (2)");
}

MsgQMain::~MsgQMain() {
  routine("~MsgQMain - routine entered");
  handler_.stopHandlingEventsFor(this);
  indicator_.stopHandlingEventsFor(this);
  if (openWindow == this)
    openWindow = nullptr;
  if (!shutDown_) {
    MsgQueFreeAllMsgObjects();
    frameHandle = nullptr;
  }
  VjdVjdbgMsgClose(queueHandle());
  routine("~MsgQMain - routine exiting");
  list_.reset();
  menu_.reset();
}

void MsgQMain::MsgAllocFieldInfo() {
  const bool separators = MsgDspQueryListOption() != 0;
  IContainerColumn *lastShown = nullptr;
  for (unsigned i = 0; i < 16; ++i) {
    auto column = std::make_unique<IContainerColumn>(i);
    column->setHeadingText(fields[i].heading);
    column->showVerticalSeparator(separators);
    column->show(fields[i].shown != 0);
    if (fields[i].shown)
      lastShown = column.get();
    list_->addColumn(column.get());
    chosenWidths_.push_back(column->displayWidth());
    columns_.push_back(std::move(column));
  }
  // The last shown column ends the list: no separator after it.
  if (lastShown)
    lastShown->showVerticalSeparator(false);
}

void MsgQMain::MsgMSG_DB_MSG_INDICATORmsg() {
  routine("MsgMSG_DB_MSG_INDICATORmsg - routine entered");
  const int h = queueHandle();
  MsgQueRecord record{};
  if (!VjdVjdbgRemoveMsg(h, &record))
    return;
  if (liveSettings().word(984) == 0) {
    while (VjdVjdbgRemoveMsg(h, &record)) {
    }
    return;
  }
  do {
    MsgObject *object = nullptr;
    if (MsgQueFilterMsg(record, &object))
      MsgQueAddLine(std::make_unique<MsgQueLine>(record, object));
  } while (list_ && VjdVjdbgRemoveMsg(h, &record));
  routine("MsgMSG_DB_MSG_INDICATORmsg - routine exiting (3)");
}

void MsgQMain::removeFirstLine() {
  const auto &rows = list_->rows();
  if (!rows.empty())
    list_->removeObject(rows.front());
}

void MsgQMain::widenColumnsFor(const MsgQueLine &line) {
  // The cell's pads on both sides, its separator's pixel and a little air
  // before the separator.
  constexpr long pads = 2 * 2 + 1 + 4;
  const IFont font = list_->font();
  for (size_t i = 0; i < columns_.size() && i < chosenWidths_.size(); ++i) {
    IContainerColumn &column = *columns_[i];
    if (!column.isVisible() || column.displayWidth() != chosenWidths_[i])
      continue;
    const long wanted = font.textWidth(line.fieldText(column.field())) + pads;
    if (wanted > column.displayWidth()) {
      column.setDisplayWidth(wanted);
      chosenWidths_[i] = wanted;
    }
  }
}

void MsgQMain::MsgQueAddLine(std::unique_ptr<MsgQueLine> line) {
  if (!list_)
    return;
  widenColumnsFor(*line);
  const auto &rows = list_->rows();
  IContainerObject *after = rows.empty() ? nullptr : rows.back();
  IContainerObject *added = list_->addObjectAfter(std::move(line), after);
  if (MsgDspQueryAutoScroll() == 1)
    list_->scrollToObject(added);
  if (MsgDspQueryUnlimited() == 0 && list_->objectCount() > MsgDspQueryMaxMessages()) {
    list_->setRefreshOff(true);
    const uint32_t remove = MsgDspQueryRemoveCount();
    for (uint32_t i = 0; i < remove && list_->objectCount() > 0; ++i)
      removeFirstLine();
    list_->setRefreshOff(false);
  }
  list_->refresh();
}

void MsgQMain::MsgQueResetMaxMessages(uint32_t maximum) {
  char line[256];
  std::snprintf(line, sizeof line, "MsgQueResetMaxMessages - routine entered max_msgs=%ld",
                static_cast<long>(maximum));
  routine(line);
  const unsigned long count = list_->objectCount();
  if (count < maximum) {
    routine("MsgQueResetMaxMessages - routine entered(1) msgs_removed=0");
    return;
  }
  list_->setRefreshOff(true);
  for (unsigned long i = 0; i < count - maximum; ++i)
    removeFirstLine();
  list_->setRefreshOff(false);
  std::snprintf(line, sizeof line, "MsgQueResetMaxMessages - routine entered(2) msgs_removed=%ld",
                static_cast<long>(count - maximum));
  routine(line);
}

int MsgQMain::MsgQueUpdateColumn(MsgFieldInfo &entry) {
  routine("MsgQueUpdateColumn - routine entered");
  for (IContainerObject *row : list_->rows())
    entry.build(static_cast<MsgQueLine &>(*row));
  routine("MsgQueUpdateColumn - routine exiting rc=TRUE");
  return TRUE;
}

int MsgQMain::MsgQueSelectChange() {
  routine("MsgQueSelectChange - routine entered");
  list_->setRefreshOff(true);
  const bool separators = MsgDspQueryListOption() != 0;
  IContainerColumn *lastShown = nullptr;
  for (unsigned i = 0; i < 16 && i < columns_.size(); ++i) {
    IContainerColumn &column = *columns_[i];
    if (fields[i].shown) {
      column.show(true);
      column.showVerticalSeparator(separators);
      lastShown = &column;
      if (fields[i].changed)
        MsgQueUpdateColumn(fields[i]);
    } else if (fields[i].changed) {
      column.hide();
    }
  }
  if (lastShown)
    lastShown->showVerticalSeparator(false);
  list_->setRefreshOff(false);
  list_->refresh();
  routine("MsgQueSelectChange - routine exiting rc=TRUE");
  return TRUE;
}

void MsgQMain::MsgWI_MSG_SUSPENDmsg() {
  routine("MsgWI_MSG_SUSPENDmsg - routine entered");
  const int now = menu_->isItemChecked(14502) ? 1 : 0;
  if (VjdVjdbgSetMonitorMsg(queueHandle(), now) == 0) {
    routine(now ? "MsgWI_MSG_SUSPENDmsg - routine exiting(1) cur_enable=FALSE"
                : "MsgWI_MSG_SUSPENDmsg - routine exiting(1) cur_enable=TRUE");
    return;
  }
  liveSettings().setWord(984, static_cast<uint32_t>(now));
  menu_->checkItem(14502, now == 0);
  routine(now ? "MsgWI_MSG_SUSPENDmsg - routine exiting(2) cur_enable=FALSE new_enable=TRUE"
              : "MsgWI_MSG_SUSPENDmsg - routine exiting(2) cur_enable=TRUE new_enable=FALSE");
}

bool MsgQMain::MsgQueCommand(unsigned long id) {
  switch (id) {
  case 13051:
    if (mainFrame_)
      PostMessageA(mainFrame_->handle(), WM_QUIT, 0, 0);
    return true;
  case 13058: {
    IFont font = list_->font();
    IFontDialog dialog(IWindow::desktopWindow(), this, font, monitorText(10056).c_str());
    if (dialog.pressedOK())
      list_->setFont(font);
    return true;
  }
  case 13065:
  case 9510:
    showProductInformation(this);
    return true;
  case 14502:
    MsgWI_MSG_SUSPENDmsg();
    return true;
  case 14503:
    list_->deleteAllObjects();
    list_->refresh();
    return true;
  case 14507: {
    MsgMmsgDialog dialog(this);
    return true;
  }
  case 14508: {
    MsgMhwndDialog dialog(this);
    return true;
  }
  case 14510: {
    MsgFmtDialog dialog(this);
    return true;
  }
  case 14511: {
    MsgDefineDialog dialog(this);
    return true;
  }
  case 14512: {
    MsgDspDialog dialog(this);
    return true;
  }
  case 14514:
    showHelpIndex();
    return true;
  case 14515:
    showGeneralHelp();
    return true;
  case 14516:
    showUsingHelp();
    return true;
  default:
    if (id >= 9501 && id <= 9509) {
      showHelpPage(helpBinding(this), id);
      return true;
    }
    return false;
  }
}

void MsgQMain::MsgQueShutdown() {
  MsgQueFreeAllMsgObjects();
  if (list_) {
    setClient(nullptr);
    list_->deleteAllObjects();
    list_.reset();
  }
  VjdVjdbgMsgClose(queueHandle());
  frameHandle = nullptr;
  shutDown_ = true;
}

bool MsgQMain::Handler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == WM_COMMAND && event.parameter2() == 0)
    return window_.MsgQueCommand(event.parameter1() & 0xFFFF);
  if (event.eventId() == WM_DESTROY) {
    // The window is gone: the main frame releases this object.
    if (openWindow == &window_)
      openWindow = nullptr;
    if (window_.mainFrame_) {
      window_.mainFrame_->setQueueWindow(nullptr);
      PostMessageA(window_.mainFrame_->handle(), WM_COMMAND, 42302, 0);
    }
    return false;
  }
  return IFrameHandler::dispatchHandlerEvent(event);
}

bool MsgQMain::Handler::closed(IFrameEvent &) {
  window_.MsgQueShutdown();
  return false;
}

bool MsgQMain::MsgQueIndicatorHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == MSGQUE_INDICATOR)
    window_.MsgMSG_DB_MSG_INDICATORmsg();
  return false;
}
