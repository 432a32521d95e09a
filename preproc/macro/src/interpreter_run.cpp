// ZAMKINT: one macro invocation: the invocation step, the loop over the procedure's items, the
// close of the activation and the return to the invoker.
#include "macro_activation.h"
#include "macro_code.h"
#include "macro_interpreter.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include <algorithm>

using namespace pp::macro;

namespace {

// Runs one macro invocation from entry to return. ZAMKINT saves the invoker's cursor, name and
// flags, lets ZAMKINV set up the activation, then steps through the procedure's items until one
// stops the run or the code ends. closeActivation settles trace, return code and procedure state;
// restoreInvoker then hands the messages over, frees the ending activation and makes its invoker
// current. Runs can nest: a suspended invoker keeps its place in its own activation record, while
// an outermost run keeps the cursor in a local copy.
MACRO_RUN_STATE &run() { return *currentRun(); }
// The address is looked up on each call; code below asks for it again after calls such as ZAMKUDVT
// instead of holding it across them.
uint8_t *record() { return ZAMKUTR(run().activation, 0); }
uint8_t &state1(int32_t procedure) { return procedureEntry(procedure)[PT_STATE1]; }

void traceAction(char letter) { ZAMKMTRC(letter); }

void reportWithName(int32_t number) {
  MACRO_RUN_STATE &r = run();
  report(number, r.current_name, std::min(r.current_name_length, 100));
}

// The first items' actions once the keyword arguments are bound.
void entryActions() {
  MACRO_RUN_STATE &r = run();
  INTERPRETER_STATE &in = r.interpreter;
  uint8_t *rec = record();
  store<int32_t>(rec + AR_JUMPS, 0);
  in.answer_continues = 0;
  if (rec[AR_FLAGS1] & AR_TRACED) {
    // Propagation lets nested invocations without trace flags of their own be traced too. The
    // entry letters I, B and O pair with T, E and N in closeActivation.
    in.trace_propagation = 1;
    rec[AR_FLAGS1] |= AR_BEGIN_END;
    traceAction('I');
  } else if (rec[AR_FLAGS1] & AR_BEGIN_END) {
    traceAction('B');
  } else if (in.trace_propagation) {
    traceAction('O');
  }
  if (record()[AR_FLAGS1] & AR_VARIABLE_TRACE)
    ZAMKUDVT();
}

// A jump item past the jump limit ends the invocation.
bool jumpAllowed() {
  // A conditional jump counts even when it is not taken, because the count comes before the test
  // of its condition.
  uint8_t *rec = record();
  const int32_t jumps = load<int32_t>(rec + AR_JUMPS);
  if (jumps >= JUMP_LIMIT) {
    reportWithName(9001);
    return false;
  }
  store<int32_t>(rec + AR_JUMPS, jumps + 1);
  return true;
}

void step() {
  MACRO_RUN_STATE &r = run();
  INTERPRETER_STATE &in = r.interpreter;
  const uint8_t opcode = r.cursor.address[MI_OPCODE];
  switch (opcode) {
  case OP_PROCEDURE:
    ZAMKIMAC();
    entryActions();
    break;
  case OP_GOTO:
  case OP_JUMP_FALSE:
  case OP_JUMP_TRUE:
    if (!jumpAllowed()) {
      in.stop = 1;
      break;
    }
    // The jump routine reports through in.jumped, which the loop in ZAMKINT passes on after this
    // step.
    ZAMKIGO(&in.jumped);
    break;
  case OP_RETURN:
    ZAMKIRET();
    in.stop = 1;
    break;
  case OP_END:
    in.stop = 1;
    break;
  case OP_NOSCAN:
  case OP_SCAN:
  case OP_RESCAN:
    ZAMKISCN();
    break;
  case OP_ANSWER:
  case OP_BLOCKANSWER:
    // The record's ANSWER-count field holds the statement compiler's work-table chain.
    ZAMKIANS();
    break;
  case OP_ASSIGN:
    ZAMKIASG();
    break;
  case OP_NOTE:
    runNoteItem();
    break;
  case OP_LINE_MARKER:
    if (record()[AR_FLAGS1] & AR_TRACED)
      traceAction('L');
    break;
  // The AND and OR items run even while skip is set, unlike the comparisons and the expression
  // items below.
  case OP_OR_SKIP:
  case OP_AND_SKIP:
  case OP_OR:
  case OP_AND:
    ZAMKIREL();
    break;
  case OP_EQ:
  case OP_LT:
  case OP_GT:
  case OP_NE:
  case OP_LE:
  case OP_GE:
  case OP_NOT:
    if (!in.skip)
      ZAMKIREL();
    break;
  case OP_MACLIST:
  case OP_PARAMETER:
  case OP_PARAMETER_INIT:
    if (!in.skip)
      ZAMKIKEY();
    break;
  default:
    if (!in.skip)
      ZAMKIEXP();
    break;
  }
}

void placeCursor(int16_t table, int32_t offset) {
  MACRO_RUN_STATE &r = run();
  r.cursor.table = table;
  r.cursor.offset = offset;
  r.cursor.address = table ? ZAMKUTR(table, offset) : nullptr;
  // The flag keeps the cursor from being registered twice, however often it is moved.
  if (!r.cursor_on_chain) {
    ZAMKUREG(&r.cursor);
    r.cursor_on_chain = 1;
  }
}

void releaseCursor() {
  MACRO_RUN_STATE &r = run();
  if (r.cursor_on_chain) {
    ZAMKUUNR(&r.cursor);
    r.cursor_on_chain = 0;
  }
}

// The ending activation's messages join its invoker's, which the report reads at the end.
void handOverMessages(int16_t ending, int16_t invoker) {
  uint8_t *rec = ZAMKUTR(ending, 0);
  const int16_t chain = load<int16_t>(rec + AR_MESSAGES);
  // With no invoker the messages stay with the ending record.
  if (chain == 0 || invoker == 0)
    return;
  // The chain is unhooked from the ending record first, so that it belongs to one activation when
  // that record is freed.
  store<int16_t>(rec + AR_MESSAGES, 0);
  forgetMessageTail(ending);
  uint8_t *to = ZAMKUTR(invoker, 0);
  int16_t head = load<int16_t>(to + AR_MESSAGES);
  if (head == 0) {
    head = chain;
    store<int16_t>(to + AR_MESSAGES, chain);
  } else {
    // Joining after the invoker's last message keeps its own earlier ones in front.
    store<int16_t>(ZAMKUTR(messageChainLast(invoker, head), 0), chain);
  }
  rememberMessageTail(invoker, head, messageChainLast(invoker, chain));
}

// Frees a chain of tables linked through their first 16-bit word.
void freeChain(int16_t table) {
  while (table != 0) {
    // The link lies inside the table, so it is read before the table is freed.
    const int16_t next = load<int16_t>(ZAMKUTR(table, 0));
    ZAMKUFLB(table);
    table = next;
  }
}

void closeActivation(bool executed) {
  MACRO_RUN_STATE &r = run();
  INTERPRETER_STATE &in = r.interpreter;
  uint8_t *rec = record();
  if (executed) {
    if (rec[AR_FLAGS1] & AR_VARIABLE_TRACE) {
      // The flag is cleared before the call, so ZAMKUDVT runs with it off here and with it on at
      // entry.
      rec[AR_FLAGS1] &= static_cast<uint8_t>(~AR_VARIABLE_TRACE);
      ZAMKUDVT();
      rec = record();
    }
    if (rec[AR_FLAGS1] & AR_TRACED)
      traceAction('T');
    else if (rec[AR_FLAGS1] & AR_BEGIN_END)
      traceAction('E');
    else if (in.trace_propagation)
      traceAction('N');
  }
  rec = record();
  const int32_t code = load<int32_t>(rec + AR_RETURN_CODE);
  r.highest_return_code = std::max(r.highest_return_code, code);
  // Procedure 1 has its return code counted, but its state flags are left alone.
  const int32_t number = load<int16_t>(rec + AR_PROCEDURE);
  if (number == 1)
    return;
  uint8_t *p = procedureEntry(number);
  if (p[PT_STATE1] & PS1_INVOKED) {
    // With a re-entry count of 2 this close leaves 1 and the invoked flag on; the flag goes off at
    // the close that finds the count at zero.
    const int16_t again = load<int16_t>(p + PT_REENTRY_COUNT);
    if (again > 0)
      store<int16_t>(p + PT_REENTRY_COUNT, static_cast<int16_t>(again - 1));
    else
      p[PT_STATE1] &= static_cast<uint8_t>(~PS1_INVOKED);
  }
  p[PT_STATE1] &= static_cast<uint8_t>(~PS1_RUNNING);
  // The do-not-run mark that ZAMKINT sets for too deep a re-entry is cleared here, so it ends with
  // the activation.
  if ((p[PT_STATE1] & PS1_DO_NOT_RUN) || code != 0)
    p[PT_STATE1] &= static_cast<uint8_t>(~(PS1_RUNNING | int{PS1_DO_NOT_RUN}));
}

// Back to the activation that was current when the run began; the ending one is freed with its
// storage.
void restoreInvoker(int16_t kept) {
  MACRO_RUN_STATE &r = run();
  if (r.activation != kept) {
    const int16_t ending = r.activation;
    uint8_t *rec = record();
    const int16_t invoker =
        load<int16_t>(rec + AR_INVOKER) ? load<int16_t>(rec + AR_INVOKER) : kept;
    // The messages must move before the ending record is freed below.
    handOverMessages(ending, invoker);
    ZAMKUMSF();
    rec = record();
    const int16_t automatic = load<int16_t>(rec + AR_AUTOMATIC);
    // Procedure 1's automatic storage outlives its activation.
    if (automatic != 0 && load<int16_t>(rec + AR_PROCEDURE) != 1)
      ZAMKUFLB(automatic);
    freeChain(load<int16_t>(rec + AR_STRING_FIRST));
    // auto_first still heads the ending activation's pool here; the invoker's pool is loaded from
    // its record further down.
    freeChain(r.auto_first);
    ZAMKUFLB(ending);
    r.activation = invoker;
    rec = record();
    r.auto_first = load<int16_t>(rec + AR_POOL_FIRST);
    r.auto_current = load<int16_t>(rec + AR_POOL_CURRENT);
    r.growth_flag = rec[AR_GROWTH_FLAG];
  }
  uint8_t *rec = record();
  r.current_pass = load<int16_t>(rec + AR_PROCEDURE);
  r.activation_storage = load<int16_t>(rec + AR_AUTOMATIC);
  if (rec[AR_FLAGS1] & AR_SUSPENDED) {
    state1(r.current_pass) |= PS1_INVOKED;
    state1(r.current_pass) |= PS1_RUNNING;
    // Only the table and offset were saved, so the cursor's address is worked out anew.
    placeCursor(load<int16_t>(rec + AR_SUSPENDED_TABLE), load<int16_t>(rec + AR_SUSPENDED_OFFSET));
  }
}

} // namespace

