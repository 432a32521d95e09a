// The operator-precedence expression parser: an operator stack and an operand stack.
#include "fe/fe_parse.h"

#include "fe/fe_decl.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Turns the tokens at the shared cursor into one expression tree. feParseExpression alternates
// between awaiting an operand and awaiting an operator, keeps both on its own pair of stacks, and
// lets reduce fold waiting operators into their operands as looser ones arrive. Postfix forms act
// on the top operand at once, while brackets, arguments and conditional arms recurse with fresh
// stacks. The cursor, the current scope and the conditional switch live in the single parser
// context. Two file-level counters run alongside: gDepth limits nesting, and gInnerHeight carries
// tree heights from an inner parse to its caller.
struct OperatorEntry {
  uint8_t op;
  int32_t precedence;
  FeExpr *node;
  int32_t height = 0; // a conditional's: the height of its middle and last operands
};

// Nodes on the stacks are not counted; what a failed parse leaves on them is destroyed.
struct Stacks {
  std::vector<OperatorEntry> operators;
  std::vector<FeExpr *> operands;
  // Runs parallel to operands: entry i is the height of operand i, so both must be pushed, popped
  // and cleared together.
  std::vector<int> heights; // of the operands' trees
  Stacks() {
    operators.reserve(20);
    operands.reserve(20);
  }
  ~Stacks() {
    for (OperatorEntry &e : operators)
      destroy(e.node);
    for (FeExpr *n : operands)
      destroy(n);
  }
  static void destroy(FeExpr *n) {
    // A node with a count above zero has another holder and is left alone. One with no holder gets
    // a reference and loses it again, which is what frees it.
    if (n && n->refCount == 0) {
      feRetain(n);
      feRelease(n);
    }
  }
  // Gives null on an empty stack and then leaves *height untouched, so callers start their height
  // variable at 0.
  FeExpr *popOperand(int *height = nullptr) {
    if (operands.empty())
      return nullptr;
    FeExpr *n = operands.back();
    operands.pop_back();
    if (height)
      *height = heights.back();
    heights.pop_back();
    return n;
  }
  // False, with 3090 pending, when the operand's tree is nested too deep for the passes that
  // walk it (it is kept, to be destroyed with the stacks).
  bool pushOperand(FeExpr *n, int height) {
    // Pushed before the height test, so that a refused node is still on the stack when the
    // destructor runs.
    operands.push_back(n);
    heights.push_back(height);
    if (height <= kFeMaxTreeHeight)
      return true;
    fePendMessage(3090, 3002);
    return false;
  }
};

// Open feParseExpression calls plus the prefix operators they have read. Each call takes back its
// own share at its one exit after the loop.
int gDepth = 0;
// The greatest height of the trees the inner parses returned since it was last cleared.
int gInnerHeight = 0;

struct BinaryOp {
  uint8_t kind;
  // An operator is accepted when the caller's minimum is at most limit; reduceTo is the level
  // waiting operators are folded down to first, and pushed is the precedence it then waits with.
  // Equal values group to the left: a second 167 folds the first, as 120 >= 120. Kind 173 folds
  // down to 30 but waits at 20, so in `a = b = c` the first one stays and takes `b = c` as its
  // right side.
  int limit, pushed, reduceTo;
};

const BinaryOp *binaryOp(int kind) {
  static const BinaryOp kOps[] = {
      {213, 140, 140, 140}, {181, 140, 140, 140}, {163, 130, 130, 130}, {164, 130, 130, 130},
      {165, 130, 130, 130}, {166, 120, 120, 120}, {167, 120, 120, 120}, {168, 110, 110, 110},
      {169, 110, 110, 110}, {175, 100, 100, 100}, {176, 100, 100, 100}, {182, 100, 100, 100},
      {183, 100, 100, 100}, {184, 90, 90, 90},    {185, 90, 90, 90},    {170, 80, 80, 80},
      {171, 70, 70, 70},    {172, 60, 60, 60},    {186, 50, 50, 50},    {187, 40, 40, 40},
      {173, 20, 20, 30},    {189, 20, 20, 30},    {190, 20, 20, 30},    {191, 20, 20, 30},
      {192, 20, 20, 30},    {193, 20, 20, 30},    {194, 20, 20, 30},    {195, 20, 20, 30},
      {196, 20, 20, 30},    {197, 20, 20, 30},    {198, 20, 20, 30},    {177, 10, 20, 20},
  };
  for (const BinaryOp &op : kOps)
    if (op.kind == kind)
      return &op;
  // Null sends the caller on to the conditional, colon and postfix cases, which have no row here.
  return nullptr;
}

