// The dialog manager's openers of the storage window's two dialogs, apart
// from the other windows' so the program takes them with the storage window.
#include "dialogs/dialog_manager.hpp"

#include "storage/storage_expression_dialog.hpp"
#include "storage/storage_settings_dialog.hpp"

int DialogManager::openStorageDialog16460(IWindow *parent, IWindow *owner, StorageWindow &window,
                                          uint16_t storageId, int pop) {
  return open<StorageExpressionDialog>(pop, parent, owner, window, storageId);
}

int DialogManager::openStorageDialog16470(IWindow *parent, IWindow *owner, StorageWindow &window,
                                          int pop) {
  return open<StorageSettingsDialog>(pop, parent, owner, window);
}
