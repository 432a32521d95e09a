// The modules of a thread's program, as the toolkit lists them.
#include "dialogs/modules_dialog.hpp"

#include "bindings/module_part_tks.hpp"
#include "dialogs/dialog_manager.hpp"
#include "services/shown_path.hpp"

ModulesDialog::ModulesDialog(IWindow *owner, DebuggeeThread *, DialogManager &manager)
    : ListChoiceDialog(manager.services(), dialogId, owner) {
  ModuleTK modules(manager.services());
  std::vector<std::string> designations;
  // Each module as the file system names it, not in the engine's upper case.
  for (const uint32_t id : walkOnce([&](uint32_t after) { return modules.nextModule(after).id; }))
    designations.push_back(
        shownModuleName(modules.moduleDesignation(id), modules.moduleLocation(id)));
  buildList(listId, designations);
  manager.pushDialog(this);
  runOver(owner);
}