// The node comes back with no owner; the caller puts it on the operator stack, whose destructor
// covers it if the parse fails.
FeExpr *makeBinary(int kind, FeScope *s, const FeSrcPos &p) {
  switch (kind) {
  case 213:
    return std::make_unique<FeDotMemberPtrExpr>(s, p).release();
  case 181:
    return std::make_unique<FeArrowMemberPtrExpr>(s, p).release();
  case 163:
    return std::make_unique<FeMultiplyExpr>(s, p).release();
  case 164:
    return std::make_unique<FeDivideExpr>(s, p).release();
  case 165:
    return std::make_unique<FeRemainderExpr>(s, p).release();
  case 166:
    return std::make_unique<FeAddExpr>(s, p).release();
  case 167:
    return std::make_unique<FeSubtractExpr>(s, p).release();
  case 168:
    return std::make_unique<FeShiftLeftExpr>(s, p).release();
  case 169:
    return std::make_unique<FeShiftRightExpr>(s, p).release();
  case 175:
    return std::make_unique<FeLessExpr>(s, p).release();
  case 176:
    return std::make_unique<FeGreaterExpr>(s, p).release();
  case 182:
    return std::make_unique<FeLessEqualExpr>(s, p).release();
  case 183:
    return std::make_unique<FeGreaterEqualExpr>(s, p).release();
  case 184:
    return std::make_unique<FeEqualExpr>(s, p).release();
  case 185:
    return std::make_unique<FeNotEqualExpr>(s, p).release();
  case 170:
    return std::make_unique<FeBitAndExpr>(s, p).release();
  case 171:
    return std::make_unique<FeBitXorExpr>(s, p).release();
  case 172:
    return std::make_unique<FeBitOrExpr>(s, p).release();
  case 186:
    return std::make_unique<FeLogicalAndExpr>(s, p).release();
  case 187:
    return std::make_unique<FeLogicalOrExpr>(s, p).release();
  case 173:
    return std::make_unique<FeAssignExpr>(s, p).release();
  case 189:
    return std::make_unique<FeMultiplyAssignExpr>(s, p).release();
  case 190:
    return std::make_unique<FeDivideAssignExpr>(s, p).release();
  case 191:
    return std::make_unique<FeRemainderAssignExpr>(s, p).release();
  case 192:
    return std::make_unique<FeAddAssignExpr>(s, p).release();
  case 193:
    return std::make_unique<FeSubtractAssignExpr>(s, p).release();
  case 194:
    return std::make_unique<FeShiftLeftAssignExpr>(s, p).release();
  case 195:
    return std::make_unique<FeShiftRightAssignExpr>(s, p).release();
  case 196:
    return std::make_unique<FeBitAndAssignExpr>(s, p).release();
  case 197:
    return std::make_unique<FeBitXorAssignExpr>(s, p).release();
  case 198:
    return std::make_unique<FeBitOrAssignExpr>(s, p).release();
  case 177:
    return std::make_unique<FeCommaExpr>(s, p).release();
  // Has no row in binaryOp's table: feParseExpression pushes it itself at 180, above the prefix
  // and binary operators, so `a * b : c` groups as `a * (b : c)`.
  case 209:
    return std::make_unique<FeColonExpr>(s, p).release();
  default:
    return nullptr;
  }
}

