// A program view monitors an expression in its own context.
#include "debuggee_process.hpp"
#include "debuggee_thread.hpp"
#include "monitor_model.hpp"
#include "program_view_window.hpp"

// Destinations 0 to 2 pass the same request to the process's monitor model and return its result.
// Destination 3 bypasses the request and hands only the expression text to a storage window,
// returning 1; another value does nothing and returns 0.
int ProgramViewWindow::monitorExpression(const std::string &expression, int destination,
                                         int32_t line, IWindow *owner) {
  DebuggeeThread &shown = thread();
  MonitorModel::Expression request;
  request.text = expression;
  request.thread = shown.threadId();
  request.view = viewNumber();
  request.partId = partId();
  request.line = static_cast<uint32_t>(line);
  // Without an explicit owner the view itself owns what is opened.
  request.owner = owner != nullptr ? owner : this;
  MonitorModel &model = shown.process().monitorTree();
  switch (destination) {
  case 0:
    return model.monitorInPopup(popupMonitors(), request);
  case 1:
    return model.monitorInViewMonitor(this, request);
  case 2:
    return model.monitorInProgramMonitor(request);
  case 3:
    shown.process().openStorageWindow(expression);
    return 1;
  default:
    return 0;
  }
}
