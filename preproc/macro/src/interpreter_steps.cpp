// ZAMKIGO, ZAMKISCN and ZAMKIRET: the jump, scan-mark and RETURN items, and the operand rules
// every step shares.
#include "macro_activation.h"
#include "macro_char_storage.h"
#include "macro_code.h"
#include "macro_dictionary.h"
#include "macro_interpreter.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include <algorithm>

using namespace pp::macro;

namespace {

// Carries out the jump, scan-mark, note and RETURN items at the run's cursor, and keeps the
// activation's return code. Jumps move the cursor and raise the interpreter's jumped flag, which
// the caller's loop reads. Scan marks go to a procedure's dictionary entry or to a variable's
// status byte. RETURN merges its code into the activation record first and then replaces the
// invoker's result, if one is wanted.
MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_INSTRUCTION current() { return {run().cursor.address}; }

void jumpTo(int16_t table, int16_t offset) {
  MACRO_RUN_STATE &r = run();
  r.cursor.table = table;
  // Offsets are held in 16 signed bits but count as unsigned: a stored -25536 means 40000.
  r.cursor.offset = static_cast<uint16_t>(offset);
  r.cursor.address = ZAMKUTR(table, r.cursor.offset);
  r.interpreter.jumped = 1;
}

int16_t procedureDictionary() {
  return load<int16_t>(procedureEntry(run().current_pass) + PT_DICTIONARY);
}

// The entry of NAME in the global dictionary, -1 when it has none.
int32_t globalEntry(const uint8_t *entry) {
  DICT_REQUEST request{};
  request.table = run().global_dictionary;
  request.function = DF_LOOKUP_ONLY | DF_NO_XREF | DF_ATTRIBUTES;
  // The length is cut to 100 before it governs the copy into the request.
  request.name_length = std::min<int32_t>(entry[DE_NAME_LENGTH], 100);
  std::memcpy(request.name, entry + DE_NAME, static_cast<size_t>(request.name_length));
  ZAMKUDIC(&request);
  return (request.function & DF_NOT_FOUND) ? -1 : request.entry;
}

// Both marks are cleared and at most one is set again. With marks 0x10 and 0x20, a byte 0x31
// becomes 0x11 for NOSCAN, 0x21 for SCAN and 0x01 for RESCAN.
uint8_t withMarks(uint8_t byte, uint8_t inactive, uint8_t no_rescan, uint8_t opcode) {
  byte = static_cast<uint8_t>(byte & ~(inactive | no_rescan));
  if (opcode == OP_NOSCAN)
    byte |= inactive;
  else if (opcode == OP_SCAN)
    byte |= no_rescan;
  return byte;
}

} // namespace

namespace pp::macro {

INTERPRETER_STATE &interpreter() { return currentRun()->interpreter; }

// The code never falls. It is capped at 12 and rounded up to a multiple of 4, so 5 is kept as 8
// and 20 as 12; a negative code is ignored.
void mergeReturnCode(int32_t code) {
  MACRO_RUN_STATE &r = run();
  if (code < 0 || r.activation == 0)
    return;
  uint8_t *rec = ZAMKUTR(r.activation, 0);
  int32_t merged = std::min(std::max(load<int32_t>(rec + AR_RETURN_CODE), code), 12);
  merged = (merged + 3) / 4 * 4;
  store<int32_t>(rec + AR_RETURN_CODE, merged);
  r.highest_return_code = std::max(r.highest_return_code, merged);
}

void runNoteItem() {
  const MACRO_INSTRUCTION item = current();
  const VALUE_DESCRIPTOR message = item.operand(NT_TEXT);
  int32_t code = 0;
  // A code that is unusable or negative counts as 0, and the note is still issued.
  if (!fixedOperand(item.operand(NT_CODE), code) || code < 0)
    code = 0;
  issueNote(unsetOperand(message) ? std::string() : operandText(message), code);
}

} // namespace pp::macro

