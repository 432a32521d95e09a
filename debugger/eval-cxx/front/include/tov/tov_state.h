// The object-model support's switch, its saved pragma switches and the one state record in which
// the support keeps its caches.
#pragma once

#include "fe/fe_src_pos.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orx::fe {

struct FeIdent;
struct FeInitNode;
class FeExpr;
class FeScope;
struct FeTovState;
struct FeTovClassData;
class FeClassType;
class FeDecl;
class FeFunctionType;
class FePragmaStacks;
class FeType;

// The pragma switches a class records when it is declared (two bytes).
struct TovSwitchSet {
  static constexpr uint8_t kNoMangling = 0x01;
  static constexpr uint8_t kNoDataDirect = 0x02;
  static constexpr uint8_t kNonWkr = 0x04;
  static constexpr uint8_t kAsDefault = 0x08;
  static constexpr uint8_t kDefine = 0x10;
  static constexpr uint8_t kAbiStyle2 = 0x20;
  static constexpr uint8_t kAbiStyle3 = 0x40;
  static constexpr uint8_t kUnsharedMetadata = 0x80;
  static constexpr uint8_t kNeutral = 0x01; // of byte 1
  uint8_t bytes[2] = {0, 0};
};

// The front end's services the support calls (the driver connects them).
struct TovHost {
  FePragmaStacks *stacks = nullptr;
  FeTovState *switches = nullptr; // the switch bytes and whether the object model is on
  // True while the parser is inside a class, function or block.
  std::function<bool()> insideScope;
  // The position of the current token (null position when none).
  std::function<FeSrcPos()> tokenPosition;
  // The preprocessor's current file index and line.
  std::function<void(uint32_t &file, uint32_t &line)> currentPosition;
  // Reads one preprocessor token and drops it, answering its kind (1 ends a directive's line).
  std::function<int()> dropToken;
  // The preprocessor's line-sync switch and its position snapshot.
  bool lineSync = false;
  std::function<void()> snapshotPosition;
  // Gives back one token of kind 147 at the current input position, read next.
  std::function<void()> reinsertEnableToken;
  // Includes a header (SEARCH: through the include path); false after the preprocessor's message.
  std::function<bool(const char *name, int search)> includeFile;
  // Defines the predefined macro NAME with the replacement VALUE.
  std::function<void(const char *name, const char *value)> definePredefined;
  // Settings of the compilation that steer the declarations made.
  bool heapDebug = false;
  uint8_t defaultLinkage = 0; // the target's, of the run-time signatures
  uint8_t altLinkage = 0;     // the target's alternate linkage
  bool dataDirect = false;
  bool dollarsInIdentifiers = false;
  bool keepCase = false;           // external names keep the letter case of the source
  bool volatileAttributes = false; // accessors take volatile-qualified references and pointers
  bool crossReference = false;
  bool crossReferenceSuppressed = false; // keeps explicitly asked accessors out of it
  bool deferredCreation = true;          // a class whose object is needed is made at start-up
  bool abiStyle3Temporary = false;       // the target declares that temporary without its call
  bool indirectMethodSymbols = false;    // method symbols are used plainly or through a temporary
  uint8_t arrayPrefixSize = 0;           // in front of arrays of two or more objects
  uint8_t argumentSlotSize = 4;          // the size of an argument slot
  uint8_t parameterAlignment = 4;
  bool floatParameterMap = false; // method information records map floating-point parameters
  // Whether the target returns a value of the type through memory (none: never).
  std::function<bool(FeType *)> returnsInMemory;
};

// The identifiers the support enters once, by name (the identifier-cell table's rows, in order).
inline constexpr int kTovIdentCellCount = 45;
extern const char *const kTovIdentCellNames[kTovIdentCellCount];

struct TovState {
  TovHost host;
  FeIdent *marker = nullptr; // `TOVObject` once the support is on

