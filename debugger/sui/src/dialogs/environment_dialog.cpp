// The environment dialog: rows built from the engine's entry names, filled
// from the stored, default or current texts.
#include "dialogs/environment_dialog.hpp"

#include "bindings/engine_option_tks.hpp"
#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/settings_manager.hpp"

#include <vector>

namespace {

constexpr unsigned long kCancel = 2;
constexpr int kShowMessage = 1;

EnvironmentSettings &storedEnvironmentSettings(const SessionServices &services) {
  return services.settingsManager()->environmentSettings(true);
}

} // namespace

EnvironmentDialog::EnvironmentDialog(IWindow *parent, IWindow *owner, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId),
      services_(manager.services()) {
  manager.pushDialog(this);
  addExtendedButtons();
  const std::vector<IString> names = EnvironmentTK(services_).environmentNames();
  entryCount = static_cast<uint32_t>(names.size());
  if (entryCount == 0) {
    reportToolkitFailure("ENVIRONMENTDLG.1");
    return;
  }
  DebuggerDialogClient &grid = client();
  for (uint32_t i = 0; i < entryCount && i < maximumEntries; ++i) {
    labels_[i] = std::make_unique<IStaticText>(firstLabelId + i, &grid, &grid);
    fitToText(labels_[i]->setText(static_cast<const char *>(names[i])));
    grid.addToCell(labels_[i].get(), 2, 2 + 3 * i, 3, 1);
    valueFields_[i] = std::make_unique<IEntryField>(firstFieldId + i, &grid, &grid);
    valueFields_[i]->setLimit(textLimit);
    valueFields_[i]->setMinimumSize(ISize(300, 20));
    grid.addToCell(valueFields_[i].get(), 2, 3 + 3 * i, 3, 1);
  }
  showSettings(storedEnvironmentSettings(services_));
  const ISize cell = IMultiCellCanvas::defaultCell();
  grid.setColumnWidth(3, cell.width(), true);
  grid.setColumnWidth(5, cell.width(), false);
  positionOverOwner(clientCanvas(), owner, 0);
  setFocus();
  showModally();
}

EnvironmentDialog::~EnvironmentDialog() {
  for (auto &field : valueFields_)
    field.reset();
  for (auto &label : labels_)
    label.reset();
}

void EnvironmentDialog::showSettings(const EnvironmentSettings &record) {
  if (static_cast<uint32_t>(record.count()) != entryCount) {
    reportToolkitFailure("ENVIRONMENTDLG.3");
    return;
  }
  for (uint32_t i = 0; i < entryCount; ++i) {
    const IString *text = record.entry(static_cast<int>(i));
    if (i >= maximumEntries || valueFields_[i] == nullptr) {
      reportToolkitFailure("ENVIRONMENTDLG.4");
      return;
    }
    valueFields_[i]->setText(text != nullptr ? static_cast<const char *>(*text) : "");
  }
}

uint32_t EnvironmentDialog::applyToEngine() {
  std::vector<IString> texts;
  for (uint32_t i = 0; i < entryCount; ++i)
    texts.emplace_back(valueFields_[i]->text().c_str());
  return EnvironmentTK(services_).setEnvironment(entryCount, texts.data(), kShowMessage);
}

void EnvironmentDialog::storeCurrentEnvironment(EnvironmentSettings &record) {
  const std::vector<IString> current = EnvironmentTK(services_).currentEnvironment();
  if (current.size() != entryCount) {
    reportToolkitFailure("ENVIRONMENTDLG.2");
    return;
  }
  record.setCount(static_cast<int32_t>(entryCount));
  for (uint32_t i = 0; i < entryCount; ++i)
    record.setEntry(static_cast<int>(i), current[i]);
}

bool EnvironmentDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case kCancel:
    dismiss(static_cast<int>(kCancel));
    return true;
  case thirdId: { // the engine's defaults, shown only
    const EnvironmentSettings defaults(true);
    showSettings(defaults);
    return true;
  }
  case secondId:
    showSettings(storedEnvironmentSettings(services_));
    return true;
  case okId: {
    const uint32_t refused = applyToEngine();
    if (refused == 0) {
      storeCurrentEnvironment(storedEnvironmentSettings(services_));
      dismiss(static_cast<int>(okId));
    } else if (refused <= entryCount) {
      valueFields_[refused - 1]->setFocus();
    }
    return true;
  }
  default:
    return false;
  }
}
