// The tree executor: walks a unit's group tree, hands text groups to the
// source scanner, writes listing directives and runs macro statements.
#include "nmac_lexer.h"
#include "nmac_parser.h"
#include "nmac_run.h"
#include "nmac_symbols.h"
#include "nmac_tree.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace nmac {
namespace {

constexpr size_t kDirectiveLength = 80;

std::string textOf(const int16_t *interned) {
  return interned ? std::string(reinterpret_cast<const char *>(interned + 1),
                                static_cast<size_t>(*interned))
                  : std::string();
}

void writeRecord(const std::string &text) {
  RunState &s = run();
  PP_OUTPUT_REQUEST request{};
  request.text = text.data();
  request.text_length = static_cast<int16_t>(text.size());
  request.flags = (s.options->flags & PP_OPT_DECK) ? 0x80 : 0;
  request.file = positionFile(s.position);
  request.line = positionLine(s.position);
  int32_t rc = 0;
  int32_t reason = 0;
  pp::callService(s.control, s.control->svc_output, &request, rc, reason);
}

// The first element after the marker and the labels.
TXT_NODE *firstItem(TXT_NODE *list) {
  RunState &s = run();
  TXT_NODE *e = list->next;
  if (e != list && e->kind == TXT_STMT_MARKER) {
    if (s.scope == s.outer_scope)
      s.position = static_cast<int32_t>(e->operand2);
    e = e->next;
  }
  while (e != list && e->kind == TXT_NAME) {
    TXT_NODE *f = e->next;
    while (f != list && !(f->kind == TXT_LEXEME && f->number == LEX_COLON))
      f = f->next;
    if (f == list)
      break;
    e = f->next;
  }
  return e;
}

std::string valueText(const TXT_NODE &e) {
  if (e.kind == TXT_NAME || e.kind == TXT_STRING)
    return textOf(reinterpret_cast<const int16_t *>(e.operand1));
  if (e.kind == TXT_NUMBER) {
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const POOL_STRING *>(e.operand3) + 1, 4);
    return std::to_string(value);
  }
  return {};
}

void directive(GRP_NODE &node) {
  auto *list = static_cast<TXT_NODE *>(node.head);
  TXT_NODE *keyword = firstItem(list);
  if (keyword == list || keyword->kind != TXT_KEYWORD)
    LOGIC_ERROR("SCAN_A_TREE");
  std::string text;
  switch (keyword->number) {
  case VOC_NOPRINT:
    text = " % NOPRINT;";
    break;
  case VOC_PAGE:
    text = " % PAGE;";
    break;
  case VOC_PUSH:
    text = " % PUSH;";
    break;
  case VOC_POP:
    text = " % POP;";
    break;
  case VOC_PRINT:
    text = " % PRINT;";
    break;
  case VOC_SKIP: {
    int64_t count = 1;
    for (TXT_NODE *e = keyword->next; e != list; e = e->next)
      if (e->kind == TXT_INT)
        count = e->operand1;
    if (count > 999) {
      QUEUE_MESSAGE(3265);
      count = 999;
    }
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(count));
    text = std::string(" % SKIP(") + digits + ");";
    break;
  }
  case VOC_OPTION: {
    TXT_NODE *word = keyword->next;
    text = " % OPTION " + valueText(*word).substr(0, 70);
    if (word->next != list && word->next->kind == TXT_LEXEME && word->next->number == LEX_LPAREN)
      text += "(" + valueText(*word->next->next) + ")";
    text += ";";
    break;
  }
  default:
    LOGIC_ERROR("SCAN_A_TREE");
  }
  text.resize(kDirectiveLength, ' ');
  writeRecord(text);
}

void statement(GRP_NODE &node) {
  auto *list = static_cast<TXT_NODE *>(node.head);
  TXT_NODE *first = firstItem(list);
  if (first == list || first->kind == TXT_LEXEME)
    return; // the null statement
  if (first->kind != TXT_KEYWORD)
    LOGIC_ERROR("SCAN_A_TREE"); // assignments need the expression evaluator
  const int16_t verb = first->number;
  switch (verb) {
  case VOC_ACTIVATE:
  case VOC_RESCAN:
  case VOC_SCAN:
  case VOC_DEACTIVATE:
  case VOC_NOSCAN:
    for (TXT_NODE *e = first->next; e != list; e = e->next) {
      if (e->kind != TXT_NAME)
        continue;
      const TXT_NODE *option = e->next != list && e->next->kind == TXT_KEYWORD ? e->next : nullptr;
      if (verb == VOC_ACTIVATE)
        ACTIVATE_NAME(*e, option);
      else if (verb == VOC_RESCAN)
        ACTIVATE_NAME(*e, nullptr);
      else if (verb == VOC_SCAN)
        SCAN_NAME(*e);
      else
        DEACTIVATE_NAME(*e);
    }
    return;
  case VOC_DECLARE:
    for (TXT_NODE *e = first->next; e != list; e = e->next)
      if (e->kind == nestedKind(TXT_DCL_LIST))
        SET_SCAN_OPTIONS(*e);
    return;
  default:
    LOGIC_ERROR("SCAN_A_TREE");
  }
}

} // namespace

void SCAN_A_TREE(GRP_NODE *root) {
  for (GRP_NODE *node = root; node; node = node->next) {
    switch (node->kind) {
    case GRP_TXT:
      ORXNSCN(*node);
      break;
    case GRP_DIRECTIVE:
      directive(*node);
      break;
    case GRP_STMT:
      statement(*node);
      break;
    case GRP_DO_GROUP:
    case GRP_IF_THEN:
    case GRP_SELECTION:
      LOGIC_ERROR("SCAN_A_TREE"); // groups need the expression evaluator
    default:
      break; // procedures are entered by invocation only
    }
  }
}

} // namespace nmac
