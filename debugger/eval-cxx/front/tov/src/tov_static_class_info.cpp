// The static class information and its tables.
#include "tov_static_class_info.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"
#include "tov_class_details.h"
#include "tov_class_entries.h"
#include "tov_class_names.h"
#include "tov_class_record.h"
#include "tov_class_values.h"
#include "tov_emit_helpers.h"
#include "tov_generated_records.h"
#include "tov_ids.h"
#include "tov_method_record.h"
#include "tov_method_tables.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orx::fe {

namespace {

FeType *charPtr() { return ptr(feBuiltinType('c')); }
FeType *charPtrPtr() { return ptr(charPtr()); }
FeType *charPtrPtrPtr() { return ptr(charPtrPtr()); }
FeExpr *intConstant(int32_t v) { return feIntConstant(nullptr, FeSrcPos{}, v); }

bool isStatic(const FeDecl *d) { return d && d->storageClass() == kFeStatic; }

std::string tovNameOf(TovState &state, FeDecl *d) {
  TovMethodRecord *m = tovMethodRecordOf(d);
  return m ? tovMethodName(state, *m, false) : std::string(d && d->ident ? d->ident->text : "");
}

FeExpr *idPointerOfText(TovState &state, FeTovClassData &record, const std::string &text) {
  return tovEmitIdPointer(state, record, text.c_str());
}

FeExpr *qualifiedIdPointer(TovState &state, FeTovClassData &record, FeDecl *d) {
  FeIdent *q = tovQualifiedMemberIdent(state, d);
  return tovIdPointerOfName(state, record, q);
}

FeExpr *procedureAddress(TovState &state, FeTovClassData &record, FeDecl *d) {
  return tovMethodProcedureAddress(state, record, d);
}

FeClassType *enclosingClass(const FeDecl *d) {
  FeScope *s = d ? d->scope() : nullptr;
  return s && s->isClassScope() ? s->classType() : nullptr;
}

std::string metaclassName(TovState &state, FeTovClassData &record) {
  FeClassType *meta = record.metaclass;
  if (meta->tovClassInfo)
    return tovQualifiedClassName(state, *meta->tovClassInfo);
  return meta->name ? meta->name->text : "";
}

} // namespace

FeClassType *tovStaticClassInfoType(TovState &state) {
  if (state.staticClassInfoType)
    return state.staticClassInfoType;
  // 'l' long, 'P' char **, 'T' char ***, 'v' void *, 'c' char *.
  static constexpr char kLayout[] = "lllllllllllPPlTvvvvcvvvvllTlvlllvlTlvlTlv";
  static_assert(sizeof kLayout - 1 == 41);
  std::vector<std::pair<FeIdent *, FeType *>> members;
  for (char k : std::string_view(kLayout)) {
    FeType *t = k == 'l'   ? longType()
                : k == 'P' ? charPtrPtr()
                : k == 'T' ? charPtrPtrPtr()
                : k == 'c' ? charPtr()
                           : voidPtr();
    members.push_back({feUniqueIdent(), t});
  }
  FeIdent *name = identLookup("__tovStaticClassInfo", -1, true);
  state.staticClassInfoType = tovMakeStructType(name, members);
  return state.staticClassInfoType;
}

FeExpr *tovEmitInstanceInfo(TovState &state, FeTovClassData &record) {
  if (record.instanceInfoVar)
    return addressOf(record.instanceInfoVar);
  if (record.embeddedCount == 0)
    return tovZero();
  FeClassType *type =
      elementType(state.instanceInfoType, {feBuiltinType('i'), longType(), longType(), voidPtr()});
  FeClassType *cls = record.classType;
  cls->layOut();
  std::unique_ptr<FeInitNode> elements;
  FeInitTail tail = &elements;
  appendLeaf(tail, intConstant(1));
  appendLeaf(tail, signedLong(static_cast<int32_t>(cls->size())));
  appendLeaf(tail,
             makeIntConstExpr(nullptr, FeSrcPos{}, cls->alignment() ^ 0x80000000u, 0, longType()));
  appendLeaf(tail, tovEmbeddedObjectTable(state, record));
  record.instanceInfoVar = declareStatic(state, type, std::move(elements));
  return record.instanceInfoVar ? addressOf(record.instanceInfoVar) : tovZero();
}

