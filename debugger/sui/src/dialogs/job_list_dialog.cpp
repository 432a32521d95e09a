// The job list dialog: the names the engine answers for the filter, one
// record each; OK hands back the cursored one.
#include "dialogs/job_list_dialog.hpp"

#include "bindings/info_tk.hpp"
#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"

#include <icnrobj.hpp>

namespace {

constexpr unsigned long kListColumn = 3, kListRow = 4, kListColumns = 38, kListRows = 22;
constexpr unsigned long kBoxColumn = 2, kBoxRow = 2, kBoxColumns = 40, kBoxRows = 25;
constexpr unsigned long kEdgeColumn = 43;

} // namespace

JobList::JobList(unsigned long id, IWindow *parent, JobListDialog &dialog)
    : DialogListContainer(id, parent, parent), dialog_(dialog) {
  // One line of text per job, no columns.
  showTreeView();
}

JobListDialog::JobListDialog(IWindow *owner, const std::string &filter, SessionServices &services)
    : DebuggerDialog(services, dialogId, IWindow::desktopWindow(), owner, dialogId),
      services_(services) {
  DebuggerDialogClient &grid = client();
  list_ = std::make_unique<JobList>(listId, &grid, *this);
  groupBox_ = std::make_unique<IGroupBox>(groupBoxId, &grid, &grid);
  if (DialogManager *manager = services_.dialogManager())
    manager->pushDialog(this);
  addStandardButtons();
  groupBox_->setText(resourceText(static_cast<int>(groupBoxId)).c_str());
  grid.addToCell(list_.get(), kListColumn, kListRow, kListColumns, kListRows);
  grid.addToCell(groupBox_.get(), kBoxColumn, kBoxRow, kBoxColumns, kBoxRows);
  grid.setColumnWidth(kEdgeColumn, IMultiCellCanvas::defaultCell().width(), false);
  fill(filter);
  list_->setFont(IFont("Korrin font", groupBox_->font().pointSize()));
  positionOverOwner(clientCanvas(), owner, 0);
  setFocus();
  showModally();
}

JobListDialog::~JobListDialog() {
  groupBox_.reset();
  list_.reset();
}

void JobListDialog::fill(const std::string &filter) {
  for (const std::string &name : InfoTK(services_).jobsList(filter))
    list_->addObject(std::make_unique<IContainerObject>(name.c_str()));
}

bool JobListDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case cancelId:
    resultId = static_cast<int32_t>(cancelId);
    dismiss(static_cast<int>(cancelId));
    return true;
  case okId:
    resultId = static_cast<int32_t>(okId);
    if (IContainerObject *cursored = list_->cursoredObject())
      jobText = cursored->iconText();
    dismiss(static_cast<int>(okId));
    return true;
  default:
    // Help and the rest do not end the dialog.
    return false;
  }
}
