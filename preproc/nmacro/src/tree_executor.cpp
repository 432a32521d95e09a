// The tree executor: walks a unit's group tree, hands text groups to the
// source scanner, writes listing directives and runs macro statements.
#include "nmac_eval.h"
#include "nmac_lexer.h"
#include "nmac_parser.h"
#include "nmac_run.h"
#include "nmac_symbols.h"
#include "nmac_tree.h"
#include "pp_pli_services.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace nmac {
namespace {

// directive() pads or cuts its text to this length, so each record it writes is exactly 80
// characters long.
constexpr size_t kDirectiveLength = 80;

// An interned text is a halfword length followed directly by its characters, so interned + 1 is
// the first character. A null pointer gives an empty string.
std::string textOf(const int16_t *interned) {
  return interned ? std::string(reinterpret_cast<const char *>(interned + 1),
                                static_cast<size_t>(*interned))
                  : std::string();
}

// The request only points at the caller's text, so the string must stay alive and unchanged until
// the service returns. File and line come from the current position, which firstItem() keeps up to
// date.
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
    // The position moves only for statements outside macro invocations. While a macro body runs,
    // this function leaves it alone, so records and messages that use it keep the position set
    // outside.
    if (s.scope == s.outer_scope && !s.invocation)
      s.position = static_cast<int32_t>(e->operand2);
    e = e->next;
  }
  // Each pass drops one label: a name and everything up to the next colon. For "A: B: GO" the
  // first pass moves to B, the second to GO, and the keyword ends the loop.
  while (e != list && e->kind == TXT_NAME) {
    TXT_NODE *f = e->next;
    while (f != list && !(f->kind == TXT_LEXEME && f->number == LEX_COLON))
      f = f->next;
    // With no colon ahead the name is no label but the first item itself.
    if (f == list)
      break;
    e = f->next;
  }
  return e;
}

// Any kind other than a name, a string or a number gives an empty text.
std::string valueText(const TXT_NODE &e) {
  if (e.kind == TXT_NAME || e.kind == TXT_STRING)
    return textOf(reinterpret_cast<const int16_t *>(e.operand1));
  if (e.kind == TXT_NUMBER) {
    int32_t value;
    // The binary value sits in the four bytes after the pool string's header. Copying the bytes
    // makes no demand on their alignment.
    std::memcpy(&value, reinterpret_cast<const POOL_STRING *>(e.operand3) + 1, 4);
    return std::to_string(value);
  }
  return {};
}

// The directive is rebuilt from its keyword in a fixed spelling instead of being copied from the
// source, so spacing and labels in the source do not reach the record.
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
    // Without an integer the count is 1, which is written as " % SKIP(001);". If the list holds
    // several integers, the last one counts.
    int64_t count = 1;
    for (TXT_NODE *e = keyword->next; e != list; e = e->next)
      if (e->kind == TXT_INT)
        count = e->operand1;
    // The count is written in a field of three digits, so 1000 gives message 3265 and goes out as
    // 999.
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
    // An argument is taken only when the parenthesis follows the word directly, and only the first
    // element inside it is used.
    if (word->next != list && word->next->kind == TXT_LEXEME && word->next->number == LEX_LPAREN)
      text += "(" + valueText(*word->next->next) + ")";
    text += ";";
    break;
  }
  default:
    LOGIC_ERROR("SCAN_A_TREE");
  }
  // resize() works both ways: " % PAGE;" has 8 characters and gains 72 blanks, while a text beyond
  // 80 characters loses its tail.
  text.resize(kDirectiveLength, ' ');
  writeRecord(text);
}

// One active loop of an activation, innermost first.
struct DO_CONTROL {
  // 1 is endless, 2 to 4 have only WHILE or UNTIL, 5 to 8 have BY without TO, 9 to 12 count up to
  // TO, 13 to 16 count down to TO, and 17 runs once. Within the groups from 5 on, WHILE adds 1 and
  // UNTIL adds 2 to the first number. doGroup() builds the code and loopStep() takes it apart, so
  // the two must change together.
  uint8_t type;
  uint8_t variable_type;
  int32_t to;
  int32_t by;
  // The control variable's value as a number. The test against TO uses it, so a CHARACTER variable
  // need not be converted again.
  int32_t current;
  DO_CONTROL *enclosing;
  // Points to an int32_t when variable_type is EXP_FIXED, otherwise to a CHAR_STORAGE. It stays
  // null in a loop without a control variable.
  void *variable;
  GRP_NODE *body;
  // Both expressions are nodes of the statement's list and not owned by the record. They are
  // evaluated anew on each pass, unlike to and by, which are fixed on entry.
  const TXT_NODE *while_expression;
  const TXT_NODE *until_expression;
};

bool isLexeme(const TXT_NODE *e, int16_t number) {
  return e->kind == TXT_LEXEME && e->number == number;
}
bool isKeyword(const TXT_NODE *e, int16_t number) {
  return e->kind == TXT_KEYWORD && e->number == number;
}
bool isExpression(const TXT_NODE *e) { return e->kind == nestedKind(TXT_EXPR); }
// The result is the head of a circular list: its next is the first element, and a walk ends on
// coming back to the head.
const TXT_NODE *listOf(const TXT_NODE *e) {
  return reinterpret_cast<const TXT_NODE *>(e->operand1);
}