// Prefix operators: the node and its pushed precedence (0: not a prefix operator).
FeExpr *makePrefix(int kind, FeScope *s, const FeSrcPos &p, int &precedence) {
  // Above the highest binary precedence, 140, so a prefix operator is folded before a following
  // binary one is pushed. The value also tells reduce that kinds 163, 166, 167 and 170, which are
  // binary operators too, were read as prefixes.
  precedence = 150;
  switch (kind) {
  case 163:
    return std::make_unique<FeIndirectExpr>(s, p).release();
  case 170:
    return std::make_unique<FeAddressOfExpr>(s, p).release();
  case 166:
    return std::make_unique<FeUnaryPlusExpr>(s, p).release();
  case 167:
    return std::make_unique<FeNegateExpr>(s, p).release();
  case 174:
    return std::make_unique<FeComplementExpr>(s, p).release();
  case 188:
    return std::make_unique<FeNotExpr>(s, p).release();
  case 179:
    precedence = 160;
    return std::make_unique<FePreIncrementExpr>(s, p).release();
  case 180:
    precedence = 160;
    return std::make_unique<FePreDecrementExpr>(s, p).release();
  // Reached when feParseSizeofType gave null for the same token, so what follows is read as an
  // expression operand.
  case 100:
    precedence = 160;
    return std::make_unique<FeSizeofExpr>(s, p).release();
  default:
    precedence = 0;
    return nullptr;
  }
}

// Folds operators from the top while their precedence is at least level; true means failure. For
// `a - b * c` at level 120, the 163 entry (130) takes c and b and gets height 2 from two leaves of
// height 1. The 167 entry (120) then takes that node and a, giving height 3.
bool reduce(Stacks &st, int level) {
  while (!st.operators.empty() && st.operators.back().precedence >= level) {
    OperatorEntry e = st.operators.back();
    st.operators.pop_back();
    const int k = e.op;
    const bool unary = k == 85 || k == 100 || k == 174 || k == 179 || k == 180 || k == 188 ||
                       ((k == 163 || k == 166 || k == 167 || k == 170) && e.precedence == 150);
    int height = 0, other = 0;
    // parseConditional has already stored the middle and last operands, so just the condition is
    // still on the operand stack. The arms' height travels in the entry because those trees were
    // never pushed here.
    if (k == 211) {
      feStoreExpr(static_cast<FeConditionalExpr *>(e.node)->condition, st.popOperand(&height));
      other = e.height;
    } else if (unary) {
      feStoreExpr(static_cast<FeOperandExpr *>(e.node)->operand, st.popOperand(&height));
    } else if (auto *b = dynamic_cast<FeBinaryExpr *>(e.node)) {
      // The right operand was pushed last, so it has to be popped first; swapping the two pops
      // would swap the operands.
      FeExpr *right = st.popOperand(&other);
      FeExpr *left = st.popOperand(&height);
      feStoreExpr(b->right, right);
      feStoreExpr(b->left, left);
    } else {
      // Put back so that the stacks still own the node and destroy it after the failure.
      st.operators.push_back(e);
      return true;
    }
    if (!st.pushOperand(e.node, std::max(height, other) + 1))
      return true;
  }
  return false;
}

// Every operator waiting on the stack nests the ones above it in its right operand: a stack that
// deep already makes too deep a tree (3090 pending).
bool tooManyWaiting(const Stacks &st) {
  // Asked after reduce and before the push. A chain such as `a = b = c` is not folded while it is
  // read, so the size of the stack is the first sign of a deep tree.
  if (st.operators.size() < static_cast<size_t>(kFeMaxTreeHeight))
    return false;
  fePendMessage(3090, 3002);
  return true;
}

void markGenerated(FeExpr *n, const FeToken &t) {
  if (n && (t.mark & FeToken::kGenerated))
    n->flags |= kFeExprGenerated;
}

FeScope *currentScope() { return feParserContext().currentScope; }

