// ZAMKNOTE: the %NOTE statement: issued at once in open code, compiled into its item in a
// procedure, and run from that item.
#include "macro_code.h"
#include "macro_interpreter.h"
#include "macro_procedure_values.h"
#include "macro_storage.h"

#include <string>

using namespace pp::macro;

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
  int32_t given = 0;
  const VALUE_DESCRIPTOR code_value{code.word, code.kind};
  if (code.kind & VD_CHARACTER) {
    VALUE_DESCRIPTOR converted{};
    given = ZAMKUC2F(&code_value, &converted, 0) == 0 ? converted.word : 0;
  } else {
    fixedOperand(code_value, given);
  }
  if (given < 0) {
    report(8006, "0", 1);
    given = 0;
  }
  const std::string text = in_error ? std::string() : operandText({message.word, message.kind});
  issueNote(text, given);
}
