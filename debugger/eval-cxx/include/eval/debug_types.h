// Debug types as the evaluator sees them: following identities, sizes, readable names, bit-field
// values, and the mangled type texts the front end compiles with.
#pragma once

#include "eval/evaluator_interface.h"

#include <cstdint>
#include <string>

namespace orx::cx {

// Built-in type codes (the index of an identity without a table).
enum : uint32_t {
  codeChar = 128,
  codeShort = 129,
  codeLong = 130,
  codeUChar = 132,
  codeUShort = 133,
  codeULong = 134,
  codeFloat = 136,
  codeDouble = 137,
  codeLongDouble = 138,
  codeVoid = 151,
  codeLongLong = 155,
  codeULongLong = 156,
  // The evaluator's bool, of one byte: the twin's boolean type resolves to it, C++'s truth
  // values are of it.
  codeBool = 144,
  codeWideString = 80,
  pointerModeBits = 0x60,
  nearPointerBit = 0x20,
  farPointerBit = 0x40,
};

inline bool isPrimitive(DbgTypeId type) { return type.table == nullptr; }
inline DbgTypeId primitiveType(uint32_t code) { return DbgTypeId{nullptr, code}; }
inline bool sameType(DbgTypeId a, DbgTypeId b) { return a.table == b.table && a.index == b.index; }
// Whether an identity names anything (not 0, 0).
inline bool isSet(DbgTypeId type) { return type.table != nullptr || type.index != 0; }
// The kind word every engine record begins with.
inline uint32_t entryKind(const void *entry) { return *static_cast<const uint32_t *>(entry); }

// The links a walk follows along a chain of types (pointers, references, typedefs, arrays, class
// definitions, enclosing classes) before it takes the chain for a loop of the debug data: a
// type that names itself. Past them the type is one it cannot have.
constexpr int kTypeChainLinks = 64;

// The entry behind TYPE once class definitions and user types are followed; null for a built-in
// identity and when a lookup failed (its code is left in evalError).
const void *resolveTypeEntry(DbgContext context, DbgTypeId type);
// As resolveTypeEntry; OUT receives the identity reached.
const void *resolveTypeIdOut(DbgTypeId *out, DbgContext context, DbgTypeId type);
// The identity reached (0, 0 when a lookup failed), also stored in OUT.
DbgTypeId resolveTypeId(DbgTypeId *out, DbgTypeId type, DbgContext context);

// Size in bytes; 4 for an address; 0 when unknown.
uint32_t typeSize(uint32_t addressFlag, DbgContext context, DbgTypeId type);
// A readable name of TYPE; 0, 99 or the code of a failed lookup.
uint16_t typeKindName(std::string *out, DbgContext context, DbgTypeId type);

// The value of the bit field BITS (a bit-string entry) in the container CONTAINER of type
// CONTAINER_TYPE: 0, 1 (width 0 or above 64) or 3 (container size unknown). VALUE points to the
// evaluator's bit-field word, sign- or zero-extended to 64 bits, valid until the next call.
uint16_t bitFieldValue(const void *bits, const unsigned char *container, DbgTypeId *outType,
                       DbgTypeId containerType, DbgContext context, const int64_t **value);

// 1 when TEXT is an object, pointer or reference type (an array too when FLAG is 0).
int isAddressTypeText(const char *text, int flag);
// "__" and the decimal index as an unsigned 16-bit number; empty for 0.
std::string indexTypeName(DbgTypeId type);
// A 16:16 address (selector high) to a flat one; 0, or 9 with the engine's code in evalError.
uint16_t convertFarAddress(DbgContext context, const uint32_t *address, uint32_t *flat);
int textEquals(const char *a, const char *b);

// The mangled type text of TYPE behind POINTER_COUNT pointer levels: 0, or 9 when the type entry
// cannot be fetched, 1 for a member pointer, 99 for what the text cannot express.
uint16_t start_mangled_type(uint32_t pointerCount, std::string *out, DbgContext context,
                            DbgTypeId type);
// TEXT without the scope marks ("{") in front of the tags it names: the same types.
std::string withoutScopeMarks(std::string text);
// The length-prefixed form of NAME, or NAME when it begins with a digit; empty for an empty name.
std::string mangledName(const char *name);

} // namespace orx::cx
