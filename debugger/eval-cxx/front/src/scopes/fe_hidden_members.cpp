// The hidden members of base classes and the class layout test.
#include "fe/fe_hidden_members.h"

#include "fe/fe_block_scope.h"
#include "fe/fe_decl.h"
#include "fe/fe_front_state.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {
namespace {

constexpr uint8_t kClassMemberStorage = 99;
constexpr uint8_t kSecondFlagsLayoutByOption = 0x40;

// The text of the class that enters a hidden member's name.
const char *namePart(const FeClassType &cls) { return cls.name ? cls.name->text : ""; }

FeDecl *declareHidden(const char *prefix, FeClassType &baseClass, FeClassType &derived,
                      FeType *type) {
  // A class local to a function body keeps its names apart from a file-level class of the same
  // name.
  const bool local = dynamic_cast<FeBlockScope *>(baseClass.enclosing) != nullptr;
  FeIdent *ident = feIdentLookupConcat(prefix, local ? "__L_" : "", namePart(baseClass));
  auto decl = std::make_unique<FeMemberVarDecl>(ident, &derived);
  decl->flags |= kFeDeclImplicit;
  decl->storage = kClassMemberStorage;
  decl->type = type;
  FeDecl *d = decl.release();
  feEnterDecl(d, &derived, false, kFeBindDeclared);
  return d;
}

} // namespace

FeDecl *feDeclareBaseMember(FeClassType &baseClass, FeClassType &derived) {
  return declareHidden("__base", baseClass, derived, &baseClass);
}

FeDecl *feDeclareVirtualBaseMember(FeClassType &baseClass, FeClassType &derived) {
  return declareHidden("__vbase", baseClass, derived, &baseClass);
}

FeDecl *feDeclareVirtualBasePointer(FeClassType &baseClass, FeClassType &derived) {
  FeType *pointer = FeType::pointerTo(&baseClass, nullptr);
  if (!pointer->laidOut())
    pointer->layOut();
  FeDecl *d = declareHidden("__vbp", baseClass, derived, pointer);
  derived.layoutFlags |= FeClassType::kLayoutVirtualBasePointer;
  return d;
}

void feDeclareBaseMembers(const FeBaseEntry &entry, FeClassType &derived) {
  if (!entry.base || feTovClassData(derived))
    return;
  if (entry.throughTable()) {
    // The object holds no pointer to it: its place is read through the virtual table.
    feDeclareVirtualBaseMember(*entry.base, derived)->setMemberOffset(0);
  } else if (entry.isVirtual()) {
    feDeclareVirtualBaseMember(*entry.base, derived)->setMemberOffset(entry.offset);
    feDeclareVirtualBasePointer(*entry.base, derived)->setMemberOffset(entry.offset);
  } else {
    feDeclareBaseMember(*entry.base, derived)->setMemberOffset(entry.offset);
  }
}

void feLayoutBaseList(FeClassType &derived, const std::vector<FeBaseEntry> &specifiers) {
  for (const FeBaseEntry &entry : specifiers) {
    derived.bases.push_back(entry);
    feDeclareBaseMembers(entry, derived);
  }
}

bool feClassNeedsLayout(FeClassType &cls) {
  const uint8_t f = cls.layoutFlags;
  if (!(f & FeClassType::kLayoutDefined) || (f & FeClassType::kLayoutInProgress))
    return false;
  if ((f & FeClassType::kLayoutEarly) ||
      (feFrontState().classOption && (cls.layoutFlags2 & kSecondFlagsLayoutByOption))) {
    cls.kindWord |= kFeKindLaidOut;
    return false;
  }
  return true;
}

} // namespace orx::fe
