// Recursive descent over the `#if` tokens, with the nesting bounded.
#include "pp_expr.h"

#include "pp/pp_literal.h"

#include <algorithm>
#include <limits>

namespace orx::pp {
namespace {

// Evaluates the tokens of an #if line in one pass, computing values while it parses. ppEvalIfExpr
// starts a Parser, whose calls descend from expr through cond, binary and unary to primary and
// share the token index i_. The eval flag travels down with them and is false in operands that do
// not count; those are still parsed but report no division by zero. A false return ends the whole
// parse. Values are held in 64 bits, and cut reduces one to its type: 0xffffffff becomes -1 for
// type 11 and 4294967295 for type 12.
int64_t cut(int64_t v, int type) {
  if (type == 11)
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  if (type == 12)
    return static_cast<int64_t>(static_cast<uint32_t>(v));
  return v;
}

bool isUnsigned(int type) { return type == 12 || type == 14; }

// Keeps references to the tokens and the report function, so both must outlive it. Index and depth
// are not reset, so one object serves one expression.
class Parser {
public:
  Parser(const std::vector<PpTok> &toks, bool longLong, const PpExprReport &report)
      : toks_(toks), longLong_(longLong), report_(report) {}

  // A comma list yields its last operand, because each cond overwrites v.
  bool expr(PpValue &v, bool eval) {
    if (!cond(v, eval))
      return false;
    while (peek(",")) {
      ++i_;
      if (!cond(v, eval))
        return false;
    }
    return true;
  }
  // After a nesting failure this is the token where the limit was hit, otherwise the first token
  // not consumed.
  size_t index() const { return deep_ ? deepAt_ : i_; }
  bool tooDeep() const { return deep_; }

private:
  bool peek(const char *s) const { return i_ < toks_.size() && toks_[i_].is(s); }

  // Every nested operand goes one level deeper; past the limit the expression fails there, so a
  // hostile line cannot exhaust the stack.
  bool enter() {
    // A refused call leaves depth_ alone, so its caller returns without leave(). A granted call
    // needs exactly one leave(), which callers make before they test their result.
    if (depth_ < kPpExprNestingLimit) {
      ++depth_;
      return true;
    }
    if (!deep_) {
      deep_ = true;
      deepAt_ = i_;
    }
    return false;
  }
  void leave() { --depth_; }

  bool cond(PpValue &v, bool eval) {
    if (!binary(v, 0, eval))
      return false;
    if (!peek("?"))
      return true;
    ++i_;
    PpValue a, b;
    bool c = v.value != 0;
    if (!enter())
      return false;
    // Both arms are parsed whatever the condition, since the end of the expression and the result
    // type depend on both. Evaluation is passed on to the chosen arm alone, so 1 ? 2 : 1/0 reports
    // nothing.
    bool ok = expr(a, eval && c) && peek(":");
    if (ok) {
      ++i_;
      ok = cond(b, eval && !c);
    }
    leave();
    if (!ok)
      return false;
    // The result takes the larger type of the two arms, chosen or not: 1 ? -1 : 0u has type 12, so
    // -1 becomes 4294967295.
    int t = std::max(a.type, b.type);
    v.type = t;
    v.value = cut(c ? a.value : b.value, t == 12 ? 12 : 0);
    return true;
  }

  // The precedence of the binary operator T spells (-1: none), from its one or two characters:
  // || 1, && 2, | 3, ^ 4, & 5, == != 6, < <= > >= 7, << >> 8, + - 9, * / % 10.
  static int precedence(const PpTok &t) {
    // Longer punctuators such as <<= are ruled out here, as the switch looks at two characters at
    // most.
    if (t.kind != PpTokKind::Punct || t.text.size() > 2)
      return -1;
    const char a = t.text[0];
    const char b = t.text.size() > 1 ? t.text[1] : '\0';
    switch (a) {
    case '|':
      return b == '\0' ? 3 : b == '|' ? 1 : -1;
    case '&':
      return b == '\0' ? 5 : b == '&' ? 2 : -1;
    case '^':
      return b == '\0' ? 4 : -1;
    case '=':
    case '!':
      return b == '=' ? 6 : -1;
    case '<':
    case '>':
      return b == '\0' || b == '=' ? 7 : b == a ? 8 : -1;
    case '+':
    case '-':
      return b == '\0' ? 9 : -1;
    case '*':
    case '/':
    case '%':
      return b == '\0' ? 10 : -1;
    default:
      return -1;
    }
  }

