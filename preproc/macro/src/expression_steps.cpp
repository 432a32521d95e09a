// ZAMKIEXP and ZAMKIREL: conversions, copies, arithmetic, concatenation, variable fetches,
// relations, NOT and the short-circuit skip of AND and OR; ITEM and ITEMCOUNT at run time.
#include "macro_char_storage.h"
#include "macro_code.h"
#include "macro_dictionary.h"
#include "macro_driver.h"
#include "macro_interpreter.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace pp::macro;

namespace {

// Executes the expression and relation instructions, one per call, at the address held in the run
// state's cursor. ZAMKIEXP and ZAMKIREL pick a step by opcode; the step decodes its operands from
// fixed offsets in the instruction and stores its result at the place the instruction names. An
// unset operand travels with the value as a flag, so steps test it beside the number or text.
// Relations, NOT, AND and OR also leave their outcome in last_condition, which the next skip step
// reads to decide whether the right-hand operand's code is passed over.
MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_INSTRUCTION current() { return {run().cursor.address}; }
INTERPRETER_STATE &state() { return run().interpreter; }

int16_t procedureDictionary() {
  return load<int16_t>(procedureEntry(run().current_pass) + PT_DICTIONARY);
}

// An operand that already has the wanted type matches neither branch, so nothing is written to the
// result place.
void convert(bool to_character) {
  const MACRO_INSTRUCTION item = current();
  const VALUE_DESCRIPTOR source = item.operand(CV_OPERAND);
  VALUE_DESCRIPTOR target{
      item.get<int32_t>(CV_RESULT),
      static_cast<uint8_t>((to_character ? VD_CHARACTER : VD_FIXED) | VD_TEMPORARY)};
  if (to_character && (source.flags & VD_FIXED))
    ZAMKUF2C(&source, &target, 2);
  else if (!to_character && (source.flags & VD_CHARACTER))
    ZAMKUC2F(&source, &target, 2);
}

// Add, subtract, multiply, divide and remainder with the overflow rules of FIXED values.
void arithmetic(uint8_t opcode) {
  MACRO_RUN_STATE &r = run();
  const MACRO_INSTRUCTION item = current();
  const int32_t result = item.get<int32_t>(BI_RESULT);
  int32_t a = 0, b = 0;
  const bool set_a = fixedOperand(item.operand(BI_LEFT), a);
  const bool set_b = fixedOperand(item.operand(BI_RIGHT), b);
  // An unset operand gives an unset zero without a message from this step, and the division is
  // never reached.
  if (!set_a || !set_b) {
    storeFixed(result, 0, true);
    return;
  }
  // 64 bits hold every intermediate result: the largest product is 2**62, and INT32_MIN / -1
  // becomes 2147483648 instead of trapping, to be caught by the range test below.
  int64_t value = 0;
  bool failed = false;
  switch (opcode) {
  case OP_ADD:
    value = int64_t{a} + b;
    break;
  case OP_SUBTRACT:
    value = int64_t{a} - b;
    break;
  case OP_MULTIPLY:
    value = int64_t{a} * b;
    break;
  case OP_DIVIDE:
    failed = b == 0;
    value = failed ? 0 : int64_t{a} / b;
    break;
  default:
    failed = b == 0;
    value = failed ? 0 : int64_t{a} % b;
    break;
  }
  // The accepted range is symmetric, so INT32_MIN itself counts as overflow. This test must come
  // before the fixed_limit one: a result outside 32 bits becomes an unset zero, while one that
  // only exceeds the limit is cut down and stays set.
  if (failed || value > INT32_MAX || value < -int64_t{INT32_MAX}) {
    report(8676);
    storeFixed(result, 0, true);
    return;
  }
  if (std::llabs(value) > r.fixed_limit) {
    report(8659);
    // The remainder keeps the sign and, for a limit of all nines, the low-order digits. With a
    // limit of 99999, 123456 becomes 23456 and -123456 becomes -23456.
    value %= int64_t{r.fixed_limit} + 1;
  }
  storeFixed(result, static_cast<int32_t>(value));
}

void negate() {
  const MACRO_INSTRUCTION item = current();
  int32_t value = 0;
  const bool set = fixedOperand(item.operand(UN_OPERAND), value);
  // INT32_MIN has no positive counterpart in 32 bits and negating it would be undefined, so it is
  // passed on unchanged.
  storeFixed(item.get<int32_t>(UN_RESULT), value == INT32_MIN ? value : -value, !set);
}

void copy() {
  const MACRO_INSTRUCTION item = current();
  const VALUE_DESCRIPTOR source = item.operand(CP_SOURCE);
  const int32_t target = item.get<int32_t>(CP_TARGET);
  if (source.flags & VD_CHARACTER) {
    storeText(target, operandText(source), unsetOperand(source));
    return;
  }
  int32_t value = 0;
  const bool set = fixedOperand(source, value);
  storeFixed(target, value, !set);
}

void concatenate() {
  const MACRO_INSTRUCTION item = current();
  const VALUE_DESCRIPTOR left = item.operand(BI_LEFT);
  const VALUE_DESCRIPTOR right = item.operand(BI_RIGHT);
  ZAMKICOS(&left, &right, item.get<int32_t>(BI_RESULT));
}

// The subscripts that follow a fixed part: checked against the array's bounds (8724, 8731);
// answers the element's index from 0 and moves AT past them.
int32_t subscriptedElement(int16_t dictionary, int32_t entry, int32_t &at,
                           std::vector<int32_t> *values = nullptr) {
  const MACRO_INSTRUCTION item = current();
  const int16_t count = item.get<int16_t>(at);
  at += SUBSCRIPT_COUNT_SIZE;
  const ArrayShape shape = arrayShape(dictionary, entry);
  const uint8_t *e = ZAMKUTR(dictionary, entry);
  const char *name = reinterpret_cast<const char *>(e + DE_NAME);
  const int32_t name_length = std::min<int32_t>(e[DE_NAME_LENGTH], 100);
  // Subscripts start at 1 because an array with a "*" descriptor has no bounds to check against;
  // its descriptor is built with bounds 1:1, so the 1s select element 0.
  std::vector<int32_t> subscripts(static_cast<size_t>(std::max<int16_t>(count, 0)), 1);
  if (shape.star)
    report(8724, name, name_length);
  for (int16_t i = 0; i < count; ++i, at += MI_OPERAND) {
    // Even when the value is not needed, the loop header still moves AT past the operand, so the
    // caller finds whatever follows the subscripts.
    if (shape.star)
      continue;
    int32_t s = 0;
    const bool set = fixedOperand(current().operand(at), s);
    // An unset or out-of-range subscript is reported and replaced by the lower bound, which keeps
    // that dimension inside the array. Subscripts beyond the declared dimensions are neither
    // checked here nor counted in the index below.
    if (i < shape.count && (!set || s < shape.lower[i] || s > shape.upper[i])) {
      e = ZAMKUTR(dictionary, entry);
      report(8731, reinterpret_cast<const char *>(e + DE_NAME), name_length);
      s = shape.lower[i];
    }
    subscripts[static_cast<size_t>(i)] = s;
  }
  // The descriptor's first value is the weighted sum of the lower bounds, so subtracting it makes
  // the index start at 0. For bounds (1:3, 0:4) the multipliers are 5 and 1 and first is 5;
  // subscripts (2, 3) give 2*5 + 3*1 - 5 = 8.
  int64_t element = -int64_t{shape.first};
  for (int32_t i = 0; i < std::min<int32_t>(count, shape.count); ++i)
    element += int64_t{subscripts[static_cast<size_t>(i)]} * shape.multiplier[i];
  if (values)
    *values = subscripts;
  return static_cast<int32_t>(element);
}

void fetch() {
  const MACRO_INSTRUCTION item = current();
  const int32_t result = item.get<int32_t>(FE_RESULT);
  const int32_t entry = item.get<int32_t>(FE_ENTRY);
  const uint8_t flags = item.at[FE_FLAGS];
  const int16_t dictionary = procedureDictionary();
  int32_t at = FE_SIZE;
  // This must run before substringOf below: it moves AT over the subscripts, and the substring
  // specification is read from where AT then stands.
  const int32_t element = (flags & AS_SUBSCRIPTS) ? subscriptedElement(dictionary, entry, at) : 0;
  const auto [table, status] = variableStorage(dictionary, entry);
  const bool fixed = flags & AS_FIXED;
  // Two bytes precede the first value, and one pair serves the whole array. FIXED element 8
  // therefore lies at status + 2 + 32.
  const int32_t value_at = status + 2 + element * (fixed ? 4 : CHAR_VALUE_SIZE);
  if (fixed) {
    storeFixed(result, load<int32_t>(ZAMKUTR(table, value_at)));
    return;
  }
  MOVE_REQUEST move{};
  move.source = value_at;
  move.source_kind =
      static_cast<uint8_t>(MS_VARIABLE | (table == run().static_storage ? MS_IN_STATIC : 0));
  move.target = result;
  if (flags & AS_SUBSTRING) {
    int32_t start = 0, length = 0;
    if (substringOf(at, start, length)) {
      move.source_position = start;
      move.source_length = length;
    } else {
      const uint8_t *e = ZAMKUTR(dictionary, entry);
      report(8722, reinterpret_cast<const char *>(e + DE_NAME),
             std::min<int32_t>(e[DE_NAME_LENGTH], 100));
    }
  }
  ZAMKUCTV(&move);
  markUnset(result, false);
}

// ITEM and ITEMCOUNT over the list text.
void item(uint8_t opcode) {
  const MACRO_INSTRUCTION it = current();
  const int32_t result = it.get<int32_t>(IT_RESULT);
  std::string list = operandText(it.operand(IT_LIST));
  int32_t wanted = 0;
  if (opcode == OP_ITEM) {
    fixedOperand(current().operand(IT_NUMBER), wanted);
    if (wanted <= 0) {
      report(8301, "ITEM", 4);
      wanted = 1;
    }
  }
  const size_t first = list.find_first_not_of(' ');
  if (first == std::string::npos) {
    // Blank and empty lists differ: a list of blanks stays one blank and counts as one item, while
    // an empty one, or "()", has none.
    list = list.empty() ? "" : " ";
  } else {
    list = list.substr(first, list.find_last_not_of(' ') - first + 1);
    if (list.size() >= 2 && list.front() == '(' && list.back() == ')')
      list = list.substr(1, list.size() - 2);
  }
  std::vector<std::string> items;
  if (!list.empty()) {
    int depth = 0;
    std::string piece;
    for (char c : list) {
      if (c == '(')
        ++depth;
      else if (c == ')')
        --depth;
      // Only commas outside nested parentheses separate items. "(A,(B,C),D)" loses its outer pair
      // and splits into A, (B,C) and D.
      if (c == ',' && depth == 0) {
        items.push_back(piece);
        piece.clear();
      } else {
        piece += c;
      }
    }
    items.push_back(piece);
  }
  if (opcode == OP_ITEMCOUNT) {
    storeFixed(result, static_cast<int32_t>(items.size()));
    return;
  }
  std::string chosen;
  // A number beyond the last item is not reported; the result is empty text.
  if (static_cast<size_t>(wanted) <= items.size()) {
    chosen = items[static_cast<size_t>(wanted) - 1];
    const size_t from = chosen.find_first_not_of(' ');
    chosen = from == std::string::npos
                 ? std::string()
                 : chosen.substr(from, chosen.find_last_not_of(' ') - from + 1);
  }
  storeText(result, chosen);
}

// The step matters only to OP_LE, where a negative one reverses the test, as a loop that counts
// down needs: from 5 to 1 by -1, 5 >= 1 holds and the loop goes on. Callers without a step pass 0
// and get the plain comparison.
bool fixedRelation(uint8_t opcode, int32_t a, int32_t b, int32_t step) {
  switch (opcode) {
  case OP_EQ:
    return a == b;
  case OP_LT:
    return a < b;
  case OP_GT:
    return a > b;
  case OP_NE:
    return a != b;
  case OP_LE:
    return step >= 0 ? a <= b : a >= b;
  default:
    return a >= b;
  }
}

void relation(uint8_t opcode) {
  INTERPRETER_STATE &in = state();
  const MACRO_INSTRUCTION item = current();
  const VALUE_DESCRIPTOR left = item.operand(BI_LEFT);
  const VALUE_DESCRIPTOR right = item.operand(BI_RIGHT);
  const int32_t result = item.get<int32_t>(BI_RESULT);
  // The step operand is optional, and only the instruction's length tells whether it is there;
  // reading it unchecked would run past a shorter instruction.
  const bool has_step = item.length() >= BI_STEP_SIZE;
  bool outcome = false;
  bool unset = false;
  // The left operand's type alone selects the comparison, so both operands must have been brought
  // to one type beforehand.
  if (left.flags & VD_FIXED) {
    int32_t a = 0, b = 0, step = 0;
    const bool set = fixedOperand(left, a) & fixedOperand(right, b);
    bool step_set = true;
    if (has_step)
      step_set = fixedOperand(current().operand(BI_STEP), step);
    // An unset operand makes every relation false, "not equal" included, yet the result counts as
    // set; only an unset step marks it unset.
    outcome = set && fixedRelation(opcode, a, b, step);
    unset = !step_set;
  } else if (left.flags & VD_CHARACTER) {
    if (!unsetOperand(left) && !unsetOperand(right)) {
      const std::string a = operandText(left);
      const std::string b = operandText(right);
      const int32_t c = ZAMKCOMP(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                 static_cast<int32_t>(b.size()));
      outcome = fixedRelation(opcode, c, 0, 0);
    }
  } else {
    // With neither type flag, the result and last_condition keep their earlier contents.
    return;
  }
  in.last_condition = outcome;
  storeFixed(result, outcome ? 1 : 0, unset);
}

void notStep() {
  INTERPRETER_STATE &in = state();
  const MACRO_INSTRUCTION item = current();
  int32_t value = 0;
  const bool set = fixedOperand(item.operand(UN_OPERAND), value);
  // Only zero is false here, whereas closeSkip takes only values above zero as true: -1 counts as
  // true for NOT but as false for AND and OR.
  const bool outcome = value == 0;
  in.last_condition = outcome;
  storeFixed(item.get<int32_t>(UN_RESULT), outcome ? 1 : 0, !set);
}

void openSkip(bool skip_when) {
  INTERPRETER_STATE &in = state();
  // While skipping, an inner AND or OR is only counted, so that its closing step does not end the
  // outer skip. In A & (B | C) with A false, the inner OR raises the depth to 1, its close returns
  // it to 0, and the AND's close then ends the skip.
  if (in.skip)
    ++in.skip_depth;
  else if (static_cast<bool>(in.last_condition) == skip_when)
    in.skip = 1;
}

void closeSkip(bool is_or) {
  INTERPRETER_STATE &in = state();
  if (in.skip_depth >= 1) {
    --in.skip_depth;
    return;
  }
  const MACRO_INSTRUCTION item = current();
  const int32_t result = item.get<int32_t>(LG_RESULT);
  bool outcome;
  bool unset = false;
  // After a skip the right operand was not computed, so neither operand is read: the skip itself
  // proves that OR is true or AND is false.
  if (in.skip) {
    outcome = is_or;
  } else {
    int32_t l = 0, r = 0;
    const bool set =
        fixedOperand(item.operand(LG_LEFT), l) & fixedOperand(item.operand(LG_RIGHT), r);
    outcome = set && (is_or ? (l > 0 || r > 0) : (l > 0 && r > 0));
    unset = !set;
  }
  // An enclosing AND or OR may open its skip on this outcome, so it is set for skipped operations
  // too.
  in.last_condition = outcome;
  in.skip = 0;
  storeFixed(result, outcome ? 1 : 0, unset);
}

} // namespace