// The node's own links and its storage are left as they are.
void unlinkNode(TXT_NODE *e) {
  e->previous->next = e->next;
  e->next->previous = e->previous;
}

// The statement becomes a null statement: its items from FIRST on give way
// to a semicolon.
void makeNull(TXT_NODE *list, TXT_NODE *first) {
  while (first != list) {
    TXT_NODE *next = first->next;
    unlinkNode(first);
    first = next;
  }
  // The semicolon goes in just before the list head, so it is the last item. statement() takes a
  // leading lexeme for the null statement, so a rejected statement that runs again, say in a loop,
  // does nothing and gives no second message.
  auto *semicolon = static_cast<TXT_NODE *>(GET_STORAGE(sizeof(TXT_NODE)));
  std::memset(semicolon, 0, sizeof *semicolon);
  semicolon->kind = TXT_LEXEME;
  semicolon->number = LEX_SEMICOLON;
  semicolon->previous = list->previous;
  semicolon->next = list;
  list->previous->next = semicolon;
  list->previous = semicolon;
}

// The result is read before the pop, because it belongs to the entry on top of the stack. The
// expression stack ends as high as it began; integerOf() works the same way.
bool truthOf(const TXT_NODE *expression) {
  ORXNAEX(expression);
  const bool truth = EXP_IS_TRUE(stackTop()) != 0;
  POP_VALUES(1);
  return truth;
}

int32_t integerOf(const TXT_NODE *expression) {
  ORXNAEX(expression);
  const int32_t value = EXP_GET_INT_VALUE(stackTop());
  POP_VALUES(1);
  return value;
}

// Outside macro invocations.
bool outerLevel() { return run().scope == run().outer_scope && !run().invocation; }

// The node after NODE: its next sibling, else that of the nearest ancestor
// that has one (a THEN, WHEN or OTHERWISE unit finishes its IF or SELECT).
GRP_NODE *after(GRP_NODE *node) {
  // After the last statement of a THEN unit the climb reaches the IF clause, whose sibling may be
  // the ELSE clause. Stepping on to the clause's parent, the whole IF group, keeps the ELSE from
  // running as well. WHEN clauses need the same step so that the next WHEN is not entered.
  while (node) {
    if (node->next)
      return node->next;
    node = node->parent;
    if (node && (node->kind == GRP_IF_CLAUSE || node->kind == GRP_WHEN_CLAUSE ||
                 node->kind == GRP_OTHER_CLAUSE))
      node = node->parent;
  }
  return nullptr;
}

// The loop type of a DO with no clause that could end it.
constexpr uint8_t kLoopOnce = 17;

// An empty body sends control past the whole group.
GRP_NODE *enter(GRP_NODE *body, GRP_NODE *group) { return body ? body : after(group); }

// Stores TEXT into a CHARACTER variable, growing its buffer to MINIMUM or
// to the text's Mersenne size.
// TEXT may lie in the target's own storage (a variable assigned to itself): it is moved, and a
// new block leaves the old one where it is until the run ends.
void storeChars(CHAR_STORAGE &target, std::string_view text, int32_t minimum = 0) {
  const auto length = static_cast<int32_t>(text.size());
  // The work charged grows with the length of the text, on top of the step counted for the
  // statement.
  COUNT_STEP(length / kBytesPerStep);
  // word0 is the size of the buffer and length the part in use. A shorter text reuses the buffer,
  // so the size never shrinks here.
  if (target.word0 < length || !target.address) {
    const int32_t size = minimum > 0 ? minimum : TMP_MERSENNE(length);
    target.address = static_cast<char *>(GET_STORAGE(size > 0 ? size : 1));
    target.word0 = size;
  }
  if (length > 0)
    std::memmove(target.address, text.data(), text.size());
  target.length = length;
}

class Activation {
public:
  ~Activation() {
    // An exit through the exit label leaves the records to the end of the
    // run; a normal return frees them here.
    if (std::uncaught_exceptions() == 0)
      freeLoops(-1);
  }
  void walk(GRP_NODE *root);

private:
  // Next lets walk() go on with after(node). Jump means that jump_ has been set and is taken
  // instead. Return ends this activation's walk at once.
  enum class Flow { Next, Jump, Return };

  Flow execute(GRP_NODE &node);
  Flow statement(GRP_NODE &node);
  Flow doGroup(GRP_NODE &node);
  Flow ifGroup(GRP_NODE &node);
  Flow selectGroup(GRP_NODE &node);
  Flow loopStep(GRP_NODE &end);
  Flow goTo(GRP_NODE &node, TXT_NODE *list, TXT_NODE *first);
  Flow iterateOrLeave(GRP_NODE &node, TXT_NODE *list, TXT_NODE *first);
  void include(TXT_NODE *list, TXT_NODE *first);
  void note(TXT_NODE *first);
  void replace(TXT_NODE *first);
  void assignment(const TXT_NODE &holder);

  void pushLoop(const DO_CONTROL &loop);
  // Frees the N innermost loops (all when N is negative).
  void freeLoops(int n);
  void increment(DO_CONTROL &loop);

  // The innermost loop comes first. Whenever control leaves a loop its record must be freed, since
  // loopStep() takes the first record to be that of the END it is handling.
  DO_CONTROL *loops_ = nullptr;
  // Valid only together with Flow::Jump. A null pointer is a proper value and ends the walk.
  GRP_NODE *jump_ = nullptr;
};

