// A semantic stack built the way the statement compiler builds it: entries pushed onto a logical
// table, each with its kind, its length and the length of the entry below.
#pragma once

#include "macro_statement.h"
#include "macro_values.h"

#include <cstdint>
#include <string>

namespace pp::macro::test {

class SemanticStack {
public:
  // Creates the stack table and binds it to the run's statement-compiler state.
  SemanticStack();

  // Pushes an entry of a kind with its data after the header; answers its offset.
  int32_t push(int16_t kind, int32_t length);
  int32_t pushValue(VALUE_DESCRIPTOR value);
  int32_t pushReference(const std::string &name);
  int32_t pushLabel(const std::string &name, int16_t table, int16_t offset, uint8_t flags = 0);

  // The entry at an offset.
  uint8_t *at(int32_t offset) const;
  int16_t table() const;
};

} // namespace pp::macro::test
