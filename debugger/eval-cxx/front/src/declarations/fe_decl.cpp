// Declarations, their completion, their owners and their external names.
#include "fe/fe_decl.h"

#include "fe/fe_counted.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token_kinds.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"

#include <cstdio>
#include <cstring>

namespace orx::fe {

FeDecl::FeDecl(FeIdent *i, FeScope *scope) : ident(i) { setScope(scope); }

namespace {
std::vector<FeDecl *> &unitEndList() {
  static std::vector<FeDecl *> list;
  return list;
}
} // namespace

FeDecl::~FeDecl() {
  if (atUnitEnd)
    std::erase(unitEndList(), this);
  setScope(nullptr);
}

void feAppendUnitEndDecl(FeDecl *decl) {
  if (decl->atUnitEnd)
    return;
  decl->atUnitEnd = true;
  unitEndList().push_back(decl);
}

const std::vector<FeDecl *> &feUnitEndDecls() { return unitEndList(); }

void FeDecl::setScope(FeScope *scope) { feStoreCounted(scope_, scope); }

std::string FeDecl::printDecl() const {
  return ident ? std::string(FeType::fullName(ident->text)) : std::string("?");
}

bool FeDecl::wasUsed() const { return xref && xref->references; }

const char *FeDecl::externalName() const { return ident ? ident->text : ""; }

void FeDecl::complete() {
  for (FeDecl *d = this; d;) {
    if (d->isCompleted())
      return;
    d->markCompleted();
    constexpr uint32_t kChain = kFeDeclFunction | kFeDeclVirtual | kFeDeclChained;
    if ((d->flags & kChain) != kChain)
      return;
    d = d->nextToComplete();
  }
}

FeVarDecl::FeVarDecl(FeIdent *i, FeScope *scope) : FeDecl(i, scope) { flags |= kFeDeclObject; }

FeVarDecl::FeVarDecl(const FeVarDecl &other) : FeDecl(other.ident, other.scope()) {
  flags = other.flags & ~kFeDeclQueued;
  type = other.type;
  symbol = other.symbol;
  position = other.position;
  word0 = other.word0;
  attached = nullptr;
  storage = other.storage;
  access_ = other.access_;
  word16 = other.word16;
  state = other.state & ~3u; // not completed
  if (other.xref)
    xref = feXrefNewEntry(this, nullptr);
}

FeVarDecl::~FeVarDecl() { feEndXrefUse(*this); }

// The entry is finished while the declaration is still whole: the most derived destructor comes
// first, so the offsets and widths it reads are the declaration's own.
void feEndXrefUse(FeDecl &decl) {
  if (decl.xref && decl.xref->object == &decl && feScopeSettings().crossReference)
    feXrefEndObject(&decl, 0);
}

bool FeVarDecl::hasInternalLinkage() const {
  switch (storage) {
  case kFeAuto:
  case kFeRegister:
    return true;
  case kFeStatic:
    return !(scope() && scope()->isClassScope());
  default:
    return false;
  }
}

FeParamDecl::FeParamDecl(FeIdent *i, FeScope *scope) : FeVarDecl(i, scope) {
  flags |= kFeDeclParameter;
}

const char *FeExtNameVarDecl::externalName() const {
  return hasExternal_ ? external_.c_str() : FeVarDecl::externalName();
}

FeValueVarDecl::FeValueVarDecl(FeIdent *i, FeScope *scope) : FeVarDecl(i, scope) {
  flags |= kFeDeclValue;
}

FeValueVarDecl::FeValueVarDecl(const FeValueVarDecl &other)
    : FeVarDecl(other), extra{}, record_(other.record_) {
  setInitializer(other.initializer_);
}

FeValueVarDecl::~FeValueVarDecl() { setInitializer(nullptr); }

FeTemplateTypeParamDecl::FeTemplateTypeParamDecl(FeIdent *i, FeScope *scope, uint32_t n)
    : FeTypeDecl(i, scope), index(n) {
  flags |= kFeDeclTemplateParam | kFeDeclUnboundParam;
}

FeTemplateParamDecl::FeTemplateParamDecl(FeIdent *i, FeScope *scope) : FeDecl(i, scope) {
  flags |= kFeDeclTemplateParam | kFeDeclUnboundParam;
}
FeTemplateParamDecl::~FeTemplateParamDecl() { feStoreExpr(bound, nullptr); }

void FeValueVarDecl::setInitializer(FeCounted *node) { feStoreCounted(initializer_, node); }

FeTypeDecl::FeTypeDecl(FeIdent *i, FeScope *scope) : FeDecl(i, scope) { flags |= kFeDeclTypeName; }

FeTypeDecl::~FeTypeDecl() {
  if (xref && feScopeSettings().crossReference)
    feXrefEndType(this, 0);
}

FeBinding *feDeclareVariable(FeIdent *ident, FeType *type, FeScope *scope, bool externalName,
                             bool define) {
  std::unique_ptr<FeVarDecl> decl;
  if (scope && scope->isClassScope()) {
    decl = std::make_unique<FeMemberVarDecl>(ident, scope);
    decl->access_ = kFePublic;
  } else {
    if (externalName)
      decl = std::make_unique<FeExtNameVarDecl>(ident, scope);
    else
      decl = std::make_unique<FeVarDecl>(ident, scope);
    decl->storage = scope ? kFeAuto : kFeExtern;
  }
  decl->type = type;
  decl->flags |= kFeDeclImplicit;
  if (define) {
    decl->flags |= kFeDeclDefined;
    decl->complete();
  }
  return feEnterDecl(decl.release(), scope, false, kFeBindDeclared);
}

FeBinding *feDeclareTypeName(FeIdent *ident, FeType *type, FeScope *scope) {
  auto decl = std::make_unique<FeTypeDecl>(ident, scope);
  decl->flags |= kFeDeclImplicit;
  decl->type = type;
  if (scope && scope->isClassScope())
    decl->access_ = kFePublic;
  if (FeClassType *cls = type ? type->asClass() : nullptr)
    cls->typeNameDecl = decl.get();
  return feAddDeclBinding(decl.release(), scope, false, kFeBindDeclared);
}

namespace {

// A temporary of a class with object-model data is registered and, unless the class asks for
// registration only, constructed; class members are neither.
void registerObjectModelTemporary(FeTovClassData &tov, FeDecl *temporary, FeScope *scope) {
  if (scope && scope->isClassScope())
    return;
  FeCounted *call = nullptr;
  if (!feTovRegistersOnly(tov)) {
    call = tovBuildResolveCall(tov, temporary, scope);
    feRetain(call);
  }
  if (scope)
    tovRegisterLocalTemporary(tov, temporary, scope, call, true);
  else
    tovRegisterFileTemporary(tov, temporary, call);
  feRelease(call);
}

} // namespace

FeBinding *feDeclareTemporary(FeType *type, FeScope *scope, const FeSrcPos &position) {
  const uint32_t line = position.line > 0 ? static_cast<uint32_t>(position.line) : 0;
  const uint32_t column = position.column ? position.column - 1u : 0u;
  feReport(3350, position.file, line, column);
  FeType *plain = type ? type->unqualified() : nullptr;
  FeClassType *cls = plain ? plain->asClass() : nullptr;
  const bool abstract = cls && cls->abstractMark;
  if (abstract) {
    const char *name = cls->name ? cls->name->text : "";
    feReport(3321, position.file, line, column, name, name);
    cls->reportAbstract();
    cls->abstractMark = false;
  } else if (!cls && plain && plain->arrayElement()) {
    if (FeType *pointer = plain->arrayElement()->pointerTo())
      type = pointer;
  }
  std::unique_ptr<FeVarDecl> decl;
  FeIdent *ident = feUniqueIdent();
  if (scope && scope->isClassScope()) {
    decl = std::make_unique<FeMemberVarDecl>(ident, scope);
    decl->access_ = kFePublic;
  } else {
    decl = std::make_unique<FeVarDecl>(ident, scope);
    decl->storage = scope ? kFeAuto : kFeStatic;
  }
  decl->flags |= kFeDeclDebuggee | kFeDeclDefined | kFeDeclImplicit;
  decl->type = type;
  decl->position = position;
  FeDecl *d = decl.release();
  FeBinding *b = feEnterDecl(d, scope, false, kFeBindDeclared);
  d->flags |= kFeDeclBit13;
  d->complete();
  if (FeTovClassData *tov = cls ? feTovClassData(*cls) : nullptr)
    registerObjectModelTemporary(*tov, d, scope);
  if (position.line > 0 && feParserContext().classContextMarked && !abstract) {
    const uint8_t storage = d->storageClass();
    const std::string spelling(storage ? tokenSpelling(storage, false) : std::string_view());
    feReport(3151, position.file, line, column, spelling.c_str(), type ? type->declText() : "");
  }
  return b;
}

void feAppendPendingDecl(FeDecl *decl) {
  auto r = std::make_unique<FePendingRecord>();
  r->decl = decl;
  feFileLevel().pending.append(r.release());
  decl->setQueued(true);
}

void feQueueDeclInOwner(FeDecl *decl, FeScope *scope) {
  if (!feScopeSettings().deferred)
    return;
  FeScope *s = scope;
  while (s && s->isClassScope())
    s = s->enclosing;
  if (auto *local = dynamic_cast<FeLocalScope *>(s)) {
    auto r = std::make_unique<FePendingRecord>();
    r->decl = decl;
    r->link = local->owners;
    local->owners = r.release();
    decl->setQueued(true);
    return;
  }
  if (!s && !decl->declinesPending())
    feAppendPendingDecl(decl);
}

FeDeferredList &feDeferredList() {
  static FeDeferredList list;
  return list;
}

void feQueueDeferred(FeDeferredItem *item) {
  if (!item || !feScopeSettings().deferred)
    return;
  FeScope *s = item->deferredScope();
  while (s && s->isClassScope())
    s = s->enclosing;
  if (s)
    return;
  FeDeferredList &list = feDeferredList();
  item->setNextDeferred(nullptr);
  if (list.tail)
    list.tail->setNextDeferred(item);
  else
    list.head = item;
  list.tail = item;
}

void feUnlinkDeferred(FeDeferredItem *previous, FeDeferredItem *item) {
  FeDeferredList &list = feDeferredList();
  FeDeferredItem *next = item->nextDeferred();
  if (previous)
    previous->setNextDeferred(next);
  else
    list.head = next;
  if (list.tail == item)
    list.tail = previous;
  item->setNextDeferred(nullptr);
}

void feClearDeferred() { feDeferredList() = FeDeferredList{}; }

std::string feLimitExternalName(const FeDecl &decl) {
  const std::string name = decl.externalName();
  const uint32_t setting = feScopeSettings().nameLength;
  if (setting == 0 || decl.hasInternalLinkage())
    return name;
  size_t tail = 0;
  if (name.rfind("__tf", 0) == 0)
    tail = name.size() < 17 ? name.size() : 17; // never past the end
  const size_t tailLength = name.size() - tail;
  const bool hashing = (decl.flags & kFeDeclFunction) || name.rfind("__vft", 0) == 0 ||
                       name.rfind("__vtt", 0) == 0 || name.rfind("__extended", 0) == 0 ||
                       (decl.scope() && decl.scope()->isClassScope());
  if (!hashing)
    return tailLength > setting ? name.substr(0, setting) : name;
  const size_t keep = setting > 17 ? setting - 17 : 0;
  if (tailLength <= keep)
    return name;
  const size_t cut = keep > 5 ? tail + keep - 5 : tail;
  const uint32_t hash = feHash(std::string_view(name).substr(cut)) % 1000;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03u", hash);
  return name.substr(0, cut) + "__" + digits;
}

} // namespace orx::fe
