// Inlining: the call graph of kept procedures, the order in which they are
// finished, and the copy of small procedures' bodies into their callers.
#pragma once

#include <cstdint>

struct EdgeCell;
struct IlNode;
struct IlSymbol;
struct KeptProc;

// The next kept procedure to finish, or null when none is ready.
KeptProc *pass_inlining();
// Records that `caller` calls `callee` (procedures defined in the unit).
void inl_record_call(IlSymbol *caller, IlSymbol *callee);
// The cell of `list` for `procedure`; else a new cell (count 0) put first.
EdgeCell *inl_edge_cell(EdgeCell **list, IlSymbol *procedure);
// Expands every call of `callee` in `caller`'s kept IL; the nodes added.
int32_t inl_inline_calls(IlSymbol *caller, IlSymbol *callee);
// Replaces the call held by `statement` (the call itself or an evaluate
// statement of it) by a copy of the callee's body, the caller being the
// current inlining caller; false when the call is refused and left alone.
// With `recurse`, the calls of the copied body are offered to Build
// Procedure in turn.
bool inl_expand_call(IlNode *statement, bool recurse = false);
// Whether a kept procedure of `size` nodes stays an inline candidate.
bool inl_within_size_limits(const IlSymbol *procedure, int32_t size);

// The procedures of the expansion under way.
struct InlineState {
  IlSymbol *caller = nullptr; // the procedure code is inlined into
  IlSymbol *callee = nullptr; // the procedure whose calls are expanded
  int32_t added = 0;          // nodes added to the caller by the current expansion
};
extern InlineState inl_state;

// Forgets the state kept between units (tests).
void inlining_reset();
// Starts the keys of copied debug blocks again.
void inl_reset_scope_keys();
