// The class-level state of the object model: one record per class the support handles, kept in
// the class type's object-model data link.
#pragma once

#include "tov_name_registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {

struct FeIdent;
class FeClassType;
class FeDecl;
struct TovState;

// One member of the copy-initialiser or assignment family and its two stubs.
struct TovVariantEntry {
  FeDecl *member = nullptr;
  FeDecl *initStub = nullptr;   // "__tovI_..."
  FeDecl *returnStub = nullptr; // "__tovR_..."
  bool substituted = false;     // filled from another variant
};

struct TovGeneratedMethod {
  uint8_t kind = 0;
  FeDecl *decl = nullptr;
};

// An item of a class's release order; no member: an empty position.
struct TovReleaseOrderItem {
  FeDecl *member = nullptr;
  uint8_t flag = 0;
};

// A slot of the class data. Kinds: 0 end, 1 static data, 2 method, 4 embedded object,
// 5 redeclared member, 6 ordered method, 7 marked method, 8 empty slot.
struct TovClassEntry {
  uint8_t kind = 0;
  FeDecl *member = nullptr;
  FeDecl *origin = nullptr; // kind 5: the inherited declaration
};

struct TovRedirect {
  FeDecl *member = nullptr;
  int basePosition = 0;
};

struct FeTovClassData {
  static constexpr uint8_t kModelWkr = 0x02;
  // Class assignments go through the class's default-assignment method; nothing here sets it.
  static constexpr uint8_t kModelStoreHook = 0x10;
  static constexpr uint8_t kModelNoReorder = 0x20;
  static constexpr uint8_t kModelNoDataDirect = 0x40;
  static constexpr uint8_t kLayoutReleaseOrder = 0x01;
  static constexpr uint8_t kLayoutSameAsBases = 0x02;
  static constexpr uint8_t kLayoutUnsharedMetadata = 0x04;
  static constexpr uint8_t kNoEnvironment = 0x01;
  static constexpr uint8_t kInUse = 0x02;
  static constexpr uint8_t kDefine = 0x04;
  static constexpr uint8_t kNoDefaultInit = 0x08;
  static constexpr uint8_t kNoDestruct = 0x10;
  static constexpr uint8_t kAbiStyle2 = 0x20;
  static constexpr uint8_t kAbiStyle3 = 0x40;
  static constexpr uint8_t kAlwaysSet = 0x80;

  // Takes the class's settings from the pragma switches as they stand now.
  FeTovClassData(TovState &state, FeClassType *cls);

  FeClassType *classType;
  int32_t majorVersion = 0, minorVersion = 0;
  std::vector<FeClassType *> classList;
  TovNameRegistry methodTable;
  std::vector<TovReleaseOrderItem> releaseOrder;
  int32_t entryCount = 0;
  std::vector<TovClassEntry> entries; // ends with a kind-0 entry once built
  std::vector<TovGeneratedMethod> generatedMethods;
  int32_t generatedMethodCount = 0;
  int32_t publicDataSize = 0;
  int32_t instanceDataSize = 0;
  uint8_t modelFlags = 0;
  uint8_t layoutFlags = 0;
  std::string externalName;
  bool nameFixed = false;
  std::string scopedNameText, flatNameText;
  FeDecl *classDataVar = nullptr, *cClassDataVar = nullptr, *classInfoVar = nullptr;
  FeDecl *newClassFunction = nullptr, *classInitFunction = nullptr;
  FeDecl *instanceInfoVar = nullptr, *embeddedTableVar = nullptr, *cibVar = nullptr;
  FeDecl *idTableVar = nullptr;
  FeDecl *defaultInitFunction = nullptr, *defaultCopyInitFunction = nullptr;
  uint8_t flags = 0;
  uint8_t moreFlags = 0;
  bool callStyleSet = false;
  uint8_t entriesBuilt = 0;
  FeClassType *metaclass = nullptr;
  int32_t needsMetaclassParent = 0;
  int32_t introducedDefinedCount = 0, overrideCount = 0, inheritedVirtualCount = 0;
  // Variants filled from another variant by the class analysis; they join the override table.
  int32_t specialMemberCount = 0;
  TovVariantEntry copyInitVariants[4];
  TovVariantEntry assignVariants[4];
  int32_t kindThreeCount = 0;
  int32_t plainMemberCount = 0, introducedCount = 0, specialFlagCount = 0, redirectCount = 0;
  int32_t extraSlotCount = 0, classDataSlots = 0, baseCount = 0, virtualCount = 0;
  int32_t embeddedCount = 0, totalSlots = 0, emptySlotCount = 0, markedMethodCount = 0;
  int32_t operatorCount = 0;
  std::vector<FeClassType *> bases;
  std::vector<TovRedirect> redirects;
  std::vector<FeDecl *> copiedMembers;
  FeDecl *operatorNew = nullptr, *operatorDelete = nullptr;
  FeDecl *specialMethod0 = nullptr, *specialMethod1 = nullptr;

  bool noEnvironment() const { return flags & kNoEnvironment; }
  void addRedirect(FeDecl *member, int basePosition);
  void addCopiedMember(FeDecl *decl) { copiedMembers.push_back(decl); }
};
using TovClassRecord = FeTovClassData;

// Gives CLS its record (when it has none), or takes it away and frees it.
void tovSetClassRecord(TovState &state, FeClassType &cls, bool on);

enum class TovSpecialMethod { Init, Uninit, DefaultInit, Destruct, DefaultConstCopyInit };
// The class's own special member, looked up in its registry only.
FeDecl *tovFindSpecialMethod(TovState &state, const TovClassRecord &record, TovSpecialMethod which);
// Looks the family's four names (NAME gives the identifier of const C and volatile V) up in the
// class's registry, then fills the gaps from the other variants, adding one to COUNTER each time.
void tovCollectSpecialVariants(TovClassRecord &record, FeIdent *(*name)(TovState &, int, int),
                               TovState &state, int32_t &counter, TovVariantEntry (&table)[4]);
// The record of the root class `TOVObject`, found once under its tag.
TovClassRecord *tovObjectClassRecord(TovState &state);
// The identifier `__ClassObject`.
FeIdent *tovClassObjectIdent(TovState &state);

} // namespace orx::fe
