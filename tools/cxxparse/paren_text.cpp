// Every operator application in parentheses; names and literals as written.
#include "paren_text.h"

#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace cxxparse {

using namespace orx::fe;

namespace {

// The shortest decimal form that reads back as the same value.
std::string floatText(long double v) {
  // The longest text, a sign, 21 digits, a point and an exponent, fits well within 64 characters.
  char buf[64];
  // A value that a double holds exactly is searched in double precision, which needs fewer digits.
  // NaN compares unequal to itself, so it goes to the long double loop below.
  if (static_cast<long double>(static_cast<double>(v)) == v) {
    // Seventeen significant digits bring back any IEEE double, so the loop ends with a text that
    // reads back as v. For 0.1 the first pass already does.
    for (int precision = 1; precision <= 17; ++precision) {
      std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
      if (std::strtod(buf, nullptr) == static_cast<double>(v))
        break;
    }
    std::string s = buf;
    // Keeps a whole number a floating literal: 2 prints as "2" and becomes "2.0", while 100 prints
    // as "1e+02" and stays. The 'n' in the set keeps ".0" off "inf" and "nan".
    return s.find_first_of(".en") == std::string::npos ? s + ".0" : s;
  }
  // 21 digits are enough for a 64-bit significand. When no pass matches, as with NaN, the text of
  // the last pass is used.
  for (int precision = 1; precision <= 21; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*Lg", precision, v);
    if (std::strtold(buf, nullptr) == v)
      break;
  }
  std::string s = buf;
  if (s.find_first_of(".en") == std::string::npos)
    s += ".0";
  return s;
}

std::string typeText(FeType *t) { return t ? t->declText() : "?"; }

// A piece of the output: a node still to be written, or a finished text.
struct Piece {
  // Null marks a finished text; parenText tells the two kinds apart by this field alone.
  const FeExpr *node = nullptr;
  std::string text;
};

// Collects the pieces of one node in output order.
class Pieces {
public:
  explicit Pieces(std::vector<Piece> &out) : out_(out) {}
  Pieces &operator<<(const FeExpr *n) {
    // A missing operand becomes the text "?" here, so split never receives a null node from the
    // work list.
    out_.push_back(Piece{n, n ? "" : "?"});
    return *this;
  }
  Pieces &operator<<(std::string text) {
    out_.push_back(Piece{nullptr, std::move(text)});
    return *this;
  }
  Pieces &operator<<(const char *text) { return *this << std::string(text); }
  // Joins the arguments with a bare comma, as in "int(1,2)"; an empty list adds nothing, and the
  // caller writes the parentheses.
  Pieces &list(const FeExprList &l) {
    for (const FeExprLink *link = l.first; link; link = link->next) {
      if (link != l.first)
        *this << ",";
      *this << link->node;
    }
    return *this;
  }

private:
  std::vector<Piece> &out_;
};

// The pieces of node N: its operands stay nodes, so that deep trees need no deep recursion.
void split(const FeExpr *n, Pieces &p) {
  // The first matching test below wins, so a class derived from another one tested here has to
  // come before its base.
  const uint8_t k = n->kindCode();
  if (const auto *s = dynamic_cast<const FeStringExpr *>(n)) {
    p << (s->spelling ? s->spelling : "\"\"");
  } else if (const auto *c = dynamic_cast<const FeIntConstExpr *>(n)) {
    p << (c->spelling ? std::string(c->spelling) : std::to_string(c->value));
  } else if (const auto *f = dynamic_cast<const FeFloatConstExpr *>(n)) {
    p << (f->spelling ? std::string(f->spelling) : floatText(f->value));
  } else if (const auto *name = dynamic_cast<const FeNameExpr *>(n)) {
    p << (name->spelling ? name->spelling : name->ident ? name->ident->text : "?");
  } else if (k == 49) {
    p << "this";
  } else if (const auto *m = dynamic_cast<const FeMemberAccessExpr *>(n)) {
    p << "(" << m->left << (k == 44 ? "." : "->") << m->right << ")";
  } else if (const auto *sub = dynamic_cast<const FeSubscriptExpr *>(n)) {
    p << "(" << sub->left << "[" << sub->right << "])";
  } else if (const auto *colon = dynamic_cast<const FeColonExpr *>(n)) {
    p << "(" << colon->left << " : " << colon->right << ")";
  } else if (const auto *b = dynamic_cast<const FeBinaryExpr *>(n)) {
    // `+` binds tighter than `<<`, so the operator and its two blanks form one text piece between
    // the operands.
    p << "(" << b->left << " " + std::string(n->operatorSpelling()) + " " << b->right << ")";
  } else if (const auto *c = dynamic_cast<const FeConditionalExpr *>(n)) {
    p << "(" << c->condition << " ? " << c->middle << " : " << c->last << ")";
  } else if (const auto *cast = dynamic_cast<const FeCastExpr *>(n)) {
    p << "((" + typeText(cast->target) + ") " << cast->operand << ")";
  } else if (const auto *fc = dynamic_cast<const FeFunctionalCastExpr *>(n)) {
    p << "(" + typeText(fc->target) + "(";
    p.list(fc->args) << "))";
  } else if (const auto *call = dynamic_cast<const FeCallExpr *>(n)) {
    p << "(" << call->operand << "(";
    p.list(call->args) << "))";
  } else if (const auto *st = dynamic_cast<const FeSizeofTypeExpr *>(n)) {
    p << "(sizeof(" + typeText(st->operandType) + "))";
  } else if (const auto *so = dynamic_cast<const FeSizeofExpr *>(n)) {
    p << "(sizeof " << so->operand << ")";
  } else if (const auto *nw = dynamic_cast<const FeNewExpr *>(n)) {
    p << ((nw->flags & kFeGlobalForm) ? "(::new " : "(new ");
    if (nw->placement.first) {
      p << "(";
      p.list(nw->placement) << ") ";
    }
    p << typeText(nw->allocated);
    // Tested apart from the list, so that an initializer with no arguments still prints its "()".
    if (nw->hasInitializer) {
      p << "(";
      p.list(nw->initializers) << ")";
    }
    p << ")";
  } else if (const auto *del = dynamic_cast<const FeDeleteExpr *>(n)) {
    p << std::string((del->flags & kFeGlobalForm) ? "(::delete" : "(delete") +
             ((del->flags & kFeDeleteArray) ? "[] " : " ")
      << del->operand << ")";
  } else if (const auto *off = dynamic_cast<const FeOffsetofExpr *>(n)) {
    p << "(offsetof(" + typeText(off->ofType) + ", " << off->operand << "))";
  } else if (const auto *dc = dynamic_cast<const FeDynamicCastExpr *>(n)) {
    p << "(dynamic_cast<" + typeText(dc->target) + ">(" << dc->operand << "))";
  } else if (const auto *ti = dynamic_cast<const FeTypeidExpr *>(n)) {
    p << "(typeid(";
    // The type operand takes precedence; with neither operand set, the null expression prints as
    // "?".
    if (ti->typeOperand)
      p << typeText(ti->typeOperand);
    else
      p << ti->operand;
    p << "))";
  } else if (const auto *qvd = dynamic_cast<const FeIsQvdClassExpr *>(n)) {
    p << "(__isQVDClass(";
    if (qvd->typeOperand)
      p << typeText(qvd->typeOperand);
    else
      p << qvd->operand;
    p << "))";
  } else if (const auto *th = dynamic_cast<const FeThrowExpr *>(n)) {
    // Without this test a rethrow would print "?" for its null operand.
    if (th->operand)
      p << "(throw " << th->operand << ")";
    else
      p << "(throw)";
  } else if (const auto *va = dynamic_cast<const FeVaStartExpr *>(n)) {
    p << "(va_start(" << va->operand << "))";
  } else if (const auto *va = dynamic_cast<const FeVaArgExpr *>(n)) {
    p << "(va_arg(" << va->operand << "))";
  } else if (const auto *post = dynamic_cast<const FePostIncDecExpr *>(n)) {
    p << "(" << post->operand << n->operatorSpelling() << ")";
  } else if (const auto *u = dynamic_cast<const FeOperandExpr *>(n)) {
    // No blank follows the operator; the operand's own parentheses keep a double negation as
    // "(-(-a))" rather than "--a".
    p << std::string("(") + n->operatorSpelling() << u->operand << ")";
  } else {
    // The operands of an unhandled node are not visited; one "?" stands for the whole subtree.
    p << "?";
  }
}

} // namespace

std::string parenText(const FeExpr *root) {
  std::string out;
  std::vector<Piece> todo; // what is still to be written, last first
  todo.push_back(Piece{root, root ? std::string() : std::string("?")});
  std::vector<Piece> parts;
  while (!todo.empty()) {
    // Moved out before the pop, because the pushes below may reallocate the vector.
    Piece next = std::move(todo.back());
    todo.pop_back();
    if (!next.node) {
      out += next.text;
      continue;
    }
    parts.clear();
    Pieces p(parts);
    split(next.node, p);
    // Pushed in reverse so that the first piece ends on top. For 1 + 2, "(" is popped first, then
    // 1, " + ", 2 and ")", and a nested operand is written out completely before the piece that
    // follows it.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
      todo.push_back(std::move(*it));
  }
  return out;
}

} // namespace cxxparse
