// Template-ids: the argument list of `name < ... >` read, each argument encoded, and the
// instance class found at file level under the encoded name; the comparison of argument lists.
#include "fe/fe_decl_spec.h"

#include "fe/fe_arena.h"
#include "fe/fe_decl.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {

// Reads a template-id by encoding its arguments into a name and looking up the class already
// entered at file level under that name. feParseTemplateId first reads all arguments, as types or
// else as expressions, and encodes them in a second pass, so most failures can still go back to
// the name token. Marks on tokens carry state between repeated readings of the same source. The
// comparison functions match argument lists and may bind template parameters on the way, while
// feTemplateInstanceText turns an encoded name back into readable text.
void FeTemplateArg::clear() {
  next = nullptr;
  typeArgument = 0;
  typeParameter = nullptr;
  decl = nullptr;
  defaultType = nullptr;
  type = nullptr;
  namingDecl = nullptr;
  expr = nullptr;
  converted = nullptr;
  firstToken = nullptr;
  text = nullptr;
}

FeTemplateArg::~FeTemplateArg() {
  // Only the two expressions are given up here. The list behind next is not walked.
  feStoreExpr(converted, nullptr);
  feStoreExpr(expr, nullptr);
}

namespace {

// Token memo bits of template-ids.
constexpr uint8_t kNoTemplateId = 0x08;
// Set on the first token of a bad argument. When the same tokens are read again, the argument is
// bad at once and no second message appears.
constexpr uint8_t kBadArgumentReported = 0x20;
// Stands in for the closing '>' while an argument is parsed as an expression, so that the '>' is
// not taken as a comparison.
constexpr int kAltGreater = 219;

std::string decimal(uint64_t v) {
  // The largest 64-bit value has 20 digits, so 24 characters leave room for the end.
  char digits[24];
  char *cursor = digits;
  feFormatNumber(cursor, v);
  return digits;
}

bool unsignedForArgument(FeType *t) {
  // An enum is asked for its own signedness; other types answer through isUnsignedType.
  if (t->isEnum())
    return !static_cast<FeEnumType *>(t)->isSigned();
  return t->isUnsignedType();
}

// The declaration a name node stands for, looked up from its scope.
FeDecl *declOfName(FeExpr *n) {
  if (!n || n->kindCode() != 42)
    return nullptr;
  auto *name = static_cast<FeNameExpr *>(n);
  if (name->decl)
    return name->decl;
  // The declaration found is returned but not stored in the node, so the next call looks it up
  // again.
  FeBinding *b = name->ident ? name->ident->lookupOrdinaryOutward(name->scope) : nullptr;
  return b ? b->decl : nullptr;
}

// The operand of an address-of node.
FeExpr *operandOf(FeExpr *n) { return *n->operandHolder(); }

// Encodes an expression argument into OUT; false when it is bad.
bool encodeExpression(FeTemplateArg &a, std::string &out, bool &dependent) {
  FeExpr *n = a.expr;
  // An argument naming a parameter of the template being read makes the template-id dependent;
  // the parameter counts as an expression while it is checked.
  FeDecl *parameter = n->templateParameter();
  const bool valued = parameter && (parameter->flags & kFeDeclParamValue);
  if (parameter) {
    dependent = true;
    parameter->flags &= ~kFeDeclParamValue;
  }
  // Puts the flag back on every way out of the function, including the early returns for bad
  // arguments.
  struct Restore {
    FeDecl *p;
    bool on;
    ~Restore() {
      if (p && on)
        p->flags |= kFeDeclParamValue;
    }
  } restore{parameter, valued};
  if (n->kindCode() == 31) {
    // The address of an object or function: accepted when it has linkage.
    FeDecl *d = declOfName(operandOf(n));
    if (!d || (d->flags & 0x200000))
      return false;
    // Class members skip the storage test. Anything else must have no storage class or be extern,
    // so the address of a static is refused.
    const bool member = d->scope() && d->scope()->isClassScope();
    const uint8_t storage = d->storageClass();
    if (!member && !(storage == 0 || storage == kFeExtern))
      return false;
    const char *ext = d->externalName();
    // The length in front lets the reader find the end of the name: an external name `buf1`
    // becomes "A4buf1".
    out += "A" + decimal(std::strlen(ext)) + ext;
    a.type = d->type ? FeType::pointerTo(d->type, nullptr) : nullptr;
    return true;
  }
  // The check may replace the expression, so the node is read again from a.expr before it is used.
  n->check(0x80, a.expr);
  n = a.expr;
  if (!n || !n->type)
    return false;
  FeType *t = n->type->unqualified();
  a.type = t;
  if (parameter) {
    if (declOfName(n) == parameter)
      parameter->flags &= ~kFeDeclUnboundParam;
    else if (FeDecl *r = declOfName(n); r && (r->flags & kFeDeclUnboundParam))
      return false;
  }
  if (!(t->kindWord & kFeKindIntegralMask))
    return false;
  // A parameter that carries a value need not be constant; 1 stands in for its value below.
  if (!valued && (!(n->flags & kFeExprConstant) || (n->flags & kFeExprNotConstantExpr)))
    return false;
  // 5 becomes "SP5", -5 becomes "SN5" and -2147483648 becomes "SM". The "U" form is used only for
  // an unsigned type whose value reads as negative, so 5 encodes the same for signed and unsigned
  // types.
  const int64_t v = valued ? 1 : n->integerValue();
  if (unsignedForArgument(t) && v < 0)
    out += "U" + decimal(static_cast<uint64_t>(v));
  else if (v >= 0)
    out += "SP" + decimal(static_cast<uint64_t>(v));
  else if (v == -2147483648LL)
    out += "SM";
  else
    out += "SN" + decimal(static_cast<uint64_t>(-v));
  return true;
}

// Marks the name token M so that no template-id is tried there again.
FeBinding *giveUp(FeToken *m) {
  feSetCurrentToken(m);
  m->mark |= kNoTemplateId;
  return nullptr;
}

} // namespace

