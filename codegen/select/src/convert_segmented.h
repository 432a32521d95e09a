// Conversions to and from 16:16 segmented addresses (data type 22).
#pragma once

struct IlNode;

// The conversion node `n` whose source or target is of data type 22.
void *sel_convert_segmented(IlNode *n);
