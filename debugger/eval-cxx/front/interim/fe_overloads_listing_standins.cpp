// Least stand-ins until "C++ front end: overloads, assignments, class completion, templates,
// listing, files and the option parser" builds cross-reference entries: an entry names its
// subject, stands at the front of the list and is marked finished when its declaration goes; an
// unused declaration goes to an installable recorder.
#include "fe/fe_xref.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_type.h"

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

struct XrefList {
  FeXrefEntry *head = nullptr;
  std::vector<std::unique_ptr<FeXrefEntry>> owned; // entries live as long as the front end
};

XrefList &xrefList() {
  static XrefList list;
  return list;
}

void finish(FeXrefEntry *entry) {
  if (!entry)
    return;
  entry->marks |= 0x04;
  entry->object = nullptr;
  entry->typeName = nullptr;
}

} // namespace

FeXrefEntry *feXrefNewEntry(FeDecl *object, FeDecl *typeName) {
  XrefList &list = xrefList();
  auto entry = std::make_unique<FeXrefEntry>();
  entry->object = object;
  entry->typeName = typeName;
  entry->link = list.head;
  list.head = entry.get();
  list.owned.push_back(std::move(entry));
  return list.head;
}

FeXrefEntry *feXrefListHead() { return xrefList().head; }

void feXrefEndObject(FeDecl *decl, uint8_t) {
  if (decl && decl->xref && !(decl->xref->marks & 0x04))
    finish(decl->xref);
}

void feXrefEndType(FeDecl *decl, uint8_t) {
  if (decl && decl->xref)
    finish(decl->xref);
}

std::function<void(FeDecl *, bool)> &feXrefUnusedRecorder() {
  static std::function<void(FeDecl *, bool)> recorder;
  return recorder;
}

void feXrefRecordUnused(FeDecl *decl, bool tag) {
  if (const auto &r = feXrefUnusedRecorder())
    r(decl, tag);
}

std::function<void(FeXrefEntry *, uint8_t, const FeSrcPos &)> &feXrefReferenceRecorder() {
  static std::function<void(FeXrefEntry *, uint8_t, const FeSrcPos &)> recorder;
  return recorder;
}

void FeXrefEntry::addReference(uint8_t kind, const FeSrcPos &position, uint32_t) {
  if (const auto &r = feXrefReferenceRecorder())
    r(this, kind, position);
}

} // namespace orx::fe
