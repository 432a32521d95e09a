// The wrappers of the engine's service routines.
#include "eval/eval_services.h"

#include "eval/eval_state.h"

#include <utility>

namespace orx::cx {

namespace {

// Calls WORD of the service copy, or answers 1 when the engine gave no routine.
template <class Routine, class... Args> uint16_t call(Routine routine, Args &&...args) {
  // An absent routine looks to the caller like a failed service: the code is nonzero and the
  // output arguments stay as they were. Callers therefore set outputs beforehand or check the code
  // before reading them.
  if (routine == nullptr)
    return 1;
  return routine(std::forward<Args>(args)...);
}

// Looked up anew on each call, so routines put into the evaluator's state later are used from the
// next call on.
DbgExprServiceTable &table() { return evalState().services; }

} // namespace

// Swaps from both ends toward the middle, in place: 11 22 33 44 becomes 44 33 22 11. With an odd
// count the middle byte stays, and 0 or 1 bytes change nothing. Running it twice restores the
// order.
void reverseByteOrder(void *bytes, uint32_t n) {
  auto *p = static_cast<unsigned char *>(bytes);
  for (uint32_t i = 0; i < n / 2; ++i)
    std::swap(p[i], p[n - 1 - i]);
}

uint16_t DbgExprGetTypeEntry(DbgContext context, DbgTypeId type, const void **record) {
  return call(table().DbgExprGetTypeEntry, context, type, record);
}

uint16_t DbgExprFindRegister(DbgContext context, const char *name, const void **reg) {
  return call(table().DbgExprFindRegister, context, name, reg);
}

uint16_t DbgExprGetRegisterType(DbgContext context, const void *reg, uint16_t *valueClass,
                                uint16_t *bitSize) {
  return call(table().DbgExprGetRegisterType, context, reg, valueClass, bitSize);
}

uint16_t DbgExprReadRegister(DbgContext context, const void *reg, void *buffer) {
  return call(table().DbgExprReadRegister, context, reg, buffer);
}

uint16_t DbgExprWriteRegister(DbgContext context, const void *reg, const void *bytes) {
  return call(table().DbgExprWriteRegister, context, reg, bytes);
}

uint16_t DbgExprGetSectionAddress(DbgContext context, uint32_t section, uint32_t *address) {
  return call(table().DbgExprGetSectionAddress, context, section, address);
}

uint16_t DbgExprConvertAddress(DbgContext context, uint32_t selector, uint32_t offset,
                               uint32_t *flat) {
  return call(table().DbgExprConvertAddress, context, selector, offset, flat);
}

// The table entry used here is DbgExprGetSegmentedAddress: a flat address goes in and a selector
// and offset come out, the opposite direction to DbgExprConvertAddress.
uint16_t DbgExprGetAddressRange(DbgContext context, uint32_t flat, uint16_t *selector,
                                uint32_t *offset) {
  return call(table().DbgExprGetSegmentedAddress, context, flat, selector, offset);
}

uint16_t DbgExprReadMemoryRaw(DbgContext context, uint32_t address, uint32_t length, void *buffer,
                              uint32_t *count) {
  return call(table().DbgExprReadMemory, context, address, length, buffer, count);
}

uint16_t DbgExprReadMemory(DbgContext context, uint32_t address, uint32_t length, void *buffer,
                           uint32_t *count) {
  // A local count is passed down so that the reversal below knows how much arrived even when the
  // caller gives a null COUNT. Starting at 0, it also makes an absent routine report no bytes.
  uint32_t got = 0;
  const uint16_t code = DbgExprReadMemoryRaw(context, address, length, buffer, &got);
  if (count != nullptr)
    *count = got;
  // Only the bytes that arrived are the value as read.
  if (evalState().reverseBytes != 0 && (code == 0 || code == 6) && buffer != nullptr)
    reverseByteOrder(buffer, got < length ? got : length);
  // The code goes back unchanged, so a caller still sees 6 although the bytes were reversed as
  // after a success. With LENGTH 8 and 4 bytes delivered under code 6, just those first 4 are
  // turned round.
  return code;
}

uint16_t DbgExprWriteMemoryRaw(DbgContext context, uint32_t address, uint32_t length,
                               const void *bytes, uint32_t *count) {
  return call(table().DbgExprWriteMemory, context, address, length, bytes, count);
}

uint16_t DbgExprWriteMemory(DbgContext context, uint32_t address, uint32_t length, void *bytes,
                            uint32_t *count) {
  // The reversal happens in the caller's own buffer, which is why BYTES is not const here as it is
  // in the raw variant. The buffer is still reversed on return, whether or not the write
  // succeeded.
  if (evalState().reverseBytes != 0 && bytes != nullptr)
    reverseByteOrder(bytes, length);
  return DbgExprWriteMemoryRaw(context, address, length, bytes, count);
}

uint16_t DbgExprGetContextMode(DbgContext context, uint16_t *mode) {
  return call(table().DbgExprGetContextMode, context, mode);
}

uint16_t DbgExprGetContextType(DbgContext context, uint16_t *type) {
  return call(table().DbgExprGetContextType, context, type);
}

// Gives one step outward. functionOf in front_end_embedding.cpp repeats it, feeding OUTER back in
// as the next context, until a nonzero code or a null context ends the walk.
uint16_t DbgExprGetContainingContextInfo(DbgContext context, DbgContext *outer,
                                         uint32_t *isModule) {
  return call(table().DbgExprGetContainingContextInfo, context, outer, isModule);
}

uint16_t DbgExprGetNumCallStackItems(DbgContext context, uint16_t *count) {
  return call(table().DbgExprGetNumCallStackItems, context, count);
}

uint16_t DbgExprGetCallStackEntry(DbgContext context, uint16_t index, DbgCallStackEntry *entry) {
  return call(table().DbgExprGetCallStackEntry, context, index, entry);
}

uint16_t DbgExprSearchForSymbolEntry(DbgContext context, const char *name, uint32_t exact,
                                     uint32_t kindMask, const void **record) {
  return call(table().DbgExprSearchForSymbolEntry, context, name, exact, kindMask, record);
}

uint16_t DbgExprSearchForTypeEntry(DbgContext context, DbgTypeId type, DbgContext *scope) {
  return call(table().DbgExprSearchForTypeEntry, context, type, scope);
}

uint16_t DbgExprGetContextSymbol(DbgContext context, const void **record) {
  return call(table().DbgExprGetContextSymbol, context, record);
}

uint16_t DbgExprSymbolEntryWithinContext(const void *record, DbgContext context) {
  return call(table().DbgExprSymbolEntryWithinContext, record, context);
}

uint16_t DbgExprGetObjectSymbolLocation(DbgContext context, uint32_t word, const void *record,
                                        uint32_t *location, uint32_t *flags, uint32_t *value) {
  return call(table().DbgExprGetObjectSymbolLocation, context, word, record, location, flags,
              value);
}

uint16_t DbgExprGetObjectDataLocation(DbgContext context, uint32_t address, DbgTypeId type,
                                      uint32_t *location, uint32_t *flags, uint32_t *value) {
  return call(table().DbgExprGetObjectDataLocation, context, address, type, location, flags, value);
}

// This and the next two wrappers go to table entries with different names:
// DbgExprTovLocateWithValues, DbgExprTovLocateInObject and DbgExprTovLocate. Go by the entry when
// matching a wrapper to an engine routine.
uint16_t DbgExprTovObjectType(DbgContext context, uint32_t first, uint32_t second) {
  return call(table().DbgExprTovLocateWithValues, context, first, second);
}

uint16_t DbgExprTovGetClass(DbgContext context, uint32_t address, const DbgObjectLocation *location,
                            uint32_t *displacement) {
  return call(table().DbgExprTovLocateInObject, context, address, location, displacement);
}

uint16_t DbgExprTovClassType(DbgContext context, uint32_t first, uint32_t second, uint32_t third) {
  return call(table().DbgExprTovLocate, context, first, second, third);
}

uint16_t DbgExprGetModuleBase(DbgContext context, uint32_t *base) {
  return call(table().DbgExprGetModuleBase, context, base);
}

uint16_t DbgExprLocateVariable(DbgContext context, const void *record, uint32_t size,
                               DbgVariablePlace *place) {
  return call(table().DbgExprLocateVariable, context, record, size, place);
}

// Works in two engine calls: the first fills a location for the object at ADDRESS taken as
// CLASSTYPE, the second turns that location and the same address into the displacement.
uint16_t objectClassDisplacement(DbgContext context, uint32_t address, DbgTypeId classType,
                                 uint32_t *displacement) {
  DbgObjectLocation location{};
  const uint16_t code = DbgExprGetObjectDataLocation(context, address, classType, location.type,
                                                     &location.flags, &location.value);
  // Without a location the second call has nothing to work from, so the first call's code goes
  // back and DISPLACEMENT is not written.
  if (code != 0)
    return code;
  return DbgExprTovGetClass(context, address, &location, displacement);
}

} // namespace orx::cx
