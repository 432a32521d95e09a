// What a process asks of its command log manager, the keeper of the command
// log window. The command log's own code builds the manager and registers
// the factory the process makes it with on first use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class CommandLogSettings;
class DebuggeeProcess;
class IFont;

class CommandLogManager {
public:
  // Bits of the change information.
  static constexpr uint32_t closedBit = 0x80, openedBit = 0x40, newLinesBit = 0x20;
  virtual ~CommandLogManager() = default;
  virtual uint32_t changeInformation() = 0;
  virtual bool hasWindow() const = 0;
  virtual void destroyWindow() = 0;
  // The command log window, for the command log open request's TARGET (or
  // null).
  virtual void buildWindow(void *target) = 0;
  virtual void takeNewLines() = 0;
  // Opens the command log window (its request, with ARGUMENT).
  virtual void openWindow(int argument) = 0;
  // Opens the command log window with SETTINGS of a restored profile.
  virtual void openWindowFromProfile(const CommandLogSettings &settings) = 0;

  // ---- Notifications of the process ----
  virtual void saveWindowPlacements() = 0;
  virtual void executionStarting(int hide, int flag) = 0;
  virtual void executionEnded(int show, int value) = 0;
};

using CommandLogManagerFactory =
    std::function<std::unique_ptr<CommandLogManager>(DebuggeeProcess &process)>;
// The factory of every process's command log manager (none: no command log).
void setCommandLogManagerFactory(CommandLogManagerFactory factory);
