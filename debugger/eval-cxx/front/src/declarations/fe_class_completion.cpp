// The finishing of a class definition: members of the direct bases inherited as bindings of the
// class (dominance through virtual bases, ambiguity along several ways), and the checks of the
// finished class.
#include "fe_class_completion.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {
namespace {

constexpr uint32_t kBaseInfoComplete = 0x1;
constexpr uint32_t kClassFlag20 = 0x20;
constexpr uint32_t kHasTablePointer = 0x1000000;
constexpr uint32_t kSeveralBases = 0x40000000;
constexpr int kAssignIdent = 173;

bool ambiguous(const FeBinding *b) { return b->flags & kFeBindAmbiguous; }
FeIdent *identOf(const FeBinding *b) { return b && b->decl ? b->decl->ident : nullptr; }

FeClassType *declaringClass(const FeDecl *d) {
  FeScope *s = d ? d->scope() : nullptr;
  return s && s->isClassScope() ? s->classType() : nullptr;
}

const char *classText(FeClassType *c, FeScope *context = nullptr) {
  return c ? c->declText(nullptr, context) : "";
}

bool isEnumerator(const FeDecl *d) { return d->type && (d->type->kindWord & kFeKindEnumerator); }
bool isFunctionOrSet(const FeDecl *d) {
  return d->type && (d->type->kindWord & (kFeKindFunction | kFeKindPlaceholder));
}
bool isDestructor(const FeDecl *d) {
  return (d->flags & kFeDeclFunction) && d->ident == identLookup("__dt", -1, true);
}
// One entity whatever the way: enumerators and static members.
bool sharedByAllWays(const FeDecl *d) { return isEnumerator(d) || d->storageClass() == kFeStatic; }

bool hasVirtualBase(const FeClassType *cls, const FeClassType *base) {
  if (!cls || !base)
    return false;
  for (const FeBaseEntry *e : cls->virtualBases())
    if (e->base == base)
      return true;
  return false;
}

// Reported at the token before the current one, which then becomes current again.
void reportBeforeCurrent(int number, const char *i1, const char *i2, const char *i3) {
  FeToken *at = feParserContext().tokens ? feCurrentToken() : nullptr;
  if (!at) {
    feReportAtToken(number, i1, i2, i3);
    return;
  }
  if (at->prev)
    feSetCurrentToken(at->prev);
  feReportAtToken(number, i1, i2, i3);
  feAdvanceToken();
}

// A class's source position is that of its name's declaration.
FeSrcPos positionOf(const FeClassType &cls) {
  return cls.typeNameDecl ? cls.typeNameDecl->position : FeSrcPos{};
}

bool firstSwitch() {
  const FeMessageGroups *g = feMessageGroups();
  return g && g->switches[0];
}

void linkAfter(FeBindingList &list, FeBinding *after, FeBinding *b) {
  b->link = after->link;
  after->link = b;
  if (list.tail == after)
    list.tail = b;
}

FeBinding *newTagBinding(FeDecl *decl, FeClassType &cls, uint8_t kind) {
  auto b = std::make_unique<FeMemberTagBinding>();
  b->decl = decl;
  b->kind = kind;
  b->setScope(&cls);
  b->ident = decl->ident;
  b->pushOn(decl->ident->tagBindings);
  return b.release();
}

void pushOrdinary(FeBinding *b) {
  auto *nb = static_cast<FeNameBinding *>(b);
  nb->ident = b->decl->ident;
  nb->pushOn(b->decl->ident->ordinaryBindings);
}

// Calls PAIR(first, other) for every later binding of a run of bindings of one name that starts
// with a binding not yet marked ambiguous.
template <class Pair> void forEachRunPair(FeBinding *head, Pair pair) {
  FeBinding *e = head;
  while (e) {
    FeIdent *ident = identOf(e);
    if (ambiguous(e) || !e->link || identOf(e->link) != ident) {
      e = e->link;
      continue;
    }
    FeBinding *n = e->link;
    for (; n && identOf(n) == ident; n = n->link)
      pair(e, n);
    e = n;
  }
}

// Runs of bindings of one name reached along several ways are marked ambiguous.
void ordinaryAmbiguityPass(FeClassType &cls) {
  forEachRunPair(cls.members.head, [](FeBinding *e, FeBinding *n) {
    const bool same = (n->decl == e->decl && sharedByAllWays(n->decl)) ||
                      (n->kind == kFeBindViaVirtualBase && e->kind == kFeBindViaVirtualBase &&
                       n->decl == e->decl && n->virtualBase() == e->virtualBase());
    if (same) {
      if (ambiguous(e) != ambiguous(n)) {
        FeBinding *marked = ambiguous(e) ? e : n;
        FeBinding *other = marked == e ? n : e;
        feMarkAmbiguous(other, feAmbiguityScope(marked), marked->decl);
      }
      return;
    }
    if (!ambiguous(n))
      feMarkAmbiguous(n, declaringClass(e->decl), e->decl);
    if (!ambiguous(e))
      feMarkAmbiguous(e, declaringClass(n->decl), n->decl);
  });
}

void tagAmbiguityPass(FeClassType &cls) {
  forEachRunPair(cls.tagMembers.head, [](FeBinding *e, FeBinding *n) {
    if (n->decl == e->decl) {
      if (!ambiguous(e) && ambiguous(n))
        feMarkAmbiguous(e, feAmbiguityScope(n), nullptr);
      if (ambiguous(e) && !ambiguous(n))
        feMarkAmbiguous(n, feAmbiguityScope(e), nullptr);
      return;
    }
    if (!ambiguous(n))
      feMarkAmbiguous(n, declaringClass(e->decl), nullptr);
    if (!ambiguous(e))
      feMarkAmbiguous(e, declaringClass(n->decl), nullptr);
  });
}

void report3110(FeBinding *b, bool params) {
  feReportAtToken(3110, b->decl->printName(params), classText(declaringClass(b->decl)),
                  classText(feAmbiguityScope(b)));
}

} // namespace

