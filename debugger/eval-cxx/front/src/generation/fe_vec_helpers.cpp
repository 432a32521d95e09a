// The array helpers' declarations: nine run-time functions of C linkage, the deletion helper by
// the debug-memory switch at the first request, and the pointer types of their parameters.
#include "fe/fe_vec_helpers.h"

#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_target.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

#include <vector>

namespace orx::fe {

namespace {

constexpr uint8_t kHelperLinkage = 2;
constexpr int kHelperCount = 9;

struct Helpers {
  FeDecl *table[kHelperCount] = {};
  FeType *allocator = nullptr;
  FeType *deallocator = nullptr;
  FeType *tovDeallocator = nullptr;
};
Helpers &helpers() {
  static Helpers h;
  return h;
}

FeType *ptr(FeType *t) { return FeType::pointerTo(t, nullptr); }
FeType *voidPtr() { return ptr(feBuiltinType('v')); }
FeType *constCharPtr() { return ptr(FeType::qualifiedVariant(true, false, feBuiltinType('c'))); }
FeType *unsignedInt() { return feBuiltinType('i', kFeUnsignedMod); }
FeType *functionPtr() { return ptr(feNewFunctionType(feBuiltinType('v'))); }

std::vector<FeParamEntry> params(std::initializer_list<FeType *> types) {
  std::vector<FeParamEntry> out;
  for (FeType *t : types)
    out.push_back(FeParamEntry{t, nullptr, nullptr});
  return out;
}

uint8_t pointerLinkage() { return feCurrentTarget().declarationMode(2); }

FeDecl *declare(const char *name, FeType *result, std::vector<FeParamEntry> list) {
  return feDeclareRuntimeFunction(identLookup(name, -1, true),
                                  feFunctionOf(result, std::move(list), kHelperLinkage),
                                  kHelperLinkage);
}

} // namespace

bool &feDebugMemorySwitch() {
  static bool on = false;
  return on;
}

FeType *feVecAllocatorPtrType() {
  FeType *&t = helpers().allocator;
  if (!t)
    t = ptr(feFunctionOf(voidPtr(), params({unsignedInt()}), pointerLinkage()));
  return t;
}

namespace {

FeType *deallocatorPtr(FeType *object) {
  return ptr(feFunctionOf(feBuiltinType('v'),
                          feDebugMemorySwitch() ? params({object, constCharPtr(), unsignedInt()})
                                                : params({object}),
                          pointerLinkage()));
}

} // namespace

FeType *feVecDeallocatorPtrType() {
  FeType *&t = helpers().deallocator;
  if (!t)
    t = deallocatorPtr(voidPtr());
  return t;
}

FeType *feTovVecDeallocatorPtrType() {
  FeType *&t = helpers().tovDeallocator;
  if (!t)
    t = deallocatorPtr(feTovObjectPtrType());
  return t;
}

void feDeclareVecHelpers() {
  FeDecl **table = helpers().table;
  if (table[kFeVecDelete])
    return;
  FeType *l = feBuiltinType('l'), *v = voidPtr(), *p = functionPtr();
  // The function-pointer parameters of assignment and copy may be plain addresses.
  FeType *q = feCurrentTarget().arrayHelpersTakeFunctionPointers() ? v : p;
  FeType *d = feVecDeallocatorPtrType(), *a = feVecAllocatorPtrType(), *tov = ptr(tovClassType());
  table[kFeVecDelete] =
      feDebugMemorySwitch()
          ? declare("__vec__debug__delete2", feBuiltinType('v'),
                    params({v, constCharPtr(), unsignedInt(), l, l, p, d}))
          : declare("__vec__delete2", feBuiltinType('v'), params({v, l, l, p, d}));
  table[kFeVecNew] = declare("__vec__new", v, params({v, l, l, p, p}));
  table[kFeVecNew2] = declare("__vec__new2", v, params({v, l, l, p, p, a, d}));
  table[kFeVecAssign] = declare("__vec__assign", v, params({v, v, l, l, q}));
  table[kFeVecCopy] = declare("__vec__copy", v, params({v, v, l, l, q, q}));
  table[kFeVecNewPlace] = declare("__vec__new__place", v, params({v, l, l, p, p}));
  table[kFeVecNewTov] = declare("__vec__new__tov", v, params({v, l, l, p, p, tov}));
  table[kFeVecNewPlaceTov] = declare("__vec__new__place__tov", v, params({v, l, l, p, p, tov}));
  table[kFeVecCopyTov] = declare("__vec__copy__tov", v, params({v, v, l, l, q, q, tov}));
}

FeDecl *feVecHelperDecl(FeVecHelperKind kind) {
  if (kind >= kHelperCount)
    return nullptr;
  feDeclareVecHelpers();
  return helpers().table[kind];
}

FeDecl *feVecDummyDtorDecl() { return declare("__vec__dummyDtor", voidPtr(), {}); }

void feVecHelpersForget() { helpers() = Helpers{}; }

} // namespace orx::fe
