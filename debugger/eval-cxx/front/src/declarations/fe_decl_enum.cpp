// Enumerations: definitions with their enumerators' values and range, references to
// enumerations declared before, and the made-up names of unnamed things.
#include "fe/fe_decl_spec.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_keywords.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <memory>
#include <string>

namespace orx::fe {

// The enumeration owns the enumerator types that readEnumerators makes with new, so any
// declaration whose type points at one must not use it after the enumeration is gone.
FeEnumType::~FeEnumType() {
  for (FeEnumeratorType *e : enumerators)
    delete e;
}

FeIdent *feUniqueIdent() {
  // The counter lives for the process: names are never made twice.
  static uint64_t counter = 0;
  // The prefix is fetched on the first call and kept; the counter's digits follow it, 0 on the
  // first call and 1 on the next.
  static const char *prefix = feOperatorIdent(211)->text;
  char digits[24];
  char *cursor = digits;
  feFormatNumber(cursor, counter++);
  const std::string text = std::string(prefix) + digits;
  return identLookup(text.c_str(), static_cast<int32_t>(text.size()), true);
}

namespace {

void reportAt(int number, const FeSrcPos &p, const char *i1 = nullptr, const char *i2 = nullptr) {
  feReportAt(number, p, i1, i2);
}

// Flag 0x4000 rules a declaration out unless 0x40000 stands beside it: 0x4000 alone fails, 0x44000
// passes. The shared-type flag and 0x200000 rule it out in any case.
bool isEnumTypeDecl(const FeDecl *d) {
  const uint32_t f = d->flags;
  return !(f & kFeDeclSharedType) && (!(f & 0x4000) || (f & 0x40000)) && !(f & 0x200000) &&
         d->type && d->type->isEnum();
}

// Whether an integral type counts as unsigned for the range rules.
// Stands in front of an enumeration's body once it was read: a parse of the same tokens again
// takes the enumeration from it and goes on after the body.
class FeDeclToken final : public FeToken {
public:
  // Kind 5 is the test feParseEnumSpecifier makes before it casts a token to this class, so the
  // two must stay in step.
  FeDeclToken(FeTypeDecl *decl, FeToken *resume) : FeToken(5), decl(decl), resume(resume) {}
  // The copy shares both pointers, so a copied marker still resumes at the same token of the
  // original list.
  std::unique_ptr<FeToken> clone() const override {
    return std::make_unique<FeDeclToken>(decl, resume);
  }
  FeTypeDecl *decl;
  // The first token after the body. The marker holds a plain pointer, so that token has to outlive
  // it.
  FeToken *resume;
};

// Enumerations are asked for their own sign bits, which readEnumerators sets; other types answer
// by isUnsignedType.
bool unsignedForRange(FeType *t) {
  if (t->isEnum())
    return !static_cast<FeEnumType *>(t)->isSigned();
  return t->isUnsignedType();
}

bool isLongLong(FeType *t) {
  auto *b = dynamic_cast<FeBuiltinType *>(t);
  return b && b->isLongLong();
}

// Carried from one enumerator to the next. `next` is the value an enumerator without `=` takes,
// held in 64 bits so that 0x7FFFFFFF + 1 does not wrap. `big` means a value above 0x7FFFFFFF was
// met and `negative` one below zero; `reported` keeps the clash of the two from being found twice,
// and `overflowNext` says that `next` cannot be used.
struct Range {
  int64_t next = 0;
  bool big = false, negative = false, reported = false, overflowNext = false;
};

// The enumerators of a body, the current token just inside `{`.
void readEnumerators(FeEnumType *e, FeTypeDecl *typeDecl, uint8_t access) {
  FeParserContext &c = feParserContext();
  Range r;
  bool error = false;
  bool any = false;
  while (!error) {
    FeToken *t = feCurrentToken();
    if (t->kind != kFeIdentifier) {
      fePendMessage(3090, 3005);
      // `any` tells a list that stops after a separator from an empty one. The message is flushed
      // here just for the former at the ANSI level; otherwise it stays pending, and the code after
      // the loop flushes it unless token 203 follows.
      if (any && feDeclLanguageLevel() == kFeLevelAnsi)
        feFlushPendingMessage();
      error = true;
      break;
    }
    any = true;
    FeIdent *ident = static_cast<FeIdentToken *>(t)->ident();
    auto *et = new FeEnumeratorType(ident);
    et->enumDecl = typeDecl;
    // The type joins the enumeration before the name is checked, so a refused enumerator still
    // takes part in the range and the next one counts on from it.
    e->enumerators.push_back(et);
    auto decl = std::make_unique<FeVarDecl>(ident, c.currentScope);
    decl->access_ = access;
    decl->type = et;
    decl->position = feTokenPosition(*t);
    if ((t->mark & FeToken::kGenerated) || decl->position.line == 0)
      decl->flags |= kFeDeclImplicit;
    if (!c.currentScope)
      decl->storage = kFeStatic;
    bool refused = false;
    const FeSrcPos here = decl->position;
    // Three clashes refuse a name: the name of the class around it, an ordinary binding of kind 0
    // or 1 in this scope, and a tag binding whose declaration has one of the 0x1c000 flags. A
    // refused name is reported but not entered.
    if (c.currentScope && c.currentScope->isClassScope() &&
        c.currentScope->classType()->name == ident) {
      reportAt(3039, here, ident->text);
      refused = true;
    } else if (FeBinding *o = ident->findOrdinary(c.currentScope); o && o->kind <= 1) {
      reportAt(3023, here, ident->text);
      feReportWithDeclaredAt(3378, here, ident->text, o->decl);
      refused = true;
    } else if (FeBinding *g = ident->findTag(c.currentScope);
               g && g->kind <= 1 && g->decl && (g->decl->flags & 0x1c000)) {
      reportAt(3022, here, ident->text,
               feMessageText((g->decl->flags & kFeDeclSharedType) ? 3077 : 3006));
      feReportWithDeclaredAt(3377, here, ident->text, g->decl);
      refused = true;
    }
    FeVarDecl *d = decl.get();
    // This report does not refuse the name; it is entered all the same.
    if (!refused && c.currentScope && c.currentScope->isClassScope() &&
        feIsListedIdentScope(ident, c.currentScope))
      reportAt(3223, here, ident->text);
    // Ownership goes to feEnterDecl here, while `d` stays for the steps below. A refused
    // declaration remains with the unique_ptr and ends with this turn of the loop.
    if (!refused)
      feEnterDecl(decl.release(), c.currentScope, false, kFeBindDeclared);
    // Range messages point at the name, or at the expression once there is one.
    FeSrcPos valuePos = here;
    feAdvanceToken();
    if (feCurrentToken()->kind == 173) {
      // An explicit value starts the count anew, so an overflow left by the enumerator before no
      // longer matters.
      r.overflowNext = false;
      feAdvanceToken();
      valuePos = feTokenPosition(*feCurrentToken());
      FeExpr *value = nullptr;
      feStoreExpr(value, feParseExpression(2));
      if (!value) {
        feFlushPendingMessage();
        // The value is used only when the expression ends at token 177 or 203. At another token
        // the counted value stays, and the end of the loop body complains about that token.
        error = true;
      } else if (const int k = feCurrentToken()->kind; k == 177 || k == 203) {
        value->check(0x80, value);
        FeType *vt = value ? value->type : nullptr;
        if (!vt) {
          error = true;
        } else if ((value->flags & kFeExprConstant) && !(value->flags & kFeExprNotConstantExpr) &&
                   (vt->unqualified()->kindWord & kFeKindIntegralMask)) {
          FeType *ut = vt->unqualified();
          r.next = value->integerValue();
          // A long long has to fit in 32 bits: 0x100000000 has a bit set above them and is
          // reported, 0xFFFFFFFF passes and is noted as big further down.
          if (isLongLong(ut)) {
            r.overflowNext = (static_cast<uint64_t>(r.next) >> 32) != 0;
          } else if (r.next > 0x7FFFFFFF || (unsignedForRange(ut) && r.next < 0)) {
            r.big = true;
            // Big and negative values cannot share one enumeration. In `{a = -1, b = 0x80000000}`,
            // a sets `negative`, then b sets `big` and finds the clash: message 3417 is given and
            // b gets 0.
            if (r.negative && !r.reported)
              r.overflowNext = r.reported = true;
          } else if (r.next < 0) {
            r.negative = true;
            if (r.big && !r.reported)
              r.overflowNext = r.reported = true;
          }
        } else {
          // The enumerator is still recorded, with value 0; the error ends the loop further down,
          // after that is done.
          reportAt(3401, valuePos, ident->text);
          r.next = 0;
          error = true;
        }
      }
      feStoreExpr(value, nullptr);
    }
    d->flags |= 0x40082000;
    if (!refused)
      d->complete();
    // The flag comes either from the value just read or, without `=`, from the enumerator before.
    // In `{a = -1, b = 0x7FFFFFFF, c}` b leaves it set, so c is reported with 3123 and gets 0.
    if (r.overflowNext) {
      if (r.reported)
        reportAt(3417, valuePos, e->anonymous ? "unnamed enum" : e->name->text);
      else
        reportAt(3123, valuePos, ident->text);
      r.next = 0;
    } else if (!r.big && r.next < 0) {
      r.negative = true;
    }
    // Decided for the following enumerator, before the count goes on: the limit is 0xFFFFFFFF once
    // a big value was met and 0x7FFFFFFF once a negative one was.
    r.overflowNext = (r.big && r.next == 0xFFFFFFFF) || (r.negative && r.next == 0x7FFFFFFF);
    // The first enumerator sets both ends of the range, so what the fields held before does not
    // matter.
    if (e->enumerators.size() == 1) {
      e->smallest = e->largest = r.next;
    } else if (r.next < e->smallest) {
      e->smallest = r.next;
    } else if (r.next > e->largest) {
      e->largest = r.next;
    }
    // Counting can cross the signed limit without an explicit big value: in `{a = 0x7FFFFFFF, b}`
    // b is 0x80000000 and turns the enumeration unsigned.
    if (!r.negative && !r.big && r.next > 0x7FFFFFFF)
      r.big = true;
    et->value = r.next;
    r.next += 1;
    if (r.big)
      e->kindWord |= FeEnumType::kUnsigned;
    else if (r.negative)
      e->kindWord |= FeEnumType::kSigned;
    if (error)
      break;
    const int k = feCurrentToken()->kind;
    if (k == 177) {
      feAdvanceToken();
    } else if (k == 203) {
      break;
    } else {
      fePendMessageText(3263, feKindSpelling(177).c_str(), feKindSpelling(203).c_str());
      break;
    }
  }
  // With neither bit set, as for `{a, b}` with 0 and 1 or for an empty body, the enumeration
  // counts as unsigned.
  if (!(e->kindWord & (FeEnumType::kSigned | FeEnumType::kUnsigned)))
    e->kindWord |= FeEnumType::kUnsigned;
  if (e->enumerators.empty())
    e->smallest = e->largest = 0;
  e->letter = 'i';
  // Four bytes whatever the range, which is why the values above are held to 32 bits.
  e->size_ = 4;
  e->defined = true;
  // After an error the rest of the body is skipped up to token 203, 207 or the end of input. Just
  // 203 is consumed; the others are left to the caller.
  if (feCurrentToken()->kind != 203) {
    feFlushPendingMessage();
    for (int k = feCurrentToken()->kind; k != 203 && k != 207 && k != kFeEndOfInput;
         k = feCurrentToken()->kind)
      feAdvanceToken();
  }
  if (feCurrentToken()->kind == 203)
    feAdvanceToken();
}

} // namespace

// Takes one of three ways: a body is read into a new or completed enumeration, a marker left by an
// earlier read gives back its enumeration, and anything else is looked up as a reference. A false
// result after the keyword was passed puts the cursor back on it, with the reason left as a
// pending message.
bool feParseEnumSpecifier(FeDeclSpec **record, uint8_t access, uint16_t flags) {
  FeParserContext &c = feParserContext();
  FeToken *start = feCurrentToken();
  if (*record) {
    FeToken *mark = start;
    if (!feCheckTypeSpecifierConflict(*record, nullptr, feKindSpelling(70).c_str(), mark, true))
      return false;
  }
  feAdvanceToken();
  bool qualified = false;
  if (feCurrentToken()->kind == 214) {
    qualified = true;
    feAdvanceToken();
  }
  FeToken *nameToken = feCurrentToken();
  const FeSrcPos namePos = feTokenPosition(*nameToken);
  FeIdent *name = nullptr;
  if (nameToken->kind == kFeIdentifier) {
    name = static_cast<FeIdentToken *>(nameToken)->ident();
    feAdvanceToken();
  }
  // A marker stands in front of the token that opened the body, so after a first read it is met
  // here in place of 202.
  const bool reread = feCurrentToken()->kind == 5;
  const bool body = feCurrentToken()->kind == 202 && !qualified;
  // A parameter's specifiers may not define an enumeration, so this gives up before anything is
  // bound.
  if (body && (flags & kFeSpecFlagParameter)) {
    fePendMessageText(3143, name ? name->text : feKindSpelling(70).c_str());
    feSetCurrentToken(start);
    return false;
  }
  FeEnumType *e = nullptr;
  FeTypeDecl *typeDecl = nullptr;
  FeBinding *diagnose = nullptr;
  if (body) {
    // Only the current scope is searched for a definition, so it declares its own enumeration
    // rather than completing one of an outer scope. A binding of kind above 1 gives way and is
    // replaced.
    FeBinding *b = name ? name->findTag(c.currentScope) : nullptr;
    const bool replace = b && b->kind > 1;
    FeDecl *d = b && !replace ? b->decl : nullptr;
    if (d) {
      if (isEnumTypeDecl(d)) {
        auto *old = static_cast<FeEnumType *>(d->type);
        // An enumeration already defined is reported, and `e` stays null, as after the other
        // clashes below. The body is then read into a fresh enumeration, which keeps the parse
        // going.
        if (old->defined) {
          reportAt(3023, namePos, name->text);
          feReportWithDeclaredAt(3377, namePos, name->text, d);
        } else {
          // Named before but not yet defined: the same type object is filled in, so whatever
          // already points at it sees the definition.
          e = old;
          typeDecl = static_cast<FeTypeDecl *>(d);
          typeDecl->position = namePos;
        }
      } else if (d->type && d->type->isClass()) {
        reportAt(3022, namePos, name->text, feKindSpelling(d->type->asClass()->classKey).c_str());
        feReportWithDeclaredAt(3377, namePos, name->text, d);
      } else {
        reportAt(3022, namePos, name->text,
                 d->type ? d->type->declText(nullptr, c.currentScope) : "");
        feReportWithDeclaredAt(3377, namePos, name->text, d);
      }
    }
    if (!e) {
      if (name && c.currentScope && c.currentScope->isClassScope() &&
          feIsListedIdentScope(name, c.currentScope))
        reportAt(3223, namePos, name->text);
      FeScope *target = c.currentScope;
      // In compat mode a named enumeration is bound outside the classes around it. For E in B
      // inside A the walk goes from B to A to A's enclosing scope; one class with key 104 on the
      // way keeps E in the current scope.
      if (feDeclCompat() && name) {
        if (auto *local = dynamic_cast<FeLocalScope *>(target); local && (local->flags & 0x200))
          target = target->enclosing;
        while (target && target->isClassScope()) {
          if (target->classType()->classKey == 104) {
            target = c.currentScope;
            break;
          }
          target = target->enclosing;
        }
        if (target != c.currentScope && feInfoSwitch(kFeSwitchEnclosingScope))
          reportAt(3116, namePos, name->text);
      }
      bool anonymous = false;
      // From here on `name` is not null. `anonymous` makes messages say "unnamed enum" instead of
      // the made-up name.
      if (!name) {
        name = feUniqueIdent();
        name->flags |= 0x04;
        anonymous = true;
      }
      auto made = std::make_unique<FeEnumType>(name);
      // readEnumerators only ever adds sign bits and takes none set as undecided, so both must
      // start clear.
      made->kindWord &= ~(FeEnumType::kSigned | FeEnumType::kUnsigned);
      e = static_cast<FeEnumType *>(feKeepMadeType(std::move(made)));
      e->defined = false;
      if (target != c.currentScope) {
        // Bound outside its class, it keeps the encoding it has inside it.
        e->enclosing = c.currentScope;
        e->encodedName();
      }
      e->enclosing = target;
      e->anonymous = anonymous;
      typeDecl = new FeTypeDecl(name, target);
      typeDecl->access_ = access;
      typeDecl->type = e;
      typeDecl->position = namePos;
      if ((nameToken->mark & FeToken::kGenerated) || anonymous)
        typeDecl->flags |= kFeDeclImplicit;
      feAddDeclBinding(typeDecl, target, replace, kFeBindDeclared);
    }
    if (c.currentScope && c.currentScope->isClassScope() &&
        c.currentScope->classType()->name == name && !feDeclCompat())
      reportAt(3039, namePos, name->text);
    e->fileIndex = namePos.file;
    FeToken *open = feCurrentToken();
    feAdvanceToken(); // into the body
    readEnumerators(e, typeDecl, access);
    // Done after the body is read, since just then the token to resume at is known. A second parse
    // of these tokens meets the marker first and does not define the enumeration again.
    feInsertTokenBefore(open, new FeDeclToken(typeDecl, feCurrentToken()));
  } else if (feCurrentToken()->kind == 5) {
    // The body was read before: the enumeration is the one it defined.
    auto *t = static_cast<FeDeclToken *>(feCurrentToken());
    typeDecl = t->decl;
    e = static_cast<FeEnumType *>(typeDecl->type);
    feSetCurrentToken(t->resume);
  } else {
    FeScope *saved = c.currentScope;
    // A leading `::` starts the search with no current scope; `saved` is put back once the lookup
    // is done.
    if (qualified)
      c.currentScope = nullptr;
    bool q = qualified;
    if (name) {
      // The cursor returns to the first name, because feParseNestedNameSpecifier has to see the
      // whole qualifier. If it finds one, the name after it takes the place of the first, or null
      // if no identifier follows.
      feSetCurrentToken(nameToken);
      if (FeTypeDecl *qd = feParseNestedNameSpecifier(&diagnose, qualified)) {
        q = true;
        c.currentScope = qd->type->unqualified()->asClass();
        nameToken = feCurrentToken();
        name = nameToken->kind == kFeIdentifier ? static_cast<FeIdentToken *>(nameToken)->ident()
                                                : nullptr;
      }
      if (name)
        feAdvanceToken();
    }
    if (name) {
      feLookupTemplateContext(name, true);
      // A qualified name is sought in its own scope alone, except in compat mode; an unqualified
      // one is sought outward.
      FeBinding *b = q && !feDeclCompat() ? name->findTag(c.currentScope)
                                          : name->lookupTagOutward(c.currentScope);
      // An ambiguity met in the qualifier takes precedence over one of the name itself.
      if (b && (b->flags & kFeBindAmbiguous) && !diagnose)
        diagnose = b;
      FeDecl *d = b ? b->decl : nullptr;
      if (d && isEnumTypeDecl(d)) {
        e = static_cast<FeEnumType *>(d->type);
        typeDecl = static_cast<FeTypeDecl *>(d);
      } else if (d) {
        fePendMessageText(3022, name->text,
                          d->type && d->type->isClass()
                              ? feKindSpelling(d->type->asClass()->classKey).c_str()
                              : (d->type ? d->type->declText(nullptr, c.currentScope) : ""));
      } else if (feCurrentToken()->kind == 207) {
        FeStrBuf text;
        if (q)
          feScopePrefix(text, c.currentScope);
        text.append(name->text);
        // The cursor stands on the name while the message is made, then moves past it again.
        feSetCurrentToken(nameToken);
        fePendMessageText(3304, text.text());
        feAdvanceToken();
      } else {
        feSetCurrentToken(nameToken);
        fePendMessageText(3013, name->text);
        feAdvanceToken();
      }
    } else {
      fePendMessage(3090, 3005);
    }
    c.currentScope = saved;
    // A file index set earlier, by a definition or a first reference, is kept.
    if (e && e->fileIndex == 0)
      e->fileIndex = namePos.file;
  }
  if (!e) {
    feSetCurrentToken(start);
    return false;
  }
  FeDeclSpec *r = feEnsureDeclSpec(record);
  r->type = e;
  r->diagnoseEntry = diagnose;
  r->namingDecl = typeDecl;
  r->position = namePos;
  r->flags |= kFeSpecEnum;
  // A reread counts as a definition too, so both parses of the same tokens yield the same flags.
  if (body || reread)
    r->flags |= 0x2 | kFeSpecTypeDefined;
  else
    r->flags &= ~(0x2u | kFeSpecTypeDefined);
  return true;
}

} // namespace orx::fe
