// The front end's own mangled names for decorated names ("?f@@YAHHPAD@Z" gives f__FiPc).
#pragma once

#include "istring.hpp"

class MS_Qualifier;
class MS_Symbol;

// OUT receives the front end's name of DECORATED: 0 when converted, 1 when DECORATED does not
// decode or gives no name (OUT is then DECORATED itself).
int mangledFromDecorated(const char *decorated, IString &out);

// The front end's name of a decoded symbol; empty for kinds that have none.
IString mangledSymbolName(const MS_Symbol &symbol);

// The class part of a name: 1A, or Q2_1A1B for nested scopes.
IString mangledQualifier(const MS_Qualifier &qualifier);

// The letters of a type text: "const char *" gives PCc.
IString typeLetters(const char *typeText);

// Removes the words in front of the declared name ("int A::f(void) const" keeps
// "A::f(void) const").
void stripDeclarationPrefix(IString &text);
