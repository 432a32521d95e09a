// A compact text of a generated expression tree, for comparing trees in tests.
#pragma once

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe::testing {

// Turns an expression tree into one line of text by testing the node's class and recursing into
// its operands; takeText does the same and then frees the tree. Binary, conditional and comma
// nodes are parenthesised, so their grouping stays visible. dynamic_cast also accepts derived
// classes, so a kind that derives from another must be tested before its base.
inline std::string exprText(const FeExpr *e) {
  if (!e)
    return "<null>";
  auto binary = [](const FeExpr *n, const char *op) {
    // The cast is unchecked, so `binary` may be used only after the node's kind has been
    // established.
    auto *b = static_cast<const FeBinaryExpr *>(n);
    return "(" + exprText(b->left) + op + exprText(b->right) + ")";
  };
  if (auto *n = dynamic_cast<const FeNameExpr *>(e))
    return n->ident                    ? n->ident->text
           : n->decl && n->decl->ident ? n->decl->ident->text
                                       : "<unnamed>";
  if (auto *n = dynamic_cast<const FeSizeofTypeExpr *>(e))
    return "sizeof(" + std::string(n->operandType ? n->operandType->declText() : "?") + ")";
  // Only the allocated type is printed; other parts of the node make no difference to the text.
  if (auto *n = dynamic_cast<const FeNewExpr *>(e))
    return "new " + std::string(n->allocated ? n->allocated->declText() : "?");
  if (dynamic_cast<const FeThisExpr *>(e))
    return "this";
  if (auto *t = dynamic_cast<const FeStringExpr *>(e))
    return "\"" + std::string(t->text ? t->text->text : "") + "\"";
  // The value is printed without its type, so a long 5 and an int 5 look alike.
  if (auto *c = dynamic_cast<const FeIntConstExpr *>(e))
    return std::to_string(c->value);
  if (auto *c = dynamic_cast<const FeCastExpr *>(e))
    return "(" + std::string(c->target ? c->target->declText() : "?") + ")" + exprText(c->operand);
  if (auto *c = dynamic_cast<const FeConditionalExpr *>(e))
    return "(" + exprText(c->condition) + " ? " + exprText(c->middle) + " : " + exprText(c->last) +
           ")";
  if (auto *c = dynamic_cast<const FeCallExpr *>(e)) {
    // A callee that is a plain name gives f(a, b); another kind is wrapped, so a call through *p
    // gives (*p)(a, b).
    const bool plain = dynamic_cast<const FeNameExpr *>(c->operand) != nullptr;
    std::string out = plain ? exprText(c->operand) + "(" : "(" + exprText(c->operand) + ")(";
    for (const FeExprLink *l = c->args.first; l; l = l->next)
      out += exprText(l->node) + (l->next ? ", " : "");
    return out + ")";
  }
  if (auto *b = dynamic_cast<const FeSubscriptExpr *>(e))
    return exprText(b->left) + "[" + exprText(b->right) + "]";
  if (dynamic_cast<const FeAddAssignExpr *>(e))
    return binary(e, " += ");
  if (dynamic_cast<const FeCommaExpr *>(e))
    return binary(e, ", ");
  if (dynamic_cast<const FeDotExpr *>(e))
    return binary(e, ".");
  if (dynamic_cast<const FeArrowExpr *>(e))
    return binary(e, "->");
  if (dynamic_cast<const FeNotEqualExpr *>(e))
    return binary(e, " != ");
  if (dynamic_cast<const FeAddExpr *>(e))
    return binary(e, " + ");
  if (dynamic_cast<const FeBitAndExpr *>(e))
    return binary(e, " & ");
  if (dynamic_cast<const FeAssignExpr *>(e))
    return binary(e, " = ");
  if (auto *a = dynamic_cast<const FeAddressOfExpr *>(e))
    return "&" + exprText(a->operand);
  // Prefix operators add no parentheses: an indirection over a cast of an address reads
  // *(int*)&ctl.
  if (auto *a = dynamic_cast<const FeIndirectExpr *>(e))
    return "*" + exprText(a->operand);
  // A kind not handled above still gives a text, with its code to identify it.
  return "<kind " + std::to_string(e->kindCode()) + ">";
}

// Takes a fresh tree's text and frees the tree.
inline std::string takeText(FeExpr *e) {
  // The text must be copied out before the tree can go.
  const std::string text = exprText(e);
  if (e) {
    // A fresh tree has a count of zero, so raising and dropping it frees the tree; one that is
    // held elsewhere survives.
    feRetain(e);
    feRelease(e);
  }
  return text;
}

} // namespace orx::fe::testing
