// Name texts of all members of an object-model class, and the member functions the support adds.
#pragma once

namespace orx::fe {

class FeClassType;
class FeDecl;
class FeType;
struct FeTovClassData;
struct TovState;

// Computes the external name of every member function and non-static data member of the class
// that has a record (methods with MODE as their explicit flag).
void tovPrepareMemberNames(TovState &state, FeTovClassData &record, int mode);
// Declares the public member function NAME of CLS returning RESULT, with the parameters of the
// given types (null: none); it gets its method record when the class has one.
FeDecl *tovDeclareGeneratedMethod(TovState &state, const char *name, FeClassType *cls,
                                  FeType *result, FeType *first, FeType *second);
// The class's default assignment for a const and/or volatile source: the class's own when it has
// one (marked), else `TOVObject *name(tovAssignCtrl *, S *)` declared.
FeDecl *tovDeclareDefaultAssign(TovState &state, FeTovClassData &record, bool constSource,
                                bool volatileSource);

// `void __tovDefaultInit(void)` and `void __tovDefaultCopyInit(void, void)`, declared in the class
// and kept in its record (each call declares anew).
FeDecl *tovDeclareDefaultInit(TovState &state, FeTovClassData &record);
FeDecl *tovDeclareDefaultCopyInit(TovState &state, FeTovClassData &record);

} // namespace orx::fe
