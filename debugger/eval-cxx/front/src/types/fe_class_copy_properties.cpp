// What copying an object of a class takes, worked out once its members and their layout are
// known: whether the class declares its own copy assignment or needs one generated, whether
// there is anything to copy, and the storage runs that can be copied as blocks.
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_symbol_source.h"
#include "fe/fe_type.h"

#include "types/fe_type_helpers.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace orx::fe {
namespace {

constexpr uint8_t kMemberStorage = 99;
constexpr uint8_t kUnionKey = 78;

// The class a member of type T holds directly or as the innermost element of an array.
FeClassType *heldClass(FeType *t) {
  t = feInnermostElement(t);
  return t ? t->asClass() : nullptr;
}

// A declared data member that takes room in each object.
bool isDataMember(const FeDecl *d) {
  return feIsDataMember(d) && dynamic_cast<const FeVarDecl *>(d) &&
         !(d->type->kindWord & kFeKindEnumerator);
}

bool startsWith(const char *text, const char *prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The members the layout makes for bases and the table pointers: never part of a raw run. Other
// members the front end made itself are data like any other.
bool isLayoutMember(const FeDecl *d) {
  const char *name = d->ident ? d->ident->text : "";
  if (std::strcmp(name, "__vfp") == 0)
    return true;
  return (d->flags & kFeDeclImplicit) &&
         (startsWith(name, "__base") || startsWith(name, "__vbase") || startsWith(name, "__vbp"));
}

// The data members in offset order: the class's own bindings, or, for a class from debug
// information, every member the symbol source lists (declared on the way).
std::vector<FeDecl *> dataMembers(FeClassType &cls, bool &known) {
  known = true;
  if (cls.symbolSource) {
    known = feSymbolServices().memberList != nullptr;
    for (FeSymbol *sym : symMemberList(cls.symbolSource))
      identLookup(symName(sym), -1, true)->findOrdinary(&cls);
  }
  std::vector<FeDecl *> out;
  for (FeBinding *b = cls.members.head; b; b = b->link)
    if (b->kind == kFeBindDeclared && isDataMember(b->decl))
      out.push_back(b->decl);
  std::stable_sort(out.begin(), out.end(), [](const FeDecl *a, const FeDecl *b) {
    return a->memberOffset() < b->memberOffset();
  });
  return out;
}

// Bytes the member covers from its offset.
uint32_t extentOf(const FeDecl *d) {
  if (d->bitWidth() >= 0 && d->bitOffset() >= 0)
    return std::max<uint32_t>(1, (static_cast<uint32_t>(d->bitOffset() + d->bitWidth()) + 7) / 8);
  return d->type->size();
}

// An `operator=` of the class's own that takes the class by value or by reference. A member
// from debug information whose type is not known counts as one. Only what is declared in the
// class is looked at: a debug class's members are all declared by then, when they can be listed.
bool declaresOwnCopyAssign(const FeClassType &cls) {
  const FeIdent *assign = identLookup("__as", -1, true);
  for (FeBinding *b = cls.members.head; b; b = b->link) {
    if (b->kind != kFeBindDeclared || !b->decl || b->decl->ident != assign)
      continue;
    for (const FeDecl *d = b->decl->firstDecl(); d; d = d->nextDecl()) {
      if (!d->type)
        return true;
      auto *f = dynamic_cast<FeFunctionType *>(feUnqualified(d->type));
      if (!f || f->params.size() != 1 || f->varargs)
        continue;
      if (feUnqualifiedReferent(f->params[0].type) == &cls)
        return true;
    }
  }
  return false;
}

// What a raw run holds until it is closed.
struct Run {
  std::vector<FeDecl *> parts;
  uint32_t start = 0, end = 0;
};

} // namespace

void FeClassType::deriveCopyProperties() {
  if (copyPropertiesState != 0 || !defined)
    return;
  copyPropertiesState = 1;
  for (const FeBaseEntry &e : bases)
    if (e.base)
      e.base->deriveCopyProperties();
  bool known = true;
  const std::vector<FeDecl *> data = dataMembers(*this, known);
  for (FeDecl *d : data)
    if (FeClassType *c = heldClass(d->type)) {
      if (!c->laidOut())
        c->layOut();
      c->deriveCopyProperties();
    }

  const bool own = declaresOwnCopyAssign(*this);
  bool partNeedsOwn = false;
  bool baseHasData = false;
  for (const FeBaseEntry &e : bases)
    if (e.base) {
      partNeedsOwn = partNeedsOwn || e.base->assignNonTrivial();
      baseHasData = baseHasData || !e.base->nothingToCopy;
    }
  for (const FeBaseEntry *e : virtualBases())
    partNeedsOwn = partNeedsOwn || e->base->assignNonTrivial();

  // Members that need more than a block copy end a run: the bases' and table members, classes
  // with an assignment of their own or with runs of their own, arrays of the former.
  std::vector<Run> runs;
  Run open;
  bool broken = !bases.empty();
  bool hasData = false;
  auto close = [&] {
    if (!open.parts.empty())
      runs.push_back(std::move(open));
    open = Run{};
  };
  for (FeDecl *d : data) {
    if (isLayoutMember(d)) {
      close();
      continue;
    }
    hasData = true;
    FeClassType *c = heldClass(d->type);
    if (c && c->assignNonTrivial())
      partNeedsOwn = true;
    const bool direct = c && feUnqualified(d->type) == c;
    if (classKey != kUnionKey && ((c && c->assignNonTrivial()) || (direct && !c->rawCopyRuns.empty()))) {
      broken = true;
      close();
      continue;
    }
    const uint32_t start = d->memberOffset();
    const uint32_t end = start + extentOf(d);
    if (open.parts.empty())
      open.start = start;
    open.parts.push_back(d);
    open.end = std::max(open.end, end);
  }
  close();

  nothingToCopy = !hasData && !baseHasData && known;
  if (own)
    markBasesReferenced(false);
  else if (partNeedsOwn) {
    classFlags |= kNeedsGeneratedAssign;
    markBasesReferenced(true);
  }
  if (known && !nothingToCopy) {
    for (Run &r : runs) {
      FeDecl *first = r.parts.front();
      if (r.parts.size() == 1 && r.end - r.start == first->type->size()) {
        rawCopyRuns.push_back(first);
        continue;
      }
      // Several members, or part of a bit field's unit: the run's bytes under its first
      // member's name.
      FeArrayType *bytes = FeType::arrayOf(feBuiltinType('c', kFeUnsignedMod));
      bytes->bound = static_cast<int32_t>(r.end - r.start);
      auto decl = std::make_unique<FeMemberVarDecl>(first->ident, this);
      decl->type = bytes;
      decl->flags |= kFeDeclImplicit;
      decl->storage = kMemberStorage;
      decl->setMemberOffset(r.start);
      rawCopyRuns.push_back(decl.get());
      rawRunDecls.push_back(std::move(decl));
    }
    wholeObjectRawRun = !broken && rawCopyRuns.size() == 1;
  }
  copyPropertiesState = 2;
}

} // namespace orx::fe