  // Precedence climbing: the right operand is parsed with p + 1, so operators of equal rank group
  // to the left and 8 - 3 - 2 is 3. The recursion needs no enter(), because minPrec rises with
  // each step and no operator ranks above 10.
  bool binary(PpValue &v, int minPrec, bool eval) {
    if (!unary(v, eval))
      return false;
    for (;;) {
      if (i_ >= toks_.size())
        return true;
      const PpTok &op = toks_[i_];
      int p = precedence(op);
      if (p < 0 || p <= minPrec - 1 || p < minPrec)
        return true;
      ++i_;
      PpValue r;
      if (op.text == "&&" || op.text == "||") {
        bool l = v.value != 0;
        // The right side is parsed even when the left decides the result, but with evaluation off,
        // so 0 && 1/0 reports nothing.
        bool rhsEval = eval && (op.text == "&&" ? l : !l);
        if (!binary(r, p + 1, rhsEval))
          return false;
        v.value = op.text == "&&" ? (l && r.value != 0) : (l || r.value != 0);
        v.type = 11;
        continue;
      }
      if (!binary(r, p + 1, eval))
        return false;
      apply(op, v, r, eval);
    }
  }

  void apply(const PpTok &op, PpValue &l, PpValue r, bool eval) {
    const std::string_view o = op.text.view();
    if (o == "<<" || o == ">>") {
      shift(o == "<<", l, r);
      return;
    }
    // The type codes are ordered so that the larger one is the common type. With 11 and 12 it is
    // 12, and both operands are then cut to unsigned, which makes -1 > 0u true.
    int t = std::max(l.type, r.type);
    int64_t a = l.value;
    int64_t b = r.value;
    if (t == 12) {
      a = cut(a, 12);
      b = cut(b, 12);
    }
    bool u = isUnsigned(t);
    // Sums, differences and products are formed unsigned, where overflow wraps instead of being
    // undefined. The final cut restores the type: 2147483647 + 1 becomes -2147483648.
    uint64_t ua = static_cast<uint64_t>(a);
    uint64_t ub = static_cast<uint64_t>(b);
    int64_t res = 0;
    int rt = t;
    if (o == "+") {
      res = static_cast<int64_t>(ua + ub);
    } else if (o == "-") {
      res = static_cast<int64_t>(ua - ub);
    } else if (o == "*") {
      res = static_cast<int64_t>(ua * ub);
    } else if (o == "/" || o == "%") {
      bool div = o == "/";
      bool narrow = t == 11 || t == 12;
      if (b == 0 || (narrow && cut(b, t) == 0)) {
        // Outside evaluated operands the zero divisor goes unreported. Either way parsing
        // continues with a substitute: 0 for a remainder, the largest value of the type for a
        // quotient, where -1 is type 14 with all bits set.
        if (eval)
          report_(10, &op, std::string(o));
        if (!div)
          res = 0;
        else if (t == 11)
          res = 0x7fffffff;
        else if (t == 12)
          res = 0xffffffff;
        else if (t == 13)
          res = std::numeric_limits<int64_t>::max();
        else
          res = -1;
      } else if (u) {
        res = static_cast<int64_t>(div ? ua / ub : ua % ub);
      } else {
        int64_t sa = cut(a, t);
        int64_t sb = cut(b, t);
        int64_t smallest =
            t == 11 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int64_t>::min();
        if (sa == smallest && sb == -1)
          res = div ? smallest : 0; // the quotient would not fit: keep the smallest value
        else
          res = div ? sa / sb : sa % sb;
      }
    } else if (o == "&") {
      res = a & b;
    } else if (o == "|") {
      res = a | b;
    } else if (o == "^") {
      res = a ^ b;
    } else {
      bool c;
      if (o == "==")
        c = cut(a, t) == cut(b, t);
      else if (o == "!=")
        c = cut(a, t) != cut(b, t);
      else if (u) {
        uint64_t x = static_cast<uint64_t>(cut(a, t)), y = static_cast<uint64_t>(cut(b, t));
        c = o == "<" ? x < y : o == "<=" ? x <= y : o == ">" ? x > y : x >= y;
      } else {
        int64_t x = cut(a, t), y = cut(b, t);
        c = o == "<" ? x < y : o == "<=" ? x <= y : o == ">" ? x > y : x >= y;
      }
      res = c;
      // A comparison gives a signed 32-bit 0 or 1, whatever type its operands were compared in.
      rt = 11;
    }
    l.type = rt;
    l.value = cut(res, rt);
  }