FeToken *feScanTemplateArgument(bool toEnd) {
  FeToken *start = feCurrentToken();
  int depth = 0, angles = 0;
  FeToken *stop = nullptr;
  bool atGreater = false;
  for (FeToken *t = start;; t = feCurrentToken()) {
    const int k = t->kind;
    if (k == kFeEndOfInput || k == 207)
      break;
    // Inside brackets neither angles nor separators count, so the '>' in `(a > b)` does not end
    // the argument.
    if (k == 200 || k == 204) {
      ++depth;
    } else if (k == 201 || k == 205) {
      if (depth == 0)
        break;
      --depth;
    } else if (depth == 0) {
      // Nested angles are paired off. In `B<2> >` the first '>' closes the inner list and the
      // second one, met with angles at 0, is the stop.
      if (k == 175) {
        ++angles;
      } else if (k == 176) {
        if (angles == 0) {
          stop = t;
          atGreater = true;
          break;
        }
        --angles;
      } else if (k == 177 && angles == 0 && !toEnd) {
        break;
      }
    }
    feAdvanceToken();
  }
  // The scan only looks ahead: the caller goes on from the token where it started.
  feSetCurrentToken(start);
  // The caller must turn this kind back once the expression is read, as feParseTemplateId does.
  if (atGreater && !toEnd)
    feRetag(*stop, kAltGreater, 0);
  return atGreater || toEnd ? stop : nullptr;
}

