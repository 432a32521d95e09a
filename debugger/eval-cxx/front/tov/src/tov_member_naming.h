// What the method and attribute records share: registering a member name in its class.
#pragma once

#include "fe/fe_src_pos.h"

#include <vector>

namespace orx::fe {

class FeClassType;
class FeDecl;
struct FeTovClassData;
struct TovState;

// The position an explicitly given name is registered at: the current token's.
FeSrcPos tovCurrentTokenPosition(TovState &state);
// Registers NAME for DECL in OWNER's registry; on a clash reports 3508, then 3378 with the earlier
// place unless that is the null position.
void tovRegisterMemberName(FeTovClassData &owner, const char *name, FeDecl *decl,
                           const FeSrcPos &position);
// Whether the member's identifier starts with an underscore (its name is then the encoded form).
bool tovStartsWithUnderscore(const FeDecl *decl);
// The class's own member declarations, overloads included, in declaration order.
std::vector<FeDecl *> tovClassMembers(FeClassType &cls);
// A member of a template's type parameter not bound yet: it has no type of its own.
bool tovOfTemplateParameterType(const FeDecl *decl);

} // namespace orx::fe
