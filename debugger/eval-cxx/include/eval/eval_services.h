// Wrappers of the engine's service routines: each forwards its arguments to the evaluator's copy
// of the service table and answers the routine's code, or 1 when the engine left the word empty.
// The memory wrappers reverse the transferred value when reverseBytes is set.
#pragma once

#include "eval/evaluator_interface.h"

#include <cstdint>

namespace orx::cx {

uint16_t DbgExprGetTypeEntry(DbgContext context, DbgTypeId type, const void **record);
uint16_t DbgExprFindRegister(DbgContext context, const char *name, const void **reg);
uint16_t DbgExprGetRegisterType(DbgContext context, const void *reg, uint16_t *valueClass,
                                uint16_t *bitSize);
uint16_t DbgExprReadRegister(DbgContext context, const void *reg, void *buffer);
uint16_t DbgExprWriteRegister(DbgContext context, const void *reg, const void *bytes);
uint16_t DbgExprGetSectionAddress(DbgContext context, uint32_t section, uint32_t *address);
uint16_t DbgExprConvertAddress(DbgContext context, uint32_t selector, uint32_t offset,
                               uint32_t *flat);
uint16_t DbgExprGetAddressRange(DbgContext context, uint32_t flat, uint16_t *selector,
                                uint32_t *offset);
uint16_t DbgExprReadMemory(DbgContext context, uint32_t address, uint32_t length, void *buffer,
                           uint32_t *count);
uint16_t DbgExprWriteMemory(DbgContext context, uint32_t address, uint32_t length, void *bytes,
                            uint32_t *count);
uint16_t DbgExprReadMemoryRaw(DbgContext context, uint32_t address, uint32_t length, void *buffer,
                              uint32_t *count);
uint16_t DbgExprWriteMemoryRaw(DbgContext context, uint32_t address, uint32_t length,
                               const void *bytes, uint32_t *count);
uint16_t DbgExprGetContextMode(DbgContext context, uint16_t *mode);
uint16_t DbgExprGetContextType(DbgContext context, uint16_t *type);
uint16_t DbgExprGetContainingContextInfo(DbgContext context, DbgContext *outer, uint32_t *isModule);
uint16_t DbgExprGetNumCallStackItems(DbgContext context, uint16_t *count);
uint16_t DbgExprGetCallStackEntry(DbgContext context, uint16_t index, DbgCallStackEntry *entry);
uint16_t DbgExprSearchForSymbolEntry(DbgContext context, const char *name, uint32_t exact,
                                     uint32_t kindMask, const void **record);
uint16_t DbgExprSearchForTypeEntry(DbgContext context, DbgTypeId type, DbgContext *scope);
uint16_t DbgExprGetContextSymbol(DbgContext context, const void **record);
uint16_t DbgExprSymbolEntryWithinContext(const void *record, DbgContext context);
uint16_t DbgExprGetObjectSymbolLocation(DbgContext context, uint32_t word, const void *record,
                                        uint32_t *location, uint32_t *flags, uint32_t *value);
uint16_t DbgExprGetObjectDataLocation(DbgContext context, uint32_t address, DbgTypeId type,
                                      uint32_t *location, uint32_t *flags, uint32_t *value);
// The object-model words as the engine's table declares them.
uint16_t DbgExprTovObjectType(DbgContext context, uint32_t first, uint32_t second);
uint16_t DbgExprTovGetClass(DbgContext context, uint32_t address, const DbgObjectLocation *location,
                            uint32_t *displacement);
uint16_t DbgExprTovClassType(DbgContext context, uint32_t first, uint32_t second, uint32_t third);
uint16_t DbgExprGetModuleBase(DbgContext context, uint32_t *base);
uint16_t DbgExprLocateVariable(DbgContext context, const void *record, uint32_t size,
                               DbgVariablePlace *place);

// The displacement of the data of the object-model class CLASS_TYPE inside the object at
// ADDRESS: its location first, then the object-model evaluator's answer for it.
uint16_t objectClassDisplacement(DbgContext context, uint32_t address, DbgTypeId classType,
                                 uint32_t *displacement);

// Reverses the order of N bytes in place.
void reverseByteOrder(void *bytes, uint32_t n);

} // namespace orx::cx