bool wordLike(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The name as written from START up to the current token: tokens joined, blank only between
// two words (`operator int`).
std::string writtenName(FeToken *start) {
  std::string text;
  // START must not lie beyond the current token, or the walk runs on to the end of the list. `A`,
  // `::`, `b` give `A::b`, as no two words touch.
  for (const FeToken *t = start; t && t != feCurrentToken(); t = t->next) {
    const std::string word(t->text());
    if (!text.empty() && !word.empty() && wordLike(text.back()) && wordLike(word.front()))
      text += ' ';
    text += word;
  }
  return text;
}

// A name through the reader declarators share; a leading `::` looks the name up from the global
// scope. Null, with the token unchanged, when no name starts here.
FeNameExpr *parseName(const FeToken *tokenBitFrom) {
  FeParserContext &c = feParserContext();
  FeToken *start = feCurrentToken();
  FeScope *saved = c.currentScope;
  const bool global = start->kind == 214;
  if (global) {
    feAdvanceToken();
    // With no current scope the reader does not start from the enclosing one. The old scope is put
    // back whether or not a name was found, and before the node is built, since the node records
    // the current scope.
    c.currentScope = nullptr;
  }
  FeQualifiedName r;
  bool found = feParseQualifiedName(r, false, global);
  c.currentScope = saved;
  // `::~X` names no destructor.
  if (found && global && (r.flags & FeQualifiedName::kDestructor))
    found = false;
  if (!found) {
    feSetCurrentToken(start);
    return nullptr;
  }
  auto n = std::make_unique<FeNameExpr>(currentScope(), r.position);
  n->ident = r.ident;
  const std::string text = writtenName(start);
  // The node keeps the text table's pointer, because the local string is gone on return.
  n->spelling = feTextLookup(text.data(), static_cast<int32_t>(text.size()), true)->text;
  if (r.flags & FeQualifiedName::kQualified) {
    n->flags |= kFeNameQualified;
    feStoreCounted(n->qualifyingScope, r.scope);
  }
  n->typeSpelling = r.lookupEntry;
  if (r.type) {
    n->type = r.type;
    n->flags |= kFeNameCarriesType;
  }
  if (r.flags & FeQualifiedName::kDestructor)
    n->flags |= kFeNameDestructor;
  if (r.flags & FeQualifiedName::kGenerated)
    n->flags |= kFeExprGenerated;
  // For a member name the bit comes from the `.` or `->` token passed in; otherwise from the
  // name's own first token.
  if ((tokenBitFrom ? tokenBitFrom : start)->flags & FeToken::kPascal)
    n->flags |= kFeNameTokenBit;
  return n.release();
}

const char *tokenText(const FeToken &t) {
  if (t.spelling)
    return t.spelling;
  const std::string s = t.text();
  return feTextLookup(s.data(), static_cast<int32_t>(s.size()), true)->text;
}

// T must be the current token, since joining and advancing work on the cursor. For a kind that is
// no literal it returns null with the cursor unmoved, so the caller can try the other operand
// forms on the same token.
FeExpr *parseLiteral(FeToken &t, const FeSrcPos &p) {
  const int k = t.kind;
  if (k == kFeString || k == 129 || k == kFeWideString) {
    std::unique_ptr<FeStringExpr> n;
    if (k == kFeWideString)
      n = std::make_unique<FeWideStringExpr>(currentScope(), p);
    else
      n = std::make_unique<FeStringExpr>(currentScope(), p);
    std::string spelling;
    // A run that opens with kind 129 also takes in plain strings, but a plain run ends at a 129
    // and a wide run takes wide strings alone. The pieces are written with one blank between them.
    for (FeToken *s = &t; s && (s->kind == k || (k != kFeWideString && s->kind == kFeString));
         s = s->next)
      spelling += (spelling.empty() ? "" : " ") + (s->spelling ? s->spelling : s->text());
    n->spelling = feTextLookup(spelling.data(), static_cast<int32_t>(spelling.size()), true)->text;
    FeJoinContext context;
    context.function = feParserContext().functionName;
    n->text = feJoinStringLiterals(*feParserContext().tokens, context);
    markGenerated(n.get(), t);
    feAdvanceToken();
    return n.release();
  }
  FeType *type = nullptr;
  switch (k) {
  case kFeChar:
    type = feBuiltinTypeForToken(54);
    break;
  case kFeWideChar:
    type = feBuiltinTypeForToken(61);
    break;
  case kFeInt:
    type = feBuiltinTypeForSpecifiers(57, 0, 0);
    break;
  case kFeLong:
    type = feBuiltinTypeForSpecifiers(57, 58, 0);
    break;
  case kFeUnsignedInt:
    type = feBuiltinTypeForSpecifiers(57, 0, 64);
    break;
  case kFeUnsignedLong:
    type = feBuiltinTypeForSpecifiers(57, 58, 64);
    break;
  case kFeLongLong:
    type = feBuiltinType('L', kFeSignedMod);
    break;
  case kFeUnsignedLongLong:
    type = feBuiltinType('L', kFeUnsignedMod);
    break;
  case kFeFloat:
  case kFeDouble:
  case kFeLongDouble: {
    auto n = std::make_unique<FeFloatConstExpr>(currentScope(), p);
    n->type = feBuiltinTypeForSpecifiers(k == kFeFloat ? 56 : 55, k == kFeLongDouble ? 58 : 0, 0);
    // Stored as the literal's own type converts it, so a kFeFloat token holds the value of that
    // type and not the token's raw one.
    n->value = n->type->convertFloatingValue(t.floatValue());
    n->spelling = tokenText(t);
    markGenerated(n.get(), t);
    feAdvanceToken();
    return n.release();
  }
  default:
    return nullptr;
  }
  auto n = std::make_unique<FeIntConstExpr>(currentScope(), p);
  n->type = type;
  // The two long long kinds keep the token's value as it is; the others, characters included, go
  // through their type's conversion.
  n->value = (k == kFeLongLong || k == kFeUnsignedLongLong)
                 ? t.intValue()
                 : type->convertIntegerValue(t.intValue());
  n->spelling = tokenText(t);
  markGenerated(n.get(), t);
  feAdvanceToken();
  return n.release();
}

} // namespace

