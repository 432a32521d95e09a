// The dialog manager's opener of the process attach dialog, which stays on
// the stack while it is shown (a source of its own: the program takes it
// once something calls it).
#include "dialogs/dialog_manager.hpp"

#include "dialogs/process_attach_dialog.hpp"
#include "services/engine_capabilities.hpp"
#include "services/engine_features.hpp"
#include "services/session_services.hpp"

int DialogManager::openProcessAttachDialog(IWindow *owner) {
  if (isModalDialogBusy())
    return 0;
  EngineFeatures *features = services_.engineFeatures();
  if (features == nullptr || !features->canAttachProcess())
    return 0;
  adopt(std::make_unique<ProcessAttachDialog>(owner, *this));
  return 1;
}