void Activation::pushLoop(const DO_CONTROL &loop) {
  // The caller's record is a local of doGroup(), so it is copied into storage that lasts until the
  // loop ends.
  auto *record = static_cast<DO_CONTROL *>(GET_STORAGE(sizeof(DO_CONTROL)));
  *record = loop;
  record->enclosing = loops_;
  loops_ = record;
}

void Activation::freeLoops(int n) {
  // A negative N never reaches zero, so the loop runs until the chain is empty. A count larger
  // than the chain stops there too.
  while (loops_ && n != 0) {
    DO_CONTROL *enclosing = loops_->enclosing;
    FREE_STORAGE(loops_, sizeof(DO_CONTROL));
    loops_ = enclosing;
    if (n > 0)
      --n;
  }
}

// Nested groups are entered by jumping to their first node and left through after(), not by
// recursion. That lets GO TO, ITERATE and LEAVE move between nesting levels without unwinding any
// calls.
void Activation::walk(GRP_NODE *root) {
  GRP_NODE *node = root;
  while (node) {
    switch (execute(*node)) {
    case Flow::Next:
      node = after(node);
      break;
    case Flow::Jump:
      node = jump_;
      break;
    case Flow::Return:
      return;
    }
  }
}

Activation::Flow Activation::execute(GRP_NODE &node) {
  // Each executed node is counted, so a loop is charged again on every pass.
  COUNT_STEP();
  switch (node.kind) {
  case GRP_TXT:
    ORXNSCN(node);
    return Flow::Next;
  case GRP_DIRECTIVE:
    directive(node);
    return Flow::Next;
  case GRP_STMT:
    return statement(node);
  case GRP_DO_GROUP:
    return doGroup(node);
  case GRP_IF_THEN:
    return ifGroup(node);
  case GRP_SELECTION:
    return selectGroup(node);
  default:
    return Flow::Next; // procedures are entered by invocation only
  }
}

