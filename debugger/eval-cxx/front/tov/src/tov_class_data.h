// The class data variables of an object-model class, declared on first use: the class data, the
// C-level class data and the class information, and the run-time symbols of its members.
#pragma once

namespace orx::fe {

class FeClassType;
class FeDecl;
struct FeTovClassData;
struct TovState;
struct TovVariantEntry;

// The class data variable; making it numbers the class's entries.
FeDecl *tovClassDataVariable(TovState &state, FeTovClassData &record, bool define);
FeDecl *tovCClassDataVariable(TovState &state, FeTovClassData &record, bool define);
FeDecl *tovClassInfoVariable(TovState &state, FeTovClassData &record, bool define);
// The `__pmtab` struct (the class details); `__mtab` is made with it.
FeClassType *tovDetailsStructType(TovState &state);
// Gives the class's symbols the external names of its present prefixed name.
void tovRenameClassDataSymbols(TovState &state, FeTovClassData &record);
// Declares the run-time symbols of the class's members and special members.
void tovDeclareSpecialMemberSymbols(TovState &state, FeTovClassData &record);
// The two stubs of a special-member variant, made once; answers the "__tovI_" one. NAME is the
// variant's own name.
FeDecl *tovVariantStubs(TovState &state, TovVariantEntry &entry, FeTovClassData &record,
                        const char *name);

} // namespace orx::fe