extern "C" {

void ZAMKIGO(uint8_t *jumped) {
  MACRO_INSTRUCTION item = current();
  *jumped = 0;
  if (item.opcode() == OP_GOTO) {
    if (!(item.at[GO_FLAGS] & GO_RESOLVED)) {
      // First run: the label's location from its dictionary entry, kept in the item.
      const int32_t label = item.get<int32_t>(GO_LABEL);
      const uint8_t *e = ZAMKUTR(procedureDictionary(), label);
      const int16_t table = load<int16_t>(e + DE_LOCATION);
      const int16_t offset = load<int16_t>(e + DE_LOCATION + 2);
      // The item's address is taken from the cursor again after the dictionary access, before the
      // item is written to.
      item = current();
      item.set<int16_t>(GO_TABLE, table);
      item.set<int16_t>(GO_OFFSET, offset);
      // Later runs of this item skip the dictionary and use the table and offset stored in it.
      item.at[GO_FLAGS] |= GO_RESOLVED;
    }
    jumpTo(item.get<int16_t>(GO_TABLE), item.get<int16_t>(GO_OFFSET));
  } else {
    int32_t value = 0;
    fixedOperand(item.operand(JC_CONDITION), value);
    // A jump that is not taken leaves the cursor alone, and the caller gets 0 back.
    const bool take = item.opcode() == OP_JUMP_TRUE ? value != 0 : value == 0;
    if (take)
      jumpTo(item.get<int16_t>(JC_TABLE), item.get<int16_t>(JC_OFFSET));
  }
  *jumped = run().interpreter.jumped;
}

void ZAMKISCN() {
  MACRO_RUN_STATE &r = run();
  const int16_t dictionary = procedureDictionary();
  const MACRO_INSTRUCTION item = current();
  const uint8_t opcode = item.opcode();
  const int32_t count = item.at[SC_COUNT];
  for (int32_t i = 0; i < count; ++i) {
    const int32_t entry = current().get<int32_t>(SC_ENTRIES + 4 * i);
    uint8_t *e = ZAMKUTR(dictionary, entry);
    if (e[DE_KIND] & DK_PROCEDURE) {
      e[DE_ATTR1] = withMarks(e[DE_ATTR1], 0x10, 0x20, opcode);
      // When the procedure's dictionary is the global one, the entry has just been marked and
      // needs no second update.
      const int32_t global = dictionary != r.global_dictionary ? globalEntry(e) : -1;
      if (global >= 0) {
        uint8_t *g = ZAMKUTR(r.global_dictionary, global);
        g[DE_ATTR1] = withMarks(g[DE_ATTR1], 0x10, 0x20, opcode);
      }
      continue;
    }
    const auto [table, status] = variableStorage(dictionary, entry);
    // A variable for which no storage table is returned gets no mark.
    if (table == 0)
      continue;
    uint8_t *marks = ZAMKUTR(table, status);
    *marks = withMarks(*marks, VS_INACTIVE, VS_NO_RESCAN, opcode);
  }
}

void ZAMKIRET() {
  MACRO_RUN_STATE &r = run();
  const MACRO_INSTRUCTION item = current();
  int32_t code = 0;
  const VALUE_DESCRIPTOR code_operand = item.operand(RT_CODE);
  if (!fixedOperand(code_operand, code) || code < 0) {
    report(8625);
    code = 0;
  }
  const int32_t had = load<int32_t>(ZAMKUTR(r.activation, AR_RETURN_CODE));
  // The message also appears when an earlier code was above zero, and it shows the merged value:
  // after an 8, a RETURN with 4 reports 8.
  if (code > 0 || had > 0) {
    mergeReturnCode(code);
    const std::string text = std::to_string(load<int32_t>(ZAMKUTR(r.activation, AR_RETURN_CODE)));
    ZAMK_ERROR_REQUEST request{};
    request.number = 8329;
    request.inserts[0] = r.current_name;
    request.lengths[0] = static_cast<uint8_t>(std::min(r.current_name_length, 100));
    request.inserts[1] = text.data();
    request.lengths[1] = static_cast<uint8_t>(text.size());
    ZAMKERRS(&request);
  }
  // Without a result to fill, the item has done its work once the return code is settled.
  if (!r.result)
    return;
  const VALUE_DESCRIPTOR value = current().operand(RT_VALUE);
  if (value.flags & VD_FIXED) {
    int32_t number = 0;
    if (!fixedOperand(value, number))
      number = 0;
    if (r.result->table)
      ZAMKUFLB(r.result->table);
    *r.result = INVOCATION_RESULT{number, 0, 0, 1};
    return;
  }
  // An unset value leaves the result as it was.
  if (unsetOperand(value))
    return;
  MOVE_REQUEST move = sourceOf(value);
  move.options = MO_OWN_TABLE;
  ZAMKUCTT(&move);
  // The old table is freed after the value has been copied into its own table and before its
  // number is overwritten.
  if (r.result->table)
    ZAMKUFLB(r.result->table);
  // The low 16 bits of the target are the table number, so 0x00050012 gives 18. An empty string
  // has no table: its result is length 0 and table 0.
  const int16_t table = move.count > 0 ? static_cast<int16_t>(move.target & 0xFFFF) : 0;
  *r.result = INVOCATION_RESULT{move.count > 0 ? move.count : 0, table, 0, 0};
  r.result->length = r.result->value;
}

} // extern "C"
