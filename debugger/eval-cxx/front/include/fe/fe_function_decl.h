// Function declarations: the object declarations of functions, and the overload sets that one
// binding keeps in a chain.
#pragma once

#include "fe/fe_decl.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {

class FeClassType;
class FeFunctionType;
class FeType;

// A declaration known to the linker: its external name, formed on first request unless set, and
// an optional placement record of three words.
class FeExternDecl : public FeVarDecl {
public:
  static constexpr uint32_t kFlagExtern = 0x80;
  FeExternDecl(FeIdent *ident, FeScope *scope);
  FeExternDecl(const FeExternDecl &other);

  const char *externalName() const override;
  void clearExternalName() { external_.clear(), hasExternal_ = false; }
  void setExternalName(std::string name) { external_ = std::move(name), hasExternal_ = true; }
  bool hasInternalLinkage() const override;

  uint32_t placementFirst() const { return placement_ ? (*placement_)[0] : 0; }
  uint8_t placementSecondFlags() const {
    return placement_ ? static_cast<uint8_t>((*placement_)[1]) : 0;
  }
  uint16_t placementThird() const {
    return placement_ ? static_cast<uint16_t>((*placement_)[2]) : 0;
  }
  void setPlacementFirst(uint32_t v) { placement()[0] = v; }
  void setPlacementSecond(uint32_t v) { placement()[1] = v; }
  void setPlacementThird(uint32_t v) { placement()[2] = v; }

  // The overload chain: its first declaration and the entry after this one (none for objects).
  virtual FeDecl *overloadHead() { return this; }
  virtual FeDecl *nextInOverload() const { return nullptr; }

protected:
  // The encoded name made when none is set.
  virtual std::string formExternalName() const;

private:
  std::array<uint32_t, 3> &placement();
  mutable std::string external_;
  mutable bool hasExternal_ = false;
  std::unique_ptr<std::array<uint32_t, 3>> placement_;
};

// An object with an external name; a static member of a class joins the class's list.
class FeExternObjectDecl : public FeExternDecl {
public:
  FeExternObjectDecl(FeIdent *ident, FeScope *scope);
  FeDecl *overloadHead() override { return nullptr; }

protected:
  std::string formExternalName() const override;
};

class FeFunctionDecl : public FeExternDecl {
public:
  static constexpr uint8_t kChainEntry = 0x80; // bit of `marks`
  FeFunctionDecl(FeIdent *ident, FeScope *scope);
  FeFunctionDecl(const FeFunctionDecl &other);
  // The first declaration of an overload set owns the rest of it.
  ~FeFunctionDecl() override;

  FeDecl *nextDecl() const override { return nextOverload; }

  FeFunctionDecl *nextOverload = nullptr; // the rest of the overload set
  uint8_t marks = 0;                      // bit 7: goes first in its overload set
  uint16_t functionFields[2] = {0, 0};
  // A virtual function's slot in its class's table, and the functions it overrides (the first
  // one introduced the slot).
  uint32_t tableIndex = 0;
  std::vector<FeFunctionDecl *> overridden;
  // The base-most virtual functions this one overrides, each with the virtual base through which
  // its class is reached (or none): those with the same return type, then the covariant ones.
  struct Override {
    FeFunctionDecl *item = nullptr;
    FeClassType *virtualBase = nullptr;
    bool operator==(const Override &) const = default;
  };
  std::vector<Override> overridesSameReturn;
  std::vector<Override> overridesCovariant;
  // Declared `inline`; the keyword (127 `_Export`, 128 `_Import`) its mark was written with, 0
  // when it came from the class; declared as a member in its class's scope.
  bool isInline = false;
  uint8_t exportKeyword = 0;
  bool classScopeMark = false;
  bool definitionMark = false; // a marked definition, kept for the end of the unit

  FeDecl *nextInOverload() const override;
  FeFunctionType *functionType() const;
  // Whether function type FNTYPE declares this function: 0 the same function, 1 another one, 2
  // compatible but not identical, 3 a near miss of another linkage. A real POSITION (line above
  // 0) and QUIET clear let return types and linkages be checked and reported.
  int compatible(FeType *fnType, uint8_t linkage, FeScope *cls, const FeSrcPos *position,
                 bool isOverride, bool quiet);
  // The first chain entry (marked `kChainEntry`) of this overload set, appended when there is none.
  FeFunctionDecl *findOrAppendChainEntry();

protected:
  std::string formExternalName() const override;
};

// A function declared outside a class, and the kind the run-time function declarations make.
class FeFreeFuncDecl : public FeFunctionDecl {
public:
  FeFreeFuncDecl(FeIdent *ident, FeScope *scope);
};

// The entry an overload chain keeps for what all its declarations share.
class FeChainFuncDecl : public FeFunctionDecl {
public:
  FeChainFuncDecl(FeIdent *ident, FeScope *scope);
};

// The entry of HEAD's overload chain that function type FNTYPE declares, with CODE as
// `compatible` gives it: the first entry giving 0, else the first giving 2, else none with 3 when
// an entry was a near miss of another linkage, else none with 1.
FeDecl *matchOverload(FeDecl *head, int *code, FeType *fnType, uint8_t linkage, FeScope *cls,
                      const FeSrcPos *position, bool isOverride, bool quiet);

// How parameter type B matches A: 0 identical, 1 equal up to the outermost reference or
// qualification, 2 different.
int feParamTypeMatch(FeType *a, FeType *b);

// Puts NEWDECL in OLDDECL's place in the overload chain of BINDING's declaration.
void feRelinkOverload(FeDecl *newDecl, FeDecl *oldDecl, FeBinding *binding);
// Inserts chain entry ENTRY into the overload chain starting at *HEAD when the head declares a
// function: in front of a head marked as a chain entry, else after the leading unmarked entries.
void feInsertChainEntry(FeFunctionDecl *entry, FeFunctionDecl **head);

// Adds DECL to the overload set of BINDING's declaration (the chain starts at BINDING->decl).
void feAddToOverloadSet(FeBinding *binding, FeDecl *decl);

} // namespace orx::fe
