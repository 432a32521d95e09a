// Statement building: the evaluation stack that turns operator nodes into
// statement trees.
#pragma once

#include <cstdint>

struct IlNode;
struct IlBlock;
struct ChunkedArray;

struct StatementState {
  int32_t top = -1;
  IlNode *pushed_back = nullptr;
  uint16_t line = 0;
  int32_t real_statements = 0; // non-transparent statements of the procedure
};

extern StatementState wc_stmt;
extern ChunkedArray wc_stack;

void wc_stack_init();
void wc_stack_free();
// Builds statements until one statement node has been built; answers the
// chain (linked through next/prev, the first's prev the last) and stores
// its last statement in *tail. Null at the end of the procedure's W-code.
IlNode *wc_build_statements(IlNode **tail);
// The node after the statements built so far (read into the pushed-back
// slot when needed); null at the end of the input.
IlNode *wc_peek_node();
// Saves conflicting stack values before a store or load.
void wc_spill_stack(IlNode *node, IlNode **head, IlNode **tail);
IlNode *wc_spill_entry(int32_t depth);
// Pulls calls out of expressions into evaluate statements before `stmt`
// (a statement of the list that starts at *first).
void wc_hoist_calls(IlNode *node, IlNode *parent, IlNode *stmt, IlNode **first);
// True when evaluating `tree` may read or change what `node` reads or writes.
bool il_trees_conflict(IlNode *tree, IlNode *node);

// Stack access (tests).
int32_t wc_stack_depth();
IlNode *wc_stack_at(int32_t depth_from_top);
void wc_statements_reset();
