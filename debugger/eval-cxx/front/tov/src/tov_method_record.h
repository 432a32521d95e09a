// The object-model record of a member function: its owning and introducing classes, its external
// name and the identifiers and functions made for it on first use.
#pragma once

#include "fe/fe_decl.h"

#include <cstdint>
#include <string>

namespace orx::fe {

class FeExpr;
struct FeIdent;
struct FeTovClassData;
struct TovState;

struct TovMethodRecord : FeTovRecord {
  static constexpr uint8_t kGenerated = 0x01;   // flags1: made by the support
  static constexpr uint8_t kConst = 0x02;       // flags1: of a const source
  static constexpr uint8_t kVolatile = 0x04;    // flags1: of a volatile source
  static constexpr uint8_t kMangled = 0x08;     // flags1
  static constexpr uint8_t kNameFixed = 0x10;   // flags1
  static constexpr uint8_t kSpecial = 0x20;     // flags1: a generated special member
  static constexpr uint8_t kAccessor = 0x40;    // flags1
  static constexpr uint8_t kHasInitStub = 0x02; // flags2
  static constexpr uint8_t kTaken = 0x04;       // flags2: taken into its class's entry table
  static constexpr uint8_t kSpecialName = 0x08; // flags2

  FeTovClassData *introducingClass = nullptr;
  FeTovClassData *owningClass = nullptr;
  std::string externalName;
  bool hasName = false;
  std::string nameAsGiven;
  uint8_t flags1 = 0;
  uint8_t flags2 = 0;
  FeDecl *decl = nullptr;
  FeIdent *nameIdent = nullptr;
  FeIdent *entryIdent = nullptr;
  FeDecl *attributeDecl = nullptr;
  int32_t entryIndex = -1;
  FeDecl *methodProc = nullptr;
  FeDecl *initStub = nullptr;
  FeDecl *redispatchStub = nullptr;
  int32_t idsIndex = -1;
  FeDecl *symbolTemporary = nullptr; // holds the address of the method's symbol
};

// The member function's record, or null.
TovMethodRecord *tovMethodRecordOf(const FeDecl *decl);
// Gives DECL a new record for its class.
TovMethodRecord &tovAttachMethodRecord(TovState &state, FeDecl &decl, FeTovClassData &owner);

void tovInitMethodRecord(TovState &state, TovMethodRecord &record, FeTovClassData &owner,
                         FeDecl *decl);
void tovSetIntroducingClass(TovState &state, TovMethodRecord &record, FeTovClassData *cls);
void tovInheritMethod(TovState &state, TovMethodRecord &record, TovMethodRecord &overridden);
// Names the method (3509 against a fixed name; 3508 and 3378 on a name taken in the class).
void tovSetMethodName(TovState &state, TovMethodRecord &record, const char *name, bool check,
                      bool isExplicit);
const std::string &tovMethodName(TovState &state, TovMethodRecord &record, bool isExplicit);
FeIdent *tovMethodNameIdent(TovState &state, TovMethodRecord &record);
// The entry identifier, once the method is numbered in its class.
FeIdent *tovMethodEntryIdent(TovState &state, TovMethodRecord &record);
FeIdent *tovEntryIdent(int n); // "__e<n>"
FeIdent *tovComposeIdent(const char *prefix, const char *classText, const char *name);
// Declares PREFIX + class + "_" + name as a function of the method's type.
FeDecl *tovMethodAlias(TovState &state, TovMethodRecord &record, const char *prefix,
                       FeTovClassData *cls, const char *name);
FeDecl *tovRedispatchStub(TovState &state, TovMethodRecord &record);
FeDecl *tovMethodProc(TovState &state, TovMethodRecord &record);
FeDecl *tovInitStub(TovState &state, TovMethodRecord &record);
// `(void *) &proc`.
FeExpr *tovMethodProcAddress(TovState &state, TovMethodRecord &record);
void tovUseMethodProcName(TovState &state, TovMethodRecord &record);
bool tovUsesAbiStyle3(const TovMethodRecord &record);
void tovSetExternalName(FeDecl *decl, const char *text);
// The file-scope variable that holds a static data member of an object-model class.
FeDecl *tovStaticMemberVariable(TovState &state, FeDecl *member);
FeIdent *tovStaticMemberKey(const FeDecl *decl);
// A static function of FUNCTION's type, made once per function.
FeDecl *tovStubFunction(TovState &state, FeDecl *function);

// Function-type flag of a method called through a method token.
inline constexpr uint32_t kTovFnTokenCall = 0x08;

} // namespace orx::fe
