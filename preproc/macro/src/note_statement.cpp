// ZAMKNOTE: the %NOTE statement: issued at once in open code, compiled into its item in a
// procedure, and run from that item.
#include "macro_code.h"
#include "macro_interpreter.h"
#include "macro_procedure_values.h"
#include "macro_storage.h"

#include <string>

using namespace pp::macro;

namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }

} // namespace

// Mode 2, the item at the code cursor, is run by the interpreter's note step (runNoteItem).
extern "C" void ZAMKNOTE(int16_t action, int16_t mode) {
  if (mode == 2)
    return;
  CompiledValue code{VD_FIXED | VD_IMMEDIATE, 0};
  if (action == 467) {
    code = popCompiledValue();
    if (mode == 0 ? !(code.kind & (VD_FIXED | VD_CHARACTER)) : !compiledFixed(code)) {
      report(8720);
      code = {VD_FIXED | VD_IMMEDIATE, 0};
    }
  }
  CompiledValue message = popCompiledValue();
  bool in_error = false;
  if (mode == 0 ? !(message.kind & (VD_FIXED | VD_CHARACTER)) : !compiledCharacter(message)) {
    report(8721);
    in_error = true;
    message = {VD_CHARACTER | VD_IMMEDIATE, 0};
  }
  if (mode == 1) {
    uint8_t *item = beginItem(OP_NOTE, NT_SIZE);
    putOperand(item, NT_TEXT, message);
    putOperand(item, NT_CODE, code);
    ZAMKUTXT(NT_SIZE);
    return;
  }
  // Open code: the values are known now.
  int32_t given = code.word;
  const VALUE_DESCRIPTOR code_value{code.word, code.kind};
  if (code.kind & VD_CHARACTER) {
    VALUE_DESCRIPTOR converted{};
    given = ZAMKUC2F(&code_value, &converted, 0) == 0 ? converted.word : 0;
  } else if (!(code.kind & VD_IMMEDIATE)) {
    given = load<int32_t>(
        ZAMKUTR(run().activation_storage, (code.kind & VD_TEMPORARY) ? code.word + 8 : code.word));
  }
  if (given < 0) {
    report(8006, "0", 1);
    given = 0;
  }
  std::string text;
  if (!in_error) {
    VALUE_DESCRIPTOR source{message.word, message.kind};
    VALUE_DESCRIPTOR converted{};
    if (message.kind & VD_FIXED) {
      int32_t value = message.word;
      if (!(message.kind & VD_IMMEDIATE))
        value =
            load<int32_t>(ZAMKUTR(run().activation_storage,
                                  (message.kind & VD_TEMPORARY) ? message.word + 8 : message.word));
      const VALUE_DESCRIPTOR number{value, VD_FIXED | VD_IMMEDIATE};
      ZAMKUF2C(&number, &converted, 0);
      source = converted;
    }
    MOVE_REQUEST move{};
    move.options = MO_OWN_TABLE;
    move.source = source.word;
    move.source_kind =
        (source.flags & VD_IMMEDIATE)
            ? static_cast<uint8_t>(MS_PASS)
            : static_cast<uint8_t>(MS_VARIABLE | ((source.flags & VD_STATIC) ? MS_IN_STATIC : 0));
    ZAMKUCTT(&move);
    if (move.count > 0) {
      const auto table = static_cast<int16_t>(move.target & 0xFFFF);
      text.assign(reinterpret_cast<const char *>(ZAMKUTR(table, 0)),
                  static_cast<size_t>(move.count));
      ZAMKUFLB(table);
    }
    if (converted.flags & VD_TEMPORARY)
      ZAMKUTMP(2, &converted.word);
  }
  issueNote(text, given);
}
