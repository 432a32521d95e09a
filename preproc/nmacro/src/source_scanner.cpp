// The source scanner: copies a text group to the compiler's output.
#include "nmac_run.h"
#include "nmac_tree.h"

namespace nmac {

void ORXNSCN(GRP_NODE &group) {
  RunState &s = run();
  if (s.names_active)
    LOGIC_ERROR("ORXNSCN"); // replacement of active names is not built yet
  // No name can be replaced yet: every record goes out as it is.
  const auto *first = static_cast<const SRC_RECORD *>(group.head);
  const auto *last = static_cast<const SRC_RECORD *>(group.body);
  for (const SRC_RECORD *record = first; record; record = record->next) {
    s.position = makePosition(record->file, record->line);
    PP_OUTPUT_REQUEST request{};
    request.text = record->text();
    request.text_length = static_cast<int16_t>(record->text_length);
    request.flags = (s.options->flags & PP_OPT_DECK) ? 0x80 : 0;
    request.file = record->file;
    request.line = record->line;
    int32_t rc = 0;
    int32_t reason = 0;
    pp::callService(s.control, s.control->svc_output, &request, rc, reason);
    if (record == last)
      break;
  }
}

} // namespace nmac
