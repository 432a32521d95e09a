// Casts, `sizeof(T)` and functional casts over the type-ids of built-in types.
#include "fe/fe_parse.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

// The kinds 69 and 80 are `const` and `volatile`: they may begin a type-id, but
// feParseFunctionalCast turns them away.
bool isTypeKeyword(int k) { return (k >= 54 && k <= 65 && k != 62) || k == 69 || k == 80; }

// The class or enumeration type NAME names from the current scope outward; with ELABORATED
// (after `struct`, `class`, `union` or `enum`) an ordinary name does not hide it.
FeType *namedType(const FeToken &name, bool elaborated) {
  if (name.kind != kFeIdentifier)
    return nullptr;
  // The kind test above is what makes this cast valid.
  FeIdent *ident = static_cast<const FeIdentToken &>(name).ident();
  FeScope *scope = feParserContext().currentScope;
  if (!elaborated && ident->lookupOrdinaryOutward(scope))
    return nullptr; // a variable or function of that name
  FeBinding *b = ident->lookupTagOutward(scope);
  FeType *t = b && b->decl ? b->decl->type : nullptr;
  return t && (t->isClass() || t->isEnum()) ? t : nullptr;
}

// Built-in type specifiers and cv-qualifiers, or a class or enumeration name; null when none.
FeType *parseSpecifiers() {
  // Specifiers are collected by class first and combined after the loop, so their order does not
  // matter: `long unsigned` gives the same type as `unsigned long`. The second `long` turns the
  // size kind from 58 into 59.
  int typeKind = 0, sizeKind = 0, signKind = 0, longs = 0;
  bool isConst = false, isVolatile = false, any = false;
  FeType *named = nullptr;
  for (;;) {
    const int k = feCurrentToken()->kind;
    // A name is tried only while no type specifier has been read. Qualifiers do not count, so
    // `const Foo` still finds Foo, while in `unsigned Foo` the name ends the specifiers.
    if (!named && !typeKind && !sizeKind && !signKind) {
      const bool elaborated = k == 68 || k == 70 || k == 76 || k == 78;
      // Looks past `struct` and the like without moving, so an unknown name leaves both tokens
      // unread.
      FeToken *nameToken = elaborated ? feCurrentToken()->next : feCurrentToken();
      if (nameToken && (named = namedType(*nameToken, elaborated))) {
        if (elaborated)
          feAdvanceToken();
        feAdvanceToken();
        any = true;
        continue;
      }
    }
    if (!isTypeKeyword(k))
      break;
    any = true;
    if (k == 69)
      isConst = true;
    else if (k == 80)
      isVolatile = true;
    else if (k == 58)
      sizeKind = ++longs == 2 ? 59 : 58;
    else if (k == 59 || k == 60)
      sizeKind = k;
    else if (k == 63 || k == 64)
      signKind = k;
    else
      typeKind = k;
    feAdvanceToken();
  }
  // Qualifiers alone, as in a bare `const`, make no type.
  if (!any || (!named && !typeKind && !sizeKind && !signKind))
    return nullptr;
  if (named && (typeKind || sizeKind || signKind))
    return nullptr; // a class name with built-in specifiers is no type
  FeType *t = named ? named : feBuiltinTypeForSpecifiers(typeKind, sizeKind, signKind);
  if (isConst || isVolatile)
    t = FeType::qualifiedVariant(isConst, isVolatile, t);
  return t;
}

} // namespace

