// Method tables of the class-initialisation block.
#include "tov/tov_method_tables.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_type.h"
#include "tov/tov_class_record.h"
#include "tov/tov_class_values.h"
#include "tov/tov_declarations.h"
#include "tov/tov_generated_records.h"
#include "tov/tov_ids.h"
#include "tov/tov_method_record.h"
#include "tov/tov_special_names.h"
#include "tov/tov_state.h"

#include <string>

namespace orx::fe {

namespace {

FeType *ptr(FeType *t) { return FeType::pointerTo(t, nullptr); }

bool isTokenMethod(const FeDecl *d) {
  return d && d->type && d->type->form() == FeTypeForm::Function &&
         (static_cast<FeFunctionType *>(d->type)->functionFlags & kTovFnTokenCall);
}

bool introducedHere(const FeTovClassData &record, const FeDecl *d) {
  const TovMethodRecord *m = tovMethodRecordOf(d);
  return m && m->introducingClass == &record && m->owningClass == &record;
}

// Pure virtual (bits 20 and 22) and without a definition of its own.
bool pureWithoutDefinition(const FeDecl *d) {
  constexpr uint32_t kPureVirtual = kFeDeclVirtual | (1u << 22);
  return (d->flags & kPureVirtual) == kPureVirtual && !(d->flags & kFeDeclDefined);
}

FeClassType *overrideElementType(TovState &state) {
  if (!state.overrideElementType)
    state.overrideElementType =
        tovMakeStructType(feUniqueIdent(), {{nullptr, ptr(ptr(ptr(feBuiltinType('c'))))},
                                            {nullptr, tovVoidFnPtr(state)}});
  return state.overrideElementType;
}

} // namespace

FeExpr *tovProcedureValue(TovState &state, FeTovClassData &record, FeDecl *member) {
  if (!member)
    return tovZero();
  FeDecl *target = pureWithoutDefinition(member) ? fePureVirtualCalledDecl() : member;
  if (!target)
    return tovZero();
  return makeCastExpr(nullptr, FeSrcPos{}, tovVoidFnPtr(state), tovDirectAddress(record, target));
}

void tovEmitOverrideEntry(TovState &state, FeTovClassData &record,
                          std::unique_ptr<FeInitNode> *&tail, FeDecl *member, const char *name) {
  std::string text;
  if (name) {
    text = name;
  } else if (TovMethodRecord *m = tovMethodRecordOf(member)) {
    text = tovMethodName(state, *m, false);
  }
  auto element = std::make_unique<FeInitNode>();
  element->nested = tovLeafInit(tovEmitIdPointer(state, record, text.c_str()));
  element->nested->next = tovLeafInit(tovProcedureValue(state, record, member));
  *tail = std::move(element);
  tail = &(*tail)->next;
}

void tovEmitVariantOverrides(TovState &state, FeTovClassData &record, TovVariantEntry (&table)[4],
                             FeIdent *(*name)(TovState &, int, int),
                             std::unique_ptr<FeInitNode> *&tail) {
  // Indexed [const][volatile]; the const-volatile entry is never a substitute.
  for (int i : {0, 2, 1})
    if (table[i].substituted && table[i].member)
      tovEmitOverrideEntry(state, record, tail, table[i].member, name(state, i / 2, i % 2)->text);
}

int32_t tovEmitOverrideTable(TovState &state, FeTovClassData &record, FeExpr **table) {
  const int32_t count = record.overrideCount + record.specialMemberCount;
  if (count == 0) {
    if (table)
      *table = tovZero();
    return 0;
  }
  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  for (const TovClassEntry &e : record.entries)
    if ((e.kind == 2 || e.kind == 7) && isTokenMethod(e.member) &&
        !introducedHere(record, e.member))
      tovEmitOverrideEntry(state, record, tail, e.member, nullptr);
  tovEmitVariantOverrides(state, record, record.copyInitVariants, tovDefaultCopyInitName, tail);
  tovEmitVariantOverrides(state, record, record.assignVariants, tovDefaultAssignName, tail);

  FeArrayType *array = FeType::arrayOf(overrideElementType(state));
  array->bound = count;
  FeDeclBuilder builder = tovDeclareMember(array, feUniqueIdent(), nullptr);
  builder.storage = kFeStatic;
  builder.initialiser = std::make_unique<FeInitNode>();
  builder.initialiser->nested = std::move(elements);
  FeDecl *d = builder.complete(state);
  FeExpr *address =
      d ? makeAddressOfExpr(nullptr, FeSrcPos{},
                            makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, d->ident, d))
        : tovZero();
  if (table)
    *table = address;
  return count;
}

} // namespace orx::fe
