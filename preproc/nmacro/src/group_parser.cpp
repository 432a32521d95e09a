// The group parser: an LR automaton over the unit's input items that builds
// the group tree and repairs faulty structure.
#include "nmac_lexer.h"
#include "nmac_parser.h"
#include "nmac_run.h"
#include "nmac_symbols.h"

#include <cstring>
#include <vector>

namespace nmac {
namespace {

#include "group_tables.inc"

// Reads a unit's items one at a time and builds its tree of groups. The state on top of the stack
// and the item's class pick an action from kGroupAction: a reduction pops states and looks at the
// same item again, a shift adds nodes where needed and reads on, and a repair puts a made-up
// statement in front of the current item. Open constructs live in the level arrays, where a
// finished level becomes the body of the group above it. Finished ends the loop from any depth,
// and parse() then hands the level 0 list to the unit.
constexpr int kStackSize = 512;
// A construct takes two levels, so 50 open at once bring L_ to 100 and one more is refused by
// openGroup().
constexpr int kLevels = 101;
constexpr int kMaxOpen = 50;

struct Finished {};

class GroupParser {
public:
  explicit GroupParser(SRC_UNIT &unit) : unit_(unit) {}
  void parse();

private:
  // ---- Items
  void read();
  bool inProcedure() const { return procedure_depth_ > 0; }
  // Item classes inside a procedure are the outer ones shifted by CLASS_IN_PROC, so a made-up item
  // must be shifted as well to match the states there.
  int16_t proc(int16_t outer) const {
    return inProcedure() ? static_cast<int16_t>(outer + CLASS_IN_PROC) : outer;
  }
  // The current item is held back and the next read() returns it. There is a single slot: a second
  // repair before that read() would overwrite the item held.
  void repair(TXT_NODE *made_up, int16_t made_class) {
    back_class_ = class_;
    back_tree_ = tree_;
    class_ = made_class;
    tree_ = made_up;
  }
  TXT_NODE *newTxt(uint8_t kind, int16_t number = 0);
  TXT_NODE *madeUp(int16_t keyword);

  // ---- Stack
  void push(uint8_t state);
  void reduce(int k);
  [[noreturn]] void finish(int32_t message = 0);

  // ---- Levels
  GRP_NODE *newGroup(int32_t kind, void *head);
  GRP_NODE *appendGroup(int32_t kind, void *head);
  void openGroup(int32_t group_kind, int32_t statement_kind, TXT_NODE *tree, int32_t limit_message);
  // Needs L_ of at least 1 and must run before L_ goes down, since it hangs the list at L_ under
  // the last group one level up.
  void closeLevel() { last_[L_ - 1]->body = first_[L_]; }
  void clearLevel() { first_[L_] = last_[L_] = nullptr; }

  // ---- Labels and open groups
  std::vector<TXT_NODE *> labels(TXT_NODE *tree) const;
  void defineStatementLabels(TXT_NODE *tree);
  void dropLabels(TXT_NODE *tree, int16_t keyword);
  TXT_NODE *findOpenGroup(TXT_NODE *end_tree);
  void pushOpen(TXT_NODE *tree) {
    tree->operand2 = reinterpret_cast<intptr_t>(open_);
    open_ = tree;
  }
  void popOpen() {
    if (open_)
      open_ = reinterpret_cast<TXT_NODE *>(open_->operand2);
  }
  bool endClosesInnermost();
  void endOfInput(bool with_3512);
  void registerParameters();

  void dispatch();

