// Translation of declarations, labels, label arrays and includes; the instructions that are
// accepted without translation.
#include "quil_epit.h"
#include "quil_run.hpp"

#include <algorithm>

namespace quil {

namespace {

// The declaration statement holds at most 253 characters; a piece is cut to the room left.
void add(std::string &statement, std::string_view piece) {
  statement.append(piece.substr(0, 253 - std::min<size_t>(statement.size(), 253)));
}

} // namespace

void translateDeclarations(Run &run) {
  do {
    const auto dcl = currentInstruction<EPIT_INSTR_DCL_T>(run);
    beginLine(run);
    std::string statement = "dcl ";
    if (dcl.level == 77) {
      add(statement, epitText(run, dcl.name.address, dcl.name.length));
      add(statement, " ");
      switch (dcl.type) {
      case 1:
        add(statement, "pointer");
        add(statement, (dcl.flags & 0x40) ? " nonnative" : " native");
        break;
      case 3:
      case 4:
        add(statement, dcl.type == 3 ? "fixed bin(15)" : "fixed bin(31)");
        add(statement, (dcl.flags & 0x80) ? " nonnative" : " native");
        break;
      default:
        run.pli.ORXPERNP(); // ERROR: a type the translator does not know
        return;
      }
      add(statement, " ");
    } else if (!((dcl.level >= 1 && dcl.level <= 5) || dcl.level == 78)) {
      const std::string text =
          "(STMT2059): Unknown EPIT_dcl_level:  " + rightAligned(run, dcl.level, 7);
      if (run.opt_nonprod)
        epfeDiagnostic(run, text);
      internalCondition(run, text);
    }
    add(statement, ";");
    appendPiece(run, statement);
    epitAdvance(run);
  } while (run.epit_left > 0 && run.return_code < 12 && currentOpcode(run) == EPIT_INSTR_DCL);
}

void translateLabel(Run &run) {
  const auto label = currentInstruction<EPIT_INSTR_LABEL_T>(run);
  writePendingLine(run);
  run.builder.begun = false;
  std::string text = " " + std::string(epitText(run, label.name.address, label.name.length, true));
  if (label.subscript >= 1)
    text += "(" + decimal(run, label.subscript) + ")";
  emitText(run, text + ": ;\r\n");
  resetLine(run);
  epitAdvance(run);
}

void translateLabelArray(Run &run) {
  const auto array = currentInstruction<EPIT_INSTR_LABEL_ARRAY_T>(run);
  beginLine(run);
  appendPiece(
      run, "dcl " + std::string(epitText(run, array.name.address, array.name.length, true)) + "(");
  appendPiece(run, decimal(run, array.count));
  if (array.header.size == 16) {
    appendPiece(run, ") label;");
  } else {
    appendPiece(run, ") label init(");
    // No entry is read past the instruction's stored size.
    const int32_t held =
        std::max(0, (std::min<int32_t>(array.header.size, run.epit_left) - 16) / 8);
    const int32_t count = std::min<int32_t>(std::max<int16_t>(array.count, 0), held);
    for (int32_t i = 0; i < count; ++i) {
      EPIT_TEXT entry;
      std::memcpy(&entry, run.epit + 16 + 8 * i, sizeof entry);
      appendPiece(run, epitText(run, entry.address, entry.length, true));
      if (i + 1 < count)
        appendPiece(run, ",");
    }
    appendPiece(run, ");");
    if (array.count > held && !run.opt_nonprod)
      epfeDiagnostic(run, "EPBE-produced size for EPIT_INSTR_LABEL_ARRAY is " +
                              rightAligned(run, array.header.size, 9) + " but should be " +
                              rightAligned(run, 16 + 8 * array.count, 9) + ".");
  }
  epitAdvance(run);
}

void translateInclude(Run &run) {
  const auto include = currentInstruction<EPIT_INSTR_NAMED_T>(run);
  beginLine(run);
  appendPiece(run, "%include " +
                       std::string(epitText(run, include.name.address, include.name.length, true)) +
                       ";");
  epitAdvance(run);
}

void translateUnimplemented(Run &run) {
  if (run.opt_nonprod)
    epfeDiagnostic(run, currentOpcode(run) == EPIT_INSTR_QLH_KEYWORD
                            ? "EPIT_instr_qlh_keyword command not yet implemented by EPFE"
                            : "EPIT_instr_debug_marker command not yetimplemented by EPFE");
  epitAdvance(run);
}

} // namespace quil
