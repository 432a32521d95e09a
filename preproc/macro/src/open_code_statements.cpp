// Open code's %DECLARE of scalar variables, its expressions (constants, variable references,
// signs, FIXED arithmetic, concatenation) and its assignment, evaluated as they are parsed.
#include "macro_builtins.h"
#include "macro_dictionary.h"
#include "macro_numbers.h"
#include "macro_parse_tables.h"
#include "macro_procedure_values.h"
#include "macro_procedures.h"
#include "macro_run.h"
#include "macro_scanner.h"
#include "macro_statement.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pp::macro {

// FIXED arithmetic with the overflow, zero-divide and limit rules.
int32_t fixedArithmetic(int32_t l, char op, char op2, int32_t r) {
  // Both operands are widened first, so that no sum, difference or product of two 32-bit values
  // can overflow before the range test below.
  const int64_t a = l, b = r;
  int64_t exact;
  switch (op) {
  case '+':
    exact = a + b;
    break;
  case '-':
    exact = a - b;
    break;
  case '*':
    exact = a * b;
    break;
  default:
    // Division and remainder share this branch. Both truncate toward zero: -7 / 2 gives -3, and -7
    // // 2 gives -1.
    if (b == 0) {
      report(8676);
      return 0;
    }
    exact = op2 == '/' ? a % b : a / b;
    break;
  }
  // The accepted range is symmetric, so -2147483648 counts as an overflow too.
  if (exact > INT32_MAX || exact < -int64_t{INT32_MAX}) {
    report(8676);
    return 0;
  }
  const int64_t limit = currentRun()->fixed_limit;
  if (std::llabs(exact) > limit) {
    report(8659);
    // The value wraps instead of being dropped and keeps its sign: with a limit of 99999, 100001
    // becomes 1 and -100001 becomes -1.
    exact %= limit + 1;
  }
  return static_cast<int32_t>(exact);
}

namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }

using Value = CompiledValue;

Value popValue() { return popCompiledValue(); }

void pushValue(Value v) { pushValueEntry(v.kind, v.word); }

// A FIXED operand: FIXED as it is, CHARACTER converted; false for a logical value or a text
// that is no number.
bool fixedOperand(Value &v) { return convertToFixed(v, 0); }

// A CHARACTER operand: FIXED converted into a temporary; false for a logical value.
bool characterOperand(Value &v) { return convertToCharacter(v, 0); }

// The text of a CHARACTER value.
std::string textOf(Value v) {
  if ((v.kind & VD_IMMEDIATE) || !(v.kind & VD_CHARACTER))
    return "";
  MOVE_REQUEST move{};
  // ZAMKUCTT leaves the text in a table of its own, whose number is in the low half of target. The
  // bytes are copied out before that table is released here.
  move.options = MO_OWN_TABLE;
  move.source_kind = static_cast<uint8_t>(MS_VARIABLE | ((v.kind & VD_STATIC) ? MS_IN_STATIC : 0));
  move.source = v.word;
  ZAMKUCTT(&move);
  if (move.count <= 0)
    return "";
  const auto table = static_cast<int16_t>(move.target & 0xFFFF);
  std::string text(reinterpret_cast<const char *>(ZAMKUTR(table, 0)),
                   static_cast<size_t>(move.count));
  ZAMKUFLB(table);
  return text;
}

// Assigns TEXT to the CHARACTER slot at OFFSET (in static storage when STATIC).
void assignText(int32_t offset, bool is_static, std::string_view text) {
  MOVE_REQUEST move{};
  move.options = static_cast<uint8_t>(MO_ADDRESS | (is_static ? MO_TARGET_STATIC : 0));
  // The request points into the caller's text, which therefore has to stay alive until ZAMKUCTV
  // returns.
  move.source_address = reinterpret_cast<const uint8_t *>(text.data());
  move.source_length = static_cast<int32_t>(text.size());
  move.target = offset;
  ZAMKUCTV(&move);
}

// Computed texts go on the value stack as kind 0x48 with the slot of a fresh temporary. The
// concatenation rule recognizes its own earlier result by this form.
Value textTemporary(std::string_view text) {
  int32_t temporary = 0;
  ZAMKUTMP(1, &temporary);
  assignText(temporary, false, text);
  return {0x48, temporary};
}

// Reference look-up: the name entry on top becomes a reference entry.
void lookUpReference() {
  const int32_t top = topEntry();
  if (entryKind(top) != SE_NAME)
    return;
  const uint8_t *n = entryAt(top);
  const int32_t length = std::clamp<int32_t>(load<int16_t>(n + SN_LENGTH), 0, 100);
  char name[100];
  // The name is copied out because n points into the entry that is popped next.
  std::memcpy(name, n + SN_TEXT, static_cast<size_t>(length));
  popEntry();
  DICT_REQUEST request{};
  request.table = currentDictionary();
  request.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES;
  request.name_length = length;
  std::memcpy(request.name, name, static_cast<size_t>(length));
  ZAMKUDIC(&request);
  // A procedure's entry name is a label here and the procedure in the global dictionary.
  if ((request.function & DF_NOT_FOUND) || (request.attributes[0] & DK_LABEL)) {
    const int16_t global_table = run().global_dictionary;
    // The global dictionary is asked just when it is a different table. Its entry replaces the
    // local answer if it is a procedure without FIXED or CHARACTER; otherwise the local result
    // stands.
    if (global_table != 0 && global_table != request.table) {
      const DICT_REQUEST global =
          lookUpName(global_table, std::string(name, static_cast<size_t>(length)));
      if (!(global.function & DF_NOT_FOUND) && (global.attributes[0] & DK_PROCEDURE) &&
          !(global.attributes[0] & (DK_FIXED | DK_CHARACTER)))
        request = global;
    }
  }
  // An unknown name is entered on the spot, tried in this order: an external variable of the
  // global dictionary, a built-in function, and last an implicit CHARACTER variable. Later steps
  // can therefore rely on a dictionary entry being there.
  if (request.function & DF_NOT_FOUND) {
    MACRO_RUN_STATE &r = run();
    DICT_REQUEST add{};
    add.table = request.table;
    add.name_length = length;
    std::memcpy(add.name, name, static_cast<size_t>(length));
    // In the ordinary mode an external variable that only the global dictionary knows yet is
    // copied in with its attributes.
    DICT_REQUEST global{};
    global.function = DF_NOT_FOUND;
    if (r.language_mode == 0 && r.global_dictionary != 0 && r.global_dictionary != add.table)
      global = lookUpName(r.global_dictionary, std::string(name, static_cast<size_t>(length)));
    // ZAMKCBIF is passed no name, so the name is handed over in the run state and must be set
    // before the call.
    std::memcpy(r.current_name, name, static_cast<size_t>(length));
    r.current_name_length = length;
    uint8_t code = 0;
    if (!(global.function & DF_NOT_FOUND) && (global.attributes[0] & (DK_FIXED | DK_CHARACTER)) &&
        !(global.attributes[0] & DK_PROCEDURE) && (global.attributes[1] & DA1_EXTERNAL)) {
      std::memcpy(add.attributes, global.attributes, 4);
      add.dimension_count = global.dimension_count;
      std::memcpy(add.bounds, global.bounds, sizeof add.bounds);
    } else if (ZAMKCBIF(&code), code != 0) {
      add.attributes[0] = DK_BUILTIN;
      add.builtin = code;
    } else {
      // The 0x40 mark set with this type is tested again by ZAMKEASG, which refuses subscripts on
      // such a variable. The name gets message 8317 in language mode 0 alone.
      add.attributes[0] = DK_CHARACTER;
      add.attributes[1] = 0x40; // declared implicitly
      if (r.language_mode == 0) {
        if (!r.driver.scope_internal)
          add.attributes[1] |= DA1_EXTERNAL;
        report(8317, name, length);
      }
    }
    add.function = DF_ATTRIBUTES;
    ZAMKUDIC(&add);
    // An EXTERNAL name answers with its global entry: the reference is to this dictionary's.
    request = add.table == request.table
                  ? add
                  : lookUpName(request.table, std::string(name, static_cast<size_t>(length)));
  }
  // The reference entry keeps what evaluation needs: the blank-padded name, the attributes, the
  // built-in code and the offset of the dictionary entry. Arguments, subscripts and a substring
  // entry are stacked above it until rule 460 or ZAMKEASG takes them off.
  const int32_t at = pushEntry(SE_REFERENCE, SR_SIZE);
  uint8_t *e = entryAt(at);
  store<int16_t>(e + SR_NAME_LENGTH, static_cast<int16_t>(length));
  std::memset(e + SR_NAME, ' ', 100);
  std::memcpy(e + SR_NAME, name, static_cast<size_t>(length));
  e[SR_BUILTIN] = request.builtin;
  std::memcpy(e + SR_ATTRIBUTES, request.attributes, 4);
  store<int32_t>(e + SR_ENTRY, request.entry);
}

// A copy of a reference entry that outlives its removal from the stack.
struct Reference {
  std::string name;
  uint8_t attributes[4];
  int32_t entry;
  uint8_t builtin;
};

