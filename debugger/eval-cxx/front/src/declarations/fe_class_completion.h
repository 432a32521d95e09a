// The checks and the member inheritance that finish a class definition (the class operations
// are FeClassType::inheritMembers, inheritMember, checkCompleted and setDefinitionRecord).
#pragma once

#include <cstdint>

namespace orx::fe {

class FeBinding;
class FeClassType;
class FeDecl;
class FeFunctionDecl;
class FeScope;

// The info record's switch that governs 3789 (as it governs 3790).
inline constexpr int kFeMultipleBaseSwitch = 5;

// A class-scope binding of BINDING's declaration in SCOPE with KIND, with copies (in reverse
// order) of its function records and hidden bindings.
FeBinding *feCopyInheritedBinding(const FeBinding *binding, FeScope *scope, uint8_t kind);
// 3293 when no declaration of BINDING's overload set overrides or matches the virtual VIRTUALFN.
void feCheckHiddenVirtual(FeBinding *binding, const FeDecl *virtualFn);
// Two final overriders of one virtual function reached through one virtual base: 3296, 3297
// or 3789.
void feCheckFinalOverriders(FeClassType &cls, FeBinding *binding);
void feFindSharedOverride(FeFunctionDecl *f, const FeDecl *g, FeClassType &cls,
                          FeFunctionDecl *overridden, FeClassType *virtualBase);
void feReportOverriderConflict(FeFunctionDecl *f, FeFunctionDecl *p, FeClassType &cls,
                               FeClassType *virtualBase);
// Whether some declaration of DECL's overload set is virtual.
bool feHasVirtualOverload(const FeDecl *decl);
// The second class and the second declaration recorded for an ambiguous binding.
FeClassType *feAmbiguityScope(const FeBinding *binding);
FeDecl *feAmbiguityDecl(const FeBinding *binding);

} // namespace orx::fe