Activation::Flow Activation::statement(GRP_NODE &node) {
  auto *list = static_cast<TXT_NODE *>(node.head);
  TXT_NODE *first = firstItem(list);
  if (first == list || first->kind == TXT_LEXEME)
    return Flow::Next; // the null statement
  // An item that is neither a lexeme nor a keyword is taken for a nested assignment; assignment()
  // checks its shape.
  if (first->kind != TXT_KEYWORD) {
    assignment(*first);
    return Flow::Next;
  }
  const int16_t verb = first->number;
  switch (verb) {
  case VOC_ACTIVATE:
  case VOC_RESCAN:
  case VOC_SCAN:
  case VOC_DEACTIVATE:
  case VOC_NOSCAN:
    // The five verbs share one walk over the names; commas and other elements are passed over.
    for (TXT_NODE *e = first->next; e != list; e = e->next) {
      if (e->kind != TXT_NAME)
        continue;
      // A keyword right after a name is that name's option. Only ACTIVATE uses it; RESCAN is
      // handled as ACTIVATE without an option.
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
    return Flow::Next;
  // Running a DECLARE only sets the scan options of its nested declaration lists.
  case VOC_DECLARE:
    for (TXT_NODE *e = first->next; e != list; e = e->next)
      if (e->kind == nestedKind(TXT_DCL_LIST))
        SET_SCAN_OPTIONS(*e);
    return Flow::Next;
  case VOC_GO:
  case VOC_GOTO:
    return goTo(node, list, first);
  case VOC_INCLUDE:
    include(list, first);
    return Flow::Next;
  case VOC_ITERATE:
  case VOC_LEAVE:
    return iterateOrLeave(node, list, first);
  case VOC_NOTE:
    note(first);
    return Flow::Next;
  case VOC_REPLACE:
    replace(first);
    return Flow::Next;
  case VOC_RETURN:
    if (outerLevel()) {
      QUEUE_MESSAGE(3957);
      makeNull(list, first);
      return Flow::Next;
    }
    freeLoops(-1);
    for (const TXT_NODE *e = first->next; e != list; e = e->next)
      if (isExpression(e)) {
        // The value is not popped: it is still on top of the expression stack when the walk ends.
        ORXNAEX(e);
        break;
      }
    return Flow::Return;
  // The kind of the parent tells what the END closes: a simple DO just runs on, a loop takes its
  // next step, and anything else, such as a procedure, returns.
  case VOC_END: {
    const GRP_NODE *parent = node.parent;
    if (!parent || parent->kind == GRP_DO_SIMPLE)
      return Flow::Next;
    if (parent->kind == GRP_DO_LOOP)
      return loopStep(node);
    return Flow::Return;
  }
  default:
    return Flow::Next;
  }
}

void Activation::assignment(const TXT_NODE &holder) {
  // The nested list holds target, operator and source in that order.
  const TXT_NODE *list = listOf(&holder);
  const TXT_NODE *target = list->next;
  const TXT_NODE *op = target->next;
  const TXT_NODE *source = op->next;
  if (target == list || op == list || source == list || op->kind != TXT_ASSIGN_OP)
    LOGIC_ERROR("SCAN_A_TREE");
  // The target is evaluated to a reference, not just a value: its entry gives the storage to write
  // to and the symbol to mark.
  ORXNAEX(target);
  const EXP_ENTRY &t = stackEntry(stackTop());
  if (t.storage_class == EXP_ARRAY) {
    QUEUE_MESSAGE(3814);
    EXIT_TO_DRIVER();
  }
  if (t.storage_class != EXP_VARIABLE || t.type == EXP_LABEL) {
    QUEUE_MESSAGE(3801);
    EXIT_TO_DRIVER();
  }
  // These are copied because t refers to a stack entry, and evaluating the source works on that
  // same stack.
  const uint8_t type = t.type;
  void *storage = t.storage;
  auto *symbol = static_cast<SYM_ENTRY *>(t.value);
  ORXNAEX(source);
  const int32_t top = stackTop();
  if (type == EXP_FIXED) {
    auto &value = *static_cast<int32_t *>(storage);
    const int32_t b = EXP_GET_INT_VALUE(top);
    switch (op->number) {
    case LEX_EQUALS:
      value = b;
      break;
    case LEX_PLUS_EQUALS:
    case LEX_MINUS_EQUALS:
    case LEX_STAR_EQUALS:
    case LEX_SLASH_EQUALS: {
      // The index is the operator's distance from LEX_PLUS_EQUALS, so the four compound operators
      // must have consecutive codes in this order. For "*=" the distance is 2, which picks
      // LEX_STAR.
      static const int16_t kOperation[] = {LEX_PLUS, LEX_MINUS, LEX_STAR, LEX_SLASH};
      value = FIXED_OPERATION(kOperation[op->number - LEX_PLUS_EQUALS], value, b);
      break;
    }
    default:
      QUEUE_MESSAGE(3803);
      EXIT_TO_DRIVER();
    }
  } else if (type == EXP_CHAR) {
    auto &chars = *static_cast<CHAR_STORAGE *>(storage);
    // The value is read where it lies: a copy of a long text on every assignment cost a block
    // of its size each time.
    const int32_t added_length = EXP_GET_STR_LEN(top);
    // The view points at the characters of the stack's top value, so it may be used only until the
    // values are popped at the end.
    const std::string_view added(EXP_GET_STR_ADDR(top), static_cast<size_t>(added_length));
    if (op->number == LEX_EQUALS) {
      storeChars(chars, added);
    } else if (op->number == LEX_DBL_VRULE_EQUALS) {
      // The sum is formed in 64 bits so that two long texts cannot overflow it before the limit is
      // tested.
      const int64_t length =
          static_cast<int64_t>(chars.length) + static_cast<int64_t>(added.size());
      if (length > kWorkAreaSize) {
        addIntegerInsert(chars.length);
        addIntegerInsert(static_cast<int32_t>(added.size()));
        QUEUE_MESSAGE(3812);
        EXIT_TO_DRIVER();
      }
      // The joined text is built apart from the target, so appending a variable to itself reads
      // its old characters before storeChars() overwrites or replaces the buffer.
      std::string text(chars.address ? chars.address : "", static_cast<size_t>(chars.length));
      text.append(added);
      storeChars(chars, text);
    } else {
      QUEUE_MESSAGE(3804);
      EXIT_TO_DRIVER();
    }
  } else {
    LOGIC_ERROR("SCAN_A_TREE");
  }
  // Not every target has a symbol, hence the test.
  if (symbol)
    symbol->proc_flags |= PROC_ASSIGNED;
  // Removes the source value and the target reference together.
  POP_VALUES(2);
}

Activation::Flow Activation::doGroup(GRP_NODE &node) {
  auto *statement_node = static_cast<GRP_NODE *>(node.head);
  if (!statement_node)
    return Flow::Next;
  auto *list = static_cast<TXT_NODE *>(statement_node->head);
  // Called for its effect on the current position; the item it returns is not needed.
  firstItem(list);
  auto *body = static_cast<GRP_NODE *>(statement_node->body);
  // A simple DO keeps no loop record, so its END has nothing to free.
  if (statement_node->kind != GRP_DO_LOOP) {
    jump_ = enter(body, &node);
    return Flow::Jump;
  }
  const TXT_NODE *clauses = nullptr;
  for (const TXT_NODE *e = list->next; e != list; e = e->next)
    if (e->kind == nestedKind(TXT_KEYED_LIST))
      clauses = listOf(e);
  if (!clauses)
    LOGIC_ERROR("SCAN_A_TREE");
  DO_CONTROL loop{};
  loop.body = body;
  const TXT_NODE *e = clauses->next;
  // Leaves the group before a record has been pushed, so there is none to free.
  auto skip = [&] {
    jump_ = after(&node);
    return Flow::Jump;
  };
  auto expressionAfter = [&](const TXT_NODE *keyword) {
    const TXT_NODE *x = keyword->next;
    while (x != clauses && !isExpression(x))
      x = x->next;
    if (x == clauses)
      LOGIC_ERROR("SCAN_A_TREE");
    return x;
  };
  // An endless loop needs no further clause, so the rest of the list is not looked at.
  if (e != clauses && (isKeyword(e, VOC_LOOP) || isKeyword(e, VOC_FOREVER))) {
    loop.type = 1;
    pushLoop(loop);
    jump_ = enter(body, &node);
    return Flow::Jump;
  }
  bool controlled = false;
  bool has_to = false;
  bool has_by = false;
  int32_t initial = 0;
  // The clauses are evaluated in the order they are written. A keyword branch moves e on to its
  // expression, so the loop's own step then goes past both.
  for (; e != clauses; e = e->next) {
    if (e->kind == nestedKind(TXT_ASSIGNMENT)) {
      const TXT_NODE *parts = listOf(e);
      const TXT_NODE *target = parts->next;
      // The operator stands between the target and the source.
      const TXT_NODE *source = target->next->next;
      ORXNAEX(target);
      const EXP_ENTRY &v = stackEntry(stackTop());
      if (v.storage_class == EXP_ARRAY) {
        QUEUE_MESSAGE(3814);
        EXIT_TO_DRIVER();
      }
      if (v.storage_class == EXP_VARIABLE && v.type == EXP_LABEL) {
        QUEUE_MESSAGE(3802);
        EXIT_TO_DRIVER();
      }
      if (v.storage_class != EXP_VARIABLE) {
        QUEUE_MESSAGE(3801);
        EXIT_TO_DRIVER();
      }
      if (v.type != EXP_FIXED && v.type != EXP_CHAR)
        LOGIC_ERROR("SCAN_A_TREE");
      // The address of the storage is kept for the whole loop, so each step updates the variable
      // found on entry.
      loop.variable = v.storage;
      loop.variable_type = v.type;
      if (auto *symbol = static_cast<SYM_ENTRY *>(v.value))
        symbol->proc_flags |= PROC_ASSIGNED;
      POP_VALUES(1);
      initial = integerOf(source);
      controlled = true;
    } else if (isKeyword(e, VOC_BY)) {
      e = expressionAfter(e);
      loop.by = integerOf(e);
      has_by = true;
    } else if (isKeyword(e, VOC_TO)) {
      e = expressionAfter(e);
      loop.to = integerOf(e);
      has_to = true;
    } else if (isKeyword(e, VOC_WHILE)) {
      e = expressionAfter(e);
      loop.while_expression = e;
    } else if (isKeyword(e, VOC_UNTIL)) {
      e = expressionAfter(e);
      loop.until_expression = e;
    } else if (e->kind != TXT_LEXEME) {
      LOGIC_ERROR("SCAN_A_TREE");
    }
  }
  // 0 means no condition, 1 WHILE, 2 UNTIL and 3 both. Added to the first code of a group it gives
  // the type: TO with UNTIL becomes 9 + 2 = 11.
  const int conditions = (loop.while_expression ? 1 : 0) + (loop.until_expression ? 2 : 0);
  if (controlled) {
    if (loop.variable_type == EXP_FIXED)
      *static_cast<int32_t *>(loop.variable) = initial;
    else
      storeChars(*static_cast<CHAR_STORAGE *>(loop.variable), FIXED_TO_CHARACTERS(initial));
    loop.current = initial;
  }
  // WHILE is tested before the first pass and sees the initial value. UNTIL is first tested at the
  // END, so the body runs at least once as far as UNTIL is concerned.
  if (loop.while_expression && !truthOf(loop.while_expression))
    return skip();
  if (!controlled) {
    // Without WHILE, UNTIL, LOOP or FOREVER nothing would end the loop: the body runs once.
    loop.type = static_cast<uint8_t>(conditions == 0 ? kLoopOnce : 1 + conditions);
  } else if (has_to && has_by && loop.by < 0) {
    // For "DO I = 5 TO 1 BY -2" the test is 1 <= 5, and the body runs with 5, 3 and 1. "DO I = 1
    // TO 5 BY -1" is skipped.
    if (!(loop.to <= initial))
      return skip();
    loop.type = static_cast<uint8_t>(13 + conditions);
  } else if (has_to) {
    if (!has_by)
      loop.by = 1;
    if (!(initial <= loop.to))
      return skip();
    loop.type = static_cast<uint8_t>(9 + conditions);
  } else if (has_by) {
    loop.type = static_cast<uint8_t>(5 + conditions);
  } else {
    return skip();
  }
  // The record is pushed only once the loop is certain to start, so the skipping paths leave the
  // chain untouched.
  pushLoop(loop);
  jump_ = enter(body, &node);
  return Flow::Jump;
}

void Activation::increment(DO_CONTROL &loop) {
  // A CHARACTER control variable is converted to a number and back at each step.
  COUNT_STEP(loop.variable_type == EXP_FIXED ? 1 : 8);
  if (loop.variable_type == EXP_FIXED) {
    auto &value = *static_cast<int32_t *>(loop.variable);
    // Adding as unsigned makes a step past the largest value wrap: 2147483647 plus 1 becomes
    // -2147483648 instead of undefined behaviour.
    value = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(loop.by));
    loop.current = value;
    return;
  }
  auto &chars = *static_cast<CHAR_STORAGE *>(loop.variable);
  // An empty CHARACTER variable counts as 0.
  int32_t value = 0;
  if (chars.length > 0)
    run().pli->ORXPCCAA(chars.address, chars.length, value);
  value = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(loop.by));
  // A buffer smaller than 8 is replaced by one of 15 when it must grow, so the following steps can
  // usually write in place.
  storeChars(chars, FIXED_TO_CHARACTERS(value), chars.word0 < 8 ? 15 : 0);
  loop.current = value;
}

