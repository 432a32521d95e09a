// The object-model record of a data member: its attribute name, identifiers and accessors.
#pragma once

#include "fe/fe_decl.h"

#include <cstdint>
#include <string>

namespace orx::fe {

struct FeIdent;
struct FeTovClassData;
struct TovState;

// FeDecl attributeFlags.
inline constexpr uint8_t kTovAttribute = 0x01;
inline constexpr uint8_t kTovEmbeddedObject = 0x02;
inline constexpr uint8_t kTovReadonly = 0x80;

struct TovDataRecord : FeTovRecord {
  static constexpr uint8_t kNameFixed = 0x01;

  FeTovClassData *owningClass = nullptr;
  std::string externalName;
  bool hasName = false;
  FeDecl *decl = nullptr;
  FeIdent *nameIdent = nullptr;
  FeIdent *entryIdent = nullptr;
  FeDecl *getter = nullptr;
  FeDecl *setter = nullptr;
  int32_t entryIndex = -1;
  uint8_t access = 1;
  uint8_t flags = 0;
  FeDecl *staticVariable = nullptr; // "__tovS_..." of a static member
};

TovDataRecord *tovDataRecordOf(const FeDecl *decl);
TovDataRecord &tovAttachDataRecord(FeDecl &decl, FeTovClassData &owner);

void tovInitDataRecord(TovDataRecord &record, FeTovClassData &owner, FeDecl *decl);
// Names the attribute (3509 against a fixed name; 3508 and 3378 on a name taken in the class).
void tovSetAttributeName(TovState &state, TovDataRecord &record, const char *name, bool check,
                         bool isExplicit, bool fromToken, bool noRegister);
const std::string &tovAttributeName(TovState &state, TovDataRecord &record, bool isExplicit,
                                    bool fromToken);
FeIdent *tovAttributeNameIdent(TovState &state, TovDataRecord &record);
// The record of a data member's copy for a class that redeclares it, named as the copied one.
void tovCopyDataRecord(TovState &state, FeDecl &copy, FeDecl &copied, bool noRegister);

} // namespace orx::fe
