// Attribute accessors: member functions the class gets for each attribute on first use.
#include "tov_attribute_accessors.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"
#include "tov_class_record.h"
#include "tov_member_naming.h"
#include "tov_method_record.h"

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {

namespace {

// Finds or makes the setter and getter member functions of an attribute. Both public functions go
// through accessor, which takes the name prefix, the cache field and the flags from an
// AccessorKind. It tries the record's cache, then the method registry of the owning class, and
// otherwise works out the value type and declares a new member function. The result is kept in the
// record, so later calls return the same declaration. The answer is null when the record lacks its
// member or class, or when no value type results.
constexpr uint8_t kReadonly = 0x80;
constexpr uint8_t kSetterAsked = 0x40;
constexpr uint8_t kGetterAsked = 0x20;
constexpr uint8_t kByPointer = 0x10;
constexpr uint8_t kDataByReference = 0x04; // TovDataRecord flags
constexpr uint8_t kSetterMark = 0x40;      // FeDecl tovFlags
constexpr uint8_t kGetterMark = 0x20;
constexpr uint32_t kGetterType = 0x10; // function-type flags
constexpr uint32_t kVolatileAccessor = 0x20;

FeType *throughReference(FeType *t) {
  return t && t->form() == FeTypeForm::Reference ? static_cast<FeDerivedType *>(t)->base : t;
}

FeType *unqualified(FeType *t) {
  return t && t->form() == FeTypeForm::Qualified ? static_cast<FeDerivedType *>(t)->base : t;
}

// Strips all array levels: int[3][4] gives int, and a type that is no array comes back unchanged.
// Qualifiers on an array are skipped to look inside it, while those of the element stay on the
// result.
FeType *innermostElement(FeType *t) {
  for (FeType *u = unqualified(t); u && u->form() == FeTypeForm::Array;
       u = unqualified(static_cast<FeDerivedType *>(u)->base))
    t = static_cast<FeDerivedType *>(u)->base;
  return t;
}

FeType *qualified(FeType *t, bool c, bool v) {
  return c || v ? FeType::qualifiedVariant(c, v, t) : t;
}

bool isTovClass(FeType *u) {
  return u && u->form() == FeTypeForm::Class && static_cast<FeClassType *>(u)->tovClassInfo;
}

struct AccessorKind {
  const char *prefix;
  // Pointing to the member of the record lets the same code fill either cache; accessor also
  // compares it to tell a setter from a getter.
  FeDecl *TovDataRecord::*cache;
  uint8_t askedFlag;
  uint8_t mark;
};

constexpr AccessorKind kSetter{"_set_", &TovDataRecord::setter, kSetterAsked, kSetterMark};
constexpr AccessorKind kGetter{"_get_", &TovDataRecord::getter, kGetterAsked, kGetterMark};

// The type the setter takes (PARAM) or the getter returns; null: no setter.
FeType *accessorValueType(TovState &state, TovDataRecord &record, bool setter) {
  FeDecl *member = record.decl;
  FeType *t = throughReference(member->type);
  if (!t)
    return nullptr;
  // The reference is already stripped, so an attribute of type const int & has no setter either. A
  // getter is not affected.
  if (setter && ((member->attributeFlags & kReadonly) || (t->kindWord & kFeKindConst)))
    return nullptr;
  const bool vol = state.host.volatileAttributes;
  FeType *u = unqualified(t);
  auto clearPointer = [&] { member->attributeFlags &= static_cast<uint8_t>(~kByPointer); };
  if (u->form() == FeTypeForm::Array) {
    clearPointer();
    FeType *e = innermostElement(u);
    // For int[3][4] the setter takes const int * and the getter returns int *; with volatile
    // attributes on, the setter's element is volatile too.
    return FeType::pointerTo(setter ? qualified(e, true, vol) : e, nullptr);
  }
  if (u->form() == FeTypeForm::Class) {
    // The qualifiers are read from t, because u has already lost them. Bit 0x20 is const and bit
    // 0x40 volatile; the volatile bit is carried over only when the host asks for volatile
    // attributes.
    const unsigned q = tovClassQualifiers(t);
    const bool c = q & 0x20, v = vol && (q & 0x40);
    if (isTovClass(u)) {
      // Object-model classes are passed by pointer, and the member is marked for it. The getter's
      // pointer drops the qualifiers that the setter's keeps.
      member->attributeFlags |= kByPointer;
      return FeType::pointerTo(setter ? qualified(u, c, v) : u, nullptr);
    }
    clearPointer();
    // For other classes the two directions are opposite. A setter takes an unqualified class by
    // value and a qualified one by reference; a getter returns an unqualified class by reference
    // and a qualified one as an unqualified value.
    if (setter)
      return q ? static_cast<FeType *>(FeType::referenceTo(qualified(u, c, v))) : u;
    return q == 0 ? static_cast<FeType *>(FeType::referenceTo(u)) : u;
  }
  if ((record.flags & kDataByReference) || (member->attributeFlags & kByPointer)) {
    clearPointer();
    return FeType::referenceTo(setter ? qualified(t, true, vol) : t);
  }
  return t;
}

FeDecl *declareAccessor(TovState &state, FeClassType *cls, FeIdent *name, FeType *result,
                        FeType *param) {
  // A getter passes a null parameter type and so gets an empty parameter list.
  std::vector<FeParamEntry> params;
  if (param)
    params.push_back(FeParamEntry{param, nullptr, nullptr});
  auto decl = std::make_unique<FeFunctionDecl>(name, cls);
  decl->type = feFunctionOf(result, std::move(params), state.host.defaultLinkage);
  decl->flags |= kFeDeclImplicit;
  decl->setMemberOffset(0);
  // Ownership is given up before the declaration is entered in the class; d stays usable for the
  // steps that follow.
  FeDecl *d = decl.release();
  feEnterDecl(d, cls, false, kFeBindDeclared);
  // Classes without object-model information get no method record, so accessor has to allow for a
  // null one.
  if (cls->tovClassInfo)
    tovAttachMethodRecord(state, *d, *cls->tovClassInfo);
  return d;
}

FeDecl *accessor(TovState &state, TovDataRecord &record, const AccessorKind &kind) {
  // This is a reference into the record, so assigning to it below is what stores the accessor for
  // later calls.
  FeDecl *&cache = record.*kind.cache;
  FeDecl *member = record.decl;
  FeTovClassData *owner = record.owningClass;
  if (!cache && member && owner && owner->classType) {
    // Two names are built. The key uses the member's identifier and serves the lookup and the
    // declared function, while the other uses the attribute name and goes into the method record.
    // For a member count the setter's key is _set_count.
    const std::string key = std::string(kind.prefix) + (member->ident ? member->ident->text : "");
    const std::string tovName = kind.prefix + tovAttributeName(state, record, false, false);
    // Looked up by the key text as it stands (a case-folded registry finds only folded texts).
    cache = tovNameRegistryFind(owner->methodTable, feTextLookup(key.c_str(), -1, true));
    const bool setter = kind.cache == &TovDataRecord::setter;
    // Computed only after both lookups have failed, because working out the type can also change
    // the by-pointer mark of the member.
    FeType *value = cache ? nullptr : accessorValueType(state, record, setter);
    if (!cache && value) {
      FeClassType *cls = owner->classType;
      FeIdent *name = identLookup(key.c_str(), -1, true);
      const bool asked = member->attributeFlags & kind.askedFlag;
      // If the class already declares the name, the accessor gets a unique identifier instead. The
      // clash is reported unless the accessor was asked for or the existing declaration is
      // implicit.
      if (FeBinding *b = name->findOrdinary(cls); b && b->decl) {
        name = feUniqueIdent();
        if (!asked && !(b->decl->flags & kFeDeclImplicit)) {
          feReportAtToken(3601);
          feReportWithDeclaredAt(3377, tovCurrentTokenPosition(state), b->decl->printName(),
                                 b->decl);
        }
      }
      FeDecl *d = setter ? declareAccessor(state, cls, name, feBuiltinType('v'), value)
                         : declareAccessor(state, cls, name, value, nullptr);
      auto *fn = static_cast<FeFunctionType *>(d->type);
      if (!setter)
        fn->functionFlags |= kGetterType;
      if (state.host.volatileAttributes)
        fn->functionFlags |= kVolatileAccessor;
      if (TovMethodRecord *m = tovMethodRecordOf(d)) {
        // The method record gets the attribute-based name even when the declaration had to take a
        // unique identifier.
        tovSetMethodName(state, *m, tovName.c_str(), true, false);
        m->flags1 |= TovMethodRecord::kAccessor;
      }
      // The accessor is as visible as the attribute it serves.
      static_cast<FeFunctionDecl *>(d)->access_ = member->access();
      // An accessor that was asked for counts as declared by the program: it loses the implicit
      // mark and gets a cross-reference entry, unless entering it in the class has already made
      // one.
      if (asked) {
        d->flags &= ~kFeDeclImplicit;
        if (state.host.crossReference && !state.host.crossReferenceSuppressed && !d->xref)
          d->xref = feXrefNewEntry(d, nullptr);
      }
      cache = d;
    }
  }
  // Nothing is stored for a missing accessor, so a later call for a read-only attribute goes
  // through the same steps again.
  if (!cache)
    return nullptr;
  // Done outside the block above, so that an accessor found in the registry or the cache is also
  // marked and tied to its attribute.
  cache->tovFlags |= kind.mark;
  if (TovMethodRecord *m = tovMethodRecordOf(cache))
    m->attributeDecl = member;
  return cache;
}

} // namespace

// The mask 0x60 keeps the const and volatile bits. A null type, or one that is not in qualified
// form, gives 0.
unsigned tovClassQualifiers(const FeType *type) {
  return type && type->form() == FeTypeForm::Qualified ? type->kindWord & 0x60u : 0u;
}

FeDecl *tovAttributeSetter(TovState &state, TovDataRecord &record) {
  return accessor(state, record, kSetter);
}

FeDecl *tovAttributeGetter(TovState &state, TovDataRecord &record) {
  return accessor(state, record, kGetter);
}

} // namespace orx::fe