Activation::Flow Activation::loopStep(GRP_NODE &end) {
  DO_CONTROL *loop = loops_;
  if (!loop)
    LOGIC_ERROR("SCAN_A_TREE");
  // The END's parent is the DO statement, and the parent of that is the whole group, whose
  // successor follows the loop.
  GRP_NODE *group = end.parent->parent;
  const auto whileTrue = [&] { return !loop->while_expression || truthOf(loop->while_expression); };
  const auto untilTrue = [&] { return loop->until_expression && truthOf(loop->until_expression); };
  bool again = false;
  const uint8_t type = loop->type;
  if (type < 1 || type > kLoopOnce)
    LOGIC_ERROR("SCAN_A_TREE");
  if (type == kLoopOnce) {
    again = false;
  } else if (type <= 4) {
    switch (type) {
    case 1:
      again = true;
      break;
    case 2:
      again = whileTrue();
      break;
    case 3:
      again = !untilTrue();
      break;
    default:
      // UNTIL is tested first; when it holds, WHILE is not evaluated at all.
      again = !untilTrue() && whileTrue();
      break;
    }
  } else {
    // Type 11 gives (11 - 5) % 4 = 2, an upward loop with UNTIL. Type 14 gives 1, a downward loop
    // with WHILE.
    const int variant = (type - 5) % 4; // 0 none, 1 WHILE, 2 UNTIL, 3 both
    const bool bounded = type >= 9;
    const bool upward = type < 13;
    // UNTIL comes before the increment, so a loop it ends leaves the control variable at the value
    // of the last pass.
    if ((variant & 2) && untilTrue()) {
      again = false;
    } else {
      increment(*loop);
      again = true;
      if (bounded && (upward ? loop->current > loop->to : loop->current < loop->to))
        again = false;
      // WHILE sees the new value and is evaluated only when the limit has not ended the loop.
      if (again && (variant & 1))
        again = whileTrue();
    }
  }
  if (again) {
    jump_ = enter(loop->body, group);
    return Flow::Jump;
  }
  // Only this loop is finished; the records of the loops around it stay for their own END.
  freeLoops(1);
  jump_ = after(group);
  return Flow::Jump;
}

