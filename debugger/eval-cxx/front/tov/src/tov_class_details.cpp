// The defined forms of a class's data and the tables that describe the class to the run time.
// Most of what they hold is zero: the run time fills it when it builds the class.
#include "tov_class_details.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"
#include "tov_class_data.h"
#include "tov_class_init_block.h"
#include "tov_class_record.h"
#include "tov_class_values.h"
#include "tov_emit_helpers.h"
#include "tov_generated_records.h"
#include "tov_ids.h"
#include "tov_method_record.h"
#include "tov_method_tables.h"
#include "tov_special_names.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {

namespace {

// Serves both as the bound of the map's array type and as the cap on recorded offsets, so the
// initialiser cannot outgrow the array.
constexpr int kMaxFloatParameters = 13;

// Gives the declared VARIABLE its initialiser and makes it a definition.
void define(TovState &state, FeDecl *variable, std::unique_ptr<FeInitNode> elements) {
  // Without a variable the elements are simply dropped, so callers may pass on a failed
  // declaration.
  if (!variable)
    return;
  variable->flags |= kFeDeclDefined;
  // The initialiser is wrapped in braces and queued on the state beside its variable; the queue
  // shares ownership of the node.
  state.generatedInitialisers.emplace_back(
      variable, std::shared_ptr<FeInitNode>(braces(std::move(elements)).release()));
}

// Peels off array levels and multiplies their bounds: for T a[2][3] it answers T with COUNT 6. A
// bound of zero or less leaves the product as it is. COUNT is set even when the result is null.
FeClassType *classOf(FeType *t, uint32_t &count) {
  count = 1;
  while (t && t->form() == FeTypeForm::Array) {
    auto *a = static_cast<FeArrayType *>(t);
    if (a->bound > 0)
      count *= static_cast<uint32_t>(a->bound);
    t = a->base;
  }
  t = t ? t->unqualified() : nullptr;
  return t ? t->asClass() : nullptr;
}

bool isPublic(const FeDecl *d) {
  // An attribute's access is taken from its data record; other members, and attributes without a
  // record, answer from the declaration.
  if (const TovDataRecord *r = tovDataRecordOf(d); r && (d->attributeFlags & kTovAttribute))
    return r->access == kFePublic;
  return d->access() == kFePublic;
}

FeFunctionType *functionType(FeDecl *d) {
  return d && d->type && d->type->form() == FeTypeForm::Function
             ? static_cast<FeFunctionType *>(d->type)
             : nullptr;
}

// Works for a non-zero alignment of any value, not just powers of two: 5 at alignment 4 gives 8.
// Alignment 0 leaves the value alone.
uint32_t roundUp(uint32_t value, uint32_t alignment) {
  return alignment ? (value + alignment - 1) / alignment * alignment : value;
}

} // namespace

// Every code answered is even, which leaves the lowest bit for tovMethodInfo to mark a
// floating-point map. A method without a function type answers 0, the same as void.
uint32_t tovMethodReturnKind(TovState &state, FeDecl *method) {
  FeFunctionType *fn = functionType(method);
  FeType *t = fn ? fn->result : nullptr;
  if (!t)
    return 0;
  const uint32_t k = t->kindWord;
  if (k & (kFeKindArithmetic | kFeKindVoid)) {
    if (k & kFeKindVoid)
      return 0;
    // The floating-point bits are tested from the highest down, giving 6, 4 or 2.
    if (k & 0x7000)
      return (k & 0x4000) ? 6 : (k & 0x2000) ? 4 : 2;
    // Only one-byte and two-byte integers have codes of their own; wider ones share 0 with void,
    // pointers and enumerations.
    const uint32_t size = t->size();
    return size == 1 ? 10 : size == 2 ? 12 : 0;
  }
  const FeTypeForm form = t->form();
  // An enumeration answers 0 whatever its size, so it does not get the small-integer codes.
  if (form == FeTypeForm::Pointer || form == FeTypeForm::Reference ||
      form == FeTypeForm::MemberPointer || (k & kFeKindEnum))
    return 0;
  // What is left is returned by value: 14 when the host says it goes through memory, else 8. A
  // host without the hook gives 8.
  return state.host.returnsInMemory && state.host.returnsInMemory(t) ? 14 : 8;
}

