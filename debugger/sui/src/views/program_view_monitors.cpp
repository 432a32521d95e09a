// A program view's monitor requests: an expression, as a rule the selected
// text, goes to a pop-up monitor, the view's own monitor, the program
// monitor or a storage window, with the view's context.
#include "views/program_view_window.hpp"

#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/monitor_tree.hpp"
#include "model/storage_window_manager.hpp"
#include "monitors/view_monitors.hpp"
#include "views/source_text_page.hpp"

// Turns a monitor request into a call on the process's monitor tree or storage manager, handing
// over the expression with a context of thread, view number, part, file and line. The page in
// front supplies the text when the caller has no expression; without that page nothing is opened
// and the result is 0.
int ProgramViewWindow::monitorExpression(MonitorKind kind, int32_t line,
                                         const std::string *expression, IWindow *owner) {
  SourceTextPage *front = page(currentFile_);
  if (front == nullptr)
    return 0;
  SourceTextControl &text = front->control();
  DebuggeeProcess &process = thread().process();
  // Stays 0 while the request runs. There is no return between here and the end of the switch; one
  // added there would leave the flag at 0.
  readyFlag_ = 0;
  if (owner == nullptr)
    owner = this;
  std::string selected;
  // The selection brings its own line, which replaces the caller's, so that text and line in the
  // context belong together. The string is declared outside this block because the expression
  // pointer still refers to it in the switch.
  if (expression == nullptr) {
    text.makeSelectionText();
    selected = text.selectionText;
    expression = &selected;
    line = text.selectionLine;
  }
  const MonitorContext context{thread().threadId(), viewNumber(), partId(), currentFile_, line};
  int result = 0;
  switch (kind) {
  case MonitorKind::popup: {
    PopupMonitorRegistry &registry = popupMonitorRegistry();
    if (MonitorTree *tree = process.monitorTree())
      result = tree->openPopupMonitor(*expression, context, owner, registry);
    break;
  }
  case MonitorKind::view:
    if (MonitorTree *tree = process.monitorTree())
      result = tree->openViewMonitor(*expression, context, owner, *this);
    break;
  case MonitorKind::program:
    if (MonitorTree *tree = process.monitorTree())
      result = tree->openProgramMonitor(*expression, context, owner);
    break;
  case MonitorKind::storage:
    if (StorageWindowManager *storage = process.storageManager())
      result = storage->openWindowFor(*expression, context, owner);
    break;
  default:
    break;
  }
  // After a result of 0 the selection stays, so the user can try again with it.
  if (result != 0)
    text.clearSelection();
  readyFlag_ = 1;
  return result;
}
