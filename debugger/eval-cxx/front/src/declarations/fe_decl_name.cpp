// Declarator names: identifiers with their qualifiers, destructor names and operator-function
// names.
#include "fe/fe_declarator.h"

#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_special_names.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {
namespace {

// Has to run before the cursor moves on, as it records the first token of the name, which for a
// destructor is the `~`.
void takePosition(FeQualifiedName &r, const FeToken &t) {
  r.position = feTokenPosition(t);
  r.tokenOrdinal = t.serial;
  if (t.mark & FeToken::kGenerated)
    r.flags |= FeQualifiedName::kGenerated;
}

// An enumerator named with its enumeration (E::e), the cursor after E: the name "E::e",
// under which the debug records hold it beside the enumeration, the cursor after e.
FeIdent *scopedEnumerator(FeIdent *enumeration, bool qualified) {
  FeToken *colons = feCurrentToken();
  // Both tokens after E are examined before the cursor moves, so a null result leaves it where it
  // was.
  if (!enumeration || !colons || colons->kind != 214 || !colons->next ||
      colons->next->kind != kFeIdentifier)
    return nullptr;
  FeScope *scope = feParserContext().currentScope;
  // After a qualifier the enumeration must be in that very scope; otherwise outer scopes are
  // searched as well.
  FeBinding *b = qualified ? enumeration->findTag(scope) : enumeration->lookupTagOutward(scope);
  if (!b || !b->decl || !b->decl->type || !b->decl->type->unqualified()->isEnum())
    return nullptr;
  FeIdent *member = static_cast<FeIdentToken *>(colons->next)->ident();
  if (!member || !member->text || !enumeration->text)
    return nullptr;
  const std::string text = std::string(enumeration->text) + "::" + member->text;
  // Passes the `::` and the enumerator. For Color::Red the result is the single identifier
  // "Color::Red".
  feAdvanceToken();
  feAdvanceToken();
  return identLookup(text.c_str(), static_cast<int32_t>(text.size()), true);
}

} // namespace

// Returns the operator's code, or 0 with the reason pending. For a conversion function the code is
// 217 and the two out parameters hold the type; for other operators they stay null. SAVEDSCOPE is
// the scope in force before a qualifier was applied.
uint8_t feParseOperatorFunctionId(FeType **operatorType, FeDecl **operatorDecl,
                                  FeScope *savedScope) {
  feAdvanceToken();
  *operatorType = nullptr;
  *operatorDecl = nullptr;
  const int k = feCurrentToken()->kind;
  // For operators spelled with a pair of tokens: the code counts only if the closing token
  // follows, otherwise that token is named in the message.
  auto closing = [](int close, uint8_t code) -> uint8_t {
    if (feCurrentToken()->kind != close) {
      fePendMessageText(3090, feKindSpelling(close).c_str());
      return 0;
    }
    feAdvanceToken();
    return code;
  };
  // An operator of one token has its token kind as its code.
  if (k >= 163 && k <= 198) {
    if (k == 211 || k == 212 || k == 213) {
      fePendMessageText(3154, feKindSpelling(k).c_str());
      return 0;
    }
    feAdvanceToken();
    return static_cast<uint8_t>(k);
  }
  switch (k) {
  case 200:
    feAdvanceToken();
    return closing(201, 201);
  // The codes of paired operators are set by hand: 204 followed by 205 gives 202, which is neither
  // token's kind.
  case 204:
    feAdvanceToken();
    return closing(205, 202);
  case 87:
  case 85:
    feAdvanceToken();
    // The pair 204 and 205 after the keyword selects another operator: 87 alone gives 203, with
    // the pair 215; 85 gives 204 or 216.
    if (feCurrentToken()->kind == 204) {
      feAdvanceToken();
      return closing(205, k == 87 ? 215 : 216);
    }
    return k == 87 ? 203 : 204;
  case 211:
  case 212:
  case 213:
    fePendMessageText(3154, feKindSpelling(k).c_str());
    return 0;
  default:
    break;
  }
  *operatorDecl = feParseTypeIdFull(operatorType, 0, false, true, true, true, 3006);
  FeParserContext &c = feParserContext();
  // In `X::operator T` the type is first sought from inside X. If that fails, it is read again in
  // the scope where the declaration stands, and the class scope is put back afterwards.
  if (!*operatorType && c.currentScope != savedScope) {
    FeScope *now = c.currentScope;
    c.currentScope = savedScope;
    feCurrentToken()->mark &= static_cast<uint8_t>(~0x07u);
    *operatorDecl = feParseTypeIdFull(operatorType, 0, false, true, true, true, 3006);
    c.currentScope = now;
  }
  return *operatorType ? 217 : 0;
}

