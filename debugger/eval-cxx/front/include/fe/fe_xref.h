// Cross-reference entries: every declaration from the source gets one while a cross-reference or
// attribute listing is asked for. The entries outlive their declarations; the listing reads them.
#pragma once

#include "fe/fe_src_pos.h"

#include <cstdint>
#include <memory>

namespace orx::fe {

class FeClassType;
class FeDecl;
class FeScope;
struct FeIdent;

// One place where the subject of an entry is declared or used.
struct FeXrefRef {
  FeXrefRef *link = nullptr;
  FeSrcPos position;
  uint32_t extra = 0;
  uint8_t kind = 0; // 1, 4 and 5 plain uses; 6 is never recorded
};

// A node of one of the two chains an entry may own (linked through the second word).
struct FeXrefChainNode {
  uintptr_t word = 0;
  FeXrefChainNode *next = nullptr;
};
struct FeXrefChains {
  FeXrefChainNode *first = nullptr;
  FeXrefChainNode *second = nullptr;
};

struct FeXrefEntry {
  // Marks.
  static constexpr uint8_t kNothing = 0x01;        // nothing to describe
  static constexpr uint8_t kOwnTypeText = 0x02;    // a type name with its own type text
  static constexpr uint8_t kFinished = 0x04;       // the texts are final
  static constexpr uint8_t kInstanceMember = 0x08; // a class member that is not `static`
  static constexpr uint8_t kOtherUse = 0x10;       // a reference other than kinds 1, 4 and 5
  static constexpr uint8_t kFunction = 0x20;
  static constexpr uint8_t kVirtual = 0x40;
  static constexpr uint8_t kDesignatedClass = 0x80; // a member of the designated class
  // Second marks.
  static constexpr uint8_t kPrefixed = 0x01; // the declaration text carries the prefix of 3078

  FeXrefEntry() = default;
  ~FeXrefEntry();
  FeXrefEntry(const FeXrefEntry &) = delete;
  FeXrefEntry &operator=(const FeXrefEntry &) = delete;

  FeXrefEntry *link = nullptr; // next older entry
  uint32_t word1 = 0;
  FeXrefRef *references = nullptr; // in file and line order
  uint32_t word3 = 0;
  FeDecl *object = nullptr;   // ordinary name space subject; cleared when finished
  FeDecl *typeName = nullptr; // tag name space subject; cleared when finished
  FeScope *third = nullptr;   // an owned scope; cleared when finished
  uint32_t size = 0;
  uint32_t alignment = 0;
  uint32_t memberOffset = 0;
  int32_t bitWidth = -1; // -1: not a bit-field
  uint16_t bitOffset = 0;
  uint32_t virtualValue = 0; // 20 significant bits
  const char *nameText = nullptr;
  const char *storageText = nullptr;
  std::unique_ptr<char[]> declarationText;
  const char *scopeText = nullptr;     // what the declaration belongs to
  const char *qualifierText = nullptr; // which one of those
  uint8_t marks = 0;
  uint8_t marks2 = 0;
  std::unique_ptr<FeXrefChains> chains;
  std::shared_ptr<const void> listingLayout; // the class layout the listing keeps for the entry

  // A use of the subject at POSITION: 1 a type name, 2 a qualifier or class head, 4 a class head
  // that declares in its own scope. EXTRA tells apart uses at one place.
  void addReference(uint8_t kind, const FeSrcPos &position, uint32_t extra = 0);
  void setDeclarationText(const char *text);
};

// A new entry for exactly one subject, at the front of the entry list.
FeXrefEntry *feXrefNewEntry(FeDecl *object, FeDecl *typeName, FeScope *third = nullptr);
// The newest entry.
FeXrefEntry *feXrefListHead();
// A declaration goes away: its entry is finished (without texts when QUIET is nonzero).
void feXrefEndObject(FeDecl *decl, uint8_t quiet);
void feXrefEndType(FeDecl *decl, uint8_t quiet);
// Ends ENTRY by its subject's kind (the listing writer, before it prints the entry).
void feXrefEndEntry(FeXrefEntry *entry);
// Fill the texts of an entry once.
void feXrefFinishObject(FeXrefEntry *entry, uint8_t quiet);
void feXrefFinishType(FeXrefEntry *entry, uint8_t quiet);
// The scope and qualifier texts of what belongs to SCOPE: a class's key and name, or the
// function a local scope lies in; nothing for none.
void feXrefScopeTexts(FeXrefEntry &entry, FeScope *scope);
// TEXT qualified by the named classes from SCOPE outward ("A::B::text"); a new text.
const char *feQualifiedText(const char *text, FeScope *scope);
// Whether class C has a name of its own: unnamed classes carry a made-up name "__N".
bool feClassHasOwnName(const FeClassType &c);
// The identifier the lexer designates: members of the class of that name are marked.
FeIdent *&feXrefDesignatedIdent();

} // namespace orx::fe
