// The hidden data members that stand for a class's bases: "__base" + the base's name for a
// non-virtual base, "__vbase" and the pointer "__vbp" for a virtual one ("__L_" before the name of
// a base declared in a function body).
#pragma once

namespace orx::fe {

class FeClassType;
class FeDecl;
struct FeBaseEntry;

// A member of DERIVED typed BASECLASS.
FeDecl *feDeclareBaseMember(FeClassType &baseClass, FeClassType &derived);
FeDecl *feDeclareVirtualBaseMember(FeClassType &baseClass, FeClassType &derived);
// A member of DERIVED typed pointer to BASECLASS (the pointer type laid out); marks DERIVED's
// layout flags with kLayoutVirtualBasePointer.
FeDecl *feDeclareVirtualBasePointer(FeClassType &baseClass, FeClassType &derived);
// The members of one base specifier, in the order the class layout places them; none for an
// object-model class or an entry without a base class.
void feDeclareBaseMembers(const FeBaseEntry &entry, FeClassType &derived);

// Whether CLS still needs the class-layout code: not before it is defined nor while it is being
// laid out; a class laid out early (or, with the class option, one whose second flag byte asks
// for it) is marked laid out instead.
bool feClassNeedsLayout(FeClassType &cls);

} // namespace orx::fe