bool feTypeDependsOnParameter(FeType *type, const FeDecl *namingDecl) {
  for (int depth = 0; type && depth < kFeMaxParseDepth; ++depth) {
    // The name is tested before the type itself, since a typedef name can mark a parameter
    // whatever type lies behind it.
    if (namingDecl && (namingDecl->flags & kFeDeclImplicit) && (namingDecl->flags & 0x10000000))
      return true;
    if (type->isClass())
      return type->asClass()->classFlags & 0x40;
    if (type->isMemberPointer())
      return feTypeDependsOnParameter(static_cast<FeMemberPointerType *>(type)->cls, nullptr) ||
             feTypeDependsOnParameter(static_cast<FeMemberPointerType *>(type)->base, nullptr);
    if (type->isFunction()) {
      auto *f = static_cast<FeFunctionType *>(type);
      for (const FeParamEntry &p : f->params)
        if (feTypeDependsOnParameter(p.type, p.typedefName))
          return true;
      return feTypeDependsOnParameter(f->result, f->resultTypedef);
    }
    if (!(type->isPointer() || type->isReference() || type->isQualified() || type->isArray()))
      return false;
    // One step inward, taking the name of the base along. For `const T *` the walk goes from the
    // pointer to the const node and then meets T as the name of its base. The walk is capped, and
    // a type nested deeper counts as not dependent.
    auto *d = static_cast<FeDerivedType *>(type);
    namingDecl = d->baseTypedef;
    type = d->base;
  }
  return false;
}

FeBinding *feParseTemplateId(bool) {
  FeToken *m = feCurrentToken();
  if ((m->mark & kNoTemplateId) || m->kind != kFeIdentifier || !m->next || m->next->kind != 175)
    return nullptr;
  feTraceSideEffect(); // its arguments are expressions and its nesting is counted
  // Template-ids nest through their type arguments: past the limit the argument is unreadable.
  // Once the limit is met, every enclosing template-id gives up at once rather than reading its
  // arguments again as expressions.
  static int depth = 0;
  static bool exhausted = false;
  if (depth >= kFeMaxParseDepth) {
    exhausted = true;
    fePendMessage(3090, 3006);
    return nullptr;
  }
  // The count falls on every return below. Only leaving the outermost template-id clears
  // exhausted, so all levels in between still see it.
  struct Nesting {
    Nesting() { ++depth; }
    ~Nesting() {
      if (--depth == 0)
        exhausted = false;
    }
  } nesting;
  FeIdent *name = static_cast<FeIdentToken *>(m)->ident();
  feAdvanceToken();
  // A name that is itself a tag at file level is an ordinary class and cannot take an argument
  // list.
  if (name->findTag(nullptr)) {
    fePendMessageText(3205, name->text, feKindSpelling(104).c_str(), feKindSpelling(175).c_str());
    feAdvancePendingMark();
    return giveUp(m);
  }
  feAdvanceToken();
  std::vector<std::unique_ptr<FeTemplateArg>> args;
  for (;;) {
    auto a = std::make_unique<FeTemplateArg>();
    a->firstToken = feCurrentToken();
    FeDecl *naming = nullptr;
    // A type is tried first, so an argument that could be read both ways is a type.
    feParseTypeIdFull(&a->type, 0, false, false, true, true, 0, &naming);
    if (a->type) {
      a->namingDecl = naming;
      a->typeArgument = 1;
      if (a->type->isLocalType()) {
        feSetCurrentToken(a->firstToken);
        fePendMessageText(3168, a->type->declText(), feKindSpelling(104).c_str());
        return giveUp(m);
      }
    } else if (exhausted) {
      return giveUp(m);
    } else {
      FeToken *end = feScanTemplateArgument(false);
      feStoreExpr(a->expr, feParseExpression(1));
      // The kind goes back before any failure is handled, because giveUp makes the same tokens
      // current again for other readers.
      if (end && end->kind == kAltGreater)
        feRetag(*end, 176, 0);
      if (!a->expr) {
        fePendMessage(3090, 3006);
        return giveUp(m);
      }
    }
    args.push_back(std::move(a));
    const int k = feCurrentToken()->kind;
    if (k == 177) {
      feAdvanceToken();
      continue;
    }
    if (k == 176) {
      feAdvanceToken();
      break;
    }
    fePendMessageText(3090, feKindSpelling(176).c_str());
    return giveUp(m);
  }
  // The encoding pass moves the current token to each argument so that messages land there; this
  // position is restored afterwards.
  FeToken *after = feCurrentToken();
  // The length comes first, then the name, an "X", one code per argument and a closing "_".
  // `Buf<16, -1>` becomes "3BufXSP16SN1_".
  std::string encoded = decimal(name->length) + name->text + "X";
  bool dependent = false, anyBad = false;
  for (size_t i = 0; i < args.size(); ++i) {
    FeTemplateArg &a = *args[i];
    feSetCurrentToken(a.firstToken);
    bool bad = a.firstToken->mark & kBadArgumentReported;
    std::string code;
    if (!bad && a.typeArgument) {
      if (feTypeDependsOnParameter(a.type, a.namingDecl))
        dependent = true;
      code = std::string("T") + a.type->encodedName();
    } else if (!bad) {
      bad = !encodeExpression(a, code, dependent);
      if (bad && !(a.decl && (a.decl->flags & 0x08000000))) {
        const std::string number = decimal(i + 1);
        feReportAtToken(3178, number.c_str(), a.type ? a.type->declText() : "");
      }
    }
    if (bad) {
      // The code keeps the argument's place in the name: a bad first argument in `Buf<?, -1>`
      // gives "3BufXESN1_".
      code = "E";
      a.type = nullptr;
      a.firstToken->mark |= kBadArgumentReported;
      anyBad = true;
    }
    encoded += code;
  }
  feSetCurrentToken(after);
  encoded += "_";
  FeIdent *instance =
      dependent ? feUniqueIdent()
                : identLookup(encoded.c_str(), static_cast<int32_t>(encoded.size()), true);
  FeBinding *b = instance->findTag(nullptr);
  // Instances are only found here and not created, so an unknown one ends in the same retreat as a
  // syntax error.
  if (!b) {
    fePendMessageText(3090, feKindSpelling(176).c_str());
    return giveUp(m);
  }
  if (anyBad) {
    after->mark |= kBadArgumentReported;
    if (b->decl && b->decl->type && b->decl->type->isClass())
      b->decl->type->asClass()->classFlags |= 0x20;
  }
  return b;
}

