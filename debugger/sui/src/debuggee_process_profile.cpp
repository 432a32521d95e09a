// What a process hands in to its profile when the reply asks for it.
#include "control_object.hpp"
#include "debuggee_process.hpp"
#include "debuggee_thread.hpp"
#include "part_view_set.hpp"
#include "storage_window_manager.hpp"

void DebuggeeProcess::saveToProfile() {
  refreshComponentSettings();
  savePositions();
  if (savesSessionWindow() && theControlObject != nullptr)
    theControlObject->saveSessionWindowProfile(*this);
  // Each view decides whether its record is kept.
  for (const auto &[id, thread] : threads_)
    for (const auto &[part, set] : thread->viewSets())
      set->saveToProfile();
  if (storageManager_)
    storageManager_->saveToProfile();
}
