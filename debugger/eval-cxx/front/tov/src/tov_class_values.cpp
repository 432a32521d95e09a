// Class-level values and id tables of the class-initialisation block.
#include "tov_class_values.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_type.h"
#include "tov/tov_class_object.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"
#include "tov_class_data.h"
#include "tov_class_names.h"
#include "tov_class_record.h"
#include "tov_emit_helpers.h"
#include "tov_generated_records.h"
#include "tov_ids.h"
#include "tov_method_record.h"

#include <string>
#include <vector>

namespace orx::fe {

namespace {

// Builds the expressions and static tables that describe one class in its class-initialisation
// data: procedure pointers, addresses of class variables, flag words, and arrays of names and ids.
// Where a piece is missing, the constant 0 usually takes its place, so the caller's slot is still
// filled. The id table is the stateful part: tovEmitIdTable stores its variable and a layout flag
// in the class record and a table position in the method records, and a later call reuses that
// variable instead of numbering again.
constexpr uint8_t kInheritedSlot = 0x01; // TovMethodRecord flags2

// The address of a member through a direct reference, as the generic procedure pointer.
FeExpr *procedureAddress(TovState &state, FeTovClassData &record, FeDecl *d) {
  if (!d)
    return tovZero();
  return cast(tovVoidFnPtr(state), tovDirectAddress(record, d));
}

// The address through a plain reference, as the generic procedure pointer.
FeExpr *plainProcValue(TovState &state, FeDecl *d) {
  if (!d)
    return tovZero();
  return cast(tovVoidFnPtr(state), addressOf(d));
}

FeExpr *string(const std::string &text) {
  return makeStringExpr(nullptr, FeSrcPos{}, feTextLookup(text.c_str(), -1, true));
}

const std::string &qualifiedName(TovState &state, FeClassType *cls) {
  // Static because the function answers a reference, which a local string would leave dangling. A
  // null class, or one without tovClassInfo, gets this empty name.
  static const std::string none;
  return cls && cls->tovClassInfo ? tovQualifiedClassName(state, *cls->tovClassInfo) : none;
}

// Declares one static element per class, in list order. A class without a name still takes its
// element, so positions keep matching the list. The final cast drops the array bound: for three
// classes the address has type `char **(*)[3]`, and callers get `char ***`.
FeExpr *idArray(TovState &state, FeTovClassData &record, const std::vector<FeClassType *> &list) {
  if (list.empty())
    return tovZero();
  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  for (FeClassType *cls : list)
    appendLeaf(tail, tovEmitId(state, record, qualifiedName(state, cls).c_str()));
  FeType *charPtrPtr = ptr(ptr(feBuiltinType('c')));
  FeDecl *d = declareStatic(state, arrayOf(charPtrPtr, static_cast<int32_t>(list.size())),
                            std::move(elements));
  if (!d)
    return tovZero();
  return cast(ptr(charPtrPtr), addressOf(d));
}

} // namespace

FeExpr *tovZero() { return longConstant(0); }

FeExpr *tovEmitAllocationInfo(TovState &state, FeTovClassData &record) {
  // The structure type is built once and kept in the state, so the allocation records of different
  // classes share it. Its six members have to stay in step with the six leaves appended below.
  if (!state.allocationInfoType) {
    FeType *l = feBuiltinType('l');
    FeType *p = tovVoidFnPtr(state);
    state.allocationInfoType = tovMakeStructType(feUniqueIdent(), {{nullptr, l},
                                                                   {nullptr, voidPtr()},
                                                                   {nullptr, l},
                                                                   {nullptr, l},
                                                                   {nullptr, p},
                                                                   {nullptr, p}});
  }
  FeClassType *cls = record.classType;
  // Lays the class out first, because its size and alignment are read just below.
  cls->layOut();
  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  appendLeaf(tail, longConstant(1));
  appendLeaf(tail, longConstant(0));
  appendLeaf(tail, signedLong(static_cast<int32_t>(cls->size())));
  appendLeaf(tail, longConstant(cls->alignment()));
  // A null operatorNew or operatorDelete becomes the constant 0 in procedureAddress, so the record
  // keeps all six members.
  appendLeaf(tail, procedureAddress(state, record, record.operatorNew));
  appendLeaf(tail, procedureAddress(state, record, record.operatorDelete));
  FeDecl *d = declareStatic(state, state.allocationInfoType, std::move(elements));
  return d ? addressOf(d) : tovZero();
}

FeExpr *tovEmitNameSlot(TovState &state, FeTovClassData &) {
  FeDecl *d = declareUninitialised(state, ptr(feBuiltinType('c')));
  return d ? addressOf(d) : tovZero();
}

// Bits 4, 5 and 17 are inverted, because the record stores the negative form of those properties.
// A record with its flags clear and no variant members therefore gives 0x20030, not 0. The third
// ABI style sets two bits, 3 and 16.
uint32_t tovClassFlagsWord(const FeTovClassData &r) {
  uint32_t word = 0;
  auto set = [&word](int bit, bool on) {
    if (on)
      word |= 1u << bit;
  };
  set(0, r.modelFlags & FeTovClassData::kModelWkr);
  set(2, r.flags & FeTovClassData::kAbiStyle2);
  set(3, r.flags & FeTovClassData::kAbiStyle3);
  set(4, !(r.flags & FeTovClassData::kNoDefaultInit));
  set(5, !(r.flags & FeTovClassData::kNoDestruct));
  // Variants in the order plain, const, volatile, const volatile; the tables index [const][vol].
  static constexpr int kOrder[4] = {0, 2, 1, 3};
  // The table index is const * 2 + volatile, so the const variant sits at 2 and the volatile one
  // at 1. At i = 1 the const copy initialiser is read from index 2 and sets bit 7, and the const
  // assignment sets bit 11. The two groups fill bits 6 to 9 and 10 to 13.
  for (int i = 0; i < 4; ++i) {
    set(6 + i, r.copyInitVariants[kOrder[i]].member);
    set(10 + i, r.assignVariants[kOrder[i]].member);
  }
  set(14, r.flags & FeTovClassData::kAlwaysSet);
  set(15, r.moreFlags & 0x01);
  set(16, r.flags & FeTovClassData::kAbiStyle3);
  set(17, !(r.flags & FeTovClassData::kNoEnvironment));
  set(18, r.layoutFlags & FeTovClassData::kLayoutUnsharedMetadata);
  return word;
}

FeExpr *tovClassFlags(TovState &, FeTovClassData &record) {
  return longConstant(tovClassFlagsWord(record));
}

FeExpr *tovParentMask(TovState &, FeTovClassData &record) {
  uint32_t mask = 0;
  // Bit i stands for base i and is set when that base exists and carries no abstractMark. With
  // three bases, the middle one marked, the mask is 1 + 4 = 5. The limit of 32 keeps the shift
  // inside the word; bases beyond it get no bit.
  for (size_t i = 0; i < record.bases.size() && i < 32; ++i)
    if (record.bases[i] && !record.bases[i]->abstractMark)
      mask |= 1u << i;
  return longConstant(mask);
}

FeExpr *tovClassInitProcValue(TovState &state, FeTovClassData &record) {
  return procedureAddress(state, record, record.classInitFunction);
}

FeExpr *tovInitProcValue(TovState &state, FeTovClassData &record) {
  return plainProcValue(state, tovFindSpecialMethod(state, record, TovSpecialMethod::Init));
}

FeExpr *tovUninitProcValue(TovState &state, FeTovClassData &record) {
  return plainProcValue(state, tovFindSpecialMethod(state, record, TovSpecialMethod::Uninit));
}

FeExpr *tovSpecial0ProcValue(TovState &state, FeTovClassData &record) {
  return plainProcValue(state, record.specialMethod0);
}

FeExpr *tovSpecial1ProcValue(TovState &state, FeTovClassData &record) {
  return plainProcValue(state, record.specialMethod1);
}

FeExpr *tovClassInfoAddress(TovState &state, FeTovClassData &record) {
  FeDecl *d = tovClassInfoVariable(state, record, false);
  return d ? cast(voidPtr(), addressOf(d)) : tovZero();
}

FeExpr *tovCClassDataAddress(TovState &state, FeTovClassData &record) {
  FeDecl *d = tovCClassDataVariable(state, record, false);
  return d ? cast(voidPtr(), addressOf(d)) : tovZero();
}

FeExpr *tovClassDataAddress(TovState &state, FeTovClassData &record) {
  FeDecl *d = tovClassDataVariable(state, record, false);
  return d ? cast(voidPtr(), addressOf(d)) : tovZero();
}

FeExpr *tovClassObjectAddress(TovState &state, FeTovClassData &record) {
  FeExpr *object = tovClassObjectExpr(state, record, nullptr, false);
  if (!object)
    return tovZero();
  return cast(voidPtr(), makeAddressOfExpr(nullptr, FeSrcPos{}, object));
}

// The order is class name, introduced methods, metaclass, parents, the class list if it differs
// from the parents, then virtual methods not introduced here. Each method's position goes into its
// idsIndex, which tovIndexedSlot adds to the table's address, so moving one group shifts the
// indexes of those behind it.
int32_t tovEmitIdTable(TovState &state, FeTovClassData &record, FeExpr **table) {
  // A repeated request must not renumber the methods, so it answers the existing variable and
  // reads the bound back from its array type.
  if (record.idTableVar) {
    if (table)
      *table = ref(record.idTableVar);
    const FeType *t = record.idTableVar->type;
    return t && t->form() == FeTypeForm::Array ? static_cast<const FeArrayType *>(t)->bound : 0;
  }
  const auto &list = record.classList;
  const auto &bases = record.bases;
  // The class list needs no names of its own when it repeats the parents one for one; two empty
  // lists also match. The second size test keeps the comparison below inside `bases`.
  bool same = list.size() == static_cast<size_t>(record.baseCount) && list.size() <= bases.size();
  for (size_t i = 0; same && i < list.size(); ++i)
    same = list[i] == bases[i];
  if (same)
    record.layoutFlags |= FeTovClassData::kLayoutSameAsBases;
  // Tests the flag rather than `same`, so a flag already set on the record also drops the list.
  const bool listed = !(record.layoutFlags & FeTovClassData::kLayoutSameAsBases);
  // The bound comes from the record's counters, not from counting the strings added below, so both
  // must follow the same rules. With the three method counters at 1 each, a metaclass, one parent
  // and no separate list, it is 1 + 1 + 1 + 1 + 1 + 1 = 6.
  const int32_t bound = record.introducedDefinedCount + record.introducedCount +
                        record.inheritedVirtualCount + 1 + (record.metaclass ? 1 : 0) +
                        record.baseCount + (listed ? static_cast<int32_t>(list.size()) : 0);

  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  int32_t position = 0;
  auto add = [&](const std::string &text) {
    appendLeaf(tail, string(text));
    return position++;
  };
  add(tovQualifiedClassName(state, record));
  // The class name holds position 0, so two introduced methods get 1 and 2, and a metaclass then
  // takes 3.
  for (const TovClassEntry &e : record.entries)
    if (e.kind == 2 && isTokenMethod(e.member) && introducedHere(record, e.member)) {
      TovMethodRecord *m = tovMethodRecordOf(e.member);
      m->idsIndex = add(tovMethodName(state, *m, false));
    }
  if (record.metaclass)
    add(qualifiedName(state, record.metaclass));
  for (FeClassType *base : bases)
    add(qualifiedName(state, base));
  if (listed)
    for (FeClassType *cls : list)
      add(qualifiedName(state, cls));
  // A method whose record has kInheritedSlot gets no name here, and its idsIndex is left as it
  // was.
  for (const TovClassEntry &e : record.entries) {
    if (e.kind != 2 || !isTokenMethod(e.member) || !(e.member->flags & kFeDeclVirtual) ||
        introducedHere(record, e.member))
      continue;
    TovMethodRecord *m = tovMethodRecordOf(e.member);
    if (m && !(m->flags2 & kInheritedSlot))
      m->idsIndex = add(tovMethodName(state, *m, false));
  }

  FeDecl *d = declareStatic(state, arrayOf(ptr(feBuiltinType('c')), bound), std::move(elements));
  // If the declaration fails, idTableVar stays null and the next call builds the table again; the
  // bound is answered either way.
  record.idTableVar = d;
  if (table)
    *table = d ? ref(d) : nullptr;
  return bound;
}

FeExpr *tovEmitParentIds(TovState &state, FeTovClassData &record) {
  if (record.baseCount == 0)
    return tovZero();
  // Works on a copy cut or padded to baseCount, so the array has exactly that many elements. A
  // padded null entry is given the empty name.
  std::vector<FeClassType *> bases(record.bases.begin(), record.bases.end());
  bases.resize(static_cast<size_t>(record.baseCount));
  return idArray(state, record, bases);
}

FeExpr *tovEmitClassListIds(TovState &state, FeTovClassData &record) {
  return idArray(state, record, record.classList);
}

} // namespace orx::fe
