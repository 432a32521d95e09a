// The Walk's procedure-wide passes at level 3: the reference analysis before
// the Local Walk, and the passes across blocks after it.
#pragma once

#include <cstdint>

struct IlBlock;
struct IlNode;

// Deletes the doomed statements of the second walk, then collects every
// variable's references: values copied within a block are propagated, a
// local that is never read loses its stores, and a local with one constant
// definition has its uses replaced by the constant.
void walk_global(IlBlock *first);

// Pointer targets: indirect loads and stores through a local pointer that
// only ever holds one variable's address get that variable's alias list.
void walk_pointer_targets(IlBlock *first);
// Value facts from branches: after a branch that tells a variable's value,
// a doomed store of that value starts the path (first walk only).
void walk_branch_facts(IlBlock *first);
// Builds the doomed store of [low, high] into the variable loaded by
// `variable` and links it in before `before`; answers the store.
IlNode *walk_insert_fact(IlNode *variable, int32_t low, int32_t high, IlBlock *block,
                         IlNode *before);
// Forks and joins: expressions computed at the start of both paths of a
// fork are computed once before the branch, statements that end every way
// into a join once after it; answers true when blocks changed.
bool walk_join_points(IlBlock *first);
// In the last walk: where every way into a label ends by storing into one
// variable, the ways put the value into one free register and the label
// stores it; answers how many labels changed.
int walk_join_stores(IlBlock *first);
// One fork: the branch statement of `fork_block` and the block of its label.
// Answers the number of expressions hoisted.
int walk_hoist_common(IlBlock *fork_block, IlNode *branch, IlBlock *target_block);

// One join: the block `target`, whose label `references` statements name.
// While every way in ends with the same statement (a store or an evaluation
// without calls or shared values), that statement runs once after the label
// instead; answers the number of statements moved.
int walk_sink_common(IlBlock *first, IlBlock *target, int references);

// The Late Opts sub-phase, by the walk's pass flags.
void walk_late_opts(IlBlock *first);

// Switches the passes on (the Walk calls them at level 3), or off again.
void global_walk_install();
void global_walk_uninstall();
