// The modal answer of the ambiguous-context dialog in the bindings' tests:
// the names it lists, the line chosen and the button pressed.
#pragma once

#include "dialogs/ambiguous_context_dialog.hpp"

#include <ilistctl.hpp>
#include <windows.h>

#include <string>
#include <vector>

// The engine asks OPEN for a context: the candidates 77 and 78, named
// "first" and "second".
inline std::string ambiguousScript(const std::string &open) {
  return "call " + open + " done=273\n" +
         "answer dbs_context_ambiguous_info 0 77 78\n"
         "answer dbs_entry_verify_part_get_entrys 0 1\n"
         "once dbs_entry_get_name 0 \"first\"\n"
         "once dbs_entry_get_name 0 \"second\"\n"
         "answer dbs_get_help_filename 0 \"\"\n";
}

struct DialogAnswer {
  int answer;
  int line;
  int shown = 0;
  std::vector<std::string> names;
  static int run(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<DialogAnswer *>(context);
    auto *dialog = dynamic_cast<AmbiguousContextDialog *>(IWindow::windowWithHandle(info->window));
    if (dialog == nullptr)
      return 1;
    ++self->shown;
    for (unsigned long i = 0; i < dialog->list().count(); ++i)
      self->names.push_back(dialog->list().itemText(i));
    dialog->list().select(self->line);
    return self->answer;
  }
};
