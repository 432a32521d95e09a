// Least stand-in until the virtual-function table entry class of the run-time type descriptors is
// built: the class is made with its two members.
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_type_info.h"

#include <memory>

namespace orx::fe {

namespace {
FeClassType *gEntry = nullptr;
} // namespace

FeClassType *feVtableEntryClass() {
  if (gEntry)
    return gEntry;
  FeIdent *name = identLookup("__vtbl_entry", -1, true);
  gEntry = static_cast<FeClassType *>(feKeepMadeType(std::make_unique<FeClassType>(name, 76)));
  const std::pair<const char *, FeType *> fields[] = {
      {"__faddr", FeType::pointerTo(feNewFunctionType(feBuiltinType('v')), nullptr)},
      {"__tdisp", feBuiltinType('l')}};
  for (const auto &[field, type] : fields) {
    FeBinding *b = feDeclareVariable(identLookup(field, -1, true), type, gEntry, false, true);
    if (auto *v = b ? dynamic_cast<FeVarDecl *>(b->decl) : nullptr)
      v->storage = 99;
  }
  gEntry->markDefined();
  gEntry->layOut();
  return gEntry;
}

void feVtableEntryClassForget() { gEntry = nullptr; }

} // namespace orx::fe
