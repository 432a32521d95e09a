// Least stand-ins until "C++ front end: the TOV object-model support" is built: the object model
// is off: a class has object-model data only when its class-information link was set.
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {

FeTovClassData *feTovClassData(const FeClassType &cls) { return cls.tovClassInfo; }

const char *feTovClassName(const FeTovClassData &) { return nullptr; }

bool feTovRegistersOnly(const FeTovClassData &) { return true; }

FeCounted *tovBuildResolveCall(FeTovClassData &, FeDecl *, FeScope *) { return nullptr; }

void tovRegisterLocalTemporary(FeTovClassData &, FeDecl *, FeScope *, FeCounted *, bool) {}

void tovRegisterFileTemporary(FeTovClassData &, FeDecl *, FeCounted *) {}

} // namespace orx::fe
