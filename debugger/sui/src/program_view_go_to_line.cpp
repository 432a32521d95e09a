// A program view going to a line of its current source file.
#include "program_view_window.hpp"
#include "source_text_page.hpp"

void ProgramViewWindow::goToLine(int32_t line) {
  SourceTextPage *current = page(currentFile_);
  if (current == nullptr)
    return;
  SourceTextControl &text = current->control();
  text.moveCursorTo(line, true, false);
  current->verticalBar().moveScrollBoxTo(text.layout().firstLine / current->verticalScale());
}