Activation::Flow Activation::ifGroup(GRP_NODE &node) {
  auto *clause = static_cast<GRP_NODE *>(node.head);
  if (!clause)
    return Flow::Next;
  auto *list = static_cast<TXT_NODE *>(clause->head);
  const TXT_NODE *keyword = firstItem(list);
  const TXT_NODE *condition = keyword;
  // The first expression in the clause is the condition.
  while (condition != list && !isExpression(condition))
    condition = condition->next;
  if (condition == list)
    LOGIC_ERROR("SCAN_A_TREE");
  if (truthOf(condition)) {
    jump_ = enter(static_cast<GRP_NODE *>(clause->body), &node);
  } else {
    // The ELSE clause, if there is one, is the next sibling of the IF clause.
    GRP_NODE *otherwise = clause->next;
    jump_ = otherwise && otherwise->kind == GRP_ELSE_CLAUSE
                ? enter(static_cast<GRP_NODE *>(otherwise->body), &node)
                : after(&node);
  }
  return Flow::Jump;
}

Activation::Flow Activation::selectGroup(GRP_NODE &node) {
  auto *select = static_cast<GRP_NODE *>(node.head);
  if (!select)
    return Flow::Next;
  auto *list = static_cast<TXT_NODE *>(select->head);
  const TXT_NODE *selector = firstItem(list);
  while (selector != list && !isExpression(selector))
    selector = selector->next;
  const bool with_selector = selector != list;
  // The selector is evaluated once and stays on the stack while the WHEN values are compared with
  // it.
  if (with_selector)
    ORXNAEX(selector);
  GRP_NODE *otherwise = nullptr;
  for (GRP_NODE *clause = select->next; clause; clause = clause->next) {
    // OTHERWISE is only remembered here, so every WHEN gets its turn first, wherever OTHERWISE
    // stands.
    if (clause->kind == GRP_OTHER_CLAUSE)
      otherwise = clause;
    if (clause->kind != GRP_WHEN_CLAUSE)
      continue;
    auto *when = static_cast<TXT_NODE *>(clause->head);
    firstItem(when);
    // A WHEN may list several expressions. They are tried from left to right, and after the first
    // match no further one is evaluated.
    for (const TXT_NODE *e = when->next; e != when; e = e->next) {
      if (!isExpression(e))
        continue;
      bool match;
      if (with_selector) {
        ORXNAEX(e);
        match = COMPARE_TOP_VALUES() == 0;
        // A match removes both the WHEN value and the selector, since the search is over. A
        // mismatch removes only the WHEN value and keeps the selector for the next comparison.
        POP_VALUES(match ? 2 : 1);
      } else {
        match = truthOf(e);
      }
      if (match) {
        jump_ = enter(static_cast<GRP_NODE *>(clause->body), &node);
        return Flow::Jump;
      }
    }
  }
  // No WHEN matched, so the selector is still on the stack.
  if (with_selector)
    POP_VALUES(1);
  jump_ = otherwise ? enter(static_cast<GRP_NODE *>(otherwise->body), &node) : after(&node);
  return Flow::Jump;
}

// The innermost DO_LOOP that encloses GROUP, below any procedure statement.
const GRP_NODE *enclosingLoop(const GRP_NODE *group) {
  // Stopping at the procedure statement keeps loops outside a procedure from counting for a label
  // inside it.
  for (const GRP_NODE *n = group->parent; n && n->kind != GRP_PROC_STMT; n = n->parent)
    if (n->kind == GRP_DO_LOOP)
      return n;
  return nullptr;
}

