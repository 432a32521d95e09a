/*
 * Sets up the statement compiler's semantic stack in the current run and pushes entries onto it
 * for tests. The stack lives in the run state, not in the object, so a run must be bound before
 * one is constructed, and constructing another starts a new, empty stack. Pushes answer an entry's
 * offset in the stack table, which at turns into an address.
 */
#include "semantic_stack.hpp"

#include "macro_storage.h"

#include <algorithm>
#include <cstring>

namespace pp::macro::test {

namespace {
STMT_COMPILER_STATE &compiler() { return currentRun()->statement; }
} // namespace

SemanticStack::SemanticStack() {
  STMT_COMPILER_STATE &s = compiler();
  int32_t size = 1012;
  s.stack_table = ZAMKUALB(&size, 0, KIND_STR);
  // Read after the allocation, so it is the size as ZAMKUALB left it.
  s.stack_size = size;
  s.stack_top = 0;
  s.stack_top_length = 0;
  s.stack_pointer = ZAMKUTR(s.stack_table, 0);
}

int32_t SemanticStack::push(int16_t kind, int32_t length) { return pushEntry(kind, length); }

int32_t SemanticStack::pushValue(VALUE_DESCRIPTOR value) {
  // The new entry is filled in through its offset; kind and value come from the descriptor's two
  // fields.
  const int32_t offset = push(SE_VALUE, SV_SIZE);
  at(offset)[SV_KIND] = value.flags;
  store<int32_t>(at(offset) + SV_VALUE, value.word);
  return offset;
}

int32_t SemanticStack::pushReference(const std::string &name) {
  const int32_t offset = push(SE_REFERENCE, SR_SIZE);
  uint8_t *e = at(offset);
  store<int16_t>(e + SR_NAME_LENGTH, static_cast<int16_t>(name.size()));
  // Blanks go in first, so a name shorter than 100 characters ends up padded.
  std::memset(e + SR_NAME, ' ', 100);
  std::memcpy(e + SR_NAME, name.data(), std::min<size_t>(name.size(), 100));
  store<int32_t>(e + SR_ATTRIBUTES, 0x10); // macro procedure
  return offset;
}

int32_t SemanticStack::pushLabel(const std::string &name, int16_t table, int16_t offset,
                                 uint8_t flags) {
  const int32_t where = push(SE_LABEL, SL_SIZE);
  uint8_t *e = at(where);
  store<int16_t>(e + SL_NAME_LENGTH, static_cast<int16_t>(name.size()));
  store<int16_t>(e + SL_TABLE, table);
  store<int16_t>(e + SL_OFFSET, offset);
  e[SL_FLAGS] = flags;
  // Clears to the end of the entry, so no bytes from earlier use of the stack remain behind the
  // name.
  std::memset(e + SL_NAME, ' ', SL_SIZE - SL_NAME);
  std::memcpy(e + SL_NAME, name.data(), std::min<size_t>(name.size(), 100));
  return where;
}

uint8_t *SemanticStack::at(int32_t offset) const { return ZAMKUTR(table(), offset); }

int16_t SemanticStack::table() const { return compiler().stack_table; }

} // namespace pp::macro::test
