// A process's storage windows follow the reply's storage change list.
#include "model/debuggee_process.hpp"
#include "model/storage_window_manager.hpp"
#include "services/session_services.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"

#include <orxdftk1.h>

namespace {

// kDeleted is tested before kNew, so an entry with both bits, 0xC000, only closes a window.
constexpr uint16_t kDeleted = 0x8000, kNew = 0x4000, kBit5 = 0x0020;
// The request that opens a storage window for its target.
constexpr int kStorageOpenRequest = 20;

// The local static is built on first use, so a factory can be set even while other files' statics
// are being initialised.
StorageWindowManagerFactory &factory() {
  static StorageWindowManagerFactory made;
  return made;
}

} // namespace

void setStorageWindowManagerFactory(StorageWindowManagerFactory made) {
  factory() = std::move(made);
}

// The manager is made on first demand. While no factory is set this returns null and tries again
// at the next call, so callers check the result.
StorageWindowManager *DebuggeeProcess::storageManager() {
  if (!storageManager_ && factory())
    storageManager_ = factory()(*this);
  return storageManager_.get();
}

void DebuggeeProcess::openStorageWindow(const std::string &expression) {
  if (StorageWindowManager *manager = storageManager())
    manager->openWindow(expression);
}

// Walks the toolkit's change list by id, starting after 0; a nonzero return code or a next id of 0
// ends it.
void DebuggeeProcess::storageChanged() {
  SessionServices &session = services();
  uint16_t id = 0;
  for (;;) {
    uint16_t next = 0, flags = 0;
    if (dbs_storage_get_next_changed(session.toolkitHandle(), id, &next, &flags) != 0 || next == 0)
      return;
    // The id moves on before any continue, or a skipped entry would be asked for again without
    // end.
    id = next;
    if (flags == 0)
      continue;
    StorageWindowManager *manager = storageManager();
    if (manager == nullptr)
      continue;
    if ((flags & kDeleted) != 0) {
      if (manager->hasWindow(id))
        manager->destroyWindow(id);
      continue;
    }
    if ((flags & kNew) != 0) {
      if (SettingsManager *settings = session.settingsManager())
        manager->rememberWindowRect(settings->storageSettings(true).windowRect());
      // The target is read as a uint32_t below, so it is taken only while the storage open request
      // is the current one; otherwise the window is built with value 0 and a null target.
      void *target = session.currentRequestCode() == kStorageOpenRequest
                         ? session.currentRequestTarget()
                         : nullptr;
      const uint32_t value = target != nullptr ? *static_cast<const uint32_t *>(target) : 0;
      manager->buildWindow(id, value, target);
    } else {
      manager->updateWindow(id, flags);
    }
    // Told for new and updated windows alike, with the bit clear as well as set.
    manager->tellChangeBit5(id, (flags & kBit5) != 0);
  }
}