uint32_t tovMethodArgumentBytes(TovState &state, FeDecl *method) {
  const uint32_t slot = state.host.argumentSlotSize;
  // A non-static method with the 0x04 call flag has two leading slots before its parameters,
  // others have one. With 8-byte slots and alignment, such a method taking an int and a double
  // needs 16 + 8 + 8 = 32 bytes.
  const bool environment =
      method && (method->tovCallFlags & 0x04) && method->storageClass() != kFeStatic;
  uint32_t bytes = environment ? 2 * slot : slot;
  if (FeFunctionType *fn = functionType(method))
    for (const FeParamEntry &p : fn->params)
      bytes += roundUp(p.type ? p.type->size() : 0, state.host.parameterAlignment);
  return bytes;
}

FeExpr *tovMethodInfo(TovState &state, FeTovClassData &, FeDecl *method) {
  FeType *map = arrayOf(feBuiltinType('i', kFeUnsignedMod), kMaxFloatParameters);
  // Called for its effect on state.methodInfoType, which the record at the end is declared with.
  elementType(state.methodInfoType, {longType(), longType(), ptr(map)});
  // The floating-point parameters: their offsets in the argument area, +1 for a float, +2 on the
  // last one.
  std::vector<uint32_t> offsets;
  if (FeFunctionType *fn = functionType(method); fn && state.host.floatParameterMap) {
    const bool environment = (method->tovCallFlags & 0x04) && method->storageClass() != kFeStatic;
    // The offsets must advance exactly as tovMethodArgumentBytes adds up its total, or the map
    // would point at the wrong arguments; change the two together.
    uint32_t offset = environment ? 2 * state.host.argumentSlotSize : state.host.argumentSlotSize;
    for (const FeParamEntry &p : fn->params) {
      const uint32_t k = p.type ? p.type->kindWord : 0;
      // With 4-byte slots and alignment, (int, float, double) puts the float at 8 and the double
      // at 12. The map becomes 9 and 14: 8 + 1 for the float, 12 + 2 for the last. This needs
      // offsets that leave the two low bits free.
      if ((k & kFeKindArithmetic) && (k & 0x7000) && offsets.size() < kMaxFloatParameters)
        offsets.push_back(offset + ((k & 0x1000) ? 1 : 0));
      // Runs for every parameter, recorded or not, since later offsets depend on the full size of
      // those before.
      offset += roundUp(p.type ? p.type->size() : 0, state.host.parameterAlignment);
    }
    if (!offsets.empty())
      offsets.back() += 2;
  }
  FeExpr *floatMap = nullptr;
  if (!offsets.empty()) {
    std::unique_ptr<FeInitNode> values;
    std::unique_ptr<FeInitNode> *tail = &values;
    for (uint32_t o : offsets)
      appendLeaf(tail,
                 makeIntConstExpr(nullptr, FeSrcPos{}, o, 0, feBuiltinType('i', kFeUnsignedMod)));
    FeDecl *f = declareStatic(state, map, std::move(values));
    floatMap = f ? addressOf(f) : nullptr;
  }
  const uint32_t n = static_cast<uint32_t>(offsets.size());
  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  // The added 1 tells that the third member holds a map: a double result of code 4 becomes 5 when
  // there are floating-point parameters.
  appendLeaf(tail, longConstant(tovMethodReturnKind(state, method) + (n > 0 ? 1 : 0)));
  appendLeaf(tail, longConstant(tovMethodArgumentBytes(state, method)));
  appendLeaf(tail, floatMap ? floatMap : tovZero());
  FeDecl *d = declareStatic(state, state.methodInfoType, std::move(elements));
  return d ? addressOf(d) : tovZero();
}

FeExpr *tovMethodProcedureAddress(TovState &state, FeTovClassData &, FeDecl *method) {
  if (!method)
    return tovZero();
  FeExpr *reference = ref(method);
  reference->flags |= 0x40; // taken as an address, directly
  return cast(tovVoidFnPtr(state), makeAddressOfExpr(nullptr, FeSrcPos{}, reference));
}

