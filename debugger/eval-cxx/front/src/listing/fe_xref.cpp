// Cross-reference entries: made with their declarations, sorted references, and the texts the
// listing prints, computed once when the declaration goes.
#include "fe/fe_xref.h"

#include "driver/fe_listing.h"
#include "fe/fe_arena.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_decl.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_owned_scope.h"
#include "fe/fe_scope.h"
#include "fe/fe_token_kinds.h"
#include "fe/fe_type.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace orx::fe {
namespace {

// A class with this key is kept out of the printed texts: it gives no qualifier, ends the walk in
// feQualifiedText, and type entries inside it get no scope text.
constexpr uint8_t kPatternKey = 104;
constexpr uint32_t kUnnamedClassMember = 0x1;

// The list is threaded through the entries' link fields, newest first, while the vector owns them.
// Plain pointers to entries, such as a declaration's xref, stay valid because no entry is removed
// from the vector.
struct XrefList {
  FeXrefEntry *head = nullptr;
  std::vector<std::unique_ptr<FeXrefEntry>> owned; // entries live as long as the front end
};

XrefList &xrefList() {
  static XrefList list;
  return list;
}

// The copy lies in the name arena, so entries can hold it as a plain pointer and do not free it.
const char *copyText(std::string_view text) {
  auto *p = static_cast<char *>(feNameArena().alloc(text.size() + 1));
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  return p;
}

// An empty spelling becomes null, so that an entry shows it as no text at all.
const char *spellingOf(int kind) {
  const std::string_view s = tokenSpellingOf(kind);
  return s.empty() ? nullptr : copyText(s);
}

int unnamedClassCaption(const FeClassType &c) {
  const std::string_view key = tokenSpellingOf(c.classKey);
  if (key == "struct")
    return 3144;
  if (key == "union")
    return 3032;
  return 3145;
}

// What the declaration belongs to: the same rules for object and type entries.
void fillScopeTexts(FeXrefEntry &e, const FeDecl &d, bool objectEntry) {
  FeScope *s = d.scope();
  // A member of an unnamed class has no class name to show. A caption for the kind of class takes
  // its place, qualified by the classes around it.
  if (d.flags & kUnnamedClassMember) {
    FeClassType *c = s && s->isClassScope() ? s->classType() : nullptr;
    e.scopeText = nullptr;
    e.qualifierText =
        c ? feQualifiedText(feMessageText(unnamedClassCaption(*c)), c->enclosing) : nullptr;
    return;
  }
  if (!s)
    return;
  FeClassType *c = s->isClassScope() ? s->classType() : nullptr;
  if (c && !objectEntry && c->classKey == kPatternKey)
    return;
  feXrefScopeTexts(e, s);
  if (c && objectEntry) {
    if (feXrefDesignatedIdent() && c->name == feXrefDesignatedIdent())
      e.marks |= FeXrefEntry::kDesignatedClass;
    // The function mark must already be set here, which is why feXrefFinishObject sets it before
    // it asks for the scope texts. What remains, neither function nor static, is an instance
    // member.
    if (!(e.marks & FeXrefEntry::kFunction) && d.storageClass() != kFeStatic)
      e.marks |= FeXrefEntry::kInstanceMember;
  }
}

bool noName(const FeXrefEntry &e) { return !e.nameText || !e.nameText[0]; }

// Both declaration pointers are cleared, so a bare entry cannot lead to a declaration that is
// gone.
void finishBare(FeXrefEntry &e) {
  e.marks |= FeXrefEntry::kNothing;
  e.object = nullptr;
  e.typeName = nullptr;
}

} // namespace

bool feClassHasOwnName(const FeClassType &c) {
  if (!c.name || !c.name->text[0])
    return false;
  const char *t = c.name->text;
  // Two underscores and a digit mark a name that is not the class's own: __12 is refused, __a is
  // accepted. Short names are not read past their end, since the terminating zero already fails a
  // comparison.
  return !(t[0] == '_' && t[1] == '_' && std::isdigit(static_cast<unsigned char>(t[2])));
}

// The entry owns its references and both chains through plain pointers. Each node's link is read
// before the node is freed, and the loops keep long lists from causing deep recursion.
FeXrefEntry::~FeXrefEntry() {
  while (FeXrefRef *r = references) {
    references = r->link;
    std::unique_ptr<FeXrefRef> gone(r);
  }
  if (!chains)
    return;
  for (FeXrefChainNode *head : {chains->first, chains->second})
    while (FeXrefChainNode *n = head) {
      head = n->next;
      std::unique_ptr<FeXrefChainNode> gone(n);
    }
}

