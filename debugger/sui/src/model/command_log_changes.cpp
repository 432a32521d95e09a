// A process's command log window follows the command log's changes.
#include "model/debuggee_process.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "windows/command_log_manager.hpp"

namespace {

// The request that opens the command log for its target.
constexpr int kCommandLogOpenRequest = 89;

// Makes a process's command log manager on first need and turns the change bits it reports into
// closing, opening and filling its window. Until a factory is registered there is no manager, and
// both opening and updating do nothing. Close is handled before open, and open before new lines,
// so that a close and an open reported together replace the window before lines go into it.
CommandLogManagerFactory &commandLogFactory() {
  static CommandLogManagerFactory made;
  return made;
}

} // namespace

void setCommandLogManagerFactory(CommandLogManagerFactory made) {
  commandLogFactory() = std::move(made);
}

CommandLogManager *DebuggeeProcess::commandLog() {
  if (!commandLog_ && commandLogFactory())
    commandLog_ = commandLogFactory()(*this);
  return commandLog_.get();
}

void DebuggeeProcess::openCommandLog(int argument) {
  if (CommandLogManager *log = commandLog())
    log->openWindow(argument);
}

void DebuggeeProcess::updateCommandLog() {
  CommandLogManager *log = commandLog();
  if (log == nullptr)
    return;
  const uint32_t changes = log->changeInformation();
  if ((changes & CommandLogManager::closedBit) != 0) {
    // A close without a window, or an open with one, means the bits and the window disagree; the
    // remaining changes, new lines included, are then dropped.
    if (!log->hasWindow()) {
      reportFatalError("CMDMGR 1.O", 0);
      return;
    }
    log->destroyWindow();
  }
  const auto build = [&] {
    const SessionServices &control = services();
    // The current request's target belongs to the log only if that request is the one that opens
    // it; in other cases the window is built with null.
    log->buildWindow(control.currentRequestCode() == kCommandLogOpenRequest
                         ? control.currentRequestTarget()
                         : nullptr);
  };
  if ((changes & CommandLogManager::openedBit) != 0) {
    if (log->hasWindow()) {
      reportFatalError("CMDMGR 1.1", 0);
      return;
    }
    build();
  }
  if ((changes & CommandLogManager::newLinesBit) != 0) {
    if (!log->hasWindow())
      build();
    log->takeNewLines();
  }
}
