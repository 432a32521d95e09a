// Least stand-ins until "C++ front end: the TOV object-model support" is built: the object model
// is off, so no class has object-model data.
#include "fe/fe_tov.h"

namespace orx::fe {

FeTovClassData *feTovClassData(const FeClassType &) { return nullptr; }

const char *feTovClassName(const FeTovClassData &) { return nullptr; }

bool feTovRegistersOnly(const FeTovClassData &) { return true; }

FeCounted *tovBuildResolveCall(FeTovClassData &, FeDecl *, FeScope *) { return nullptr; }

void tovRegisterLocalTemporary(FeTovClassData &, FeDecl *, FeScope *, FeCounted *, bool) {}

void tovRegisterFileTemporary(FeTovClassData &, FeDecl *, FeCounted *) {}

} // namespace orx::fe
