// Base-path records and enumeration constants.
#include "fe/fe_base_path.h"

#include "fe/fe_decl.h"
#include "fe/fe_type.h"

#include <cmath>
#include <memory>

namespace orx::fe {
namespace {

// Manages doubly linked lists of base records and converts constants for enumeration types. Merge
// and append look the base up first and only add the virtual flag when it is already listed;
// otherwise they link in a copy from feBasePathCopyOf, at the front or at the end. Each record
// owns its two declaration copies, so removing or freeing a record frees them too.
FeDecl *copyDecl(const FeDecl *d) {
  if (const auto *m = dynamic_cast<const FeMemberVarDecl *>(d))
    return std::make_unique<FeMemberVarDecl>(*m).release();
  if (const auto *v = dynamic_cast<const FeVarDecl *>(d))
    return std::make_unique<FeVarDecl>(*v).release();
  return nullptr;
}

FeBasePath *tailOf(FeBasePath *head) {
  while (head && head->next)
    head = head->next;
  return head;
}

} // namespace

FeBasePath::~FeBasePath() {
  for (FeDecl *d : declCopies)
    std::unique_ptr<FeDecl> gone(d);
}

FeBasePath *feBasePathCopyOf(const FeBasePath &r) {
  auto c = std::make_unique<FeBasePath>();
  for (int i = 0; i < 2; ++i)
    c->declCopies[i] = r.declCopies[i] ? copyDecl(r.declCopies[i]) : nullptr;
  c->word0 = r.word0;
  c->base = r.base;
  for (int i = 0; i < 3; ++i)
    c->words[i] = r.words[i];
  // Only these two flags carry over. The links are not copied either, so the caller has to put the
  // new record into a list.
  c->flags = r.flags & (FeBasePath::kSkip | FeBasePath::kVirtual);
  // The low 28 bits come from the source, and the top four stay the copy's own.
  c->field28 = (c->field28 & 0xf0000000u) | (r.field28 & 0x0fffffffu);
  c->word1 = r.word1;
  return c.release();
}

FeBasePath *feBasePathFind(FeBasePath *head, const FeClassType *base) {
  for (; head; head = head->next)
    if (head->base == base)
      return head;
  return nullptr;
}

FeBasePath *feFindInBaseTree(FeBasePath *head, const FeClassType *base) {
  // Direct bases are tried before deeper ones. With direct bases B and C, where B also derives
  // from C, a search for C gives the direct record and not the one under B.
  for (FeBasePath *p = head; p; p = p->next)
    if (!(p->flags & FeBasePath::kSkip) && p->base == base)
      return p;
  for (FeBasePath *p = head; p; p = p->next)
    if (FeBasePath *hit = p->base ? feFindInBaseTree(p->base->basePaths, base) : nullptr)
      return hit;
  return nullptr;
}

void feBasePathRemove(FeBasePath *&head, const FeBasePath &record) {
  // The match is by base class, so RECORD need not be an element of this list.
  FeBasePath *p = feBasePathFind(head, record.base);
  if (!p)
    return;
  (p->prev ? p->prev->next : head) = p->next;
  if (p->next)
    p->next->prev = p->prev;
  std::unique_ptr<FeBasePath> gone(p);
}

void feBasePathMerge(FeBasePath *&head, const FeBasePath &record) {
  if (FeBasePath *p = feBasePathFind(head, record.base)) {
    p->flags |= record.flags & FeBasePath::kVirtual;
    return;
  }
  FeBasePath *c = feBasePathCopyOf(record);
  c->next = head;
  if (head)
    head->prev = c;
  head = c;
}

void feBasePathAppend(FeBasePath *&head, const FeBasePath &record) {
  if (FeBasePath *p = feBasePathFind(head, record.base)) {
    p->flags |= record.flags & FeBasePath::kVirtual;
    return;
  }
  FeBasePath *c = feBasePathCopyOf(record);
  if (FeBasePath *t = tailOf(head)) {
    t->next = c;
    c->prev = t;
  } else {
    head = c;
  }
}

void feBasePathMergeAll(FeBasePath *&head, const FeBasePath *other) {
  for (; other; other = other->next)
    feBasePathAppend(head, *other);
}

FeBasePath *feBasePathCopy(const FeBasePath *head) {
  // Appending one by one keeps the order, and a base listed twice in the source comes out once.
  FeBasePath *out = nullptr;
  feBasePathMergeAll(out, head);
  return out;
}

void feBasePathFree(FeBasePath *&head) {
  while (FeBasePath *p = head) {
    // HEAD moves on before the record is destroyed, so the caller's pointer ends up null.
    head = p->next;
    std::unique_ptr<FeBasePath> gone(p);
  }
}

FeEnumType::FeEnumType(FeIdent *n, char l, bool isSignedEnum) : name(n), letter(l) {
  kindWord |= kFeKindEnum | kFeKindInherited | (isSignedEnum ? kSigned : kUnsigned);
}

int64_t FeEnumType::convertInteger(int64_t value) const {
  const auto u = static_cast<uint64_t>(value);
  switch (letter) {
  case 'c':
    // 200 becomes -56 in a signed 'c' and stays 200 in an unsigned one.
    return isSigned() ? static_cast<int8_t>(u) : static_cast<int64_t>(static_cast<uint8_t>(u));
  case 's':
    return isSigned() ? static_cast<int16_t>(u) : static_cast<int64_t>(static_cast<uint16_t>(u));
  case 'i':
  case 't':
    return isSigned() ? static_cast<int32_t>(u) : static_cast<int64_t>(static_cast<uint32_t>(u));
  default:
    return value;
  }
}

// Fractions are cut toward zero, so -3.7 gives -3. Signed enumerations are held to the 32-bit
// range, where 3e9 gives INT32_MIN; unsigned ones are tested against the 64-bit range.
int64_t FeEnumType::convertFloating(long double value) const {
  // The range test comes first: no out-of-range or NaN conversion reaches the hardware.
  if (isSigned())
    return value >= -2147483648.0L && value < 2147483648.0L
               ? static_cast<int32_t>(std::trunc(value))
               : static_cast<int32_t>(INT32_MIN);
  return value > -9.223372e18L && value < 9.223372e18L ? static_cast<int64_t>(std::trunc(value))
                                                       : INT64_MIN;
}

} // namespace orx::fe
