// The object-model support as the rest of the front end sees it. While the object model is off no
// class has object-model data.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace orx::fe {

class FeClassType;
class FeCounted;
class FeDecl;
class FeExpr;
class FeScope;
class FeType;
struct FeTovClassData;
struct TovSwitchSet;

struct TovSettingsDeleter {
  void operator()(TovSwitchSet *settings) const;
};
using TovSettingsPtr = std::unique_ptr<TovSwitchSet, TovSettingsDeleter>;
// The object-model pragma switches as they stand now, in a record of their own.
TovSettingsPtr tovCaptureSettings(int ignored);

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
// The pointer to the object-model root class "TOVObject", which object-model deallocators take.
FeType *feTovObjectPtrType();
// The class object of DATA's class as a `TOVClass *` (its creation queued or guarded), placed at
// ANCHOR.
FeExpr *feTovClassObjectExpr(FeTovClassData &data, FeExpr *anchor);

class FeExpr;
struct FeSrcPos;
// The object-model services that class assignments call; the support installs them when it
// connects (a service not installed answers as with the object model off).
struct FeTovStoreServices {
  // Offered a class assignment whose class's data asks for it: true when HOLDER now holds the
  // store's replacement.
  std::function<bool(FeTovClassData &data, FeExpr &assignment, FeExpr *&holder, uint32_t mode)>
      storeHook;
  // The set accessor method of an object-model attribute (null: none).
  std::function<FeDecl *(FeDecl &attribute)> attributeSetter;
  // The get accessor method of an object-model attribute (null: the member is no attribute).
  std::function<FeDecl *(FeDecl &attribute)> attributeGetter;
  // Whether the attribute is marked read-only.
  std::function<bool(FeDecl &attribute)> attributeReadOnly;
  // The environment argument of a method call made in SCOPE at POSITION; OUT holds it (counted).
  std::function<FeExpr *(FeExpr *&out, FeScope *scope, const FeSrcPos &position)> methodEnvironment;
  // The procedure type of the set accessor of an attribute of TYPE; BY_ADDRESS (when given) is set
  // to 1 when the value is passed by its address.
  std::function<FeType *(FeType *type, bool withEnvironment, uint8_t *byAddress)> methodProcType;
};
FeTovStoreServices &feTovStoreServices();

} // namespace orx::fe
