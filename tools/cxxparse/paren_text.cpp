// Every operator application in parentheses; names and literals as written.
#include "paren_text.h"

#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <cstdio>
#include <cstdlib>

namespace cxxparse {

using namespace orx::fe;

namespace {

// The shortest decimal form that reads back as the same value.
std::string floatText(long double v) {
  char buf[64];
  if (static_cast<long double>(static_cast<double>(v)) == v) {
    for (int precision = 1; precision <= 17; ++precision) {
      std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
      if (std::strtod(buf, nullptr) == static_cast<double>(v))
        break;
    }
    std::string s = buf;
    return s.find_first_of(".en") == std::string::npos ? s + ".0" : s;
  }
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

std::string listText(const FeExprList &list) {
  std::string out;
  for (const FeExprLink *l = list.first; l; l = l->next) {
    if (!out.empty())
      out += ",";
    out += parenText(l->node);
  }
  return out;
}

} // namespace

std::string parenText(const FeExpr *n) {
  if (!n)
    return "?";
  const uint8_t k = n->kindCode();
  if (const auto *s = dynamic_cast<const FeStringExpr *>(n))
    return s->spelling ? s->spelling : "\"\"";
  if (const auto *c = dynamic_cast<const FeIntConstExpr *>(n))
    return c->spelling ? c->spelling : std::to_string(c->value);
  if (const auto *f = dynamic_cast<const FeFloatConstExpr *>(n))
    return f->spelling ? f->spelling : floatText(f->value);
  if (const auto *name = dynamic_cast<const FeNameExpr *>(n))
    return name->spelling ? name->spelling : name->ident ? name->ident->text : "?";
  if (k == 49)
    return "this";
  if (const auto *m = dynamic_cast<const FeMemberAccessExpr *>(n))
    return "(" + parenText(m->left) + (k == 44 ? "." : "->") + parenText(m->right) + ")";
  if (const auto *sub = dynamic_cast<const FeSubscriptExpr *>(n))
    return "(" + parenText(sub->left) + "[" + parenText(sub->right) + "])";
  if (const auto *colon = dynamic_cast<const FeColonExpr *>(n))
    return "(" + parenText(colon->left) + " : " + parenText(colon->right) + ")";
  if (const auto *b = dynamic_cast<const FeBinaryExpr *>(n))
    return "(" + parenText(b->left) + " " + n->operatorSpelling() + " " + parenText(b->right) + ")";
  if (const auto *c = dynamic_cast<const FeConditionalExpr *>(n))
    return "(" + parenText(c->condition) + " ? " + parenText(c->middle) + " : " +
           parenText(c->last) + ")";
  if (const auto *cast = dynamic_cast<const FeCastExpr *>(n))
    return "((" + typeText(cast->target) + ") " + parenText(cast->operand) + ")";
  if (const auto *fc = dynamic_cast<const FeFunctionalCastExpr *>(n))
    return "(" + typeText(fc->target) + "(" + listText(fc->args) + "))";
  if (const auto *call = dynamic_cast<const FeCallExpr *>(n))
    return "(" + parenText(call->operand) + "(" + listText(call->args) + "))";
  if (const auto *st = dynamic_cast<const FeSizeofTypeExpr *>(n))
    return "(sizeof(" + typeText(st->operandType) + "))";
  if (const auto *so = dynamic_cast<const FeSizeofExpr *>(n))
    return "(sizeof " + parenText(so->operand) + ")";
  if (const auto *nw = dynamic_cast<const FeNewExpr *>(n)) {
    std::string out = (nw->flags & kFeGlobalForm) ? "(::new " : "(new ";
    if (nw->placement.first)
      out += "(" + listText(nw->placement) + ") ";
    out += typeText(nw->allocated);
    if (nw->hasInitializer)
      out += "(" + listText(nw->initializers) + ")";
    return out + ")";
  }
  if (const auto *del = dynamic_cast<const FeDeleteExpr *>(n))
    return std::string((del->flags & kFeGlobalForm) ? "(::delete" : "(delete") +
           ((del->flags & kFeDeleteArray) ? "[] " : " ") + parenText(del->operand) + ")";
  if (const auto *off = dynamic_cast<const FeOffsetofExpr *>(n))
    return "(offsetof(" + typeText(off->ofType) + ", " + parenText(off->operand) + "))";
  if (const auto *dc = dynamic_cast<const FeDynamicCastExpr *>(n))
    return "(dynamic_cast<" + typeText(dc->target) + ">(" + parenText(dc->operand) + "))";
  if (const auto *ti = dynamic_cast<const FeTypeidExpr *>(n))
    return "(typeid(" + (ti->typeOperand ? typeText(ti->typeOperand) : parenText(ti->operand)) +
           "))";
  if (const auto *qvd = dynamic_cast<const FeIsQvdClassExpr *>(n))
    return "(__isQVDClass(" +
           (qvd->typeOperand ? typeText(qvd->typeOperand) : parenText(qvd->operand)) + "))";
  if (const auto *th = dynamic_cast<const FeThrowExpr *>(n))
    return th->operand ? "(throw " + parenText(th->operand) + ")" : "(throw)";
  if (const auto *va = dynamic_cast<const FeVaStartExpr *>(n))
    return "(va_start(" + parenText(va->operand) + "))";
  if (const auto *va = dynamic_cast<const FeVaArgExpr *>(n))
    return "(va_arg(" + parenText(va->operand) + "))";
  if (const auto *post = dynamic_cast<const FePostIncDecExpr *>(n))
    return "(" + parenText(post->operand) + n->operatorSpelling() + ")";
  if (const auto *u = dynamic_cast<const FeOperandExpr *>(n))
    return std::string("(") + n->operatorSpelling() + parenText(u->operand) + ")";
  return "?";
}

} // namespace cxxparse
