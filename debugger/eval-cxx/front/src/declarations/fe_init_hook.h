// The question a declaration statement asks for each object it declares: whether the object's
// initialization was handled elsewhere. Nothing handles one in the evaluator, so declarations are
// checked but initial values are never evaluated.
#pragma once

namespace orx::fe {

class FeDecl;
class FeExpr;
class FeScope;
class FeType;
struct FeSrcPos;

// False; none of the arguments, the two out flags included, is changed.
bool feInitHandledHook(FeDecl *object, FeType *type, FeExpr *initializer, FeScope *scope,
                       const FeSrcPos &position, bool *constructed, bool *needsCleanup);

} // namespace orx::fe
