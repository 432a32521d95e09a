// The class-initialisation block: version, flags, special procedures and counts of a class, and
// the addresses of the tables that list its methods.
#include "tov_class_init_block.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_type.h"
#include "tov/tov_class_object.h"
#include "tov/tov_state.h"
#include "tov_class_details.h"
#include "tov_class_record.h"
#include "tov_class_values.h"
#include "tov_emit_helpers.h"
#include "tov_generated_records.h"
#include "tov_method_tables.h"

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
  appendLeaf(tail, signedLong(1));
  appendLeaf(tail, tovEmitAllocationInfo(state, record));
  appendLeaf(tail, tovEmitNameSlot(state, record));
  appendLeaf(tail, signedLong(record.majorVersion));
  appendLeaf(tail, signedLong(record.minorVersion));
  appendLeaf(tail, tovClassFlags(state, record));
  appendLeaf(tail, tovParentMask(state, record));
  appendLeaf(tail, metaclassObject(state, record));
  appendLeaf(tail, tovClassInitProcValue(state, record));
  appendLeaf(tail, signedLong(0));
  appendLeaf(tail, tovInitProcValue(state, record));
  appendLeaf(tail, tovUninitProcValue(state, record));
  appendLeaf(tail, tovSpecial0ProcValue(state, record));
  appendLeaf(tail, tovSpecial1ProcValue(state, record));
  appendLeaf(tail, signedLong(record.publicDataSize));
  appendLeaf(tail, signedLong(record.embeddedCount));
  appendLeaf(tail, tovEmbeddedObjectTable(state, record));
  appendLeaf(tail, signedLong(idCount));
  appendLeaf(tail, idTable);
  appendLeaf(tail, signedLong(record.totalSlots));
  appendLeaf(tail, abi2 ? tovClassDataAddress(state, record) : tovZero());
  appendLeaf(tail, abi2 ? tovCClassDataAddress(state, record) : tovZero());
  appendLeaf(tail, tovClassInfoAddress(state, record));
  appendLeaf(tail, signedLong(record.baseCount));
  appendLeaf(tail, tovEmitParentIds(state, record));
  appendLeaf(tail, signedLong(static_cast<int32_t>(record.classList.size())));
  appendLeaf(tail, tovEmitClassListIds(state, record));
  appendLeaf(tail, signedLong(record.virtualCount));
  appendLeaf(tail, tovEmitStubTable(state, record, true));
  appendLeaf(tail, signedLong(record.inheritedVirtualCount));
  appendLeaf(tail, tovEmitStubTable(state, record, false));
  appendLeaf(tail, tovSpecialMemberTable(state, record));
  appendLeaf(tail, signedLong(record.introducedDefinedCount + record.introducedCount));
  appendLeaf(tail, tovEmitMethodDefinitions(state, record));
  appendLeaf(tail, signedLong(overrideCount));
  appendLeaf(tail, overrides);
  appendLeaf(tail, signedLong(record.redirectCount));
  appendLeaf(tail, tovRedirectTable(state, record));
  appendLeaf(tail, signedLong(record.generatedMethodCount));
  appendLeaf(tail, tovEmitGeneratedMethodTable(state, record));

  record.cibVar = declareStatic(state, type, std::move(elements), ident);
  return record.cibVar;
}

} // namespace orx::fe
