// Transform #1: the tree rewrites and statement workers that run between
// statement building and inlining.
#pragma once

#include <cstdint>

struct IlBlock;
struct IlNode;
struct IlSymbol;
struct LinkCell;
struct ListCell;

// Procedure flag-word bits read and set here.
enum : uint32_t {
  PF_CALLS_DEEPER = 0x00000008,
  PF_PARMDWORDS = 0x00000080,
  PF_ARG_BYTES = 0x00000100,
  PF_HAS_64BIT = 0x00004000,
  PF_NESTED = 0x00010000,
  PF_HIDDEN_ARG = 0x00020000,
  PF_SETJMP = 0x00100000,
  PF_NEVER_RETURNS = 0x00200000,
  PF_SPLIT = 0x00400000,
  PF_ALLOCA = 0x00800000,
};

// State of the pass.
extern IlNode *xf_cur_stmt;
extern LinkCell *xf_shared_visits;
extern IlNode *xf_last_line_stmt;
extern IlSymbol *tls_index_routine;
extern IlSymbol *xf_return_temp;
// Set by a worker whose result statement still has to be walked.
extern bool xf_redo;
extern IlBlock *xf_first_block;

void pass_transform1(IlBlock *first);
IlNode *xf_walk(IlNode *node, IlBlock *block);
// Adds a hidden argument to a call (39 or 41) that has room for it.
IlNode *xf_add_argument(IlNode *call, IlNode *argument);
// The last block of the list that starts at `block` (cached until the next reset).
IlBlock *proc_last_block(IlBlock *block);
ListCell *il_address_refs(IlNode *address);
// 4, 8 or 16: the narrowest floating size that holds the 80-bit extended
// value (little-endian significand, then sign and exponent) exactly.
int float_min_size(const uint8_t extended[10]);
// Forgets the pass state (tests).
void xf_reset();

// Shared helpers of the workers.
// Replaces `old_node` by `replacement`: recorded for its other parents when
// shared, else released (not its operands).
void xf_replace(IlNode *old_node, IlNode *replacement);
// The default rule for a node that stays: a visits cell when shared.
IlNode *xf_keep(IlNode *node);
// A new node with counts 1.
IlNode *xf_new(uint8_t opcode, uint16_t operands, uint8_t data_type, int32_t size);
void xf_set_operand(IlNode *parent, int index, IlNode *operand);
// A direct or indirect call (39 or 41); false for null.
bool xf_is_call(const IlNode *node);
// The node's alias list, or null.
ListCell *xf_aliases(const IlNode *node);
// Frees the node's alias list, leaving nothing attached.
void xf_drop_aliases(IlNode *node);
// At level 3 a one-cell alias list of `symbol` with the cell flags.
void xf_alias(IlNode *node, IlSymbol *symbol, uint32_t cell_flags);
// Sets flag bits on the current procedure (and its primary entry).
void xf_mark_proc(uint32_t bits);
// The first flag byte of a routine's linkage.
uint8_t xf_linkage_flags(const IlSymbol *routine);
bool xf_returns_in_memory(const IlSymbol *routine);
// Inserts a statement before `before` in `block`, updating its first statement.
void xf_insert_before(IlNode *stmt, IlNode *before, IlBlock *block);
// A node of two operands with counts 1.
IlNode *xf_binary(uint8_t opcode, IlNode *left, IlNode *right, uint8_t data_type, int32_t size);
// A reference (30) of `symbol` with counts 1 and, at level 3, its alias cell.
IlNode *xf_reference(IlSymbol *symbol, uint8_t data_type, int32_t size, uint32_t cell_flags);
// Data types 2, 4, 5, 6 and 22.
bool xf_integer_like(uint8_t data_type);
// An access replaced by a conversion, to its type and size, of a copy that
// reads its symbol at the symbol's declared type and size.
IlNode *xf_read_as_declared(IlNode *access);
// Conversion (65) of `operand` to the type and size.
IlNode *xf_convert(IlNode *operand, uint8_t data_type, int32_t size);
// Integer constant with the value's low and high words.
IlNode *xf_constant(int64_t value, uint8_t data_type, int32_t size);
// A direct call of "__getTLSindex" (made on first use), evaluated by a new
// statement before `before`; counts 2 (the evaluation and the caller's use).
IlNode *xf_tls_call(IlNode *before, IlBlock *block);
// A copy of `node` turned into `opcode` with room for `room` operands, no
// operands, counts 1 and no list links.
IlNode *xf_turned(const IlNode *node, uint8_t opcode, uint16_t room);
// Links `added` into the block list right after `block`.
void xf_link_block_after(IlBlock *block, IlBlock *added);
// Adds one use and one reference; returns the node.
IlNode *xf_use(IlNode *node);

// Statement and tree workers.
IlNode *xf_relation_value(IlNode *node);
// A floating constant reference of 8 or 16 bytes whose value fits in fewer:
// the conversion that now stands for it, or null when it stays.
IlNode *xf_narrow_float(IlNode *reference);
IlNode *xf_load_indirect(IlNode *load);
IlNode *xf_var_address(IlNode *address, IlBlock *block);
IlNode *xf_store_var(IlNode *store, IlBlock *block);
IlNode *xf_store_indirect(IlNode *store);
void xf_jump_condition(IlNode *jump);
void xf_entry(IlNode *entry, IlBlock *block);
void xf_parameter_stmt(IlNode *parameter, IlBlock *block);
IlNode *xf_set_return(IlNode *statement, IlBlock *block);
IlNode *xf_return(IlNode *statement, IlBlock *block);
void xf_eval_call(IlNode *statement);
IlNode *xf_fill(IlNode *statement, IlBlock *block);
IlNode *chk_lower(IlNode *check, IlBlock *block);
IlNode *xf_select(IlNode *select, IlBlock *block);
// Gives a multiway branch without a default one and its range guard.
IlNode *xf_multiway(IlNode *multiway, IlBlock *block);
IlNode *xf_bitfield_load(IlNode *load);
IlNode *xf_bitfield_store(IlNode *store);
