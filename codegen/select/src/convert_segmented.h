// Conversions to and from 16:16 segmented addresses (data type 22).
#pragma once

struct IlNode;
struct IlSymbol;

// The conversion node `n` whose source or target is of data type 22.
void *sel_convert_segmented(IlNode *n);
// The system routine that turns a flat address in eax into a 16:16 one.
IlSymbol *sel_flat_to_sel_routine();
// The system routine that turns a 16:16 address in eax into a flat one.
IlSymbol *sel_sel_to_flat_routine();
