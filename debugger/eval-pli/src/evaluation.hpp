// The operand stack, the operand record and the evaluation of expression trees.
#pragma once

#include "data_types.hpp"
#include "expression_tree.hpp"
#include "pli_eval.hpp"

#include <string>

#include <cstdint>

struct CURRENT_BLK;

extern "C" {

struct SYMBOL_RECORD;

// One operand. Kinds: 1 scalar reference to debuggee storage (its bytes read
// into a local copy), 2 aggregate reference (nothing read), 3 value computed
// by the evaluator, 4 pseudo-variable; 0 nothing evaluated.
struct EXP_OPERAND {
  uint8_t kind;
  uint8_t storage_class; // 9: a constant, not assignable; 4 and 18: based
  uint16_t builtin;      // kind 4: the pseudo-variable's built-in code
  void *data;            // the value's bytes, or null when none could be read
  EXP_EXTENT *extent;
  PLI_DESCRIPTOR *type;
  const void *array_descriptor;
  PLI_DESCRIPTOR inline_type;
  EXP_EXTENT inline_extent;
  union {
    uint8_t value[32]; // kind 3 (8-byte aligned, as the pools give)
    struct {
      uint32_t frame_base;
      SYMBOL_RECORD *symbol; // owned copy
      const void *cursor;    // a structure's descriptor cursor
      uint32_t slot;
      const TXT_NODE *node;
      uint32_t slot_table;
      uint32_t locator;
    } ref; // kinds 1 and 2
  };
  uint32_t address;         // the item's debuggee address; an XN constant's value
  uint32_t data_size;       // size of the owned buffer at data, 0 when not owned
  uint32_t descriptor_size; // size of the copied run-time descriptor
  DbgContext context;
  uint8_t flags; // x_shared: shares another entry's storage, releases nothing
  uint32_t member_count;
  const CURRENT_BLK *block; // arrays: the record that replaces the snapshot in results
  uint32_t type_size;       // size of the owned copy of the type record, 0 when not owned
  uint8_t *descriptor;      // the owned copy of the run-time descriptor (descriptor_size bytes)
};

__attribute__((visibility("default"))) EXP_OPERAND *COPY_OVER_EXP(EXP_OPERAND *destination,
                                                                  const EXP_OPERAND *source);
}

