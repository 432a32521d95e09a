// Method tables of the class-initialisation block.
#include "tov_method_tables.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"
#include "tov_class_data.h"
#include "tov_class_details.h"
#include "tov_class_record.h"
#include "tov_class_values.h"
#include "tov_emit_helpers.h"
#include "tov_generated_records.h"
#include "tov_ids.h"
#include "tov_method_record.h"
#include "tov_method_refs.h"
#include "tov_special_names.h"

#include <string>

namespace orx::fe {

namespace {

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

FeClassType *methodDefinitionType(TovState &state) {
  if (!state.methodDefinitionType) {
    FeType *l = feBuiltinType('l');
    FeType *p = tovVoidFnPtr(state);
    state.methodDefinitionType =
        tovMakeStructType(feUniqueIdent(), {{nullptr, l},
                                            {nullptr, ptr(ptr(ptr(feBuiltinType('c'))))},
                                            {nullptr, voidPtr()},
                                            {nullptr, p},
                                            {nullptr, p},
                                            {nullptr, p},
                                            {nullptr, voidPtr()},
                                            {nullptr, voidPtr()},
                                            {nullptr, voidPtr()},
                                            {nullptr, l}});
  }
  return state.methodDefinitionType;
}

FeClassType *stubElementType(TovState &state) {
  if (!state.stubElementType) {
    // Declared by name, as every struct the support makes.
    state.stubElementType = tovMakeStructType(
        feUniqueIdent(),
        {{nullptr, ptr(ptr(feBuiltinType('c')))}, {nullptr, voidPtr()}, {nullptr, voidPtr()}});
  }
  return state.stubElementType;
}

FeClassType *generatedElementType(TovState &state) {
  if (!state.generatedElementType)
    state.generatedElementType = tovMakeStructType(
        feUniqueIdent(), {{nullptr, voidPtr()}, {nullptr, voidPtr()}, {nullptr, voidPtr()}});
  return state.generatedElementType;
}

bool abiStyle2(const FeTovClassData &r) { return r.flags & FeTovClassData::kAbiStyle2; }
bool abiStyle3(const FeTovClassData &r) { return r.flags & FeTovClassData::kAbiStyle3; }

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
  appendElement(tail, {tovEmitIdPointer(state, record, text.c_str()),
                       tovProcedureValue(state, record, member)});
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

  FeExpr *address = emitTable(state, overrideElementType(state), count, std::move(elements));
  if (table)
    *table = address;
  return count;
}

FeExpr *tovClassDataMemberAddress(TovState &state, FeTovClassData &record, FeIdent *name) {
  FeDecl *data = tovClassDataVariable(state, record, false);
  if (!data || !name)
    return tovZero();
  FeExpr *member = makeDotExpr(nullptr, FeSrcPos{}, ref(data),
                               makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, name, nullptr));
  return makeCastExpr(nullptr, FeSrcPos{}, voidPtr(),
                      makeAddressOfExpr(nullptr, FeSrcPos{}, member));
}

FeExpr *tovMethodTokenSlotAddress(TovState &state, FeTovClassData &record, FeDecl *member) {
  TovMethodRecord *m = tovMethodRecordOf(member);
  if (!m)
    return tovZero();
  // The class data numbers the entries; the slot is known only after that.
  tovClassDataVariable(state, record, false);
  return tovClassDataMemberAddress(state, record, tovMethodEntryIdent(state, *m));
}

FeExpr *tovDataTokenSlotAddress(TovState &state, FeTovClassData &record, FeDecl *member) {
  if (!member)
    return tovZero();
  const TovDataRecord *d = tovDataRecordOf(member);
  return tovClassDataMemberAddress(state, record,
                                   d && d->entryIdent ? d->entryIdent : member->ident);
}

FeDecl *tovTokenStub(TovState &state, FeDecl *member) {
  TovMethodRecord *m = tovMethodRecordOf(member);
  return m ? tovMethodProc(state, *m) : nullptr;
}

FeExpr *tovStubExternalReference(TovState &state, FeTovClassData &record, FeDecl *stub,
                                 TovStubKind kind) {
  if (!stub)
    return tovZero();
  FeExpr *e = kind == TovStubKind::Token  ? tovDefineTokenStorage36A(state, record, stub)
              : kind == TovStubKind::Init ? tovDefineTokenStorage20(state, record, stub)
                                          : tovDefineTokenStorage36B(state, record, stub);
  return e ? e : tovZero();
}

