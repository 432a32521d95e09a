// ZAMKDSEL: a procedure's SELECT groups. Each condition of a WHEN list jumps to its unit when true;
// a clause that does not match jumps to the next one, and every unit jumps to the group's end.
// The jumps wait for their targets as fixup entries on the semantic stack above the group's
// marker; the groups' records are stacked in the procedure's SELECT table.
#include "macro_code.h"
#include "macro_procedure_parser.h"
#include "macro_procedure_values.h"
#include "macro_procedures.h"
#include "macro_run.h"
#include "macro_statement.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"

#include <cstring>

namespace pp::macro {
namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }
PROCEDURE_PARSER &prs() { return currentRun()->procedure_parser; }
STMT_COMPILER_STATE &stm() { return currentRun()->statement; }
uint8_t *procedure() { return procedureEntry(run().current_pass); }

// Fixup entries: the jump's code table and offset, the SELECT depth (32 bits), the jump's opcode.
enum : int16_t { FX_MARKER = 424, FX_PENDING = 425 };
enum : int32_t { FX_TABLE = 6, FX_OFFSET = 8, FX_DEPTH = 10, FX_OPCODE = 14, FX_SIZE = 15 };
// A clause's no-match jump is a jump item too, told apart from the jumps to the group's end.
enum : uint8_t { FX_NO_MATCH = 1 };
// The jumps of a group's units to its end wait in a chain through their own target fields, the
// last one's place in the group's marker (FX_TABLE and FX_OFFSET, FX_OPCODE set), so that a
// group of many clauses keeps no more entries on the stack than a group of one.
enum : uint8_t { FX_CHAINED = 1 };

// Record table: a 32-bit count, one for each open group, then records of a 32-bit depth, a
// 32-bit stack base and flags.
enum : int32_t { SR_COUNT_AT = 0, SR_FIRST = 4, SR_RECORD = 12, SR_TABLE_STEP = 256 };
enum : int32_t { RC_DEPTH = 0, RC_BASE = 4, RC_FLAGS = 8 };
enum : uint8_t {
  RF_MADE = 0x80,
  RF_WHEN = 0x40,
  RF_UNIT_DONE = 0x20,
  RF_OTHERWISE = 0x10,
  RF_ERROR = 0x04,
};

int16_t recordTable() { return load<int16_t>(procedure() + PT_SELECT_TABLE); }

uint8_t *record() {
  const int16_t t = recordTable();
  if (t == 0)
    return nullptr;
  const int32_t count = load<int32_t>(ZAMKUTR(t, SR_COUNT_AT));
  return count > 0 ? ZAMKUTR(t, SR_FIRST + (count - 1) * SR_RECORD) : nullptr;
}

bool inError() {
  const uint8_t *r = record();
  return r == nullptr || (r[RC_FLAGS] & RF_ERROR);
}

void markError();

void openRecord() {
  int16_t t = recordTable();
  if (t == 0) {
    int32_t size = SR_TABLE_STEP;
    t = ZAMKUALB(&size, 0, KIND_OTHER);
    store<int32_t>(ZAMKUTR(t, SR_COUNT_AT), 0);
    store<int16_t>(procedure() + PT_SELECT_TABLE, t);
  }
  const int32_t count = load<int32_t>(ZAMKUTR(t, SR_COUNT_AT));
  const int32_t at = SR_FIRST + count * SR_RECORD;
  if (at + SR_RECORD > tableEntry(t).size - BLOCK_HEADER) {
    int32_t more = SR_TABLE_STEP;
    ZAMKUEXT(t, &more);
  }
  uint8_t *r = ZAMKUTR(t, at);
  std::memset(r, 0, SR_RECORD);
  store<int32_t>(r + RC_DEPTH, prs().select_depth);
  store<int32_t>(r + RC_BASE, stm().stack_top);
  r[RC_FLAGS] = RF_MADE;
  store<int32_t>(ZAMKUTR(t, SR_COUNT_AT), count + 1);
}

void closeRecord() {
  const int16_t t = recordTable();
  if (t == 0)
    return;
  const int32_t count = load<int32_t>(ZAMKUTR(t, SR_COUNT_AT)) - 1;
  if (count <= 0) {
    ZAMKUFLB(t);
    store<int16_t>(procedure() + PT_SELECT_TABLE, 0);
    return;
  }
  store<int32_t>(ZAMKUTR(t, SR_COUNT_AT), count);
}

void pushFixup(int16_t kind, uint8_t opcode, int32_t length) {
  uint8_t *e = entryAt(pushEntry(kind, FX_SIZE));
  store<int16_t>(e + FX_TABLE, run().cursor.table);
  store<int16_t>(e + FX_OFFSET, static_cast<int16_t>(run().cursor.offset - length));
  store<int32_t>(e + FX_DEPTH, prs().select_depth);
  e[FX_OPCODE] = opcode;
}