namespace {

// Declared ahead because the two functions call each other: a parameter list holds abstract
// declarators, and an abstract declarator ends in suffixes.
FeType *parseAbstract(FeType *base, int depth, bool newTypeId = false);

// `[N]` with a literal bound or `[]`, and `(parameters)` with cv-qualifiers, applied right to
// left (int[2][3] is an array of 2 arrays of 3).
bool parseSuffixes(FeType *&type, int depth, bool newTypeId) {
  struct Suffix {
    bool array;
    // The value -1 stands for `[]`; a function suffix carries it too but it is not read there.
    int32_t bound;
    std::vector<FeType *> params;
    bool varargs;
    uint8_t qualifiers;
  };
  std::vector<Suffix> suffixes;
  for (;;) {
    const int k = feCurrentToken()->kind;
    if (k == 204) {
      feAdvanceToken();
      int32_t bound = -1;
      const int lk = feCurrentToken()->kind;
      if (lk == kFeInt || lk == kFeUnsignedInt || lk == kFeLong || lk == kFeUnsignedLong) {
        const int64_t v = feCurrentToken()->intValue();
        if (v < 0 || v > INT32_MAX)
          return false;
        bound = static_cast<int32_t>(v);
        feAdvanceToken();
      }
      // Only a single literal is taken as a bound, so `[n]` and `[2 + 1]` fail here.
      if (feCurrentToken()->kind != 205)
        return false;
      feAdvanceToken();
      suffixes.push_back({true, bound, {}, false, 0});
    } else if (k == 200 && !newTypeId) {
      // In a new type-id this parenthesis is left unread, since in `new int(5)` it opens the
      // initializer that feParseNew reads.
      feAdvanceToken();
      Suffix f{false, -1, {}, false, 0};
      // Needs the closing parenthesis right behind `void`; `(void *)` is read as an ordinary
      // parameter below.
      if (feCurrentToken()->kind == 65 && feCurrentToken()->next &&
          feCurrentToken()->next->kind == 201) {
        feAdvanceToken(); // (void)
      } else {
        while (feCurrentToken()->kind != 201) {
          if (feCurrentToken()->kind == 215) {
            f.varargs = true;
            feAdvanceToken();
            break;
          }
          FeType *p = parseSpecifiers();
          // The greater depth lets the limit in parseAbstract bound nested parameter lists.
          if (!p || !(p = parseAbstract(p, depth + 1)))
            return false;
          f.params.push_back(p);
          if (feCurrentToken()->kind != 177)
            break;
          feAdvanceToken();
        }
      }
      if (feCurrentToken()->kind != 201)
        return false;
      feAdvanceToken();
      for (int q = feCurrentToken()->kind; q == 69 || q == 80; q = feCurrentToken()->kind) {
        f.qualifiers |= q == 69 ? kFeQualConst : kFeQualVolatile;
        feAdvanceToken();
      }
      suffixes.push_back(std::move(f));
    } else {
      break;
    }
  }
  for (auto it = suffixes.rbegin(); it != suffixes.rend(); ++it) {
    if (it->array) {
      // Here type is what the suffixes to the right have built. `int[3](char)` fails at this test,
      // as an array of functions, and `int(char)[3]` at the one below, as a function returning an
      // array.
      if (type->isFunction() || type->isReference())
        return false;
      FeArrayType *a = FeType::arrayOf(type);
      a->bound = it->bound;
      type = a;
    } else {
      if (type->isFunction() || type->isArray())
        return false;
      FeFunctionType *f = feNewFunctionType(type);
      for (FeType *p : it->params)
        f->params.push_back(FeParamEntry{p, nullptr, nullptr});
      f->varargs = it->varargs;
      f->qualifiers = it->qualifiers;
      type = f;
    }
  }
  return true;
}

// The abstract declarator after the specifiers: `*` and `&` with their qualifiers, then a
// parenthesised inner declarator or the suffixes. Null when it cannot be read.
FeType *parseAbstract(FeType *base, int depth, bool newTypeId) {
  // Bounds the recursion, so deeply nested input gives null instead of exhausting the stack.
  if (depth > kFeMaxParseDepth)
    return nullptr;
  for (;;) {
    const int k = feCurrentToken()->kind;
    if (k == 163) {
      base = FeType::pointerTo(base, nullptr);
    } else if (k == 170) {
      if (base->isReference())
        return nullptr;
      base = FeType::referenceTo(base);
    } else if ((k == 69 || k == 80) && base->isPointer()) {
      // A qualifier applies to the pointer just built, so `int *const *` is a pointer to a const
      // pointer. Those before the first `*` were already taken by parseSpecifiers.
      base = FeType::qualifiedVariant(k == 69, k == 80, base);
    } else {
      break;
    }
    feAdvanceToken();
  }
  // A parenthesis opens an inner declarator only before `*`, `&` or another `(`; otherwise it
  // begins a parameter list. So `int (*)(char)` takes this branch and `int (char)` goes to the
  // suffixes.
  FeToken *open = feCurrentToken();
  const int after = open->next ? open->next->kind : 0;
  if (!newTypeId && open->kind == 200 && (after == 163 || after == 170 || after == 200)) {
    // (inner): the suffixes behind it apply first, the inner declarator to their result.
    int level = 0;
    FeToken *t = open;
    for (; t && t->kind != kFeEndOfInput; t = t->next) {
      if (t->kind == 200)
        ++level;
      else if (t->kind == 201 && --level == 0)
        break;
    }
    if (!t || t->kind != 201)
      return nullptr;
    // For `int (*)[3]` this jumps behind the `)`, builds int[3] from the suffix, then returns to
    // read the `*`, giving a pointer to an array of 3 ints.
    feSetCurrentToken(t);
    feAdvanceToken();
    if (!parseSuffixes(base, depth, false))
      return nullptr;
    FeToken *resume = feCurrentToken();
    feSetCurrentToken(open);
    feAdvanceToken();
    FeType *inner = parseAbstract(base, depth + 1);
    // The inner declarator must stop exactly on the matching parenthesis; anything left over
    // before it makes the type unreadable.
    if (!inner || feCurrentToken() != t)
      return nullptr;
    // The suffixes were consumed before the inner part, so parsing continues behind them.
    feSetCurrentToken(resume);
    return inner;
  }
  return parseSuffixes(base, depth, newTypeId) ? base : nullptr;
}

} // namespace