  // Made once per run by the well-known declarations.
  FeType *longType = nullptr;
  FeType *charPtr = nullptr;
  FeType *charPtrPtr = nullptr;
  FeType *charPtrPtrPtr = nullptr;
  FeType *voidFnPtr = nullptr;
  FeIdent *assignOperatorName = nullptr;
  FeType *methodProcPtr1 = nullptr;
  FeType *methodProcPtr1b = nullptr;
  FeType *methodProcPtr2 = nullptr;
  FeType *methodProcPtr3 = nullptr;
  FeType *methodProcPtr4 = nullptr;
  FeIdent *newOperatorName = nullptr;
  FeIdent *deleteOperatorName = nullptr;
  FeIdent *arrayNewOperatorName = nullptr;
  FeIdent *arrayDeleteOperatorName = nullptr;
  FeIdent *identCells[kTovIdentCellCount] = {};
  FeDecl *operatorDecls[8] = {};
  int operatorDeclCount = 0;
  FeDecl *envVariableDecl = nullptr;

  // Cached types, each made on first use.
  FeType *objectPtrType = nullptr;
  FeType *classPtrType = nullptr;
  FeType *environmentPtrType = nullptr;
  FeType *assignCtrlPtrType = nullptr;
  FeType *cibPtrType = nullptr;
  FeType *classInfo3PtrType = nullptr;
  FeType *staticClassInfoPtrType = nullptr;
  FeType *cClassDataPtrType = nullptr;
  FeType *classDataPtrType = nullptr;
  FeType *methodTokenType = nullptr;
  FeType *dataTokenType = nullptr;
  FeType *charArray16 = nullptr;
  FeType *charArray20 = nullptr;
  FeType *charArray36a = nullptr;
  FeType *charArray36b = nullptr;
  FeType *controlPtrTypes[3] = {};     // "__tovct", "__tovdt", "__tovas"
  FeType *controlInfoPtrTypes[3] = {}; // "__tovCinfo", "__tovDinfo", "__tovAinfo"
  FeType *sigObjectFromClass = nullptr;
  FeType *sigObjectFromClassAndPlace = nullptr;
  FeType *sigObjectFromPointer = nullptr;
  FeType *sigControlInit[3] = {};
  FeType *sigClassFromObject = nullptr;
  FeType *sigIntFromObjectAndClass = nullptr;
  FeType *sigIntFromObject = nullptr;
  FeType *sigLongFromClass = nullptr;
  FeType *sigProc2 = nullptr;
  FeType *sigProc3 = nullptr;
  FeType *sigProcIntMiddle = nullptr;

