// Call edges between kept procedures: removal and release of the cells.
#include "wcode/build.h"

#include "driver/messages.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

namespace {

// Looked up on first use by edge_cell_class and forgotten by edge_cells_reset.
PoolClass *g_edge_class = nullptr;

KeptProc *kept_of(IlSymbol *s) {
  ProcExt *p = s != nullptr ? s->proc() : nullptr;
  return p != nullptr ? p->kept : nullptr;
}

// Removes at most one cell, the first that names the procedure; a list without one is left
// unchanged.
void remove_cell(EdgeCell **list, const IlSymbol *procedure) {
  for (EdgeCell **link = list; *link != nullptr; link = &(*link)->next)
    if ((*link)->procedure == procedure) {
      EdgeCell *cell = *link;
      *link = cell->next;
      pool_class_free(edge_cell_class(), cell);
      return;
    }
}

void free_cells(EdgeCell **list) {
  while (EdgeCell *cell = *list) {
    *list = cell->next;
    pool_class_free(edge_cell_class(), cell);
  }
}

} // namespace

PoolClass *edge_cell_class() {
  if (g_edge_class == nullptr)
    g_edge_class = pool_size_class(sizeof(EdgeCell));
  return g_edge_class;
}

void edge_cells_reset() { g_edge_class = nullptr; }

// Takes procedure out of the callers of other, and does nothing when other has no kept record.
void edge_remove_caller(IlSymbol *procedure, IlSymbol *other) {
  if (KeptProc *k = kept_of(other))
    remove_cell(&k->callers, procedure);
}

void edge_remove_callee(IlSymbol *procedure, IlSymbol *other) {
  if (KeptProc *k = kept_of(other))
    remove_cell(&k->callees, procedure);
}

// Each edge has a cell at both ends, so the callee's cell is removed before this list is freed.
// For a procedure that calls itself the walk stays valid, as the cell removed is on callers while
// the walk follows callees.
void kept_proc_drop_callees(KeptProc *p, uint32_t) {
  for (EdgeCell *c = p->callees; c != nullptr; c = c->next)
    edge_remove_caller(p->symbol, c->procedure);
  free_cells(&p->callees);
}

// The mirror of kept_proc_drop_callees. A warning per caller is issued only when
// DROP_REPORT_REFUSED is passed and the procedure has flag 0x400.
void kept_proc_drop_callers(KeptProc *p, uint32_t flags) {
  const ProcExt *e = p->symbol != nullptr ? p->symbol->proc() : nullptr;
  bool report = (flags & DROP_REPORT_REFUSED) && e != nullptr && (proc_flag_word(e) & 0x400);
  for (EdgeCell *c = p->callers; c != nullptr; c = c->next) {
    if (report)
      inl_warn_not_inlined(p->symbol, c->procedure);
    edge_remove_callee(p->symbol, c->procedure);
  }
  free_cells(&p->callers);
}

void kept_proc_drop_enclosing(KeptProc *p) { free_cells(&p->third); }

void inl_warn_not_inlined(IlSymbol *callee, IlSymbol *caller) {
  MsgContext *msg = msg_get();
  msg_add_insert(msg, sym_name_cstr(callee));
  msg_add_insert(msg, sym_name_cstr(caller));
  msg_issue(msg, 31, 4);
}
