// The stack manager of a thread: the open request, the window made and
// deleted from the reply's stack changes, and the thread's notifications.
#include "stack/stack_manager.hpp"

#include "model/debuggee_process.hpp"
#include "profile/window_profile_records.hpp"

#include "bindings/neighbour_tks.hpp"
#include "model/debuggee_thread.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "services/shown_path.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"

#include <orxdftk1.h>

#include <cstdlib>
#include <string>

namespace {

// The row's text of the entry's module: a path; of its place.
constexpr unsigned long kModuleField = 2, kLocationField = 3;
constexpr int kLineText = 17179;

} // namespace

void installStackManagers(SessionServices &services) {
  setThreadStackManagerFactory([&services](DebuggeeThread &thread) {
    return std::make_unique<StackManager>(thread, services);
  });
}

StackManager::StackManager(DebuggeeThread &thread, SessionServices &services)
    : thread_(thread), services_(services) {
  thread_.setStackManager(this);
}

StackWindowSettings *StackManager::stackSettings() const {
  SettingsManager *manager = services_.settingsManager();
  return manager != nullptr ? &manager->stackSettings(true) : nullptr;
}

StackManager::~StackManager() = default;

void StackManager::takeStackChange(uint32_t entryCount, uint32_t firstEntry, uint32_t flags) {
  if ((flags & stackGone) != 0) {
    if (!window_) {
      services_.reportFatalError("STACK 1.O", 0);
      return;
    }
    stopRow_ = nullptr;
    window_.reset();
    return;
  }
  if (!window_) {
    if (restore_) {
      const Restore restore = *restore_;
      restore_.reset();
      stopRow_ = nullptr;
      window_ = std::make_unique<StackWindow>(services_, thread_.threadId(), restore.settings,
                                              nullptr, &restore.settings.windowRect());
      window_->setThread(&thread_);
      fillRows(entryCount, 1);
      if (restore.maximized != 0)
        window_->maximize();
      else if (restore.minimized != 0)
        window_->minimize();
      else
        window_->show();
      return;
    }
    const StackWindowSettings defaults(true);
    const StackWindowSettings *settings = stackSettings();
    const StackWindowSettings &chosen = settings != nullptr ? *settings : defaults;
    // The settings' rectangle, as a restored window has its record's.
    const IRectangle &rect = chosen.windowRect();
    const bool sized = rect.size().width() > 0 && rect.size().height() > 0;
    stopRow_ = nullptr;
    window_ = std::make_unique<StackWindow>(services_, thread_.threadId(), chosen, nullptr,
                                            sized ? &rect : nullptr);
    window_->setThread(&thread_);
    fillRows(entryCount, 1);
    // At the kind's own default width (no person sized it) every column shows.
    if (!sized || rect == defaults.windowRect())
      window_->widenToColumns();
    window_->show();
    return;
  }
  if (firstEntry != 0)
    fillRows(entryCount, firstEntry);
}

void StackManager::fillRows(uint32_t entryCount, uint32_t firstEntry) {
  StackContainer &container = window_->container();
  container.setRefreshOff(true);
  // The rows from FIRSTENTRY on are replaced.
  std::vector<IContainerObject *> doomed;
  for (IContainerObject *row : container.rows())
    if (static_cast<StackEntryRow *>(row)->entry() >= firstEntry)
      doomed.push_back(row);
  for (IContainerObject *row : doomed) {
    if (row == stopRow_)
      stopRow_ = nullptr;
    container.removeObject(row);
  }
  const int16_t handle = services_.toolkitHandle();
  for (uint32_t entry = firstEntry; entry <= entryCount; ++entry) {
    uint32_t id = 0, locationCount = 0;
    uint8_t kind = 0;
    char *texts[10] = {};
    tk_location *locations = nullptr;
    const uint16_t rc = dbs_stack_entry_get(handle, thread_.threadId(), entry, &id, &kind, texts,
                                            &locationCount, &locations);
    if (rc != 0)
      break;
    StackEntryRow &row = container.addEntryInOrder(entry);
    for (unsigned long field = 0; field < 10; ++field)
      if (texts[field] != nullptr)
        row.setFieldText(field, field == kModuleField ? shownPath(texts[field]) : texts[field]);
    // The engine leaves the innermost frame's place blank: it is where the
    // thread stopped. (The row that ends a stack not walked whole has none.)
    if (entry == entryCount &&
        (texts[kLocationField] == nullptr ||
         std::string(texts[kLocationField]).find_first_not_of(' ') == std::string::npos)) {
      stopRow_ = &row;
      showStopLine();
    }
    // Only a shortened text 2 is the caller's.
    if (texts[1] != nullptr && std::string(texts[1]).size() > 250)
      std::free(texts[1]);
  }
  container.setRefreshOff(false);
}

void StackManager::bringForward() {
  if (window_->isMinimized())
    window_->restore();
  window_->show();
  window_->setFocus();
}

void StackManager::openStackWindow() {
  if (window_) {
    bringForward();
    return;
  }
  // The reply's stack change makes the window.
  StackTK(services_).openStack(thread_.threadId());
  if (window_)
    bringForward();
}

void StackManager::openStackWindowFromRecord(const StackProfileRecord &record) {
  if (window_)
    return;
  restore_ = Restore{record.windowSettings, record.maximized, record.minimized};
  // The reply's stack change makes the window.
  StackTK(services_).openStack(thread_.threadId());
  restore_.reset();
}

void StackManager::setWindowFont(const IFont &font) {
  if (window_)
    window_->setWindowFont(font);
}

void StackManager::saveWindowPlacement() {
  if (!window_)
    return;
  IRectangle rect;
  int maximized = 0, minimized = 0;
  window_->restoreRect(rect, maximized, minimized);
  if (StackWindowSettings *settings = stackSettings())
    settings->setWindowRect(rect);
}

void StackManager::executionStarting(int hide, int) {
  if (window_ && hide != 0)
    window_->hide();
}

void StackManager::executionEnded(int show, int) {
  if (window_ && show != 0)
    window_->show();
  // A stop in the same frame changes no entry: its line is shown anew.
  if (window_)
    showStopLine();
}

void StackManager::showStopLine() {
  if (!window_ || stopRow_ == nullptr)
    return;
  const uint32_t line = thread_.stopLine();
  stopRow_->setFieldText(kLocationField, line == 0 ? std::string("  ")
                                                   : withInserts(services_.resourceText(kLineText),
                                                                 {std::to_string(line)}));
  window_->container().refresh();
}

void StackManager::saveToProfile() {
  DebuggeeProcess &process = thread_.process();
  if (window_ && process.savesStackWindow())
    process.addProfileRecord(window_->profileRecord());
}
