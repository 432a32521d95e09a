// ZAMKDREL: the conditions of a macro procedure. Comparisons, NOT, AND and OR become items whose
// logical result goes to a temporary; operations on constants are folded.
#include "macro_procedure_parser.h"
#include "macro_procedure_values.h"
#include "macro_run.h"
#include "macro_statement.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"

#include <cstring>
#include <string>

namespace pp::macro {
namespace {

// Works on the semantic stack: operand values are popped and one logical value is pushed back. An
// operator read between two operands waits there as an SE_RELATION entry until action 327 pops
// right operand, operator and left operand in that order. In a SELECT the value is retyped as the
// selector, and a WHEN part pushes the operator and a copy of the selector before the same
// comparison runs. select_comparison carries over to that next call the fact that the right
// operand is such a copy.
MACRO_RUN_STATE &run() { return *currentRun(); }

void pushValue(const CompiledValue &v) { pushValueEntry(v.kind, v.word); }

std::string constantText(const CompiledValue &v) {
  MOVE_REQUEST move{};
  move.options = MO_OWN_TABLE;
  move.source = v.word;
  move.source_kind = MS_PASS;
  ZAMKUCTT(&move);
  if (move.count <= 0)
    return "";
  const auto table = static_cast<int16_t>(move.target & 0xFFFF);
  std::string text(reinterpret_cast<const char *>(ZAMKUTR(table, 0)),
                   static_cast<size_t>(move.count));
  // The text was copied into the string first, because the table is given up here.
  ZAMKUFLB(table);
  return text;
}

// -1, 0, 1: the texts compared with the shorter padded with blanks.
int compareTexts(std::string a, std::string b) {
  const size_t n = std::max(a.size(), b.size());
  a.resize(n, ' ');
  b.resize(n, ' ');
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool holds(const char op[2], int c) {
  if (op[0] == '=')
    return c == 0;
  if (op[0] == '^')
    return c != 0;
  if (op[0] == '<')
    return op[1] == '=' ? c <= 0 : c < 0;
  return op[1] == '=' ? c >= 0 : c > 0;
}

// The cases must stay in step with holds(), so that a folded and a compiled comparison agree: "<="
// is 148 here and c <= 0 there.
uint8_t opcodeOf(const char op[2]) {
  if (op[0] == '=')
    return 144;
  if (op[0] == '^')
    return 147;
  if (op[0] == '<')
    return op[1] == '=' ? 148 : 145;
  return op[1] == '=' ? 149 : 146;
}

bool immediate(const CompiledValue &v) { return v.kind & VD_IMMEDIATE; }

// SELECT (e): the selector entry, kept on the stack for the WHEN part.
enum : int16_t { SE_SELECTOR = 406 };

int32_t selector() {
  // Walks down from the top, SE_BELOW being the distance to the entry beneath, so with nested
  // SELECTs the innermost selector is found first.
  for (int32_t at = topEntry(); at >= 0;) {
    if (entryKind(at) == SE_SELECTOR)
      return at;
    const int16_t down = load<int16_t>(entryAt(at) + SE_BELOW);
    if (down <= 0)
      break;
    at -= down;
  }
  return -1;
}

// A WHEN value or range bound is compared with the selector: the operator and a copy of the
// selector's value go above it.
void compareWithSelector(const char op[2], uint8_t which) {
  const int32_t at = selector();
  if (at < 0)
    return;
  // The copy becomes the right operand, so a range is tested as lower <= selector and upper >=
  // selector. With selector 5 and bounds 3 and 9 that is 3 <= 5 and 9 >= 5.
  const uint8_t kind = entryAt(at)[SV_KIND];
  const int32_t word = load<int32_t>(entryAt(at) + SV_VALUE);
  const int32_t r = pushEntry(SE_RELATION, SO_SIZE);
  std::memcpy(entryAt(r) + SO_TEXT, op, 2);
  pushValue({kind, word});
  currentRun()->procedure_parser.select_comparison = which;
}

void comparison(int16_t action) {
  PROCEDURE_PARSER &p = currentRun()->procedure_parser;
  const uint8_t with_selector = p.select_comparison;
  p.select_comparison = 0;
  CompiledValue right = popCompiledValue();
  // Action 328 has one operand, tested as 0 ^= value: for a constant 5, c is -1 and the condition
  // holds.
  CompiledValue left{0x82, 0};
  char op[2] = {'^', '='};
  if (action == 327) {
    const int32_t at = topEntry();
    if (entryKind(at) == SE_RELATION) {
      std::memcpy(op, entryAt(at) + SO_TEXT, 2);
      popEntry();
    }
    left = popCompiledValue();
  }
  bool ok = (left.kind & (VD_FIXED | VD_CHARACTER)) && (right.kind & (VD_FIXED | VD_CHARACTER));
  // With one CHARACTER and one FIXED operand the text is converted and the comparison is numeric;
  // two texts are compared as texts.
  if (ok && ((left.kind & VD_CHARACTER) != 0) != ((right.kind & VD_CHARACTER) != 0)) {
    CompiledValue &text = (left.kind & VD_CHARACTER) ? left : right;
    ok = compiledFixed(text);
  }
  if (!ok) {
    releaseOperand(left);
    // The selector entry still refers to this operand and later WHEN values are compared with it,
    // so it is not released, here or after a valid comparison.
    if (!with_selector)
      releaseOperand(right);
    if (with_selector == 1)
      report(9059);
    else if (with_selector)
      report(9058, with_selector == 2 ? "LOWER" : "UPPER", 5);
    else
      report(action == 328 ? 8726 : 8725);
    // A constant false takes the place of the failed condition, so the enclosing construct still
    // finds a value on the stack.
    pushValue({0x22, 0});
    return;
  }
  if (immediate(left) && immediate(right)) {
    int c;
    if (left.kind & VD_FIXED)
      c = left.word < right.word ? -1 : left.word > right.word ? 1 : 0;
    else
      c = compareTexts(constantText(left), constantText(right));
    pushValue({0x22, holds(op, c) ? 1 : 0});
    return;
  }
  releaseOperand(left);
  if (!with_selector)
    releaseOperand(right);
  const int32_t result = newTemporaryOperand();
  // An operand takes 5 bytes, so the two lie at 7 and 12, and the 4-byte result at 17 ends the
  // item at 21. The NOT, AND and OR items have the result first, at 7.
  uint8_t *item = beginItem(opcodeOf(op), 21);
  putOperand(item, 7, left);
  putOperand(item, 12, right);
  store<int32_t>(item + 17, result);
  ZAMKUTXT(21);
  pushValue({0x28, result});
}

// A logical operand: CHARACTER converted to FIXED; false when that fails.
bool logicalOperand(CompiledValue &v) {
  if (v.kind & VD_CHARACTER)
    return compiledFixed(v);
  return true;
}

void negation() {
  CompiledValue v = popCompiledValue();
  if (!logicalOperand(v)) {
    report(8726);
    pushValue({0x22, 0});
    return;
  }
  if (immediate(v)) {
    pushValue({0x22, v.word == 0 ? 1 : 0});
    return;
  }
  releaseOperand(v);
  const int32_t result = newTemporaryOperand();
  uint8_t *item = beginItem(156, 16);
  store<int32_t>(item + 7, result);
  putOperand(item, 11, v);
  ZAMKUTXT(16);
  pushValue({0x28, result});
}

void junction(bool conjunction) {
  CompiledValue right = popCompiledValue();
  CompiledValue left = popCompiledValue();
  // & instead of && converts both operands even when one of them fails.
  if (!(logicalOperand(left) & logicalOperand(right))) {
    report(8726);
    pushValue({0x22, 0});
    return;
  }
  if (immediate(left) && immediate(right)) {
    const bool a = left.word > 0, b = right.word > 0;
    pushValue({0x22, (conjunction ? a && b : a || b) ? 1 : 0});
    return;
  }
  releaseOperand(left);
  releaseOperand(right);
  const int32_t result = newTemporaryOperand();
  uint8_t *item = beginItem(conjunction ? 155 : 154, 21);
  store<int32_t>(item + 7, result);
  putOperand(item, 11, left);
  putOperand(item, 16, right);
  ZAMKUTXT(21);
  pushValue({0x28, result});
}

void relation(int16_t subcode) {
  // The texts are padded to the two characters that holds() and opcodeOf() read. Several subcodes
  // share a text: 3, 5 and 8 all give ">=".
  static constexpr const char *texts[] = {"< ", "> ", "<=", ">=", "^=", ">=", "<=", "<=", ">="};
  const int32_t at = pushEntry(SE_RELATION, SO_SIZE);
  std::memcpy(entryAt(at) + SO_TEXT, subcode >= 0 && subcode <= 8 ? texts[subcode] : "= ", 2);
}

} // namespace
} // namespace pp::macro

using namespace pp::macro;

extern "C" void ZAMKDREL(int16_t action) {
  switch (action) {
  case 327:
  case 328:
    comparison(action);
    break;
  case 329:
    negation();
    break;
  case 364:
  case 322:
    junction(action == 364);
    break;
  case 365:
  case 323:
    // These items are a bare head of 7 bytes, without operands or result.
    beginItem(action == 365 ? 153 : 152, 7);
    ZAMKUTXT(7);
    break;
  case 330: {
    const int32_t at = pushEntry(SE_RELATION, SO_SIZE);
    std::memcpy(entryAt(at) + SO_TEXT, "= ", 2);
    break;
  }
  case 331:
    relation(run().procedure_token.subcode);
    break;
  case 406: // SELECT (e): the value on top is the selector
    if (const int32_t top = topEntry(); entryKind(top) == SE_VALUE)
      store<int16_t>(entryAt(top) + SE_KIND, SE_SELECTOR);
    break;
  case 427:
    compareWithSelector("= ", 1);
    break;
  case 419:
    compareWithSelector("<=", 2);
    break;
  case 420:
    compareWithSelector(">=", 3);
    break;
  default:
    break;
  }
}
