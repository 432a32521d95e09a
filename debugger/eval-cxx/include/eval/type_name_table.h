// The type names the evaluator itself enters for unnamed classes, structures and enumerations,
// so that the front end can find them by their tags.
#pragma once

#include "evaluator_interface.h"

#include <cstdint>

namespace orx::cx {

// Enters TAG as a type name of TYPE; 0, or 99 when memory runs out.
uint16_t enterTypeName(const char *tag, DbgTypeId type);
// The type entered under TAG; false when none was.
bool findEnteredTypeName(const char *tag, DbgTypeId *type);
// Forgets every entered name.
void clearEnteredTypeNames();

} // namespace orx::cx
