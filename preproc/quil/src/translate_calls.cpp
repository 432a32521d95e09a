// Translation of calls, with their entry declarations, and of assignments.
#include "quil_epit.h"
#include "quil_run.hpp"

#include <array>

namespace quil {

namespace {

// Used name parts joined with "."; a part is used only when it and all before it are present.
void appendName(Run &run, const EPIT_TEXT *parts, int count, std::string_view separator = ".") {
  for (int i = 0; i < count; ++i) {
    const std::string_view part = epitText(run, parts[i].address, parts[i].length, true);
    if (part.empty())
      break;
    if (i > 0)
      appendPiece(run, separator);
    appendPiece(run, part);
  }
}

void appendParameter(Run &run, const EPIT_ARGUMENT &argument) {
  const bool is_unsigned = argument.attributes & 0x80;
  if (argument.passing & 0x80) {
    appendPiece(run, "pointer");
  } else {
    switch (argument.type) {
    case 1:
      appendPiece(run, "pointer");
      break;
    case 2:
      appendPiece(run, is_unsigned ? "unsigned fixed bin(8)" : "fixed bin(7)");
      break;
    case 3:
      appendPiece(run, is_unsigned ? "unsigned fixed bin(16)" : "fixed bin(15)");
      break;
    case 4:
      appendPiece(run, is_unsigned ? "unsigned fixed bin(31)" : "fixed bin(31)");
      break;
    case 6:
    case 7:
    case 8:
      appendPiece(run, "char(");
      appendPiece(run, decimal(run, argument.string_length));
      appendPiece(run, argument.type == 6 ? ")" : argument.type == 7 ? ") varying" : ") varyingz");
      break;
    default:
      appendPiece(run, "/* unimplemented */");
      break;
    }
  }
  if (argument.attributes & 0x40)
    appendPiece(run, " byvalue");
  if (argument.attributes & 0x20)
    appendPiece(run, " nonassignable");
  if (argument.attributes & 0x10)
    appendPiece(run, " unaligned");
  if (argument.representation & 0x80)
    appendPiece(run, " nonnative");
  if (argument.code & 0x01)
    appendPiece(run, " /* EBCDIC */");
  if (argument.representation & 0x20)
    appendPiece(run, " /* HEXADEC */");
}

EPIT_ARGUMENT argumentAt(const Run &run, int i) {
  EPIT_ARGUMENT argument;
  std::memcpy(&argument, run.epit + sizeof(EPIT_INSTR_CALL_T) + 20 * static_cast<size_t>(i),
              sizeof argument);
  return argument;
}

} // namespace

void translateCall(Run &run) {
  const auto call = currentInstruction<EPIT_INSTR_CALL_T>(run);
  const int count = call.count > 0 ? call.count : 0;
  if (call.flags & EPIT_CALL_DECLARE) {
    beginLine(run);
    appendPiece(run, "dcl ");
    appendName(run, call.name, 3);
    appendPiece(run, " entry");
    if (count >= 1) {
      appendPiece(run, "(");
      for (int i = 0; i < count; ++i) {
        appendParameter(run, argumentAt(run, i));
        if (i + 1 < count)
          appendPiece(run, ",");
      }
      appendPiece(run, ")");
    }
    appendPiece(run, ";");
  }
  if (call.flags & EPIT_CALL_OUTSIDE_RTE) {
    beginLine(run);
    appendPiece(run, "JOK2EXSB.executing_outside_of_rte = '1'B;");
  }
  beginLine(run);
  appendPiece(run, "call ");
  appendName(run, call.name, 3);
  appendPiece(run, "(");
  for (int i = 0; i < count; ++i) {
    const EPIT_ARGUMENT argument = argumentAt(run, i);
    const std::string_view text = epitText(run, argument.text.address, argument.text.length, true);
    if (argument.passing & 0x80) {
      appendPiece(run, "ADDR(");
      appendPiece(run, text);
      appendPiece(run, ")");
    } else {
      appendPiece(run, text);
    }
    if (i + 1 < count)
      appendPiece(run, ",");
  }
  appendPiece(run, ");");
  if (call.flags & EPIT_CALL_OUTSIDE_RTE) {
    beginLine(run);
    appendPiece(run, "JOK2EXSB.executing_outside_of_rte = '0'B;");
  }
  epitAdvance(run);
}

void translateAssignment(Run &run) {
  const auto assignment = currentInstruction<EPIT_INSTR_ASGN_T>(run);
  const EPIT_OPERAND &target = assignment.target;
  const EPIT_OPERAND &source = assignment.source;
  const auto names = [](const EPIT_OPERAND &operand) {
    return std::array<EPIT_TEXT, 3>{operand.name[0], operand.name[1],
                                    EPIT_TEXT{operand.name3_address, operand.name3_length, {}}};
  };
  beginLine(run);
  if (target.substring_start >= 1)
    appendPiece(run, "SUBSTR(");
  appendName(run, names(target).data(), 3);
  if (!epitText(run, target.subscript[0].address, target.subscript[0].length, true).empty()) {
    appendPiece(run, "(");
    appendName(run, target.subscript, 3, ",");
    appendPiece(run, ")");
  }
  if (target.substring_start >= 1) {
    appendPiece(run, ",");
    appendPiece(run, decimal(run, target.substring_start));
    if (target.substring_length != 0) {
      appendPiece(run, ",");
      appendPiece(run, decimal(run, target.substring_length));
    }
    appendPiece(run, ")");
  }
  appendPiece(run, " = ");
  if (source.reference_flags & 0x40)
    appendPiece(run, "STG(");
  if (source.reference_flags & 0x80)
    appendPiece(run, "ADDR(");
  if (source.literal_flags & 0x01)
    appendPiece(run, "'");
  if (source.literal_flags & 0x10)
    appendPiece(run, "'");
  appendName(run, names(source).data(), 3);
  if (source.literal_flags & 0x10)
    appendPiece(run, "'");
  if (source.literal_flags & 0x01)
    appendPiece(run, "'X");
  if (source.reference_flags & 0x80)
    appendPiece(run, ")");
  if (source.reference_flags & 0x40)
    appendPiece(run, ")");
  appendPiece(run, ";");
  epitAdvance(run);
}

} // namespace quil
