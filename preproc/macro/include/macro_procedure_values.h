// Operands of compiled macro code as the procedure statement compilers handle them: value entries
// of the semantic stack, their conversions in the compiling form, and the items built from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Built-in codes the procedure compilers treat apart.
enum : uint8_t {
  BUILTIN_NUMBER = 0xB4,
  BUILTIN_MACLIST = 0xB0,
  BUILTIN_MACARGS = 0x73,
  BUILTIN_DIM = 0xCB,
  BUILTIN_LBOUND = 0xCC,
  BUILTIN_HBOUND = 0xCD,
  BUILTIN_MACKEY = 0xD4, // also PARMSET and MACPARMSET
};

namespace pp::macro {

struct CompiledValue {
  uint8_t kind;
  int32_t word;
};

// The value entry on top, taken off (the null string when there is none).
CompiledValue popCompiledValue();
// The values above the entry at REFERENCE, first to last, taken off with the entries between
// them.
std::vector<CompiledValue> takeArguments(int32_t reference);
// An omitted (312) or "*" (324) argument of the nearest reference entry: a null string for a
// built-in (312 counts it), a CHARACTER value for a macro, else 8375 and the null string. Nothing
// when LIST_CLOSES: "()" is an empty argument list.
void pushOmittedArgument(int16_t action, bool list_closes);
// Releases the temporary an operand names, when it names one.
void releaseOperand(const CompiledValue &v);
// The operand as FIXED, or as CHARACTER: a constant converted at once, any other operand through
// a conversion item into a new temporary. False, with the operand replaced by FIXED 1 or the null
// string, when it cannot be converted.
bool compiledFixed(CompiledValue &v);
// The same conversions in a mode of ZAMKUC2F and ZAMKUF2C (0: at once, into a temporary).
bool convertToFixed(CompiledValue &v, int32_t mode);
bool convertToCharacter(CompiledValue &v, int32_t mode);
bool compiledCharacter(CompiledValue &v);
// A new temporary's offset.
int32_t newTemporaryOperand();
// The run's item buffer cleared for an item of LENGTH bytes with OPCODE.
uint8_t *beginItem(uint8_t opcode, int32_t length);
// Writes an operand (value and kind) at AT of an item.
void putOperand(uint8_t *item, int32_t at, const CompiledValue &v);

// The subscript collector: the subscripts written for the array at ENTRY of DICTIONARY become
// one per declared dimension, FIXED, a missing one the dimension's lower bound (8359); an extra
// one (8730) goes, one that is no number or a constant outside its bounds becomes the lower bound
// (8730).
void collectSubscripts(int16_t dictionary, int32_t entry, const std::string &name,
                       std::vector<CompiledValue> &subscripts);

// The procedure's entry lists kept in a directory entry field (forward GO TO table, LEAVE
// table): 0, free bytes, end offset and count (16-bit each), then the entries from offset 8. An
// entry is appended (the table made or grown as needed), or taken out at its offset (the table
// freed and the field cleared when it was the last).
enum : int32_t { LIST_FIRST_ENTRY = 8, LIST_END = 4 };
void appendListEntry(int32_t field, const uint8_t *entry, int32_t size);
void removeListEntry(int32_t field, int32_t at, int32_t size);

inline bool builtinTakesName(uint8_t code) {
  return code == BUILTIN_DIM || code == BUILTIN_LBOUND || code == BUILTIN_HBOUND ||
         code == BUILTIN_MACKEY;
}

// A built-in function reference in a procedure: the reference entry at REFERENCE with COUNT
// argument values above it becomes one value entry; SUBSTRING, when not null, the 13 bytes of a
// substring.
void compileBuiltinReference(uint8_t code, int32_t count, int32_t reference,
                             const uint8_t *substring);

} // namespace pp::macro
