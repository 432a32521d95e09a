// The printable name of the function being compiled.
#pragma once

#include "fe/fe_decl.h"
#include "fe/fe_ident.h"

namespace orx::fe {

// The name as an entry of the text table, kept until the current function changes; the empty
// text when there is none.
const FeTextEntry *feCurrentFunctionNameText();
// Makes DECL current (saving the function that was current, if any).
void feEnterFunctionName(FeDecl *decl);
// Goes back to the saved function; with none saved, no function is current.
void feLeaveFunctionName();

} // namespace orx::fe