// Pops the entries above the reference entry and the reference itself.
Reference popReference(int32_t &arguments) {
  arguments = 0;
  while (topEntry() >= 0 && entryKind(topEntry()) != SE_REFERENCE) {
    ++arguments;
    popEntry();
  }
  // If the stack runs out before a reference is found, this zeroed value is returned. Its
  // attributes match no type, so the callers end in their 8645 branch.
  Reference ref{};
  const int32_t top = topEntry();
  if (top < 0)
    return ref;
  const uint8_t *e = entryAt(top);
  const int32_t length = std::clamp<int32_t>(load<int16_t>(e + SR_NAME_LENGTH) & 0x7FFF, 0, 100);
  ref.name.assign(reinterpret_cast<const char *>(e + SR_NAME), static_cast<size_t>(length));
  std::memcpy(ref.attributes, e + SR_ATTRIBUTES, 4);
  ref.entry = load<int32_t>(e + SR_ENTRY);
  ref.builtin = e[SR_BUILTIN];
  popEntry();
  return ref;
}

// The entry below the one at AT.
int32_t below(int32_t at) { return at - load<int16_t>(entryAt(at) + SE_BELOW); }

// Checks the subscripts given for the array NAME at ENTRY and gives the element's byte offset
// from the first element's slot; a missing, unconvertible or out-of-range subscript is the
// lower bound.
int32_t elementOffset(int32_t entry, const std::string &name, std::vector<Value> subscripts,
                      uint8_t kind) {
  const ArrayShape shape = arrayShape(currentDictionary(), entry);
  const auto insert = std::pair(name.data(), static_cast<int32_t>(name.size()));
  // Bounds given as "*" leave no shape to compute with, so the first element's offset is used
  // after the message.
  if (shape.star) {
    report(8724, insert.first, insert.second);
    return 0;
  }
  // Surplus subscripts are reported and ignored, as the loop below runs over the declared
  // dimensions. Missing ones take the lower bound.
  if (static_cast<int32_t>(subscripts.size()) > shape.count)
    report(8359, insert.first, insert.second);
  else if (static_cast<int32_t>(subscripts.size()) < shape.count)
    report(8730, insert.first, insert.second);
  int64_t element = 0;
  for (int32_t i = 0; i < shape.count; ++i) {
    int64_t value = shape.lower[i];
    if (i < static_cast<int32_t>(subscripts.size())) {
      Value v = subscripts[static_cast<size_t>(i)];
      // The order matters: the kind is checked first, then the value is converted, and just then
      // is v.word a number that can be compared with the bounds.
      if (!(v.kind & (VD_FIXED | VD_CHARACTER)) || !fixedOperand(v) || v.word < shape.lower[i] ||
          v.word > shape.upper[i])
        report(8730, insert.first, insert.second);
      else
        value = v.word;
    }
    element += value * shape.multiplier[i];
  }
  // Suppose bounds (0:2, 1:3) with multipliers 3 and 1, so that shape.first is 1. Element (1,2)
  // gives 1*3 + 2 - 1 = 4, which is byte 16 for FIXED slots of 4 bytes and byte 32 for CHARACTER
  // slots of 8.
  return static_cast<int32_t>((element - shape.first) * ((kind & DK_CHARACTER) ? 8 : 4));
}

// The values above the entry at AT, first one first.
std::vector<Value> valuesAbove(int32_t at) {
  // Reads the values without removing them. Callers collect them here first and then let
  // popReference clear the stack, since the reverse order would lose them.
  std::vector<Value> values;
  for (int32_t k = topEntry(); k > at; k = below(k)) {
    const uint8_t *e = entryAt(k);
    values.push_back({e[SV_KIND], load<int32_t>(e + SV_VALUE)});
  }
  std::reverse(values.begin(), values.end());
  return values;
}

// A text cut by a substring qualifier (start, length); a range beyond the text gives 8722 with
// NAME and leaves it whole.
std::string cut(std::string text, const int32_t *substring, const std::string &name) {
  if (substring == nullptr)
    return text;
  const int64_t start = substring[0], length = substring[1];
  // For "ABCDE", start 2 and length 3 need 4 characters and give "BCD"; start 4 and length 3 need
  // 6 and leave the text whole. The 64-bit sum cannot overflow.
  if (static_cast<int64_t>(text.size()) < start + length - 1) {
    report(8722, name.data(), static_cast<int32_t>(name.size()));
    return text;
  }
  return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

// The target-system words of SYSENVLIST and SYSTEM, each after a blank, and a final blank.
// A new logical table holding TEXT; 0 for none.
int16_t tableHolding(const std::string &text) {
  // At least one byte is requested, even for an empty text. The table does not carry the text's
  // length, so the caller has to pass it along, and the caller also has to release the table.
  int32_t size = std::max<int32_t>(static_cast<int32_t>(text.size()), 1);
  const int16_t table = ZAMKUALB(&size, 0, KIND_OTHER);
  std::memcpy(ZAMKUTR(table, 0), text.data(), text.size());
  return table;
}

// Takes a substring entry off the top into SUBSTRING (start, length); false when there is none.
bool popSubstring(int32_t substring[2]) {
  // The substring entry lies above the subscripts and the reference, so it has to come off before
  // those are counted or read. Without one, the caller's array stays as it was.
  if (topEntry() < 0 || entryKind(topEntry()) != SE_SUBSTRING)
    return false;
  const uint8_t *e = entryAt(topEntry());
  substring[0] = load<int32_t>(e + SS_START);
  substring[1] = load<int32_t>(e + SS_LENGTH);
  popEntry();
  return true;
}

// The nearest reference entry at or below the top.
int32_t nearestReference() {
  int32_t at = topEntry();
  while (at > 0 && entryKind(at) != SE_REFERENCE)
    at = below(at);
  return at >= 0 && entryKind(at) == SE_REFERENCE ? at : -1;
}

// A substring qualifier: start and end (314) or start and length (315).
void substringQualifier(int16_t rule) {
  // The second operand was pushed last and comes off first.
  Value second = popValue();
  Value first = popValue();
  // The single & makes both conversions run even if the first one fails.
  const bool ok = fixedOperand(first) & fixedOperand(second);
  const int64_t start = first.word;
  // Operands 3 and 5 give length 5 - 3 + 1 = 3 under rule 314, and length 5 under rule 315.
  const int64_t length = rule == 314 ? int64_t{second.word} - start + 1 : second.word;
  if (!ok || start < 1 || length < 1 || length > INT32_MAX) {
    // On a bad range no substring entry is pushed, so the reference is later evaluated as if it
    // had no qualifier. The reference is looked up just to name it in the message.
    const int32_t reference = nearestReference();
    if (reference >= 0) {
      const uint8_t *e = entryAt(reference);
      report(8718, reinterpret_cast<const char *>(e + SR_NAME),
             std::clamp<int32_t>(load<int16_t>(e + SR_NAME_LENGTH) & 0x7FFF, 0, 100));
    } else {
      report(8718);
    }
    return;
  }
  const int32_t at = pushEntry(SE_SUBSTRING, SS_SIZE);
  uint8_t *e = entryAt(at);
  store<int32_t>(e + SS_LENGTH, static_cast<int32_t>(length));
  e[SS_LENGTH_KIND] = 0x82;
  store<int32_t>(e + SS_START, static_cast<int32_t>(start));
  e[SS_START_KIND] = 0x82;
}

// Replaces a reference and what is stacked above it by one value. The cases are tried in order:
// built-in function, name argument of a built-in, macro procedure, array element, scalar. Anything
// else is reported and gives an empty text.
void evaluateReference() {
  int32_t substring[2] = {0, 0};
  const bool qualified = popSubstring(substring);
  // A built-in keeps its arguments on the stack for the argument check and its evaluation.
  int32_t reference = topEntry();
  int32_t count = 0;
  while (reference > 0 && entryKind(reference) != SE_REFERENCE) {
    ++count;
    reference = below(reference);
  }
  if (reference >= 0 && entryKind(reference) == SE_REFERENCE &&
      (entryAt(reference)[SR_ATTRIBUTES] & DK_BUILTIN)) {
    const uint8_t code = entryAt(reference)[SR_BUILTIN];
    uint8_t error = 0;
    // The argument check comes first; the function is evaluated just when it raises no error.
    ZAMKSBIF(code, qualified ? 0x80 : 0, count, &error);
    if (!error)
      ZAMKEBIF(code, count, reference, qualified ? substring : nullptr);
    return;
  }
  // The first argument of DIM, LBOUND, HBOUND or MACKEY is the name itself.
  if (reference > 0 && entryKind(reference) == SE_REFERENCE &&
      entryKind(below(reference)) == SE_REFERENCE) {
    // In DIM(A) the reference to A lies directly above the one to DIM. It is replaced by the
    // offset of its dictionary entry, which ZAMKEBIF needs to find the bounds; fetching the value
    // of A would lose that. A subscript or substring on A is reported, and the name is still
    // passed.
    const uint8_t *outer = entryAt(below(reference));
    const uint8_t code = outer[SR_BUILTIN];
    if ((outer[SR_ATTRIBUTES] & DK_BUILTIN) && ((code >= 203 && code <= 205) || code == 212)) {
      int32_t arguments = 0;
      const Reference ref = popReference(arguments);
      if (arguments > 0)
        report(8758, ref.name.data(), static_cast<int32_t>(ref.name.size()));
      if (qualified)
        report(8722, ref.name.data(), static_cast<int32_t>(ref.name.size()));
      pushValue({VD_NAME, ref.entry});
      return;
    }
  }
  // A macro procedure used as a function runs now; its result takes the reference's place.
  if (reference >= 0 && entryKind(reference) == SE_REFERENCE && run().language_mode != 2) {
    const uint8_t kind = entryAt(reference)[SR_ATTRIBUTES];
    if ((kind & DK_PROCEDURE) && !(kind & (DK_FIXED | DK_CHARACTER))) {
      ZAMKUTRY(count, 0);
      return;
    }
  }
  // The subscripts are read before popReference removes them from the stack.
  std::vector<Value> subscripts;
  if (reference >= 0 && entryKind(reference) == SE_REFERENCE)
    subscripts = valuesAbove(reference);
  int32_t arguments = 0;
  const Reference ref = popReference(arguments);
  const uint8_t kind = ref.attributes[0];
  if ((kind & DK_DIMENSION) && (kind & (DK_FIXED | DK_CHARACTER))) {
    // The value's bytes begin 2 past the offset that variableStorage returns; the element offset
    // is added on top of that.
    const auto [table, status] = variableStorage(currentDictionary(), ref.entry);
    const int32_t at = status + 2 + elementOffset(ref.entry, ref.name, subscripts, kind);
    const uint8_t form = table == run().static_storage ? 0x41 : 0x44;
    if (kind & DK_FIXED) {
      if (qualified)
        report(8722, ref.name.data(), static_cast<int32_t>(ref.name.size()));
      // A FIXED value is loaded now and travels by value, whereas an unqualified CHARACTER value
      // goes on the stack as the location of its slot and is read later.
      pushValue({0x82, load<int32_t>(ZAMKUTR(table, at))});
    } else if (qualified) {
      pushValue(textTemporary(cut(textOf({form, at}), substring, ref.name)));
    } else {
      pushValue({form, at});
    }
    return;
  }
  // Subscripts on a scalar are reported and dropped; the scalar's own value is still pushed below.
  if (arguments > 0 && !(kind & DK_DIMENSION) && (kind & (DK_FIXED | DK_CHARACTER)))
    report(8357, ref.name.data(), static_cast<int32_t>(ref.name.size()));
  if ((kind & (DK_FIXED | DK_CHARACTER)) && !(kind & DK_DIMENSION)) {
    const auto [table, status] = variableStorage(currentDictionary(), ref.entry);
    if ((kind & DK_FIXED) && qualified)
      report(8722, ref.name.data(), static_cast<int32_t>(ref.name.size()));
    if (kind & DK_FIXED) {
      pushValue({0x82, load<int32_t>(ZAMKUTR(table, status + 2))});
    } else if (qualified) {
      const uint8_t form = table == run().static_storage ? 0x41 : 0x44;
      pushValue(textTemporary(cut(textOf({form, status + 2}), substring, ref.name)));
    } else {
      pushValue({static_cast<uint8_t>(table == run().static_storage ? 0x41 : 0x44), status + 2});
    }
    return;
  }
  report(8645, ref.name.data(), static_cast<int32_t>(ref.name.size()));
  // The enclosing expression still expects an operand, so an empty text takes the reference's
  // place after the message.
  pushValue({0x42, 0});
}

} // namespace
} // namespace pp::macro