Activation::Flow Activation::goTo(GRP_NODE &node, TXT_NODE *list, TXT_NODE *first) {
  const TXT_NODE *reference = first->next;
  while (reference != list && reference->kind != nestedKind(TXT_RFRNC))
    reference = reference->next;
  const TXT_NODE *name = reference != list ? listOf(reference)->next : nullptr;
  const SYM_ENTRY *label = name && name->kind == TXT_NAME
                               ? LOOKUP_SYMBOL(reinterpret_cast<const int16_t *>(name->operand1))
                               : nullptr;
  if (!label || !(label->kind & SYM_LABEL) || !label->label) {
    if (name && name->kind == TXT_NAME)
      addNameInsert(reinterpret_cast<const int16_t *>(name->operand1));
    QUEUE_MESSAGE(3914);
    return Flow::Next;
  }
  // A jump is allowed only when the innermost loop around the label also encloses the GO TO.
  // Jumping into a loop from outside would reach its END without a loop record, so that case gets
  // message 3914 and the next statement runs.
  const GRP_NODE *target_loop = enclosingLoop(label->label);
  int passed = 0;
  bool reached = target_loop == nullptr;
  // Counts the loops being left. From a loop C inside B inside A to a label directly in A, the
  // climb passes C and B, so two records are freed and that of A stays.
  for (const GRP_NODE *n = node.parent; n && n->kind != GRP_PROC_STMT; n = n->parent) {
    if (n == target_loop) {
      reached = true;
      break;
    }
    if (n->kind == GRP_DO_LOOP)
      ++passed;
  }
  if (!reached) {
    addNameInsert(reinterpret_cast<const int16_t *>(name->operand1));
    QUEUE_MESSAGE(3914);
    return Flow::Next;
  }
  freeLoops(passed);
  jump_ = label->label;
  return Flow::Jump;
}

Activation::Flow Activation::iterateOrLeave(GRP_NODE &node, TXT_NODE *list, TXT_NODE *first) {
  const bool iterate = first->number == VOC_ITERATE;
  const TXT_NODE *name =
      first->next != list && first->next->kind == TXT_NAME ? first->next : nullptr;
  const int16_t *wanted = name ? reinterpret_cast<const int16_t *>(name->operand1) : nullptr;
  const SYM_ENTRY *label = wanted ? LOOKUP_SYMBOL(wanted) : nullptr;
  GRP_NODE *target = nullptr;
  int loops_inside = 0;
  for (GRP_NODE *n = node.parent; n && n->kind != GRP_PROC_STMT; n = n->parent) {
    // Without a label the nearest DO group is the target; with one, only the group that carries
    // the label. An unknown label matches nothing and leads to message 3542.
    if (n->kind == GRP_DO_GROUP &&
        (!wanted || (label && (label->kind & SYM_LABEL) && label->label == n))) {
      target = n;
      break;
    }
    if (n->kind == GRP_DO_LOOP)
      ++loops_inside;
  }
  const GRP_NODE *target_statement = target ? static_cast<GRP_NODE *>(target->head) : nullptr;
  int32_t message = 0;
  if (!target) {
    if (wanted)
      addNameInsert(wanted);
    message = wanted ? 3542 : 3543;
  } else if (iterate && target_statement->kind != GRP_DO_LOOP) {
    message = 3956;
  }
  if (message) {
    QUEUE_MESSAGE(message);
    makeNull(list, first);
    return Flow::Next;
  }
  const bool target_is_loop = target_statement->kind == GRP_DO_LOOP;
  // The target's own loop record was counted on the way up.
  if (target_is_loop)
    --loops_inside;
  // Leaving an outer loop from the loop inside it counts 2 on the way up, which becomes 1 after
  // the decrement. ITERATE frees that one and keeps the outer record; LEAVE frees both.
  if (iterate) {
    freeLoops(loops_inside);
    // ITERATE jumps to the last node of the body, where the END stands, so loopStep() does the
    // increment and the tests as on a normal pass.
    GRP_NODE *last = static_cast<GRP_NODE *>(target_statement->body);
    while (last && last->next)
      last = last->next;
    jump_ = last ? last : after(target);
    return Flow::Jump;
  }
  freeLoops(loops_inside + (target_is_loop ? 1 : 0));
  jump_ = after(target);
  return Flow::Jump;
}

// Unlike valueText(), a number gives an empty text here, which include() then passes over.
std::string nameOrString(const TXT_NODE &e) {
  if (e.kind == TXT_NAME || e.kind == TXT_STRING)
    return textOf(reinterpret_cast<const int16_t *>(e.operand1));
  return {};
}

