// Multiway branches: a jump through a table of label addresses, the tables
// written after the procedure's code.
#pragma once

#include <cstdint>

struct IlNode;

// Translates a multiway branch (118) and queues its table.
void *h_multiway(IlNode *node);
bool sel_jump_tables_pending();
// Writes the queued tables into the read-only section and empties the queue;
// the labels must have their offsets in the code section.
void sel_emit_jump_tables();
// Forgets the queue (tests and run end).
void sel_forget_jump_tables();