void feBindTemplateParameter(FeDecl *d, const FeTemplateArg *a) {
  auto *p = dynamic_cast<FeTemplateParamDecl *>(d);
  if (!p)
    return;
  FeType *t = p->type ? p->type->unqualified() : nullptr;
  const bool integral = t && (t->kindWord & kFeKindIntegralMask);
  // A parameter that is not integral keeps the argument's expression, the converted one if there
  // is one. Otherwise it keeps a number, which is 1 for a type argument. The flag tells which of
  // the two holds, so each path resets the other side.
  if (a->type && a->expr && !integral) {
    feStoreExpr(p->bound, a->converted ? a->converted : a->expr);
    p->flags &= ~kFeDeclParamValue;
    return;
  }
  p->flags |= kFeDeclParamValue;
  p->value.value = a->type && a->expr ? static_cast<uintptr_t>(a->expr->integerValue()) : 1;
  feStoreExpr(p->bound, nullptr);
}

bool feTemplateArgsEqual(FeTemplateArg *a, FeTemplateArg *b) {
  // An argument without a type equals nothing, not even itself.
  if (!a->type || !b->type)
    return false;
  if (a->typeArgument || b->typeArgument)
    return a->typeArgument && b->typeArgument &&
           feConversionRank(a->type, b->type, false, static_cast<FeTypeDecl *>(a->namingDecl),
                            static_cast<FeTypeDecl *>(b->namingDecl)) == 18;
  if (!a->expr || !b->expr)
    return false;
  // A name of a parameter not bound yet stands for whatever it is compared with.
  auto unboundParameter = [](FeExpr *e) -> FeTemplateParamDecl * {
    FeDecl *d = e->kindCode() == 42 ? declOfName(e) : nullptr;
    return d && (d->flags & kFeDeclUnboundParam) ? dynamic_cast<FeTemplateParamDecl *>(d) : nullptr;
  };
  FeTemplateParamDecl *pa = unboundParameter(a->expr);
  FeTemplateParamDecl *pb = unboundParameter(b->expr);
  // Two unbound parameters match by position in their lists, whatever their names are.
  if (pa && pb)
    return pa->index == pb->index;
  // Comparing has an effect here: the unbound parameter takes the other argument's value and
  // counts as bound from then on, so a later use of it must match that value.
  if (pa || pb) {
    FeTemplateArg *param = pa ? a : b;
    FeTemplateArg *other = pa ? b : a;
    FeTemplateParamDecl *p = pa ? pa : pb;
    feBindTemplateParameter(p, other);
    param->text = other->text;
    p->flags &= ~kFeDeclUnboundParam;
    return true;
  }
  FeType *at = a->type->unqualified();
  if (at->kindWord & kFeKindIntegralMask) {
    if (!(b->type->unqualified()->kindWord & kFeKindIntegralMask))
      return false;
    // Only the low 32 bits count, so -1 and 4294967295 are equal.
    return static_cast<int32_t>(a->expr->integerValue()) ==
           static_cast<int32_t>(b->expr->integerValue());
  }
  // The address-of node is looked through, so `&f` and `f` lead to the same declaration.
  auto target = [](FeExpr *e) {
    if (e && e->kindCode() == 31)
      e = operandOf(e);
    return declOfName(e);
  };
  FeDecl *da = target(a->expr), *db = target(b->expr);
  return da && da == db;
}

