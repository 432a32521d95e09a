/*
 * Writes a statement's text list as one line by visiting its elements in order and recursing into
 * nested lists and operands. dumpList() and element() call each other, so a list inside an
 * expression inside a list comes out in full. The kind of a node decides which of its fields are
 * read and how they are cast.
 */
#include "txt_dump.hpp"

#include "nmac_lexer.h"
#include "nmac_parser.h"
#include "nmac_values.h"

#include <cstring>

namespace nmac::test {
namespace {

std::string nameOf(intptr_t interned) {
  const auto *name = reinterpret_cast<const int16_t *>(interned);
  return name ? std::string(reinterpret_cast<const char *>(name + 1), static_cast<size_t>(*name))
              : "?";
}

std::string keywordName(int16_t number) {
  const int16_t *text = vocabularyText(number);
  return text ? std::string(reinterpret_cast<const char *>(text + 1), static_cast<size_t>(*text))
              : std::to_string(number);
}

std::string element(const TXT_NODE &node);

std::string operandOf(intptr_t operand) {
  return operand ? element(*reinterpret_cast<const TXT_NODE *>(operand)) : "-";
}

std::string nestedName(uint8_t kind) {
  // A nested element carries its list kind less 50 in the low seven bits; the mask and the
  // addition give back the TXT_ value.
  switch ((kind & 0x7F) + 50) {
  case TXT_RFRNC:
    return "REF";
  case TXT_TXT:
    return "ARGS";
  case TXT_EXPR:
    return "EXPR";
  case TXT_BOUNDS_LIST:
    return "BOUNDS";
  case TXT_ATTRIBUTES_LIST:
    return "ATTRS";
  case TXT_DCL_LIST:
    return "DCL";
  case TXT_ARRAY_BOUND:
    return "BOUND";
  case TXT_ASSIGNMENT:
    return "ASSIGN";
  case TXT_KEYED_LIST:
    return "KEYED";
  default:
    return "LIST" + std::to_string(kind);
  }
}

std::string element(const TXT_NODE &node) {
  // Tested before the switch, because the flag changes the kind and operand1 is then a list head.
  if (node.kind & TXT_NESTED)
    return nestedName(node.kind) + "[" +
           dumpList(reinterpret_cast<const TXT_NODE *>(node.operand1)) + "]";
  switch (node.kind) {
  case TXT_KEYWORD:
    return keywordName(node.number);
  case TXT_NAME:
    return nameOf(node.operand1);
  case TXT_NUMBER: {
    int32_t value;
    // The number's four bytes follow the pool string's header directly; copying them out avoids
    // relying on their alignment.
    std::memcpy(&value, reinterpret_cast<const POOL_STRING *>(node.operand3) + 1, 4);
    return "#" + std::to_string(value);
  }
  case TXT_STRING:
    return "'" + nameOf(node.operand1) + "'";
  case TXT_INT:
    return "int" + std::to_string(node.operand1);
  case TXT_LEXEME:
    return "lex" + std::to_string(node.number);
  case TXT_ASTERISK:
    return "*";
  case TXT_ASSIGN_OP:
    return "set" + std::to_string(node.number);
  case TXT_PREFIX_OP:
  case TXT_PREFIX_NOT:
    return "prefix" + std::to_string(node.number) + "(" + operandOf(node.operand1) + ")";
  case TXT_ADD_OP:
  case TXT_MULTIPLY_OP:
  case TXT_CONCAT_OP:
  case TXT_COMPARE_OP:
  case TXT_BITWISE_OP:
  case TXT_EXPONENT_OP:
    return "op" + std::to_string(node.number) + "(" + operandOf(node.operand1) + " " +
           operandOf(node.operand2) + ")";
  default:
    return "kind" + std::to_string(node.kind);
  }
}

} // namespace

std::string dumpList(const TXT_NODE *head) {
  std::string out;
  // The head is no element, so an empty list gives an empty string.
  for (const TXT_NODE *e = head->next; e != head; e = e->next) {
    if (e->kind == TXT_STMT_MARKER)
      continue;
    if (!out.empty())
      out += ' ';
    out += element(*e);
  }
  return out;
}

} // namespace nmac::test