namespace plieval {

// o_root: the root node of a result, which owns it; freeing the node alone
// leaves it to the result.
enum : uint8_t { o_shared = 0x80, o_root = 0x40 };
constexpr uint32_t kStackSize = 512;

// The evaluation options of the current call.
struct EvalOptions {
  bool ebcdic = false;
};
EvalOptions &evalOptions();
const CURRENT_BLK *evalContext();

EXP_OPERAND *PUSH_OPERAND();
// n = 0 the top entry, -1 the one below.
EXP_OPERAND *OPERAND_AT(int n);
uint32_t stackDepth();
void RELEASE_OPERAND(EXP_OPERAND *operand);
void POP_OPERANDS(uint32_t count);
// Pops the top entry without releasing it: its storage now belongs to a copy
// handed to the engine.
void DROP_MOVED_TOP();
// Forgets every entry without releasing it (their storage went back already).
void ABANDON_OPERANDS();

// Evaluates the chain at tree: *result is the top operand, or null when the
// evaluation failed or the value cannot be shown; *code is 0 when the walk completed.
void ORXQEXPE(TXT_NODE *tree, const CURRENT_BLK *block, EXP_OPERAND **result, uint16_t *code);
void WALK_TEXT(const TXT_NODE *first);
void SET_EVAL_OPTIONS();
// The snapshot an assignment outside an evaluation works with, and its options.
void SET_EVAL_CONTEXT(const CURRENT_BLK *block);
// Converts value into target's local bytes: 0 assigned, 1 refused or failed.
uint32_t ORXQEXPF(EXP_OPERAND *target, const EXP_OPERAND *value, const CURRENT_BLK *snapshot);
// Stores value into target's local bytes (never the debuggee); refusals fail.
void STORE_OPERAND(EXP_OPERAND *target, const EXP_OPERAND *value);
// Stores the top entry into the one beneath it and pops both.
void ASSIGN_OPERAND();
// Target and value on the stack: a compound assignment node replaces the value
// by target op value (the node keeps its base operator); "=" leaves both.
void COMBINE_COMPOUND(TXT_NODE *node);

// ---- Conversions and value records
void CONVERT_OPERAND(const EXP_OPERAND *operand, void *target, const PLI_DESCRIPTOR *target_type,
                     const EXP_EXTENT *target_extent = nullptr);
int32_t OPERAND_INTEGER(const EXP_OPERAND *operand);
// One matrix conversion of a value (data, type, extent for strings).
void CONVERT_VALUE(bool ebcdic, const void *data, const PLI_DESCRIPTOR *type,
                   const EXP_EXTENT *extent, void *target, const PLI_DESCRIPTOR *target_type,
                   const EXP_EXTENT *target_extent);
// The operand as a string of one kind: its first byte and its length.
void CHAR_OPERAND(const EXP_OPERAND *operand, uint8_t *work, const uint8_t **data,
                  uint32_t *length);
void BIT_OPERAND(const EXP_OPERAND *operand, uint8_t *work, const uint8_t **data, uint32_t *length);
void GRAPHIC_OPERAND(const EXP_OPERAND *operand, uint8_t *work, const uint8_t **data,
                     uint32_t *length);
constexpr size_t kWorkBuffer = 2 + 32768;
void BINARY_CONSTANT(const uint8_t *text, void *target, const PLI_DESCRIPTOR *type);
void DECIMAL_CONSTANT(const uint8_t *text, void *target, const PLI_DESCRIPTOR *type);
void ORXQPSF(const uint8_t *text, void *target, const PLI_DESCRIPTOR *type);
EXP_OPERAND *PUSH_INLINE_VALUE(const PLI_DESCRIPTOR &type, const void *data, size_t size);
// Converts the operand where it lies on the stack: its value becomes the
// converted one, held inline with the given type (kind 3); what it owned is released.
void CONVERT_OPERAND_INLINE(EXP_OPERAND *operand, const PLI_DESCRIPTOR &type);
EXP_OPERAND *PUSH_STRING_VALUE(uint8_t code, uint8_t flags, const void *data, uint32_t length);
uint32_t OPERAND_BYTE_SIZE(const EXP_OPERAND *operand);

// ---- Fixed binary arithmetic
int32_t BIN_LOAD_REAL(const void *data, const PLI_DESCRIPTOR *type);
int32_t BIN_LOAD_IMAG(const void *data, const PLI_DESCRIPTOR *type);
void BIN_STORE_REAL(int32_t value, void *data, const PLI_DESCRIPTOR *type);
void BIN_STORE_IMAG(int32_t value, void *data, const PLI_DESCRIPTOR *type);
int32_t BIN_SCALE_SHIFT(int32_t value, int d);
int32_t BIN_ADD_ALIGNED(int32_t a, const PLI_DESCRIPTOR *ta, int32_t b, const PLI_DESCRIPTOR *tb);
int32_t BIN_SUB_ALIGNED(int32_t a, const PLI_DESCRIPTOR *ta, int32_t b, const PLI_DESCRIPTOR *tb);
void ORXQXBI(void *result, const PLI_DESCRIPTOR *result_type, const void *left,
             const PLI_DESCRIPTOR *left_type, int operation, const void *right,
             const PLI_DESCRIPTOR *right_type);
void BIN_NEGATE(void *result, const PLI_DESCRIPTOR *type, const void *operand);
int BIN_COMPARE(const void *left, const PLI_DESCRIPTOR *left_type, const void *right,
                const PLI_DESCRIPTOR *right_type);

// ---- Type functions
// FIRST, LAST, SIZE or BIND of a defined type: pushes its value.
void EVAL_TYPE_FUNCTION(const TXT_NODE *node);
// An ORDINAL's integer by a FIXED BINARY-like descriptor (precision,
// signedness, byte order), and its store by such a descriptor.
int32_t FETCH_ORDINAL(const void *data, const PLI_DESCRIPTOR *type);
void STORE_ORDINAL(int32_t value, void *data, const PLI_DESCRIPTOR *type);
uint32_t ORDINAL_SIZE(const PLI_DESCRIPTOR *type);
// The bytes of a value of a defined structure type (code 42), by its
// definition in the debuggee; bits are rounded up.
uint32_t TYPED_SIZE(const PLI_DESCRIPTOR *type);
// The name of the structure type whose definition is S, from the type
// definitions the block sees; false when none has it.
bool STRUCTURE_TYPE_NAME(uint32_t S, const CURRENT_BLK *block, std::string *name);

// ---- Comparisons
uint8_t RELATION_HOLDS(uint16_t token, int result);
void PUSH_COMPARE_RESULT(uint16_t token, int result);
void COMPARE_ARITHMETIC(const TXT_NODE *node);
void COMPARE_STRINGS(const TXT_NODE *node);
void COMPARE_LOCATORS(const TXT_NODE *node, bool is_unsigned);
// Two program-control operands: labels, entries, files, locators, handles,
// ordinals and code 43 by their own rules; AREA and TASK refuse.
void COMPARE_PROGRAM_CONTROL(const TXT_NODE *node);
// The 12-byte value of a LABEL constant, the 8-byte value of an ENTRY
// constant or variable.
void MAKE_LABEL_VALUE(uint8_t out[12], const EXP_OPERAND *operand);
void MAKE_ENTRY_VALUE(uint8_t out[8], const EXP_OPERAND *operand);

} // namespace plieval
