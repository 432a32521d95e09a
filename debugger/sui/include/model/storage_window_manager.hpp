// What a process asks of its storage manager, the keeper of its storage
// windows. The storage windows' own code builds the manager and registers
// the factory the process makes it with on first use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class DebuggeeProcess;
class IFont;
class IRectangle;
class IWindow;
class StorageProfileRecord;
struct MonitorContext;

class StorageWindowManager {
public:
  virtual ~StorageWindowManager() = default;
  virtual bool hasWindow(uint16_t id) const = 0;
  virtual void destroyWindow(uint16_t id) = 0;
  // The next storage window opens at RECT.
  virtual void rememberWindowRect(const IRectangle &rect) = 0;
  // A window for the engine's new storage monitor ID, with VALUE; TARGET is
  // the storage open request's target that takes it (or null).
  virtual void buildWindow(uint16_t id, uint32_t value, void *target) = 0;
  virtual void updateWindow(uint16_t id, uint16_t flags) = 0;
  // Opens a storage window for EXPRESSION (empty: the user gives one).
  virtual void openWindow(const std::string &expression) = 0;
  // Opens the storage window a profile saved, built from RECORD.
  virtual void openWindowFromProfile(const StorageProfileRecord &) {}
  // Opens a storage window for EXPRESSION evaluated in CONTEXT; non-zero
  // when it did (0 while a toolkit request is outstanding).
  virtual int openWindowFor(const std::string &expression, const MonitorContext &context,
                            IWindow *owner) = 0;
  // Bit 5 of the window's change flags.
  virtual void tellChangeBit5(uint16_t id, bool set) = 0;

  // ---- Notifications of the process ----
  virtual void setWindowFont(const IFont &font) = 0;
  virtual void saveWindowPlacements() = 0;
  virtual void executionStarting(int hide, int flag) = 0;
  virtual void executionEnded(int show, int value) = 0;
  virtual void saveToProfile() = 0;
};

using StorageWindowManagerFactory =
    std::function<std::unique_ptr<StorageWindowManager>(DebuggeeProcess &process)>;
// The factory of every process's storage manager (none: no storage windows).
void setStorageWindowManagerFactory(StorageWindowManagerFactory factory);
