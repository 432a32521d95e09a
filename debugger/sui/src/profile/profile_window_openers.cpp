// The windows of a restored profile whose owners take a record.
#include "profile/profile_window_openers.hpp"

#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/monitor_tree.hpp"
#include "model/storage_window_manager.hpp"
#include "monitors/monitor_model.hpp"
#include "profile/monitor_profile_record.hpp"
#include "profile/window_profile_records.hpp"

void openRegistersWindowFromProfile(DebuggeeThread &thread, const RegistersProfileRecord &record) {
  if (thread.registersWindow() != nullptr)
    return;
  // The window takes its settings from a copy it may change.
  RegistersWindowSettings settings(record.windowSettings);
  thread.openRegistersWindow(&settings);
}

void restoreProgramMonitorFromProfile(DebuggeeProcess &process,
                                      const MonitorProfileRecord &record) {
  if (MonitorTree *tree = process.monitorTree())
    tree->restoreProgramMonitor(record);
}

void openBreakpointsWindowFromProfile(DebuggeeProcess &process,
                                      const BreakpointsWindowProfileRecord &record) {
  process.openBreakpointsWindow(&record);
}

// The thread's locals are opened in the engine again, in a window made
// from the record; a new session's process makes its model for it.
void openLocalsMonitorFromProfile(DebuggeeThread &thread, const MonitorProfileRecord &record) {
  if (MonitorModel *model = monitorModelOf(thread.process()))
    model->windowKinds().restoreLocalsMonitor(thread, record);
}

void openStorageWindowFromProfile(DebuggeeProcess &process, const StorageProfileRecord &record) {
  if (StorageWindowManager *manager = process.storageManager())
    manager->openWindowFromProfile(record);
}

void openStackWindowFromProfile(DebuggeeThread &thread, const StackProfileRecord &record) {
  if (ThreadStackManager *manager = thread.madeStackManager())
    manager->openStackWindowFromRecord(record);
}