int32_t below(int32_t at) {
  const int16_t down = load<int16_t>(entryAt(at) + SE_BELOW);
  return down > 0 ? at - down : -1;
}

// The marker of the group at DEPTH, -1 when there is none.
int32_t markerAt(int32_t depth) {
  for (int32_t at = topEntry(); at >= 0; at = below(at))
    if (entryKind(at) == FX_MARKER && load<int32_t>(entryAt(at) + FX_DEPTH) == depth)
      return at;
  return -1;
}

// The group's marker.
int32_t marker() { return markerAt(prs().select_depth); }

// Every pending jump of TAG (its opcode, or FX_NO_MATCH) above the group's marker reaches the
// current position.
void resolve(uint8_t tag) {
  const int32_t bottom = marker();
  if (bottom < 0)
    return;
  for (int32_t at = topEntry(); at > bottom;) {
    const int32_t next = below(at);
    uint8_t *e = entryAt(at);
    if (entryKind(at) == FX_PENDING && e[FX_OPCODE] == tag) {
      uint8_t *item = ZAMKUTR(load<int16_t>(e + FX_TABLE), load<int16_t>(e + FX_OFFSET));
      const int32_t field = item[0] == OP_GOTO ? int32_t{GO_TABLE} : int32_t{JC_TABLE};
      store<int16_t>(item + field, run().cursor.table);
      store<int16_t>(item + field + 2, static_cast<int16_t>(run().cursor.offset));
      removeEntries(at, at + FX_SIZE);
    }
    at = next;
  }
}

// Each jump of the group's end chain, from the last one made, given its target (TABLE, OFFSET);
// the chain is empty then.
void endChain(int32_t group, int16_t table, int16_t offset) {
  uint8_t *m = entryAt(group);
  if (m[FX_OPCODE] != FX_CHAINED)
    return;
  int16_t link_table = load<int16_t>(m + FX_TABLE), link_offset = load<int16_t>(m + FX_OFFSET);
  while (link_table != 0) {
    uint8_t *item = ZAMKUTR(link_table, link_offset);
    link_table = load<int16_t>(item + GO_TABLE);
    link_offset = load<int16_t>(item + GO_OFFSET);
    store<int16_t>(item + GO_TABLE, table);
    store<int16_t>(item + GO_OFFSET, offset);
  }
  m[FX_OPCODE] = 0;
}

// A group in error makes no more jumps; those it made are left as made, as its pending ones are.
void markError() {
  uint8_t *r = record();
  if (r == nullptr)
    return;
  r[RC_FLAGS] |= RF_ERROR;
  if (const int32_t group = markerAt(load<int32_t>(r + RC_DEPTH)); group >= 0)
    endChain(group, 0, 0);
}

void jumpItem() {
  uint8_t *item = beginItem(OP_GOTO, GO_SIZE);
  item[GO_FLAGS] = GO_RESOLVED;
  ZAMKUTXT(GO_SIZE);
  const int32_t group = marker();
  if (group < 0) {
    pushFixup(FX_PENDING, OP_GOTO, GO_SIZE);
    return;
  }
  uint8_t *m = entryAt(group);
  const int16_t table = run().cursor.table;
  const auto offset = static_cast<int16_t>(run().cursor.offset - GO_SIZE);
  uint8_t *made = ZAMKUTR(table, offset);
  if (m[FX_OPCODE] == FX_CHAINED) {
    store<int16_t>(made + GO_TABLE, load<int16_t>(m + FX_TABLE));
    store<int16_t>(made + GO_OFFSET, load<int16_t>(m + FX_OFFSET));
  }
  store<int16_t>(m + FX_TABLE, table);
  store<int16_t>(m + FX_OFFSET, offset);
  m[FX_OPCODE] = FX_CHAINED;
}

// Label prefixes on WHEN and OTHERWISE are dropped.
void dropClauseLabels() {
  PROCEDURE_PARSER &p = prs();
  if (!p.labels_pending)
    return;
  report(8740);
  int32_t end = p.label_start;
  while (end < stm().stack_top && entryKind(end) == SE_LABEL)
    end += load<int16_t>(entryAt(end) + SE_LENGTH);
  removeEntries(p.label_start, end);
  p.labels_pending = 0;
  stm().labels_end = stm().labels_first;
}

