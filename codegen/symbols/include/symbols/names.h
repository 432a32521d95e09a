// Object-level names and linkage decoration.
#pragma once

#include <cstdint>

struct IlSymbol;

extern uint16_t generated_name_counter;
extern uint16_t block_label_counter;

void sym_set_name(IlSymbol *symbol, const char *name, uint16_t length);
void sym_set_external_name(uint32_t number, const char *name, uint16_t length);
void sym_generate_name(IlSymbol *symbol);
void sym_prefix_name(IlSymbol *symbol, char c);
IlSymbol *sym_make_import_pointer(IlSymbol *symbol);
void sym_decorate_parm_bytes(uint32_t number, uint32_t bytes);
void sym_set_procedure_attributes(uint32_t number, uint8_t linkage, uint32_t type, uint32_t alias,
                                  uint32_t result_alias, uint8_t level, uint16_t count);
// Gives a label its "@BLBL" name when a listing is wanted.
void sym_name_block_label(IlSymbol *label);
