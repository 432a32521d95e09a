// The object-model support as the rest of the front end sees it. While the object model is off no
// class has object-model data.
#pragma once

namespace orx::fe {

class FeClassType;
class FeCounted;
class FeDecl;
class FeScope;
class FeType;
struct FeTovClassData;

// Whether a class declared now gets object-model data: the support is on and so is TOV-on.
bool feTovSwitchOn();
// The class's object-model data, or null.
FeTovClassData *feTovClassData(const FeClassType &cls);
// The object-model name of a class with object-model data (null when it has none).
const char *feTovClassName(const FeTovClassData &data);
// Whether temporaries of the class are registered without being constructed.
bool feTovRegistersOnly(const FeTovClassData &data);
// The call that constructs TEMPORARY in SCOPE (an expression node, counted; null when none).
FeCounted *tovBuildResolveCall(FeTovClassData &data, FeDecl *temporary, FeScope *scope);
// Registers a temporary of its local SCOPE; CALL (null: none) constructs it, at once with GENERATE.
void tovRegisterLocalTemporary(FeTovClassData &data, FeDecl *temporary, FeScope *scope,
                               FeCounted *call, bool generate);
// Registers a file-level temporary; CALL (null: none) joins the file-level initialization.
void tovRegisterFileTemporary(FeTovClassData &data, FeDecl *temporary, FeCounted *call);
// The declaration of the class data of an object-model class (null when it has none).
FeDecl *feTovClassDataDecl(const FeClassType &cls);
// The type of an object-model class object, which the object-model array helpers take.
FeType *tovClassType();

} // namespace orx::fe
