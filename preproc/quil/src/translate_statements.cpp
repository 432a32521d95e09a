// Translation of procedures, the one-line statements, comments and the storage instructions.
#include "quil_epit.h"
#include "quil_run.hpp"

#include <algorithm>

namespace quil {

void translateSimple(Run &run) {
  const char *text = "";
  switch (currentOpcode(run)) {
  case EPIT_INSTR_RETURN:
    text = "return;";
    break;
  case EPIT_INSTR_NULL:
    text = ";";
    break;
  case EPIT_INSTR_SIGNAL_ABEND:
    text = "call orxpese();";
    break;
  default:
    text = "call jok2gfin();";
    break;
  }
  beginLine(run);
  appendPiece(run, text);
  epitAdvance(run);
}

void translateComment(Run &run) {
  const auto comment = currentInstruction<EPIT_INSTR_NAMED_T>(run);
  const std::string_view text = epitText(run, comment.name.address, comment.name.length);
  cookedQueueComment(run, text.substr(0, 253));
  epitAdvance(run);
}

void translateStorage(Run &run) {
  static constexpr const char *kDiagnostics[] = {
      "EPIT_instr_alloc_bytes_stack command not yet implemented by EPFE",
      "EPIT_instr_alloc_var_stack command not yet implemented by EPFE",
      "EPIT_instr_alloc_bytes_heap command not yet implemented by EPFE",
      "EPIT_instr_Free_bytes_heap command not yet implemented by EPFE",
      "EPIT_instr_alloc_var_heap command not yet implemented by EPFE",
      "EPIT_instr_free_var_heap command not yet implemented by EPFE"};
  if (run.opt_nonprod)
    epfeDiagnostic(run, kDiagnostics[currentOpcode(run) - EPIT_INSTR_ALLOC_BYTES_STACK]);
  epitAdvance(run);
}

void translateProcedure(Run &run) {
  try {
    const auto proc = currentInstruction<EPIT_INSTR_NAMED_T>(run);
    const std::string name(epitText(run, proc.name.address, proc.name.length, true).substr(0, 253));
    beginLine(run);
    appendPiece(run, name + ": proc;");
    ++run.builder.level;
    epitAdvance(run);
    if (run.epit_left <= 0)
      giveUp(run, "EPBE did not end procedure");
    epitDispatch(run);
    if (run.epit_left <= 0 || currentOpcode(run) != EPIT_INSTR_END_PROC)
      giveUp(run, "EPBE did not end procedure");
    --run.builder.level;
    beginLine(run);
    const auto end = currentInstruction<EPIT_INSTR_NAMED_T>(run);
    const std::string end_name(
        epitText(run, end.name.address, end.name.length, true).substr(0, 253));
    if (run.pli.ORXPBCCA(end_name.data(), static_cast<int32_t>(end_name.size()), name.data(),
                         static_cast<int32_t>(name.size())) == 0) {
      appendPiece(run, "end " + end_name + ";");
    } else if (run.opt_nonprod) {
      epfeDiagnostic(run, "EPBE end_proc with incorrect name");
      epitAdvance(run);
      return;
    } else {
      appendPiece(run, "end;");
    }
    epitAdvance(run);
  } catch (const GiveUp &) {
  }
}

} // namespace quil
