// The accessor member functions of an attribute: "_get_" and "_set_" followed by its name.
#pragma once

namespace orx::fe {

class FeDecl;
class FeType;
struct TovDataRecord;
struct TovState;

// The setter, declared on first use; null for a readonly or const attribute.
FeDecl *tovAttributeSetter(TovState &state, TovDataRecord &record);
// The getter, declared on first use.
FeDecl *tovAttributeGetter(TovState &state, TovDataRecord &record);
// The qualifier word of the type of an attribute of class type: 0x20 const, 0x40 volatile.
unsigned tovClassQualifiers(const FeType *type);

} // namespace orx::fe
