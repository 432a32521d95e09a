// ZAMKDDO, ZAMKDLVE and ZAMKDITR: a procedure's DO groups laid out as straight-line code held
// together by jumps. Positions that later code must reach or patch are location entries on the
// semantic stack, so that nested groups nest on the stack; LEAVE jumps wait in the procedure's
// LEAVE table for the END of the group they leave.
#include "macro_code.h"
#include "macro_procedure_parser.h"
#include "macro_procedure_values.h"
#include "macro_procedures.h"
#include "macro_run.h"
#include "macro_statement.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pp::macro {
namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }
PROCEDURE_PARSER &prs() { return currentRun()->procedure_parser; }
STMT_COMPILER_STATE &stm() { return currentRun()->statement; }
uint8_t *procedure() { return procedureEntry(run().current_pass); }

// Location entries: code table, offset, DO depth (32 bits) at the push.
enum : int16_t { LE_DO = 374, LE_LOOP = 351 };
enum : int32_t { LE_TABLE = 6, LE_OFFSET = 8, LE_DEPTH = 10, LE_SIZE = 14 };

int32_t depthOf(const uint8_t *entry) { return load<int32_t>(entry + LE_DEPTH); }
int32_t labelDepth(const uint8_t *entry) { return load<int32_t>(entry + SL_DEPTH); }

struct Position {
  int16_t table = 0;
  int16_t offset = 0;
  bool none() const { return table == 0; }
};

Position here() { return {run().cursor.table, static_cast<int16_t>(run().cursor.offset)}; }

Position lastItem() {
  Position p = here();
  p.offset = static_cast<int16_t>(p.offset - prs().last_item_length);
  return p;
}

void commit(int32_t length) {
  ZAMKUTXT(length);
  prs().last_item_length = length;
}

// The entries above and including the N-th from the top, taken off (top last in the list).
std::vector<std::vector<uint8_t>> takeTop(int n) {
  std::vector<std::vector<uint8_t>> out;
  for (int k = 0; k < n && topEntry() >= 0; ++k) {
    const uint8_t *e = entryAt(topEntry());
    const int16_t length = load<int16_t>(e + SE_LENGTH);
    out.insert(out.begin(), std::vector<uint8_t>(e, e + length));
    popEntry();
  }
  return out;
}

void putBack(const std::vector<std::vector<uint8_t>> &entries) {
  for (const auto &bytes : entries) {
    const int32_t at =
        pushEntry(load<int16_t>(bytes.data() + SE_KIND), static_cast<int32_t>(bytes.size()));
    std::memcpy(entryAt(at) + SE_HEADER, bytes.data() + SE_HEADER, bytes.size() - SE_HEADER);
  }
}

void pushLocation(int16_t kind, Position p) {
  uint8_t *e = entryAt(pushEntry(kind, LE_SIZE));
  store<int16_t>(e + LE_TABLE, p.table);
  store<int16_t>(e + LE_OFFSET, p.offset);
  store<int32_t>(e + LE_DEPTH, prs().do_depth);
}

Position positionOf(const std::vector<uint8_t> &entry) {
  return {load<int16_t>(entry.data() + LE_TABLE), load<int16_t>(entry.data() + LE_OFFSET)};
}

// A loop entry below the top N entries.
void mark(Position p, int below = 0) {
  const auto above = takeTop(below);
  pushLocation(LE_LOOP, p);
  putBack(above);
}

// Takes the N-th entry from the top off the stack, the others staying.
std::vector<uint8_t> takeNth(int n) {
  auto above = takeTop(n);
  if (above.empty())
    return {};
  std::vector<uint8_t> entry = above.front();
  above.erase(above.begin());
  putBack(above);
  return entry;
}

void patchItem(Position item, Position target) {
  if (item.none())
    return;
  uint8_t *at = ZAMKUTR(item.table, item.offset);
  const int32_t field = at[0] == OP_GOTO ? int32_t{GO_TABLE} : int32_t{JC_TABLE};
  store<int16_t>(at + field, target.table);
  store<int16_t>(at + field + 2, target.offset);
}

// The N-th entry from the top points at a jump: it now reaches the current position.
void patch(int n) {
  const std::vector<uint8_t> entry = takeNth(n);
  if (!entry.empty())
    patchItem(positionOf(entry), here());
}

void jump(Position target) {
  uint8_t *item = beginItem(OP_GOTO, GO_SIZE);
  item[GO_FLAGS] = GO_RESOLVED;
  store<int16_t>(item + GO_TABLE, target.table);
  store<int16_t>(item + GO_OFFSET, target.offset);
  commit(GO_SIZE);
}