FeExpr *tovEmitMethodExtra(TovState &state, FeTovClassData &record, FeDecl *member) {
  FeType *p = tovVoidFnPtr(state);
  FeClassType *type = elementType(state.methodExtraType, {p, p, voidPtr()});
  std::unique_ptr<FeInitNode> elements;
  FeInitTail tail = &elements;
  appendLeaf(tail, signedLong(0));
  appendLeaf(tail, signedLong(0));
  appendLeaf(tail, tovMethodInfo(state, record, member));
  FeDecl *d = declareStatic(state, type, std::move(elements));
  return d ? cast(voidPtr(), addressOf(d)) : tovZero();
}

FeExpr *tovEmitDefinedMethodTable(TovState &state, FeTovClassData &record) {
  const int32_t count = record.introducedDefinedCount;
  if (count == 0)
    return tovZero();
  FeType *p = tovVoidFnPtr(state);
  FeClassType *type =
      elementType(state.definedMethodType,
                  {voidPtr(), charPtrPtrPtr(), charPtrPtrPtr(), p, longType(), voidPtr()});
  std::unique_ptr<FeInitNode> elements;
  FeInitTail tail = &elements;
  for (const TovClassEntry &e : record.entries) {
    FeDecl *d = e.member;
    if (e.kind != 2 || !isTokenMethod(d) || !(d->flags & kFeDeclDefined) ||
        !introducedHere(record, d))
      continue;
    appendElement(tail, {tovMethodTokenSlotAddress(state, record, d),
                         idPointerOfText(state, record, tovNameOf(state, d)),
                         qualifiedIdPointer(state, record, d), tovProcedureValue(state, record, d),
                         signedLong(-1), tovEmitMethodExtra(state, record, d)});
  }
  return emitTable(state, type, count, std::move(elements));
}

FeExpr *tovEmitClassMethodTable(TovState &state, FeTovClassData &record) {
  const int32_t count = record.specialFlagCount + record.introducedCount + record.operatorCount;
  if (count == 0)
    return tovZero();
  FeType *p = tovVoidFnPtr(state);
  FeClassType *type =
      elementType(state.classMethodType, {feBuiltinType('i'), voidPtr(), charPtrPtrPtr(),
                                          charPtrPtrPtr(), p, longType(), voidPtr()});
  std::unique_ptr<FeInitNode> elements;
  FeInitTail tail = &elements;
  for (const TovClassEntry &e : record.entries) {
    FeDecl *d = e.member;
    if (e.kind != 2 || !d)
      continue;
    if (isTokenMethod(d) && !(d->flags & kFeDeclDefined) && introducedHere(record, d))
      appendElement(tail, {intConstant(2), tovMethodTokenSlotAddress(state, record, d),
                           idPointerOfText(state, record, tovNameOf(state, d)),
                           qualifiedIdPointer(state, record, d), procedureAddress(state, record, d),
                           signedLong(-1), tovEmitMethodExtra(state, record, d)});
    const TovMethodRecord *m = tovMethodRecordOf(d);
    if (m && (m->flags1 & TovMethodRecord::kGenerated))
      appendElement(tail, {intConstant(m->flags1 & TovMethodRecord::kConst ? 4 : 3), tovZero(),
                           tovZero(), qualifiedIdPointer(state, record, d),
                           procedureAddress(state, record, d), tovZero(), tovZero()});
  }
  auto operatorEntry = [&](FeDecl *d, int32_t kind) {
    if (d)
      appendElement(tail, {intConstant(kind), tovZero(), tovZero(), tovZero(),
                           procedureAddress(state, record, d), tovZero(), tovZero()});
  };
  operatorEntry(record.operatorNew, 7);
  operatorEntry(record.operatorDelete, 8);
  return emitTable(state, type, count, std::move(elements));
}

