// The source file path dialog: the stored search path in one field per
// entry, sent to the engine on OK.
#include "dialogs/source_file_path_dialog.hpp"

#include "bindings/source_path_tk.hpp"
#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/settings_manager.hpp"

#include <icontrol.hpp>

#include <vector>

namespace {

// Edits the source search path, one entry field for each stored entry, and runs modally inside the
// constructor. The number of fields is fixed at opening, and fill() puts the stored or the default
// entries into them. On OK, send() passes the texts to the engine, reads back the paths the engine
// now holds and stores those. The dialog closes only when these steps succeed; otherwise it stays
// open with the user's texts.
constexpr int showEngineMessage = 1;

// The result is a reference, so what send() sets through it goes into the settings manager's own
// record.
SourcePathSettings &storedPaths(const SessionServices &services) {
  return services.settingsManager()->sourcePathSettings(true);
}

} // namespace

SourceFilePathDialog::SourceFilePathDialog(IWindow *parent, IWindow *owner, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId),
      services_(manager.services()) {
  manager.pushDialog(this);
  addExtendedButtons();
  const SourcePathSettings &stored = storedPaths(services_);
  const int32_t count = stored.count();
  // The fields are made for what the record can hold, never more.
  entryCount_ = count > 0 ? static_cast<uint32_t>(count) : 0;
  if (entryCount_ > maximumEntries)
    entryCount_ = maximumEntries;
  DebuggerDialogClient &grid = client();
  group_ = std::make_unique<IGroupBox>(groupId, &grid, &grid);
  group_->setText(resourceText(static_cast<int>(groupId)).c_str());
  // The group grows with the entries: for 3 of them it covers rows 2 to 8, and the fields take
  // rows 5, 6 and 7. Columns 2 and 6 are its narrow side margins.
  grid.addToCell(group_.get(), 2, 2, 5, entryCount_ + 4);
  for (uint32_t i = 0; i < entryCount_; ++i) {
    fields_[i] = std::make_unique<IEntryField>(firstFieldId + i, &grid, &grid);
    fields_[i]->setLimit(textLimit);
    fields_[i]->setMinimumSize(ISize(300, 20));
    grid.addToCell(fields_[i].get(), 3, i + 5, 3, 1);
  }
  fill(stored);
  const ISize cell = IMultiCellCanvas::defaultCell();
  grid.setColumnWidth(2, 10, false);
  grid.setColumnWidth(6, 10, false);
  grid.setColumnWidth(4, cell.width(), true);
  grid.setColumnWidth(8, cell.width(), false);
  positionOverOwner(clientCanvas(), owner, 0);
  setFocus();
  showModally();
}

SourceFilePathDialog::~SourceFilePathDialog() {
  for (auto &field : fields_)
    field.reset();
  group_.reset();
}

// The record must have exactly as many entries as there are fields; otherwise the failure is
// reported and the fields keep their texts. An entry without a text shows as an empty field.
void SourceFilePathDialog::fill(const SourcePathSettings &record) {
  if (record.count() < 0 || static_cast<uint32_t>(record.count()) != entryCount_) {
    reportToolkitFailure("SOURCEFILEPATHDLG1.2");
    return;
  }
  for (uint32_t i = 0; i < entryCount_; ++i) {
    if (fields_[i] == nullptr) {
      reportToolkitFailure("SOURCEFILEPATHDLG1.3");
      return;
    }
    const IString *text = record.entry(static_cast<int>(i));
    fields_[i]->setText(text != nullptr ? static_cast<const char *>(*text) : "");
  }
}

void SourceFilePathDialog::send() {
  std::vector<IString> texts;
  for (uint32_t i = 0; i < entryCount_; ++i)
    texts.emplace_back(fields_[i]->text().c_str());
  // The answer is 0 for success or the number, counted from 1, of the refused path: 2 puts the
  // focus into fields_[1]. A number beyond the entries has no field to point to, so the focus is
  // left alone.
  const uint32_t refused =
      SourcePathTK(services_).setPaths(entryCount_, texts.data(), showEngineMessage);
  if (refused != 0) {
    if (refused <= entryCount_)
      fields_[refused - 1]->setFocus();
    return;
  }
  // The engine's own version of the paths is stored rather than the typed one. The count is
  // checked first, so a mismatch leaves the stored record untouched.
  const std::vector<IString> current = SourcePathTK(services_).currentPaths();
  if (current.size() != entryCount_) {
    reportToolkitFailure("SOURCEFILEPATHDLG1.1");
    return;
  }
  SourcePathSettings &stored = storedPaths(services_);
  for (uint32_t i = 0; i < entryCount_; ++i)
    stored.setEntry(static_cast<int>(i), current[i]);
  dismiss(static_cast<int>(okId));
}

bool SourceFilePathDialog::command(ICommandEvent &event) {
  // While a request is pending, every command is turned down with a beep, Cancel included.
  // Answering true marks the command as handled.
  if (services_.isRequestPending()) {
    services_.beep();
    return true;
  }
  switch (event.commandId()) {
  case okId:
    send();
    return true;
  case secondId:
    fill(storedPaths(services_));
    return true;
  case thirdId: {
    // The defaults go into a temporary record and from there into the fields; the stored paths
    // change only through OK.
    const SourcePathSettings defaults(true);
    fill(defaults);
    return true;
  }
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  default:
    return false;
  }
}
