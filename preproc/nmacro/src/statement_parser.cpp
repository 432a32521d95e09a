// The statement parser: text runs from the unit's records, and macro
// statements from the token ring as text lists.
#include "nmac_parser.h"
#include "nmac_run.h"
#include "orxwstb.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace nmac {
namespace {

// Thrown when the token in hand fits no rule. It leaves open sublists unclosed on its way out, so
// NEXT_ITEM, which catches it, has to reset both the list and the sublist stack.
struct SyntaxError {};

// ---- The token ring

LEX_TOKEN &current() {
  RunState &s = run();
  // ring_current counts from 1, and 0 means that no token is in hand. The lexer is therefore
  // called when a token is first looked at, not when the one before it is consumed.
  if (s.ring_current == 0)
    ORXNLXB();
  return s.ring[s.ring_current - 1];
}

// Answers the token N places after the current one without consuming anything, and reads what the
// ring still lacks. An error token stops the reading and is returned in place of the one asked
// for, so callers test for the kinds they want.
LEX_TOKEN &ahead(int n) {
  RunState &s = run();
  current();
  while (s.ring_fill < s.ring_current + n) {
    LEX_TOKEN *token = ORXNLXB();
    if (token->kind == LEX_IN_ERROR)
      return *token;
  }
  return s.ring[s.ring_current + n - 1];
}

// Steps to a token that was read ahead, or sets 0 when there is none. The lexer is not called
// here, because NEXT_ITEM and resumeText take the 0 to mean that nothing beyond the statement has
// been read.
void consume() {
  RunState &s = run();
  current();
  if (s.ring_current < s.ring_fill)
    ++s.ring_current;
  else
    s.ring_current = 0;
}

int16_t kind() { return current().kind; }
// Answers VOC_NONE_SUCH for a token that is not an identifier, so callers can compare keywords
// without testing the kind first.
int16_t keyword() {
  return current().kind == LEX_IDENTIFIER ? current().value : int16_t{VOC_NONE_SUCH};
}

// A made-up token of KIND in front of the current one.
void insertToken(int16_t token_kind, const char *text) {
  RunState &s = run();
  LEX_TOKEN &here = current();
  LEX_TOKEN made{};
  made.kind = token_kind;
  made.text = INTERN_IN_TABLE(s.name_table, text, 1);
  made.position = here.position;
  // With the ring full there is no slot to move into, and the made-up token takes the place of the
  // current one.
  if (s.ring_fill >= kRingEntries) {
    here = made;
    return;
  }
  const int at = s.ring_current - 1;
  // With ring_current 2 and ring_fill 3, at is 1: two tokens move up one slot, the made-up one
  // goes into ring[1], and ring_current, unchanged, now selects it.
  std::memmove(&s.ring[at + 1], &s.ring[at],
               sizeof(LEX_TOKEN) * static_cast<size_t>(s.ring_fill - at));
  ++s.ring_fill;
  s.ring[at] = made;
}

// ---- Lists

TXT_NODE *newTxt(uint8_t txt_kind, int16_t number = 0) {
  // A node starts as a circular list of one, so the same function makes list heads and elements.
  // The zeroed operands matter: buildTree reads a null operand1 as an operator that has not been
  // bound yet.
  auto *node = static_cast<TXT_NODE *>(GET_STORAGE(sizeof(TXT_NODE)));
  std::memset(node, 0, sizeof *node);
  node->kind = txt_kind;
  node->number = number;
  node->next = node->previous = node;
  return node;
}

// The head is a sentinel in a circular list, so linking in front of it adds at the tail. An empty
// list needs no special case, since its head->previous is the head itself.
void appendTo(TXT_NODE *head, TXT_NODE *node) {
  node->previous = head->previous;
  node->next = head;
  head->previous->next = node;
  head->previous = node;
}

TXT_NODE *append(uint8_t txt_kind, int16_t number = 0) {
  TXT_NODE *node = newTxt(txt_kind, number);
  appendTo(run().list, node);
  return node;
}

// Appends a holder to the current list, hangs a new empty list on its operand1 and makes that list
// current. Until the matching closeSublist, append() writes into the new list; the outer one waits
// on the sublists stack.
TXT_NODE *openSublist(uint8_t ordinal, uint8_t flags = 0) {
  RunState &s = run();
  TXT_NODE *holder = append(nestedKind(ordinal));
  holder->flags = flags;
  TXT_NODE *head = newTxt(TXT_END_OF_LIST);
  holder->operand1 = reinterpret_cast<intptr_t>(head);
  s.sublists.push_back(s.list);
  s.list = head;
  return holder;
}

void closeSublist() {
  RunState &s = run();
  if (s.sublists.empty())
    LOGIC_ERROR("ORXNSYC");
  s.list = s.sublists.back();
  s.sublists.pop_back();
}

// Leaves the node linked to itself, so it can hang from an operand without pointing back into its
// old list.
void unlink(TXT_NODE *node) {
  node->previous->next = node->next;
  node->next->previous = node->previous;
  node->next = node->previous = node;
}

const char *requiredCharacter(int16_t token_kind) {
  switch (token_kind) {
  case LEX_RPAREN:
    return ")";
  case LEX_LPAREN:
    return "(";
  case LEX_COMMA:
    return ",";
  case LEX_STAR:
    return "*";
  default:
    return ";";
  }
}

// A required token: inserted with 3257 or 3258 when missing; kept in the list
// as a lexeme when KEEP.
void require(int16_t token_kind, bool keep = true) {
  // When the token is missing, one is inserted in front of the current token and then consumed
  // below like a real one. Parsing goes on with the token that was found instead, so a missing
  // parenthesis or semicolon does not throw SyntaxError.
  if (kind() != token_kind) {
    const char *c = requiredCharacter(token_kind);
    if (kind() == LEX_EOF) {
      QUEUE_MESSAGE(3257);
    } else {
      addStringInsert(c, 1);
      if (current().text)
        addNameInsert(current().text);
      QUEUE_MESSAGE(3258);
    }
    insertToken(token_kind, c);
  }
  if (keep)
    append(TXT_LEXEME, token_kind);
  consume();
}

// The strict counterpart of require(): a wrong token throws instead of being supplied. Callers
// mostly use it for a token they have just tested.
void accept(int16_t token_kind) {
  if (kind() != token_kind)
    throw SyntaxError{};
  append(TXT_LEXEME, token_kind);
  consume();
}

// Appends a name with its keyword number, interned text and source position. Keywords are accepted
// as names too, since they arrive as identifiers; anything else throws.
TXT_NODE *nameItem() {
  if (kind() != LEX_IDENTIFIER)
    throw SyntaxError{};
  const LEX_TOKEN &token = current();
  // Keyword tokens carry the keyword's text: the name is interned as written.
  const int16_t *text = token.text;
  TXT_NODE *node = append(TXT_NAME, token.value);
  node->operand1 =
      reinterpret_cast<intptr_t>(INTERN_NAME(reinterpret_cast<const char *>(text + 1), *text));
  node->operand2 = token.position;
  consume();
  return node;
}

// The current token is consumed without being compared with NUMBER, so the caller must have
// checked it already.
void keywordItem(int16_t number, int16_t item_class = 0) {
  TXT_NODE *node = append(TXT_KEYWORD, number);
  node->operand1 = item_class;
  consume();
}

// ---- Expressions

bool isComparison(int16_t k) {
  return k == LEX_EQUALS || k == LEX_GT || k == LEX_GE || k == LEX_LT || k == LEX_LE ||
         k == LEX_NE || k == LEX_LT_GT;
}

// Appends the binary operator element of the current token, or answers false.
bool binaryOperator() {
  const int16_t k = kind();
  TXT_NODE *node;
  if (k == LEX_STAR || k == LEX_SLASH)
    node = append(TXT_MULTIPLY_OP, k);
  else if (k == LEX_PLUS || k == LEX_MINUS)
    node = append(TXT_ADD_OP, k);
  else if (k == LEX_DBL_VRULE)
    node = append(TXT_CONCAT_OP, k);
  else if (isComparison(k))
    node = append(TXT_COMPARE_OP, k);
  else if (k == LEX_AND || k == LEX_VRULE || k == LEX_NOT) {
    node = append(TXT_BITWISE_OP, k);
    // buildTree uses these flags to bind the AND sign, 0x10, one level before the other two. A NOT
    // sign gets here only after a complete operand, because operand() takes the ones in front as
    // prefixes.
    node->flags = k == LEX_AND ? 0x10 : k == LEX_VRULE ? 0x70 : 0x60;
  } else
    return false;
  consume();
  return true;
}

// The FIXED value of a numeric constant; 3927 when it is not an integer.
int32_t fixedValue(const LEX_TOKEN &token) {
  const std::string text(reinterpret_cast<const char *>(token.text + 1),
                         static_cast<size_t>(*token.text));
  if (token.kind == LEX_NATURAL)
    return static_cast<int32_t>(token.natural);
  if (token.arith.base == 0) {
    int64_t value = 0;
    // Binary digits are read up to the first other character, so 101 gives 1, 2, 5. The mask keeps
    // the low 32 bits of a longer constant.
    for (const char c : text) {
      if (c != '0' && c != '1')
        break;
      value = (value * 2 + (c - '0')) & 0xFFFFFFFF;
    }
    if (token.arith.scale != 128)
      QUEUE_MESSAGE(3927);
    return static_cast<int32_t>(value);
  }
  // The message does not stop the conversion: 2.7 queues 3927 and still yields 2, as the cast
  // below truncates.
  if (token.arith.base == 2 || token.arith.scale != 128 || text.find('.') != std::string::npos)
    QUEUE_MESSAGE(3927);
  const double value = std::strtod(text.c_str(), nullptr);
  // This condition is not a SyntaxError, so the handler in NEXT_ITEM does not catch it and it
  // leaves the parser.
  if (value > 2147483647.0 || value < -2147483648.0)
    throw pp::PliCondition(pp::PLI_SIZE, 340, text);
  return static_cast<int32_t>(value);
}

// The decimal value of an interned digit text (not terminated), held at
// 2^31 - 1.
intptr_t decimalValue(const int16_t *text) {
  int64_t value = 0;
  const char *digits = reinterpret_cast<const char *>(text + 1);
  // The limit is applied at each digit, so the 64-bit product cannot overflow however long the
  // text is: 99999999999 ends as 2147483647. Text without a leading digit gives 0.
  for (int16_t i = 0; i < *text && digits[i] >= '0' && digits[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (digits[i] - '0'), INT32_MAX);
  return static_cast<intptr_t>(value);
}

void numberItem(bool negative) {
  const LEX_TOKEN &token = current();
  int32_t value = fixedValue(token);
  // The sign is folded into the value for callers that consumed a minus themselves, such as bounds
  // and REPLACE. In expressions the minus is a prefix element and NEGATIVE is false.
  if (negative)
    value = -value;
  TXT_NODE *node = append(TXT_NUMBER);
  // FIXED BINARY(31,0): type 0, flags 2, precision, scale biased by 128.
  const uint8_t descriptor[4] = {0, 2, 31, 128};
  int32_t word;
  // Copying the bytes keeps their order in memory the same on every platform, whatever number the
  // word then reads as.
  std::memcpy(&word, descriptor, 4);
  node->operand2 = word;
  node->operand3 =
      reinterpret_cast<intptr_t>(KEEP_STRING(4, reinterpret_cast<const char *>(&value)));
  consume();
}

// A character string written with the suffix E is kept in EBCDIC.
const int16_t *stringValue(const LEX_TOKEN &token) {
  const int16_t *text = token.text;
  const char *chars = reinterpret_cast<const char *>(text + 1);
  const int16_t length = *text;
  // The suffix is looked for in the text as written, where the quotes are still present; the
  // shortest match is an empty string with its suffix, three characters long.
  const bool ebcdic = token.kind == LEX_STRING && length >= 3 && chars[length - 1] == 'E' &&
                      (chars[length - 2] == '\'' || chars[length - 2] == '"');
  if (!ebcdic || !token.string_value)
    return token.string_value;
  std::string value(reinterpret_cast<const char *>(token.string_value + 1),
                    static_cast<size_t>(*token.string_value));
  // The conversion works on a local copy, since the token's own value is interned text that others
  // may share. The result is interned as a new string.
  ORXPBA2E(value.data(), static_cast<int32_t>(value.size()));
  return INTERN_IN_TABLE(run().name_table, value.data(), static_cast<int32_t>(value.size()));
}

void stringItem() {
  const LEX_TOKEN &token = current();
  TXT_NODE *node = append(TXT_STRING);
  node->operand1 = reinterpret_cast<intptr_t>(stringValue(token));
  node->operand2 = token.kind == LEX_STRING ? 8 : token.kind == LEX_BIT_STR ? 9 : 13;
  node->operand3 = token.value;
  consume();
}

void expression();

// The argument lists after a name; their count goes to HOLDER.
void argumentLists(TXT_NODE *holder) {
  // The count runs over all the lists: A(1,2)(3) makes two sublists and a count of 3. An omitted
  // argument becomes an asterisk and is counted, so A(,X) counts 2 and A() counts 1.
  int arguments = 0;
  while (kind() == LEX_LPAREN) {
    openSublist(TXT_TXT);
    consume();
    for (;;) {
      if (kind() == LEX_COMMA || kind() == LEX_RPAREN) {
        append(TXT_ASTERISK);
      } else if (kind() == LEX_STAR &&
                 (ahead(1).kind == LEX_COMMA || ahead(1).kind == LEX_RPAREN)) {
        append(TXT_ASTERISK);
        consume();
      } else {
        expression();
      }
      ++arguments;
      if (kind() == LEX_COMMA) {
        consume();
        continue;
      }
      require(LEX_RPAREN, false);
      break;
    }
    closeSublist();
  }
  holder->operand2 = arguments;
}

// The holder's list has the name first and then one sublist for each argument list, while the
// argument count sits in the holder itself.
void reference() {
  TXT_NODE *holder = openSublist(TXT_RFRNC);
  nameItem();
  argumentLists(holder);
  closeSublist();
}

void operand() {
  while (kind() == LEX_PLUS || kind() == LEX_MINUS || kind() == LEX_NOT) {
    append(kind() == LEX_NOT ? TXT_PREFIX_NOT : TXT_PREFIX_OP, kind());
    consume();
  }
  switch (kind()) {
  case LEX_LPAREN:
    consume();
    // The nested expression becomes a single TXT_EXPR element of the outer list, so buildTree
    // treats it as one operand. The parentheses are not kept, as the nesting already shows the
    // grouping.
    expression();
    require(LEX_RPAREN, false);
    return;
  case LEX_IDENTIFIER:
    reference();
    return;
  case LEX_STRING:
  case LEX_BIT_STR:
  case LEX_GRAPHIC_STR:
    stringItem();
    return;
  case LEX_INTEGER:
  case LEX_REAL:
  case LEX_IMAG:
  case LEX_NATURAL:
    numberItem(false);
    return;
  default:
    throw SyntaxError{};
  }
}

// Binds prefix operators, then binary operators level by level.
void buildTree(TXT_NODE *head) {
  // Going backwards binds the innermost prefix first: in a minus, a NOT and X, the NOT takes X and
  // then the minus takes the NOT. Prefixes bind before the binary levels, so -A*B becomes (-A)*B.
  for (TXT_NODE *e = head->previous; e != head; e = e->previous) {
    if ((e->kind == TXT_PREFIX_OP || e->kind == TXT_PREFIX_NOT) && !e->operand1 &&
        e->next != head) {
      TXT_NODE *operand = e->next;
      unlink(operand);
      e->operand1 = reinterpret_cast<intptr_t>(operand);
    }
  }
  // One pass from left to right, which makes operators of a level left-associative: A-B-C becomes
  // (A-B)-C. A bound operator stays in the list as the operand of its neighbours, and its non-null
  // operand1 keeps it from being bound again.
  auto level = [&](auto matches) {
    for (TXT_NODE *e = head->next; e != head; e = e->next) {
      if (!matches(*e) || e->operand1 || e->previous == head || e->next == head)
        continue;
      TXT_NODE *left = e->previous;
      TXT_NODE *right = e->next;
      unlink(left);
      unlink(right);
      e->operand1 = reinterpret_cast<intptr_t>(left);
      e->operand2 = reinterpret_cast<intptr_t>(right);
    }
  };
  // The order of these calls is the precedence. In 1+2*3 the multiply pass takes 2 and 3, and the
  // add pass then finds 1 and the product on its two sides.
  level([](const TXT_NODE &e) { return e.kind == TXT_MULTIPLY_OP; });
  level([](const TXT_NODE &e) { return e.kind == TXT_ADD_OP; });
  level([](const TXT_NODE &e) { return e.kind == TXT_CONCAT_OP; });
  level([](const TXT_NODE &e) { return e.kind == TXT_COMPARE_OP; });
  level([](const TXT_NODE &e) { return e.kind == TXT_BITWISE_OP && e.flags == 0x10; });
  level([](const TXT_NODE &e) { return e.kind == TXT_BITWISE_OP && e.flags != 0x10; });
}

void expression() {
  openSublist(TXT_EXPR);
  operand();
  while (binaryOperator())
    operand();
  // The tree must be built before closeSublist, while the current list is still this expression's.
  // Afterwards that list holds one element, the root.
  buildTree(run().list);
  closeSublist();
}

// Keeps both parentheses as lexemes around the expression, unlike a parenthesised operand inside
// an expression.
void parenthesisedExpression() {
  require(LEX_LPAREN);
  expression();
  require(LEX_RPAREN);
}

// ---- Statements

bool isAssignmentOperator(int16_t k) {
  // A wider set than assignment() accepts. A keyword followed by a period or by LEX_AND_EQUALS,
  // for instance, is taken as the start of an assignment and then rejected there with SyntaxError.
  switch (k) {
  case LEX_PERIOD:
  case LEX_EQUALS:
  case LEX_NE:
  case LEX_LCTR:
  case LEX_EQUALS_GT:
  case LEX_PLUS_EQUALS:
  case LEX_MINUS_EQUALS:
  case LEX_STAR_EQUALS:
  case LEX_SLASH_EQUALS:
  case LEX_VRULE_EQUALS:
  case LEX_AND_EQUALS:
  case LEX_DBL_STAR_EQUALS:
  case LEX_DBL_VRULE_EQUALS:
    return true;
  default:
    return false;
  }
}

// The identifier starts an assignment rather than a keyword statement.
bool assignmentAhead() {
  if (kind() != LEX_IDENTIFIER)
    return false;
  // A name that is no keyword can start nothing but an assignment here, so the look-ahead is spent
  // on keywords alone.
  if (current().value == VOC_NONE_SUCH)
    return true;
  int n = 1;
  // Skips one parenthesised group, with nesting, to reach the token after it. DO = 5 is an
  // assignment, DO I = 1 is not, and SKIP(2); is not because a semicolon follows the group.
  if (ahead(n).kind == LEX_LPAREN) {
    int depth = 0;
    do {
      const int16_t k = ahead(n).kind;
      if (k == LEX_LPAREN)
        ++depth;
      else if (k == LEX_RPAREN)
        --depth;
      else if (k == LEX_EOF || k == LEX_SEMICOLON || k == LEX_IN_ERROR)
        return false;
      ++n;
    } while (depth > 0);
  }
  return isAssignmentOperator(ahead(n).kind);
}

// Accepts a name and a colon, with an optional group of signed integers and commas between them,
// such as L(1,-2):. Nothing is consumed, so A(1) = 2 can still be parsed as an assignment.
bool labelAhead() {
  if (kind() != LEX_IDENTIFIER)
    return false;
  int n = 1;
  if (ahead(1).kind == LEX_LPAREN) {
    for (n = 2;; ++n) {
      const int16_t k = ahead(n).kind;
      if (k == LEX_RPAREN) {
        ++n;
        break;
      }
      if (k != LEX_INTEGER && k != LEX_PLUS && k != LEX_MINUS && k != LEX_COMMA)
        return false;
    }
  }
  return ahead(n).kind == LEX_COLON;
}

void assignment() {
  openSublist(TXT_ASSIGNMENT);
  TXT_NODE *target = openSublist(TXT_RFRNC, TXT_TARGET_RFRNC);
  nameItem();
  argumentLists(target);
  closeSublist();
  const int16_t k = kind();
  if (k != LEX_EQUALS && k != LEX_PLUS_EQUALS && k != LEX_MINUS_EQUALS && k != LEX_STAR_EQUALS &&
      k != LEX_SLASH_EQUALS && k != LEX_DBL_VRULE_EQUALS)
    throw SyntaxError{};
  append(TXT_ASSIGN_OP, k);
  consume();
  expression();
  closeSublist();
}

void nameList(bool scan_options) {
  for (;;) {
    nameItem();
    if (scan_options) {
      const int16_t k = keyword();
      if (k == VOC_RESCAN || k == VOC_SCAN || k == VOC_NORESCAN)
        keywordItem(k);
    }
    // An element is a name and, with SCAN_OPTIONS, at most one scan keyword after it; the commas
    // are kept as lexemes.
    if (kind() != LEX_COMMA)
      return;
    accept(LEX_COMMA);
  }
}

void bound() {
  openSublist(TXT_ARRAY_BOUND);
  // Reads one signed integer. The sign goes into the value, so -5:5 leaves a number, a colon
  // lexeme and a number in the list.
  auto one = [] {
    bool negative = false;
    if (kind() == LEX_MINUS || kind() == LEX_PLUS) {
      negative = kind() == LEX_MINUS;
      consume();
    }
    if (kind() != LEX_INTEGER)
      throw SyntaxError{};
    numberItem(negative);
  };
  one();
  if (kind() == LEX_COLON) {
    accept(LEX_COLON);
    one();
  }
  closeSublist();
}

// RETURNS (CHARACTER or FIXED).
void returnsClause() {
  keywordItem(VOC_RETURNS);
  require(LEX_LPAREN);
  const int16_t type = keyword();
  if (type != VOC_CHARACTER && type != VOC_FIXED)
    throw SyntaxError{};
  keywordItem(type);
  require(LEX_RPAREN);
}

void attributes() {
  // The list is opened even when no attribute follows, so a declaration item ends with an
  // attributes sublist in either case. Attributes are taken in any order, and the first other
  // token ends the loop.
  openSublist(TXT_ATTRIBUTES_LIST);
  for (;;) {
    const int16_t k = keyword();
    if (k == VOC_BUILTIN || k == VOC_CHARACTER || k == VOC_EXTERNAL || k == VOC_FIXED ||
        k == VOC_INTERNAL || k == VOC_NOSCAN || k == VOC_RESCAN || k == VOC_SCAN) {
      keywordItem(k);
    } else if (k == VOC_ENTRY) {
      keywordItem(k);
      if (kind() == LEX_LPAREN) {
        accept(LEX_LPAREN);
        for (;;) {
          const int16_t type = keyword();
          if (type != VOC_CHARACTER && type != VOC_FIXED)
            throw SyntaxError{};
          keywordItem(type);
          if (kind() != LEX_COMMA)
            break;
          accept(LEX_COMMA);
        }
        require(LEX_RPAREN);
      }
    } else if (k == VOC_RETURNS) {
      returnsClause();
    } else {
      break;
    }
  }
  closeSublist();
}

// Recursive for factored declarations: in (A,B) FIXED, A and B become nested items with empty
// attribute lists of their own, and FIXED goes to the list of the outer item.
void declarationItem() {
  openSublist(TXT_DCL_LIST);
  if (kind() == LEX_LPAREN) {
    accept(LEX_LPAREN);
    for (;;) {
      declarationItem();
      if (kind() != LEX_COMMA)
        break;
      accept(LEX_COMMA);
    }
    require(LEX_RPAREN);
  } else {
    nameItem();
  }
  if (kind() == LEX_LPAREN) {
    openSublist(TXT_BOUNDS_LIST);
    consume();
    int count = 0;
    for (;;) {
      bound();
      // Bounds after the fifteenth are parsed and then removed, with one message each, so 17
      // bounds give two messages and 15 elements. The element to remove is the last one because
      // commas are not kept in this list.
      if (++count > 15) {
        QUEUE_MESSAGE(3621);
        unlink(run().list->previous);
      }
      if (kind() != LEX_COMMA)
        break;
      consume();
    }
    require(LEX_RPAREN, false);
    closeSublist();
  }
  attributes();
  closeSublist();
}

void doClause() {
  openSublist(TXT_KEYED_LIST);
  const int16_t k = keyword();
  if (k == VOC_LOOP || k == VOC_FOREVER) {
    keywordItem(k);
  } else {
    // WHILE and UNTIL are excluded because they begin a condition, not a control variable. TO and
    // BY may come in either order; each limit expression ends before them since an identifier is
    // not a binary operator.
    if (kind() == LEX_IDENTIFIER && k != VOC_WHILE && k != VOC_UNTIL) {
      assignment();
      if (keyword() == VOC_TO) {
        keywordItem(VOC_TO);
        expression();
        if (keyword() == VOC_BY) {
          keywordItem(VOC_BY);
          expression();
        }
      } else if (keyword() == VOC_BY) {
        keywordItem(VOC_BY);
        expression();
        if (keyword() == VOC_TO) {
          keywordItem(VOC_TO);
          expression();
        }
      }
    }
    // At most two conditions are taken. A third is left in hand, and the semicolon required after
    // the statement is then inserted in front of it.
    for (int i = 0; i < 2; ++i) {
      const int16_t w = keyword();
      if (w != VOC_WHILE && w != VOC_UNTIL)
        break;
      keywordItem(w);
      parenthesisedExpression();
    }
  }
  closeSublist();
}

// What a statement parser reports besides the list it built: the class of the item as it stands
// inside a procedure, and whether NEXT_ITEM must still require a semicolon.
struct Parsed {
  int16_t item_class = CLASS_STMT + CLASS_IN_PROC;
  bool semicolon = true;
};

Parsed keywordStatement(int16_t k) {
  Parsed p;
  // Sets the class and consumes the statement keyword, so each case below begins at the token
  // after it.
  auto klass = [&](int16_t c) {
    p.item_class = c;
    keywordItem(k, c);
  };
  switch (k) {
  case VOC_ACTIVATE:
    klass(16);
    nameList(true);
    break;
  case VOC_DEACTIVATE:
  case VOC_NOSCAN:
  case VOC_RESCAN:
  case VOC_SCAN:
    klass(16);
    nameList(false);
    break;
  case VOC_DECLARE:
    klass(17);
    for (;;) {
      declarationItem();
      if (kind() != LEX_COMMA)
        break;
      accept(LEX_COMMA);
    }
    break;
  case VOC_DO:
    klass(18);
    if (kind() != LEX_SEMICOLON)
      doClause();
    break;
  case VOC_END:
  case VOC_ITERATE:
  case VOC_LEAVE:
    klass(k == VOC_END ? 19 : 16);
    if (kind() == LEX_IDENTIFIER)
      nameItem();
    break;
  case VOC_GO:
    klass(16);
    if (keyword() != VOC_TO)
      throw SyntaxError{};
    keywordItem(VOC_TO);
    reference();
    break;
  case VOC_GOTO:
    klass(16);
    reference();
    break;
  case VOC_INCLUDE:
    klass(16);
    for (;;) {
      if (kind() == LEX_STRING) {
        stringItem();
      } else if (kind() == LEX_LPAREN) {
        accept(LEX_LPAREN);
        nameItem();
        require(LEX_RPAREN);
      } else {
        nameItem();
        if (kind() == LEX_LPAREN) {
          accept(LEX_LPAREN);
          nameItem();
          require(LEX_RPAREN);
        }
      }
      if (kind() != LEX_COMMA)
        break;
      accept(LEX_COMMA);
    }
    break;
  case VOC_NOTE:
    klass(16);
    require(LEX_LPAREN);
    expression();
    if (kind() == LEX_COMMA) {
      accept(LEX_COMMA);
      expression();
    }
    require(LEX_RPAREN);
    break;
  case VOC_REPLACE: {
    klass(16);
    nameItem();
    const int16_t w = keyword();
    if (w != VOC_BY && w != VOC_WITH)
      throw SyntaxError{};
    keywordItem(w);
    if (kind() == LEX_MINUS) {
      consume();
      if (kind() != LEX_INTEGER && kind() != LEX_REAL)
        throw SyntaxError{};
      numberItem(true);
    } else if (kind() == LEX_STRING || kind() == LEX_BIT_STR || kind() == LEX_GRAPHIC_STR) {
      // The replacement is the constant as written.
      const int16_t *source = current().text;
      stringItem();
      TXT_NODE *constant = run().list->previous;
      constant->operand1 = reinterpret_cast<intptr_t>(source);
      constant->operand2 = 8;
      constant->operand3 = source ? *source : 0;
      constant->flags = kSourceText;
    } else if (kind() == LEX_INTEGER || kind() == LEX_REAL || kind() == LEX_NATURAL) {
      numberItem(false);
    } else {
      throw SyntaxError{};
    }
    break;
  }
  case VOC_RETURN:
    klass(16);
    if (kind() == LEX_LPAREN)
      parenthesisedExpression();
    break;
  case VOC_SELECT:
    klass(24);
    if (kind() == LEX_LPAREN)
      parenthesisedExpression();
    break;
  case VOC_WHEN:
    klass(25);
    require(LEX_LPAREN);
    for (;;) {
      expression();
      if (kind() != LEX_COMMA)
        break;
      accept(LEX_COMMA);
    }
    require(LEX_RPAREN);
    // The unit that follows WHEN, like the one after THEN, ELSE or OTHERWISE, is returned as an
    // item of its own, so no semicolon belongs to this one. IF likewise stops before THEN.
    p.semicolon = false;
    break;
  case VOC_IF:
    klass(20);
    expression();
    p.semicolon = false;
    break;
  case VOC_THEN:
  case VOC_ELSE:
  case VOC_OTHERWISE:
    klass(k == VOC_THEN ? 21 : k == VOC_ELSE ? 22 : 26);
    p.semicolon = false;
    break;
  case VOC_NOPRINT:
  case VOC_PAGE:
  case VOC_POP:
  case VOC_PRINT:
  case VOC_PUSH:
    klass(CLASS_DIRECTIVE);
    break;
  case VOC_SKIP:
    klass(CLASS_DIRECTIVE);
    if (kind() == LEX_LPAREN) {
      accept(LEX_LPAREN);
      if (kind() != LEX_INTEGER)
        throw SyntaxError{};
      // The number is stored directly in operand1, unlike a TXT_NUMBER element, which has a
      // descriptor and a pointer to the value.
      TXT_NODE *node = append(TXT_INT);
      node->operand1 = decimalValue(current().text);
      consume();
      require(LEX_RPAREN);
    }
    break;
  case VOC_OPTION:
    klass(CLASS_DIRECTIVE);
    nameItem();
    if (kind() == LEX_LPAREN) {
      accept(LEX_LPAREN);
      if (kind() == LEX_IDENTIFIER)
        nameItem();
      else if (kind() == LEX_INTEGER)
        numberItem(false);
      else if (kind() == LEX_STRING)
        stringItem();
      else
        throw SyntaxError{};
      require(LEX_RPAREN);
    }
    break;
  default:
    throw SyntaxError{};
  }
  return p;
}

Parsed procedureStatement() {
  Parsed p;
  p.item_class = 23;
  keywordItem(VOC_PROCEDURE, 23);
  if (kind() == LEX_LPAREN) {
    accept(LEX_LPAREN);
    for (;;) {
      nameItem();
      if (kind() != LEX_COMMA)
        break;
      accept(LEX_COMMA);
    }
    require(LEX_RPAREN);
  }
  for (;;) {
    const int16_t k = keyword();
    if (k == VOC_RETURNS) {
      returnsClause();
    } else if (k == VOC_STATEMENT || k == VOC_CHARACTER || k == VOC_FIXED) {
      keywordItem(k);
    } else {
      break;
    }
  }
  return p;
}

Parsed statement() {
  bool labelled = false;
  while (labelAhead()) {
    labelled = true;
    nameItem();
    // labelAhead has already found the colon behind the subscripts, so this loop is sure to end.
    while (kind() != LEX_COLON) {
      append(TXT_LEXEME, kind());
      consume();
    }
    accept(LEX_COLON);
  }
  Parsed p;
  // A null statement. The semicolon is left for NEXT_ITEM to consume; for a label at the end of
  // input, require() supplies one with 3257.
  if (kind() == LEX_SEMICOLON || (labelled && kind() == LEX_EOF))
    return p;
  // Tested before assignmentAhead, so after a label PROCEDURE is a keyword whatever follows it.
  // Without a label it can still be assigned to, and otherwise it is a syntax error.
  if (labelled && keyword() == VOC_PROCEDURE)
    return procedureStatement();
  if (assignmentAhead()) {
    p.item_class = 16;
    assignment();
    return p;
  }
  const int16_t k = keyword();
  if (k == VOC_NONE_SUCH || k == VOC_PROCEDURE)
    throw SyntaxError{};
  return keywordStatement(k);
}

// ---- Text runs

bool blankFrom(const char *from, const char *to) {
  for (const char *p = from; p < to; ++p)
    if (*p != ' ')
      return false;
  return true;
}

// The text lies directly behind the structure, hence the combined size. The next pointer is copied
// as well, so callers must relink the copy.
SRC_RECORD *copyRecord(const SRC_RECORD &record) {
  const auto size = static_cast<int32_t>(sizeof(SRC_RECORD)) + record.text_length;
  auto *copy = static_cast<SRC_RECORD *>(GET_STORAGE(size));
  std::memcpy(copy, &record, static_cast<size_t>(size));
  return copy;
}

// Reads program text up to a percent sign or the end of the unit. Answers the
// class of the run, or 0 when a statement starts at once.
int16_t textRun() {
  RunState &s = run();
  SRC_UNIT &unit = *s.unit;
  SRC_RECORD *first = unit.cursor;
  if (!first)
    return CLASS_EOI;
  // These two states carry over from record to record, so a percent sign inside a comment or
  // string that began earlier does not start a statement. A doubled quote closes and reopens the
  // string, which comes to the same thing.
  bool comment = false;
  char quote = 0;
  bool text = false;
  SRC_RECORD *last = nullptr;
  // Margins count columns from 1 while the index counts from 0; a left margin of 0 or less is
  // taken as column 1.
  const int32_t left = (s.left_margin > 0 ? s.left_margin : 1) - 1;
  for (SRC_RECORD *record = first; record; record = record->next) {
    char *chars = record->text();
    const int32_t end = record->text_length < s.right_margin ? record->text_length : s.right_margin;
    bool record_text = false;
    for (int32_t i = left; i < end; ++i) {
      const char c = chars[i];
      if (comment) {
        if (c == '*' && i + 1 < end && chars[i + 1] == '/') {
          comment = false;
          ++i;
        }
      } else if (quote) {
        if (c == quote)
          quote = 0;
      } else if (c == '/' && i + 1 < end && chars[i + 1] == '*') {
        comment = true;
        ++i;
      } else if (c == '\'' || c == '"') {
        quote = c;
        record_text = true;
      } else if (c == '%') {
        s.position = makePosition(record->file, record->line);
        if (!blankFrom(chars + left, chars + i)) {
          // Program text before the percent sign: split the record.
          SRC_RECORD *copy = copyRecord(*record);
          // The two halves are blanked in place instead of shifted, so text and statement keep
          // their columns. The original keeps what precedes the percent sign and ends the run; the
          // copy becomes the cursor and starts the statement.
          std::memset(copy->text() + left, ' ', static_cast<size_t>(i - left));
          std::memset(chars + i, ' ', static_cast<size_t>(record->text_length - i));
          copy->next = record->next;
          record->next = copy;
          unit.cursor = copy;
          last = record;
          text = text || record_text || !blankFrom(chars + left, chars + i);
        } else {
          unit.cursor = record;
        }
        if (!last)
          return CLASS_NONE;
        s.text_first = first;
        s.text_last = last;
        return text ? CLASS_TEXT : CLASS_BLANK_TEXT;
      } else if (c != ' ') {
        record_text = true;
      }
    }
    // Comment characters do not set record_text, so a run of whole records with nothing but blanks
    // and comments is reported as CLASS_BLANK_TEXT.
    text = text || record_text;
    last = record;
    s.position = makePosition(record->file, record->line);
  }
  unit.cursor = nullptr;
  s.text_first = first;
  s.text_last = last;
  return text ? CLASS_TEXT : CLASS_BLANK_TEXT;
}

// The lexer starts over at the unit's scan cursor.
void restartLexer() {
  RunState &s = run();
  s.lex_primed = false;
  s.chars = s.chars_end = nullptr;
  s.end_of_input = false;
  s.ring_current = 0;
  s.previous_text = nullptr;
}

// After a statement at the top level: the rest of its record is read as text
// again, or passed over when it is blank.
void resumeText() {
  RunState &s = run();
  // A token still in hand belongs to the next item, as THEN does after IF, and resuming text would
  // lose it. NEXT_ITEM makes the same test and skips textRun in that case.
  if (s.ring_current != 0 || s.lex_class == CLASS_EOF || !s.record || !s.lex_char_at)
    return;
  SRC_RECORD *record = s.record;
  char *chars = record->text();
  const char *at = s.lex_char_at;
  const int32_t end = record->text_length < s.right_margin ? record->text_length : s.right_margin;
  if (at < chars || at >= chars + end)
    return;
  const int32_t left = (s.left_margin > 0 ? s.left_margin : 1) - 1;
  if (!blankFrom(at, chars + end)) {
    SRC_RECORD *copy = copyRecord(*record);
    // Blanking up to the lexer's position keeps the finished statement from being read twice. The
    // copy goes in front of the unit's cursor, where textRun finds it first.
    std::memset(copy->text() + left, ' ', static_cast<size_t>(at - chars - left));
    copy->next = s.unit->cursor;
    s.unit->cursor = copy;
  }
  restartLexer();
}

} // namespace

// Drops the token in hand and any sublists left open by an exception. The current list needs no
// reset, because NEXT_ITEM sets a new one for each statement.
void resetStatementParser() {
  restartLexer();
  run().sublists.clear();
}

// Delivers one item per call. A text run comes back with a null list and its records in text_first
// and text_last; a statement comes back as a list that starts with a marker holding its position.
void NEXT_ITEM(int depth, int16_t &item_class, TXT_NODE *&statement_list) {
  RunState &s = run();
  statement_list = nullptr;
  bool percent = false;
  if (depth == 0 && s.ring_current == 0) {
    const int16_t text = textRun();
    if (text != CLASS_NONE) {
      item_class = text;
      return;
    }
    restartLexer();
  }
  if (kind() == LEX_PERCENT) {
    consume();
    percent = true;
  }
  if (kind() == LEX_EOF) {
    item_class = CLASS_EOI;
    return;
  }
  s.position = current().position;
  TXT_NODE *head = newTxt(TXT_END_OF_LIST);
  TXT_NODE *marker = newTxt(TXT_STMT_MARKER);
  marker->operand2 = s.position;
  appendTo(head, marker);
  s.list = head;
  s.sublists.clear();
  Parsed parsed;
  try {
    parsed = statement();
    if (parsed.semicolon)
      require(LEX_SEMICOLON);
  } catch (const SyntaxError &) {
    // Running out of input at the top level without a percent sign is the normal end, so no
    // message is queued.
    if (kind() == LEX_EOF && !percent && depth == 0) {
      item_class = CLASS_EOI;
      return;
    }
    if (kind() == LEX_IN_ERROR) {
      QUEUE_MESSAGE(3565);
    } else {
      if (current().text)
        addNameInsert(current().text);
      QUEUE_MESSAGE(3552);
    }
    while (kind() != LEX_SEMICOLON && kind() != LEX_EOF)
      consume();
    if (kind() == LEX_SEMICOLON)
      consume();
    // Whatever was parsed before the error is dropped. The list is rebuilt as marker and
    // semicolon, so the caller receives a well-formed null statement and can go on with the next
    // item.
    head->next = head->previous = head;
    appendTo(head, marker);
    s.sublists.clear();
    s.list = head;
    append(TXT_LEXEME, LEX_SEMICOLON);
    parsed = Parsed{};
  }
  int16_t klass = parsed.item_class;
  // The parsers give the class used inside a procedure. At depth 0, or after a percent sign at any
  // depth, the statement is outside that context and CLASS_IN_PROC is taken off.
  if (klass >= 16 && (depth == 0 || percent))
    klass = static_cast<int16_t>(klass - CLASS_IN_PROC);
  if (klass == CLASS_DIRECTIVE && depth > 0 && !percent)
    QUEUE_MESSAGE(3626);
  if (depth == 0 || percent)
    resumeText();
  item_class = klass;
  statement_list = head;
}

} // namespace nmac
