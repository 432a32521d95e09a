// The process attach dialog: the engine's attachable processes under the
// columns the engine describes; the choice goes to the control object.
#include "dialogs/process_attach_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "dialogs/process_list_row.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/event_records.hpp"
#include "services/session_services.hpp"
#include "services/ui_events.hpp"
#include "settings/screen_metrics.hpp"
#include "settings/settings_manager.hpp"
#include "settings/startup_settings.hpp"

#include <icnrhdr.hpp>
#include <icontrol.hpp>

#include <orxdftk1.h>
#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// Shows the attachable processes as a list and sends the chosen one to the session as an event.
// The constructor takes headings and then rows from processTK_, sizes the window to them and shows
// it without a modal loop. Enter on a row and the attach button both end in attachSelected(),
// which leaves the buttons disabled until a later command enables them. The closable_ flag is
// shared by the list handler, command() and closed(): while it is 0, a close is refused.
EngineCapabilities engine() { return EngineCapabilities(); }

StartupSettings &startupSettings(const SessionServices &services) {
  return services.settingsManager()->startupSettings(true);
}

} // namespace

ProcessListRow::ProcessListRow(uint32_t position, const std::array<std::string, textCount> &texts)
    : position_(position), texts_(texts) {}

std::string ProcessListRow::fieldText(unsigned long field) const {
  return field < texts_.size() ? texts_[field] : std::string();
}

ProcessListContainer::ProcessListContainer(unsigned long id, IWindow *parent,
                                           ProcessAttachDialog &dialog)
    : DialogListContainer(id, parent, parent), dialog_(dialog) {}

// A row's open action: Enter or a double click attaches to it.
class ProcessAttachDialog::ListHandler : public ICnrHandler {
public:
  explicit ListHandler(ProcessAttachDialog &dialog) : dialog_(dialog) {}

protected:
  bool enter(ICnrEvent &event) override {
    // Enter with no row under it is left unhandled, so no attach starts.
    if (event.object() == nullptr)
      return false;
    // While a request is outstanding the action is used up with a beep, and neither the cursor nor
    // closable_ changes.
    if (dialog_.services_.isRequestPending()) {
      dialog_.services_.beep();
      return true;
    }
    // attachSelected() reads the cursored row, so the cursor has to be on this row before the
    // call.
    dialog_.processList().setCursor(event.object());
    dialog_.closable_ = 0;
    dialog_.attachSelected();
    return true;
  }

private:
  ProcessAttachDialog &dialog_;
};

