// ZAMKLEXP: the DO control records of a procedure's controlled DO heads. A record keeps the
// control variable's assignment item and the TO and BY operands, and gives the code that the DO
// compiler places at the loop's ends: the REPEAT assignment, the increment and the limit test.
#include "macro_code.h"
#include "macro_procedure_parser.h"
#include "macro_procedure_values.h"
#include "macro_run.h"
#include "macro_statement.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"

#include <cstring>
#include <vector>

namespace pp::macro {
namespace {

PROCEDURE_PARSER &prs() { return currentRun()->procedure_parser; }

// Table: 16-bit capacity, 16-bit end of the used part, then the records, innermost last. A
// record: BY operand, TO operand, 16-bit item length, the item, 16-bit record length (so that
// the last record is found from the end).
enum : int32_t { DC_CAPACITY = 0, DC_END = 2, DC_RECORDS = 4, DC_STEP = 256 };
enum : int32_t { DR_BY = 0, DR_TO = 5, DR_ITEM_LENGTH = 10, DR_ITEM = 12, DR_FIXED = 14 };

int16_t table() { return prs().do_control_table; }

// The offset of the last record, -1 when there is none.
int32_t lastRecord() {
  if (table() == 0)
    return -1;
  const int16_t end = load<int16_t>(ZAMKUTR(table(), DC_END));
  if (end <= DC_RECORDS)
    return -1;
  return end - load<int16_t>(ZAMKUTR(table(), end - 2));
}

uint8_t *record() {
  const int32_t at = lastRecord();
  return at < 0 ? nullptr : ZAMKUTR(table(), at);
}

void openRecord() {
  PROCEDURE_PARSER &p = prs();
  const uint8_t *item = currentRun()->item_buffer;
  const int16_t item_length = load<int16_t>(item + MI_LENGTH);
  // The copy is as long as the item itself, subscripts and substring included.
  const int32_t size = DR_FIXED + item_length;
  if (p.do_control_table == 0) {
    int32_t room = DC_STEP;
    p.do_control_table = ZAMKUALB(&room, 0, KIND_OTHER);
    store<int16_t>(ZAMKUTR(p.do_control_table, DC_CAPACITY), static_cast<int16_t>(room));
    store<int16_t>(ZAMKUTR(p.do_control_table, DC_END), DC_RECORDS);
  }
  int16_t end = load<int16_t>(ZAMKUTR(table(), DC_END));
  int16_t capacity = load<int16_t>(ZAMKUTR(table(), DC_CAPACITY));
  while (end + size > capacity) {
    int32_t more = DC_STEP;
    ZAMKUEXT(table(), &more);
    capacity = static_cast<int16_t>(capacity + more);
    store<int16_t>(ZAMKUTR(table(), DC_CAPACITY), capacity);
  }
  uint8_t *r = ZAMKUTR(table(), end);
  std::memset(r, 0, static_cast<size_t>(size));
  r[DR_BY + 4] = 0x82; // BY 1 until one is given
  store<int32_t>(r + DR_BY, 1);
  store<int16_t>(r + DR_ITEM_LENGTH, item_length);
  std::memcpy(r + DR_ITEM, item, static_cast<size_t>(item_length));
  store<int16_t>(r + DR_ITEM + item_length, static_cast<int16_t>(size));
  store<int16_t>(ZAMKUTR(table(), DC_END), static_cast<int16_t>(end + size));
}

void closeRecord() {
  const int32_t at = lastRecord();
  if (at >= 0)
    store<int16_t>(ZAMKUTR(table(), DC_END), static_cast<int16_t>(at));
}

bool controlIsFixed(const uint8_t *r) { return r[int32_t{DR_ITEM} + AS_FLAGS] & AS_FIXED; }

// A TO or BY value: FIXED, a variable copied into a temporary so that the loop keeps its value.
CompiledValue limitOperand(CompiledValue v) {
  const bool variable =
      (v.kind & (VD_AUTOMATIC | VD_STATIC)) && !(v.kind & (VD_TEMPORARY | VD_IMMEDIATE));
  if (!compiledFixed(v)) {
    report(variable ? 8649 : 8720);
    return {0x82, 1};
  }
  if ((v.kind & (VD_AUTOMATIC | VD_STATIC)) && !(v.kind & (VD_TEMPORARY | VD_IMMEDIATE))) {
    const int32_t copy = newTemporaryOperand();
    uint8_t *item = beginItem(OP_COPY, CP_SIZE);
    putOperand(item, CP_SOURCE, v);
    putOperand(item, CP_TARGET, {0x88, copy});
    ZAMKUTXT(CP_SIZE);
    v = {0x88, copy};
  }
  if (v.kind & VD_TEMPORARY) {
    int32_t offset = v.word;
    ZAMKUTMP(3, &offset);
  }
  return v;
}

// The control variable loaded into a new temporary by the saved item as item 230.
CompiledValue loadControl(const uint8_t *r) {
  const int16_t length = load<int16_t>(r + DR_ITEM_LENGTH);
  const uint8_t type = controlIsFixed(r) ? VD_FIXED : VD_CHARACTER;
  const int32_t result = newTemporaryOperand();
  uint8_t *item = beginItem(OP_FETCH, length);
  std::memcpy(item + MI_HEAD, r + DR_ITEM + MI_HEAD, static_cast<size_t>(length - MI_HEAD));
  item[0] = OP_FETCH;
  store<int32_t>(item + FE_RESULT, result);
  item[FE_KIND] = static_cast<uint8_t>(type | VD_TEMPORARY);
  ZAMKUTXT(length);
  return {static_cast<uint8_t>(type | VD_TEMPORARY), result};
}

// The saved assignment with a new source of the control variable's type.
void assign(const uint8_t *saved, CompiledValue source) {
  const bool fixed = controlIsFixed(saved);
  if (fixed ? !compiledFixed(source) : !compiledCharacter(source)) {
    report(8720);
    source = fixed ? CompiledValue{0x82, 1} : CompiledValue{0x42, 0};
  }
  releaseOperand(source);
  const int16_t length = load<int16_t>(saved + DR_ITEM_LENGTH);
  std::vector<uint8_t> copy(saved + DR_ITEM, saved + DR_ITEM + length);
  uint8_t *item = beginItem(OP_ASSIGN, length);
  std::memcpy(item, copy.data(), copy.size());
  putOperand(item, AS_SOURCE, source);
  ZAMKUTXT(length);
}

CompiledValue fixedControl(CompiledValue v) {
  if (!compiledFixed(v)) {
    report(8720);
    return {0x82, 1};
  }
  return v;
}

// The record may move while items are committed: it is read again after each.
std::vector<uint8_t> snapshot() {
  const int32_t at = lastRecord();
  if (at < 0)
    return {};
  const uint8_t *r = ZAMKUTR(table(), at);
  const int16_t size = static_cast<int16_t>(DR_FIXED + load<int16_t>(r + DR_ITEM_LENGTH));
  return std::vector<uint8_t>(r, r + size);
}

} // namespace
} // namespace pp::macro