void FeXrefEntry::setDeclarationText(const char *text) {
  if (!text) {
    declarationText.reset();
    return;
  }
  const size_t n = std::strlen(text);
  // The old text is freed by this assignment, so TEXT must not point into the entry's own present
  // text.
  declarationText = std::make_unique<char[]>(n + 1);
  std::memcpy(declarationText.get(), text, n + 1);
}

FeXrefEntry *feXrefNewEntry(FeDecl *object, FeDecl *typeName, FeScope *third) {
  XrefList &list = xrefList();
  auto entry = std::make_unique<FeXrefEntry>();
  entry->object = object;
  entry->typeName = typeName;
  entry->third = third;
  // The object is preferred over the type name as the source of the name. An entry made only for a
  // scope has no name text.
  if (FeDecl *subject = object ? object : typeName; subject && subject->ident) {
    FeIdent *ident = subject->ident;
    entry->nameText = ident->reserved() ? FeType::fullName(ident->text, object) : ident->text;
  }
  entry->link = list.head;
  list.head = entry.get();
  list.owned.push_back(std::move(entry));
  return list.head;
}

FeXrefEntry *feXrefListHead() { return xrefList().head; }

void FeXrefEntry::addReference(uint8_t kind, const FeSrcPos &position, uint32_t extra) {
  const FeScopeSettings &s = feScopeSettings();
  if (position.line <= 0 || s.crossReferenceSuppressed || kind == 6)
    return;
  // This mark is set before the request is tested, so it records other uses even when no
  // references are collected.
  if (kind != 1 && kind != 4 && kind != 5)
    marks |= kOtherUse;
  if (!s.xrefRequest)
    return;
  const int start = static_cast<int>(position.second) - 1;
  FeXrefRef **at = &references;
  for (; *at; at = &(*at)->link) {
    const FeXrefRef &r = **at;
    if (r.position.file != position.file)
      continue;
    if (r.position.line > position.line)
      break;
    if (r.position.line < position.line)
      continue;
    const int recorded = static_cast<int>(r.position.second) - 1;
    // Only the first reference on the same line is compared. A repeat is dropped when the start is
    // valid and equal and the extra value is equal and not 0.
    if (start < 0 || start != recorded || extra == 0)
      break;
    if (r.extra == extra)
      return; // the same use again
    break;
  }
  auto made = std::make_unique<FeXrefRef>();
  made->position = position;
  made->extra = extra;
  made->kind = kind;
  // AT addresses the link to be changed, so inserting at the head, in the middle or at the end is
  // the same step.
  made->link = *at;
  *at = made.release();
}

void feXrefEndObject(FeDecl *decl, uint8_t quiet) {
  FeXrefEntry *e = decl ? decl->xref : nullptr;
  if (!e || (e->marks & FeXrefEntry::kFinished))
    return;
  const FeScopeSettings &s = feScopeSettings();
  if (s.xrefRequest || s.attrRequest)
    feXrefFinishObject(e, quiet);
  // The declaration goes: without a request that wants its texts the entry ends bare, so that
  // it never points at a declaration that is gone.
  if (s.thirdRequest || e->object == decl) {
    e->marks |= FeXrefEntry::kFinished;
    e->object = nullptr;
  }
}

void feXrefEndType(FeDecl *decl, uint8_t quiet) {
  FeXrefEntry *e = decl ? decl->xref : nullptr;
  const FeScopeSettings &s = feScopeSettings();
  if (e && (s.xrefRequest || s.attrRequest))
    listingTypeEntry(decl, quiet);
  // This applies when the listing step left the type name in place or was not run; the entry then
  // ends without further texts.
  if (e && e->typeName == decl) {
    e->marks |= FeXrefEntry::kFinished;
    e->typeName = nullptr;
  }
}

void feXrefEndEntry(FeXrefEntry *entry) {
  if (!entry)
    return;
  // The first pointer still set decides how the entry ends. An object or type is ended through its
  // declaration, so the entry finished is the one that declaration's xref names.
  if (entry->object)
    feXrefEndObject(entry->object, 0);
  else if (entry->typeName)
    feXrefEndType(entry->typeName, 0);
  else if (entry->third)
    feXrefFinishThird(entry);
}