// The condition on top, converted to FIXED when it is CHARACTER.
CompiledValue condition() {
  CompiledValue c = popCompiledValue();
  if ((c.kind & VD_CHARACTER) && !compiledFixed(c))
    report(8726);
  releaseOperand(c);
  return c;
}

void test(Position target) {
  const CompiledValue c = condition();
  uint8_t *item = beginItem(OP_JUMP_FALSE, JC_SIZE);
  putOperand(item, JC_CONDITION, c);
  store<int16_t>(item + JC_TABLE, target.table);
  store<int16_t>(item + JC_OFFSET, target.offset);
  commit(JC_SIZE);
}

// Test to the loop entry N below the top (after the condition), which goes.
void testTo(int n) {
  const CompiledValue c = popCompiledValue();
  pushValueEntry(c.kind, c.word);
  auto above = takeTop(n + 1);
  const std::vector<uint8_t> target = above.front();
  above.erase(above.begin());
  putBack(above);
  test(positionOf(target));
}

bool flag(uint8_t f) { return prs().do_flags & f; }
void set(uint8_t f) { prs().do_flags |= f; }

void loopHead() {
  set(DO_BY);
  jump({});
  mark(lastItem());
  mark(here());
  ZAMKLEXP(-2);
}

void toByLoop() {
  loopHead();
  set(DO_TO);
  patch(2);
  ZAMKLEXP(-1);
  test({});
  mark(lastItem(), 1);
  ZAMKLEXP(-3);
}

void untilEnd(int below) {
  if (flag(DO_ITERATIVE)) {
    testTo(below);
    jump({});
    mark(lastItem(), 1);
    patch(3);
  } else {
    releaseOperand(popCompiledValue());
    patch(1);
  }
}

void endStatement() {
  PROCEDURE_PARSER &p = prs();
  p.do_flags = 0;
  p.in_do_head = 0;
  stm().expression_list = 0;
  p.statement_base = stm().stack_top;
}

// The topmost DO entry of the current depth, -1 when there is none.
int32_t doEntry() {
  for (int32_t at = topEntry(); at >= 0;) {
    if (entryKind(at) == LE_DO && depthOf(entryAt(at)) == prs().do_depth)
      return at;
    const int16_t down = load<int16_t>(entryAt(at) + SE_BELOW);
    if (down <= 0)
      break;
    at -= down;
  }
  return -1;
}

// The entries above offset AT, counted.
int entriesAbove(int32_t at) {
  int n = 0;
  for (int32_t e = topEntry(); e > at;) {
    ++n;
    const int16_t down = load<int16_t>(entryAt(e) + SE_BELOW);
    if (down <= 0)
      break;
    e -= down;
  }
  return n;
}

void cutTo(int32_t at) {
  while (topEntry() >= at && topEntry() >= 0)
    popEntry();
}

// LEAVE table entries: a jump's position and the depth (32 bits) it leaves.
enum : int32_t { LV_DEPTH = 4, LV_ENTRY = 8 };

void addLeave(Position jump_item, int32_t depth) {
  uint8_t entry[LV_ENTRY];
  store<int16_t>(entry, jump_item.table);
  store<int16_t>(entry + 2, jump_item.offset);
  store<int32_t>(entry + LV_DEPTH, depth);
  appendListEntry(PT_LEAVE_TABLE, entry, LV_ENTRY);
}

// The LEAVEs of groups at least DEPTH deep reach the current position.
void resolveLeaves(int32_t depth) {
  int16_t t = load<int16_t>(procedure() + PT_LEAVE_TABLE);
  if (t == 0)
    return;
  const int16_t end = load<int16_t>(ZAMKUTR(t, LIST_END));
  for (int32_t at = end - LV_ENTRY; at >= LIST_FIRST_ENTRY && t != 0; at -= LV_ENTRY) {
    const uint8_t *e = ZAMKUTR(t, at);
    if (load<int32_t>(e + LV_DEPTH) < depth)
      continue;
    patchItem({load<int16_t>(e), load<int16_t>(e + 2)}, here());
    removeListEntry(PT_LEAVE_TABLE, at, LV_ENTRY);
    t = load<int16_t>(procedure() + PT_LEAVE_TABLE);
  }
}

