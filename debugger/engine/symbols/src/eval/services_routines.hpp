// The engine's service routines for evaluators, in table order, and what
// they share.
#pragma once

#include "eval/evaluator_interface.h"

#include <cstdint>

class Address_Space;
class Evaluator_Manager;
class Program_Thread;
class Reader_Type_Table;
class Scope_Node;
class Thread;

namespace services {

// Codes the routines answer.
enum : uint16_t {
  done = 0,
  no_object_model = 1,
  cannot_answer = 2,
  no_record = 4,
  short_transfer = 6,
  not_found = 8,
  no_register = 9,
  register_zero = 10,
  register_special = 11,
  register_empty = 12,
  object_model_refused = 13,
};

// The address space of the context's process, or null.
Address_Space *address_space_of(DbgContext context);
// The debuggee thread of the context, or null.
Thread *thread_of(DbgContext context);
// The scope of the context, or null.
Scope_Node *scope_of(DbgContext context);
// The manager that owns the one services block, or null.
Evaluator_Manager *owner();
void set_owner(Evaluator_Manager *manager);
// The record's kind; a null record has none.
uint32_t kind_of(const void *record);
// The 32-bit word that stands for a type table in a key pair (0 for none),
// and the table of such a word (null for one never handed out).
uint32_t table_word(const Reader_Type_Table *table);
Reader_Type_Table *table_of_word(uint32_t word);

uint16_t get_type_entry(DbgContext, DbgTypeId type, const void **record);
uint16_t find_register(DbgContext context, const char *name, const void **reg);
uint16_t get_register_type(DbgContext, const void *reg, uint16_t *value_class, uint16_t *bit_size);
uint16_t read_register(DbgContext context, const void *reg, void *buffer);
uint16_t write_register(DbgContext context, const void *reg, const void *bytes);
uint16_t get_section_address(DbgContext context, uint32_t section, uint32_t *address);
uint16_t convert_address(DbgContext context, uint32_t selector, uint32_t offset, uint32_t *flat);
uint16_t get_segmented_address(DbgContext context, uint32_t flat, uint16_t *selector,
                               uint32_t *offset);
uint16_t read_memory(DbgContext context, uint32_t address, uint32_t length, void *buffer,
                     uint32_t *count);
uint16_t write_memory(DbgContext context, uint32_t address, uint32_t length, const void *bytes,
                      uint32_t *count);
uint16_t get_context_mode(DbgContext context, uint16_t *mode);
uint16_t get_context_type(DbgContext context, uint16_t *type);
uint16_t get_containing_context(DbgContext context, DbgContext *outer, uint32_t *is_module);
uint16_t get_module_context(DbgContext context, DbgContext *module);
uint16_t get_call_stack_count(DbgContext context, uint16_t *count);
uint16_t get_call_stack_entry(DbgContext context, uint16_t index, DbgCallStackEntry *entry);
uint16_t search_symbol(DbgContext context, const char *name, uint32_t exact, uint32_t kind_mask,
                       const void **record);
uint16_t search_type(DbgContext context, DbgTypeId type, DbgContext *scope);
uint16_t get_context_symbol(DbgContext context, const void **record);
uint16_t symbol_within_context(const void *record, DbgContext context);
uint16_t object_symbol_location(DbgContext context, uint32_t address, const void *record,
                                uint32_t *location, uint32_t *flags, uint32_t *value);
uint16_t object_data_location(DbgContext context, uint32_t address, DbgTypeId type,
                              uint32_t *location, uint32_t *flags, uint32_t *value);
uint16_t tov_is_object(DbgContext context, uint32_t address, uint32_t *result);
uint16_t tov_locate_with_values(DbgContext context, uint32_t first, uint32_t second);
uint16_t tov_locate_in_object(DbgContext context, uint32_t address,
                              const DbgObjectLocation *location, uint32_t *offset);
uint16_t tov_locate(DbgContext context, uint32_t first, uint32_t second, uint32_t third);
uint16_t tov_class_name(DbgContext context, uint32_t reference, char *buffer, uint32_t size);
uint16_t search_symbol_list(DbgContext context, const char *name, uint32_t exact,
                            uint32_t kind_mask, DbgSymbolChain **chain);
uint16_t get_block_entry(DbgContext context, const void *function, DbgContext *scope,
                         const void **block);
uint16_t get_module_base(DbgContext context, uint32_t *base);
uint16_t search_symbol_by_address(DbgContext context, uint32_t key1, uint32_t key2,
                                  uint32_t kind_mask, const void **record);
uint16_t locate_variable(DbgContext context, const void *record, uint32_t size,
                         DbgVariablePlace *place);

// The entry of the thread's call stack the context's entries are counted from.
uint32_t first_frame(DbgContext context, Program_Thread &thread);

} // namespace services
