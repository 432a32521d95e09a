// What a process asks of its status-information window. The window's own
// code builds it and registers the factory the process makes it with; the
// window tells the process when it goes (DebuggeeProcess::clearStatusInfoWindow).
#pragma once

#include <functional>
#include <memory>

class DebuggeeProcess;
class IFont;
class StatusInfoSettings;

class StatusInfoWindow {
public:
  virtual ~StatusInfoWindow() = default;
  // Restored when minimised, shown and brought forward.
  virtual void showWindow() = 0;
  // A window made for a restored profile takes its SETTINGS before it is
  // shown.
  virtual void takeProfileSettings(const StatusInfoSettings &settings) = 0;

  // ---- Notifications of the process ----
  virtual void setWindowFont(const IFont &font) = 0;
  virtual void saveWindowPlacement() = 0;
  virtual void saveToProfile() = 0;
};

// Makes PROCESS's window with ARGUMENT.
using StatusInfoWindowFactory =
    std::function<std::unique_ptr<StatusInfoWindow>(DebuggeeProcess &process, int argument)>;
// The factory of every process's status-information window (none: no such
// window).
void setStatusInfoWindowFactory(StatusInfoWindowFactory factory);
