// The dialog manager's openers of dialogs that other window kinds bring.
#include "dialog_manager.hpp"

#include "interim_dialogs.hpp"

int DialogManager::openDataRepresentationDialog(int languageIndex, IWindow *owner, int pop) {
  return open<DataRepresentationDialog>(pop, languageIndex, owner);
}

int DialogManager::openProductInformation(IWindow *owner, int pop) {
  return open<ProductInformationDialog>(pop, owner);
}

int DialogManager::openSourceFilePathDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<SourceFilePathDialog>(pop, parent, owner);
}

int DialogManager::openCommandLogDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<CommandLogDialog>(pop, parent, owner);
}

int DialogManager::openRegisterDisplayStyleDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<RegisterDisplayStyleDialog>(pop, parent, owner);
}

int DialogManager::openAddModuleDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<AddModuleDialog>(pop, parent, owner);
}

int DialogManager::openMonitorDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<MonitorDialog>(pop, parent, owner);
}
