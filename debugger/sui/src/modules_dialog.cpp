// The modules of a thread's program, as the toolkit lists them.
#include "modules_dialog.hpp"

#include "dialog_manager.hpp"
#include "module_part_tks.hpp"

#include <set>

ModulesDialog::ModulesDialog(IWindow *owner, DebuggeeThread *, DialogManager &manager)
    : DebuggerDialog(dialogId, IWindow::desktopWindow(), owner, dialogId) {
  list_ = std::make_unique<IListBox>(listId, &client(), &client(),
                                     IRectangle(IPoint(0, 0), IPoint(300, 160)));
  ModuleTK modules;
  // A walk that comes back to a module it listed has ended.
  std::set<uint32_t> listed;
  for (uint32_t id = modules.nextModule(0).id; id != 0 && listed.insert(id).second;
       id = modules.nextModule(id).id)
    list_->addAsLast(modules.moduleDesignation(id).c_str());
  if (list_->count() != 0)
    list_->select(0);
  client().addToCell(list_.get(), 2, 2);
  addStandardButtons();
  manager.pushDialog(this);
  positionOverOwner(clientCanvas(), owner, 1);
  focusForward_ = std::make_unique<FocusForward>(*list_);
  focusForward_->handleEventsFor(this);
  list_->setFocus();
  showModally();
}