  static void shift(bool left, PpValue &l, const PpValue &r) {
    int32_t count = static_cast<int32_t>(static_cast<uint32_t>(r.value));
    bool signedCount = r.type == 11 || r.type == 13;
    uint64_t v = static_cast<uint64_t>(l.value);
    // A signed count or a 64-bit left operand takes the count modulo 64, so 1 << 65 gives 2. The
    // result keeps the left operand's type, unlike in the other binary operators.
    if (signedCount || l.type == 13 || l.type == 14) {
      unsigned c = static_cast<unsigned>(count) & 63u;
      if (left)
        l.value = static_cast<int64_t>(v << c);
      else if (l.type == 11 || l.type == 13)
        l.value = l.value >> c;
      else
        l.value = static_cast<int64_t>(v >> c);
      return;
    }
    uint32_t low = static_cast<uint32_t>(v);
    // Here the left operand has 32 bits and the count is unsigned. A count such as 40 shifts
    // everything out, leaving 0, or copies of the sign for a signed right shift: -8 >> 40u is -1.
    bool small = count < 32;
    unsigned c = static_cast<unsigned>(count) & 31u;
    if (l.type == 11) {
      int32_t s = static_cast<int32_t>(low);
      if (left)
        l.value = small ? static_cast<int32_t>(static_cast<uint32_t>(s) << c) : 0;
      else
        l.value = small ? (s >> c) : (s >> 31);
    } else {
      if (left)
        l.value = small ? static_cast<int64_t>(static_cast<uint32_t>(low << c)) : 0;
      else
        l.value = small ? static_cast<int64_t>(low >> c) : 0;
    }
  }

  bool unary(PpValue &v, bool eval) {
    if (i_ >= toks_.size())
      return false;
    const PpTok &t = toks_[i_];
    if (t.is('!') || t.is('~') || t.is('-') || t.is('+')) {
      // The index moves before enter(), so a refusal points past the operator; for a parenthesis,
      // primary calls enter() first and the refusal points at the parenthesis itself.
      ++i_;
      if (!enter())
        return false;
      bool ok = unary(v, eval);
      leave();
      if (!ok)
        return false;
      if (t.text == "!") {
        v.value = v.value == 0;
        v.type = 11;
      } else if (t.text == "~") {
        v.value = cut(~v.value, v.type);
      } else if (t.text == "-") {
        // Subtracting from an unsigned zero lets the smallest 64-bit value be negated without
        // overflow. For 1u the cut gives 4294967295.
        v.value = cut(static_cast<int64_t>(0 - static_cast<uint64_t>(v.value)), v.type);
      }
      return true;
    }
    return primary(v, eval);
  }

  // ULong shares the 32-bit code with UInt. Bad and floating types must be filtered out
  // beforehand, as the default would make them signed.
  static int typeCode(PpNumType t) {
    switch (t) {
    case PpNumType::UInt:
    case PpNumType::ULong:
      return 12;
    case PpNumType::LongLong:
      return 13;
    case PpNumType::ULongLong:
      return 14;
    default:
      return 11;
    }
  }

  // Reads the current token without a bounds test; unary has already made it.
  bool primary(PpValue &v, bool eval) {
    const PpTok &t = toks_[i_];
    if (t.is('(')) {
      if (!enter())
        return false;
      ++i_;
      bool ok = expr(v, eval) && peek(")");
      leave();
      if (!ok)
        return false;
      ++i_;
      return true;
    }
    PpLiteralMessages msgs;
    if (t.kind == PpTokKind::Number) {
      PpNumber n = ppConvertNumber(t.text, longLong_, msgs);
      // Literal messages do not depend on eval, so they also come from an arm that is not chosen.
      for (auto &m : msgs)
        report_(m.first, &t, m.second);
      if (n.type == PpNumType::Bad || ppIsFloating(n.type)) {
        if (ppIsFloating(n.type))
          report_(41, &t, t.text);
        // The index stays on the number, so the result's stop names the offending token.
        return false;
      }
      ++i_;
      v.type = typeCode(n.type);
      v.value = cut(static_cast<int64_t>(n.value), v.type);
      return true;
    }
    if (t.kind == PpTokKind::Char) {
      PpNumber n = ppConvertChar(t.text, msgs);
      for (auto &m : msgs)
        report_(m.first, &t, m.second);
      ++i_;
      v.type = 11;
      v.value = cut(static_cast<int64_t>(n.value), 11);
      return true;
    }
    if (t.kind == PpTokKind::Ident) {
      // Macros are already replaced at this point, so a name that is left counts as 0.
      ++i_;
      v.type = 11;
      v.value = 0;
      return true;
    }
    return false;
  }

  const std::vector<PpTok> &toks_;
  bool longLong_;
  const PpExprReport &report_;
  size_t i_ = 0;
  unsigned depth_ = 0;
  bool deep_ = false;
  size_t deepAt_ = 0;
};

} // namespace

PpExprResult ppEvalIfExpr(const std::vector<PpTok> &toks, bool longLong,
                          const PpExprReport &report) {
  PpExprResult r;
  Parser p(toks, longLong, report);
  r.ok = p.expr(r.value, true);
  r.stop = p.index();
  r.tooDeep = p.tooDeep();
  // Leftover tokens are a failure too: for 1 2 the parse succeeds with stop at 1, and ok is then
  // cleared.
  if (r.ok && r.stop != toks.size())
    r.ok = false;
  return r;
}

} // namespace orx::pp
