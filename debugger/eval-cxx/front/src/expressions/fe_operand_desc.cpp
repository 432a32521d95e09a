// Operand descriptors and the numbered intermediate-code items that describe storage.
#include "fe/fe_operand_desc.h"

#include "fe/fe_arena.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_front_state.h"
#include "fe/fe_ident.h"
#include "fe/fe_target.h"
#include "fe/fe_type.h"

#include <cstring>
#include <string>
#include <string_view>

namespace orx::fe {
namespace {

// Builds and numbers the storage records behind declarations, types and member locations, and the
// operand descriptors that point at them. One shared unit state holds the name arena and two
// counters, and neither counter is reset when the arena is replaced. Records for declarations and
// types are made on first request and cached on their owner, so repeated lookups give the same
// record and number. A declaration's record is its own base and container, while a path record
// takes both from a descriptor. Names composed in the arena stay readable only until feIlUnitTerm
// or another feIlUnitInit.
struct IlUnit {
  std::unique_ptr<FeArena> names;
  int32_t lastObject = 0; // the first object gets 1
  int32_t lastType = 1;
};

IlUnit &unit() {
  static IlUnit u;
  return u;
}

FeArena &nameArena() {
  IlUnit &u = unit();
  // Created on demand, so a name can be kept even when feIlUnitInit has not run or feIlUnitTerm
  // has already dropped the arena.
  if (!u.names)
    u.names = std::make_unique<FeArena>("ILObject");
  return *u.names;
}

// TEXT copied into the arena, 0-terminated.
const char *keep(std::string_view text) {
  auto *out = static_cast<char *>(nameArena().alloc(text.size() + 1));
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return out;
}

const char *typeText(FeType *t) { return t ? t->declText() : ""; }

std::string_view identText(const FeDecl *d) {
  return d && d->ident ? d->ident->spelling() : std::string_view{};
}

// Either source sets a bit: the caller's flag or the type's own kind word. Pass the type as
// declared, because feCanonicalType strips the qualified variants that carry those bits.
uint8_t typeQualBits(const FeType *t, bool isConst, bool isVolatile, bool isThird) {
  const uint32_t k = t ? t->kindWord : 0;
  uint8_t q = 0;
  if (isConst || (k & kFeKindConst))
    q |= kFeIlQualConst;
  if (isVolatile || (k & kFeKindVolatile))
    q |= kFeIlQualVolatile;
  if (isThird || (k & kFeKindUnaligned))
    q |= kFeIlQualThird;
  return q;
}

uint32_t sizeOf(const FeType *t) { return t ? t->size() : 0; }

bool isClassType(const FeIlObject *o) { return o && o->type && o->type->isClass(); }
bool isArrayType(const FeIlObject *o) { return o && o->type && o->type->isArray(); }

// The name of a member path from its parts.
std::string pathName(const FeIlObject &path) {
  const FeIlObject *base = path.base;
  const FeIlObject *container = path.container;
  std::string name;
  // With a non-class base only two cases give a name: an array inside an array, as in "a.b[]", and
  // a path with neither base nor container, which takes its type's text. Others stay empty.
  if (!isClassType(base)) {
    if (base && container && isArrayType(base) && isArrayType(container)) {
      name.append(identText(base->decl)).append(".").append(identText(container->decl));
      name.append("[]");
    } else if (!base && !container) {
      name = typeText(path.type);
    }
    return name;
  }
  if (isClassType(container)) {
    name.append(identText(base->decl));
    const FeClassType *cls = container->type->asClass();
    if (!cls || !(cls->classFlags & 0x200)) // an unnamed class adds no qualification
      name.append(".");
    return name.append(identText(path.decl));
  }
  if (isArrayType(container)) {
    // A base without a declaration is a type record, reached through a pointer, so its type stands
    // in for the variable: "(*T).arr[]" instead of "s.arr[]".
    if (base->decl)
      name.append(identText(base->decl));
    else
      name.append("(*").append(typeText(base->type)).append(")");
    return name.append(".").append(identText(container->decl)).append("[]");
  }
  if (!container) {
    name.append("(*").append(typeText(base->type)).append(")");
    if (path.decl)
      name.append(".").append(identText(path.decl));
  }
  return name;
}

} // namespace

FeType *feCanonicalType(FeType *t) {
  // The last test ends the loop for a type that returns itself as its unqualified form. Null
  // passes straight through.
  while (t && t->isQualified() && t->unqualified() != t)
    t = t->unqualified();
  return t;
}

void FeIlItemDeleter::operator()(FeIlType *item) const { std::unique_ptr<FeIlType> gone(item); }
void FeIlItemDeleter::operator()(FeIlQualType *item) const {
  std::unique_ptr<FeIlQualType> gone(item);
}

FeIlObject::FeIlObject(FeDecl *d) : decl(d) {
  number = ++unit().lastObject;
  FeType *declType = d ? d->type : nullptr;
  // Layout has to come before the size is read for sizeWord below.
  if (declType && !declType->laidOut())
    declType->layOut();
  type = feCanonicalType(declType);
  name = d && d->ident ? d->ident->text : "";
  base = container = this;
  sizeWord = kFeIlSizeWordMark | (sizeOf(type) & kFeIlSizeMask);
  // Uses declType, not the stripped type member, or a const declaration would lose its qualifier
  // here.
  qual = typeQualBits(declType, false, false, false);
  if (d && (d->flags & kFeDeclDebuggee))
    qual |= kFeIlQualDebuggee;
  if (d && (d->flags & kFeDeclBit25))
    qual |= kFeIlQualDeclBit25;
  if (d && (d->attributes & 1))
    qual |= kFeIlQualAttribute;
}

FeIlObject::~FeIlObject() {
  // Iteratively: a long chain must not recurse once per object.
  while (FeIlObject *n = next) {
    // Unlinks n before it is destroyed, so its own destructor finds an empty chain and the depth
    // stays at one.
    next = n->next;
    n->next = nullptr;
    std::unique_ptr<FeIlObject> gone(n);
  }
}

FeIlQualType::~FeIlQualType() {
  while (FeIlQualType *n = nextQual) {
    nextQual = n->nextQual;
    n->nextQual = nullptr;
    std::unique_ptr<FeIlQualType> gone(n);
  }
}

// Numbers are handed out lazily for records that still have 0, such as a class type's record from
// forType. Once set, a number never changes here.
int32_t FeIlObject::useNumber() {
  if (!number)
    number = ++unit().lastObject;
  return number;
}

std::unique_ptr<FeIlQualType> FeIlObject::forType(FeType *t, bool isConst, bool isVolatile,
                                                  bool extra, bool isThird) {
  auto o = std::make_unique<FeIlQualType>();
  o->type = feCanonicalType(t);
  // Passes no type, so only the caller's flags count; qualifiedDesc has already merged in the
  // type's own qualifiers.
  o->qual = typeQualBits(nullptr, isConst, isVolatile, isThird);
  if (extra)
    o->qual |= kFeIlQualExtra;
  o->name = keep(typeText(o->type));
  o->sizeWord = kFeIlSizeWordMark | (sizeOf(o->type) & kFeIlSizeMask);
  // Class types get no number at this point, though useNumber can still assign one. The counter is
  // the one declarations use, so the two kinds of record cannot collide.
  if (o->type && !o->type->isClass())
    o->number = ++unit().lastObject;
  return o;
}

std::unique_ptr<FeIlObject> FeIlObject::forPath(const FeOperandDesc &desc) {
  std::unique_ptr<FeIlObject> o(new FeIlObject());
  o->decl = desc.member;
  o->type = feCanonicalType(desc.type);
  FeType *memberType = desc.member ? desc.member->type : nullptr;
  o->qual = typeQualBits(memberType, desc.isConst(), desc.isVolatile(), desc.isThird());
  if (desc.member && (desc.member->attributes & 1))
    o->qual |= kFeIlQualAttribute;
  // Both pointers are borrowed: the destructor frees only what hangs on next.
  o->base = desc.baseObject;
  o->container = desc.containerObject;
  o->offset = desc.offset;
  o->offset2 = desc.alignedOffset;
  o->fieldBits = desc.fieldBits;
  // pathName reads decl, type, base and container, so these must be filled in first.
  o->name = keep(pathName(*o));
  if (feFrontState().level >= 2) {
    o->alignedOffset = o->offset;
    uint32_t size = sizeOf(o->type);
    // Inside an array the record covers the whole container, not just the member.
    if (isArrayType(o->container))
      size = o->container->sizeWord & kFeIlSizeMask;
    const FeDecl *m = desc.member;
    const int32_t width = m ? m->bitWidth() : -1;
    if (m && (m->flags & kFeDeclBitField) && width >= 1) {
      const FeTarget &target = feCurrentTarget();
      const int32_t unitBytes = target.sizes[5];
      const int32_t bitsPerByte = target.group5[5];
      if (unitBytes > 0) {
        // Rounds down to the storage unit and doubles the size when the field runs past it. With
        // 4-byte units of 8 bits and offset 6, the aligned offset is 4. Bit offset 3 and width 5
        // use 16 + 3 + 5 = 24 bits, so the size is 4; bit offset 7 and width 12 use 35, so it is
        // 8.
        o->alignedOffset = unitBytes * (o->offset / unitBytes);
        const auto unitBits = static_cast<uint16_t>(unitBytes * bitsPerByte);
        const int32_t used = (o->offset % unitBytes) * bitsPerByte + m->bitOffset() + width;
        size = static_cast<uint32_t>(unitBits >= used ? unitBytes : 2 * unitBytes);
      }
    }
    o->sizeWord = (o->sizeWord & ~kFeIlSizeMask) | (size & kFeIlSizeMask);
  }
  o->objFlags = 0;
  o->sizeWord |= kFeIlSizeWordMark;
  o->lastWord = 0;
  return o;
}

FeIlQualType *FeType::qualifiedDesc(FeType *type, bool isConst, bool isVolatile, bool extra,
                                    bool isThird) {
  FeType *t = feCanonicalType(type);
  if (!t)
    return nullptr;
  // Takes the qualifiers from the type as passed, then searches the list of its unqualified form.
  // A const T and a T with isConst set therefore find the same record.
  uint8_t wanted = typeQualBits(type, isConst, isVolatile, isThird);
  if (extra)
    wanted |= kFeIlQualExtra;
  constexpr uint8_t kCompared =
      kFeIlQualConst | kFeIlQualVolatile | kFeIlQualExtra | kFeIlQualThird;
  for (FeIlQualType *o = t->qualObjects.get(); o; o = o->nextQual)
    if ((o->qual & kCompared) == wanted)
      return o;
  std::unique_ptr<FeIlQualType> made = FeIlObject::forType(
      t, wanted & kFeIlQualConst, wanted & kFeIlQualVolatile, extra, wanted & kFeIlQualThird);
  // The old head is released into the new record before the reset; resetting first would destroy
  // the whole chain. The type owns the list and callers get a borrowed pointer.
  made->nextQual = t->qualObjects.release();
  t->qualObjects.reset(made.release());
  return t->qualObjects.get();
}

FeIlType::FeIlType(FeType *t) : type(t) { computeCode(); }

void FeIlType::computeCode() {
  FeType *q = feCanonicalType(type);
  if (!q)
    return;
  if (((q->kindWord >> 8) & 0x7) == 5)
    q = feUnsignedShortType();
  const uint32_t k = q->kindWord;
  // A plain char with neither sign bit follows feCharIsSigned(): code 5 when signed, otherwise 6.
  // Other integer kinds without the unsigned bit get 5.
  const bool isChar = (k & 0x700) == 0x100;
  const bool intLike = k & 0xe00;
  const bool s = k & kFeKindSigned;
  const bool u = k & kFeKindUnsigned;
  const bool plainSigned = feCharIsSigned();
  const bool isEnum = k & kFeKindEnum;
  if (k & kFeKindEnumerator) {
    code = 5;
  } else if ((isEnum && s) || (isChar && (s || (!u && plainSigned))) || (intLike && !u)) {
    code = 5;
  } else if ((isEnum && !s) || (isChar && (u || (!s && !plainSigned))) || (intLike && u)) {
    code = 6;
  } else if (k & (kFeKindVoid | kFeKindArithmetic)) {
    // An arithmetic kind that matches neither test keeps the code it was constructed with.
    if (k & kFeKindVoid)
      code = 16;
    else if (k & 0x7000)
      code = 11;
  } else if (k & kFeKindFunction) {
    code = 14;
  } else if (q->isArray()) {
    code = 13;
  } else if (q->isPointer()) {
    auto *p = static_cast<FePointerType *>(q);
    // The target type is read without feCanonicalType, so a bit held by a qualified variant still
    // counts.
    const bool thirdTarget = p->base && (p->base->kindWord & kFeKindUnaligned);
    if ((k & kFeKindSeg16) && feCurrentTarget().flaggedPointersHaveOwnCode())
      code = 22;
    else
      code = thirdTarget ? 2 : 4;
  } else if (k & kFeKindReference) {
    auto *r = static_cast<FeReferenceType *>(q);
    code = r->base && (r->base->kindWord & kFeKindUnaligned) ? 2 : 4;
  } else if (k & kFeKindClass) {
    code = 13;
  }
}

// The record belongs to this exact type object, not its canonical form, so a qualified variant has
// its own record and number.
FeIlType *FeType::ilType(FeType *type) {
  if (!type)
    return nullptr;
  if (!type->ilTypeRecord)
    type->ilTypeRecord.reset(std::make_unique<FeIlType>(type).release());
  return type->ilTypeRecord.get();
}

int32_t FeType::ilTypeNumber(FeType *type) {
  FeIlType *record = ilType(type);
  if (!record)
    return 0;
  // The counter starts at 1, so the first type numbered gets 2, and 0 is left to mean no type.
  if (!record->number)
    record->number = ++unit().lastType;
  return record->number;
}

FeIlObject *feDeclIlObject(FeDecl *decl) {
  if (!decl)
    return nullptr;
  if (!decl->ilObject) {
    FeDecl *related = decl->sharedObjectDecl();
    // Shares ownership of the related declaration's record, so both report one number. If that
    // record does not exist yet, this declaration makes its own.
    if (related && related->ilObject)
      decl->ilObject = related->ilObject;
    else
      decl->ilObject = std::make_shared<FeIlObject>(decl);
  }
  return decl->ilObject.get();
}

int32_t feIlObjectNumber(FeDecl *decl) {
  FeIlObject *o = feDeclIlObject(decl);
  return o ? o->useNumber() : 0;
}

// The caller receives a raw descriptor and has to store it in a counted field, as
// feTakeOperandDesc does.
FeOperandDesc *FeOperandDesc::initFromType(FeType *type, bool isConst, bool isVolatile,
                                           bool isThird) {
  auto d = std::make_unique<FeOperandDesc>();
  d->type = feCanonicalType(type);
  const uint8_t q = typeQualBits(type, isConst, isVolatile, isThird);
  if (q & kFeIlQualConst)
    d->sizeQual |= kFeDescConst;
  if (q & kFeIlQualVolatile)
    d->sizeQual |= kFeDescVolatile;
  if (q & kFeIlQualThird)
    d->qual3 = 1;
  return d.release();
}

FeOperandDesc *FeOperandDesc::initFromDecl(FeDecl *decl) {
  FeOperandDesc *d = initFromType(decl ? decl->type : nullptr, false, false, false);
  // Runs before the size is read below, since building the record may lay out the type.
  FeIlObject *o = feDeclIlObject(decl);
  // A whole variable is its own base, container, element and path; member and subscript
  // completions later replace these links. A null declaration leaves all four null.
  d->baseObject = d->containerObject = d->elementObject = d->pathObject = o;
  d->sizeQual |= sizeOf(decl ? decl->type : nullptr) & kFeDescSizeMask;
  return d;
}

void feStoreOperandDesc(FeOperandDesc *&field, FeOperandDesc *value) {
  feStoreCounted(field, value);
}

void feReplaceOperandDesc(FeExpr &node, FeOperandDesc *desc) {
  feStoreOperandDesc(node.operandDesc, desc);
}

void feIlUnitInit() { unit().names = std::make_unique<FeArena>("ILObject"); }

// Frees every composed name at once, while records may outlive it; their name pointers must not be
// read afterwards.
void feIlUnitTerm() { unit().names.reset(); }

int32_t feIlLastObjectNumber() { return unit().lastObject; }
int32_t feIlLastTypeNumber() { return unit().lastType; }

} // namespace orx::fe