void Activation::include(TXT_NODE *list, TXT_NODE *first) {
  RunState &s = run();
  if (!outerLevel()) {
    QUEUE_MESSAGE(3958);
    makeNull(list, first);
    return;
  }
  // Running an included unit moves the current position, so it is saved for the requests, the
  // messages and the names that follow.
  const int32_t include_position = s.position;
  TXT_NODE *e = first->next;
  while (e != list) {
    std::string name;
    // Three forms are accepted: a name, a name with a member as in LIB(MEM), and a name within
    // parentheses. Other elements are passed over one at a time.
    if (isLexeme(e, LEX_LPAREN)) {
      e = e->next;
      if (e != list)
        name = nameOrString(*e);
      while (e != list && !isLexeme(e, LEX_RPAREN))
        e = e->next;
    } else if (e->kind == TXT_NAME || e->kind == TXT_STRING) {
      name = nameOrString(*e).substr(0, 80);
      if (e->next != list && isLexeme(e->next, LEX_LPAREN)) {
        e = e->next->next;
        if (e != list && e->kind == TXT_NAME)
          name += "(" + nameOrString(*e) + ")";
        while (e != list && !isLexeme(e, LEX_RPAREN))
          e = e->next;
      }
    } else {
      e = e->next;
      continue;
    }
    // Steps past the name or its closing parenthesis, so that the loop moves on even when the
    // include fails.
    if (e != list)
      e = e->next;
    if (name.empty())
      continue;
    PP_INPUT_REQUEST request{};
    request.length = PP_LEN_INPUT;
    request.member_name = name.data();
    request.significant_length = static_cast<int16_t>(name.size());
    request.function = PP_INPUT_INCLUDE;
    request.file = positionFile(include_position);
    request.line = positionLine(include_position);
    int32_t rc = 0;
    int32_t reason = 0;
    pp::callService(s.control, s.svc_input, &request, rc, reason);
    if (rc != 0) {
      // The local name ends with this pass, so the message insert is given the kept string
      // instead.
      POOL_STRING *kept = KEEP_STRING(static_cast<int32_t>(name.size()), name.data());
      addStringInsert(kept->data(), kept->length);
      QUEUE_MESSAGE(3841, include_position);
      continue;
    }
    // READ_UNIT() and PARSE_GROUPS() work through the run state, so the including unit must be put
    // back afterwards. The included tree runs to its end in an activation of its own before the
    // next name is read.
    SRC_UNIT *including = s.unit;
    READ_UNIT();
    PARSE_GROUPS();
    if (s.unit->root)
      SCAN_A_TREE(s.unit->root);
    s.unit = including;
    s.position = include_position;
  }
}

void Activation::note(TXT_NODE *first) {
  const TXT_NODE *text = nullptr;
  const TXT_NODE *code = nullptr;
  // The first expression is the text and the next one the code. The walk ends at the list head,
  // known here by its kind because the caller passes only the first item.
  for (const TXT_NODE *e = first->next; e->kind != TXT_END_OF_LIST; e = e->next) {
    if (!isExpression(e))
      continue;
    (text ? code : text) = e;
  }
  if (!text)
    LOGIC_ERROR("SCAN_A_TREE");
  ORXNAEX(text);
  const int32_t length = EXP_GET_STR_LEN(stackTop());
  // The text is kept before its stack value is popped and before the code is evaluated.
  POOL_STRING *kept = KEEP_STRING(length, EXP_GET_STR_ADDR(stackTop()));
  POP_VALUES(1);
  int32_t number = 3000;
  if (code) {
    int32_t value = integerOf(code);
    if (value > 16)
      value = 16;
    if (value < 0)
      value = 0;
    static const int32_t kBySeverity[] = {3000, 3250, 3500, 3750, 3999};
    // The code is held within 0 to 16 and divided by 4 to index the table: 8 gives entry 2,
    // message 3500, and 7 is rounded down to entry 1, message 3250. Without a code the message is
    // 3000.
    number = kBySeverity[value / 4];
  }
  addStringInsert(kept->data(), kept->length);
  QUEUE_MESSAGE(number);
}

void Activation::replace(TXT_NODE *first) {
  RunState &s = run();
  const TXT_NODE *name = first->next;
  if (name->kind != TXT_NAME)
    LOGIC_ERROR("SCAN_A_TREE");
  const auto *interned = reinterpret_cast<const int16_t *>(name->operand1);
  // A name that already has a symbol keeps it, so the first definition wins and a repeated REPLACE
  // changes nothing.
  if (LOOKUP_SYMBOL(interned))
    return;
  const TXT_NODE *value = name->next;
  while (value->kind != TXT_END_OF_LIST && value->kind != TXT_NUMBER && value->kind != TXT_STRING)
    value = value->next;
  SYM_ENTRY &entry = *NEW_SYMBOL(interned);
  entry.scan = SCAN_NORESCAN;
  s.names_active = true;
  if (value->kind == TXT_NUMBER) {
    entry.kind = SYM_FIXED;
    entry.value_type = EXP_FIXED;
    entry.descriptor[0] = 2;
    entry.descriptor[1] = 31;
    entry.descriptor[2] = 0x80;
    std::memcpy(&entry.fixed, reinterpret_cast<const POOL_STRING *>(value->operand3) + 1, 4);
    return;
  }
  entry.kind = SYM_CHARACTER;
  entry.value_type = EXP_CHAR;
  // When no number or string was found, the symbol is still a CHARACTER one, with its chars left
  // as NEW_SYMBOL() set them up.
  if (value->kind == TXT_STRING)
    storeChars(entry.chars, textOf(reinterpret_cast<const int16_t *>(value->operand1)));
}

} // namespace

// Each call gets its own activation, so the loops of one tree are never on the chain of another,
// even when include() calls back in here while an outer walk is under way.
void SCAN_A_TREE(GRP_NODE *root) {
  Activation activation;
  activation.walk(root);
}

} // namespace nmac
