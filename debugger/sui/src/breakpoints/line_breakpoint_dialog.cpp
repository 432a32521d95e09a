// A new line breakpoint: the line of the preset part, file and view.
#include "breakpoints/line_breakpoint_dialog.hpp"

#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "services/session_services.hpp"

#include <charconv>

namespace {

// The line as typed: decimal digits with blanks around, from 1.
bool lineOf(const std::string &text, uint32_t &line) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos)
    return false;
  const size_t to = text.find_last_not_of(' ') + 1;
  const char *last = text.data() + to;
  const auto [end, error] = std::from_chars(text.data() + from, last, line);
  return error == std::errc() && end == last && line != 0;
}

} // namespace

LineBreakpointDialog::LineBreakpointDialog(IWindow *owner, const LineBreakpointPreset &preset,
                                           SessionServices &services, DialogManager &manager)
    : DebuggerDialog(services, dialogId, IWindow::desktopWindow(), owner, dialogId) {
  const std::string line = preset.line > 0 ? std::to_string(preset.line) : std::string();
  form_ = std::make_unique<NameFieldForm>(
      *this, services, labelId, lineFieldId, lineLimit, line,
      [preset, &services](const std::string &text) {
        uint32_t number = 0;
        // Without a part there is no place for the line.
        if (preset.process == nullptr || preset.partId == 0 || !lineOf(text, number)) {
          services.beep();
          return false;
        }
        const ViewLineLocation where{preset.partId, static_cast<uint32_t>(preset.fileIndex),
                                     preset.viewNumber, number};
        BreakpointList *list = preset.process->breakpointList();
        return list != nullptr && list->setLineBreakpoint(where, 0, 1) == 0;
      });
  form_->run(manager, owner);
}
