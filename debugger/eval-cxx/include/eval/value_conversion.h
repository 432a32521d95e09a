// Values converted to a type named by its mangled type text or by its identity.
#pragma once

#include "eval/eval_state.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orx::cx {

// A new item of the type TARGET holding SOURCE's value: 0; 1 when the value cannot be
// converted; 99 when the target's size is unknown, it is not primitive, or memory runs out.
uint16_t convertValue(const ValueStackItem &source, ItemPtr *out, const char *target);
// The same for a target identity; BYTES receives the new value (null when there is none).
uint16_t convertToTypeId(DbgTypeId target, const ValueStackItem &source,
                         std::unique_ptr<unsigned char[]> *bytes, uint32_t *size);

// The identity of the built-in type or pointer code at the start of a mangled type text, or of a
// type name found for it; false when the text names nothing known.
bool typeIdFromText(DbgTypeId *out, const char *text);
// The same after the leading array groups ("A", a decimal number and "_").
bool elementTypeIdFromText(DbgTypeId *out, const char *text);

// Deletes, in a template class name, the enumeration mark "E" of every enumeration named in its
// argument lists; answers how many were deleted.
int stripTemplateEnumMarks(std::string &text);

} // namespace orx::cx
