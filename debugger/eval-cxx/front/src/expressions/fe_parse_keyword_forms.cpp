// The operands that begin with a keyword: `offsetof`, `dynamic_cast`, `static_cast`,
// `const_cast`, `reinterpret_cast`, `typeid`, `__isQVDClass`, `va_start`, `va_arg` and `throw`;
// and the brace initializer lists of declarations.
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_token.h"
#include "fe/fe_token_kinds.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {
namespace {

constexpr int kOpenParen = 200;
constexpr int kCloseParen = 201;
constexpr int kOpenBrace = 202;
constexpr int kCloseBrace = 203;
constexpr int kComma = 177;
constexpr int kLess = 175;
constexpr int kGreater = 176;
constexpr int kDot = 212;
constexpr int kSubscriptKind = 36;
constexpr int kDotKind = 44;

bool generated(const FeToken *t) { return t->mark & FeToken::kGenerated; }
FeScope *scope() { return feParserContext().currentScope; }

void pendExpected(int kind) { fePendMessageText(3090, tokenSpelling(kind, false).data()); }

// Expects KIND at the current token and steps past it; pends 3090 with its spelling otherwise.
bool expect(int kind) {
  if (feCurrentToken()->kind != kind) {
    pendExpected(kind);
    return false;
  }
  feAdvanceToken();
  return true;
}

// Destroys a node that was never stored.
void discard(FeExpr *node) {
  FeExpr *held = nullptr;
  feStoreExpr(held, node);
  feStoreExpr(held, nullptr);
}

// A type-id, or 3090 with the text of 3006 pending.
FeType *typeId() {
  FeType *type = feParseTypeId();
  if (!type)
    fePendMessage(3090, 3006);
  return type;
}

FeExpr *parseOffsetof() {
  FeToken *kw = feCurrentToken();
  const FeSrcPos at = feTokenPosition(*kw);
  feAdvanceToken();
  if (generated(kw)) {
    // The designator's base: a name the member accesses are read on.
    auto n = std::make_unique<FeNameExpr>(scope(), at);
    n->ident = identLookup("__offsetof", -1, true);
    n->spelling = n->ident->text;
    n->flags |= kFeNameQualified | kFeNameTokenBit | kFeExprGenerated;
    return n.release();
  }
  if (feCurrentToken()->kind != kOpenParen) {
    pendExpected(kOpenParen);
    feSetCurrentToken(kw);
    return nullptr;
  }
  feAdvanceToken();
  FeType *type = typeId();
  if (!type || !expect(kComma)) {
    feSetCurrentToken(kw);
    return nullptr;
  }
  FeToken *designator = feCurrentToken();
  const bool alreadyBased = designator->kind == 101 && generated(designator);
  if (designator->kind != kFeIdentifier && !alreadyBased) {
    fePendMessage(3090, 3005);
    feSetCurrentToken(kw);
    return nullptr;
  }
  FeTokenList &list = *feParserContext().tokens;
  FeToken *written = designator;
  if (!alreadyBased) {
    list.pushFront(kDot, ".", false);
    list.pushFront(101, "__offsetof", false);
  }
  auto n = std::make_unique<FeOffsetofExpr>(scope(), at);
  n->ofType = type;
  FeExpr *member = feParseExpression(2);
  if (!member) {
    feSetCurrentToken(kw);
    return nullptr;
  }
  feStoreExpr(n->operand, member);
  if (member->kindCode() != kDotKind && member->kindCode() != kSubscriptKind) {
    feSetCurrentToken(written);
    fePendMessage(3396, 0);
    feSetCurrentToken(kw);
    return nullptr;
  }
  if (!expect(kCloseParen)) {
    feSetCurrentToken(kw);
    return nullptr;
  }
  return n.release();
}

// `KEYWORD<T>(e)`, read into a node of the kind CAST.
template <class Cast> FeExpr *parseCastForm() {
  FeToken *kw = feCurrentToken();
  auto n = std::make_unique<Cast>(scope(), feTokenPosition(*kw));
  feAdvanceToken();
  FeType *type = nullptr;
  FeExpr *operand = nullptr;
  if (expect(kLess) && (type = typeId()) && expect(kGreater) && expect(kOpenParen) &&
      (operand = feParseExpression(0))) {
    feStoreExpr(n->operand, operand);
    if (expect(kCloseParen)) {
      n->target = type;
      return n.release();
    }
  }
  feSetCurrentToken(kw);
  return nullptr;
}

FeExpr *parseDynamicCast() { return parseCastForm<FeDynamicCastExpr>(); }

// `static_cast<T>(e)`, `const_cast<T>(e)` and `reinterpret_cast<T>(e)`: the explicit conversion
// `(T)(e)`, which converts as each of them may (a class pointer to its base's, a pointer to
// another, qualifiers away).
FeExpr *parseNamedCast() { return parseCastForm<FeCastExpr>(); }

// `( type-id )` or `( expression )` after the keyword.
bool parseTypeOrExpression(FeExpr *&expression, FeType *&type) {
  FeToken *kw = feCurrentToken();
  feAdvanceToken();
  expression = nullptr;
  type = nullptr;
  if (!expect(kOpenParen)) {
    feSetCurrentToken(kw);
    return false;
  }
  FeToken *mark = feCurrentToken();
  type = feParseTypeId();
  if (type && feCurrentToken()->kind != kCloseParen) {
    type = nullptr;
    feSetCurrentToken(mark);
  }
  if (!type && !(expression = feParseExpression(0))) {
    feSetCurrentToken(kw);
    return false;
  }
  if (!expect(kCloseParen)) {
    discard(expression);
    expression = nullptr;
    feSetCurrentToken(kw);
    return false;
  }
  return true;
}

template <class Node> FeExpr *parseTypeQuery() {
  const FeSrcPos at = feTokenPosition(*feCurrentToken());
  FeExpr *expression = nullptr;
  FeType *type = nullptr;
  if (!parseTypeOrExpression(expression, type))
    return nullptr;
  auto n = std::make_unique<Node>(scope(), at);
  n->typeOperand = type;
  feStoreExpr(n->operand, expression);
  return n.release();
}

template <class Node> FeExpr *parseVaForm() {
  FeToken *kw = feCurrentToken();
  auto n = std::make_unique<Node>(scope(), feTokenPosition(*kw));
  feAdvanceToken();
  FeExpr *operand = nullptr;
  if (expect(kOpenParen) && (operand = feParseExpression(1))) {
    feStoreExpr(n->operand, operand);
    if (expect(kCloseParen))
      return n.release();
  }
  feSetCurrentToken(kw);
  return nullptr;
}

FeExpr *parseThrow() {
  FeToken *kw = feCurrentToken();
  auto n = std::make_unique<FeThrowExpr>(scope(), feTokenPosition(*kw));
  if (generated(kw))
    n->flags |= kFeExprGenerated;
  feAdvanceToken();
  // `throw;` has no operand; the failed attempt only offered its message.
  feStoreExpr(n->operand, feParseExpression(1));
  return n.release();
}

} // namespace