void feXrefFinishObject(FeXrefEntry *entry, uint8_t quiet) {
  if (!entry || (entry->marks & FeXrefEntry::kFinished))
    return;
  // The mark is set before any work, so a second call returns at once and the texts are made only
  // once.
  entry->marks |= FeXrefEntry::kFinished;
  FeDecl *d = entry->object;
  if (!d || noName(*entry) || quiet || (d->type && (d->type->kindWord & kFeKindPlaceholder))) {
    finishBare(*entry);
    return;
  }
  FeType *type = d->type;
  if (type && type->isFunction())
    entry->marks |= FeXrefEntry::kFunction;
  const char *text = d->declText(d->printName(false, d->scope()), d->scope());
  if (type && (type->kindWord & kFeKindEnumerator)) {
    // An enumerator gets a message text and a space before its declaration, and a mark that says
    // so. It gets no storage text.
    const std::string prefixed = std::string(feMessageText(3078)) + " " + text;
    entry->setDeclarationText(prefixed.c_str());
    entry->marks2 |= FeXrefEntry::kPrefixed;
  } else {
    entry->setDeclarationText(text);
    if (const uint8_t storage = d->storageClass())
      entry->storageText = spellingOf(storage);
  }
  if (type) {
    entry->size = type->size();
    entry->alignment = type->alignment();
  }
  if (d->flags & kFeDeclBitField) {
    entry->bitWidth = d->bitWidth();
    entry->bitOffset = static_cast<uint16_t>(d->bitOffset());
  }
  entry->memberOffset = d->memberOffset();
  if (d->flags & kFeDeclVirtual) {
    entry->marks |= FeXrefEntry::kVirtual;
    if (const auto *f = dynamic_cast<const FeFunctionDecl *>(d))
      entry->virtualValue =
          (uint32_t(f->functionFields[0]) | uint32_t(f->functionFields[1]) << 16) & 0xFFFFF;
  }
  // The declaration's scope, flags and storage class are still needed here, so the object pointer
  // is cleared only afterwards.
  fillScopeTexts(*entry, *d, true);
  entry->object = nullptr;
}

void feXrefFinishType(FeXrefEntry *entry, uint8_t quiet) {
  if (!entry || (entry->marks & FeXrefEntry::kFinished))
    return;
  entry->marks |= FeXrefEntry::kFinished;
  FeDecl *d = entry->typeName;
  if (!d || noName(*entry) || quiet || ((d->flags & kFeDeclTypedefName) && !d->type)) {
    finishBare(*entry);
    return;
  }
  FeType *type = d->type;
  // Size and alignment are wanted only for the attribute listing, and a type not yet laid out is
  // laid out first so that they are known.
  if (type && feScopeSettings().attrRequest) {
    if (!type->laidOut())
      type->layOut();
    entry->size = type->size();
    entry->alignment = type->alignment();
  }
  // A typedef or shared type shows the full text of its type. A plain class shows only its class
  // key, and an enumeration the word enum.
  if (d->flags & (kFeDeclTypedefName | kFeDeclSharedType)) {
    entry->marks |= FeXrefEntry::kOwnTypeText;
    entry->setDeclarationText(type ? type->declText(nullptr, type->enclosingScope()) : nullptr);
  } else if (FeClassType *c = type ? type->asClass() : nullptr) {
    entry->setDeclarationText(spellingOf(c->classKey));
    FeScope *home = c->enclosing;
    // For a class directly inside a pattern class the printed class text replaces the short name
    // taken when the entry was made.
    if (home && home->isClassScope() && home->classType()->classKey == kPatternKey)
      entry->nameText = c->declText();
  } else if (type && type->isEnum()) {
    entry->setDeclarationText("enum");
  }
  fillScopeTexts(*entry, *d, false);
  entry->typeName = nullptr;
}

void feXrefScopeTexts(FeXrefEntry &entry, FeScope *scope) {
  if (!scope)
    return;
  if (scope->isClassScope()) {
    FeClassType *c = scope->classType();
    entry.scopeText = spellingOf(c->classKey);
    // The qualifier is left null for a class without a name of its own, so no made-up name reaches
    // the listing.
    entry.qualifierText = feClassHasOwnName(*c) && c->classKey != kPatternKey ? c->declText() : nullptr;
    return;
  }
  // Any scope other than a class scope gets one fixed message text, with the name of the function
  // around it when there is one.
  entry.scopeText = feMessageText(3029);
  FeDecl *fn = feScopeFunction(scope);
  entry.qualifierText = fn ? fn->printName() : nullptr;
}

const char *feQualifiedText(const char *text, FeScope *scope) {
  std::string result = text ? text : "";
  // The walk goes outward and puts each name in front. For text t in class B inside class A, the
  // first step puts B before t and the second puts A before that. It ends at the first scope that
  // is not a class.
  for (FeScope *s = scope; s && s->isClassScope(); s = s->enclosing) {
    FeClassType *c = s->classType();
    if (c->classKey == kPatternKey)
      break;
    // A nested class prints qualified already: each step adds the class's own name.
    const char *own = c->name ? FeType::fullName(c->name->text) : c->declText();
    result = std::string(own) + std::string(tokenSpellingOf(214)) + result;
  }
  return copyText(result);
}

// The result is a reference, so callers set the identifier through it. fillScopeTexts compares it
// by address, and while it is null no class is marked.
FeIdent *&feXrefDesignatedIdent() {
  static FeIdent *ident = nullptr;
  return ident;
}

} // namespace orx::fe