  SRC_UNIT &unit_;
  uint8_t stack_[kStackSize] = {};
  // The stack grows downwards: top_ is the index of the current state, and 0 means full.
  int top_ = kStackSize - 1;
  int16_t class_ = 0;
  TXT_NODE *tree_ = nullptr;
  int16_t back_class_ = 0;
  TXT_NODE *back_tree_ = nullptr;
  int procedure_depth_ = 0;
  int do_depth_ = 0;
  int if_depth_ = 0;
  int select_depth_ = 0;
  bool end_flag_ = false;
  // Innermost open DO, SELECT or procedure statement; the others are chained through operand2 of
  // their heads. IF is not in it, as no END closes an IF.
  TXT_NODE *open_ = nullptr;
  int L_ = 0;
  GRP_NODE *first_[kLevels] = {};
  GRP_NODE *last_[kLevels] = {};
  GRP_NODE *procedure_ = nullptr;
};

void GroupParser::read() {
  if (back_class_) {
    class_ = back_class_;
    tree_ = back_tree_;
    back_class_ = 0;
    back_tree_ = nullptr;
    return;
  }
  NEXT_ITEM(procedure_depth_, class_, tree_);
  // The class indexes kGroupAction directly, so a value out of range must stop here.
  if (class_ < 1 || class_ > 26)
    LOGIC_ERROR("PARSE_GROUPS");
}

TXT_NODE *GroupParser::newTxt(uint8_t kind, int16_t number) {
  auto *node = static_cast<TXT_NODE *>(GET_STORAGE(sizeof(TXT_NODE)));
  std::memset(node, 0, sizeof *node);
  node->kind = kind;
  node->number = number;
  node->next = node->previous = node;
  return node;
}

// A made-up statement: head, marker, the keyword (none for a null statement)
// and a semicolon.
TXT_NODE *GroupParser::madeUp(int16_t keyword) {
  TXT_NODE *head = newTxt(TXT_END_OF_LIST);
  auto add = [head](TXT_NODE *node) {
    node->previous = head->previous;
    node->next = head;
    head->previous->next = node;
    head->previous = node;
  };
  TXT_NODE *marker = newTxt(TXT_STMT_MARKER);
  marker->operand2 = run().position;
  add(marker);
  if (keyword)
    add(newTxt(TXT_KEYWORD, keyword));
  add(newTxt(TXT_LEXEME, LEX_SEMICOLON));
  return head;
}

void GroupParser::push(uint8_t state) {
  if (top_ == 0)
    finish(3842);
  stack_[--top_] = state;
}

// Pops k states, then pushes the goto of the state uncovered. With top_ at 508, reduce(2) moves to
// 510 and stores the goto of stack_[510] at 509.
void GroupParser::reduce(int k) {
  top_ += k;
  if (top_ >= kStackSize)
    LOGIC_ERROR("PARSE_GROUPS");
  const uint8_t next = kGroupGoto[stack_[top_]];
  if (!next)
    LOGIC_ERROR("PARSE_GROUPS");
  push(next);
}

void GroupParser::finish(int32_t message) {
  if (message)
    QUEUE_MESSAGE(message);
  throw Finished{};
}

GRP_NODE *GroupParser::newGroup(int32_t kind, void *head) {
  auto *node = static_cast<GRP_NODE *>(GET_STORAGE(sizeof(GRP_NODE)));
  std::memset(node, 0, sizeof *node);
  node->kind = kind;
  node->head = head;
  node->parent = L_ > 0 ? last_[L_ - 1] : nullptr;
  return node;
}

GRP_NODE *GroupParser::appendGroup(int32_t kind, void *head) {
  GRP_NODE *node = newGroup(kind, head);
  if (!first_[L_])
    first_[L_] = node;
  else
    last_[L_]->next = node;
  last_[L_] = node;
  return node;
}

void GroupParser::openGroup(int32_t group_kind, int32_t statement_kind, TXT_NODE *tree,
                            int32_t limit_message) {
  // Every construct takes two levels; the level arrays bound their sum.
  if (L_ + 2 >= kLevels)
    finish(limit_message);
  appendGroup(group_kind, nullptr);
  // A procedure's labels are entry names and are defined by action 25 instead. The others are
  // defined before L_ goes up, because defineStatementLabels() ties them to last_[L_], the group
  // just added.
  if (group_kind != GRP_PROC_GROUP)
    defineStatementLabels(tree);
  ++L_;
  // From L_ = 0 the group ends up at level 0, its opening statement at 1 and its contents at 2.
  GRP_NODE *statement = newGroup(statement_kind, tree);
  last_[L_ - 1]->head = statement;
  first_[L_] = last_[L_] = statement;
  ++L_;
  clearLevel();
}

// Labels are the names right after the marker, each ended by a colon (a
// parenthesised list of numbers may come between).
std::vector<TXT_NODE *> GroupParser::labels(TXT_NODE *tree) const {
  std::vector<TXT_NODE *> out;
  if (!tree)
    return out;
  TXT_NODE *e = tree->next;
  if (e != tree && e->kind == TXT_STMT_MARKER)
    e = e->next;
  // A name counts as a label only if lexemes and numbers alone lead from it to a colon; A: B:
  // gives A and B, and the first name without a colon ends the search.
  while (e != tree && e->kind == TXT_NAME) {
    TXT_NODE *f = e->next;
    while (f != tree && (f->kind == TXT_LEXEME || f->kind == TXT_NUMBER) &&
           !(f->kind == TXT_LEXEME && f->number == LEX_COLON))
      f = f->next;
    if (f == tree || f->kind != TXT_LEXEME || f->number != LEX_COLON)
      break;
    out.push_back(e);
    e = f->next;
  }
  return out;
}

void GroupParser::defineStatementLabels(TXT_NODE *tree) {
  for (TXT_NODE *label : labels(tree))
    DEFINE_LABEL(reinterpret_cast<const int16_t *>(label->operand1), last_[L_]);
}

void GroupParser::dropLabels(TXT_NODE *tree, int16_t keyword) {
  const auto found = labels(tree);
  if (found.empty())
    return;
  addNameInsert(vocabularyText(keyword));
  QUEUE_MESSAGE(3583);
  for (TXT_NODE *label : found) {
    // The label and what follows it up to its colon.
    TXT_NODE *e = label;
    for (;;) {
      TXT_NODE *next = e->next;
      const bool colon = e->kind == TXT_LEXEME && e->number == LEX_COLON;
      e->previous->next = e->next;
      e->next->previous = e->previous;
      if (colon)
        break;
      e = next;
    }
  }
}

TXT_NODE *GroupParser::findOpenGroup(TXT_NODE *end_tree) {
  const TXT_NODE *semicolon = end_tree->previous;
  const TXT_NODE *name = semicolon != end_tree ? semicolon->previous : nullptr;
  if (!name || name == end_tree || name->kind != TXT_NAME)
    return open_;
  // Names are compared by address, which needs equal names to share one copy of their text.
  const auto *wanted = reinterpret_cast<const int16_t *>(name->operand1);
  for (TXT_NODE *open = open_; open; open = reinterpret_cast<TXT_NODE *>(open->operand2))
    for (TXT_NODE *label : labels(open))
      if (reinterpret_cast<const int16_t *>(label->operand1) == wanted)
        return open;
  QUEUE_MESSAGE(3536);
  return open_;
}

// An END naming an outer group first closes those inside it by made-up ENDs. For A: DO; B: DO; END
// A; the made-up END has no name and closes B, then the held END A comes back and closes A.
bool GroupParser::endClosesInnermost() {
  if (findOpenGroup(tree_) == open_)
    return true;
  QUEUE_MESSAGE(3256);
  if (run().options->flags_1f & 0x80)
    QUEUE_MESSAGE(3512);
  repair(madeUp(VOC_END), proc(CLASS_END));
  return false;
}

void GroupParser::registerParameters() {
  if (!procedure_)
    return;
  auto *tree = static_cast<TXT_NODE *>(procedure_->head);
  TXT_NODE *e = tree->next;
  while (e != tree && !(e->kind == TXT_KEYWORD && e->number == VOC_PROCEDURE))
    e = e->next;
  if (e == tree)
    return;
  e = e->next;
  if (e == tree || e->kind != TXT_LEXEME || e->number != LEX_LPAREN)
    return;
  int32_t number = 0;
  for (e = e->next; e != tree && !(e->kind == TXT_LEXEME && e->number == LEX_RPAREN);) {
    TXT_NODE *next = e->next;
    if (e->kind == TXT_NAME) {
      // Numbers start at 1 and 63 is the last one defined; in P63, P64) the second name goes and
      // P63) remains.
      if (++number <= 63) {
        DEFINE_PARAMETER(*e, number);
      } else {
        // The name and the comma before it leave the statement.
        TXT_NODE *comma = e->previous;
        e->previous->next = e->next;
        e->next->previous = e->previous;
        if (comma->kind == TXT_LEXEME && comma->number == LEX_COMMA) {
          comma->previous->next = comma->next;
          comma->next->previous = comma->previous;
        }
      }
    }
    e = next;
  }
}

void GroupParser::dispatch() {
  for (;;) {
    // entry[0] is the action and entry[1] the state a shift pushes. An action that ends in
    // continue leaves the item current, unless it reads itself; one that ends in break falls
    // through to the shift below the switch.
    const uint8_t *entry = kGroupAction[stack_[top_]][class_];
    const uint8_t next = entry[1];
    switch (entry[0]) {
    case 1:
      if (!end_flag_ && class_ != CLASS_EOI)
        QUEUE_MESSAGE(3615);
      throw Finished{};
    case 2:
    case 7:
    case 8:
    case 10:
    case 13:
    case 14:
      reduce(2);
      continue;
    case 3:
    case 9:
    case 11:
      reduce(3);
      continue;
    // An IF has no closing statement, so it is closed here, in a reduction, when the item after it
    // shows that it is complete. L_ drops by the two levels openGroup() took.
    case 4:
      closeLevel();
      L_ -= 2;
      --if_depth_;
      reduce(2);
      continue;
    case 5:
      closeLevel();
      L_ -= 2;
      --if_depth_;
      reduce(4);
      continue;
    case 6:
      reduce(1);
      continue;
    case 12:
      reduce(5);
      continue;
    case 15:
      reduce(4);
      continue;
    case 16: {
      // For a text group, body holds the last text item and not a child list; action 31 moves it
      // on as more text follows.
      GRP_NODE *text = appendGroup(GRP_TXT, run().text_first);
      text->body = run().text_last;
      break;
    }
    case 17:
      if (!inProcedure()) {
        appendGroup(GRP_DIRECTIVE, tree_);
        defineStatementLabels(tree_);
      }
      break;
    case 18:
      appendGroup(GRP_STMT, tree_);
      defineStatementLabels(tree_);
      break;
    case 19:
      // Declarations take effect here, while parsing; inside a procedure the statement itself
      // leaves no group.
      for (TXT_NODE *e = tree_->next; e != tree_; e = e->next)
        if (e->kind == nestedKind(TXT_DCL_LIST))
          DECLARE_ITEM(*e);
      if (!inProcedure())
        appendGroup(GRP_STMT, tree_);
      break;
    case 20:
      if (if_depth_ >= kMaxOpen)
        finish(3854);
      openGroup(GRP_IF_THEN, GRP_IF_CLAUSE, tree_, 3854);
      ++if_depth_;
      break;
    case 21:
      dropLabels(tree_, VOC_DECLARE);
      stack_[top_] = next;
      read();
      continue;
    case 22:
      // The THEN part becomes the body of the IF clause; one level up, the ELSE clause is then
      // added beside it in the same group.
      closeLevel();
      --L_;
      appendGroup(GRP_ELSE_CLAUSE, nullptr);
      ++L_;
      clearLevel();
      break;
    case 23: {
      if (do_depth_ >= kMaxOpen)
        finish(3853);
      TXT_NODE *e = tree_->next;
      while (e != tree_ && !(e->kind == TXT_KEYWORD && e->number == VOC_DO))
        e = e->next;
      // DO directly followed by a lexeme, as in DO; is the simple form; anything else after it
      // makes a loop.
      const bool simple = e != tree_ && e->next != tree_ && e->next->kind == TXT_LEXEME;
      openGroup(GRP_DO_GROUP, simple ? GRP_DO_SIMPLE : GRP_DO_LOOP, tree_, 3853);
      ++do_depth_;
      pushOpen(tree_);
      break;
    }
    case 24:
      // If an outer group is meant, the made-up END is now the current item and must be looked up
      // afresh, so nothing is shifted.
      if (!endClosesInnermost())
        continue;
      appendGroup(GRP_STMT, tree_);
      defineStatementLabels(tree_);
      --do_depth_;
      closeLevel();
      L_ -= 2;
      popOpen();
      break;
    case 25: {
      if (L_ + 2 >= kLevels)
        finish(3761);
      openGroup(GRP_PROC_GROUP, GRP_PROC_STMT, tree_, 3761);
      ++procedure_depth_;
      procedure_ = last_[L_ - 1];
      SYM_ENTRY *primary = nullptr;
      bool first = true;
      for (TXT_NODE *label : labels(tree_)) {
        const auto *name = reinterpret_cast<const int16_t *>(label->operand1);
        SYM_ENTRY *defined = nullptr;
        // The first label defines the procedure's primary entry and the rest become secondary
        // entries of it.
        if (first)
          defined = primary = DEFINE_PROC_ENTRY(name, tree_);
        else if (primary)
          defined = DEFINE_SECONDARY_ENTRY(name, tree_, primary);
        // Invocation runs the statement group's body.
        if (defined)
          defined->label = procedure_;
        first = false;
      }
      pushOpen(tree_);
      break;
    }
    case 26:
      if (!endClosesInnermost())
        continue;
      appendGroup(GRP_STMT, tree_);
      defineStatementLabels(tree_);
      --procedure_depth_;
      closeLevel();
      --L_;
      // Parameters are registered only now, after the body's DECLAREs have gone through
      // DECLARE_ITEM. The call needs procedure_, which is cleared next.
      registerParameters();
      procedure_ = nullptr;
      --L_;
      popOpen();
      break;
    case 27:
      if (select_depth_ >= kMaxOpen)
        finish(3855);
      openGroup(GRP_SELECTION, GRP_SELECT_STMT, tree_, 3855);
      ++select_depth_;
      pushOpen(tree_);
      break;
    case 28:
    case 29:
      dropLabels(tree_, VOC_WHEN);
      closeLevel();
      --L_;
      appendGroup(entry[0] == 28 ? GRP_WHEN_CLAUSE : GRP_OTHER_CLAUSE,
                  entry[0] == 28 ? tree_ : nullptr);
      ++L_;
      clearLevel();
      break;
    case 30:
      if (!endClosesInnermost())
        continue;
      --select_depth_;
      // Unlike in a DO, the last clause is closed first, so the END stands beside the clauses and
      // not inside the last one.
      closeLevel();
      --L_;
      appendGroup(GRP_STMT, tree_);
      defineStatementLabels(tree_);
      --L_;
      popOpen();
      break;
    case 31:
      last_[L_]->body = run().text_last;
      read();
      continue;
    case 32:
    case 33:
      read();
      continue;
    case 34:
      QUEUE_MESSAGE(3613);
      repair(madeUp(0), proc(CLASS_STMT));
      continue;
    case 35:
      QUEUE_MESSAGE(3610);
      repair(madeUp(0), proc(CLASS_STMT));
      continue;
    case 36:
      endOfInput(false);
      repair(madeUp(0), proc(CLASS_STMT));
      continue;
    case 37:
      endOfInput(false);
      repair(madeUp(VOC_END), proc(CLASS_END));
      continue;
    case 38:
      QUEUE_MESSAGE(3256);
      if (run().options->flags_1f & 0x80)
        QUEUE_MESSAGE(3512);
      repair(madeUp(VOC_END), CLASS_END + CLASS_IN_PROC);
      continue;
    case 39:
      endOfInput(true);
      repair(madeUp(VOC_END), CLASS_END);
      continue;
    case 40:
      repair(madeUp(VOC_THEN), proc(CLASS_THEN));
      continue;
    case 41:
    case 42:
      QUEUE_MESSAGE(3609);
      repair(madeUp(VOC_SELECT), proc(CLASS_SELECT));
      continue;
    case 43:
      QUEUE_MESSAGE(3614);
      repair(madeUp(0), proc(CLASS_STMT));
      continue;
    case 44:
      QUEUE_MESSAGE(3612);
      repair(madeUp(0), proc(CLASS_STMT));
      continue;
    case 45:
      QUEUE_MESSAGE(3537);
      repair(madeUp(VOC_END), proc(CLASS_END));
      continue;
    case 46:
    case 47:
    case 48:
    case 49:
    case 50:
    case 51: {
      static const int32_t kSkipped[] = {3533, 3534, 3538, 3762, 3761, 3567};
      QUEUE_MESSAGE(kSkipped[entry[0] - 46]);
      read();
      continue;
    }
    case 52:
      push(next);
      continue;
    default:
      LOGIC_ERROR("PARSE_GROUPS");
    }
    // A shift: push the next state and read.
    push(next);
    read();
  }
}

void GroupParser::endOfInput(bool with_3512) {
  if (end_flag_)
    return;
  QUEUE_MESSAGE(3603);
  if (with_3512 && (run().options->flags_1f & 0x80))
    QUEUE_MESSAGE(3512);
  end_flag_ = true;
}

void GroupParser::parse() {
  unit_.cursor = unit_.first;
  resetStatementParser();
  stack_[top_] = 1;
  try {
    read();
    dispatch();
  } catch (const Finished &) {
  }
  // Also reached when finish() cut the parse short, so the unit gets whatever level 0 holds, null
  // if nothing was added.
  unit_.root = first_[0];
}

} // namespace

void PARSE_GROUPS() {
  RunState &state = run();
  if (!state.unit)
    LOGIC_ERROR("PARSE_GROUPS");
  // A new parser for each unit: depths, levels and open groups start out empty and nothing carries
  // over.
  GroupParser parser(*state.unit);
  parser.parse();
}

} // namespace nmac