// The bound is the number of elements listed here: the class analysis's special-member counter
// counts substituted variants, not the class's own special members.
FeExpr *tovSpecialMemberTable(TovState &state, FeTovClassData &record) {
  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  int32_t count = 0;
  // Elements come in a fixed order: default init, destruct, the copy variants, the assignment
  // variants. COUNT rises with each element appended, so it matches the list.
  auto own = [&](TovSpecialMethod which) {
    if (FeDecl *d = tovFindSpecialMethod(state, record, which)) {
      tovEmitStubMethodEntry(state, record, tail, d, nullptr, nullptr);
      ++count;
    }
  };
  if (!(record.flags & FeTovClassData::kNoDefaultInit))
    own(TovSpecialMethod::DefaultInit);
  if (!(record.flags & FeTovClassData::kNoDestruct))
    own(TovSpecialMethod::Destruct);
  const bool abi3 = record.flags & FeTovClassData::kAbiStyle3;
  auto variants = [&](TovVariantEntry(&table)[4], FeIdent *(*name)(TovState &, int, int)) {
    // The variant tables are filled by tovBuildClassEntries, so the entries must have been built
    // before this runs.
    for (int i = 0; i < 4; ++i) {
      TovVariantEntry &e = table[i];
      if (!e.member)
        continue;
      // In this style the stubs must exist before the next call reads them from the entry. In
      // other styles the entry is passed on as it stands, stubs set or not.
      if (abi3)
        tovVariantStubs(state, e, record, name(state, i / 2, i % 2)->text);
      tovEmitStubMethodEntry(state, record, tail, e.member, e.initStub, e.returnStub);
      ++count;
    }
  };
  variants(record.copyInitVariants, tovDefaultCopyInitName);
  variants(record.assignVariants, tovDefaultAssignName);
  if (count == 0)
    return tovZero();
  FeClassType *element =
      elementType(state.specialMemberElementType, {voidPtr(), voidPtr(), tovVoidFnPtr(state)});
  return emitTable(state, element, count, std::move(elements));
}

FeExpr *tovEmbeddedObjectTable(TovState &state, FeTovClassData &record) {
  // The table is declared once per class and reused. It is also what keeps a second request from
  // adding another static.
  if (record.embeddedTableVar)
    return addressOf(record.embeddedTableVar);
  if (record.embeddedCount == 0)
    return tovZero();
  FeClassType *element =
      elementType(state.embeddedElementType, {voidPtr(), longType(), longType()});
  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  for (const TovClassEntry &e : record.entries) {
    if (e.kind != 4 || !e.member)
      continue;
    // A member declared as an array is one element with a count, not one element per object.
    uint32_t count = 1;
    FeClassType *cls = classOf(e.member->type, count);
    FeExpr *object =
        cls && cls->tovClassInfo ? tovClassObjectAddress(state, *cls->tovClassInfo) : tovZero();
    // A member that is not public has its offset counted from the end of the public data: with 24
    // public bytes, a private member at 8 is written as 32.
    uint32_t offset = e.member->memberOffset();
    if (!isPublic(e.member))
      offset += static_cast<uint32_t>(record.publicDataSize);
    appendElement(tail, {object, longConstant(count), longConstant(offset)});
  }
  // The last element stays zero.
  FeDecl *d = declareStatic(state, arrayOf(element, record.embeddedCount + 1), std::move(elements));
  record.embeddedTableVar = d;
  return d ? addressOf(d) : tovZero();
}