FeExpr *tovEmitPlainMemberTable(TovState &state, FeTovClassData &record) {
  const int32_t count = record.plainMemberCount;
  if (count == 0)
    return tovZero();
  FeClassType *type = elementType(state.plainMemberType, {voidPtr(), tovVoidFnPtr(state)});
  std::unique_ptr<FeInitNode> elements;
  FeInitTail tail = &elements;
  for (const TovClassEntry &e : record.entries) {
    FeDecl *d = e.member;
    if (!d)
      continue;
    if (e.kind == 2 && !isTokenMethod(d))
      appendElement(
          tail, {tovMethodTokenSlotAddress(state, record, d), procedureAddress(state, record, d)});
    else if (e.kind == 1)
      appendElement(tail, {isStatic(d) ? tovClassDataMemberAddress(state, record, d->ident)
                                       : tovDataTokenSlotAddress(state, record, d),
                           procedureAddress(state, record, d)});
  }
  return emitTable(state, type, count, std::move(elements));
}

FeExpr *tovEmitKindThreeTable(TovState &state, FeTovClassData &record) {
  const int32_t count = record.kindThreeCount;
  if (count == 0)
    return tovZero();
  FeClassType *type = elementType(state.kindThreeType, {voidPtr(), longType()});
  std::unique_ptr<FeInitNode> elements;
  FeInitTail tail = &elements;
  for (const TovClassEntry &e : record.entries)
    if (e.kind == 3)
      appendElement(tail, {tovClassDataMemberAddress(state, record,
                                                     identLookup("__protectedDataToken", -1, true)),
                           signedLong(record.publicDataSize)});
  return emitTable(state, type, count, std::move(elements));
}

FeExpr *tovEmitSlotPairTable(TovState &state, FeTovClassData &record) {
  const int32_t count = record.extraSlotCount;
  if (count == 0)
    return tovZero();
  FeClassType *type = elementType(state.slotPairType, {voidPtr(), voidPtr()});
  std::unique_ptr<FeInitNode> elements;
  FeInitTail tail = &elements;
  auto introducing = [&record](FeDecl *d) -> FeTovClassData & {
    const TovMethodRecord *m = tovMethodRecordOf(d);
    return m && m->introducingClass ? *m->introducingClass : record;
  };
  for (const TovClassEntry &e : record.entries) {
    FeDecl *d = e.member;
    if (!d)
      continue;
    if (e.kind == 6 || e.kind == 7) {
      appendElement(tail, {tovMethodTokenSlotAddress(state, record, d),
                           tovMethodTokenSlotAddress(state, introducing(d), d)});
    } else if (e.kind == 5 && (d->flags & kFeDeclFunction) && e.origin) {
      appendElement(tail, {tovMethodTokenSlotAddress(state, record, d),
                           tovMethodTokenSlotAddress(state, introducing(e.origin), e.origin)});
    } else if (e.kind == 5 && isStatic(d)) {
      FeClassType *outer = enclosingClass(e.origin);
      FeExpr *inherited = outer && outer->tovClassInfo
                              ? tovClassDataMemberAddress(state, *outer->tovClassInfo, d->ident)
                              : tovZero();
      appendElement(tail, {tovClassDataMemberAddress(state, record, d->ident), inherited});
    } else if (e.kind == 5) {
      appendElement(tail, {}); // an element without initialisers
    }
  }
  return emitTable(state, type, count, std::move(elements));
}

FeExpr *tovEmitVirtualIds(TovState &state, FeTovClassData &record) {
  const int32_t count = record.virtualCount;
  if (count == 0)
    return tovZero();
  std::unique_ptr<FeInitNode> elements;
  FeInitTail tail = &elements;
  for (const TovClassEntry &e : record.entries)
    if (e.kind == 2 && e.member && (e.member->flags & kFeDeclVirtual) &&
        introducedHere(record, e.member))
      appendLeaf(tail, tovEmitId(state, record, tovNameOf(state, e.member).c_str()));
  FeDecl *d = declareStatic(state, arrayOf(charPtrPtr(), count), std::move(elements));
  return d ? ref(d) : tovZero();
}