FeParserContext &feParserContext() {
  static FeParserContext context;
  return context;
}

FeToken *feCurrentToken() { return feParserContext().tokens->cursor; }

// Stays put at the end of input, so extra calls do no harm. Tokens already read remain linked, and
// more are fetched just when the cursor is on the last one.
void feAdvanceToken() {
  FeTokenList &list = *feParserContext().tokens;
  if (!list.cursor || list.cursor->kind == kFeEndOfInput)
    return;
  if (list.cursor->next)
    list.cursor = list.cursor->next;
  else
    feFetchTokens(list);
}

// Moves the cursor and nothing else: messages already pending and the current scope stay as they
// are. Going back works because read tokens stay in the list.
void feSetCurrentToken(FeToken *token) { feParserContext().tokens->cursor = token; }

FeSrcPos feTokenPosition(const FeToken &t) {
  FeSrcPos p;
  p.line = static_cast<int32_t>(t.line);
  p.file = t.file;
  // Token columns count from 0 and positions from 1, with the start going to second and the end to
  // column: a token from 4 to 6 gives second 5 and column 7.
  p.second = static_cast<uint16_t>(t.column + 1);
  p.column = static_cast<uint16_t>(t.lastColumn + 1);
  return p;
}

// Called with the cursor on the opening token. On success the cursor is past the terminator, and
// an empty list is a success. On failure the list is emptied, the cursor is back on the opener and
// a message is pending.
bool feParseArgumentList(FeExprList &list, int terminator) {
  FeToken *opener = feCurrentToken();
  list.clear();
  feAdvanceToken();
  bool failed = false, lastParsed = false;
  if (feCurrentToken()->kind != terminator)
    for (;;) {
      // Mode 1 stops at kind 177, which therefore separates arguments instead of joining them into
      // one comma expression.
      FeExpr *arg = feParseExpression(1);
      if (!arg) {
        failed = true;
        break;
      }
      list.append(arg);
      lastParsed = true;
      if (feCurrentToken()->kind != 177)
        break;
      lastParsed = false;
      feAdvanceToken();
    }
  if (!failed && feCurrentToken()->kind == terminator) {
    feAdvanceToken();
    return true;
  }
  const char *term = tokenSpelling(terminator, false).data();
  // No argument read names the terminator; `f(a, )` fails after a comma and gets 3090; `f(a b)`
  // has a good argument before a wrong token and gets both the comma and the terminator. The test
  // needs the list, so it is cleared afterwards.
  if (!list.first)
    fePendMessage(3263, 3002, term);
  else if (failed)
    fePendMessage(3090, 3002);
  else if (lastParsed)
    fePendMessageText(3263, tokenSpelling(177, false).data(), term);
  list.clear();
  feSetCurrentToken(opener);
  return false;
}