using namespace pp::macro;

extern "C" {

// Runs the semantic action of a reduced expression rule. Operands and operators wait on the entry
// stack, and an action replaces what it takes off by its result. Actions that need a token read it
// through shiftedToken, because the look-ahead may have been read already.
void ZAMKEEXP(int16_t rule) {
  switch (rule) {
  case 261:
    pushValue({0x82, shiftedToken().value});
    break;
  case 262: {
    const OPEN_CODE_TOKEN &t = shiftedToken();
    // A string token may have no text pointer; it then stands for the empty string.
    pushValue(textTemporary(std::string_view(t.string_text ? t.string_text : "",
                                             static_cast<size_t>(t.string_length))));
    break;
  }
  case 264: {
    Value v = popValue();
    const bool ok = fixedOperand(v);
    const int32_t sign = topEntry();
    // The sign lies below its operand, and its text is read before the entry is popped.
    const bool minus = entryKind(sign) == SE_SIGN && entryAt(sign)[SO_TEXT] == '-';
    if (entryKind(sign) == SE_SIGN)
      popEntry();
    if (!ok) {
      report(8720);
      // A failed operand yields 1 after the message, so that evaluation can go on with a FIXED
      // value.
      pushValue({0x82, 1});
    } else {
      // Negation is done as 0 - v, which puts the result through the same range and limit checks
      // as other arithmetic.
      pushValue({0x82, minus ? fixedArithmetic(0, '-', ' ', v.word) : v.word});
    }
    break;
  }
  case 452:
  case 456: {
    // The stack holds left operand, operator and right operand, the last on top. The two operator
    // characters tell "/ " from "//".
    Value right = popValue();
    const int32_t op = topEntry();
    const char c1 = static_cast<char>(entryAt(op)[SO_TEXT]);
    const char c2 = static_cast<char>(entryAt(op)[SO_TEXT + 1]);
    popEntry();
    Value left = popValue();
    const bool ok = fixedOperand(left) & fixedOperand(right);
    if (!ok) {
      report(8720);
      pushValue({0x82, 1});
    } else {
      pushValue({0x82, fixedArithmetic(left.word, c1, c2, right.word)});
    }
    break;
  }
  case 454: {
    Value right = popValue();
    Value left = popValue();
    OPEN_CODE_PARSER &p = run().parser;
    // A chain such as A || B || C is collected in joined_text instead of being written out at each
    // step. If the left operand is the temporary of the join still held, the right text is just
    // appended to it.
    const bool chained = p.joined_held && left.kind == 0x48 && left.word == p.joined_temporary;
    // In A || (B || C) the held join is the right operand. Its text has to be written to its slot
    // before textOf can read it.
    if (!chained)
      ZAMKEJON();
    const bool ok = characterOperand(left) & characterOperand(right);
    if (!ok) {
      ZAMKEJON();
      report(8721);
      pushValue({0x42, 0});
    } else if (chained) {
      p.joined_text += textOf(right);
      pushValue(left);
    } else {
      std::string text = textOf(left) + textOf(right);
      int32_t temporary = 0;
      ZAMKUTMP(1, &temporary);
      // From here until ZAMKEJON runs, the temporary's slot does not yet hold this text. Code that
      // reads the value with textOf needs that call first.
      p.joined_text = std::move(text);
      p.joined_temporary = temporary;
      p.joined_held = 1;
      pushValue({0x48, temporary});
    }
    break;
  }
  case 458: {
    const int32_t at = pushEntry(SE_MULTIPLY, SO_SIZE);
    std::memcpy(entryAt(at) + SO_TEXT, "* ", 2);
    break;
  }
  case 459: {
    const int32_t at = pushEntry(SE_DIVIDE, SO_SIZE);
    // Variant 1 is the remainder operator. The second character reaches fixedArithmetic as op2.
    std::memcpy(entryAt(at) + SO_TEXT, shiftedToken().variant == 1 ? "//" : "/ ", 2);
    break;
  }
  case 312:
  case 324:
    pushOmittedArgument(rule, run().scanner.token.code == 13);
    break;
  case 314:
  case 315:
    substringQualifier(rule);
    break;
  case 325:
    lookUpReference();
    break;
  case 460:
    evaluateReference();
    break;
  default:
    break;
  }
}

// Writes the held concatenation into its temporary. It does nothing when no join is held, so it
// can be called ahead of any read of a value. The swap gives back the string's memory as well.
void ZAMKEJON() {
  OPEN_CODE_PARSER &p = run().parser;
  if (!p.joined_held)
    return;
  p.joined_held = 0;
  assignText(p.joined_temporary, false, p.joined_text);
  std::string().swap(p.joined_text);
}

// Takes an assignment off the stack, from the top down: source value, optional substring entry,
// subscripts and target reference. Most refusals report and return with the variable unchanged,
// after the whole assignment has already left the stack.
void ZAMKEASG(int16_t) {
  Value source = popValue();
  int32_t substring[2] = {0, 0};
  const bool qualified = popSubstring(substring);
  int32_t subscripts = 0;
  const int32_t reference = nearestReference();
  std::vector<Value> given;
  // These values must be collected now, as popReference drops them and returns just their number.
  if (reference >= 0)
    given = valuesAbove(reference);
  const Reference target = popReference(subscripts);
  const auto name = target.name.data();
  const auto length = static_cast<int32_t>(target.name.size());
  const uint8_t kind = target.attributes[0];
  // This mark makes the target a constant, which is refused before its type is looked at.
  if (target.attributes[1] & 0x01) {
    report(8621, "A CONSTANT", 10);
    return;
  }
  if (kind & (DK_BUILTIN | DK_PARAMETER)) {
    report(8626, name, length);
    return;
  }
  // For a declared scalar the misplaced subscripts are reported later, in the branch of its type.
  // An implicitly declared one, marked 0x40, is refused at once.
  const bool not_array = subscripts > 0 && !(kind & DK_DIMENSION);
  if (subscripts > 0 && (target.attributes[1] & 0x40)) {
    report(8628, name, length);
    return;
  }
  if (!(kind & (DK_FIXED | DK_CHARACTER))) {
    report(8645, name, length);
    return;
  }
  // The set, for the cross reference (the dictionary keeps it only when it is listed).
  const auto recordSet = [&] {
    DICT_REQUEST request{};
    request.table = currentDictionary();
    request.function = DF_LOOKUP_ONLY | DF_SETS;
    request.name_length = length;
    std::memcpy(request.name, name, static_cast<size_t>(length));
    ZAMKUDIC(&request);
  };
  const auto [table, status] = variableStorage(currentDictionary(), target.entry);
  // Delayed on purpose: elementOffset can issue subscript messages, so it runs after the other
  // checks have passed, and once per assignment.
  const auto element = [&] {
    return status + 2 +
           ((kind & DK_DIMENSION) ? elementOffset(target.entry, target.name, given, kind) : 0);
  };
  if (kind & DK_FIXED) {
    recordSet();
    if (qualified) {
      report(8608, name, length);
      return;
    }
    if (not_array) {
      report(8628, name, length);
      return;
    }
    // The kind test keeps logical values out; fixedOperand then converts a text in place, so
    // source.word is the number stored below.
    if (!(source.kind & (VD_FIXED | VD_CHARACTER)) || !fixedOperand(source)) {
      report(8650, name, length);
      return;
    }
    store<int32_t>(ZAMKUTR(table, element()), source.word);
    return;
  }
  if (!characterOperand(source)) {
    report(8649, name, length);
    return;
  }
  if (not_array) {
    report(8628, name, length);
    return;
  }
  recordSet();
  // Computed once and used for both the read and the write below, so that a bad subscript is
  // reported a single time.
  const int32_t at = element();
  const bool is_static = table == run().static_storage;
  if (!qualified) {
    assignText(at, is_static, textOf(source));
    return;
  }
  // The substring positions take the source, cut or padded with blanks to their length; a
  // value shorter than the positions is first padded with blanks.
  std::string text = textOf({static_cast<uint8_t>(is_static ? 0x41 : 0x44), at});
  // With "AB" in the variable, positions 4 and 5 as target and "XYZ" as source, start is 3 and
  // count is 2. The text grows to "AB   ", the source is cut to "XY", and the result is "AB XY".
  const size_t start = static_cast<size_t>(substring[0] - 1);
  const size_t count = static_cast<size_t>(substring[1]);
  if (text.size() < start + count)
    text.resize(start + count, ' ');
  std::string part = textOf(source);
  part.resize(count, ' ');
  text.replace(start, count, part);
  assignText(at, is_static, text);
}

// A scan-mode item of a declared variable: 250 RESCAN, 242 SCAN, 251 NOSCAN.
static void emitScanMode(uint8_t opcode, int32_t entry) {
  // The item is built in a buffer shared through the run state and goes out at once, before
  // another item can reuse it.
  uint8_t *item = run().item_buffer;
  std::memset(item, 0, 12);
  item[0] = opcode;
  item[7] = 1;
  store<int32_t>(item + 8, entry);
  ZAMKUTXT(12);
}

// The activation marks of a variable's storage, as ACTIVATE and SCAN set them.
static void setScanMode(const DICT_REQUEST &found, uint8_t marks) {
  DICT_REQUEST update = found;
  update.function = DF_UPDATE | DF_NO_XREF;
  update.selector = 0x80;
  // Both mode bits are cleared before the new ones go in, and the other bits survive: 0x60 with
  // marks 0x10 becomes 0x50.
  update.attributes[1] = static_cast<uint8_t>((found.attributes[1] & ~0x30) | (marks & 0x30));
  ZAMKUDIC(&update);
}

// %DCL of a parameter of the procedure being compiled: its type (FIXED replaces CHARACTER),
// set at run time by an item 132, and its scan mode.
static void declareParameter(const DICT_REQUEST &found, uint16_t declared, bool dimensions,
                             const std::function<void(int32_t)> &say) {
  // Bits 0x0030 are EXTERNAL and INTERNAL from the keyword table in ZAMKDCL. Scope and dimensions
  // on a parameter are reported, and the rest of the declaration is still applied.
  if (declared & 0x0030)
    say(8373);
  if (dimensions)
    say(8374);
  if (declared & 0x8001)
    setScanMode(found, (declared & 0x0001) ? 0x10 : 0x20);
  if (found.attributes[2] & 0x01) {
    // The say callback also sets the caller's flagged variable, which keeps ZAMKDCL from emitting
    // the scan-mode item after a message.
    say(8347);
    return;
  }
  uint8_t *e = ZAMKUTR(found.table, found.entry);
  const bool fixed = declared & 0x0080;
  // CHARACTER is cleared as FIXED is set, so the entry does not end up with both types.
  if (fixed)
    e[DE_KIND] = static_cast<uint8_t>((e[DE_KIND] & ~DK_CHARACTER) | DK_FIXED);
  e[DE_ATTR2] |= 0x01; // declared explicitly
  int32_t temporary = 0;
  ZAMKUTMP(1, &temporary);
  ZAMKUTMP(2, &temporary); // released with the statement
  uint8_t *item = run().item_buffer;
  // The item is 17 bytes: the entry's offset at 7, the type at 11 and the temporary's slot at 12.
  std::memset(item, 0, 17);
  item[0] = 132;
  store<int32_t>(item + 7, found.entry);
  item[11] = fixed ? 0x80 : 0x40;
  store<int32_t>(item + 12, temporary);
  ZAMKUTXT(17);
}

// %DCL name ENTRY in open code: a macro procedure's name, marked declared ENTRY in the current
// and the global dictionary; found only in the global one, it enters the current one as an
// external procedure. KNOWN is the lookup in the current dictionary.
static void declareEntry(const DICT_REQUEST &known, const std::string &name) {
  MACRO_RUN_STATE &r = run();
  const auto length = static_cast<int32_t>(name.size());
  if (r.current_pass != 1) {
    report(8327, name.data(), length);
    return;
  }
  const bool found = !(known.function & DF_NOT_FOUND);
  DICT_REQUEST global{};
  global.function = DF_NOT_FOUND;
  if (r.global_dictionary != 0) {
    global.table = r.global_dictionary;
    global.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES | DF_NO_XREF;
    global.name_length = length;
    std::memcpy(global.name, name.data(), name.size());
    ZAMKUDIC(&global);
  }
  const bool in_global = !(global.function & DF_NOT_FOUND) && (global.attributes[0] & DK_PROCEDURE);
  // A name known here must be a procedure here; a name not known here must be a procedure in the
  // global dictionary. Anything else gets 8347.
  if (found ? !(known.attributes[0] & DK_PROCEDURE) : !in_global) {
    report(8347, name.data(), length);
    return;
  }
  const DICT_REQUEST &entry = found ? known : global;
  const uint8_t kind = r.driver.fetched_kind; // 1: a TWOPASS copy, 2: the record copied
  // Both messages are followed by the normal processing, so the name is still marked. A copied
  // record, kind 2, is allowed to meet an entry that is already declared.
  if (entry.attributes[2] & 0x10)
    report(8004);
  else if ((entry.attributes[3] & DA3_DECLARED) && kind != 2)
    report(8005);
  DICT_REQUEST local = known;
  if (!found) {
    // The procedure is known globally but not here, so a local external entry is made. Its offset,
    // local.entry, is what gets marked below.
    local = DICT_REQUEST{};
    local.table = currentDictionary();
    local.function = DF_ATTRIBUTES;
    local.attributes[0] = DK_PROCEDURE;
    local.attributes[1] = DA1_EXTERNAL;
    local.attributes[2] = global.attributes[2];
    local.name_length = length;
    std::memcpy(local.name, name.data(), name.size());
    ZAMKUDIC(&local);
  }
  // Changes the dictionary entry in place. It is applied to the local entry and, when there is
  // one, to the global entry, so that both show the name as declared.
  auto mark = [kind](int16_t table, int32_t at) {
    uint8_t *e = ZAMKUTR(table, at);
    e[DE_ATTR3] |= DA3_DECLARED;
    e[DE_ATTR1] = static_cast<uint8_t>((e[DE_ATTR1] & ~0x20) | (kind == 1 ? 0x10 : 0));
  };
  mark(currentDictionary(), found ? known.entry : local.entry);
  if (in_global)
    mark(r.global_dictionary, global.entry);
}

// Handles the rules of a declaration. The smaller rules push or convert entries for bounds,
// dimensions, stars and attribute keywords as they are reduced; rule 259 then takes the complete
// item off the stack and enters its names in the dictionary.
void ZAMKDCL(int16_t rule) {
  if (rule == 254) {
    const int32_t top = topEntry();
    // The keyword was stacked as an ordinary name. Changing just its kind lets rule 259 tell
    // keywords from declared names.
    if (entryKind(top) == SE_NAME)
      store<int16_t>(entryAt(top) + SE_KIND, SE_ATTRIBUTE);
    return;
  }
  if (rule == 257 || rule == 258) {
    // A procedure's bound is the procedure tokenizer's number.
    int32_t value = run().compiling_procedure ? run().procedure_token.value : shiftedToken().value;
    if (rule == 258) {
      // The sign, if there is one, lies on top here because a bound is pushed only after its sign
      // has been taken off.
      const bool minus = entryKind(topEntry()) == SE_SIGN && entryAt(topEntry())[SO_TEXT] == '-';
      if (entryKind(topEntry()) == SE_SIGN)
        popEntry();
      value = minus ? -value : value;
    }
    const int32_t at = pushEntry(SE_BOUND, 12);
    store<int32_t>(entryAt(at) + 8, value);
    return;
  }
  if (rule == 252 || rule == 253) {
    // A single bound, rule 253, is the upper one and the lower stays 1. For rule 252 the upper
    // bound was pushed last and comes off first.
    int64_t upper = 0, lower = 1;
    if (entryKind(topEntry()) == SE_BOUND) {
      upper = load<int32_t>(entryAt(topEntry()) + 8);
      popEntry();
    }
    if (rule == 252 && entryKind(topEntry()) == SE_BOUND) {
      lower = load<int32_t>(entryAt(topEntry()) + 8);
      popEntry();
    }
    bool flag = false;
    if (rule == 253) {
      if (upper < 1 || upper > 32767) {
        upper = 1;
        flag = true;
      }
    } else {
      // The corrections leave lower <= upper with both in the 16-bit range. (5:3) becomes 5:5, and
      // (40000:50000) becomes 1:1. Later code relies on this when it divides by the extent and
      // when it narrows the bounds to int16_t.
      if (upper > 32767) {
        upper = 1;
        flag = true;
      }
      if (lower < -32768) {
        lower = 1;
        flag = true;
      }
      if (lower > 32767) {
        lower = upper = 1;
        flag = true;
      }
      if (upper < -32768 || upper < lower) {
        upper = lower;
        flag = true;
      }
    }
    const int32_t at = pushEntry(SE_DIMENSION, 16);
    // No name is at hand to report yet, so the correction is just marked; rule 259 finds the mark
    // and issues 8711 with the name.
    entryAt(at)[6] = flag ? 0x80 : 0;
    store<int32_t>(entryAt(at) + 8, static_cast<int32_t>(lower));
    store<int32_t>(entryAt(at) + 12, static_cast<int32_t>(upper));
    return;
  }
  if (rule == 255) {
    const int32_t at = pushEntry(SE_STAR, SO_SIZE);
    std::memcpy(entryAt(at) + SO_TEXT, "* ", 2);
    return;
  }
  if (rule != 259)
    return;
  // One declared item: its attribute keywords on top, its names (each with its dimensions above
  // it) below them.
  // The attribute keywords in source order, each accepted when neither its bit nor one of its
  // conflicts is set yet.
  std::vector<std::string> words;
  while (entryKind(topEntry()) == SE_ATTRIBUTE) {
    words.push_back(entryName(topEntry()));
    popEntry();
  }
  // Source order decides which keyword wins: in CHAR FIXED the second one conflicts with the first
  // and is reported, and the variable is CHARACTER.
  std::reverse(words.begin(), words.end());
  // The bit a keyword sets in declared, and the bits that rule it out if one of them is already
  // set.
  struct Keyword {
    const char *word, *abbreviation;
    uint16_t bit, conflicts;
  };
  static constexpr Keyword keywords[] = {
      {"CHARACTER", "CHAR", 0x0040, 0x6080},  {"FIXED", "FIXED", 0x0080, 0x6040},
      {"EXTERNAL", "EXT", 0x0010, 0x6020},    {"INTERNAL", "INT", 0x0020, 0x6010},
      {"NOSCAN", "NOSCAN", 0x0001, 0xE00A},   {"SCAN", "SCAN", 0x8000, 0x600F},
      {"RESCAN", "RESCAN", 0x0002, 0xE005},   {"ENTRY", "ENTRY", 0x4000, 0xA0FF},
      {"BUILTIN", "BUILTIN", 0x2000, 0xC0FF},
  };
  uint16_t declared = 0;
  for (const std::string &word : words) {
    const Keyword *k =
        std::find_if(std::begin(keywords), std::end(keywords),
                     [&](const Keyword &w) { return word == w.word || word == w.abbreviation; });
    // An unknown word, a repeated keyword and a conflicting one get the same message and are
    // otherwise ignored.
    if (k == std::end(keywords) || (declared & (k->bit | k->conflicts))) {
      report(8712, word.data(), static_cast<int32_t>(word.size()));
      continue;
    }
    declared = static_cast<uint16_t>(declared | k->bit);
  }
  // Without FIXED the type is CHARACTER, even if neither keyword was given.
  const uint8_t kind = (declared & 0x0080) ? DK_FIXED : DK_CHARACTER;
  const bool in_procedure = run().current_pass != 1;
  // A TWOPASS copy of a declaration is NOSCAN until its own record declares it again.
  const bool twopass_copy = run().driver.fetched_kind == 1;
  // These marks have the form the dictionary keeps: 0x10 for NOSCAN, 0x20 for SCAN, 0 for RESCAN
  // or no keyword.
  const uint8_t scan = ((declared & 0x0001) || twopass_copy) ? 0x10
                       : (declared & 0x8000)                 ? 0x20
                                                             : 0;
  const bool scan_given = declared & 0x8003;
  // Scope: external by default in open code in the default dialect unless SCOPE(INTERNAL) or
  // INTERNAL; inside a procedure only when declared.
  const bool external =
      (declared & 0x0010) || (!in_procedure && run().language_mode == 0 &&
                              !run().driver.scope_internal && !(declared & 0x0020));
  const uint8_t scan_opcode = (declared & 0x0001) ? 251 : (declared & 0x8000) ? 242 : 250;
  // One name of the item with the dimensions that belong to it, gathered before the attributes are
  // applied.
  struct Declared {
    std::string name;
    std::vector<std::pair<int32_t, int32_t>> bounds; // in source order
    bool star = false, out_of_range = false;
  };
  std::vector<Declared> names;
  // A name's dimensions lie above it and so come off before the name is seen; they wait here. For
  // A(2,3) the stack gives 3, then 2, then A, and the reversal restores (2,3).
  std::vector<std::pair<int32_t, int32_t>> pending;
  bool star = false, out_of_range = false;
  for (int16_t k = entryKind(topEntry()); k == SE_NAME || k == SE_DIMENSION || k == SE_STAR;
       k = entryKind(topEntry())) {
    const uint8_t *e = entryAt(topEntry());
    if (k == SE_NAME) {
      std::reverse(pending.begin(), pending.end());
      names.push_back({entryName(topEntry()), pending, star, out_of_range});
      pending.clear();
      // Reset with each name, or the next name popped would inherit this one's star or range mark.
      star = out_of_range = false;
    } else if (k == SE_STAR) {
      pending.emplace_back(1, 1);
      star = true;
    } else {
      pending.emplace_back(load<int32_t>(e + 8), load<int32_t>(e + 12));
      out_of_range = out_of_range || (e[6] & 0x80);
    }
    popEntry();
  }
  std::reverse(names.begin(), names.end());
  for (Declared &item : names) {
    const std::string &name = item.name;
    const auto insert = std::pair(name.data(), static_cast<int32_t>(name.size()));
    if (declared & 0x6000) { // BUILTIN or ENTRY: no variable
      DICT_REQUEST known{};
      known.table = currentDictionary();
      known.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES | DF_NO_XREF;
      known.name_length = static_cast<int32_t>(name.size());
      std::memcpy(known.name, name.data(), name.size());
      ZAMKUDIC(&known);
      const bool found = !(known.function & DF_NOT_FOUND);
      if (declared & 0x4000) {
        declareEntry(known, name);
        continue;
      }
      if (found && !(known.attributes[0] & DK_BUILTIN)) {
        report((known.attributes[0] & DK_PARAMETER) ? 8640 : 8347, insert.first, insert.second);
        continue;
      }
      MACRO_RUN_STATE &r = run();
      // As in the look-up of a reference, ZAMKCBIF finds the name to test in the run state.
      std::memcpy(r.current_name, name.data(), name.size());
      r.current_name_length = static_cast<int32_t>(name.size());
      uint8_t code = 0;
      ZAMKCBIF(&code);
      if (code == 0) {
        report(8640, insert.first, insert.second);
        continue;
      }
      // A name already known as a built-in needs no second entry.
      if (!found) {
        DICT_REQUEST add{};
        add.table = currentDictionary();
        add.function = DF_ATTRIBUTES;
        add.attributes[0] = DK_BUILTIN;
        add.attributes[3] = 0x80; // declared BUILTIN
        add.builtin = code;
        add.name_length = known.name_length;
        std::memcpy(add.name, name.data(), name.size());
        ZAMKUDIC(&add);
      }
      continue;
    }
    bool flagged = false; // a message was issued for the name
    const auto say = [&](int32_t number) {
      report(number, insert.first, insert.second);
      flagged = true;
    };
    DICT_REQUEST request{};
    request.table = currentDictionary();
    request.attributes[0] = kind;
    request.attributes[1] = scan;
    request.attributes[2] = 0x01; // declared explicitly
    request.function = DF_ATTRIBUTES;
    if (external)
      request.attributes[1] |= DA1_EXTERNAL;
    if (in_procedure && external)
      request.attributes[3] |= DA3_DECLARED;
    if (!item.bounds.empty()) {
      // An array with "*" bounds has to be external; an internal one is reported and then treated
      // as external.
      if (!external && item.star) {
        say(8346);
        request.attributes[1] |= DA1_EXTERNAL;
      }
      if (item.bounds.size() > 15) {
        say(8700);
        item.bounds.resize(15);
      }
      if (item.out_of_range)
        say(8711);
      if (scan_given) {
        // A scan mode does not apply to an array, so the bits are reported and cleared again.
        say(8706);
        request.attributes[1] = static_cast<uint8_t>(request.attributes[1] & ~0x30);
      }
      if (!item.star) {
        int64_t product = 1;
        for (const auto &[lower, upper] : item.bounds) {
          const int64_t size = int64_t{upper} - lower + 1;
          // Dividing before multiplying keeps the product within the limit. For two extents of
          // 20000 the first passes, then 262143875 / 20000 = 13107 is less than the 20000 reached,
          // so 8699 is issued.
          if (262143875 / size < product) {
            say(8699);
            // The bounds all shrink to one element. The loop must end right after, since lower and
            // upper refer to the pairs just rewritten.
            for (auto &b : item.bounds)
              b = {1, 1};
            break;
          }
          product *= size;
        }
      }
      request.attributes[0] |= DK_DIMENSION;
      request.dimension_count = static_cast<int32_t>(item.bounds.size());
      for (size_t i = 0; i < item.bounds.size(); ++i) {
        // The bounds fit in 16 bits, because rules 252 and 253 corrected them before they were
        // stacked.
        request.bounds[i][0] = static_cast<int16_t>(item.bounds[i].first);
        request.bounds[i][1] = static_cast<int16_t>(item.bounds[i].second);
      }
      if (item.star)
        request.function |= DF_STAR;
    }
    request.name_length = static_cast<int32_t>(name.size());
    std::memcpy(request.name, name.data(), name.size());
    // An earlier declaration must agree; an internal name is declared once.
    // A lookup of the declared name with its attributes.
    const auto lookUp = [&request](uint8_t flags, int16_t table) {
      DICT_REQUEST found{};
      found.table = table;
      found.function = static_cast<uint8_t>(DF_LOOKUP_ONLY | DF_ATTRIBUTES | flags);
      found.name_length = request.name_length;
      std::memcpy(found.name, request.name, sizeof request.name);
      ZAMKUDIC(&found);
      return found;
    };
    const DICT_REQUEST earlier = lookUp(DF_NO_XREF, request.table);
    const bool parameter =
        (earlier.attributes[0] & DK_PARAMETER) || (earlier.attributes[2] & DA2_STMT_PARAMETER);
    // A parameter already has its entry from the procedure's heading or statement, so the
    // declaration refines that entry instead of adding a second one.
    if (!(earlier.function & DF_NOT_FOUND) && in_procedure && parameter) {
      declareParameter(earlier, declared, !item.bounds.empty(), say);
      if (!flagged)
        emitScanMode(scan_opcode, earlier.entry);
      continue;
    }
    if (!(earlier.function & DF_NOT_FOUND)) {
      constexpr uint8_t type = DK_FIXED | DK_CHARACTER;
      const bool array = request.attributes[0] & DK_DIMENSION;
      // The loop starts with same_bounds false when the numbers of dimensions differ, and then
      // compares nothing.
      bool same_bounds = earlier.dimension_count == request.dimension_count;
      for (int32_t i = 0; same_bounds && array && i < request.dimension_count; ++i)
        same_bounds = earlier.bounds[i][0] == request.bounds[i][0] &&
                      earlier.bounds[i][1] == request.bounds[i][1];
      const bool both_external = (earlier.attributes[1] & DA1_EXTERNAL) &&
                                 (external || (request.attributes[1] & DA1_EXTERNAL));
      // The tests run from the coarsest difference to the finest, and a single message results:
      // array against scalar, type, bounds, then a second internal declaration. An external scalar
      // that agrees in open code is no error and just takes on the new scan mode.
      if (bool(earlier.attributes[0] & DK_DIMENSION) != array)
        say(8606);
      else if ((earlier.attributes[0] & type) != (request.attributes[0] & type))
        say(both_external ? 8644 : 8606);
      else if (array && !same_bounds)
        say(8732);
      else if (!external && run().driver.fetched_kind != 2)
        say(8347);
      else if (external && !array && !in_procedure)
        setScanMode(earlier, request.attributes[1]);
      continue;
    }
    // An EXTERNAL name binds the request to its global entry; the entry of this dictionary is
    // the one marked and scanned.
    const int16_t own_table = request.table;
    // The request may come back bound to the global entry, so its entry offset is not used for
    // this dictionary; the look-up below fetches the local one from own_table.
    ZAMKUDIC(&request);
    // The declaration's own reference record: the cross reference lists the name as declared
    // here and passes over this record among the references.
    const DICT_REQUEST entered = lookUp(DF_MARK, own_table);
    if (!in_procedure || flagged)
      continue;
    // Reached for procedures alone, where the scan mode has to take effect through an item in the
    // compiled text.
    emitScanMode(scan_opcode, entered.entry);
    // An external variable of a procedure is known to open code too.
    if (run().language_mode == 0 && (request.attributes[1] & DA1_EXTERNAL)) {
      DICT_REQUEST open = request;
      open.table = load<int16_t>(ZAMKUTR(run().pass_table, PT_DICTIONARY));
      open.function = DF_LOOKUP_ONLY | DF_NO_XREF;
      ZAMKUDIC(&open);
      // Open code gets its own entry if it has none. The declared mark is removed, as the
      // declaration was made in the procedure and not there.
      if (open.function & DF_NOT_FOUND) {
        open = request;
        open.table = load<int16_t>(ZAMKUTR(run().pass_table, PT_DICTIONARY));
        open.attributes[3] = static_cast<uint8_t>(open.attributes[3] & ~DA3_DECLARED);
        open.function = DF_ATTRIBUTES | DF_NO_XREF;
        ZAMKUDIC(&open);
      }
    }
  }
}

// Changes the scan mode of the listed names. The names are popped into a list and put back into
// source order, so that messages appear in the order written. Each one is then looked up, and its
// two mode bits are replaced; an undeclared name is entered with the mode already set.
void ZAMKESCN(int16_t rule) {
  // The statement's names, first to last; an ACTIVATE item carries its own mode.
  struct Item {
    std::string name;
    int16_t kind;
  };
  std::vector<Item> items;
  for (;;) {
    const int16_t k = entryKind(topEntry());
    if (k != SE_NAME && k != SE_ACTIVATE_RESCAN && k != SE_ACTIVATE_NO_RESCAN)
      break;
    items.push_back({entryName(topEntry()), k});
    popEntry();
  }
  std::reverse(items.begin(), items.end());
  // Four short rule numbers stand for the same statements as 316, 306, 463 and 502; folding them
  // here leaves one number per statement to test.
  const int16_t statement = rule == 26   ? 316
                            : rule == 22 ? 306
                            : rule == 50 ? 463
                            : rule == 57 ? 502
                                         : rule;
  for (const Item &item : items) {
    // Marks: NOSCAN and DEACTIVATE inactive; SCAN active without rescan; RESCAN active.
    uint8_t marks = 0;
    if (statement == 316)
      marks = 0x10;
    else if (statement == 463 || item.kind == SE_ACTIVATE_NO_RESCAN)
      marks = 0x20;
    const auto length = static_cast<int32_t>(item.name.size());
    DICT_REQUEST request{};
    request.table = currentDictionary();
    request.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES;
    request.name_length = length;
    std::memcpy(request.name, item.name.data(), item.name.size());
    ZAMKUDIC(&request);
    // A procedure's entry name is a label in open code's dictionary and the procedure in the
    // global one.
    if (!(request.function & DF_NOT_FOUND) && (request.attributes[0] & DK_LABEL) &&
        run().global_dictionary != 0) {
      DICT_REQUEST global = request;
      global.table = run().global_dictionary;
      global.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES;
      ZAMKUDIC(&global);
      // Taking over the global answer also takes over its table number, so the update at the end
      // of the loop changes the procedure's entry and not the label.
      if (!(global.function & DF_NOT_FOUND) && (global.attributes[0] & DK_PROCEDURE))
        request = global;
    }
    if (request.function & DF_NOT_FOUND) {
      report(8317, item.name.data(), length);
      DICT_REQUEST add{};
      add.table = currentDictionary();
      add.attributes[0] = DK_CHARACTER;
      // The name becomes an implicit CHARACTER variable, marked 0x40, with the requested mode in
      // the same step; no update is needed.
      add.attributes[1] = static_cast<uint8_t>(0x40 | marks);
      add.function = DF_ATTRIBUTES;
      add.name_length = length;
      std::memcpy(add.name, item.name.data(), item.name.size());
      ZAMKUDIC(&add);
      continue;
    }
    const uint8_t kind = request.attributes[0];
    const bool variable = (kind & (DK_FIXED | DK_CHARACTER)) && !(kind & DK_LABEL);
    // A built-in function is accepted by statement 502 alone; the others give 8706 for it.
    const bool builtin = statement == 502 && (kind & DK_BUILTIN);
    if (!(kind & DK_PROCEDURE) && !variable && !builtin) {
      report(8706, item.name.data(), length);
      continue;
    }
    DICT_REQUEST update = request;
    update.function = DF_UPDATE;
    update.selector = 0x80;
    // The old mode is cleared first. Without that, going from 0x10 to 0x20 would leave both bits
    // set.
    update.attributes[1] = static_cast<uint8_t>((request.attributes[1] & ~0x30) | marks);
    ZAMKUDIC(&update);
  }
}

// Evaluates the logical operators and comparisons. Results are pushed as values whose word is 1
// for true and 0 for false, and a failure is reported and counts as 0, so that the enclosing
// condition still finds an operand.
void ZAMKEREL(int16_t rule) {
  switch (rule) {
  case 322:
  case 364: {
    Value right = popValue();
    Value left = popValue();
    bool failed = false;
    // Texts are converted to numbers, while FIXED and logical values are used as they are. Both
    // operands are tested, so two bad texts give two messages.
    for (Value *v : {&left, &right})
      if ((v->kind & VD_CHARACTER) && !fixedOperand(*v)) {
        report(8726);
        failed = true;
      }
    int32_t result = 0;
    if (!failed)
      result = rule == 364 ? (left.word > 0 && right.word > 0) : (left.word > 0 || right.word > 0);
    pushValue({0x20, result});
    break;
  }
  case 329: {
    Value v = popValue();
    int32_t result = 0;
    if ((v.kind & VD_CHARACTER) && !fixedOperand(v))
      report(8726);
    else
      result = v.word == 0;
    pushValue({0x20, result});
    break;
  }
  case 330:
  case 331: {
    // The nine variants come down to five spellings, so rule 327 has few cases to tell apart.
    // Variants 5 and 7, for instance, give ">=" and "<=".
    static constexpr const char *texts[] = {"< ", "> ", "<=", ">=", "^=", ">=", "<=", "<=", ">="};
    const int16_t variant = shiftedToken().variant;
    const char *text = rule == 330 ? "= " : texts[std::clamp<int16_t>(variant, 0, 8)];
    const int32_t at = pushEntry(SE_RELATION, SO_SIZE);
    std::memcpy(entryAt(at) + SO_TEXT, text, 2);
    break;
  }
  case 327: {
    Value right = popValue();
    const int32_t op = topEntry();
    // Without a relation entry the comparison is for equality.
    char text[2] = {'=', ' '};
    if (entryKind(op) == SE_RELATION) {
      std::memcpy(text, entryAt(op) + SO_TEXT, 2);
      popEntry();
    }
    Value left = popValue();
    const bool lc = left.kind & VD_CHARACTER, rc = right.kind & VD_CHARACTER;
    if (lc != rc) {
      Value &c = lc ? left : right;
      // The conversion works on a copy. If it fails, the original text stays, the kinds still
      // differ, and 8725 follows.
      Value converted = c;
      if (fixedOperand(converted))
        c = converted; // a failed conversion leaves it CHARACTER
    }
    int32_t order = 0;
    bool ok = true;
    if (left.kind & VD_FIXED) {
      ok = (right.kind & VD_FIXED) != 0;
      // Compared rather than subtracted, since a difference of two 32-bit values could overflow.
      order = left.word < right.word ? -1 : left.word > right.word ? 1 : 0;
    } else if (left.kind & VD_CHARACTER) {
      ok = (right.kind & VD_CHARACTER) != 0;
      if (ok) {
        // Two texts are compared as texts, even if both look like numbers; conversion happens just
        // when one side is not CHARACTER.
        const std::string a = textOf(left), b = textOf(right);
        order = ZAMKCOMP(a.data(), static_cast<int32_t>(a.size()), b.data(),
                         static_cast<int32_t>(b.size()));
      }
    } else {
      ok = false;
    }
    if (!ok) {
      report(8725);
      pushValue({0x22, 0});
      break;
    }
    bool holds;
    // The spellings ending in a blank are tested first. The later test for '<' alone therefore
    // means "<=", and what remains at the end is ">=".
    if (text[0] == '<' && text[1] == ' ')
      holds = order < 0;
    else if (text[0] == '>' && text[1] == ' ')
      holds = order > 0;
    else if (text[0] == '=')
      holds = order == 0;
    else if (text[0] == '^')
      holds = order != 0;
    else if (text[0] == '<')
      holds = order <= 0;
    else
      holds = order >= 0;
    pushValue({0x22, holds ? 1 : 0});
    break;
  }
  default:
    break;
  }
}

// Tracks which clause of an %IF is active. false_branch tells whether the current clause is
// skipped; SE_IF entries stand for inner %IFs met in skipped text or in a statement in error.
// Whatever the rule, the scanner's two flags are refreshed at the end.
void ZAMKEIF(int16_t rule) {
  OPEN_CODE_PARSER &p = run().parser;
  switch (rule) {
  case 353:
    // An %IF inside a skipped clause takes no condition value off the stack. Its entry, marked
    // 0x80 and counted, lets its own %ELSE and end be told from those of the outer %IF.
    if (p.false_branch) {
      const int32_t at = pushEntry(SE_IF, 10);
      entryAt(at)[6] = 0x80;
      ++p.skipped_ifs;
    } else if (p.statement_in_error) {
      const int32_t at = pushEntry(SE_IF, 10);
      entryAt(at)[6] = 0x40;
      p.statement_in_error = 0;
    } else {
      Value v = popValue();
      bool skip = false;
      if (v.kind & VD_CHARACTER) {
        if (!fixedOperand(v))
          report(8726); // counts as true
        else
          skip = v.word == 0;
      } else {
        skip = v.word == 0;
      }
      p.false_branch = skip;
    }
    break;
  case 354:
    // An SE_IF entry on top means the %ELSE belongs to that inner %IF, so the outer clause stays
    // as it is.
    if (entryKind(topEntry()) != SE_IF)
      p.false_branch = !p.false_branch;
    p.unit_flag = 0;
    break;
  case 321:
    p.unit_flag = 1;
    break;
  case 320:
  case 350:
  case 352:
    // With an outer clause skipped and one %IF inside it, the inner end pops the entry and brings
    // skipped_ifs from 1 to 0 while false_branch stays set. The outer end then finds no entry and
    // clears it.
    if (topEntry() < 0) {
      p.false_branch = 0;
    } else if (entryKind(topEntry()) == SE_IF) {
      if (entryAt(topEntry())[6] & 0x80)
        --p.skipped_ifs;
      popEntry();
    } else {
      p.false_branch = 0;
    }
    p.unit_flag = 0;
    break;
  default:
    break;
  }
  // Output is suppressed while a clause is skipped, but for the text after a skipped unit.
  run().scanner.no_output = p.false_branch && (!p.unit_flag || p.skipped_ifs > 0);
  run().scanner.false_branch = p.false_branch;
}

// Carries out a replacement by building the stack entries that a declaration and an assignment
// would have left, and running their rules: declare with 259, look up with 325, then assign.
void replaceWithConstant(int16_t rule) {
  OPEN_CODE_PARSER &p = run().parser;
  if (entryKind(topEntry()) != SE_NAME)
    return; // only the value's first constant
  const std::string target = entryName(topEntry());
  popEntry();
  // A copy, since the token has to last through the calls below.
  const OPEN_CODE_TOKEN t = shiftedToken();
  pushNameEntry(SE_NAME, target);
  const int32_t attribute = pushNameEntry(SE_NAME, rule == 261 ? "FIXED" : "CHARACTER");
  // Turns the pushed name into an attribute keyword, as rule 254 does.
  store<int16_t>(entryAt(attribute) + SE_KIND, SE_ATTRIBUTE);
  ZAMKDCL(259);
  pushNameEntry(SE_NAME, target);
  ZAMKEEXP(325);
  if (rule == 261) {
    pushValue({0x82, p.replace_minus ? -t.value : t.value});
  } else {
    // The value is kept as a quoted literal with inner quotes doubled: it's is stored as 'it''s'.
    std::string quoted = "'";
    for (int32_t i = 0; i < t.string_length; ++i) {
      quoted += t.string_text[i];
      if (t.string_text[i] == '\'')
        quoted += '\'';
    }
    quoted += '\'';
    pushValue(textTemporary(quoted));
  }
  ZAMKEASG(451);
}

// Evaluates a built-in function whose arguments are checked. They are copied into args and stay on
// the stack until the end, where they and the reference give way to one result. A case that stops
// early leaves number or text at its initial value, and that becomes the result.
void ZAMKEBIF(uint8_t code, int32_t count, int32_t reference, const int32_t *substring) {
  MACRO_RUN_STATE &r = run();
  MACRO_DRIVER_STATE &d = r.driver;
  const uint8_t *ref = entryAt(reference);
  // Copied, because the reference entry is gone by the time the name is used for the substring
  // message.
  const std::string name(reinterpret_cast<const char *>(ref + SR_NAME),
                         static_cast<size_t>(std::clamp<int32_t>(
                             load<int16_t>(ref + SR_NAME_LENGTH) & 0x7FFF, 0, 100)));
  // The arguments, first one first.
  std::vector<Value> args;
  args.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int32_t at = topEntry(); at > reference; at = below(at)) {
    const uint8_t *e = entryAt(at);
    args.push_back({e[SV_KIND], load<int32_t>(e + SV_VALUE)});
  }
  std::reverse(args.begin(), args.end());
  // An argument left out gives the default of the caller's choice; one that is no number gives
  // 8656 and the value 1.
  auto fixedArg = [&](size_t i, int32_t absent) {
    if (i >= args.size())
      return absent;
    Value v = args[i];
    if (!(v.kind & (VD_FIXED | VD_CHARACTER)) || !fixedOperand(v)) {
      report(8656);
      return 1;
    }
    return v.word;
  };
  auto textArg = [&](size_t i) {
    if (i >= args.size())
      return std::string();
    Value v = args[i];
    if (!characterOperand(v)) {
      report(8654);
      return std::string();
    }
    return textOf(v);
  };
  const auto insert = [&] { return std::pair(name.data(), static_cast<int32_t>(name.size())); };
  bool fixed = false, computed = true;
  int32_t number = 0;
  std::string text;
  switch (code) {
  case 181: // LENGTH
    fixed = true;
    number = static_cast<int32_t>(textArg(0).size());
    break;
  case 190: { // FIXED
    fixed = true;
    Value v = args.empty() ? Value{0x42, 0} : args[0];
    // The argument passes through CHARACTER on its way to FIXED. A logical value fails the first
    // conversion, and its word is taken as the number.
    if (characterOperand(v) && !fixedOperand(v)) {
      report(8667);
      number = 0;
    } else {
      number = v.word;
    }
    break;
  }
  case 186: { // QUOTE
    text = "'";
    for (char c : textArg(0))
      text += c == '\'' ? std::string("''") : std::string(1, c);
    text += "'";
    break;
  }
  case 187: { // COMMENT
    std::string body = textArg(0);
    for (size_t i = 1; i + 1 < body.size(); ++i)
      if (body[i] == '*') {
        if (body[i - 1] == '/')
          body[i] = '>';
        else if (body[i + 1] == '/')
          body[i] = '<';
      }
    text = "/*" + body + "*/";
    break;
  }
  case 188: { // REPEAT
    const std::string base = textArg(0);
    // The count is of additional copies: 'AB' with 2 gives ABABAB. A negative count is reported
    // and gives the text once.
    int64_t n = fixedArg(1, 0);
    if (n < 0) {
      report(8301, insert().first, insert().second);
      n = 0;
    }
    // Tested in 64 bits before anything is built, so an oversized result ends the run instead of
    // filling memory.
    if (static_cast<int64_t>(base.size()) * (n + 1) > INT32_MAX)
      terminate(9400);
    for (int64_t k = 0; k <= n; ++k)
      text += base;
    break;
  }
  case 162: { // SUBSTR
    const std::string base = textArg(0);
    const int64_t length = static_cast<int64_t>(base.size());
    const int64_t i = fixedArg(1, 1);
    // Without a length the rest of the text is meant: 'ABCDE' from 4 gives 5 - 4 + 1 = 2, so "DE".
    // A length of 0 gives the empty text, whatever the start.
    const int64_t j = args.size() > 2 ? fixedArg(2, 0) : length - i + 1;
    if (j == 0)
      break;
    const int32_t error = i <= 0               ? 8634
                          : i > length         ? 8635
                          : j < 0              ? 8636
                          : i + j - 1 > length ? 8638
                                               : 0;
    if (error) {
      report(error);
      break;
    }
    text = base.substr(static_cast<size_t>(i - 1), static_cast<size_t>(j));
    break;
  }
  case 195:   // INDEX
  case 208: { // VERIFY
    fixed = true;
    const std::string base = textArg(0), other = textArg(1);
    const int64_t i = fixedArg(2, 1);
    if (i < 1 || i > static_cast<int64_t>(base.size()) + 1) {
      report(8302);
      break;
    }
    const size_t from = static_cast<size_t>(i - 1);
    const size_t at = code == 195 ? base.find(other, from) : base.find_first_not_of(other, from);
    // Positions count from the start of the text and not from the search start: INDEX of 'C' in
    // 'ABCABC' from 4 finds offset 5 and gives 6. No match gives 0.
    number = at == std::string::npos || from >= base.size() + (code == 195 ? 1 : 0)
                 ? 0
                 : static_cast<int32_t>(at + 1);
    break;
  }
  case 206:   // MIN
  case 207: { // MAX
    fixed = true;
    number = fixedArg(0, 0);
    for (size_t k = 1; k < args.size(); ++k) {
      const int32_t v = fixedArg(k, 0);
      if (code == 207 ? v > number : v < number)
        number = v;
    }
    break;
  }
  case 189: { // CHAR
    const int32_t v = fixedArg(0, 0);
    const int32_t w = args.size() > 1 ? fixedArg(1, 0) : -1;
    // A width outside 0 to 15 is reported and then handled like a missing one, by passing -1.
    const bool width = args.size() > 1 && w >= 0 && w <= 15;
    if (args.size() > 1 && !width)
      report(8301, insert().first, insert().second);
    text = charText(v, width ? w : -1);
    break;
  }
  case 163: // COUNTER
    text = nextCounter();
    break;
  case 164: // COMPILETIME
    text = compileTime();
    break;
  case 116: // COMPILEDATE
    text.assign(d.compile_date, 17);
    break;
  case 182: // MACDATE
    text.assign(d.compile_date, 8);
    break;
  case 183: // MACTIME
    // The date, the time and the longer form above are slices of one 17-character stamp; the time
    // starts after the 8 characters of the date.
    text.assign(d.compile_date + 8, 6);
    break;
  case 197: // SYSPARM, MACPARM
    text.assign(d.sysparm, static_cast<size_t>(std::clamp<int16_t>(d.sysparm_length, 0, 64)));
    break;
  case 194: // MACCONC
    text = "%";
    break;
  case 199: // SYSVERSION
    text = std::string(d.version, sizeof d.version) + std::string(9, ' ');
    break;
  case 200: // SYSRULESMOD
    break;
  case 201: // SYSENVLIST, SYSTEM
    text = systemWords(d.system);
    break;
  case 202: { // SYSENVQUERY
    fixed = true;
    std::string word = textArg(0);
    if (word.size() >= 2 && word.size() <= 8) {
      for (char &c : word)
        if (c >= 'a' && c <= 'z')
          c = static_cast<char>(c - 'a' + 'A');
      // The blanks on both sides make it a whole-word search: "AB" is not found in " ABC ". The
      // argument is folded to upper case first.
      number = systemWords(d.system).find(" " + word + " ") != std::string::npos ? 1 : 0;
    }
    break;
  }
  case 161: // COLLATE
    if (d.collating_sequence != nullptr)
      text.assign(reinterpret_cast<const char *>(d.collating_sequence), 256);
    else
      for (int k = 0; k < 256; ++k)
        text += static_cast<char>(k);
    break;
  case 209: { // TRANSLATE, TRANS
    text = textArg(0);
    const std::string to = textArg(1), from = args.size() > 2 ? textArg(2) : std::string();
    // ZAMKTRNS works on tables, so the texts are copied into three of them. The result is read
    // back from the first with its length unchanged, and the tables are then released.
    const int16_t string = tableHolding(text), to_table = tableHolding(to),
                  from_table = args.size() > 2 ? tableHolding(from) : int16_t{0};
    ZAMKTRNS(static_cast<uint8_t>(std::min<size_t>(args.size(), 3)), string,
             static_cast<int32_t>(text.size()), to_table, static_cast<int32_t>(to.size()),
             from_table, static_cast<int32_t>(from.size()));
    text.assign(reinterpret_cast<const char *>(ZAMKUTR(string, 0)), text.size());
    for (int16_t t : {string, to_table, from_table})
      if (t != 0)
        ZAMKUFLB(t);
    break;
  }
  case 203:   // DIM
  case 204:   // LBOUND
  case 205: { // HBOUND
    fixed = true;
    // Stays the result when the argument is not a usable array.
    number = 1;
    if (args.empty() || !(args[0].kind & VD_NAME)) {
      report(8748, insert().first, insert().second);
      break;
    }
    const uint8_t *e = ZAMKUTR(currentDictionary(), args[0].word);
    if (!(e[DE_KIND] & DK_DIMENSION)) {
      report(8748, insert().first, insert().second);
      break;
    }
    const ArrayShape shape = arrayShape(currentDictionary(), args[0].word);
    if (shape.star) {
      const std::string array(reinterpret_cast<const char *>(e + DE_NAME), e[DE_NAME_LENGTH]);
      report(8724, array.data(), static_cast<int32_t>(array.size()));
      break;
    }
    int32_t dimension = args.size() > 1 ? fixedArg(1, 1) : 1;
    // A dimension out of range is reported and replaced by the first.
    if (dimension < 1 || dimension > shape.count) {
      report(8750, insert().first, insert().second);
      dimension = 1;
    }
    const int32_t lower = shape.lower[dimension - 1], upper = shape.upper[dimension - 1];
    // For bounds (0:4) this gives DIM 5, LBOUND 0 and HBOUND 4.
    number = code == 203 ? upper - lower + 1 : code == 204 ? lower : upper;
    break;
  }
  default:
    computed = false; // a function of macro invocations, or one not evaluated in open code
    break;
  }
  // The comparison includes the reference itself, so that exactly one value takes the place of the
  // whole call.
  while (topEntry() >= reference)
    popEntry();
  if (!computed)
    pushValue({0, 0});
  else if (fixed)
    pushValue({0x82, number});
  else
    pushValue(textTemporary(cut(std::move(text), substring, name)));
}

} // extern "C"
