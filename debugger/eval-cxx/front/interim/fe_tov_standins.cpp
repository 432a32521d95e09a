// Least stand-ins until the registration of object-model temporaries is built: temporaries are
// registered only, and the registrations keep nothing. A class has no class-data declaration yet.
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {

FeDecl *feTovClassDataDecl(const FeClassType &) { return nullptr; }

bool feTovRegistersOnly(const FeTovClassData &) { return true; }

void tovRegisterLocalTemporary(FeTovClassData &, FeDecl *, FeScope *, FeCounted *, bool) {}

void tovRegisterFileTemporary(FeTovClassData &, FeDecl *, FeCounted *) {}

} // namespace orx::fe