bool feTemplateArgListsEqual(FeTemplateArg *first, FeTemplateArg *second) {
  // The pairs must be compared in order, because a parameter bound by one pair is in force for the
  // next. Lists of different length are not equal.
  for (; first && second; first = first->next, second = second->next)
    if (!feTemplateArgsEqual(first, second))
      return false;
  return !first && !second;
}

const char *feTemplateInstanceText(const char *name, FeScope *context) {
  const char *at = name;
  size_t n = 0;
  // Reading stops once n reaches 100000, so n stays below a million and cannot overflow.
  while (*at >= '0' && *at <= '9' && n < 100000)
    n = n * 10 + static_cast<size_t>(*at++ - '0');
  // The length test comes before at[n] is read, which keeps the index inside the string. Null
  // tells the caller that the name is not in encoded form.
  if (at == name || n == 0 || std::strlen(at) <= n || at[n] != 'X')
    return nullptr;
  std::string text(at, n);
  at += n + 1;
  text += '<';
  bool first = true;
  const char *end = at + std::strlen(at);
  // Undoes the encoding: "3BufXSP16SN1_" gives `Buf<16, -1>`. Each branch must leave `at` on the
  // next argument's code letter or on the closing "_".
  while (at < end && *at != '_') {
    if (!first)
      text += ", ";
    first = false;
    const char c = *at++;
    auto digits = [&]() {
      std::string d;
      while (at < end && *at >= '0' && *at <= '9')
        d += *at++;
      return d;
    };
    if (c == 'T') {
      FeType *t = feDecodeType(at, context);
      if (!t)
        return nullptr;
      text += t->declText(nullptr, context);
    } else if (c == 'S' && at < end && *at == 'P') {
      ++at;
      text += digits();
    } else if (c == 'S' && at < end && *at == 'N') {
      ++at;
      text += "-" + digits();
    } else if (c == 'S' && at < end && *at == 'M') {
      ++at;
      text += "-2147483648";
    } else if (c == 'U') {
      text += digits() + "U";
    } else if (c == 'A') {
      const std::string len = digits();
      const size_t k = len.empty() ? 0 : std::stoul(len);
      // The stated length is checked against what is left, so a cut-off name gives null instead of
      // a read past the end.
      if (len.empty() || k > static_cast<size_t>(end - at))
        return nullptr;
      text += "&" + std::string(at, k);
      at += k;
    } else if (c == 'E') {
      text += "?";
    } else {
      return nullptr;
    }
  }
  // The end was reached without the closing "_", so the name is incomplete.
  if (at >= end)
    return nullptr;
  // The space keeps a nested list from ending in ">>": the result is `A<B<1> >`.
  if (text.back() == '>')
    text += ' ';
  text += '>';
  // The arena copy outlives the local string, and the extra byte takes its terminating zero along.
  auto *out = static_cast<char *>(feNameArena().alloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

} // namespace orx::fe
