// External class names of the object model and the nested-class name forms built from them.
#pragma once

#include <cstddef>
#include <string>

namespace orx::fe {

class FeClassType;
class FeDecl;
class FeScope;
struct FeIdent;
class FeStrBuf;
struct FeSrcPos;
struct FeTovClassData;
struct TovState;

// Appends CLS's nested name (enclosing classes first, joined by "__"); answers whether the
// own name wants case encoding.
bool tovNestedClassName(TovState &state, FeStrBuf &buf, FeClassType *cls);
// Adds to LENGTH the buffer size CLS's nested name needs; answers the number of levels it joins.
int tovNestedNameLength(size_t &length, FeClassType *cls);
// Appends "::" and the name of each enclosing non-template class of SCOPE, outermost first: its
// explicit object-model name, else its external name.
void tovQualifiedScopeName(TovState &state, FeStrBuf &buf, FeScope *scope);
// The identifier of the member's scope name, "::" and the member's object-model name.
FeIdent *tovQualifiedMemberIdent(TovState &state, FeDecl *member);
// The class's external name, derived, registered and stored on first use.
const std::string &tovClassExternalName(TovState &state, FeTovClassData &record, bool fix);
// Sets or checks the external name (3509: a fixed name would change; 3507: already taken in the
// class's scope).
void tovSetClassExternalName(TovState &state, FeTovClassData &record, const char *text,
                             bool alreadyEncoded, bool fix, const FeSrcPos *position);

// Appends, outermost first, each enclosing class's name and then CLS's own, each followed by SEP.
void tovAppendEnclosingNames(FeClassType *cls, FeStrBuf &buf, const char *sep);
std::string tovClassFlatPrefix(FeClassType *cls);      // "A_B_C_"
std::string tovClassQualifiedPrefix(FeClassType *cls); // "A::B::C::"
// The enclosing classes' prefix and the external name, cached in the record.
const std::string &tovFlatClassName(TovState &state, FeTovClassData &record);
const std::string &tovQualifiedClassName(TovState &state, FeTovClassData &record);

} // namespace orx::fe
