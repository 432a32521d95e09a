// Translation of the optimizer's register loads and binding lists.
#pragma once

struct IlNode;
struct IlSymbol;

// IL code 130: the register named by the node's first value word as it
// arrived at the procedure's entry (entry block only; a floating register
// only after the entry's floating binding list).
void *sel_register_load(IlNode *n);
// IL code 132: a register binding list; it emits nothing of its own. At the
// entry a floating list gives the x87 stack its arrived values.
void *sel_register_binding(IlNode *s);

// An unprototyped procedure with parameters under a linkage whose callers
// describe their register arguments in a descriptor word.
bool sel_stores_described_arguments(const IlSymbol *procedure);
// The entry code of such a procedure: the register arguments that the
// caller's descriptor names go to their slots (floating ones leave the x87
// stack as they are stored).
void sel_store_described_arguments(IlSymbol *procedure);
