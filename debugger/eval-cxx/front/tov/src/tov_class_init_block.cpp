// The class-initialisation block: version, flags, special procedures and counts of a class, and
// the addresses of the tables that list its methods.
#include "tov/tov_class_init_block.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_type.h"
#include "tov/tov_class_details.h"
#include "tov/tov_class_object.h"
#include "tov/tov_class_record.h"
#include "tov/tov_class_values.h"
#include "tov/tov_generated_records.h"
#include "tov/tov_method_tables.h"
#include "tov/tov_state.h"
#include "tov_emit_helpers.h"

#include <cstdio>
#include <memory>

namespace orx::fe {

namespace {

FeExpr *metaclassObject(TovState &state, FeTovClassData &record) {
  FeTovClassData *meta = record.metaclass ? record.metaclass->tovClassInfo : nullptr;
  if (!meta)
    return tovZero();
  FeExpr *object = tovClassObjectExpr(state, *meta, nullptr, false);
  return object ? makeAddressOfExpr(nullptr, FeSrcPos{}, object) : tovZero();
}

} // namespace

FeDecl *tovEmitClassInitBlock(TovState &state, FeTovClassData &record) {
  FeClassType *type = tovClassInitBlockType(state);
  if (record.cibVar)
    return record.cibVar;
  char name[32];
  std::snprintf(name, sizeof name, "__tov_cib%d", state.cibCounter++);
  FeIdent *ident = identLookup(name, -1, true);

  // The id table numbers the methods the stub tables address; both it and the override table
  // are made before the elements.
  FeExpr *idTable = nullptr;
  const int32_t idCount = tovEmitIdTable(state, record, &idTable);
  FeExpr *overrides = nullptr;
  const int32_t overrideCount = tovEmitOverrideTable(state, record, &overrides);

  const bool abi2 = record.flags & FeTovClassData::kAbiStyle2;
  std::unique_ptr<FeInitNode> elements;
  FeInitTail tail = &elements;
  auto add = [&tail](FeExpr *e) { appendLeaf(tail, e); };
  add(signedLong(1));
  add(tovEmitAllocationInfo(state, record));
  add(tovEmitNameSlot(state, record));
  add(signedLong(record.majorVersion));
  add(signedLong(record.minorVersion));
  add(tovClassFlags(state, record));
  add(tovParentMask(state, record));
  add(metaclassObject(state, record));
  add(tovClassInitProcValue(state, record));
  add(signedLong(0));
  add(tovInitProcValue(state, record));
  add(tovUninitProcValue(state, record));
  add(tovSpecial0ProcValue(state, record));
  add(tovSpecial1ProcValue(state, record));
  add(signedLong(record.publicDataSize));
  add(signedLong(record.embeddedCount));
  add(tovEmbeddedObjectTable(state, record));
  add(signedLong(idCount));
  add(idTable);
  add(signedLong(record.totalSlots));
  add(abi2 ? tovClassDataAddress(state, record) : tovZero());
  add(abi2 ? tovCClassDataAddress(state, record) : tovZero());
  add(tovClassInfoAddress(state, record));
  add(signedLong(record.baseCount));
  add(tovEmitParentIds(state, record));
  add(signedLong(static_cast<int32_t>(record.classList.size())));
  add(tovEmitClassListIds(state, record));
  add(signedLong(record.virtualCount));
  add(tovEmitStubTable(state, record, true));
  add(signedLong(record.inheritedVirtualCount));
  add(tovEmitStubTable(state, record, false));
  add(tovSpecialMemberTable(state, record));
  add(signedLong(record.introducedDefinedCount + record.introducedCount));
  add(tovEmitMethodDefinitions(state, record));
  add(signedLong(overrideCount));
  add(overrides);
  add(signedLong(record.redirectCount));
  add(tovRedirectTable(state, record));
  add(signedLong(record.generatedMethodCount));
  add(tovEmitGeneratedMethodTable(state, record));

  record.cibVar = declareStatic(state, type, std::move(elements), ident);
  return record.cibVar;
}

} // namespace orx::fe