  // Special-member and run-time names, each entered on first use.
  FeIdent *classObjectName = nullptr;
  FeIdent *cibName = nullptr;
  FeIdent *initName = nullptr;
  FeIdent *uninitName = nullptr;
  FeIdent *defaultInitName = nullptr;
  FeIdent *destructName = nullptr;
  FeIdent *assignName = nullptr;
  FeIdent *defaultAssignNames[4] = {};
  FeIdent *defaultCopyInitNames[4] = {};
  FeIdent *infoName = nullptr;
  FeIdent *fromName = nullptr;
  FeIdent *envVariableName = nullptr;
  FeIdent *thisTmpName = nullptr;
  // Run-time declarations, each made on first use.
  FeDecl *objectClassDataDecl = nullptr;
  FeDecl *classClassDataDecl = nullptr;
  FeDecl *resolveDecl = nullptr;
  FeDecl *dataResolveDecl = nullptr;
  FeDecl *classResolveDecl = nullptr;
  FeDecl *buildClassDecl = nullptr;
  FeDecl *buildClass2Decl = nullptr;
  FeDecl *errorDecl = nullptr;
  FeDecl *setupEmbeddedDecl = nullptr;
  FeDecl *computeEmbeddedDecl = nullptr;
  FeDecl *thisDecl = nullptr;
  // External class names entered so far, each under its folded key and its class's scope.
  struct ClassNameEntry {
    const void *key;
    const void *scope;
    FeClassType *cls;
  };
  std::vector<ClassNameEntry> classNames;
  // Procedure pointer types made so far, found by value type and Environment argument.
  struct ProcTypeNode {
    FeType *value;
    bool withEnvironment;
    FeType *type;
    uint8_t byAddress;
  };
  std::vector<ProcTypeNode> setterProcTypes, getterProcTypes;
  // The class names the `tovro` option gave, in order.
  std::vector<std::string> releaseOrderRequests;
  // Set once the unit's release orders have been written.
  bool releaseOrdersWritten = false;
  // Stub functions made so far: (function, stub), newest first.
  std::vector<std::pair<FeDecl *, FeDecl *>> stubFunctions;
  // Classes whose class objects are made at start-up, in the order of first use, and the
  // expressions to run at start-up (each held with one count).
  std::vector<FeTovClassData *> usedClasses;
  std::vector<FeExpr *> startupExpressions;
  // Per function scope: its "__tovThisTmp" and the expression its entry runs (counted).
  struct FunctionEntry {
    FeScope *scope;
    FeDecl *thisTemporary;
    FeExpr *entryExpression;
  };
  std::vector<FunctionEntry> functionEntries;
  // The initialiser trees of the generated declarations.
  std::vector<std::pair<FeDecl *, std::shared_ptr<FeInitNode>>> generatedInitialisers;
  FeClassType *classInitBlockType = nullptr; // "__TOV_CIB"
  // The allocation record and override elements of the class-initialisation block.
  FeClassType *allocationInfoType = nullptr;
  FeClassType *overrideElementType = nullptr;
  // Element types of the method tables, the class details and the static class information.
  FeClassType *methodDefinitionType = nullptr;
  FeClassType *stubElementType = nullptr;
  FeClassType *generatedElementType = nullptr;
  FeClassType *specialMemberElementType = nullptr;
  FeClassType *embeddedElementType = nullptr;
  FeClassType *methodInfoType = nullptr;
  FeClassType *redirectElementType = nullptr;
  FeClassType *staticClassInfoType = nullptr; // "__tovStaticClassInfo"
  FeClassType *instanceInfoType = nullptr;
  FeClassType *definedMethodType = nullptr;
  FeClassType *classMethodType = nullptr;
  FeClassType *methodExtraType = nullptr;
  FeClassType *plainMemberType = nullptr;
  FeClassType *kindThreeType = nullptr;
  FeClassType *slotPairType = nullptr;
  // Numbers of "__tov_cib%d", "__tov_details%d" and "__tov_data%d".
  int32_t cibCounter = 0, detailsCounter = 0, staticInfoCounter = 0;
  int32_t idCounter = 0, pointerIdCounter = 0;
  // The class details structs, made once.
  FeClassType *methodTableStruct = nullptr; // "__mtab"
  FeClassType *detailsStruct = nullptr;     // "__pmtab"
  // The records of the root classes.
  FeTovClassData *objectClassRecord = nullptr;
  FeTovClassData *classClassRecord = nullptr;
};

// The one state record of the front end.
TovState &tovState();
// Starts the state afresh (at the start of a run): every cache empty, the support off.
void tovClearState();

// Switches the support on: at file scope only (else message 3548 and the TOV-on byte back to 0).
// FROMDIRECTIVE: the rest of the directive's line is dropped and a kind-147 token given back;
// otherwise "tov.hh" is included, and when that fails the support is off again.
void tovEnableObjectModel(TovState &state, bool fromDirective);
// Makes the support's declarations once (message 3565 inside a scope, nothing made).
TovState &tovEnsureInitialised(TovState &state);
// Connects the pragma stacks' and the token reader's switch-on hooks to the support.
void tovConnectHost(TovState &state);
// Installs the services that turn stores into object-model attributes into accessor calls.
void tovInstallStoreServices(TovState &state);

std::unique_ptr<TovSwitchSet> tovSavePragmaSwitches(TovState &state);
// Pushes each saved switch back on its stack (re-enable flag 1), then the pop undoes it.
void tovPushPragmaSwitches(TovState &state, const TovSwitchSet &set);
void tovPopPragmaSwitches(TovState &state);

} // namespace orx::fe
