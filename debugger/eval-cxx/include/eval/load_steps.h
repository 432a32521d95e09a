// The load steps that put constants, literals, variables, members and pointer targets on the
// value stack, the refusing store steps, and the register helpers.
#pragma once

#include "eval/eval_scope.h"

#include <cstdint>

namespace orx::cx {

uint32_t integralTypeCode(bool isSigned, uint32_t size);
uint32_t realTypeCode(uint32_t size);

void genLoadIntegralConstant(uint32_t low, uint32_t high, const CxSymbol *symbol, uint8_t isSigned,
                             uint16_t size);
void genLoadRealConstant(long double value, uint16_t size);
void genLoadNULL();
// Push the literal and then set evalError to 15: a literal is only ever the whole expression.
void genString(const char *text);
void genWideString(const uint16_t *text);
void genLoad(CxSymbol *symbol);
void genLoadMember(uint32_t offset, CxSymbol *member);
void genLoadIndirect(uint32_t offset, const char *targetText);
void genLoadAddress(CxSymbol *symbol);
void genStore(const CxSymbol *symbol);
void genStoreIndirect();

// The search-mask bit of a variable based on the pointer a frame variable
// holds (the parameters of a function that realigns its stack).
constexpr uint32_t basedVariableMask = 0x800;

// Where a storage symbol lives now: 0, or the step's code.
uint16_t symLocate(CxSymbol &symbol, uint32_t *address, uint32_t *valueClass, const void **reg);
// Whether a variable whose place the stop says (location kind 4) is in storage now, and is
// loaded through its address; false for any other symbol.
bool placedInStorage(CxSymbol &symbol);

// Where the function of a procedure record (kind 1 or 29) is, and its type.
struct ProcedurePlace {
  uint32_t segment = 0;
  uint32_t offset = 0;
  DbgTypeId type;
};
ProcedurePlace procedurePlace(const void *record);
// The object-model access rule; sets evalError to 17, 18 or 19.
void checkObjectAccess(uint32_t flags, uint32_t word, const uint32_t *location, CxSymbol &symbol);

uint16_t registerFind(DbgContext context, const char *name, const void **reg);
uint16_t registerTypeCode(DbgContext context, const void *reg, DbgTypeId *type);
uint16_t registerSize(DbgContext context, const void *reg, uint32_t *size);
// 0, 1, 9, 10 (the thread has no value for it now) or 13.
uint16_t registerRead(const void *reg, uint32_t *value, unsigned char *bytes, DbgContext context);
uint16_t registerWrite(const void *reg, const unsigned char *bytes, uint32_t size,
                       DbgContext context);

} // namespace orx::cx
