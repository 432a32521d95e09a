// StackManager: the stack window of one thread. It opens the thread's stack
// at the engine, makes the window when a reply reports the stack and
// deletes it when a reply reports the stack closed.
#pragma once

#include "model/debuggee_thread.hpp"
#include "settings/window_settings.hpp"
#include "stack/stack_window.hpp"

#include <cstdint>
#include <memory>
#include <optional>

class SessionServices;

class StackManager : public ThreadStackManager {
public:
  // Bit 0 of a stack change: the thread's stack is gone.
  static constexpr uint32_t stackGone = 0x1;

  // Registers itself with THREAD; its window is made with SERVICES.
  StackManager(DebuggeeThread &thread, SessionServices &services);
  ~StackManager() override;

  StackWindow *window() const { return window_.get(); }

  void takeStackChange(uint32_t entryCount, uint32_t firstEntry, uint32_t flags) override;
  void openStackWindow() override;
  void openStackWindowFromRecord(const StackProfileRecord &record) override;
  void setWindowFont(const IFont &font) override;
  void saveWindowPlacement() override;
  void executionStarting(int hide, int flag) override;
  void executionEnded(int show, int value) override;
  void saveToProfile() override;

private:
  // Rows FIRSTENTRY to ENTRYCOUNT from the toolkit's stack, the rows before
  // FIRSTENTRY kept.
  void fillRows(uint32_t entryCount, uint32_t firstEntry);
  void bringForward();
  StackWindowSettings *stackSettings() const;

  // What a window restored from a profile is made with, until the reply
  // makes it.
  struct Restore {
    StackWindowSettings settings;
    int32_t maximized = 0, minimized = 0;
  };

  DebuggeeThread &thread_;
  SessionServices &services_;
  std::unique_ptr<StackWindow> window_;
  // The row of the innermost frame, whose place the engine leaves blank
  // and this shows: where the thread stopped. None when no row is so.
  StackEntryRow *stopRow_ = nullptr;
  // Shows the thread's stop line in the stop row.
  void showStopLine();
  std::optional<Restore> restore_;
};

// Every thread's stack window comes through a StackManager made with
// SERVICES, which outlive every thread.
void installStackManagers(SessionServices &services);