// The helpers leave the current token wherever they failed; this function puts it back. On success
// it is the first token after the type.
FeType *feParseTypeId(bool newTypeId) {
  FeToken *start = feCurrentToken();
  FeType *t = parseSpecifiers();
  if (t)
    t = parseAbstract(t, 0, newTypeId);
  if (!t)
    feSetCurrentToken(start);
  return t;
}

// Starts on the `(` and goes back to it on each failure, so the same tokens can still be read as a
// parenthesised expression.
FeExpr *feParseCast() {
  FeToken *open = feCurrentToken();
  feAdvanceToken();
  FeType *type = feParseTypeId();
  if (!type || feCurrentToken()->kind != 201) {
    feSetCurrentToken(open);
    return nullptr;
  }
  feAdvanceToken();
  FeExpr *operand = feParseExpression(3);
  if (!operand) {
    feSetCurrentToken(open);
    return nullptr;
  }
  auto n = std::make_unique<FeCastExpr>(feParserContext().currentScope, feTokenPosition(*open));
  n->target = type;
  feStoreExpr(n->operand, operand);
  return n.release();
}

// Null with the keyword current again means that no parenthesised type follows, as in `sizeof x`,
// and the operand can be tried as an expression.
FeExpr *feParseSizeofType() {
  FeToken *kw = feCurrentToken();
  feAdvanceToken();
  if (feCurrentToken()->kind != 200) {
    feSetCurrentToken(kw);
    return nullptr;
  }
  feAdvanceToken();
  FeType *type = feParseTypeId();
  if (!type || feCurrentToken()->kind != 201) {
    feSetCurrentToken(kw);
    return nullptr;
  }
  feAdvanceToken();
  auto n = std::make_unique<FeSizeofTypeExpr>(feParserContext().currentScope, feTokenPosition(*kw));
  n->operandType = type;
  return n.release();
}

FeExpr *feParseFunctionalCast() {
  FeToken *start = feCurrentToken();
  const int k = start->kind;
  // Only a single type keyword directly before `(` qualifies: `int(3)` is read, `unsigned int(3)`
  // is not.
  if (!isTypeKeyword(k) || k == 69 || k == 80)
    return nullptr;
  feAdvanceToken();
  if (feCurrentToken()->kind != 200) {
    feSetCurrentToken(start);
    return nullptr;
  }
  auto n = std::make_unique<FeFunctionalCastExpr>(feParserContext().currentScope,
                                                  feTokenPosition(*start));
  n->target = feBuiltinTypeForToken(k);
  // The unique_ptr still owns the node here, so a failed argument list frees it together with the
  // arguments read.
  if (!feParseArgumentList(n->args, 201)) {
    feSetCurrentToken(start);
    return nullptr;
  }
  return n.release();
}

