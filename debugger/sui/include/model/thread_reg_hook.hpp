// ThreadRegHook: a thread's registers. It opens the register groups, decides
// after each reply whether the thread's registers changed, and makes or
// updates the thread's registers window.
#pragma once

#include "bindings/reg_tk.hpp"

#include <cstdint>
#include <functional>

class DebuggeeThread;
class IFont;
class IFrameWindow;
class IRectangle;
class RegistersWindowSettings;
class SessionServices;

// What the thread and its hook ask of a registers window. The window
// registers itself with its thread (DebuggeeThread::setRegistersWindow).
class ThreadRegistersWindow {
public:
  virtual ~ThreadRegistersWindow() = default;
  // The registers changed; the display is refreshed only when
  // REQUESTFINISHED is 1 (the last open of a series was sent).
  virtual void updateRegister(int requestFinished) = 0;
  // Shares the room among the groups once all are open.
  virtual void setDisplayPercentage() = 0;
  virtual IFrameWindow &frame() = 0;
  // Closes and deletes the window (its open failed, or its thread goes).
  virtual void discard() = 0;

  // ---- Notifications of the thread ----
  virtual void setWindowFont(const IFont &font) = 0;
  virtual void saveWindowPlacement() = 0;
  virtual void saveToProfile() = 0;
};

class ThreadRegHook {
public:
  // Makes THREAD's registers window (RECORD: the open's record, or none);
  // the window registers itself with its thread.
  using WindowBuilder = std::function<void(DebuggeeThread &thread, int requestFinished,
                                           RegistersWindowSettings *record)>;

  // The opens and the request gate are SERVICES'; BUILD makes the window the
  // first reply brings. SERVICES outlive the hook.
  ThreadRegHook(SessionServices &services, WindowBuilder build);

  // 1 when every group open was sent, 0 when one was refused. RECORD gives
  // the groups; without it the registers settings do.
  int requestRegOpen(DebuggeeThread &thread, RegistersWindowSettings *record);
  // 1 when the toolkit holds a changed register of THREAD.
  int isThreadUpdateRequired(DebuggeeThread &thread);
  // After a reply with register changes.
  void updateRegister(DebuggeeThread &thread);

  SessionServices &services() const { return services_; }

  // 1 once the last open of a series has been sent.
  int requestFinished = 1;
  RegTK regTK;

private:
  RegistersWindowSettings *sessionSettings() const;

  SessionServices &services_;
  WindowBuilder build_;
};