// The depth of the DO group a LEAVE or ITERATE names (the name entry on top, taken off), the
// current depth when it names none of the enclosing groups (8747).
int32_t namedDepth(bool named) {
  PROCEDURE_PARSER &p = prs();
  if (!named)
    return p.do_depth;
  if (entryKind(topEntry()) != SE_NAME)
    return p.do_depth;
  const std::string name = entryName(topEntry());
  popEntry();
  for (int32_t at = topEntry(); at >= 0;) {
    const uint8_t *e = entryAt(at);
    if (entryKind(at) == SE_LABEL && (e[SL_FLAGS] & SL_DO) && labelDepth(e) <= p.do_depth) {
      const std::string label(
          reinterpret_cast<const char *>(e + SL_NAME),
          static_cast<size_t>(std::clamp<int16_t>(load<int16_t>(e + SL_NAME_LENGTH), 0, 100)));
      if (label == name)
        return labelDepth(e);
    }
    const int16_t down = load<int16_t>(e + SE_BELOW);
    if (down <= 0)
      break;
    at -= down;
  }
  report(8747, name.data(), static_cast<int32_t>(name.size()));
  return p.do_depth;
}

// The continuation point of the group DEPTH deep: its topmost loop entry, found before its DO
// entry.
bool continuation(int32_t depth, Position &target) {
  for (int32_t at = topEntry(); at >= 0;) {
    const uint8_t *e = entryAt(at);
    const int16_t kind = entryKind(at);
    if (kind == LE_LOOP && depthOf(e) == depth) {
      target = {load<int16_t>(e + LE_TABLE), load<int16_t>(e + LE_OFFSET)};
      // Only an iterative group still has its DO entry below its loop entries.
      for (int32_t d = at; d >= 0;) {
        if (entryKind(d) == LE_DO) {
          return depthOf(entryAt(d)) == depth;
        }
        const int16_t down = load<int16_t>(entryAt(d) + SE_BELOW);
        if (down <= 0)
          break;
        d -= down;
      }
      return false;
    }
    if (kind == LE_DO && depthOf(e) <= depth)
      return false;
    const int16_t down = load<int16_t>(e + SE_BELOW);
    if (down <= 0)
      break;
    at -= down;
  }
  return false;
}

// The end of a DO group, its depth already lowered.
void endGroup(int16_t action) {
  PROCEDURE_PARSER &p = prs();
  const int depth = p.do_depth + 1;
  std::vector<int32_t> loops; // offsets, top first
  int32_t do_label = -1;
  for (int32_t at = topEntry(); at >= 0;) {
    const uint8_t *e = entryAt(at);
    const int16_t kind = entryKind(at);
    const int16_t down = load<int16_t>(e + SE_BELOW);
    if (kind == LE_DO && depthOf(e) == depth) {
      const auto above = takeTop(entriesAbove(at));
      popEntry();
      putBack(above);
      for (int32_t &l : loops)
        l -= LE_SIZE;
    } else if (kind == LE_LOOP && depthOf(e) == depth) {
      loops.push_back(at);
    } else if (kind == SE_LABEL && (e[SL_FLAGS] & SL_DO) && labelDepth(e) == depth) {
      do_label = at;
    } else {
      break;
    }
    if (down <= 0)
      break;
    at -= down;
  }
  if (!loops.empty()) {
    const int32_t first = loops.back();
    // The continuation point is the topmost loop entry; the others are exits.
    const int n = entriesAbove(loops.front()) + 1;
    const std::vector<uint8_t> top = takeNth(n);
    const Position continue_at = positionOf(top);
    if (!continue_at.none())
      jump(continue_at);
    while (topEntry() >= first && topEntry() >= 0) {
      if (entryKind(topEntry()) == LE_LOOP) {
        const uint8_t *e = entryAt(topEntry());
        patchItem({load<int16_t>(e + LE_TABLE), load<int16_t>(e + LE_OFFSET)}, here());
      }
      popEntry();
    }
    p.statement_base = stm().stack_top;
  }
  if (load<int16_t>(procedure() + PT_LEAVE_TABLE) != 0)
    ZAMKDLVE(action);
  if (do_label >= 0)
    p.cut_to = do_label;
}

} // namespace
} // namespace pp::macro

using namespace pp::macro;

