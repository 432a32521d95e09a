// Translation of conditions and of structured control flow: do groups, loops, if and goto.
#include "quil_epit.h"
#include "quil_run.hpp"

namespace quil {

namespace {

void appendOperand(Run &run, const EPIT_OPERAND &operand) {
  const bool storage = operand.reference_flags & 0x40;
  if (storage)
    appendPiece(run, "STG(");
  if (operand.substring_start > 0)
    appendPiece(run, "SUBSTR(");
  const EPIT_TEXT names[3] = {
      operand.name[0], operand.name[1], {operand.name3_address, operand.name3_length, {}}};
  for (int i = 0; i < 3 && names[i].length > 0; ++i) {
    appendPiece(run, epitText(run, names[i].address, names[i].length));
    if (i < 2 && names[i + 1].length > 0)
      appendPiece(run, ".");
  }
  if (operand.subscript[0].length > 0) {
    appendPiece(run, "(");
    for (int i = 0; i < 3 && operand.subscript[i].length > 0; ++i) {
      appendPiece(run, epitText(run, operand.subscript[i].address, operand.subscript[i].length));
      if (i < 2 && operand.subscript[i + 1].length > 0)
        appendPiece(run, ",");
    }
    appendPiece(run, ")");
  }
  if (operand.substring_start > 0) {
    appendPiece(run, ",");
    appendPiece(run, decimal(run, operand.substring_start));
    if (operand.substring_length == 0) {
      appendPiece(run, ")");
    } else {
      appendPiece(run, ",");
      appendPiece(run, decimal(run, operand.substring_length));
      appendPiece(run, ")");
    }
  }
  if (storage)
    appendPiece(run, ")");
}

const char *relationText(uint8_t relation) {
  static constexpr const char *kTexts[] = {"=", "^=", ">", ">=", "<", "<=", "?"};
  return relation >= 1 && relation <= 7 ? kTexts[relation - 1] : "?unknown_operator?";
}

// Past the opening instruction, the condition that must follow it.
void openingCondition(Run &run) {
  epitAdvance(run);
  if (run.epit_left <= 0 || currentOpcode(run) != EPIT_INSTR_RELATIONAL)
    giveUp(run, "EPBE did not provide relation");
  translateCondition(run);
}

} // namespace

void translateCondition(Run &run) {
  for (;;) {
    const auto relation = currentInstruction<EPIT_INSTR_RELATIONAL_T>(run);
    if (relation.connector & 0x80)
      appendPiece(run, " & ");
    if (relation.connector & 0x40)
      appendPiece(run, std::string(1, run.or_char));
    appendOperand(run, relation.left);
    appendPiece(run, relationText(relation.relation));
    appendOperand(run, relation.right);
    epitAdvance(run);
    if (run.epit_left <= 0 || currentOpcode(run) != EPIT_INSTR_RELATIONAL)
      return;
  }
}

void translateDo(Run &run) {
  try {
    beginLine(run);
    appendPiece(run, "do;");
    ++run.builder.level;
    epitAdvance(run);
    epitDispatch(run);
    if (run.epit_left <= 0 || currentOpcode(run) != EPIT_INSTR_DO_END)
      giveUp(run, "EPBE did not provide Do_end");
    --run.builder.level;
    beginLine(run);
    appendPiece(run, "end /* do */;");
    epitAdvance(run);
  } catch (const GiveUp &) {
  }
}

void translateLoop(Run &run) {
  const bool is_while = currentOpcode(run) == EPIT_INSTR_WHILE;
  const char *missing_end =
      is_while ? "EPBE did not provide While_end" : "EPBE did not provide Until_end";
  try {
    beginLine(run);
    appendPiece(run, is_while ? "do while" : "do until");
    appendPiece(run, "(");
    openingCondition(run);
    appendPiece(run, ");");
    ++run.builder.level;
    if (run.epit_left <= 0)
      giveUp(run, missing_end);
    epitDispatch(run);
    if (run.epit_left <= 0 ||
        currentOpcode(run) != (is_while ? EPIT_INSTR_WHILE_END : EPIT_INSTR_UNTIL_END))
      giveUp(run, missing_end);
    --run.builder.level;
    beginLine(run);
    appendPiece(run, is_while ? "end /* do while */;" : "end /* do until */;");
    epitAdvance(run);
  } catch (const GiveUp &) {
  }
}

void translateIf(Run &run) {
  try {
    beginLine(run);
    appendPiece(run, "if ");
    openingCondition(run);
    if (run.epit_left <= 0 || currentOpcode(run) != EPIT_INSTR_THEN)
      giveUp(run, "EPBE did not provide then");
    epitAdvance(run);
    appendPiece(run, " then");
    ++run.builder.level;
    beginLine(run);
    appendPiece(run, "do;");
    ++run.builder.level;
    if (run.epit_left <= 0)
      giveUp(run, "EPBE did not provide endif");
    epitDispatch(run);
    --run.builder.level;
    beginLine(run);
    appendPiece(run, "end;");
    --run.builder.level;
    if (run.epit_left <= 0)
      giveUp(run, "EPBE did not provide endif");
    if (currentOpcode(run) == EPIT_INSTR_ELSE) {
      beginLine(run);
      appendPiece(run, "else ");
      ++run.builder.level;
      beginLine(run);
      appendPiece(run, "do;");
      ++run.builder.level;
      epitAdvance(run);
      if (run.epit_left <= 0)
        giveUp(run, "EPBE did not provide endif");
      epitDispatch(run);
      --run.builder.level;
      if (run.epit_left <= 0 || currentOpcode(run) != EPIT_INSTR_ENDIF)
        giveUp(run, "EPBE did not provide endif");
      beginLine(run);
      appendPiece(run, "end;");
      --run.builder.level;
      epitAdvance(run);
    } else {
      beginLine(run);
      appendPiece(run, "else;");
      if (currentOpcode(run) != EPIT_INSTR_ENDIF)
        giveUp(run, "EPBE did not provide endif");
      epitAdvance(run);
    }
  } catch (const GiveUp &) {
  }
}

void translateGoto(Run &run) {
  const auto instruction = currentInstruction<EPIT_INSTR_GOTO_T>(run);
  beginLine(run);
  appendPiece(run, "goto " + std::string(epitText(run, instruction.label.address,
                                                  instruction.label.length)));
  if (instruction.subscript.length > 0)
    appendPiece(run, "(" +
                         std::string(epitText(run, instruction.subscript.address,
                                              instruction.subscript.length)) +
                         ")");
  appendPiece(run, ";");
  epitAdvance(run);
}

} // namespace quil