void tovEmitStubMethodEntry(TovState &state, FeTovClassData &record,
                            std::unique_ptr<FeInitNode> *&tail, FeDecl *member, FeDecl *initStub,
                            FeDecl *redispatchStub) {
  if (!abiStyle3(record)) {
    appendElement(tail, {tovZero(), tovZero(), tovMethodProcedureAddress(state, record, member)});
    return;
  }
  if (TovMethodRecord *m = tovMethodRecordOf(member)) {
    if (!initStub)
      initStub = tovInitStub(state, *m);
    if (!redispatchStub)
      redispatchStub = tovRedispatchStub(state, *m);
  }
  FeExpr *first = tovStubExternalReference(state, record, initStub, TovStubKind::Init);
  FeExpr *second = tovStubExternalReference(state, record, redispatchStub, TovStubKind::Redispatch);
  appendElement(tail, {first, second, tovMethodProcedureAddress(state, record, member)});
}

FeExpr *tovEmitMethodDefinitions(TovState &state, FeTovClassData &record) {
  const int32_t count = record.introducedDefinedCount + record.introducedCount;
  if (count == 0)
    return tovZero();
  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  for (const TovClassEntry &e : record.entries) {
    if (e.kind != 2 || !isTokenMethod(e.member) || !introducedHere(record, e.member))
      continue;
    FeDecl *d = e.member;
    const uint32_t kind = (d->flags & kFeDeclVirtual) ? 4 : (d->flags & kFeDeclDefined) ? 0 : 2;
    appendElement(
        tail, {longConstant(kind), longConstant(0),
               tovStubExternalReference(state, record, tovTokenStub(state, d), TovStubKind::Token),
               tovProcedureValue(state, record, d), longConstant(0), longConstant(0),
               tovMethodInfo(state, record, d),
               abiStyle2(record) ? tovMethodTokenSlotAddress(state, record, d) : longConstant(0),
               longConstant(0), longConstant(1)});
  }
  return emitTable(state, methodDefinitionType(state), count, std::move(elements));
}

FeExpr *tovEmitStubTable(TovState &state, FeTovClassData &record, bool introduced) {
  const int32_t count = introduced ? record.virtualCount : record.inheritedVirtualCount;
  if (count == 0)
    return tovZero();
  // The id table gives the methods' slots.
  if (!record.idTableVar)
    tovEmitIdTable(state, record, nullptr);
  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  for (const TovClassEntry &e : record.entries) {
    if (e.kind != 2 || !e.member || !(e.member->flags & kFeDeclVirtual))
      continue;
    TovMethodRecord *m = tovMethodRecordOf(e.member);
    if (!m || introducedHere(record, e.member) != introduced)
      continue;
    if (!introduced && (m->flags2 & 0x01))
      continue;
    FeExpr *slot =
        record.idTableVar && m->idsIndex >= 0
            ? makeAddExpr(nullptr, FeSrcPos{}, ref(record.idTableVar),
                          makeIntConstExpr(nullptr, FeSrcPos{}, static_cast<uint32_t>(m->idsIndex),
                                           0, feBuiltinType('i')))
            : tovZero();
    if (!abiStyle3(record)) {
      appendElement(tail, {slot, tovZero(), tovZero()});
      continue;
    }
    appendElement(
        tail,
        {slot, tovStubExternalReference(state, record, tovInitStub(state, *m), TovStubKind::Init),
         tovStubExternalReference(state, record, tovRedispatchStub(state, *m),
                                  TovStubKind::Redispatch)});
  }
  return emitTable(state, stubElementType(state), count, std::move(elements));
}

FeExpr *tovEmitGeneratedMethodTable(TovState &state, FeTovClassData &record) {
  const int32_t count = record.generatedMethodCount;
  if (count == 0)
    return tovZero();
  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  for (const TovGeneratedMethod &g : record.generatedMethods) {
    FeDecl *d = g.decl;
    TovMethodRecord *m = tovMethodRecordOf(d);
    const std::string name = m ? tovMethodName(state, *m, false) : std::string();
    FeDecl *stub = abiStyle3(record) ? tovTokenStub(state, d) : nullptr;
    FeExpr *token = stub ? makeCastExpr(nullptr, FeSrcPos{}, voidPtr(),
                                        makeAddressOfExpr(nullptr, FeSrcPos{}, ref(stub)))
                         : longConstant(0);
    appendElement(
        tail,
        {tovEmitIdPointer(state, record, name.c_str()),
         abiStyle2(record) ? tovMethodTokenSlotAddress(state, record, d) : longConstant(0), token});
  }
  return emitTable(state, generatedElementType(state), count, std::move(elements));
}

} // namespace orx::fe