FeExpr *feParseKeywordForm() {
  switch (feCurrentToken()->kind) {
  case 101:
    return parseOffsetof();
  case 102:
    return parseVaForm<FeVaStartExpr>();
  case 103:
    return parseVaForm<FeVaArgExpr>();
  case 47:
    return parseThrow();
  case 106:
    return parseDynamicCast();
  case 107:
  case 108:
  case 109:
    return parseNamedCast();
  case 110:
    return parseTypeQuery<FeTypeidExpr>();
  case 158:
    return parseTypeQuery<FeIsQvdClassExpr>();
  default:
    return nullptr;
  }
}

bool feIsKeywordFormStart(int kind) {
  return kind == 101 || kind == 102 || kind == 103 || kind == 47 || (kind >= 106 && kind <= 110) ||
         kind == 158;
}

FeLinkTree::~FeLinkTree() = default;

void feFreeLinkTree(FeLinkTree *&tree) {
  // Iterative along the next links, so that a long list does not nest the destructors.
  while (FeLinkTree *t = tree) {
    tree = t->next;
    t->next = nullptr;
    feFreeLinkTree(t->nested);
    std::unique_ptr<FeLinkTree> gone(t);
  }
}

bool feParseInitializerList(FeLinkTree *&holder) {
  FeToken *start = feCurrentToken();
  holder = nullptr;
  // Nested lists nest like parentheses: past the limit the list is unreadable.
  static int depth = 0;
  if (depth >= kFeMaxParseDepth) {
    fePendMessage(3090, 3002);
    return false;
  }
  struct Level {
    Level() { ++depth; }
    ~Level() { --depth; }
    Level(const Level &) = delete;
    Level &operator=(const Level &) = delete;
  } level;
  FeLinkTree **tail = &holder;
  bool failed = false;
  while (!failed) {
    FeToken *t = feCurrentToken();
    auto element = std::make_unique<FeLinkTree>();
    element->generated = generated(t);
    if (t->kind == kOpenBrace) {
      feAdvanceToken();
      if (!feParseInitializerList(element->nested) || !expect(kCloseBrace))
        failed = true;
    } else {
      // String literals are read by the expression parser, which joins adjacent ones.
      FeExpr *e = feParseExpression(1);
      if (!e) {
        failed = true;
      } else {
        element->expressions.append(e);
      }
    }
    *tail = element.release();
    tail = &(*tail)->next;
    if (failed || feCurrentToken()->kind != kComma)
      break;
    feAdvanceToken();
    if (feCurrentToken()->kind == kCloseBrace)
      break; // a trailing comma
  }
  if (failed)
    feFreeLinkTree(holder);
  if (!holder)
    feSetCurrentToken(start);
  return holder != nullptr;
}

} // namespace orx::fe