FeExpr *tovRedirectTable(TovState &state, FeTovClassData &record) {
  // The bound comes from redirectCount while the loop walks the redirects, one element each, so
  // the two must agree.
  const int32_t count = record.redirectCount;
  if (count == 0)
    return tovZero();
  FeClassType *element =
      elementType(state.redirectElementType,
                  {state.charPtrPtrPtr ? state.charPtrPtrPtr : ptr(ptr(ptr(feBuiltinType('c')))),
                   longType(), voidPtr()});
  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  for (const TovRedirect &r : record.redirects) {
    TovMethodRecord *m = tovMethodRecordOf(r.member);
    const std::string name = m ? tovMethodName(state, *m, false) : std::string();
    // A redirect whose method has no record, or no owning class, falls back to this class and,
    // without a record, to an empty name.
    FeTovClassData *owner = m && m->owningClass ? m->owningClass : &record;
    FeExpr *method;
    // The owner's style decides, not that of the class being described: style 3 refers to the
    // token stub symbol, the others to the method's slot in the owner's data.
    if (owner->flags & FeTovClassData::kAbiStyle3) {
      FeDecl *symbol = tovTokenStub(state, r.member);
      method = symbol ? cast(voidPtr(), addressOf(symbol)) : tovZero();
    } else {
      method = tovMethodTokenSlotAddress(state, *owner, r.member);
    }
    appendElement(tail, {tovEmitIdPointer(state, record, name.c_str()),
                         longConstant(static_cast<uint32_t>(r.basePosition)), method});
  }
  return emitTable(state, element, count, std::move(elements));
}

FeExpr *tovDetailsRecord(TovState &state, FeTovClassData &record) {
  char name[40];
  // The counter gives each record its own name, so two calls for one class make two records.
  std::snprintf(name, sizeof name, "__tov_details%d", state.detailsCounter++);
  FeDeclBuilder builder =
      tovDeclareMember(tovDetailsStructType(state), identLookup(name, -1, true), nullptr);
  builder.storage = kFeExtern;
  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  // From here on the leaves follow the members of tovDetailsStructType one by one; leaving one out
  // would move all later values into the wrong members.
  appendLeaf(tail, longConstant(0)); // mtab
  // One pointer for each direct base, without values here.
  FeDecl *parents = declareUninitialised(state, arrayOf(voidPtr(), record.baseCount));
  appendLeaf(tail, parents ? addressOf(parents) : tovZero());
  FeDecl *block = tovEmitClassInitBlock(state, record);
  appendLeaf(tail, block ? addressOf(block) : tovZero());
  appendLeaf(tail, longConstant(0)); // tovRenewNoInitNoZeroThunk
  appendLeaf(tail, longConstant(0)); // instanceSize
  // Has room for the virtual token methods the class introduces; overrides are not in
  // virtualCount.
  FeDecl *virtuals = declareUninitialised(state, arrayOf(tovVoidFnPtr(state), record.virtualCount));
  appendLeaf(tail, virtuals ? addressOf(virtuals) : tovZero());
  FeDecl *data = nullptr;
  // Style 2 points to a separate block shaped like the class data struct. The class data variable
  // is asked for its type only, so it is declared but not defined.
  if (record.flags & FeTovClassData::kAbiStyle2)
    if (FeDecl *classData = tovClassDataVariable(state, record, false))
      data = declareUninitialised(state, classData->type);
  appendLeaf(tail, data ? addressOf(data) : tovZero());
  // Three control structs of four leaves each are written flat, without inner braces, so the 12
  // depends on the layout of that struct.
  for (int i = 0; i < 12; ++i) // initCtrl, destructCtrl, assignCtrl
    appendLeaf(tail, longConstant(0));
  // Falls on the unnamed long after assignCtrl; the four zeros after it fill the remaining
  // members.
  appendLeaf(tail, longConstant(1));
  for (int i = 0; i < 4; ++i)
    appendLeaf(tail, longConstant(0));
  builder.initialiser = braces(std::move(elements));
  FeDecl *d = builder.complete(state);
  return d ? addressOf(d) : tovZero();
}

void tovDefineClassInfo(TovState &state, FeTovClassData &record, FeDecl *variable) {
  std::unique_ptr<FeInitNode> elements;
  std::unique_ptr<FeInitNode> *tail = &elements;
  // The class object pointer starts as zero; the details address after it is the only other
  // member.
  appendLeaf(tail, longConstant(0));
  appendLeaf(tail, tovDetailsRecord(state, record));
  define(state, variable, std::move(elements));
}

void tovDefineCClassData(TovState &state, FeTovClassData &, FeDecl *variable) {
  // One zero is enough: the C rules for aggregates set the members without an initialiser to zero.
  define(state, variable, tovLeafInit(longConstant(0)));
}

void tovDefineClassData(TovState &state, FeTovClassData &, FeDecl *variable) {
  define(state, variable, tovLeafInit(longConstant(0)));
}

} // namespace orx::fe
