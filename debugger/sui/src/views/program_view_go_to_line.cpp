// A program view going to a line of its current source file.
#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "views/program_view_window.hpp"
#include "views/source_text_page.hpp"

// Moves the cursor of the current file's text to a line, with the scroll bar following, and sets
// line breakpoints in that file.
void ProgramViewWindow::goToLine(int32_t line) {
  SourceTextPage *current = page(currentFile_);
  if (current == nullptr)
    return;
  SourceTextControl &text = current->control();
  text.moveCursorTo(line, true, false);
  current->verticalBar().moveScrollBoxTo(text.layout().firstLine / current->verticalScale());
}

// Returns the breakpoint list's own answer, or 1 when the process has no list.
int ProgramViewWindow::setLineBreakpoint(int32_t line) {
  BreakpointList *list = thread().process().breakpointList();
  return list != nullptr ? list->setLineBreakpoint(lineLocation(line, currentFile_), 0, 1) : 1;
}
