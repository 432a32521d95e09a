// IL trees: nodes, blocks, statement lists and the opcode attribute table.
#pragma once

#include <cstdint>

struct IlSymbol;

struct IlExtra {
  int32_t value3;
  int32_t value4;
};

struct IlNode {
  IlNode *next;
  IlNode *prev;
  int32_t value1;
  int32_t value2;
  IlSymbol *symbol;
  void *result;
  void *link;
  int32_t size;
  uint32_t flags;
  IlExtra *extra;
  int32_t use_count;
  int32_t ref_count;
  uint16_t result_stamp;
  uint16_t line;
  uint16_t operand_count;
  int16_t height;
  // The pass that last went over the node: as wide as the pass counter, which
  // a long procedure takes past 16 bits.
  int32_t pass_stamp;
  uint8_t opcode;
  uint8_t sym_class;
  uint8_t data_type;
  uint8_t form;
  uint8_t attach_kind;
  uint8_t pref_reg;      // register (1 = eax) a consumer wants the value to end in, 0 none
  uint16_t operand_room; // operands the node has room for
  void *attach;
  IlNode **operands; // points just behind the node

  IlNode *operand(int i) const { return operands[i]; }
};

// Attachment kinds.
enum : uint8_t {
  ATTACH_NONE = 0,
  ATTACH_ALIAS_LIST = 1,
  ATTACH_CASE_LIST = 2,
  ATTACH_TEXT = 3,
  ATTACH_DESCRIPTOR = 4,
  ATTACH_OVERFLOW = 5,
};

// A descriptor attachment (W-code forms 11, 38 and 42).
struct IlDescriptor {
  const uint8_t *words; // the record's bytes from offset 4 on
  uint32_t length;
  const char *text;
  uint16_t text_length;
  const char *text2;
  uint16_t text2_length;
};

// Node flags set here.
enum : uint32_t {
  NODE_UNTRANSLATED = 0x00000002,
  NODE_KEEP_TRANSLATION = 0x00000004, // never replaced by a copy of its register
  NODE_DUPLICATED = 0x00200000,
  NODE_KEEP = 0x80000000,
  // On a branch condition (level 3): the flags of an earlier compare answer
  // it. Its `link` holds that compare's number, which the condition that
  // makes the compare holds in its own `link`.
  NODE_SHARED_COMPARE = 0x80000000,
};

// One item of a multiway branch's case list: indexes words[0]..words[1]
// go to `label` (words[2] keeps the W-code label number).
struct CaseRecord {
  CaseRecord *link;
  int32_t words[5];
  IlSymbol *label;
};

struct IlBlock {
  IlBlock *next;
  IlBlock *prev;
  IlNode *first;
  int16_t loop_depth;
  uint16_t flags;
  void *opt_words[8];
};

struct IlAttr {
  uint8_t arity;
  uint8_t value;
  uint8_t call_class;  // 1 for calls
  uint8_t build_class; // statement-building class
  uint32_t attributes;
};

enum : uint32_t {
  IL_BEGINS_BLOCK = 0x0001,
  IL_NO_FALLTHROUGH = 0x0002,
  IL_CLOSES_CALLS = 0x0004,
  IL_TRANSPARENT = 0x0008,
  IL_COMMUTATIVE = 0x0010,
  IL_ASSOCIATIVE = 0x0020,
  IL_RELATIONAL = 0x0040,
  IL_CONDITIONAL = 0x0080,
  IL_TRANSFERS = 0x0100,
  IL_DEBUG = 0x0200,
  IL_LABEL_OPERAND = 0x0800,
};

constexpr int IL_OPCODE_COUNT = 133;
extern const IlAttr il_attr_table[IL_OPCODE_COUNT];

// Size class handles (made on first use).
struct PoolClass;
PoolClass *il_small_node_class();
PoolClass *il_block_class();

// A node with room for `operands` operands: a pooled small node for up to
// two, a cleared heap block otherwise. Counts start at 0.
IlNode *il_new_node(uint8_t opcode, uint16_t operands);
bool il_node_is_heap(const IlNode *node);
void il_set_value3(IlNode *node, int32_t value);
void il_set_value4(IlNode *node, int32_t value);
int32_t il_value3(const IlNode *node);
int32_t il_value4(const IlNode *node);
IlBlock *il_new_block();
void il_free_block(IlBlock *block);
void il_free_blocks(IlBlock *first);
// Releases every statement of BLOCK.
void il_release_statements(IlBlock *block);
// Releases every statement of the ring of blocks FIRST, then the blocks.
void il_release_blocks(IlBlock *first);

uint8_t il_negate_relation(uint8_t opcode);
uint8_t il_reverse_relation(uint8_t opcode);
bool il_relations_opposite(uint8_t a, uint8_t b);
bool il_relations_swapped(uint8_t a, uint8_t b);
void il_compute_height(IlNode *node);
void il_recompute_heights(IlNode *tree);
void il_release_node(IlNode *node, bool recursive);
IlNode *il_unlink_stmt(IlNode *stmt, IlBlock *first_block);
IlNode *il_insert_after(IlNode *node, IlNode *existing);
IlNode *il_insert_before(IlNode *node, IlNode *existing);
// Appends a statement to a list given by its first statement (may be null).
void il_append_stmt(IlNode **first, IlNode *stmt);
IlNode *il_last_stmt(IlNode *first);
// The first statement that is not transparent, or null.
IlNode *il_first_real_stmt(IlNode *first);

// Forgets the free lists (tests).
void il_reset();

// Tree utilities.
int il_count_calls(IlBlock *block, bool builtins);
struct IlParent {
  IlNode *parent;
  int index;
};
// The parent of `node` under `tree` (depth-first, operands in order); with
// `shared` set, subtrees used twice or more are not entered.
IlParent il_find_parent(IlNode *tree, IlNode *node, bool shared);
IlNode *il_jump_to_return(IlNode *jump);
bool il_is_compare_with_zero(const IlNode *node);
// A direct call as the W-code writes it: its class byte is 0 or the class of
// the routine called (a built-in's 66), not a kind a lowering set.
bool il_is_plain_direct_call(const IlNode *node);
IlNode *il_new_jump(IlSymbol *label);
IlNode *il_new_label_stmt(IlSymbol *label);
IlNode *il_new_fence_call();
IlNode *il_new_compare_zero(IlNode *node);
void il_copy_node(IlNode *destination, const IlNode *source);
IlNode *il_copy_tree(IlNode *node);
// Replaces every operand `old_node` under `tree` by `new_node`, entering only
// subtrees higher than `old_node`; each replacement releases one use of
// `old_node` and adds one to `new_node`. True when anything was replaced.
bool il_replace_subtree(IlNode *tree, IlNode *old_node, IlNode *new_node);
// True when `tree` names a symbol of `symbols` (a value-cell list), directly
// or, at optimization level 3, through a node's alias list.
struct ListCell;
bool il_tree_uses_symbols(IlNode *tree, ListCell *symbols);
// The pooled zero of the floating-constant pool (set by its owner), used by
// the zero tests and il_new_compare_zero.
extern IlSymbol *il_float_zero;
// The optimizer's current pass number (stamped on nodes it makes).
extern int32_t opt_pass_number;
