// Base-class paths and offsets of class types.
#include "fe/fe_diagnostics.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

#include <algorithm>

namespace orx::fe {
namespace {

// Walks the base lists of a class to find the entry that names a base, tell whether that base is
// ambiguous, and work out where it lies. The entry search and the subobject count accept a
// corresponding class as well as the same one, while the offset walks compare pointers only. The
// recursive walks give up past depth 256, so a chain of bases that loops cannot recurse without
// end. Offsets add up along non-virtual entries; a virtual base is the start of a separate count.
bool matches(const FeClassType *candidate, const FeClassType *target) {
  if (candidate == target)
    return true;
  // Only rank 18, which feConversionRank also gives for identical types, counts as a match; the
  // weaker 16 does not.
  return (target->classFlags & 0x40) && feConversionRank(const_cast<FeClassType *>(candidate),
                                                         const_cast<FeClassType *>(target)) == 18;
}

// Depth-first, left to right: the first entry that names TARGET.
const FeBaseEntry *search(const FeClassType &cls, const FeClassType *target,
                          const FeClassType *inherited, const FeClassType **nearest, int depth) {
  if (depth > 256)
    return nullptr;
  for (const FeBaseEntry &e : cls.bases) {
    if (!e.base)
      continue;
    // The entry itself is tested before its own bases. NEAREST becomes the last virtual base on
    // the way down: if D has virtual base B and B has plain base A, a search of D for A sets it to
    // B.
    if (matches(e.base, target)) {
      *nearest = e.isVirtual() ? e.base : inherited;
      return &e;
    }
    if (const FeBaseEntry *hit =
            search(*e.base, target, e.isVirtual() ? e.base : inherited, nearest, depth + 1))
      return hit;
  }
  return nullptr;
}

// How many distinct subobjects of TARGET a class has: every non-virtual way counts, all virtual
// ways together count once.
void countSubobjects(const FeClassType &cls, const FeClassType *target, bool viaVirtual,
                     unsigned &nonVirtual, bool &virtualSeen, int depth) {
  if (depth > 256)
    return;
  for (const FeBaseEntry &e : cls.bases) {
    if (!e.base)
      continue;
    // Once a path has crossed a virtual base, everything below it stays shared.
    const bool v = viaVirtual || e.isVirtual();
    if (matches(e.base, target)) {
      if (e.isVirtual())
        virtualSeen = true;
      else if (v)
        virtualSeen = true; // a non-virtual base of a virtual base is shared too
      else
        ++nonVirtual;
    }
    countSubobjects(*e.base, target, v, nonVirtual, virtualSeen, depth + 1);
  }
}

void collectVirtual(const FeClassType &cls, std::vector<const FeBaseEntry *> &out, int depth) {
  if (depth > 256)
    return;
  for (const FeBaseEntry &e : cls.bases) {
    if (!e.base)
      continue;
    // Virtual bases of non-virtual bases are collected too. A base reached twice keeps its first
    // entry, and so that entry's offset.
    if (e.isVirtual() && std::none_of(out.begin(), out.end(),
                                      [&](const FeBaseEntry *x) { return x->base == e.base; }))
      out.push_back(&e);
    collectVirtual(*e.base, out, depth + 1);
  }
}

bool nonVirtualOffset(const FeClassType &cls, const FeClassType *base, uint32_t &offset,
                      int depth) {
  if (depth > 256)
    return false;
  // The recursion writes to OFFSET, so each sibling restarts from this saved value. With a base at
  // 8 that holds the target at 4, a start of 0 gives 12.
  const uint32_t start = offset;
  for (const FeBaseEntry &e : cls.bases) {
    if (e.isVirtual() || !e.base)
      continue;
    offset = start + e.offset;
    if (e.base == base || nonVirtualOffset(*e.base, base, offset, depth + 1))
      return true;
  }
  offset = start;
  return false;
}

} // namespace

const FeBaseEntry *FeClassType::findBasePath(const FeClassType *base, const FeSrcPos *position,
                                             bool *virtualPath, bool *ambiguous, bool quiet,
                                             const FeClassType **nearestVirtual) const {
  const FeClassType *nearest = nullptr;
  const FeBaseEntry *found =
      base && base != this ? search(*this, base, nullptr, &nearest, 0) : nullptr;
  bool isAmbiguous = false;
  // The count is made only when the caller passes AMBIGUOUS, so without it the error below is not
  // reported either.
  if (found && ambiguous) {
    unsigned nonVirtual = 0;
    bool virtualSeen = false;
    countSubobjects(*this, base, false, nonVirtual, virtualSeen, 0);
    // Two virtual ways to one base give 0 + 1, which is unambiguous; one virtual and one plain way
    // give 1 + 1, which is ambiguous.
    isAmbiguous = nonVirtual + (virtualSeen ? 1 : 0) > 1;
  }
  if (isAmbiguous && position && position->line > 0 && !quiet) {
    auto *self = const_cast<FeClassType *>(this);
    auto *other = const_cast<FeClassType *>(base);
    feReportAt(3117, *position, self->declText(), other->declText());
  }
  if (ambiguous)
    *ambiguous = isAmbiguous;
  if (virtualPath)
    *virtualPath = nearest != nullptr;
  if (nearestVirtual)
    *nearestVirtual = nearest;
  return found;
}

std::vector<const FeBaseEntry *> FeClassType::virtualBases() const {
  std::vector<const FeBaseEntry *> out;
  collectVirtual(*this, out, 0);
  return out;
}

namespace {

bool tablePath(const FeClassType &cls, const FeClassType *base, uint32_t holder,
               FeClassType::TablePath &path, int depth) {
  if (depth > 256)
    return false;
  for (const FeBaseEntry &e : cls.bases) {
    if (!e.base)
      continue;
    // Stays 0 when the entry names the base itself; otherwise it becomes the base's fixed offset
    // within the entry's class.
    uint32_t inside = 0;
    if (e.throughTable() && (e.base == base || nonVirtualOffset(*e.base, base, inside, 0))) {
      path = FeClassType::TablePath{holder, e.offset, inside};
      return true;
    }
    // HOLDER is the offset of the class whose entry goes through the table. If a plain base at 8
    // has such an entry with offset 4 for the target, the path is {8, 4, 0}.
    if (!e.isVirtual() && tablePath(*e.base, base, holder + e.offset, path, depth + 1))
      return true;
  }
  return false;
}

} // namespace

bool FeClassType::virtualTablePath(const FeClassType *base, TablePath &path) const {
  return base != nullptr && tablePath(*this, base, 0, path, 0);
}

// The fixed layout is tried before the virtual bases. When THROUGHVIRTUAL is set, OFFSET counts
// from the start of the virtual base and VIRTUALOFFSET holds that base's own entry offset;
// otherwise VIRTUALOFFSET is left unwritten.
bool FeClassType::baseOffset(const FeClassType *base, uint32_t &offset, uint32_t &virtualOffset,
                             bool &throughVirtual) const {
  offset = 0;
  throughVirtual = false;
  if (nonVirtualOffset(*this, base, offset, 0))
    return true;
  for (const FeBaseEntry *v : virtualBases()) {
    offset = 0;
    if (v->base == base || nonVirtualOffset(*v->base, base, offset, 0)) {
      virtualOffset = v->offset;
      throughVirtual = true;
      return true;
    }
  }
  offset = 0;
  return false;
}

void FeClassType::markBasesReferenced(bool all) {
  classFlags |= kAssignNonTrivial;
  if (all) {
    classFlags |= kAssignImplicit;
    return;
  }
  // Bases already listed are skipped, so repeated calls add no duplicates.
  for (const FeBaseEntry *e : virtualBases())
    if (e->base && !virtualBaseReferenced(e->base))
      referencedVirtualBases.push_back(e->base);
}

bool FeClassType::virtualBaseReferenced(const FeClassType *base) const {
  return std::find(referencedVirtualBases.begin(), referencedVirtualBases.end(), base) !=
         referencedVirtualBases.end();
}

FeClassType *feClassOrReferredClass(FeType *type) {
  type = feUnqualifiedReferent(type);
  return type && type->isClass() ? type->asClass() : nullptr;
}

FeClassType *feClassOrPointedClass(FeType *type) {
  if (!type)
    return nullptr;
  type = type->unqualified();
  // Qualifiers come off before this test, so a const pointer is still seen as one. One level is
  // followed: a pointer to a pointer to a class gives null.
  if (type->isReference() || type->isPointer())
    type = static_cast<FeDerivedType *>(type)->base->unqualified();
  return type->isClass() ? type->asClass() : nullptr;
}

} // namespace orx::fe