extern "C" {

void ZAMKDDO(int16_t action) {
  PROCEDURE_PARSER &p = prs();
  STMT_COMPILER_STATE &s = stm();
  if (p.do_flags & DO_HEADER_ERROR && action != 374 && action != 350 && action != 351 &&
      action != 348 && action != 349 && action != 43)
    return;
  switch (action) {
  case 374:
    p.statement_base = s.stack_top;
    ++p.do_depth;
    p.in_do_head = 1;
    p.do_flags = DO_ITERATIVE;
    s.expression_list = 1;
    if (p.labels_pending) {
      ZAMKDLBL(374);
      p.labels_pending = 0;
    }
    pushLocation(LE_DO, here());
    // The head's own cuts (the control assignment's) keep the DO entry.
    p.statement_base = s.stack_top;
    break;
  case 361:
    p.do_flags &= static_cast<uint8_t>(~DO_ITERATIVE);
    ZAMKLEXP(-3);
    break;
  case 43:
  case 350: {
    if (action == 43)
      p.do_flags |= DO_HEADER_ERROR;
    const int32_t entry = doEntry();
    if ((p.do_flags & DO_HEADER_ERROR) || p.statement_in_error) {
      if (entry >= 0)
        cutTo(entry);
    } else if (!(p.do_flags & DO_ITERATIVE) && entry >= 0) {
      const auto above = takeTop(entriesAbove(entry));
      popEntry();
      putBack(above);
    }
    endStatement();
    break;
  }
  case 351:
    if (const int32_t entry = doEntry(); entry >= 0)
      cutTo(entry);
    endStatement();
    break;
  case 491:
    set(DO_TO);
    s.expression_list = 0;
    break;
  case 492:
    set(DO_BY);
    s.expression_list = 0;
    break;
  case 488:
    set(DO_REPEAT);
    s.expression_list = 0;
    jump({});
    mark(lastItem());
    mark(here());
    break;
  case 359:
    ZAMKLEXP(359);
    patch(2);
    ZAMKLEXP(-3);
    break;
  case 386:
  case 387:
    ZAMKLEXP(action);
    break;
  case 362:
    pushValueEntry(0x82, 1);
    ZAMKLEXP(387);
    toByLoop();
    break;
  case 358:
  case 360:
    toByLoop();
    break;
  case 363:
    loopHead();
    patch(2);
    ZAMKLEXP(-3);
    break;
  case 489:
    s.expression_list = 0;
    set(DO_WHILE);
    if (flag(DO_UNTIL)) {
      untilEnd(3);
    } else if (!flag(DO_TO | DO_BY | DO_REPEAT)) {
      mark(flag(DO_ITERATIVE) ? here() : Position{});
    }
    break;
  case 382:
  case 385:
    test({});
    mark(lastItem(), 1);
    break;
  case 490:
    s.expression_list = 0;
    if (!flag(DO_ITERATIVE))
      report(8321);
    set(DO_UNTIL);
    if (flag(DO_WHILE)) {
      test({});
      mark(lastItem());
    } else if (flag(DO_ITERATIVE) && !flag(DO_TO | DO_BY | DO_REPEAT)) {
      mark(here());
    }
    jump({});
    mark(lastItem());
    if (flag(DO_ITERATIVE))
      mark(here());
    break;
  case 383:
  case 384:
    untilEnd(action == 383 ? 3 : 4);
    break;
  case 494:
    mark(here());
    break;
  case 348:
  case 349:
    endGroup(action);
    break;
  default:
    break;
  }
}

void ZAMKDLVE(int16_t action) {
  PROCEDURE_PARSER &p = prs();
  if (action == 348 || action == 349) {
    resolveLeaves(p.do_depth + 1);
    return;
  }
  if (p.do_depth == 0) {
    if (action == 396 && entryKind(topEntry()) == SE_NAME)
      popEntry();
    report(8685);
    return;
  }
  const int32_t depth = namedDepth(action == 396);
  jump({});
  addLeave(lastItem(), depth);
}

void ZAMKDITR(int16_t action) {
  PROCEDURE_PARSER &p = prs();
  if (p.do_depth == 0) {
    if (action == 398 && entryKind(topEntry()) == SE_NAME)
      popEntry();
    report(8685);
    return;
  }
  const bool named = action == 398 && entryKind(topEntry()) == SE_NAME;
  const std::string name = named ? entryName(topEntry()) : std::string();
  const int32_t depth = namedDepth(action == 398);
  Position target;
  if (continuation(depth, target)) {
    jump(target);
    return;
  }
  if (depth != p.do_depth) {
    report(8747, name.data(), static_cast<int32_t>(name.size()));
    if (continuation(p.do_depth, target)) {
      jump(target);
      return;
    }
  }
  report(8684);
}

} // extern "C"
