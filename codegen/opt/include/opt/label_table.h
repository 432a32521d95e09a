// The Walk's label table: per label symbol its block, jump and reference counts.
#pragma once

#include <cstdint>

struct IlBlock;
struct IlSymbol;

// Finds or makes the label's entry and adds the counts (one more reference
// for an address-taken label of language 3); records the block when given.
void label_table_add(IlSymbol *label, IlBlock *block, int32_t references, int32_t jumps);
// Sets the visited flag; answers its previous value (false without an entry).
bool label_table_mark_visited(IlSymbol *label);
bool label_table_contains(IlSymbol *label);
// Copies the two counts when the entry exists; false otherwise.
bool label_table_counts(IlSymbol *label, int32_t *references, int32_t *jumps);
int32_t label_table_ref_count(IlSymbol *label);
// One reference and `jumps` jumps fewer.
void label_table_drop_ref(IlSymbol *label, int32_t jumps);
IlBlock *label_table_block(IlSymbol *label);
// Calls `visit` on every entry (label, references).
void label_table_each(void (*visit)(IlSymbol *label, int32_t references));
void label_table_clear();