ProcessAttachDialog::ProcessAttachDialog(IWindow *owner, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, IWindow::desktopWindow(), owner, dialogId),
      services_(manager.services()) {
  DebuggerDialogClient &grid = client();
  list_ = std::make_unique<ProcessListContainer>(listId, &grid, *this);
  group_ = std::make_unique<IGroupBox>(groupId, &grid, &grid);
  group_->setText(resourceText(static_cast<int>(groupId)).c_str());
  manager.pushDialog(this);
  addPushButton(attachButtonId, IPushButton::defaultButton | IControl::tabStop | IControl::group);
  addPushButton(refreshButtonId, IControl::tabStop);
  addPushButton(cancelId, IControl::tabStop);
  addPushButton(helpId, IControl::tabStop);
  grid.addToCell(group_.get(), 2, 2, 4, 6);
  list_->setMinimumSize(ISize(300, 150));
  grid.addToCell(list_.get(), 3, 4, 3, 3);
  grid.setColumnWidth(4, IMultiCellCanvas::defaultCell().width(), true);
  grid.setRowHeight(5, IMultiCellCanvas::defaultCell().height(), true);
  const EngineCapabilities capabilities = engine();
  // The check box's row depends on the name field: alone it sits in row 9; otherwise the label
  // takes 9, the field 10 and the box 12.
  unsigned long boxRow = 9;
  if (capabilities.hasFileOption22() != 0) {
    nameLabel_ = std::make_unique<IStaticText>(nameLabelId, &grid, &grid);
    fitToText(nameLabel_->setText(resourceText(static_cast<int>(nameLabelId)).c_str()));
    grid.addToCell(nameLabel_.get(), 2, 9, 4, 1);
    nameField_ = std::make_unique<IEntryField>(nameFieldId, &grid, &grid);
    nameField_->setLimit(nameLimit);
    nameField_->setMinimumSize(ISize(300, 20));
    grid.addToCell(nameField_.get(), 2, 10, 4, 1);
    boxRow = 12;
  }
  // The box exists only when this capability is 0, so startOptionBox_ may stay null and
  // attachSelected() has to test it.
  if (capabilities.hasGeneralFunction30() == 0) {
    startOptionBox_ = std::make_unique<ICheckBox>(startOptionBoxId, &grid, &grid);
    fitToText(startOptionBox_->setText(resourceText(static_cast<int>(startOptionBoxId)).c_str()));
    startOptionBox_->select(startupSettings(services_).restoreProfile != 0);
    grid.addToCell(startOptionBox_.get(), 2, boxRow, 4, 1);
  }
  grid.setColumnWidth(7, IMultiCellCanvas::defaultCell().width(), false);
  // Two fifths of the screen wide, three fifths high, but never narrower
  // than the push buttons.
  const ISize screen = screenSize();
  // On a 1280 by 1024 screen this gives 512 by 614, before the width is raised to what the buttons
  // need.
  long width = screen.width() * 2 / 5;
  const long height = screen.height() * 3 / 5;
  width = std::max(width, buttonCanvas().minimumSize().width());
  const IPoint origin = desktopOrigin();
  moveSizeTo(IRectangle(origin, IPoint(origin.x() + width, origin.y() + height)));
  list_->showDetailsView();
  loadColumns();
  // All the columns go in hidden; showColumns() then reveals those the engine described.
  for (int i = 0; i < columnSlots; ++i) {
    columns_[i]->hide();
    list_->addColumn(columns_[i].get());
  }
  list_->setRefreshOff(true);
  fillList();
  showColumns();
  list_->setRefreshOff(false);
  // Wider where the columns need it (a process's parameters are read whole),
  // within the screen.
  const long missing = list_->fittedColumnsWidth() + GetSystemMetrics(SM_CXVSCROLL) -
                       list_->size().width();
  // A negative shortfall counts as 0, so the window never shrinks here, and the limit leaves the
  // origin's margin on both sides. With a width of 512, 200 missing, a screen of 1280 and an
  // origin at 10, the result is min(712, 1260) = 712.
  const long wider = std::min(width + std::max(0L, missing), screen.width() - 2 * origin.x());
  if (wider > width)
    moveSizeTo(IRectangle(origin, IPoint(origin.x() + wider, origin.y() + height)));
  listHandler_ = std::make_unique<ListHandler>(*this);
  listHandler_->handleEventsFor(list_.get());
  // Control returns to the opener while the dialog is still on screen, so the object must outlive
  // the call that created it.
  show();
}

ProcessAttachDialog::~ProcessAttachDialog() {
  // The handler is detached while the list still exists, because the call needs the live window.
  if (listHandler_)
    listHandler_->stopHandlingEventsFor(list_.get());
  startOptionBox_.reset();
  nameField_.reset();
  nameLabel_.reset();
  list_.reset();
  group_.reset();
}

void ProcessAttachDialog::loadColumns() {
  uint32_t count = 0;
  tk_details_record **details = nullptr;
  processTK_.processDetails(count, details);
  // The dialog has ten columns; descriptions beyond them are not read.
  columnCount_ = std::min<uint32_t>(count, columnSlots);
  // A null table or record leaves that slot's heading and styles as they were; the slot still gets
  // its column below.
  for (uint32_t i = 0; i < columnCount_ && details != nullptr; ++i) {
    const tk_details_record *record = details[i];
    if (record == nullptr)
      continue;
    headings_[i] = record->title != nullptr ? record->title : "";
    headingStyles_[i] = record->byte1;
    dataStyles_[i] = record->byte2;
  }
  // Every slot gets a column, described or not, so the constructor and showColumns() can index
  // them all without a null test.
  for (int i = 0; i < columnSlots; ++i) {
    columns_[i] = std::make_unique<IContainerColumn>(static_cast<unsigned long>(i),
                                                     columnAlignmentStyle(headingStyles_[i]),
                                                     columnAlignmentStyle(dataStyles_[i]));
    // As wide as its heading and its longest text: a program's name is
    // read whole.
    columns_[i]->setHeadingText(headings_[i]).setFitToContents();
  }
}

