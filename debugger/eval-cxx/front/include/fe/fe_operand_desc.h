// What a node's value is and where it lives: the operand descriptor of every node, and the
// numbered intermediate-code items its storage is described by (one storage object per declared
// variable or member, one per member path inside it, one per qualified form of a type used as
// storage, one type record per type). Items get their number when first needed; records refer
// to items by number.
#pragma once

#include "fe/fe_counted.h"

#include <cstdint>
#include <memory>

namespace orx::fe {

class FeDecl;
class FeExpr;
class FeType;
struct FeOperandDesc;

// The base of every numbered item.
struct FeIlItem {
  FeIlItem() = default;
  FeIlItem(const FeIlItem &) = delete;
  FeIlItem &operator=(const FeIlItem &) = delete;
  virtual ~FeIlItem() = default;

  int32_t number = 0; // 0 until one is given
  uint8_t state = 0;  // two state bits
  uint32_t spare = 0; // 29 bits, cleared
};

// The intermediate-code type record of a type (owned by the type).
struct FeIlType : FeIlItem {
  explicit FeIlType(FeType *type);
  // The type code of the record's type; a type with no code leaves CODE as it was.
  void computeCode();

  uint8_t code = 0;
  FeType *type;
};

// Bits of FeIlObject::qual.
enum : uint8_t {
  kFeIlQualDebuggee = 0x02, // the declaration comes from the debuggee (its flag bit 26)
  kFeIlQualDeclBit25 = 0x04,
  kFeIlQualVolatile = 0x08,
  kFeIlQualConst = 0x10,
  kFeIlQualAttribute = 0x20, // bit 0 of the declaration's attribute byte
  kFeIlQualExtra = 0x40,
  kFeIlQualThird = 0x80, // the third type qualifier
};
inline constexpr uint32_t kFeIlSizeMask = 0x0FFFFFFF;
inline constexpr uint32_t kFeIlSizeWordMark = 1u << 29; // set by every constructor

struct FeIlQualType;

// A storage object: of a declaration, of a qualified type, or of a member path.
struct FeIlObject : FeIlItem {
  // The object of DECL, numbered at once; its type is laid out first.
  explicit FeIlObject(FeDecl *decl);
  // Deletes the path objects chained after it.
  ~FeIlObject() override;
  // The object of a qualified form of TYPE; numbered at once unless TYPE is a class type.
  static std::unique_ptr<FeIlQualType> forType(FeType *type, bool isConst, bool isVolatile,
                                               bool extra, bool isThird);
  // The object of the member path DESC describes; its name is made from the path's parts.
  static std::unique_ptr<FeIlObject> forPath(const FeOperandDesc &desc);
  // The IL number, given on first use.
  int32_t useNumber();

  const char *name = "";
  FeDecl *decl = nullptr;
  FeType *type = nullptr; // canonical
  FeIlObject *base = nullptr;
  FeIlObject *container = nullptr;
  FeIlObject *next = nullptr; // the next path object of the same base (owned)
  int32_t offset = 0;
  int32_t offset2 = 0;
  int32_t alignedOffset = 0;
  uint32_t sizeWord = kFeIlSizeWordMark;
  uint8_t objFlags = 0;
  uint8_t qual = 0;
  uint32_t lastWord = 0;
  uint32_t fieldBits = 0; // the bit-field word of a member path (0: none)

protected:
  FeIlObject() = default;
};

// A qualified-type object, on its canonical type's list.
struct FeIlQualType : FeIlObject {
  FeIlQualType() = default;
  // Deletes the rest of the list.
  ~FeIlQualType() override;
  FeIlQualType *nextQual = nullptr; // owned
};

// Bits of FeOperandDesc::sizeQual.
inline constexpr uint32_t kFeDescSizeMask = 0x1FFFFFFF;
inline constexpr uint32_t kFeDescConst = 1u << 29;
inline constexpr uint32_t kFeDescVolatile = 1u << 30;
inline constexpr uint32_t kFeDescExtra = 1u << 31;

// A node's operand descriptor (counted by the nodes that hold it). A count outside 0 to 999 999
// marks a descriptor that the name reference rebuilds.
struct FeOperandDesc : FeIlItem, FeCounted {
  FeOperandDesc() = default;
  // A new descriptor of a value of TYPE (count 0): the qualifiers are the type's or the given ones.
  static FeOperandDesc *initFromType(FeType *type, bool isConst, bool isVolatile, bool isThird);
  // A new descriptor of the variable or member DECL (count 0), whose storage object it makes or
  // shares.
  static FeOperandDesc *initFromDecl(FeDecl *decl);
  bool isConst() const { return sizeQual & kFeDescConst; }
  bool isVolatile() const { return sizeQual & kFeDescVolatile; }
  bool isThird() const { return qual3 & 1; }
  bool needsRebuild() const { return refCount < 0 || refCount > 999999; }

  FeType *type = nullptr; // canonical
  FeDecl *member = nullptr;
  uint32_t fieldBits = 0; // the bit-field word of a member access (0: none)
  FeIlObject *baseObject = nullptr;
  FeIlObject *containerObject = nullptr;
  FeIlObject *elementObject = nullptr;
  FeIlObject *pathObject = nullptr;
  int32_t offset = 0;
  int32_t alignedOffset = 0;
  int32_t displacement = 0;
  int32_t extra = 0;
  uint32_t sizeQual = 0;
  uint8_t qual3 = 0;
};

// Stores VALUE into the counted FIELD (the new value is raised before the old one is lowered).
void feStoreOperandDesc(FeOperandDesc *&field, FeOperandDesc *value);
// Replaces NODE's descriptor by DESC.
void feReplaceOperandDesc(FeExpr &node, FeOperandDesc *desc);

// The IL number of DECL's storage object, made and installed on first use.
int32_t feIlObjectNumber(FeDecl *decl);
// DECL's storage object: its own, else the one of the declaration it may share one with, else a
// new one.
FeIlObject *feDeclIlObject(FeDecl *decl);

// The type without the variants that qualify it.
FeType *feCanonicalType(FeType *type);

// The operand set-up of `->` and `.`: the node's descriptor for the member, from the object's
// descriptor (the left operand's; the pointer's for `->`, whose pointed-to object is described by
// its type's qualified-type object).
void feArrowSetUp(FeExpr &node);
void feDotSetUp(FeExpr &node);

// Start and end of the unit: the "ILObject" arena of the made names is created empty, and
// destroyed at the end (the object and type numbers keep growing).
void feIlUnitInit();
void feIlUnitTerm();
// The last numbers given to a storage object and to a type record.
int32_t feIlLastObjectNumber();
int32_t feIlLastTypeNumber();

} // namespace orx::fe
