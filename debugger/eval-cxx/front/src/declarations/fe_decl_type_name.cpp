// Type names and nested-name-specifiers: the declaration a possibly qualified name denotes.
#include "fe/fe_decl_spec.h"

#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_keywords.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"

#include <memory>
#include <string>

namespace orx::fe {

// Resolves a possibly qualified type name to the binding or declaration it denotes.
// feParseTypeName takes a leading `::` and lets feParseNestedNameSpecifier walk a chain such as
// `A::B::`, where each step moves the parser's current scope into the class just found so that the
// next name is looked up there. A guard restores the caller's scope on return. Both functions mark
// the starting token when they find nothing, so a second attempt at that token returns at once.
// Some qualifiers that the source leaves out are written into the token list.
int &feDeclLanguageLevel() {
  static int level = kFeLevelCompat;
  return level;
}

// A number outside the table counts as switched off, and so does every number while there is no
// group table.
bool feInfoSwitch(int n) {
  FeMessageGroups *groups = feMessageGroups();
  return groups && n >= 0 && n < static_cast<int>(sizeof groups->switches) && groups->switches[n];
}

bool feDeclCompat() { return feCompatLevel(); }

std::string feKindSpelling(int kind) { return std::string(tokenSpelling(kind, false)); }

// A type written into the token list by the parser.
class FeTypeToken final : public FeToken {
public:
  explicit FeTypeToken(FeType *t) : FeToken(6), type(t) {}
  // The clone shares the type pointer, which neither token releases. Only the type is carried
  // over, not the position or the marks.
  std::unique_ptr<FeToken> clone() const override { return std::make_unique<FeTypeToken>(type); }
  FeType *type;
};

// Kind 6 alone does not prove the class of the token, hence the cast. A null token or another kind
// gives null, so callers need no check of their own.
FeType *feTypeTokenValue(const FeToken *token) {
  auto *t = token && token->kind == 6 ? dynamic_cast<const FeTypeToken *>(token) : nullptr;
  return t ? t->type : nullptr;
}

// Writes `k ::` before the current token and returns that token; the cursor is not moved. The `::`
// goes in first and the type token before it, which gives the order type, `::`, name. Nothing is
// inserted if the current token already is the type token for k.
FeToken *feInsertClassScopeToken(FeClassType *k) {
  FeToken *at = feCurrentToken();
  if (feTypeTokenValue(at) == k)
    return at;
  FeTokenList &list = *feParserContext().tokens;
  FeToken *colons = feInsertTokenBefore(at, feCreateToken(list, 214, nullptr, false));
  auto *type = new FeTypeToken(k);
  // The type token borrows the position of the name it qualifies, so anything that takes its
  // position lands in the source text.
  type->line = at->line;
  type->file = at->file;
  type->column = at->column;
  type->lastColumn = at->lastColumn;
  feInsertTokenBefore(colons, type);
  return at;
}

namespace {

// Goes by the declaration's type with qualifiers removed, not by the sort of declaration, and
// gives null for whatever has no class type.
FeClassType *classOf(FeDecl *d) {
  if (!d || !d->type)
    return nullptr;
  FeType *t = d->type->unqualified();
  return t->isClass() ? t->asClass() : nullptr;
}

// Restores the parser's current scope when it goes out of reach.
struct ScopeGuard {
  // Taken at construction, so the guard has to be created before the current scope is first
  // changed.
  FeScope *saved = feParserContext().currentScope;
  ~ScopeGuard() { feParserContext().currentScope = saved; }
};

} // namespace

// Collects member types called `ident` that plain lookup misses but that live under the same
// outermost class as `scope`. If Outer holds A and B, and A declares T, a search from B climbs
// from T's class A to Outer, meets Outer again on the way out of B, and so finds T. Classes with
// key 104 are left out.
std::vector<FeBinding *> feFindNestedTypeNames(FeIdent *ident, FeScope *scope) {
  std::vector<FeBinding *> found;
  for (FeNameBinding *b = ident->tagBindings; b; b = b->nextOnIdent) {
    FeScope *in = b->scope();
    if (!b->decl || !in || !in->isClassScope() || in->classType()->classKey == 104)
      continue;
    FeScope *outermost = in;
    while (outermost->enclosing && outermost->enclosing->isClassScope())
      outermost = outermost->enclosing;
    FeScope *s = scope;
    while (s && s != outermost)
      s = s->enclosing;
    if (s)
      found.push_back(b);
  }
  return found;
}

// Returns the last class of the chain with the cursor behind its `::`; for `A::B::c` that is B,
// with the cursor on `c`. On null the cursor is back at the start, before a leading `::` too. A
// true `global` says that the first name already follows a qualifier.
FeTypeDecl *feParseNestedNameSpecifier(FeBinding **diagnose, bool global) {
  if (diagnose)
    *diagnose = nullptr;
  FeToken *start = feCurrentToken();
  if (start->mark & kFeTokNoNestedName)
    return nullptr;
  ScopeGuard guard;
  FeParserContext &c = feParserContext();
  // `m` moves only after a complete `name ::` step, so a link that fails later costs just that
  // link and the chain read so far is kept.
  FeToken *m = start;
  if (start->kind == 214) {
    feAdvanceToken();
    c.currentScope = nullptr;
    global = true;
  }
  FeTypeDecl *last = nullptr;
  bool failed = false;
  for (;;) {
    FeToken *name = feCurrentToken();
    const FeToken *after = name->next;
    if ((name->kind != kFeIdentifier && name->kind != 6) || !after ||
        (after->kind != 214 && after->kind != 175))
      break;
    FeBinding *b = nullptr;
    FeDecl *d = nullptr;
    if (name->kind == 6) {
      FeType *t = feTypeTokenValue(name);
      if (!t || !t->isClass())
        break;
      d = t->asClass()->typeNameDecl;
    } else {
      FeIdent *ident = static_cast<FeIdentToken *>(name)->ident();
      feLookupTemplateContext(ident, true);
      // An unqualified first name is searched outward through the enclosing scopes. After a
      // qualifier the name has to be in that scope itself, unless compat mode widens the search
      // again.
      b = global && !feDeclCompat() ? ident->findTag(c.currentScope)
                                    : ident->lookupTagOutward(c.currentScope);
      d = b ? b->decl : nullptr;
    }
    feAdvanceToken();
    if (!d && feCurrentToken()->kind == 175 && !last && name->kind == kFeIdentifier) {
      // Only the first name of the chain may be a template-id.
      feSetCurrentToken(name);
      if ((b = feParseTemplateId()))
        d = b->decl;
      else
        feAdvanceToken();
    }
    if (feCurrentToken()->kind != 214) {
      if (classOf(d))
        fePendMessageText(3090, feKindSpelling(214).c_str());
      feSetCurrentToken(name);
      failed = !last && !d;
      break;
    }
    FeToken *colons = feCurrentToken();
    feSetCurrentToken(name);
    if (!d && name->kind == kFeIdentifier)
      if (FeBinding *placeholder = feImplicitPlaceholderClass(
              static_cast<FeIdentToken *>(name)->ident(), c.currentScope))
        d = (b = placeholder)->decl;
    if (!d) {
      failed = true;
      break;
    }
    if ((d->flags & 0x8000) && !(name->mark & FeToken::kGenerated)) {
      feAdvanceToken();
      fePendMessageText(3090, feKindSpelling(175).c_str());
      feAdvancePendingMark();
      feSetCurrentToken(name);
      break;
    }
    FeClassType *k = classOf(d);
    if (!k) {
      failed = true;
      break;
    }
    // Ends the walk when a name leads back to the class it was looked up in. If the second `A` in
    // `A::A::x` resolves to A itself, the result is the first `A::` and the cursor rests on the
    // second `A`. Declarations with flag 0x4000 are exempt.
    if (last && c.currentScope == k && !(d->flags & 0x4000)) {
      failed = true;
      break;
    }
    // Generated tokens are not in the source, so they must not show up as references.
    if (d->xref && !(name->mark & FeToken::kGenerated))
      d->xref->addReference(2, feTokenPosition(*name));
    if (diagnose && b && (b->flags & kFeBindAmbiguous) && !*diagnose)
      *diagnose = b;
    if ((d->flags & 0x200) && !last && d->scope() && d->scope()->isClassScope()) {
      // A name used as if qualified by the class that declares it: write the qualifier.
      feSetCurrentToken(name);
      // The new tokens land before `name`, so `colons` still follows it and the walk can go on
      // from there.
      feInsertClassScopeToken(d->scope()->classType());
    }
    last = k->typeNameDecl ? k->typeNameDecl : static_cast<FeTypeDecl *>(d);
    global = true;
    feSetCurrentToken(colons);
    feAdvanceToken();
    m = feCurrentToken();
    c.currentScope = k;
  }
  if (failed && !last) {
    FeToken *t = feCurrentToken();
    const std::string text = t->text();
    feAdvanceToken();
    fePendMessageText(3205, text.c_str(),
                      feKindSpelling(feCurrentToken()->kind == 214 ? 68 : 104).c_str());
  }
  feSetCurrentToken(m);
  if (!last)
    m->mark |= kFeTokNoNestedName;
  return last;
}

// On success the cursor is behind the name. On failure it is back at the start and `diagnose` is
// null, but `qualifier` keeps the class that was read. expectMessage is set to 0 once a message
// has been offered, so a more precise one is not followed by the general one.
FeBinding *feParseTypeName(bool tagMode, FeBinding **diagnose, FeClassType **qualifier,
                           int expectMessage) {
  FeToken *start = feCurrentToken();
  if (qualifier)
    *qualifier = nullptr;
  if (start->mark & kFeTokNoTypeName) {
    if (diagnose)
      *diagnose = nullptr;
    if (expectMessage)
      fePendMessage(3090, expectMessage);
    return nullptr;
  }
  if (start->kind != kFeIdentifier && start->kind != 6 && start->kind != 214) {
    if (diagnose)
      *diagnose = nullptr;
    start->mark |= kFeTokNoTypeName;
    if (expectMessage)
      fePendMessage(3090, expectMessage);
    return nullptr;
  }
  ScopeGuard guard;
  FeParserContext &c = feParserContext();
  bool qualified = false;
  if (start->kind == 214) {
    feAdvanceToken();
    c.currentScope = nullptr;
    qualified = true;
  }
  FeBinding *nestedDiagnose = nullptr;
  FeClassType *qual = nullptr;
  if (FeTypeDecl *d = feParseNestedNameSpecifier(&nestedDiagnose, qualified)) {
    qual = classOf(d);
    c.currentScope = qual;
    qualified = true;
  }
  if (diagnose)
    *diagnose = nestedDiagnose;
  if (qualifier)
    *qualifier = qual;
  FeBinding *b = nullptr;
  FeToken *nameToken = feCurrentToken();
  if (nameToken->kind == kFeIdentifier) {
    FeIdent *ident = static_cast<FeIdentToken *>(nameToken)->ident();
    if (tagMode) {
      b = qualified && !feDeclCompat() ? ident->findTag(c.currentScope)
                                       : ident->lookupTagOutward(c.currentScope);
    } else {
      feLookupTemplateContext(ident, false);
      int tag = 0;
      b = qualified && !feDeclCompat() ? ident->findInScope(c.currentScope, &tag)
                                       : ident->lookupOutward(c.currentScope, &tag);
      // A rebound binding without a scope that is not a tag gives way to the tag of the same name,
      // looked up with a null scope.
      if (b && !tag && (b->flags & kFeBindRebound) && !b->scope()) {
        b = ident->findTag(nullptr);
        tag = 1;
      }
      // A variable or function found first hides a type of that name further out, so the search
      // ends here instead of going on.
      if (!tag)
        b = nullptr;
    }
    if (!b && !qual && nameToken->next && nameToken->next->kind == 175)
      b = feParseTemplateId();
    if (b && nameToken != feCurrentToken()) {
      // A template-id: the instance's binding, the current token already past `>`.
      if (diagnose && (b->flags & kFeBindAmbiguous) && !*diagnose)
        *diagnose = b;
      return b;
    }
    if (!b)
      b = feImplicitPlaceholderClass(ident, c.currentScope);
    // Only for unqualified names: if the type exists as a member of a related class, the message
    // names the first such class, which tells the user what to qualify with.
    if (!b && !qualified && ident->tagBindings) {
      const std::vector<FeBinding *> hidden = feFindNestedTypeNames(ident, c.currentScope);
      if (!hidden.empty()) {
        feAdvanceToken();
        fePendMessageText(3185, ident->text, hidden.front()->scope()->classType()->declText());
        feSetCurrentToken(nameToken);
        expectMessage = 0;
      } else if (expectMessage) {
        fePendMessage(3090, expectMessage);
        expectMessage = 0;
      }
    }
    if (!b && expectMessage) {
      feAdvanceToken();
      if (feCurrentToken()->kind == 175)
        fePendMessageText(3205, ident->text, feKindSpelling(104).c_str(),
                          feKindSpelling(175).c_str());
      else
        fePendMessage(3090, expectMessage);
      feSetCurrentToken(nameToken);
      expectMessage = 0;
    }
  }
  if (b && b->decl) {
    FeDecl *d = b->decl;
    if (d->flags & 0x8000) {
      feAdvanceToken();
      fePendMessageText(3090, feKindSpelling(175).c_str());
      feAdvancePendingMark();
      b = nullptr;
    } else if ((d->flags & 0x200) && !qual && b->scope() && b->scope()->isClassScope()) {
      feInsertClassScopeToken(b->scope()->classType());
      if (diagnose && (b->flags & kFeBindAmbiguous) && !*diagnose)
        *diagnose = b;
      feAdvanceToken();
    } else if (qual && c.currentScope && c.currentScope->isClassScope() &&
               c.currentScope->classType()->name == d->ident) {
      b = nullptr; // the class's constructor, not a type
    } else {
      if (diagnose && (b->flags & kFeBindAmbiguous) && !*diagnose)
        *diagnose = b;
      feAdvanceToken();
    }
  } else {
    b = nullptr;
  }
  // Shared exit for all failures below the early returns, including a name that was found but
  // rejected above.
  if (!b) {
    if (expectMessage)
      fePendMessage(3090, expectMessage);
    if (diagnose)
      *diagnose = nullptr;
    feSetCurrentToken(start);
    start->mark |= kFeTokNoTypeName;
  }
  return b;
}

// Records that a class uses a name declared outside it. Names that belong to the class itself are
// passed over, and a null binding or scope is ignored.
void feNoteClassScopeUse(FeBinding *binding, FeScope *scope) {
  if (!binding || !scope)
    return;
  if (scope->isClassScope()) {
    if (binding->scope() != scope)
      feRecordUse(binding, scope);
    return;
  }
  // A parameter list being read belongs to the class around it.
  auto *local = dynamic_cast<FeLocalScope *>(scope);
  FeScope *outer = scope->enclosing;
  if (local && (local->flags & 0x200) && outer && outer->isClassScope() &&
      binding->scope() != outer)
    feRecordUse(binding, outer);
}

} // namespace orx::fe
