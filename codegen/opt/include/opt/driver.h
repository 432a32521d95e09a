// The optimizer driver: the phase sequence of one procedure by level, and the
// phases that plug into it.
#pragma once

#include <cstdint>

struct IlBlock;
struct IlNode;
struct IlSymbol;

// The head of a loop record: Loop Build makes the list, inner loops first.
struct OptLoop {
  OptLoop *next;
  IlBlock *header;
  int16_t region_depth; // guarded-region depth at the header's start
  uint8_t flags;        // 0x04 inside a guarded region, 0x10 holds a global label
};

enum : uint8_t { LOOP_IN_GUARDED_REGION = 0x04, LOOP_HAS_GLOBAL_LABEL = 0x10 };

// Phases of other parts of the optimizer; a null entry is skipped.
struct OptPhases {
  void (*home_register_parms)(IlBlock *first) = nullptr;
  void (*tail_recursion)(IlBlock *first) = nullptr;
  void (*cse_block)(IlBlock *block) = nullptr;
  // Loop Build: true when loops were found; the list from loop_list.
  bool (*loop_build)(IlBlock *first) = nullptr;
  OptLoop *(*loop_list)() = nullptr;
  void (*invariant)(OptLoop *loop, int mode) = nullptr;
  void (*induction)(OptLoop *loop) = nullptr;
  bool (*unrolling)(OptLoop *loop) = nullptr; // true when unrolled away
  void (*loop_reg_assign)(OptLoop *loop, IlBlock *first) = nullptr;
  void (*loop_list_free)() = nullptr;
  // Level-3 tree adjustments and Adjust Trees.
  void (*order_register_stores)(IlBlock *block) = nullptr;
  void (*adjust_tree)(IlNode *statement, IlNode *parent, IlBlock *block) = nullptr;
  void (*merge_register_values)(IlBlock *first) = nullptr;
  void (*adjust_trees)(IlBlock *first) = nullptr;
};
extern OptPhases opt_phases;

// The Optimizer phase of one procedure; answers its first block.
IlBlock *pass_optimizer(IlBlock *first, bool inline_prepass);
// Counts the uses of the procedure's automatic items into their use weights
// (level 3, after the optimizer): the frame layout sorts and drops by them.
void opt_weigh_frame_items(IlBlock *first, const IlSymbol *procedure);
// Common-subexpression elimination over every block (phase 31).
void pass_cse(IlBlock *first);
// OBE_NOOPT: "ALL"/"all" at its start, or the name as one of its words.
bool opt_in_noopt_list(const char *procedure_name);
// Puts the phases the back end runs by default into opt_phases and the
// Walk's tables (the first pass_optimizer does it when the Walk has none).
void optimizer_install_phases();
// Installs the optimizer as the back end's optimizer services.
void optimizer_install();
