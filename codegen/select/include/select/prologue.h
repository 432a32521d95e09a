// The prologue and epilogue phase.
#pragma once

struct IlSymbol;

// Inserts the entry and exit sequences of the procedure's instruction list
// (hardware registers) and makes frame displacements final.
void cg_build_prologue_epilogue(IlSymbol *proc);