// True means R holds an identifier or a built-in type, with the scope it belongs to. On false the
// cursor is back at the start. The current scope is restored either way, so callers have to take
// it from R.
bool feParseQualifiedName(FeQualifiedName &r, bool declaratorContext, bool qualified) {
  (void)declaratorContext;
  FeParserContext &c = feParserContext();
  r = FeQualifiedName{};
  if (qualified)
    r.flags |= FeQualifiedName::kQualified;
  FeScope *saved = c.currentScope;
  FeToken *start = feCurrentToken();
  if (start->kind == kFeIdentifier || start->kind == 6 || start->kind == 214) {
    if (FeTypeDecl *d = feParseNestedNameSpecifier(nullptr, qualified)) {
      r.lookupEntry = d;
      // Just a class qualifier changes the scope for the rest of the name; a qualifier of another
      // type is noted in `lookupEntry` alone.
      if (d->type && d->type->unqualified()->isClass()) {
        c.currentScope = d->type->unqualified()->asClass();
        r.flags |= FeQualifiedName::kQualified;
      }
    }
  }
  FeToken *t = feCurrentToken();
  // Read after the qualifier was parsed, so it covers both the caller's argument and a class found
  // here.
  const bool isQualified = r.flags & FeQualifiedName::kQualified;
  switch (t->kind) {
  case kFeIdentifier:
    r.ident = static_cast<FeIdentToken *>(t)->ident();
    takePosition(r, *t);
    feAdvanceToken();
    // An enumeration is no class and so sets no scope above; E::e is caught here and replaced by
    // its joined name.
    if (FeIdent *enumerator = scopedEnumerator(r.ident, isQualified))
      r.ident = enumerator;
    break;
  case 88: {
    takePosition(r, *t);
    r.operatorCode = feParseOperatorFunctionId(&r.operatorType, &r.operatorDecl, saved);
    // Code 0 leaves the identifier null, so the whole name counts as not found and the cursor goes
    // back.
    if (r.operatorCode)
      r.ident = feOperatorIdent(r.operatorCode);
    break;
  }
  case 174: {
    takePosition(r, *t);
    feAdvanceToken();
    FeToken *n = feCurrentToken();
    if (n->kind == kFeIdentifier) {
      FeIdent *id = static_cast<FeIdentToken *>(n)->ident();
      if (isQualified) {
        FeScope *cls = c.currentScope;
        // After a qualifier the class is known, so the name after `~` can be compared with it at
        // once.
        if (cls && cls->isClassScope() && cls->classType()->name == id) {
          r.ident = identLookup("__dt", -1, false);
          feAdvanceToken();
        } else {
          fePendMessageText(3090, "~");
        }
      } else {
        // Without a qualifier the class is still open: the plain name is kept with this flag, and
        // feParseDeclaratorName looks for the class.
        r.flags |= FeQualifiedName::kDestructor;
        r.ident = id;
        feAdvanceToken();
      }
    } else if (n->kind >= 54 && n->kind <= 65 && !isQualified) {
      // `~` before a built-in type gives a type and no identifier.
      r.type = feBuiltinTypeForToken(n->kind);
      feAdvanceToken();
    }
    break;
  }
  default:
    // The form T::~T with the same built-in type on both sides. The four tokens are matched before
    // any is consumed, and the loop then passes exactly these.
    if (t->kind >= 54 && t->kind <= 65 && !isQualified && t->next && t->next->kind == 214 &&
        t->next->next && t->next->next->kind == 174 && t->next->next->next &&
        t->next->next->next->kind == t->kind) {
      r.type = feBuiltinTypeForToken(t->kind);
      for (int i = 0; i < 4; ++i)
        feAdvanceToken();
    }
    break;
  }
  const bool found = r.ident || r.type;
  if (found)
    r.scope = c.currentScope;
  else
    feSetCurrentToken(start);
  c.currentScope = saved;
  return found;
}

void feParseDeclaratorName(FeNamePart **namePart) {
  FeParserContext &c = feParserContext();
  FeToken *start = feCurrentToken();
  // Taken now because the cursor moves away from the first token during the parse.
  const bool tokenBit = start->flags & FeToken::kPascal;
  FeQualifiedName r;
  feParseQualifiedName(r, true, false);
  if (r.ident && (r.flags & FeQualifiedName::kDestructor)) {
    FeScope *s = c.currentScope;
    // For an unqualified `~X` the nearest class named X is sought from the current scope outward.
    while (s && !(s->isClassScope() && s->classType()->name == r.ident))
      s = s->enclosing;
    if (s) {
      // A destructor of an outer class is treated as if it had been written with its qualifier.
      if (s != c.currentScope)
        r.flags |= FeQualifiedName::kQualified;
      r.ident = identLookup("__dt", -1, false);
      r.scope = s;
    } else {
      FeScope *cur = c.currentScope;
      if (cur && cur->isClassScope()) {
        FeClassType *cls = cur->classType();
        // Without a matching class the name is dropped. A message is left just inside a class, and
        // none if the class has flag 0x200.
        if (cls->classFlags & 0x200) {
        } else if (cls->classKey == 104) {
          fePendMessage(3183, 0);
        } else if (cls->name) {
          fePendMessageText(3090, cls->name->text);
        } else {
          fePendMessage(3090, 3005);
        }
      }
      r.ident = nullptr;
    }
  }
  // This also catches a built-in destructor such as T::~T, which has a type but no identifier: it
  // is no declarator name, so its tokens are given back.
  if (!r.ident) {
    feSetCurrentToken(start);
    feStoreCounted(*namePart, static_cast<FeNamePart *>(nullptr));
    return;
  }
  auto *n = new FeNamePart(r.position);
  n->ident = r.ident;
  n->operatorType = r.operatorType;
  feStoreCounted(n->scope, r.scope);
  n->operatorDecl = r.operatorDecl;
  n->operatorCode = r.operatorCode;
  n->tokenOrdinal = r.tokenOrdinal;
  // The entry found for the qualifier is not handed on; the part keeps just the scope.
  n->lookupEntry = nullptr;
  if (r.flags & FeQualifiedName::kQualified)
    n->flags |= kFePartQualified;
  if (r.flags & FeQualifiedName::kGenerated)
    n->flags |= kFePartGenerated;
  if (tokenBit)
    n->flags |= kFePartTokenBit;
  feStoreCounted(*namePart, n);
}

} // namespace orx::fe