namespace {

// The conditional's middle and last operands, at `?`.
FeConditionalExpr *parseConditional() {
  FeParserContext &c = feParserContext();
  auto node =
      std::make_unique<FeConditionalExpr>(c.currentScope, feTokenPosition(*feCurrentToken()));
  const bool saved = c.inConditional;
  // While set, a nested parse stops at `:` instead of building a colon node. It is restored before
  // the result is tested, so a failed middle operand does not leave it on.
  c.inConditional = true;
  feAdvanceToken();
  FeExpr *middle = feParseExpression(0);
  c.inConditional = saved;
  if (!middle) {
    fePendMessage(3090, 3002);
    return nullptr;
  }
  feStoreExpr(node->middle, middle);
  if (feCurrentToken()->kind != 209) {
    fePendMessageText(3090, tokenSpelling(209, false).data());
    return nullptr;
  }
  feAdvanceToken();
  // The last operand is read under the enclosing conditional's switch.
  FeExpr *last = feParseExpression(1);
  if (!last) {
    fePendMessage(3090, 3002);
    return nullptr;
  }
  feStoreExpr(node->last, last);
  return node.release();
}

} // namespace

// On success the cursor is on the first token that does not belong to the expression, and the
// returned node has no owner yet: the caller must store or destroy it. On failure the result is
// null and the cursor is back where it began.
FeExpr *feParseExpression(uint8_t mode) {
  FeToken *start = feCurrentToken();
  if (!start)
    return nullptr;
  // The loosest operator each mode accepts: 0 takes commas, 1 stops at them, 2 also stops at
  // assignments but takes conditionals, and 3 refuses all in binaryOp's table and leaves the
  // postfix forms. A mode above 3 acts like 0.
  static const int kMin[] = {10, 20, 30, 150};
  const int minPrecedence = mode < 4 ? kMin[mode] : 10;
  if (gDepth >= kFeMaxParseDepth) {
    feTraceSideEffect(); // a shallower reading may get further
    fePendMessage(3090, 3002);
    return nullptr;
  }
  ++gDepth;
  const int outerHeight = gInnerHeight;
  FeParserContext &c = feParserContext();
  Stacks st;
  bool operandExpected = true, error = false, done = false;
  int prefixes = 0;
  // Errors inside the loop set the flag and go on to the common exit; a return from here would
  // leave gDepth and gInnerHeight wrong for the enclosing parses.
  while (!done && !error) {
    FeToken *t = feCurrentToken();
    const FeSrcPos pos = feTokenPosition(*t);
    const int k = t->kind;
    if (!operandExpected) {
      if (const BinaryOp *op = binaryOp(k)) {
        // The token is left unread for the caller: mode 1 has minimum 20, and kind 177 has limit
        // 10, so an argument ends at its comma.
        if (minPrecedence > op->limit) {
          done = true;
          continue;
        }
        error = reduce(st, op->reduceTo) || tooManyWaiting(st);
        // Built and pushed even when an error was just found, so that the stacks own the node and
        // destroy it.
        FeExpr *n = makeBinary(k, c.currentScope, pos);
        markGenerated(n, *t);
        st.operators.push_back({static_cast<uint8_t>(k), op->pushed, n});
        feAdvanceToken();
        operandExpected = true;
      } else if (k == 211) {
        if (minPrecedence > 30) {
          done = true;
          continue;
        }
        // Folds operators from 40 up into the condition, while an assignment waiting at 20 stays:
        // `a = b ? c : d` assigns the conditional to `a`.
        error = reduce(st, 40) || tooManyWaiting(st);
        if (!error) {
          // Cleared so that the height pushed with the entry covers just the two arms. An operator
          // is still expected afterwards, because parseConditional has read both of them.
          gInnerHeight = 0;
          FeConditionalExpr *n = parseConditional();
          if (n)
            st.operators.push_back({211, 30, n, gInnerHeight});
          else
            error = true;
        }
      } else if (k == 209) {
        if (c.inConditional) {
          done = true;
          continue;
        }
        error = reduce(st, 180) || tooManyWaiting(st);
        FeExpr *n = makeBinary(209, c.currentScope, pos);
        markGenerated(n, *t);
        st.operators.push_back({209, 180, n});
        feAdvanceToken();
        operandExpected = true;
      } else if ((k == 212 || k == 178) && minPrecedence <= 170) {
        // Postfix forms take the top operand straight away and never wait as operators, so in
        // `*p.q` the member access gets `p` before the waiting `*` is folded. Their 170 test
        // passes in each mode, as the greatest minimum is 150.
        feAdvanceToken();
        gInnerHeight = 0;
        FeNameExpr *member = parseName(t);
        if (!member) {
          feSetCurrentToken(t);
          fePendMessage(3090, 3005);
          error = true;
          continue;
        }
        FeMemberAccessExpr *n;
        if (k == 212)
          n = std::make_unique<FeDotExpr>(c.currentScope, pos).release();
        else
          n = std::make_unique<FeArrowExpr>(c.currentScope, pos).release();
        markGenerated(n, *t);
        int height = 0;
        feStoreExpr(n->left, st.popOperand(&height));
        feStoreExpr(n->right, member);
        // The member name is itself a leaf one level above its inner trees: `a.b` gives max(1, 0 +
        // 1) + 1 = 2.
        error = !st.pushOperand(n, std::max(height, gInnerHeight + 1) + 1);
      } else if ((k == 179 || k == 180) && minPrecedence <= 170) {
        FeOperandExpr *n;
        if (k == 179)
          n = std::make_unique<FePostIncrementExpr>(c.currentScope, pos).release();
        else
          n = std::make_unique<FePostDecrementExpr>(c.currentScope, pos).release();
        markGenerated(n, *t);
        int height = 0;
        feStoreExpr(n->operand, st.popOperand(&height));
        error = !st.pushOperand(n, height + 1);
        feAdvanceToken();
      } else if (k == 200 && minPrecedence <= 170) {
        auto n = std::make_unique<FeCallExpr>(c.currentScope, pos);
        gInnerHeight = 0;
        if (!feParseArgumentList(n->args, 201)) {
          error = true;
          continue;
        }
        markGenerated(n.get(), *t);
        int height = 0;
        feStoreExpr(n->operand, st.popOperand(&height));
        // The arguments hang directly under the call, so their greatest height gets no extra level
        // of its own; `f()` gives max(1, 0) + 1 = 2.
        error = !st.pushOperand(n.release(), std::max(height, gInnerHeight) + 1);
      } else if (k == 204 && minPrecedence <= 170) {
        feAdvanceToken();
        gInnerHeight = 0;
        FeExpr *index = feParseExpression(0);
        if (!index) {
          error = true;
          continue;
        }
        if (feCurrentToken()->kind != 205) {
          // The index is not on a stack or in a node yet, so it has to be destroyed by hand.
          Stacks::destroy(index);
          fePendMessageText(3090, tokenSpelling(205, false).data());
          error = true;
          continue;
        }
        auto n = std::make_unique<FeSubscriptExpr>(c.currentScope, pos);
        markGenerated(n.get(), *t);
        int height = 0;
        feStoreExpr(n->left, st.popOperand(&height));
        feStoreExpr(n->right, index);
        error = !st.pushOperand(n.release(), std::max(height, gInnerHeight) + 1);
        if (!error)
          feAdvanceToken();
      } else {
        // Any other token ends the expression; whether it may stand here is for the caller to
        // decide.
        done = true;
      }
      continue;
    }
    // An operand is expected.
    gInnerHeight = 0;
    bool parenthesised = false;
    FeExpr *operand = parseLiteral(*t, pos);
    if (!operand) {
      int precedence = 0;
      if (k == 105) {
        operand = std::make_unique<FeThisExpr>(c.currentScope, pos).release();
        markGenerated(operand, *t);
        feAdvanceToken();
      } else if (k == 87 || (k == 214 && t->next && t->next->kind == 87)) {
        if (k == 214)
          feAdvanceToken();
        operand = feParseNew(k == 214);
        if (!operand) {
          feSetCurrentToken(t);
          error = true;
          continue;
        }
      } else if (k == 85 || (k == 214 && t->next && t->next->kind == 85)) {
        if (gDepth >= kFeMaxParseDepth) {
          fePendMessage(3090, 3002);
          error = true;
          continue;
        }
        if (k == 214)
          feAdvanceToken();
        // Counted like a parenthesis until the whole call ends, and an operand is still expected,
        // since the entry waits for the one that follows.
        ++gDepth;
        ++prefixes;
        st.operators.push_back({85, 150, feParseDelete(k == 214)});
        continue;
      } else if (feIsKeywordFormStart(k)) {
        operand = feParseKeywordForm();
        if (!operand) {
          error = true;
          continue;
        }
      } else if (k == 100 && (operand = feParseSizeofType())) {
        // sizeof(T)
      } else if (FeExpr *pre = makePrefix(k, c.currentScope, pos, precedence)) {
        // Prefix operators nest like parentheses: past the limit the operand is unreadable.
        if (gDepth >= kFeMaxParseDepth) {
          // The node was already made while testing for a prefix operator and is on no stack yet.
          Stacks::destroy(pre);
          fePendMessage(3090, 3002);
          error = true;
          continue;
        }
        ++gDepth;
        ++prefixes;
        markGenerated(pre, *t);
        st.operators.push_back({static_cast<uint8_t>(k), precedence, pre});
        feAdvanceToken();
        continue;
      } else if (k == 200) {
        // A cast is tried first; null means the parenthesis opens an ordinary expression. The
        // cursor must then still be on `(`, as the next step moves past it.
        operand = feParseCast();
        if (!operand) {
          feAdvanceToken();
          FeExpr *inner = feParseExpression(0);
          if (!inner) {
            error = true;
            continue;
          }
          if (feCurrentToken()->kind != 201) {
            Stacks::destroy(inner);
            fePendMessageText(3090, tokenSpelling(201, false).data());
            error = true;
            continue;
          }
          feAdvanceToken();
          operand = inner;
          parenthesised = true;
        }
      } else if (!(operand = feParseFunctionalCast())) {
        operand = parseName(nullptr);
        if (!operand) {
          fePendMessage(3090, 3002);
          error = true;
          continue;
        }
      }
    }
    // Parentheses make no node of their own.
    error = !st.pushOperand(operand, parenthesised ? gInnerHeight : gInnerHeight + 1);
    operandExpected = false;
  }
  // Every pushed precedence is above 0, so this folds whatever still waits.
  if (!error)
    error = reduce(st, 0);
  FeExpr *result = nullptr;
  gInnerHeight = outerHeight;
  if (!error && st.operands.size() == 1 && st.operators.empty()) {
    result = st.operands.back();
    // Callers see the greatest height since they last cleared it: with 2 before and a tree of 3
    // this gives 3, with a tree of 1 it stays 2. A failed parse adds nothing.
    gInnerHeight = std::max(outerHeight, st.heights.back());
    // Emptied so that the destructor does not free the result, which still has a count of zero.
    st.operands.clear();
    st.heights.clear();
  } else {
    feSetCurrentToken(start);
  }
  // For `- - a` the call added 1 and the two prefixes 2, so 3 comes off.
  gDepth -= prefixes + 1;
  return result;
}

// A copy of both counters at the moment of the call; later parses do not change it.
FeExpressionState feExpressionState() { return {gDepth, gInnerHeight}; }

// Lets code outside this parser report or restore a height. When an operand form returns to
// feParseExpression, the value left here is taken as the height below its node.
void feSetInnerTreeHeight(int height) { gInnerHeight = height; }

} // namespace orx::fe