FeClassType *feAmbiguityScope(const FeBinding *binding) {
  const FeAmbiguityRecord *r = binding ? feAmbiguityOf(binding) : nullptr;
  return r ? r->secondClass : nullptr;
}

FeDecl *feAmbiguityDecl(const FeBinding *binding) {
  const FeAmbiguityRecord *r = binding ? feAmbiguityOf(binding) : nullptr;
  return r ? r->secondDecl : nullptr;
}

bool feHasVirtualOverload(const FeDecl *decl) {
  for (const FeDecl *d = decl ? decl->firstDecl() : nullptr; d; d = d->nextDecl())
    if (d->flags & kFeDeclVirtual)
      return true;
  return false;
}

FeBinding *feCopyInheritedBinding(const FeBinding *binding, FeScope *scope, uint8_t kind) {
  auto copyList = [](const FeBinding *from) {
    FeBinding *list = nullptr;
    for (const FeBinding *r = from; r; r = r->link) {
      auto made = std::make_unique<FeFunctionRecord>();
      made->decl = r->decl;
      made->kind = r->kind;
      made->link = list;
      list = made.release();
    }
    return list;
  };
  FeBinding *records = copyList(binding->functionRecords());
  FeBinding *hidden = copyList(binding->hiddenBindings());
  std::unique_ptr<FeBinding> made =
      feNewMemberBinding(binding->decl, scope, kind, records || hidden);
  made->decl = binding->decl;
  made->kind = kind;
  made->setScope(scope);
  made->setFunctionRecords(records);
  made->setHiddenBindings(hidden);
  // A binding that keeps no such list gives the copies back.
  for (FeBinding *list : {made->functionRecords() == records ? nullptr : records,
                          made->hiddenBindings() == hidden ? nullptr : hidden})
    while (FeBinding *r = list) {
      list = r->link;
      std::unique_ptr<FeBinding> gone(r);
    }
  return made.release();
}

void FeClassType::inheritMembers() {
  FeIdent *assign = feOperatorIdent(kAssignIdent);
  FeIdent *ctor = identLookup("__ct", -1, true);
  for (const FeBaseEntry &base : bases) {
    FeClassType *from = base.base;
    if (!from)
      continue;
    for (FeBinding *b = from->members.head; b; b = b->link) {
      FeDecl *d = b->decl;
      if (!d)
        continue;
      if (d->ident == name && d->ident != ctor) {
        if (isEnumerator(d)) {
          reportBeforeCurrent(3244, classText(from), classText(this, enclosing),
                              classText(declaringClass(d)));
          continue;
        }
        if (isFunctionOrSet(d)) {
          reportBeforeCurrent(3303, classText(from), name->text, classText(declaringClass(d)));
          continue;
        }
      }
      const bool skip = d->isMadeSpecialMember() ||
                        (isDestructor(d) && !(d->flags & kFeDeclVirtual)) ||
                        (d->ident == assign && !feHasVirtualOverload(d));
      if (!skip) {
        inheritMember(base, b, false);
        continue;
      }
      if (d->ident == assign)
        for (FeBinding *r = b->functionRecords(); r; r = r->link)
          inheritMember(base, r, false);
    }
  }
  ordinaryAmbiguityPass(*this);
  for (const FeBaseEntry &base : bases) {
    FeClassType *from = base.base;
    if (!from)
      continue;
    for (FeBinding *t = from->tagMembers.head; t; t = t->link) {
      if (!t->decl)
        continue;
      if (t->decl->ident == name) {
        reportBeforeCurrent(3243, classText(from), classText(this, enclosing),
                            classText(declaringClass(t->decl)));
        continue;
      }
      inheritMember(base, t, true);
    }
  }
  tagAmbiguityPass(*this);
}