void ProcessAttachDialog::fillList() {
  uint32_t count = 0, fields = 0;
  std::vector<std::string> texts;
  processTK_.processList(count, fields, texts);
  const size_t given = std::min<size_t>(fields, ProcessListRow::textCount);
  for (uint32_t k = 0; k < count; ++k) {
    std::array<std::string, ProcessListRow::textCount> row{};
    for (size_t i = 0; i < given; ++i) {
      // The texts lie in one flat array with a fixed stride, however many fields are in use: field
      // 1 of the third process (k = 2) is at 2 * textsPerProcess + 1. An index past the end leaves
      // that field empty.
      const size_t at = size_t(k) * ProcessTK::textsPerProcess + i;
      if (at < texts.size())
        row[i] = texts[at];
    }
    // Positions count from 1, and attachSelected() sends this position as the record's processId.
    // The first row has no predecessor; asking for back() of an empty list would be undefined,
    // hence the test on k.
    list_->addObjectAfter(std::make_unique<ProcessListRow>(k + 1, row),
                          k == 0 ? nullptr : list_->childObjects().back());
  }
  showColumns();
}

void ProcessAttachDialog::showColumns() {
  // With a columnCount_ of 4, columns 0 to 3 are shown and the others hidden.
  for (int i = 0; i < columnSlots; ++i)
    columns_[i]->show(static_cast<uint32_t>(i) < columnCount_);
  list_->refresh();
}

void ProcessAttachDialog::refreshList() {
  disableButtonsExceptHelp();
  list_->setRefreshOff(true);
  // The old rows must go first, since fillList() numbers from 1 again and adds its first row
  // without a predecessor.
  list_->deleteAllObjects();
  fillList();
  list_->setRefreshOff(false);
  enableButtons();
}

void ProcessAttachDialog::attachSelected() {
  // The cast also gives null when no row has the cursor, and the attach then turns into a cancel.
  auto *row = dynamic_cast<ProcessListRow *>(list_->cursoredObject());
  if (row == nullptr) {
    dismiss(static_cast<int>(cancelId));
    // As after Cancel, the control object takes the dialog off the stack.
    services_.sendEvent(UIEV_DIALOG_CANCELLED, 0, 0);
    return;
  }
  // The buttons stay disabled after this method returns; command() enables them again after a
  // failed attempt, or on Cancel during a pending request.
  disableButtonsExceptHelp();
  if (startOptionBox_)
    startupSettings(services_).setRestoreProfile(startOptionBox_->isSelected() ? 1 : 0);
  auto record = std::make_unique<AttachRecord>();
  record->processId = row->position();
  record->program = nameField_ ? nameField_->text() : std::string();
  // release() gives up ownership: the record travels as an integer in the event, and nothing here
  // deletes it afterwards.
  services_.sendEvent(UIEV_ATTACH_PROCESS, reinterpret_cast<unsigned long>(record.release()), 0);
}

bool ProcessAttachDialog::command(ICommandEvent &event) {
  // Only the low 16 bits are compared, so higher bits in the id do not keep a command from
  // matching.
  switch (event.commandId() & 0xFFFF) {
  case attachButtonId:
    closable_ = 0;
    attachSelected();
    return true;
  // The refresh runs to its end inside this case, so closable_ can go back to 1 straight after it.
  case refreshButtonId:
    closable_ = 0;
    refreshList();
    closable_ = 1;
    return true;
  case secondId: // an attach attempt failed
    enableButtons();
    closable_ = 1;
    return true;
  case cancelId:
    // With nothing pending, Cancel only sends the event and does not dismiss the dialog itself.
    // During a request no event goes out; the buttons and the close are merely enabled again.
    if (!services_.isRequestPending()) {
      services_.sendEvent(UIEV_DIALOG_CANCELLED, 0, 0);
    } else {
      enableButtons();
      closable_ = 1;
    }
    return true;
  default:
    return false;
  }
}

bool ProcessAttachDialog::closed(IFrameEvent &event) {
  // Refused while an attach or a refresh it started runs.
  if (closable_ == 0 || DebuggerDialog::closed(event))
    return true;
  // Otherwise the close is the Cancel button's: the session ends the dialog.
  services_.sendEvent(UIEV_DIALOG_CANCELLED, 0, 0);
  return true;
}