extern "C" void ZAMKINT() {
  MACRO_RUN_STATE &r = run();
  INTERPRETER_STATE &in = r.interpreter;
  // What the exit puts back.
  const int16_t kept_activation = r.activation;
  const uint8_t kept_scan = in.invocation_scan;
  const uint8_t kept_busy = in.busy;
  char kept_name[100];
  const int32_t kept_length = r.current_name_length;
  std::memcpy(kept_name, r.current_name, sizeof kept_name);
  const TABLE_ANCHOR kept_cursor = r.cursor;
  const bool kept_on_chain = r.cursor_on_chain;
  in.busy = 1;

  // Each run adds 3 and takes it back at the exit. Starting from zero, 1000 open runs reach 3000
  // and the next one is reported.
  r.nesting_level += 3;
  if (r.nesting_level > 3000)
    report(9315);

  const bool nested = kept_activation != 0 && (record()[AR_FLAGS1] & AR_SUSPENDED);
  // The cursor leaves the anchor chain before the new run reuses it; a nested run writes its old
  // place to the invoker's record.
  releaseCursor();
  if (nested) {
    uint8_t *rec = record();
    store<int16_t>(rec + AR_SUSPENDED_TABLE, kept_cursor.table);
    store<int16_t>(rec + AR_SUSPENDED_OFFSET, static_cast<int16_t>(kept_cursor.offset));
    state1(r.current_pass) &= static_cast<uint8_t>(~PS1_RUNNING);
  } else {
    in.trace_propagation = 0;
  }

  bool executed = false;
  // Procedure 1 is entered whatever its do-not-run mark says.
  if (r.current_pass == 1 || !(state1(r.current_pass) & PS1_DO_NOT_RUN)) {
    // Cleared before the call so that the flag speaks for this invocation alone, and after it so
    // that an outer run does not find it set.
    in.failed = 0;
    ZAMKINV();
    executed = !in.failed;
    in.failed = 0;
  }

  if (executed) {
    uint8_t *p = procedureEntry(r.current_pass);
    // With a limit of 5, a re-entry count of 6 sets the mark, and the loop below then ends before
    // its first item.
    if (load<int16_t>(p + PT_REENTRY_COUNT) > r.driver.procedure_limit) {
      p[PT_STATE1] |= PS1_DO_NOT_RUN;
      report(9009);
    }
    state1(r.current_pass) |= PS1_RUNNING;
    uint8_t *rec = record();
    if (nested)
      rec[AR_FLAGS1] |= AR_NESTED;
    store<int16_t>(rec + AR_LAST_RETURN_CODE, -1);
    in.stop = 0;
    in.jumped = 0;
    in.skip = 0;
    in.skip_depth = 0;
    placeCursor(load<int16_t>(procedureEntry(r.current_pass) + PT_FIRST_CODE_TABLE), TT_ITEMS);
    while (!in.stop && r.cursor.table != 0) {
      if (state1(r.current_pass) & PS1_DO_NOT_RUN)
        break;
      step();
      if (in.stop)
        break;
      // The jump flag goes along as 0x80 and is cleared at once, so it tells of a single item. An
      // item that stops the run does not get here.
      ZAMKTXTO(in.jumped ? 0x80 : 0);
      in.jumped = 0;
    }
    // In this mode a procedure marked fixed must not hand back a string, so such a result is freed
    // and becomes the number 0.
    if (r.language_mode == 0 && (state1(r.current_pass) & PS1_FIXED) && r.result &&
        !r.result->fixed) {
      if (r.result->table)
        ZAMKUFLB(r.result->table);
      *r.result = INVOCATION_RESULT{0, 0, 0, 1};
    }
    closeActivation(true);
    releaseCursor();
  } else if (r.activation != kept_activation) {
    // A failed invocation: its activation goes without running anything.
    std::memcpy(r.current_name, kept_name, sizeof kept_name);
    r.current_name_length = kept_length;
    closeActivation(false);
  }
  // Read now because restoreInvoker frees the record; it is stored in the invoker's record as the
  // last return code at the end.
  const int32_t ended_code =
      r.activation != kept_activation ? load<int32_t>(record() + AR_RETURN_CODE) : 0;
  const bool created = r.activation != kept_activation;
  restoreInvoker(kept_activation);
  if (!nested) {
    releaseCursor();
    r.cursor = kept_cursor;
    // The saved links date from before the cursor left the chain, so they are dropped and ZAMKUREG
    // links it afresh.
    r.cursor.previous = r.cursor.next = nullptr;
    if (kept_on_chain) {
      r.cursor.address = r.cursor.table ? ZAMKUTR(r.cursor.table, r.cursor.offset) : nullptr;
      ZAMKUREG(&r.cursor);
      r.cursor_on_chain = 1;
    }
  }

  in.stop = 0;
  in.invocation_scan = kept_scan;
  // An empty saved name is not put back, so the name set during the run stays current.
  if (kept_length > 0) {
    std::memcpy(r.current_name, kept_name, sizeof kept_name);
    r.current_name_length = kept_length;
  }
  if (r.driver.suppressed_procedure && r.current_pass == 1) {
    r.driver.suppressed_procedure = 0;
    r.driver.suppressed_open = 1;
  }
  in.busy = kept_busy;
  r.nesting_level -= 3;
  if (created && r.activation != 0)
    store<int16_t>(record() + AR_LAST_RETURN_CODE, static_cast<int16_t>(ended_code));
}
