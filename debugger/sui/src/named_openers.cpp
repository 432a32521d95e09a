// The dialog manager's openers of dialogs that other window kinds bring.
#include "dialog_manager.hpp"

#include "interim_dialogs.hpp"

int DialogManager::openDataRepresentationDialog(int languageIndex, IWindow *owner, int pop) {
  return open<DataRepresentationDialog>(pop, languageIndex, owner);
}

int DialogManager::openProductInformation(IWindow *owner, int pop) {
  return open<ProductInformationDialog>(pop, owner);
}