void FeClassType::inheritMember(const FeBaseEntry &base, FeBinding *b, bool tag) {
  FeIdent *ident = identOf(b);
  if (!ident)
    return;
  FeBinding *existing = tag ? ident->findTag(this) : ident->findOrdinary(this);
  FeClassType *via = b->kind == kFeBindViaVirtualBase ? b->virtualBase()
                     : base.isVirtual()               ? base.base
                                                      : nullptr;
  const uint8_t kind = via ? kFeBindViaVirtualBase : kFeBindViaNonVirtualBases;
  if (!existing) {
    FeBinding *made = nullptr;
    if (tag) {
      made = feAddDeclBinding(b->decl, this, false, kind);
      if (ambiguous(b))
        feMarkAmbiguous(made, feAmbiguityScope(b), nullptr);
    } else {
      made = feCopyInheritedBinding(b, this, kind);
      pushOrdinary(made);
      members.append(made);
      if (isDestructor(b->decl))
        destructor = made;
      if (ambiguous(b))
        feMarkAmbiguous(made, feAmbiguityScope(b), feAmbiguityDecl(b));
    }
    if (via)
      made->setVirtualBase(via);
    return;
  }
  if (existing->kind <= 1)
    return; // the class's own member hides the base's
  FeBindingList &list = tag ? tagMembers : members;
  for (FeBinding *e = existing; e;) {
    FeBinding *following = e->link;
    if (identOf(e) != ident) {
      e = following;
      continue;
    }
    const bool sameWay = e->kind == kFeBindViaVirtualBase && via && e->virtualBase() == via;
    if (sameWay ? e->decl == b->decl : e->decl == b->decl && (tag || sharedByAllWays(b->decl))) {
      e = following; // one entity
      continue;
    }
    FeClassType *eClass = declaringClass(e->decl);
    if (via && hasVirtualBase(eClass, via)) {
      e = following; // the member already bound dominates
      continue;
    }
    if (e->kind == kFeBindViaVirtualBase &&
        hasVirtualBase(declaringClass(b->decl), e->virtualBase())) {
      // The base's member dominates the one bound.
      e->decl = b->decl;
      if (ambiguous(b))
        feMarkAmbiguous(e, feAmbiguityScope(b), tag ? nullptr : feAmbiguityDecl(b));
      if (via) {
        e->setVirtualBase(via);
      } else {
        e->kind = kFeBindViaNonVirtualBases;
        e->setVirtualBase(nullptr);
      }
      e = following;
      continue;
    }
    FeBinding *made = nullptr;
    if (tag) {
      made = newTagBinding(b->decl, *this, kind);
    } else {
      made = feCopyInheritedBinding(b, this, kind);
      pushOrdinary(made);
    }
    linkAfter(list, e, made);
    feMarkAmbiguous(made, eClass, tag ? nullptr : e->decl);
    if (kind == kFeBindViaVirtualBase)
      made->setVirtualBase(via);
    e = following;
  }
}

void FeClassType::checkCompleted() {
  const bool first = firstSwitch();
  if ((classFlags & kHasTablePointer) || first) {
    const FeIdent *last = nullptr;
    for (FeBinding *b = members.head; b; b = b->link) {
      FeDecl *d = b->decl;
      if (!d)
        continue;
      if (ambiguous(b) && !(d->flags & kFeDeclImplicit)) {
        if ((classFlags & kHasTablePointer) && (classFlags & kSeveralBases) &&
            (d->flags & kFeDeclFunction))
          feCheckFinalOverriders(*this, b);
        if (first && d->ident != last) {
          report3110(b, false);
          last = d->ident;
        }
        continue;
      }
      if (b->kind > 1)
        continue;
      if (FeBinding *records = b->functionRecords()) {
        for (FeBinding *r = records; r; r = r->link)
          if (r->decl)
            feCheckHiddenVirtual(b, r->decl);
        continue;
      }
      for (FeBinding *h = b->hiddenBindings(); h; h = h->link)
        if (h->decl && isFunctionOrSet(h->decl))
          for (const FeDecl *f = h->decl->firstDecl(); f; f = f->nextDecl())
            if (f->flags & kFeDeclVirtual)
              feCheckHiddenVirtual(b, f);
    }
  }
  if (first) {
    const FeIdent *last = nullptr;
    for (FeBinding *t = tagMembers.head; t; t = t->link)
      if (t->decl && ambiguous(t) && !(t->decl->flags & kFeDeclImplicit) &&
          t->decl->ident != last) {
        report3110(t, true);
        last = t->decl->ident;
      }
  }
  for (FeBinding *t = tagMembers.head; t; t = t->link) {
    const FeDecl *d = t->decl;
    if (t->kind > 1 || !d || !d->type || !(d->type->kindWord & kFeKindClass))
      continue;
    auto *nested = static_cast<FeClassType *>(d->type);
    const bool ownsType = !(d->flags & kFeDeclSharedType) &&
                          !((d->flags & kFeDeclTypedefName) && !(d->flags & kFeDeclNamesClass));
    if (!(nested->classFlags & (kBaseInfoComplete | kClassFlag20)) && !nested->defined && ownsType)
      feReportAt(3316, d->position, classText(nested));
  }
}

