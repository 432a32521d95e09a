// Build Procedure and Process WCode: the next procedure's blocks for Translate.
#pragma once

#include <cstdint>

struct IlBlock;
struct IlNode;
struct IlSymbol;
struct PoolClass;

struct EdgeCell {
  EdgeCell *next;
  IlSymbol *procedure;
  int32_t count;
};

struct KeptProc {
  KeptProc *next;
  int32_t size;
  IlSymbol *symbol;
  EdgeCell *callers;
  EdgeCell *callees;
  EdgeCell *third;
  IlBlock *blocks;
  bool prepared;
};

struct BuildState {
  KeptProc *kept_procs = nullptr;
  int32_t inline_total = 0;
  int32_t kept_count = 0;
  bool wcode_ended = false;
  bool budget_stop = false;
  bool count_stop = false;
  IlBlock *global_blocks = nullptr;
  uint8_t last_opcode = 0;
};

extern BuildState build_state;

IlBlock *pass_build_procedure();
bool build_next_procedure(IlBlock **slot);
IlBlock *build_pick_procedure();
IlBlock *pass_process_wcode();
IlBlock *wcode_build_block();
KeptProc *kept_proc_new(IlSymbol *procedure);
void kept_proc_prepare(KeptProc *p);
void kept_proc_classify(KeptProc *p);
void kept_proc_unlink(KeptProc *p, bool free_record);
void kept_proc_discard(KeptProc *p);
int32_t build_expand_calls(KeptProc *p);
// Offers one statement's call to inlining; the nodes added, 0 when the call
// stays.
int32_t build_offer_call(IlNode *statement);
bool encl_all_done(const IlSymbol *procedure);
// Step 2 of Build Procedure: candidates that may no longer be inlined.
void build_withdraw_candidates();
// Places the debug scope statements of a procedure (debug output at level 3).
void dbg_place_scope_stmts(IlBlock *first);
// Counts the nodes of a tree (each node once per use).
int32_t build_tree_size(const IlNode *tree);

// Edge cells of kept procedures: released to their own pool size class.
PoolClass *edge_cell_class();
// Removes `procedure`'s cell from `other`'s callers (callees) list.
void edge_remove_caller(IlSymbol *procedure, IlSymbol *other);
void edge_remove_callee(IlSymbol *procedure, IlSymbol *other);
enum : uint32_t { DROP_REPORT_REFUSED = 0x01 };
// Releases the procedure's callees (callers) list and the matching cells of
// the other procedures; with DROP_REPORT_REFUSED and inlining requested for
// the procedure, each caller is reported by message 31.
void kept_proc_drop_callees(KeptProc *p, uint32_t flags);
void kept_proc_drop_callers(KeptProc *p, uint32_t flags);
// Releases the third list: the enclosing procedures noted when the procedure
// was chosen.
void kept_proc_drop_enclosing(KeptProc *p);
// Message 31: `callee` could not be inlined into `caller`.
void inl_warn_not_inlined(IlSymbol *callee, IlSymbol *caller);

void build_reset();
void edge_cells_reset();
