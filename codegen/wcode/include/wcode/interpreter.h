// The W-code interpreter: records to symbols, options and one IlNode per
// operator record.
#pragma once

#include <cstdint>

struct IlNode;
struct IlSymbol;

struct InterpreterState {
  uint32_t label_base = 0;
  uint32_t highest_label = 0;
  uint32_t procedure_count = 0;
  int16_t loop_depth = 0;
  IlSymbol *overflow_routine = nullptr;
  bool keep_storage = false;
  // Node counters (Build Procedure resets them).
  int32_t statement_nodes = 0;
  int32_t procedure_nodes = 0;
  bool language_set = false;
};

extern InterpreterState wc_state;

// The next operator node, or null after the end of ".w".
IlNode *wcode_read_loop();
// Applies a W-code language code (message 17 for an unknown one).
void wc_set_language(uint32_t code);
// Applies the unit options block of control sub-kind 2.
void wc_unit_options(const uint8_t *block, uint32_t length);
// The label symbol of a label reference.
IlSymbol *wc_label_ref(uint32_t number, uint32_t kind);
// Called at the end of a procedure's W-code.
void wc_end_procedure_labels();

void wc_interpreter_reset();