namespace pp::macro {

// The substring specification at AT of the current item: its start and length when valid.
bool substringOf(int32_t &at, int32_t &start, int32_t &length) {
  const MACRO_INSTRUCTION item = current();
  int32_t second = 0;
  const bool set_second = fixedOperand(item.operand(at + SB_SECOND), second);
  const bool set_start = fixedOperand(item.operand(at + SB_START), start);
  const bool is_length = item.at[at + SB_FORM] & SB_LENGTH;
  // AT moves on before validation, so a caller can continue past the specification even when the
  // answer is false.
  at += SB_SIZE;
  if (!set_second || !set_start) {
    start = length = 1;
    return false;
  }
  // The second operand is a length or an end position: start 3 with end 5 gives 5 + 1 - 3 = 3
  // characters. An end before the start gives zero or less and is refused below.
  const int64_t n = is_length ? int64_t{second} : int64_t{second} + 1 - start;
  if (n > 0 && start > 0 && n <= INT32_MAX) {
    length = static_cast<int32_t>(n);
    return true;
  }
  length = 1;
  return false;
}

int32_t elementIndex(int16_t dictionary, int32_t entry, int32_t &at,
                     std::vector<int32_t> *subscripts) {
  return subscriptedElement(dictionary, entry, at, subscripts);
}

} // namespace pp::macro