FeExpr *tovEmitSlotIds(TovState &state, FeTovClassData &record) {
  const int32_t count = record.totalSlots;
  if (count == 0)
    return tovZero();
  std::unique_ptr<FeInitNode> elements;
  FeInitTail tail = &elements;
  for (const TovClassEntry &e : record.entries) {
    FeDecl *d = e.member;
    if (e.kind == 1 && d) {
      appendLeaf(tail, tovIdOfName(state, record, d->ident));
    } else if ((e.kind == 2 && introducedHere(record, d)) || (e.kind == 6 && d)) {
      const std::string name = tovNameOf(state, d);
      appendLeaf(tail, tovIdOfName(state, record, identLookup(name.c_str(), -1, true)));
    }
  }
  FeDecl *d = declareStatic(state, arrayOf(charPtrPtr(), count), std::move(elements));
  return d ? cast(charPtrPtrPtr(), addressOf(d)) : tovZero();
}

FeDecl *tovEmitStaticClassInfo(TovState &state, FeTovClassData &record) {
  FeClassType *type = tovStaticClassInfoType(state);
  FeClassType *cls = record.classType;
  cls->layOut();
  tovBuildClassEntries(state, record);
  char name[32];
  std::snprintf(name, sizeof name, "__tov_data%d", state.staticInfoCounter++);

  std::unique_ptr<FeInitNode> elements;
  FeInitTail tail = &elements;
  FeExpr *overrides = nullptr;
  appendLeaf(tail, signedLong(4));
  appendLeaf(tail, signedLong(record.introducedDefinedCount));
  appendLeaf(tail, signedLong(tovEmitOverrideTable(state, record, &overrides)));
  appendLeaf(tail, signedLong(record.kindThreeCount));
  appendLeaf(tail, signedLong(record.plainMemberCount));
  appendLeaf(tail, signedLong(0));
  appendLeaf(tail, signedLong(record.majorVersion));
  appendLeaf(tail, signedLong(record.minorVersion));
  appendLeaf(tail, signedLong(record.instanceDataSize));
  appendLeaf(tail, signedLong(record.classDataSlots));
  appendLeaf(tail, signedLong(record.baseCount));
  appendLeaf(tail, tovEmitId(state, record, tovQualifiedClassName(state, record).c_str()));
  appendLeaf(tail, record.metaclass ? tovEmitId(state, record, metaclassName(state, record).c_str())
                                    : tovZero());
  appendLeaf(tail, record.metaclass ? tovZero() : signedLong(record.needsMetaclassParent));
  appendLeaf(tail, tovEmitParentIds(state, record));
  appendLeaf(tail, tovClassDataAddress(state, record));
  appendLeaf(tail, tovCClassDataAddress(state, record));
  appendLeaf(tail, tovEmitDefinedMethodTable(state, record));
  appendLeaf(tail, overrides);
  appendLeaf(tail, tovZero());
  appendLeaf(tail, tovEmitKindThreeTable(state, record));
  appendLeaf(tail, tovEmitPlainMemberTable(state, record));
  appendLeaf(tail, tovZero());
  appendLeaf(tail, tovClassInitProcValue(state, record));
  appendLeaf(tail, signedLong(static_cast<int32_t>(cls->alignment())));
  appendLeaf(tail, signedLong(static_cast<int32_t>(record.classList.size())));
  appendLeaf(tail, tovEmitClassListIds(state, record));
  appendLeaf(tail,
             signedLong(record.specialFlagCount + record.introducedCount + record.operatorCount));
  appendLeaf(tail, tovEmitClassMethodTable(state, record));
  appendLeaf(tail, signedLong(record.publicDataSize));
  appendLeaf(tail, signedLong(1));
  appendLeaf(tail, signedLong(record.redirectCount));
  appendLeaf(tail, tovRedirectTable(state, record));
  appendLeaf(tail, signedLong(record.totalSlots));
  appendLeaf(tail, tovEmitSlotIds(state, record));
  appendLeaf(tail, signedLong(record.extraSlotCount));
  appendLeaf(tail, tovEmitSlotPairTable(state, record));
  appendLeaf(tail, signedLong(record.virtualCount));
  appendLeaf(tail, tovEmitVirtualIds(state, record));
  appendLeaf(tail, signedLong(record.modelFlags & FeTovClassData::kModelWkr ? 3 : 0));
  appendLeaf(tail, tovEmitInstanceInfo(state, record));
  return declareStatic(state, type, std::move(elements), identLookup(name, -1, true));
}

} // namespace orx::fe
