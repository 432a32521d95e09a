// The engine-service wrappers: an empty word answers 1.
#include "cob_eval.hpp"

namespace svc {

// The arguments appear just in the branch that makes the call, so an empty word leaves the
// caller's output parameters as they were. This is why several wrappers clear their outputs first.
// Zero means success to the callers, so the answer 1 takes their failure path.
#define COB_CALL(word, ...)                                                                        \
  (cob().services.word == nullptr ? uint16_t{1} : cob().services.word(__VA_ARGS__))

// Clearing the record first means a failed lookup leaves null behind, not a stale pointer. A
// caller can still see status 0 with a null record, and cob_store_value tests for both.
uint16_t type_entry(DbgTypeId type, const void **record) {
  *record = nullptr;
  return COB_CALL(DbgExprGetTypeEntry, cob().context, type, record);
}
uint16_t find_register(const char *name, const void **reg) {
  return COB_CALL(DbgExprFindRegister, cob().context, name, reg);
}
uint16_t register_type(const void *reg, uint16_t *value_class, uint16_t *bits) {
  return COB_CALL(DbgExprGetRegisterType, cob().context, reg, value_class, bits);
}
uint16_t read_register(const void *reg, void *buffer) {
  return COB_CALL(DbgExprReadRegister, cob().context, reg, buffer);
}
uint16_t write_register(const void *reg, const void *bytes) {
  return COB_CALL(DbgExprWriteRegister, cob().context, reg, bytes);
}
uint16_t section_address(uint32_t section, uint32_t *address) {
  return COB_CALL(DbgExprGetSectionAddress, cob().context, section, address);
}
uint16_t convert_address(uint32_t selector, uint32_t offset, uint32_t *flat) {
  return COB_CALL(DbgExprConvertAddress, cob().context, selector, offset, flat);
}
uint16_t address_range(uint32_t address, uint16_t *selector, uint32_t *offset) {
  return COB_CALL(DbgExprGetSegmentedAddress, cob().context, address, selector, offset);
}
// The count starts at zero so that a call that never happens reads as no bytes moved. A zero
// status alone does not prove a full read; compare the count with the length, as read_exact_in
// does.
uint16_t read_memory(uint32_t address, uint32_t length, void *buffer, uint32_t *count) {
  *count = 0;
  return COB_CALL(DbgExprReadMemory, cob().context, address, length, buffer, count);
}
uint16_t write_memory(uint32_t address, uint32_t length, const void *bytes, uint32_t *count) {
  *count = 0;
  return COB_CALL(DbgExprWriteMemory, cob().context, address, length, bytes, count);
}
// Asks about the context passed in, not cob().context, so a caller can query a context that is not
// the current one.
uint16_t context_mode(DbgContext context, uint16_t *mode) {
  return COB_CALL(DbgExprGetContextMode, context, mode);
}
uint16_t context_type(DbgContext context, uint16_t *type) {
  return COB_CALL(DbgExprGetContextType, context, type);
}
uint16_t containing_context(DbgContext context, DbgContext *outer, uint32_t *last) {
  return COB_CALL(DbgExprGetContainingContextInfo, context, outer, last);
}
uint16_t call_stack_count(uint16_t *count) {
  return COB_CALL(DbgExprGetNumCallStackItems, cob().context, count);
}
uint16_t call_stack_entry(uint16_t index, DbgCallStackEntry *entry) {
  return COB_CALL(DbgExprGetCallStackEntry, cob().context, index, entry);
}
uint16_t context_symbol(DbgContext context, const void **record) {
  return COB_CALL(DbgExprGetContextSymbol, context, record);
}
uint16_t symbol_within(const void *record, DbgContext context) {
  return COB_CALL(DbgExprSymbolEntryWithinContext, record, context);
}
uint16_t search_symbols(DbgContext context, const char *name, uint32_t mask,
                        DbgSymbolChain **chain) {
  *chain = nullptr;
  return COB_CALL(DbgExprSearchForSymbolList, context, name, 0, mask, chain);
}
// The whole location is reset before its parts are handed over separately, so nothing from an
// earlier lookup survives a failure.
uint16_t object_data_location(DbgContext context, uint32_t address, DbgTypeId type,
                              DbgObjectLocation *location) {
  *location = DbgObjectLocation{};
  return COB_CALL(DbgExprGetObjectDataLocation, context, address, type, location->type,
                  &location->flags, &location->value);
}
uint16_t class_data_offset(DbgContext context, uint32_t address, const DbgObjectLocation *location,
                           uint32_t *offset) {
  *offset = 0;
  return COB_CALL(DbgExprTovLocateInObject, context, address, location, offset);
}
uint16_t class_name(uint32_t reference, char *buffer, uint32_t size) {
  return COB_CALL(DbgExprTovGetClassName, cob().context, reference, buffer, size);
}

// Calls the engine directly because read_memory is tied to cob().context. A refusal and a partial
// read both become cob_short_read: 3 bytes delivered out of 4 is a failure, though the buffer may
// already hold those 3.
uint16_t read_exact_in(DbgContext context, uint32_t address, uint32_t length, void *buffer) {
  uint32_t count = 0;
  if (COB_CALL(DbgExprReadMemory, context, address, length, buffer, &count) != 0 || count < length)
    return cob_short_read;
  return cob_ok;
}

// Needs cob().context to be set beforehand, since the read is made in that context.
uint16_t read_exact(uint32_t address, uint32_t length, void *buffer) {
  return read_exact_in(cob().context, address, length, buffer);
}

} // namespace svc
