// Whether a class argument is passed by value: a class whose copies go through its copy
// constructor or end in its destructor is passed by its address instead.
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_type.h"

namespace orx::fe {

FeDecl *feCopyConstructor(FeClassType &cls) {
  for (FeDecl *d = cls.constructors ? cls.constructors->decl : nullptr; d; d = d->nextDecl()) {
    if (!d->type || !d->type->isFunction())
      continue;
    const auto &ps = static_cast<FeFunctionType *>(d->type)->params;
    if (!ps.empty() && ps[0].type && ps[0].type->isReference() &&
        static_cast<FeDerivedType *>(ps[0].type)->base->unqualified() == &cls &&
        (ps.size() == 1 || ps[1].hasDefault()))
      return d;
  }
  return nullptr;
}

bool feClassTakesByValue(FeClassType &cls, int) {
  const bool destructor = (cls.classFlags & FeClassType::kHasDestructor) || cls.destructor;
  return !destructor && !feCopyConstructor(cls);
}

} // namespace orx::fe
