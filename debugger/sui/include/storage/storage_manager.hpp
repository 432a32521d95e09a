// StorageManager: the keeper of one process's storage windows. It alone asks
// the engine for a new storage view; the reply's change list then makes,
// changes and deletes the windows. It also relays the process's window-wide
// notifications to every storage window.
#pragma once

#include "bindings/storage_tk.hpp"
#include "model/storage_window_manager.hpp"

#include <iwindow.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class IFont;
class StorageProfileRecord;
class StorageWindowSettings;

// What the manager asks of a storage window it keeps.
class StorageManagedWindow {
public:
  virtual ~StorageManagedWindow() = default;
  virtual void applyChange(uint16_t id, uint16_t flags) = 0;
  virtual void updateTitle(bool titleAffected) = 0;
  // Restores a minimized frame, shows it and focuses the container.
  virtual void showAndFocus() = 0;
  virtual void doProfile() = 0;
  virtual void savePlacement() = 0;
  virtual void applyFont(const IFont &font) = 0;
  virtual void showFrame(bool show) = 0;
  virtual void refreshToolBar(int value) = 0;
  virtual void updateToolBar(int value) = 0;
  // The expression the user typed, as a restored window shows it.
  virtual void setTypedExpression(const std::string &) {}
};

using StorageWindowMaker = std::function<std::unique_ptr<StorageManagedWindow>(
    DebuggeeProcess &process, uint16_t id, const StorageProfileRecord *record)>;

// Recorded with an outstanding open request. The first word is the one the
// change walk hands over with the target.
struct StorageOpenTarget {
  uint32_t word = 0;
  const StorageProfileRecord *record = nullptr;
  StorageManagedWindow *window = nullptr;
};

// The lines the engine keeps formatted for a window of RECT in lines of
// CHAR_HEIGHT pixels: two heights before line 0 and three after it.
StorageLineRange storageLineRange(const IRectangle &rect, long charHeight);

class StorageManager : public StorageWindowManager {
public:
  StorageManager(DebuggeeProcess &process, StorageWindowMaker maker);
  ~StorageManager() override;

  StorageManagedWindow *findWindow(uint16_t id) const;
  // Sends the open request; the window made while its reply was applied,
  // or none.
  // RECORD (none: a new window) gives the settings and is handed to the
  // window made.
  StorageManagedWindow *openWindow(const std::string &expression, const StorageContext &context,
                                   uint8_t fixedAddress, IWindow *owner,
                                   const StorageProfileRecord *record = nullptr);
  const IRectangle &nextWindowRect() const { return nextRect_; }

  bool hasWindow(uint16_t id) const override { return findWindow(id) != nullptr; }
  void destroyWindow(uint16_t id) override { windows_.erase(id); }
  void rememberWindowRect(const IRectangle &rect) override { nextRect_ = rect; }
  void buildWindow(uint16_t id, uint32_t value, void *target) override;
  void updateWindow(uint16_t id, uint16_t flags) override;
  void openWindow(const std::string &expression) override;
  // A restored window is neither brought forward nor focused.
  void openWindowFromProfile(const StorageProfileRecord &record) override;
  int openWindowFor(const std::string &expression, const MonitorContext &context,
                    IWindow *owner) override;
  void tellChangeBit5(uint16_t id, bool set) override;

  void setWindowFont(const IFont &font) override;
  void saveWindowPlacements() override;
  void executionStarting(int hide, int value) override;
  void executionEnded(int show, int value) override;
  void saveToProfile() override;
  void layOutToolBars(int skip);

private:
  template <typename F> void forEach(F f) {
    for (auto &entry : windows_)
      f(*entry.second);
  }

  DebuggeeProcess &process_;
  StorageWindowMaker maker_;
  std::unordered_map<uint16_t, std::unique_ptr<StorageManagedWindow>> windows_;
  IRectangle nextRect_;
  StorageTK tk_;
};