void feCheckHiddenVirtual(FeBinding *binding, const FeDecl *virtualFn) {
  if (!binding || !binding->decl || !virtualFn)
    return;
  auto *vType = virtualFn->type && virtualFn->type->isFunction()
                    ? static_cast<FeFunctionType *>(virtualFn->type)
                    : nullptr;
  const FeDecl *head = binding->decl->firstDecl();
  for (const FeDecl *d = head; d; d = d->nextDecl()) {
    if (d->type && d->type->isFunction()) {
      if (vType && feMatchOverrideSignature(static_cast<FeFunctionType *>(d->type), vType, 0,
                                            nullptr, true) != 0)
        return;
    } else if (d->type == virtualFn->type ||
               (d->type && virtualFn->type && feConversionRank(d->type, virtualFn->type) != 0)) {
      return;
    }
  }
  const FeDecl *hiding = head;
  for (const FeDecl *d = head; d; d = d->nextDecl())
    if (!(d->flags & kFeDeclImplicit)) {
      hiding = d;
      break;
    }
  if (hiding->ident == feOperatorIdent(kAssignIdent) && (hiding->flags & kFeDeclImplicit))
    return;
  const bool pure = (virtualFn->flags & kFeDeclVirtual) && (virtualFn->flags & kFeDeclPure);
  if (pure)
    if (FeClassType *c = declaringClass(hiding))
      c->abstractMark = true;
  feReportAt(3293, hiding->position, hiding->printName(true), feMessageText(pure ? 3073 : 3043),
             virtualFn->printName(true));
}

void feCheckFinalOverriders(FeClassType &cls, FeBinding *binding) {
  FeDecl *d = binding->decl;
  if (!d || isDestructor(d))
    return;
  FeIdent *ident = d->ident;
  for (const FeDecl *fd = d->firstDecl(); fd; fd = fd->nextDecl()) {
    auto *f = dynamic_cast<FeFunctionDecl *>(const_cast<FeDecl *>(fd));
    if (!f || !(f->flags & kFeDeclVirtual))
      continue;
    for (const auto *list : {&f->overridesSameReturn, &f->overridesCovariant})
      for (const FeFunctionDecl::Override &o : *list) {
        if (!o.virtualBase)
          continue;
        for (FeBinding *n = binding->link; n && identOf(n) == ident; n = n->link)
          if (n->decl->flags & kFeDeclFunction)
            feFindSharedOverride(f, n->decl->firstDecl(), cls, o.item, o.virtualBase);
      }
  }
}

void feFindSharedOverride(FeFunctionDecl *f, const FeDecl *g, FeClassType &cls,
                          FeFunctionDecl *overridden, FeClassType *virtualBase) {
  if (f == g)
    return;
  const FeFunctionDecl::Override wanted{overridden, virtualBase};
  for (const FeDecl *pd = g; pd; pd = pd->nextDecl()) {
    auto *p = dynamic_cast<FeFunctionDecl *>(const_cast<FeDecl *>(pd));
    if (!p || !(p->flags & kFeDeclVirtual))
      continue;
    for (const auto *list : {&p->overridesSameReturn, &p->overridesCovariant})
      for (const FeFunctionDecl::Override &o : *list)
        if (o == wanted)
          feReportOverriderConflict(f, p, cls, virtualBase);
  }
}

void feReportOverriderConflict(FeFunctionDecl *f, FeFunctionDecl *p, FeClassType &cls,
                               FeClassType *virtualBase) {
  if (virtualBase && virtualBase->tovClassInfo) {
    const FeMessageGroups *g = feMessageGroups();
    if (g && g->switches[kFeMultipleBaseSwitch])
      feReportAt(3789, positionOf(cls), f->printName(true), p->printName(true),
                 classText(virtualBase));
    return;
  }
  if (p == f) {
    feReportAt(3297, positionOf(cls), f->printName(true), classText(declaringClass(f)));
    return;
  }
  feReportAt(3296, positionOf(cls), f->printName(true), p->printName(true), classText(virtualBase));
}

void FeClassType::setDefinitionRecord(bool present) {
  if (!present) {
    definitionRecord.reset();
    return;
  }
  if (!definitionRecord) {
    definitionRecord = std::make_unique<FeClassDefinitionRecord>();
    definitionRecord->cls = this;
  }
}

} // namespace orx::fe
