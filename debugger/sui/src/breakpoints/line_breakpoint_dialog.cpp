// A new line breakpoint: a line of the preset part, file and view, or a
// line of any source file of the program, named before it.
#include "breakpoints/line_breakpoint_dialog.hpp"

#include "bindings/module_part_tks.hpp"
#include "bindings/view_kind.hpp"
#include "bindings/view_tk.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "services/session_services.hpp"
#include "services/shown_path.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace {

std::string trimmed(const std::string &text) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos)
    return std::string();
  return text.substr(from, text.find_last_not_of(' ') + 1 - from);
}

// The line as typed: decimal digits with blanks around, from 1.
bool lineOf(const std::string &text, uint32_t &line) {
  const std::string digits = trimmed(text);
  if (digits.empty())
    return false;
  const char *last = digits.data() + digits.size();
  const auto [end, error] = std::from_chars(digits.data(), last, line);
  return error == std::errc() && end == last && line != 0;
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// Whether the source file PATH is the one a person named NAME: its own name,
// or the end of its path after a folder's separator, in any letter case
// (the engine keeps its names in upper case).
bool names(const std::string &path, const std::string &name) {
  const std::string file = lowered(path), wanted = lowered(name);
  if (file == wanted)
    return true;
  return file.size() > wanted.size() && file.ends_with(wanted) &&
         file[file.size() - wanted.size() - 1] == '/';
}

// The source file NAME of the program, in the view VIEWNUMBER of its part:
// the first part that has such a file.
std::optional<ViewLineLocation> fileNamed(SessionServices &services, const std::string &name,
                                          uint16_t viewNumber) {
  PartTK parts(services);
  ViewTK view(services);
  for (uint16_t part = parts.nextPart(0).id; part != 0; part = parts.nextPart(part).id) {
    if (parts.queryDebugInfo(part) == 0 || !view.isViewValid(part, viewNumber))
      continue;
    view.verifyView(ViewKey{part, 0, viewNumber});
    const uint16_t files = std::max<uint16_t>(view.sourceFileIndices(part, viewNumber), 1);
    for (uint32_t index = 0; index < files; ++index) {
      const ViewTK::FileNames file = view.fileName(ViewKey{part, index, viewNumber});
      for (const std::string &path : {file.fileName, file.pathName, shownPath(file.fileName)})
        if (!path.empty() && names(path, name))
          return ViewLineLocation{part, index, viewNumber, 0};
    }
  }
  return std::nullopt;
}

// Where TEXT puts the breakpoint: "LINE" in the preset file, "FILE:LINE" in
// that file of the program.
std::optional<ViewLineLocation>
placeOf(SessionServices &services, const LineBreakpointPreset &preset, const std::string &text) {
  uint32_t line = 0;
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    if (preset.partId == 0 || !lineOf(text, line))
      return std::nullopt;
    return ViewLineLocation{preset.partId, static_cast<uint32_t>(preset.fileIndex),
                            preset.viewNumber, line};
  }
  const std::string file = trimmed(text.substr(0, colon));
  if (file.empty() || !lineOf(text.substr(colon + 1), line))
    return std::nullopt;
  // The kind the dialog came from, else the first of the view order.
  uint16_t viewNumber = preset.viewNumber;
  if (viewNumber == 0 && preset.process != nullptr)
    if (const ViewKind *kind = preset.process->viewKindAt(0))
      viewNumber = kind->viewNumber;
  std::optional<ViewLineLocation> where = fileNamed(services, file, viewNumber);
  if (where)
    where->line = line;
  return where;
}

} // namespace

LineBreakpointDialog::LineBreakpointDialog(IWindow *owner, const LineBreakpointPreset &preset,
                                           SessionServices &services, DialogManager &manager)
    : DebuggerDialog(services, dialogId, IWindow::desktopWindow(), owner, dialogId) {
  const std::string line = preset.line > 0 ? std::to_string(preset.line) : std::string();
  form_ = std::make_unique<NameFieldForm>(
      *this, services, labelId, lineFieldId, lineLimit, line,
      [preset, &services](const std::string &text) {
        const std::optional<ViewLineLocation> where =
            preset.process != nullptr ? placeOf(services, preset, text) : std::nullopt;
        if (!where) {
          services.beep();
          return false;
        }
        BreakpointList *list = preset.process->breakpointList();
        return list != nullptr && list->setLineBreakpoint(*where, 0, 1) == 0;
      });
  form_->run(manager, owner);
}