void endGroup() {
  PROCEDURE_PARSER &p = prs();
  // The closing END lowered the depth already.
  const int32_t depth = p.select_depth + 1;
  const int32_t saved = p.select_depth;
  p.select_depth = depth;
  const uint8_t *r = record();
  const int32_t base = r ? load<int32_t>(r + RC_BASE) : stm().stack_top;
  int32_t cut = marker();
  if (!inError()) {
    resolve(OP_GOTO);
    resolve(FX_NO_MATCH);
    if (cut >= 0)
      endChain(cut, run().cursor.table, static_cast<int16_t>(run().cursor.offset));
  }
  if (cut < 0 || inError())
    cut = base;
  // The group's labels go with it.
  for (int32_t at = cut >= 0 ? below(cut) : -1; at >= 0; at = below(at)) {
    const uint8_t *e = entryAt(at);
    if (entryKind(at) != SE_LABEL || !(e[SL_FLAGS] & SL_SELECT) ||
        load<int32_t>(e + SL_DEPTH) != depth)
      break;
    cut = at;
  }
  p.select_depth = saved;
  while (topEntry() >= cut && topEntry() >= 0)
    popEntry();
  closeRecord();
  p.statement_base = stm().stack_top;
}

} // namespace
} // namespace pp::macro

using namespace pp::macro;

extern "C" void ZAMKDSEL(int16_t action) {
  PROCEDURE_PARSER &p = prs();
  STMT_COMPILER_STATE &s = stm();
  switch (action) {
  case 424:
    p.statement_base = s.stack_top;
    ++p.select_depth;
    openRecord();
    if (p.labels_pending) {
      ZAMKDLBL(424);
      p.labels_pending = 0;
    }
    pushFixup(FX_MARKER, 0, 0);
    break;
  case 405:
    p.head_repaired = 0;
    p.statement_base = s.stack_top;
    break;
  case 406:
    p.head_repaired = 0;
    if (p.statement_in_error)
      markError();
    else
      ZAMKDREL(406);
    p.statement_base = s.stack_top;
    break;
  case 425:
    dropClauseLabels();
    if (const uint8_t *r = record(); r && (r[RC_FLAGS] & RF_OTHERWISE)) {
      report(9055);
      markError();
    }
    if (uint8_t *r = record(); r && !(r[RC_FLAGS] & RF_WHEN)) {
      r[RC_FLAGS] |= RF_WHEN;
    } else if (r) {
      r[RC_FLAGS] &= static_cast<uint8_t>(~RF_UNIT_DONE);
      if (!inError())
        resolve(FX_NO_MATCH);
    }
    break;
  case 411:
  case 412:
  case 417:
  case 418: {
    if (inError()) {
      releaseOperand(popCompiledValue());
      break;
    }
    CompiledValue c = popCompiledValue();
    if ((c.kind & VD_CHARACTER) && !compiledFixed(c))
      report(8726);
    releaseOperand(c);
    uint8_t *item = beginItem(OP_JUMP_TRUE, JC_SIZE);
    putOperand(item, JC_CONDITION, c);
    ZAMKUTXT(JC_SIZE);
    pushFixup(FX_PENDING, OP_JUMP_TRUE, JC_SIZE);
    break;
  }
  case 410:
  case 416:
    p.head_repaired = 0;
    p.statement_in_error = 0;
    if (!inError()) {
      uint8_t *item = beginItem(OP_GOTO, GO_SIZE);
      item[GO_FLAGS] = GO_RESOLVED;
      ZAMKUTXT(GO_SIZE);
      resolve(OP_JUMP_TRUE);
      pushFixup(FX_PENDING, FX_NO_MATCH, GO_SIZE);
    }
    p.statement_base = s.stack_top;
    break;
  case 409:
  case 415:
  case 423:
    if (uint8_t *r = record())
      r[RC_FLAGS] |= RF_UNIT_DONE;
    if (action != 423 && !inError())
      jumpItem();
    p.statement_base = s.stack_top;
    break;
  case 426:
    dropClauseLabels();
    if (uint8_t *r = record()) {
      if (!(r[RC_FLAGS] & RF_WHEN)) {
        report(9051, "WHEN", 4);
        markError();
      }
      r[RC_FLAGS] |= RF_OTHERWISE;
    }
    if (!inError())
      resolve(FX_NO_MATCH);
    p.statement_base = s.stack_top;
    break;
  case 422:
    endGroup();
    break;
  case 57:
  case 63:
  case 64:
  case 66:
  case 67:
    // The group ends here in error (its missing END is supplied for the procedure's %END).
    markError();
    endGroup();
    break;
  case 58:
    markError();
    if (const uint8_t *r = record())
      p.cut_to = load<int32_t>(r + RC_BASE);
    p.head_repaired = 0;
    break;
  case 60:
    markError();
    p.head_repaired = 0;
    p.statement_in_error = 0;
    p.statement_base = s.stack_top;
    p.cut_to = p.statement_base;
    break;
  case 62:
    markError();
    p.cut_to = p.labels_pending ? p.label_start : p.statement_base;
    break;
  default:
    markError();
    break;
  }
}