extern "C" {

// An opcode without a case here goes to ZAMKIBIF, so a new expression opcode needs its own case.
void ZAMKIEXP() {
  const uint8_t opcode = current().opcode();
  switch (opcode) {
  case OP_TO_CHARACTER:
  case OP_TO_FIXED:
    convert(opcode == OP_TO_CHARACTER);
    break;
  case OP_COPY:
    copy();
    break;
  case OP_NEGATE:
    negate();
    break;
  case OP_ADD:
  case OP_SUBTRACT:
  case OP_MULTIPLY:
  case OP_DIVIDE:
  case OP_REMAINDER:
    arithmetic(opcode);
    break;
  case OP_CONCATENATE:
    concatenate();
    break;
  case OP_FETCH:
    fetch();
    break;
  case OP_ITEM:
  case OP_ITEMCOUNT:
    item(opcode);
    break;
  case OP_PROCREF:
    ZAMKUTRY(0, 2);
    break;
  default:
    ZAMKIBIF();
    break;
  }
}

// Other opcodes are taken as relations, and fixedRelation in turn treats one it does not list as
// "greater or equal"; the caller must send only relational and logical opcodes here.
void ZAMKIREL() {
  const uint8_t opcode = current().opcode();
  switch (opcode) {
  case OP_OR_SKIP:
    openSkip(true);
    break;
  case OP_AND_SKIP:
    openSkip(false);
    break;
  case OP_OR:
  case OP_AND:
    closeSkip(opcode == OP_OR);
    break;
  case OP_NOT:
    notStep();
    break;
  default:
    relation(opcode);
    break;
  }
}

} // extern "C"
