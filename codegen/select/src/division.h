// Handlers of integer division, remainder and modulus.
#pragma once

struct IlNode;

void *sel_div(IlNode *n);
void *sel_rem(IlNode *n);
void *sel_mod(IlNode *n);
