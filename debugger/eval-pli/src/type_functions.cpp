// The type functions FIRST, LAST, SIZE and BIND applied to a type the program
// defined, found by name in the debuggee's chain of type definition tables.
#include "evaluation.hpp"
#include "references.hpp"
#include "runtime_snapshot.hpp"

#include "orxws20.h"

#include <cstring>
#include <string_view>

namespace plieval {

namespace {

// An entry's word 1 holds one of these kinds, which decides how words 2 and 3 are read: for an
// ordinal they are its type descriptor, for a structure word 2 is the definition S that typed and
// handle descriptors carry in their word 1.
enum : uint32_t { kOrdinalType = 1, kStructureType = 2 };

// The most tables and entries a chain may hold before it is taken as corrupt.
constexpr int kMaxTables = 1024, kMaxEntries = 65536;

struct TypeDef {
  uint32_t kind = 0;
  uint8_t words[8] = {}; // words 2 and 3 of the entry
};

// A null address or a failed read gives 0 with ok false. Callers must test ok, because 0 is also a
// valid word: it ends a table and the chain.
uint32_t read32(uint32_t address, bool *ok) {
  uint8_t b[4];
  *ok = address != 0 && readDebuggee(address, 4, b);
  return *ok ? word(b, 0) : 0;
}

std::string_view textOf(const uint8_t *varying) {
  return {reinterpret_cast<const char *>(varying + 2), textLength(varying)};
}

// A failed read ends the chain. With an empty name, the entry whose
// structure definition is S.
bool FIND_TYPE_DEF(std::string_view name, const CURRENT_BLK *block, TypeDef *found, uint32_t S = 0,
                   std::string *name_out = nullptr) {
  if (block == nullptr || block->block1 == nullptr)
    return false;
  uint32_t table = word(block->block1->raw, 6);
  int entries = 0;
  for (int tables = 0; table != 0 && tables < kMaxTables; ++tables) {
    // A table is a row of entry addresses closed by a zero word, and the word after that is the
    // address of the next table. With two entries at 0x1000, the zero is at 0x1008 and the link at
    // 0x100C.
    uint32_t at = table;
    for (;; at += 4) {
      bool ok = false;
      const uint32_t entry = read32(at, &ok);
      if (!ok)
        return false;
      if (entry == 0)
        break;
      if (++entries > kMaxEntries)
        return false;
      uint8_t head[16];
      if (!readDebuggee(entry, sizeof head, head))
        return false;
      uint8_t length[2];
      if (!readDebuggee(word(head, 0), 2, length))
        return false;
      const uint32_t n = uint32_t{length[0]} | uint32_t{length[1]} << 8;
      // A search by name compares lengths first and reads the text only when they agree; a search
      // by S passes over entries that are not structures, whose word 2 means something else.
      if (S != 0 ? word(head, 1) != kStructureType || word(head, 2) != S : n != name.size())
        continue;
      char text[256];
      if (n > sizeof text || !readDebuggee(word(head, 0) + 2, n, text))
        return false;
      if (S == 0 && std::memcmp(text, name.data(), n) != 0)
        continue;
      if (name_out != nullptr)
        name_out->assign(text, n);
      found->kind = word(head, 1);
      std::memcpy(found->words, head + 8, 8);
      return true;
    }
    bool ok = false;
    table = read32(at + 4, &ok);
    if (!ok)
      return false;
  }
  return false;
}

[[noreturn]] void failNamed(int number, const uint8_t *first, const uint8_t *second = nullptr) {
  SET_INSERT_TEXT(1, first);
  if (second != nullptr)
    SET_INSERT_TEXT(2, second);
  fail(number);
}

TypeDef findOrFail(const TXT_NODE *node) {
  TypeDef def;
  if (!FIND_TYPE_DEF(textOf(node->type_fun.type_name), evalContext(), &def))
    failNamed(1155, node->type_fun.type_name);
  return def;
}

// FIRST or LAST: the ordinal's first or last value, with the ordinal's type.
void ordinalValue(const TXT_NODE *node, bool last) {
  if (node->type_fun.arguments != nullptr)
    failNamed(1152, node->type_fun.function);
  const TypeDef def = findOrFail(node);
  if (def.kind != kOrdinalType)
    failNamed(1158, node->type_fun.function, node->type_fun.type_name);
  PLI_DESCRIPTOR type;
  std::memcpy(type.bytes, def.words, 8);
  uint8_t definition[12];
  if (!readDebuggee(word(def.words, 1), sizeof definition, definition))
    fail(0);
  // Word 0 of the definition is the number of values and word 2 the address of the table holding
  // them, 4 bytes each: for three values LAST reads at offset 8. A count of 0 must fail first, or
  // count - 1 would wrap.
  const uint32_t count = word(definition, 0);
  if (count == 0)
    fail(0);
  bool ok = false;
  const uint32_t value = read32(word(definition, 2) + (last ? 4 * (count - 1) : 0), &ok);
  if (!ok)
    fail(0);
  uint8_t stored[4];
  STORE_ORDINAL(static_cast<int32_t>(value), stored, &type);
  PUSH_INLINE_VALUE(type, stored, ORDINAL_SIZE(&type));
}

// The size of a structure definition S in bytes.
uint32_t definitionSize(uint32_t S) {
  bool ok = false;
  const uint32_t record = read32(S, &ok);
  // S leads to a record whose word at offset 8 addresses the extent, and word 1 of the extent is
  // the size.
  const uint32_t extent = ok ? read32(record + 8, &ok) : 0;
  uint8_t bytes[8];
  if (!ok || !readDebuggee(extent, sizeof bytes, bytes))
    fail(0);
  uint32_t size = word(bytes, 1);
  // With 6 in byte 1 the size counts bits and is rounded up to bytes, 17 giving 3; the sum is
  // 64-bit so that adding 7 cannot wrap.
  if (bytes[1] == 6)
    size = static_cast<uint32_t>((uint64_t{size} + 7) / 8);
  return size;
}

void structureSize(const TXT_NODE *node) {
  if (node->type_fun.arguments != nullptr)
    failNamed(1152, node->type_fun.function);
  const TypeDef def = findOrFail(node);
  if (def.kind != kStructureType)
    failNamed(1157, node->type_fun.function, node->type_fun.type_name);
  uint32_t size = definitionSize(word(def.words, 0));
  const PLI_DESCRIPTOR type = arithType(t_fixed_bin, 0, 31, 0);
  PUSH_INLINE_VALUE(type, &size, 4);
}

void bindHandle(const TXT_NODE *node) {
  const TXT_LIST *arguments = node->type_fun.arguments;
  if (arguments == nullptr)
    failNamed(1151, node->type_fun.function);
  if (arguments->count != 1)
    failNamed(1152, node->type_fun.function);
  WALK_TEXT_ONE(static_cast<const TXT_NODE *>(arguments->entries[0]));
  const EXP_OPERAND *pointer = OPERAND_AT(0);
  if (pointer->kind == 2 || pointer->type->arith.type != t_pointer)
    fail(1156);
  const TypeDef def = findOrFail(node);
  if (def.kind != kStructureType)
    failNamed(1157, node->type_fun.function, node->type_fun.type_name);
  if (pointer->data == nullptr)
    fail(0);
  uint8_t bits[4];
  // The bits are taken before the pop, since the operand's data may not outlast it.
  std::memcpy(bits, pointer->data, 4);
  POP_OPERANDS(1);
  PLI_DESCRIPTOR handle{};
  handle.arith.type = t_handle;
  // Word 1 ties the handle to its structure; value formatting looks up the type's name by it.
  setWord(handle.bytes, 1, word(def.words, 0));
  PUSH_INLINE_VALUE(handle, bits, 4);
}

} // namespace

uint32_t TYPED_SIZE(const PLI_DESCRIPTOR *type) { return definitionSize(word(type, 1)); }

bool STRUCTURE_TYPE_NAME(uint32_t S, const CURRENT_BLK *block, std::string *name) {
  TypeDef def;
  // S must not be 0 here: FIND_TYPE_DEF would take that as a search by name, with an empty one.
  return S != 0 && FIND_TYPE_DEF({}, block, &def, S, name);
}

void EVAL_TYPE_FUNCTION(const TXT_NODE *node) {
  const std::string_view function = textOf(node->type_fun.function);
  // The known names have four or five letters, so a three-letter one is an error at once; NEW has
  // its own number.
  if (function.size() == 3)
    failNamed(function == "NEW" ? 1154 : 1153, node->type_fun.function);
  if (function == "BIND")
    bindHandle(node);
  else if (function == "LAST")
    ordinalValue(node, true);
  else if (function == "FIRST")
    ordinalValue(node, false);
  else if (function == "SIZE")
    structureSize(node);
  else
    failNamed(1153, node->type_fun.function);
}

} // namespace plieval
