// The storage manager: open requests, the windows the change list makes, and
// the relays of the process's notifications.
#include "storage/storage_manager.hpp"

#include "model/debuggee_process.hpp"
#include "model/monitor_tree.hpp"
#include "profile/window_profile_records.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"

#include <ifont.hpp>

// Keeps the storage windows of one process by storage id and opens new ones through engine
// requests. The five-parameter openWindow passes the address of a StorageOpenTarget with its
// request; buildWindow makes the window through maker_, enters it in windows_ and writes its
// pointer back into that target, which is how openWindow can return it. Windows opened from a
// typed expression, a profile record or a monitor context take this same route. windows_ owns the
// windows, so pointers handed out are borrowed, and the relays reach the windows through
// findWindow or forEach.
StorageLineRange storageLineRange(const IRectangle &rect, long charHeight) {
  // A font without height would divide by zero: keep only line 0 then.
  if (charHeight <= 0)
    return {};
  const auto h = static_cast<uint32_t>(rect.maxPoint().y() - rect.minPoint().y());
  const auto c = static_cast<uint32_t>(charHeight);
  return {-static_cast<int32_t>(2 * h / c), static_cast<int32_t>(3 * h / c)};
}

StorageManager::StorageManager(DebuggeeProcess &process, StorageWindowMaker maker)
    : process_(process), maker_(std::move(maker)), tk_(process.services()) {
  windows_.reserve(100);
}

// Each window leaves the map before it is destroyed, so a lookup made during its destruction
// cannot find it, and begin() is read afresh because the map changes on each pass.
StorageManager::~StorageManager() {
  while (!windows_.empty()) {
    auto entry = windows_.begin();
    std::unique_ptr<StorageManagedWindow> window = std::move(entry->second);
    windows_.erase(entry);
    window.reset();
  }
}

StorageManagedWindow *StorageManager::findWindow(uint16_t id) const {
  const auto found = windows_.find(id);
  return found == windows_.end() ? nullptr : found->second.get();
}

StorageManagedWindow *StorageManager::openWindow(const std::string &expression,
                                                 const StorageContext &context,
                                                 uint8_t fixedAddress, IWindow *owner,
                                                 const StorageProfileRecord *record) {
  SessionServices &session = process_.services();
  // A request made while another is pending is turned down with a beep; callers take the null
  // result as "not opened".
  if (session.isRequestPending()) {
    beep();
    return nullptr;
  }
  StorageWindowSettings settings;
  // A saved record outranks the stored settings; with neither, the default-constructed settings
  // stay.
  if (record != nullptr)
    settings = record->windowSettings();
  else if (SettingsManager *manager = session.settingsManager())
    settings = manager->storageSettings(true);
  IFont font;
  settings.copyFont(font);

  // Lives on this stack frame, so its address is good only until this call returns.
  StorageOpenTarget target;
  target.record = record;
  StorageTK::OpenRequest request;
  // The window does not exist yet, so the number of lines to ask for comes from the size and font
  // it is going to have.
  request.range = storageLineRange(settings.windowRect(), font.charHeight());
  request.style = settings.firstStyle();
  request.unitsPerLine = static_cast<uint32_t>(settings.countValue());
  request.unit = settings.secondStyle();
  request.fixedAddress = fixedAddress;
  request.expression = expression;
  request.context = context;
  request.target = &target;
  request.owner = owner;
  return tk_.open(request) ? target.window : nullptr;
}

void StorageManager::buildWindow(uint16_t id, uint32_t, void *target) {
  auto *open = static_cast<StorageOpenTarget *>(target);
  std::unique_ptr<StorageManagedWindow> made =
      maker_ ? maker_(process_, id, open != nullptr ? open->record : nullptr) : nullptr;
  if (!made)
    return;
  if (open != nullptr)
    open->window = made.get();
  // The target gets its pointer before this move, because made is empty afterwards. An earlier
  // window under the same id would be destroyed here.
  windows_[id] = std::move(made);
}

void StorageManager::updateWindow(uint16_t id, uint16_t flags) {
  if (StorageManagedWindow *window = findWindow(id))
    window->applyChange(id, flags);
}

void StorageManager::tellChangeBit5(uint16_t id, bool set) {
  if (StorageManagedWindow *window = findWindow(id))
    window->updateTitle(set);
}

void StorageManager::openWindow(const std::string &expression) {
  // Without an expression the view starts from a fixed address the user gives.
  StorageManagedWindow *window = openWindow(expression, {}, expression.empty() ? 1 : 0, nullptr);
  if (window != nullptr)
    window->showAndFocus();
}

void StorageManager::openWindowFromProfile(const StorageProfileRecord &record) {
  StorageContext where;
  // Kind 0 is a view that follows its expression, so only then is a place worked out; the kind
  // goes on unchanged as the fixedAddress argument.
  if (record.storageKind() == 0) {
    // The saved names are looked up in this session; a place that is gone
    // leaves the expression without one.
    ProgramLocation location(record.location());
    location.resolve(process_.services());
    if (location.valid != 0) {
      where.thread = static_cast<uint32_t>(location.contextWord);
      where.partId = location.partId;
      where.view = location.viewNumber;
      where.line = static_cast<uint32_t>(location.sourceFileIndex);
      where.column = static_cast<uint32_t>(location.lineNumber);
      where.entry = static_cast<uint32_t>(location.entryId);
    }
  }
  StorageManagedWindow *window =
      openWindow(record.expressionText(), where, record.storageKind(), nullptr, &record);
  // Gives the window back the saved text as its typed expression, which is what profileRecord
  // writes out the next time.
  if (window != nullptr)
    window->setTypedExpression(record.expressionText());
}

int StorageManager::openWindowFor(const std::string &expression, const MonitorContext &context,
                                  IWindow *owner) {
  StorageContext where;
  where.thread = context.threadId;
  where.partId = context.partId;
  where.view = context.viewNumber;
  // As a saved window's place: the source-file index in the line word, the
  // line in the last word.
  where.line = context.fileIndex;
  where.column = static_cast<uint32_t>(context.line);
  StorageManagedWindow *window = openWindow(expression, where, 0, owner);
  if (window == nullptr)
    return 0;
  window->showAndFocus();
  return 1;
}

void StorageManager::setWindowFont(const IFont &font) {
  forEach([&](StorageManagedWindow &w) { w.applyFont(font); });
}

void StorageManager::saveWindowPlacements() {
  forEach([](StorageManagedWindow &w) { w.savePlacement(); });
}

// Hiding takes precedence: with hide set, value is not looked at, and with both zero the windows
// stay as they are.
void StorageManager::executionStarting(int hide, int value) {
  forEach([&](StorageManagedWindow &w) {
    if (hide != 0)
      w.showFrame(false);
    else if (value != 0)
      w.updateToolBar(value);
  });
}

void StorageManager::executionEnded(int show, int value) {
  forEach([&](StorageManagedWindow &w) {
    if (show != 0)
      w.showFrame(true);
    else
      w.refreshToolBar(value);
  });
}

void StorageManager::layOutToolBars(int skip) {
  if (skip == 0)
    forEach([](StorageManagedWindow &w) { w.updateToolBar(1); });
}

void StorageManager::saveToProfile() {
  forEach([](StorageManagedWindow &w) { w.doProfile(); });
}