using namespace pp::macro;

extern "C" void ZAMKLEXP(int16_t action) {
  switch (action) {
  case 493:
    openRecord();
    break;
  case 386:
  case 387: {
    const CompiledValue v = limitOperand(popCompiledValue());
    if (uint8_t *r = record()) {
      putOperand(r, action == 386 ? DR_TO : DR_BY, v);
    }
    break;
  }
  case 359: {
    const CompiledValue v = popCompiledValue();
    const std::vector<uint8_t> r = snapshot();
    if (!r.empty())
      assign(r.data(), v);
    else
      releaseOperand(v);
    break;
  }
  case -2: {
    const std::vector<uint8_t> r = snapshot();
    if (r.empty())
      break;
    const CompiledValue loaded = fixedControl(loadControl(r.data()));
    releaseOperand(loaded);
    const int32_t sum = newTemporaryOperand();
    uint8_t *item = beginItem(OP_ADD, BI_SIZE);
    putOperand(item, BI_LEFT, loaded);
    putOperand(item, BI_RIGHT, {r[DR_BY + 4], load<int32_t>(r.data() + DR_BY)});
    store<int32_t>(item + BI_RESULT, sum);
    ZAMKUTXT(BI_SIZE);
    assign(r.data(), {0x88, sum});
    break;
  }
  case -1: {
    const std::vector<uint8_t> r = snapshot();
    if (r.empty()) {
      pushValueEntry(0x22, 0);
      break;
    }
    const CompiledValue loaded = fixedControl(loadControl(r.data()));
    releaseOperand(loaded);
    const CompiledValue by{r[DR_BY + 4], load<int32_t>(r.data() + DR_BY)};
    const CompiledValue to{r[DR_TO + 4], load<int32_t>(r.data() + DR_TO)};
    const bool constant = by.kind & VD_IMMEDIATE;
    const int32_t result = newTemporaryOperand();
    const int32_t length = constant ? int32_t{BI_SIZE} : int32_t{BI_STEP_SIZE};
    uint8_t *item = beginItem(constant && by.word < 0 ? OP_GE : OP_LE, length);
    putOperand(item, BI_LEFT, loaded);
    putOperand(item, BI_RIGHT, to);
    store<int32_t>(item + BI_RESULT, result);
    if (!constant)
      putOperand(item, BI_STEP, by);
    ZAMKUTXT(length);
    pushValueEntry(0x28, result);
    break;
  }
  case -3:
    closeRecord();
    break;
  default:
    break;
  }
}
