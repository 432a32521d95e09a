// The dialog manager's opener of the stack window's options dialog, apart
// from the other windows' dialogs: the program takes it with the stack
// window alone.
#include "dialog_manager.hpp"

#include "stack_dialog.hpp"

int DialogManager::openStackDialog(IWindow *parent, StackWindow &window, int pop) {
  return open<StackDialog>(pop, parent, window);
}