// A parenthesis after `new` may hold placement arguments or the type itself. Placement is tried
// first and given up if no type follows it. Each failure returns null with the keyword current
// again.
FeExpr *feParseNew(bool global) {
  FeToken *kw = feCurrentToken();
  feAdvanceToken();
  FeToken *typeStart = feCurrentToken();
  auto n = std::make_unique<FeNewExpr>(feParserContext().currentScope, feTokenPosition(*kw));
  bool placed = false;
  if (feCurrentToken()->kind == 200) {
    if (feParseArgumentList(n->placement, 201)) {
      // Empty parentheses are an error at once and are not tried as a type.
      if (!n->placement.first) {
        fePendMessage(3673, 0);
        feSetCurrentToken(kw);
        return nullptr;
      }
      placed = true;
    } else {
      feSetCurrentToken(typeStart);
    }
  }
  FeType *type = nullptr;
  // The second attempt happens only after a placement was read. If `(Foo)` was taken as arguments
  // in `new (Foo)`, no type follows, so the placement is cleared and `(Foo)` is read again as the
  // type.
  for (int attempt = 0; attempt < 2 && !type; ++attempt) {
    if (feCurrentToken()->kind == 200) {
      FeToken *open = feCurrentToken();
      feAdvanceToken();
      type = feParseTypeId();
      if (type && feCurrentToken()->kind == 201) {
        feAdvanceToken();
      } else {
        if (type)
          fePendMessageText(3090, tokenSpelling(201, false).data());
        type = nullptr;
        feSetCurrentToken(open);
      }
    } else {
      // Passing true stops the type before any `(`, leaving it for the initializer.
      type = feParseTypeId(true);
    }
    if (!type && placed && attempt == 0) {
      // The parenthesis held the type, not a placement.
      n->placement.clear();
      feSetCurrentToken(typeStart);
      placed = false;
      continue;
    }
    break;
  }
  if (!type) {
    fePendMessage(3090, 3006);
    feSetCurrentToken(kw);
    return nullptr;
  }
  n->allocated = type;
  if (global)
    n->flags |= kFeGlobalForm;
  if (feCurrentToken()->kind == 200) {
    // Set before the list is read, so `new T()` with no arguments remains distinct from `new T`.
    n->hasInitializer = true;
    if (!feParseArgumentList(n->initializers, 201)) {
      feSetCurrentToken(kw);
      return nullptr;
    }
  }
  return n.release();
}

// Reads only the keyword and the optional brackets. The node comes back without its operand, whose
// first token is then current.
FeExpr *feParseDelete(bool global) {
  FeToken *kw = feCurrentToken();
  feAdvanceToken();
  bool array = false;
  if (feCurrentToken()->kind == 204) {
    FeToken *open = feCurrentToken();
    feAdvanceToken();
    if (feCurrentToken()->kind != 205) {
      // The old array-size form: the count is read and dropped.
      FeExpr *count = nullptr;
      feStoreExpr(count, feParseExpression(1));
      feStoreExpr(count, nullptr);
    }
    if (feCurrentToken()->kind == 205) {
      feAdvanceToken();
      array = true;
    } else {
      // Without the closing bracket the token goes back to the `[`, array stays false, and a node
      // is still returned.
      fePendMessageText(3090, tokenSpelling(205, false).data());
      feSetCurrentToken(open);
    }
  }
  auto n = std::make_unique<FeDeleteExpr>(feParserContext().currentScope, feTokenPosition(*kw));
  if (array)
    n->flags |= kFeDeleteArray;
  if (global)
    n->flags |= kFeGlobalForm;
  // The current token is the first one after the keyword and brackets, so the node takes its
  // generated mark from there.
  if (feCurrentToken()->mark & FeToken::kGenerated)
    n->flags |= kFeExprGenerated;
  return n.release();
}

} // namespace orx::fe
