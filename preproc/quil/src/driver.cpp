// EPS_REQUEST: every request to the back end, its framing in the generated text and the
// consumption of its answer; the instruction dispatcher and the advance step.
#include "quil_epit.h"
#include "quil_run.hpp"

#include <algorithm>
#include <cstring>

namespace quil {

namespace {

struct Abandon {};

void trace(Run &run, std::string_view text) {
  if (run.opt_nonprod)
    display(run, text);
}

void traceTotal(Run &run) {
  trace(run, ".. total size of EPITs = " + rightAligned(run, run.epit_left, 9));
  trace(run, std::string(".. instr. from EPBE = ") + epitName(run.epit[2]));
}

void traceEmpty(Run &run) {
  trace(run, ".. total size of EPITs = " + decimal(run, run.epit_left));
  trace(run, ".. (No instr from EPBE to process.)");
}

} // namespace

// The current instruction must lie whole inside the answer.
void checkCurrent(Run &run) {
  if (run.epit_left <= 0)
    return;
  if (run.epit_left < 4) {
    answerFault(run, "EPBE answer ends inside an instruction header.");
    return;
  }
  const uint8_t opcode = run.epit[2];
  if (opcode == 0 || opcode >= 36)
    return; // ends the sequence where it stands
  uint8_t head[32] = {};
  std::memcpy(head, run.epit, static_cast<size_t>(std::min<int32_t>(run.epit_left, 32)));
  // A label array reads its entries only within its stored size.
  const int32_t demanded = opcode == EPIT_INSTR_LABEL_ARRAY ? 16 : epitDemandedSize(head);
  if (demanded < 4 || demanded > run.epit_left)
    answerFault(run, std::string("EPBE answer ends inside ") + epitName(opcode) + ".");
}

namespace {

void messageInstruction(Run &run) {
  const uint8_t opcode = run.epit[2];
  if (opcode == EPIT_INSTR_MSGID) {
    EPIT_INSTR_MSGID_T m;
    std::memcpy(&m, run.epit, sizeof m);
    for (int16_t i = 0; i < m.count; ++i) {
      EPIT_INSERT insert;
      std::memcpy(&insert, run.epit + sizeof m + 8 * static_cast<size_t>(i), sizeof insert);
      const std::string_view text = epitText(run, insert.address, insert.length);
      queueInsert(run, static_cast<int16_t>(text.size()), text.data());
    }
    queueMessage(run, static_cast<uint16_t>(std::clamp<int16_t>(m.severity, 0, 16)), m.code);
  } else {
    EPIT_INSTR_MSGTXT_T m;
    std::memcpy(&m, run.epit, sizeof m);
    const std::string_view text = epitText(run, m.text.address, m.text.length);
    queueInsert(run, static_cast<int16_t>(std::min<size_t>(text.size(), 253)), text.data());
    queueMessage(run, static_cast<uint16_t>(std::clamp<int16_t>(m.severity, 0, 16)),
                 static_cast<int16_t>(MSG_MSGTXT));
  }
  epitAdvance(run);
}

void (*translatorOf(uint8_t opcode))(Run &) {
  switch (opcode) {
  case EPIT_INSTR_MSGID:
  case EPIT_INSTR_MSGTXT:
    return messageInstruction;
  case EPIT_INSTR_INCLUDE:
    return translateInclude;
  case EPIT_INSTR_QLH_KEYWORD:
  case EPIT_INSTR_DEBUG_MARKER:
    return translateUnimplemented;
  case EPIT_INSTR_ASGN:
    return translateAssignment;
  case EPIT_INSTR_CALL:
    return translateCall;
  case EPIT_INSTR_LABEL:
    return translateLabel;
  case EPIT_INSTR_LABEL_ARRAY:
    return translateLabelArray;
  case EPIT_INSTR_GOTO:
    return translateGoto;
  case EPIT_INSTR_IF:
    return translateIf;
  case EPIT_INSTR_DO:
    return translateDo;
  case EPIT_INSTR_UNTIL:
  case EPIT_INSTR_WHILE:
    return translateLoop;
  case EPIT_INSTR_DCL:
    return translateDeclarations;
  case EPIT_INSTR_COMMENT:
    return translateComment;
  case EPIT_INSTR_TERMINATE_PROGRAM:
  case EPIT_INSTR_SIGNAL_ABEND:
  case EPIT_INSTR_NULL:
  case EPIT_INSTR_RETURN:
    return translateSimple;
  case EPIT_INSTR_PROC:
    return translateProcedure;
  default:
    if (opcode >= EPIT_INSTR_ALLOC_BYTES_STACK && opcode <= EPIT_INSTR_FREE_VAR_HEAP)
      return translateStorage;
    return nullptr;
  }
}

} // namespace

std::string rightAligned(Run &run, int32_t value, size_t width) {
  char field[14];
  run.pli.ORXPCI2C(value, field);
  return std::string(field + 14 - std::min<size_t>(width, 14), std::min<size_t>(width, 14));
}

void answerFault(Run &run, const std::string &text) {
  internalCondition(run, text);
  queueInsert(run, static_cast<int16_t>(std::min<size_t>(text.size(), 253)), text.data());
  queueMessage(run, 16, static_cast<int16_t>(MSG_MSGTXT));
  run.return_code = 16;
  run.epit_left = 0;
}

void giveUp(Run &run, std::string_view diagnostic) {
  if (run.opt_nonprod)
    epfeDiagnostic(run, diagnostic);
  throw GiveUp{};
}

std::string decimal(Run &run, int32_t value) {
  char field[14];
  const char *first = run.pli.ORXPCI2C(value, field);
  return std::string(first, static_cast<size_t>(field + 14 - first));
}

std::string_view epitText(const Run &run, uint32_t offset, int16_t length, bool bit15) {
  int32_t n = bit15 ? (length & 0x7FFF) : length;
  if (n <= 0 || !run.epit_base)
    return {};
  // Texts lie in the back end's answer buffer, which spans the answer window from epit_list;
  // an offset beyond it reads as empty.
  if (static_cast<int64_t>(offset) + n > kAnswerWindow)
    return {};
  return {reinterpret_cast<const char *>(run.epit_base) + offset, static_cast<size_t>(n)};
}

int32_t epitSizeCheck(Run &run, const uint8_t *instruction) {
  const int32_t size = epitDemandedSize(instruction);
  if (size >= 0)
    return size;
  int16_t number;
  std::memcpy(&number, instruction + 2, 2);
  display(run, "INVALID EPIT_instr encountered:");
  display(run, "instr = " + rightAligned(run, number, 9));
  run.pli.ORXPESGU(pp::PLI_ERROR);
  return 0;
}

void epitAdvance(Run &run) {
  if (run.epit_left <= 0)
    return;
  EPIT_HEADER header;
  std::memcpy(&header, run.epit, sizeof header);
  uint8_t head[32] = {};
  std::memcpy(head, run.epit, static_cast<size_t>(std::min<int32_t>(run.epit_left, 32)));
  int32_t size = header.size;
  if (run.opt_nonprod) {
    const int32_t demanded = epitSizeCheck(run, head);
    if (demanded != header.size) {
      std::string text = std::string("EPBE-produced size for ") + epitName(header.opcode) + " is " +
                         rightAligned(run, header.size, 9) + " but should be " +
                         rightAligned(run, demanded, 9) + ".";
      epfeDiagnostic(run, text.substr(0, 253));
    }
    size = demanded;
  }
  if (size < 4 || size > run.epit_left || size % 4 != 0) {
    answerFault(run, std::string("EPBE-produced size for ") + epitName(header.opcode) +
                         " does not end on an instruction boundary.");
    return;
  }
  run.epit += size;
  run.epit_left -= size;
  checkCurrent(run);
}

void epitDispatch(Run &run) {
  if (run.return_code < 12) {
    trace(run, "EPFE:");
    if (run.epit_left <= 0)
      traceEmpty(run);
  }
  while (run.epit_left > 0 && run.return_code < 12) {
    traceTotal(run);
    void (*translator)(Run &) = translatorOf(run.epit[2]);
    if (!translator)
      return;
    translator(run);
  }
}

void cookedQueueComment(Run &run, std::string_view text) {
  text = text.substr(0, 253);
  beginLine(run);
  appendPiece(run, "/* ");
  appendPiece(run, text);
  appendPiece(run, " */");
}

void epfeDiagnostic(Run &run, std::string_view text) {
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  queueInsert(run, static_cast<int16_t>(std::min<size_t>(text.size(), 253)), text.data());
  queueMessage(run, 4, static_cast<int16_t>(MSG_MSGTXT));
  if (run.builder.begun) {
    beginLine(run);
    cookedQueueComment(run, text);
  }
}

void epsRequest(Run &run, int16_t code) {
  try {
    switch (code) {
    case EPS_FUNC_INIT:
      run.raw_tail = run.raw_head;
      std::snprintf(run.init_value, sizeof run.init_value, "%s", run.parm.substr(0, 31).c_str());
      rawPush(run, nullptr, run.init_value);
      epsLoadPairs(run);
      break;
    case EPS_FUNC_XLATE_EXEC:
      epsLoadPairs(run);
      resetLine(run);
      beginLine(run);
      appendPiece(run, "%PUSH;");
      if (!run.opt_print) {
        beginLine(run);
        appendPiece(run, "%NOPRINT;");
      }
      beginLine(run);
      appendPiece(run, "%OPTION LANGLVL(KUB2);");
      break;
    default:
      if (code >= 2 && code <= 11)
        break;
      if (run.opt_nonprod)
        epfeDiagnostic(run, "(STMT969): Unknown EPS_func instruction issued.");
      internalCondition(run, "(STMT969): Unknown EPS_func instruction issued.");
      throw Abandon{};
    }
    if (!run.eps || !run.fetch.entry)
      throw Abandon{};
    epsExchange(run, static_cast<uint16_t>(code));
    if (run.return_code >= 12)
      throw Abandon{};
    checkCurrent(run);
    switch (code) {
    case EPS_FUNC_INIT:
    case EPS_FUNC_TERM:
    case EPS_FUNC_FTERM:
    case EPS_FUNC_XLATE_QLH_KEYWORD:
      trace(run, std::string("EPFE (") + requestName(code) + "):");
      if (run.epit_left <= 0)
        traceEmpty(run);
      while (run.epit_left > 0 && run.return_code < 12) {
        traceTotal(run);
        const uint8_t opcode = run.epit[2];
        if (opcode != EPIT_INSTR_MSGID && opcode != EPIT_INSTR_MSGTXT)
          break;
        messageInstruction(run);
      }
      if (run.epit_left > 0 && run.return_code < 12 && run.opt_nonprod)
        epfeDiagnostic(run, "EPBE requested non-msg service #" +
                                rightAligned(run, run.epit[2], 14) + " in response to a " +
                                requestName(code) + " request.");
      return;
    case EPS_FUNC_XLATE_EXEC:
      beginLine(run);
      appendPiece(run, "do;");
      ++run.builder.level;
      epitDispatch(run);
      --run.builder.level;
      beginLine(run);
      appendPiece(run, "end /* do */;");
      beginLine(run);
      appendPiece(run, "%POP;");
      break;
    default:
      resetLine(run);
      epitDispatch(run);
      break;
    }
    if (run.epit_left > 0 && run.return_code < 12 && run.opt_nonprod)
      epfeDiagnostic(run, "EPBE-produced code has syntax error.");
    writePendingLine(run);
    run.builder.begun = false;
  } catch (const Abandon &) {
    if (code == EPS_FUNC_XLATE_EXEC)
      appendPiece(run, "%POP;");
    if (run.builder.begun)
      writePendingLine(run);
    run.builder.line.clear();
    run.builder.begun = false;
  }
}

} // namespace quil
