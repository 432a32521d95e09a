// Cross-reference entries: every declaration from the source gets one while a cross-reference or
// attribute listing is asked for. The entries outlive their declarations; the listing reads them.
#pragma once

#include "fe/fe_src_pos.h"

#include <cstdint>
#include <functional>

namespace orx::fe {

class FeDecl;

struct FeXrefEntry {
  FeXrefEntry *link = nullptr; // next older entry
  uint32_t word1 = 0;
  void *references = nullptr;
  uint32_t word3 = 0;
  FeDecl *object = nullptr;   // ordinary name space subject; cleared when finished
  FeDecl *typeName = nullptr; // tag name space subject; cleared when finished
  void *third = nullptr;
  uint8_t marks = 0; // bit 2: finished

  // A use of the subject at POSITION: 1 a type name, 2 a qualifier or class head, 4 a class head
  // that declares in its own scope.
  void addReference(uint8_t kind, const FeSrcPos &position, uint32_t extra = 0);
};
// What addReference hands the listing until the listing is built; none: nothing.
std::function<void(FeXrefEntry *entry, uint8_t kind, const FeSrcPos &position)> &
feXrefReferenceRecorder();

// A new entry for exactly one subject, at the front of the entry list.
FeXrefEntry *feXrefNewEntry(FeDecl *object, FeDecl *typeName);
// The newest entry.
FeXrefEntry *feXrefListHead();
// A declaration goes away: its entry is finished (without texts when QUIET is nonzero).
void feXrefEndObject(FeDecl *decl, uint8_t quiet);
void feXrefEndType(FeDecl *decl, uint8_t quiet);
// What feXrefRecordUnused hands the listing until the listing is built; none: nothing.
std::function<void(FeDecl *decl, bool tag)> &feXrefUnusedRecorder();
// Records a declaration of a closing block that was never used (TAG: one of the tag name space).
void feXrefRecordUnused(FeDecl *decl, bool tag);

} // namespace orx::fe
