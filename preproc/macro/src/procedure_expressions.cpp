// ZAMKDEXP: the expressions of a macro procedure. Arithmetic on two constants is folded; every
// other operation becomes one code item whose result goes to a temporary, and names become
// operands the interpreter resolves when the procedure runs.
#include "macro_builtins.h"
#include "macro_dictionary.h"
#include "macro_procedure_parser.h"
#include "macro_procedure_values.h"
#include "macro_procedures.h"
#include "macro_run.h"
#include "macro_statement.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pp::macro {

// Compiles the expressions of a macro procedure from a stack of typed entries, one parser action
// at a time. ZAMKDEXP routes an action to a handler, which pops its operands as pairs of kind and
// word, builds an item in the run's shared buffer when one is needed, and pushes a single value
// for the next action. A name goes through two steps: referenceStart makes it a reference entry
// holding its attributes, its arguments pile up above it, and referenceEnd replaces them all. When
// the top entry is not a value, popCompiledValue leaves the stack alone and yields {0x42, 0}, so
// callers need no test of their own.
CompiledValue popCompiledValue() {
  const int32_t top = topEntry();
  if (entryKind(top) != SE_VALUE)
    return {0x42, 0};
  const uint8_t *e = entryAt(top);
  const CompiledValue v{e[SV_KIND], load<int32_t>(e + SV_VALUE)};
  popEntry();
  return v;
}

// Only a temporary that is also FIXED or CHARACTER is given back. Constants and variables pass
// through untouched, so callers may hand over any operand without testing its kind first.
void releaseOperand(const CompiledValue &v) {
  if ((v.kind & VD_TEMPORARY) && (v.kind & (VD_FIXED | VD_CHARACTER))) {
    int32_t offset = v.word;
    ZAMKUTMP(2, &offset);
  }
}

// Changes V in place. An operand that is neither FIXED nor CHARACTER, or whose text does not
// convert, becomes {0x82, 1} and the result is false, so a caller that reports the error and
// carries on works with the constant 1.
bool convertToFixed(CompiledValue &v, int32_t mode) {
  if (v.kind & VD_FIXED)
    return true;
  if (v.kind & VD_CHARACTER) {
    const VALUE_DESCRIPTOR source{v.word, v.kind};
    VALUE_DESCRIPTOR target{0, 0};
    if (ZAMKUC2F(&source, &target, mode) == 0) {
      v = {target.flags, target.word};
      return true;
    }
  }
  v = {0x82, 1};
  return false;
}

// The counterpart of convertToFixed. The outcome of ZAMKUF2C is not tested, so a FIXED operand
// always counts as converted; an operand of neither type becomes {0x42, 0} with a false result.
bool convertToCharacter(CompiledValue &v, int32_t mode) {
  if (v.kind & VD_CHARACTER)
    return true;
  if (v.kind & VD_FIXED) {
    const VALUE_DESCRIPTOR source{v.word, v.kind};
    VALUE_DESCRIPTOR target{0, 0};
    ZAMKUF2C(&source, &target, mode);
    v = {target.flags, target.word};
    return true;
  }
  v = {0x42, 0};
  return false;
}

// Empties the stack down to REFERENCE but leaves the reference entry itself for the caller. Values
// come off last first, so each is inserted at the front to restore the written order. Entries that
// are not values are dropped without a trace in the result.
std::vector<CompiledValue> takeArguments(int32_t reference) {
  std::vector<CompiledValue> out;
  while (topEntry() > reference) {
    if (entryKind(topEntry()) == SE_VALUE)
      out.insert(out.begin(), popCompiledValue());
    else
      popEntry();
  }
  return out;
}

bool compiledFixed(CompiledValue &v) { return convertToFixed(v, 1); }
bool compiledCharacter(CompiledValue &v) { return convertToCharacter(v, 1); }

// Takes a temporary from ZAMKUTMP. The caller pushes it as a value whose kind carries the
// temporary flag, since releaseOperand later recognises it by that flag.
int32_t newTemporaryOperand() {
  int32_t t = 0;
  ZAMKUTMP(1, &t);
  return t;
}

// There is one item buffer per run, so an item must be filled and committed before the next is
// begun. Clearing LENGTH bytes means that flags and reserved bytes a caller does not set are zero.
uint8_t *beginItem(uint8_t opcode, int32_t length) {
  uint8_t *item = currentRun()->item_buffer;
  std::memset(item, 0, static_cast<size_t>(length));
  item[0] = opcode;
  return item;
}

// An operand takes five bytes, the word and then its kind. Two operands placed at 7 and 12
// therefore end just before offset 17, where infix and concatenation store the result.
void putOperand(uint8_t *item, int32_t at, const CompiledValue &v) {
  store<int32_t>(item + at, v.word);
  item[at + 4] = v.kind;
}

// Makes SUBSCRIPTS exactly as long as the declared number of dimensions, whatever was written.
// With bounds 1:5 and 0:3 and the single subscript 7, message 8359 reports the missing one, 8730
// reports 7 as out of range, and the outcome is the two lower bounds, 1 and 0.
void collectSubscripts(int16_t dictionary, int32_t entry, const std::string &name,
                       std::vector<CompiledValue> &subscripts) {
  const ArrayShape shape = arrayShape(dictionary, entry);
  const auto written = static_cast<int32_t>(subscripts.size());
  const int32_t declared = shape.count;
  if (written < declared)
    report(8359, name.data(), static_cast<int32_t>(name.size()));
  if (written > declared) {
    report(8730, name.data(), static_cast<int32_t>(name.size()));
    // Surplus subscripts never reach the item, so their temporaries are given back here; the
    // caller releases only those that remain in the vector.
    for (int32_t i = declared; i < written; ++i)
      releaseOperand(subscripts[static_cast<size_t>(i)]);
  }
  std::vector<CompiledValue> out;
  for (int32_t i = 0; i < declared; ++i) {
    const CompiledValue lower{0x82, shape.lower[i]};
    if (i >= written) {
      out.push_back(lower);
      continue;
    }
    CompiledValue v = subscripts[static_cast<size_t>(i)];
    const bool ok = (v.kind & (VD_FIXED | VD_CHARACTER)) && compiledFixed(v);
    // Bounds can be compared only for a constant subscript of an array whose shape is not marked
    // star. Any other subscript goes into the item unchecked.
    const bool outside = ok && (v.kind & VD_IMMEDIATE) && !shape.star &&
                         (v.word < shape.lower[i] || v.word > shape.upper[i]);
    if (!ok || outside) {
      report(8730, name.data(), static_cast<int32_t>(name.size()));
      releaseOperand(v);
      v = lower;
    }
    out.push_back(v);
  }
  subscripts = std::move(out);
}

} // namespace pp::macro

namespace pp::macro {
namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }
PROCEDURE_PARSER &prs() { return currentRun()->procedure_parser; }

// Reference entry byte +112: the name was found in open code's block.
enum : int32_t { SR_OPEN_CODE = 112 };

void markInError() { prs().statement_in_error = 1; }

// A FIXED operand of an arithmetic operator; an operand in error marks the statement.
bool fixedOperand(CompiledValue &v) {
  if (compiledFixed(v))
    return true;
  markInError();
  return false;
}

void pushValue(const CompiledValue &v) { pushValueEntry(v.kind, v.word); }

// SE_BELOW holds the distance down to the next entry, not its offset. Zero or less marks the
// bottom entry, and -1 then ends the loops that walk downwards.
int32_t below(int32_t at) {
  const int16_t down = load<int16_t>(entryAt(at) + SE_BELOW);
  return down > 0 ? at - down : -1;
}

// Finds the innermost reference still open, passing over the arguments already stacked above it.
// The result is -1 when there is none, which callers must test before using it as an offset.
int32_t nearestReference() {
  for (int32_t at = topEntry(); at >= 0; at = below(at))
    if (entryKind(at) == SE_REFERENCE)
      return at;
  return -1;
}

// The top bit of the length is masked off and the rest held to 0 through 100, the width of the
// blank-padded name field, so the string never reads beyond it.
std::string referenceName(int32_t at) {
  const uint8_t *e = entryAt(at);
  const int32_t length = std::clamp<int32_t>(load<int16_t>(e + SR_NAME_LENGTH) & 0x7FFF, 0, 100);
  return std::string(reinterpret_cast<const char *>(e + SR_NAME), static_cast<size_t>(length));
}

// The operand lies on top with its sign entry beneath it. If no sign entry is there, nothing more
// is popped and the operand goes back as a plus. A minus on a constant is folded as 0 - v, so 5
// gives -5 without an item.
void prefix() {
  CompiledValue v = popCompiledValue();
  const bool ok = fixedOperand(v);
  const int32_t sign = topEntry();
  const bool minus = entryKind(sign) == SE_SIGN && entryAt(sign)[SO_TEXT] == '-';
  if (entryKind(sign) == SE_SIGN)
    popEntry();
  if (!ok) {
    report(8720);
    pushValue({0x82, 1});
  } else if (!minus) {
    pushValue(v);
  } else if (v.kind & VD_IMMEDIATE) {
    pushValue({0x82, fixedArithmetic(0, '-', ' ', v.word)});
  } else {
    // The operand's temporary is given back before the result's is requested, and ZAMKUTMP(0)
    // follows only when the item is committed. infix and concatenation keep the same order. V
    // still holds its word after the release, so it can be put into the item.
    releaseOperand(v);
    const int32_t result = newTemporaryOperand();
    uint8_t *item = beginItem(172, 16);
    store<int32_t>(item + 7, result);
    putOperand(item, 11, v);
    ZAMKUTXT(16);
    ZAMKUTMP(0, nullptr);
    pushValue({0x88, result});
  }
}

// The right operand was pushed last, so it comes off first, then the operator, then the left
// operand. The operator's two characters are read before popEntry discards their entry.
void infix() {
  CompiledValue right = popCompiledValue();
  const int32_t op = topEntry();
  const char c1 = static_cast<char>(entryAt(op)[SO_TEXT]);
  const char c2 = static_cast<char>(entryAt(op)[SO_TEXT + 1]);
  popEntry();
  CompiledValue left = popCompiledValue();
  // The single & makes both conversions run even if one fails, so both operands are in a usable
  // form and each failure marks the statement.
  const bool ok = fixedOperand(left) & fixedOperand(right);
  if (!ok) {
    report(8720);
    // A value is pushed even in error, because the enclosing operation will pop an operand here.
    pushValue({0x88, newTemporaryOperand()});
    return;
  }
  if ((left.kind & VD_IMMEDIATE) && (right.kind & VD_IMMEDIATE)) {
    pushValue({0x82, fixedArithmetic(left.word, c1, c2, right.word)});
    return;
  }
  // The second character matters only for division: "/ " gives 169 and "//" gives 170, as ZAMKDEXP
  // wrote them for action 444.
  const uint8_t opcode = c1 == '+'   ? 166
                         : c1 == '-' ? 167
                         : c1 == '*' ? 168
                         : c2 == '/' ? 170
                                     : 169;
  releaseOperand(left);
  releaseOperand(right);
  const int32_t result = newTemporaryOperand();
  uint8_t *item = beginItem(opcode, 21);
  putOperand(item, 7, left);
  putOperand(item, 12, right);
  store<int32_t>(item + 17, result);
  ZAMKUTXT(21);
  ZAMKUTMP(0, nullptr);
  pushValue({0x88, result});
}

// Works like infix but with no operator entry to pop and no folding: two constants still produce
// an item. Since compiledCharacter does not mark the statement as fixedOperand does, the error
// branch calls markInError itself.
void concatenation() {
  CompiledValue right = popCompiledValue();
  CompiledValue left = popCompiledValue();
  const bool ok = compiledCharacter(left) & compiledCharacter(right);
  if (!ok) {
    markInError();
    report(8721);
    pushValue({0x48, newTemporaryOperand()});
    return;
  }
  releaseOperand(left);
  releaseOperand(right);
  const int32_t result = newTemporaryOperand();
  uint8_t *item = beginItem(160, 21);
  putOperand(item, 7, left);
  putOperand(item, 12, right);
  store<int32_t>(item + 17, result);
  ZAMKUTXT(21);
  ZAMKUTMP(0, nullptr);
  pushValue({0x48, result});
}

// An empty literal still goes through ZAMKUCTC, with a null address and length 0, so that the
// value pushed always carries the word that routine delivered in move.target.
void characterLiteral() {
  const PROCEDURE_TOKEN &t = run().procedure_token;
  MOVE_REQUEST move{};
  move.options = MO_ADDRESS;
  move.source_address =
      t.string_table != 0 && t.string_length > 0 ? ZAMKUTR(t.string_table, 0) : nullptr;
  move.source_length = move.source_address ? t.string_length : 0;
  ZAMKUCTC(&move);
  pushValue({0x42, move.target});
}

// Searches without adding. A miss is shown by DF_NOT_FOUND in the returned function byte, and the
// other fields count only when that bit is off. LENGTH must fit request.name, as the copy does not
// check it.
DICT_REQUEST lookUp(int16_t dictionary, const char *name, int32_t length) {
  DICT_REQUEST request{};
  request.table = dictionary;
  request.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES;
  request.name_length = length;
  std::memcpy(request.name, name, static_cast<size_t>(length));
  ZAMKUDIC(&request);
  return request;
}

// 325: the name entry on top becomes a reference entry.
void referenceStart() {
  MACRO_RUN_STATE &r = run();
  const int32_t top = topEntry();
  if (entryKind(top) != SE_NAME)
    return;
  const std::string name = entryName(top);
  const auto length = static_cast<int32_t>(name.size());
  popEntry();
  const int16_t own = currentDictionary();
  DICT_REQUEST request = lookUp(own, name.data(), length);
  bool open_code = false;
  if ((request.function & DF_NOT_FOUND) && r.language_mode == 0) {
    // Macro procedure names live in the global dictionary: a procedure may invoke another, or
    // itself, by reference.
    const DICT_REQUEST procedure = lookUp(r.global_dictionary, name.data(), length);
    // Only a procedure is accepted from the global dictionary. Any other kind of entry there is
    // passed over and the search goes on in open code's block.
    if (!(procedure.function & DF_NOT_FOUND) && (procedure.attributes[0] & DK_PROCEDURE))
      request = procedure;
  }
  if ((request.function & DF_NOT_FOUND) && r.language_mode == 0) {
    const int16_t open = load<int16_t>(procedureEntry(1) + PT_DICTIONARY);
    DICT_REQUEST global = lookUp(open, name.data(), length);
    if (!(global.function & DF_NOT_FOUND)) {
      request = global;
      open_code = true;
    }
  }
  if (request.function & DF_NOT_FOUND) {
    // ZAMKCBIF is given no name as an argument, so the name is first placed in the run state. A
    // code other than zero makes the new entry a built-in function instead of an implicitly
    // declared variable.
    std::memcpy(r.current_name, name.data(), name.size());
    r.current_name_length = length;
    uint8_t code = 0;
    ZAMKCBIF(&code);
    DICT_REQUEST add{};
    add.table = own;
    add.function = DF_ATTRIBUTES;
    add.name_length = length;
    std::memcpy(add.name, name.data(), name.size());
    if (code != 0) {
      add.attributes[0] = DK_BUILTIN;
      add.builtin = code;
    } else {
      // In the KTW dialects the control variable of a DO head is FIXED.
      const bool control = prs().in_do_head && !(prs().do_flags & DO_VALUE);
      add.attributes[0] = (r.language_mode != 0 && control) ? DK_FIXED : DK_CHARACTER;
      add.attributes[1] = 0x40; // declared implicitly
      if (r.language_mode == 0)
        report(8317, name.data(), length);
    }
    ZAMKUDIC(&add);
    request = add;
  } else if (r.language_mode == 0 && !open_code &&
             ((request.attributes[0] & DK_PARAMETER) || (request.attributes[2] & 0x80)) &&
             !(request.attributes[1] & 0x40) && !(request.attributes[2] & 0x01)) {
    // A parameter used undeclared is declared implicitly, keeping its CHARACTER.
    uint8_t *e = ZAMKUTR(own, request.entry);
    // The bit is set in the dictionary and in the local copy. A later reference finds it and skips
    // this branch, while the copy lets referenceEnd treat the parameter as declared in this very
    // reference.
    e[DE_ATTR1] |= 0x40;
    request.attributes[1] |= 0x40;
    report(8317, name.data(), length);
  }
  const int32_t at = pushEntry(SE_REFERENCE, SR_SIZE);
  uint8_t *e = entryAt(at);
  store<int16_t>(e + SR_NAME_LENGTH, static_cast<int16_t>(length));
  std::memset(e + SR_NAME, ' ', 100);
  std::memcpy(e + SR_NAME, name.data(), name.size());
  e[SR_BUILTIN] = request.builtin;
  // Keeps the dictionary that the entry offset belongs to: variableReference picks open code's
  // dictionary or the current one by this byte.
  e[SR_OPEN_CODE] = open_code ? 1 : 0;
  std::memcpy(e + SR_ATTRIBUTES, request.attributes, 4);
  store<int32_t>(e + SR_ENTRY, request.entry);
}

// 314 and 315: two FIXED operands become a substring entry.
void substring(int16_t action) {
  CompiledValue second = popCompiledValue();
  CompiledValue first = popCompiledValue();
  const bool ok = compiledFixed(first) & compiledFixed(second);
  if (!ok) {
    markInError();
    const int32_t reference = nearestReference();
    const std::string name = reference >= 0 ? referenceName(reference) : std::string();
    report(8718, name.data(), static_cast<int32_t>(name.size()));
    return;
  }
  const int32_t at = pushEntry(SE_SUBSTRING, SS_SIZE);
  uint8_t *e = entryAt(at);
  store<int32_t>(e + SS_LENGTH, first.word);
  e[SS_LENGTH_KIND] = first.kind;
  e[SS_LENGTH_KIND + 1] = action == 315 ? 0x80 : 0;
  store<int32_t>(e + SS_START, second.word);
  e[SS_START_KIND] = second.kind;
}

// The 13 bytes of a substring in an item: second operand, form, two reserved bytes, first one.
struct Substring {
  bool present = false;
  uint8_t bytes[13] = {};
};

// Must run while the substring entry is still on top; if another kind is there, nothing is popped
// and present stays false. The result is a copy, so it outlives the entry.
Substring popSubstring() {
  Substring s;
  const int32_t top = topEntry();
  if (entryKind(top) != SE_SUBSTRING)
    return s;
  const uint8_t *e = entryAt(top);
  s.present = true;
  // Five bytes take a word together with its kind, which relies on SS_START_KIND and
  // SS_LENGTH_KIND directly following their words. Bytes 6 and 7 stay zero.
  std::memcpy(s.bytes, e + SS_START, 5);
  s.bytes[5] = e[SS_LENGTH_KIND + 1];
  std::memcpy(s.bytes + 8, e + SS_LENGTH, 5);
  releaseOperand({e[SS_START_KIND], load<int32_t>(e + SS_START)});
  releaseOperand({e[SS_LENGTH_KIND], load<int32_t>(e + SS_LENGTH)});
  popEntry();
  return s;
}

// Removes the reference entry as well as everything above it. The second test stops the loop on an
// empty stack.
void cutToReference(int32_t reference) {
  while (topEntry() >= reference && topEntry() >= 0)
    popEntry();
}

// A variable: itself, or an element or substring item.
void variableReference(int32_t reference, bool arguments_present, const Substring &sub) {
  const uint8_t *e = entryAt(reference);
  const std::string name = referenceName(reference);
  const uint8_t kind = e[SR_ATTRIBUTES];
  const int32_t entry = load<int32_t>(e + SR_ENTRY);
  const bool open_code = e[SR_OPEN_CODE] != 0;
  const bool array = kind & DK_DIMENSION;
  const bool fixed = kind & DK_FIXED;
  std::vector<CompiledValue> subscripts = takeArguments(reference);
  if (arguments_present && !array) {
    report(8357, name.data(), static_cast<int32_t>(name.size()));
    for (const CompiledValue &v : subscripts)
      releaseOperand(v);
    // After 8357 the name is compiled as if it had been written without arguments.
    subscripts.clear();
  }
  Substring cut = sub;
  if (cut.present && fixed) {
    report(8722, name.data(), static_cast<int32_t>(name.size()));
    cut.present = false;
  }
  const int16_t dictionary =
      open_code ? load<int16_t>(procedureEntry(1) + PT_DICTIONARY) : currentDictionary();
  if (!array && !cut.present) {
    const auto [table, status] = variableStorage(dictionary, entry);
    // Variables of open code and those in the run's static storage are flagged static, the others
    // automatic, because the pushed word alone does not say which storage it refers to.
    const bool external = open_code || table == run().static_storage;
    const uint8_t type = fixed ? VD_FIXED : VD_CHARACTER;
    cutToReference(reference);
    pushValue({static_cast<uint8_t>(type | (external ? VD_STATIC : VD_AUTOMATIC)), status + 2});
    return;
  }
  // An array written without subscripts skips the check against its shape, and its item carries a
  // count of 0.
  if (array && !subscripts.empty())
    collectSubscripts(dictionary, entry, name, subscripts);
  for (const CompiledValue &v : subscripts)
    releaseOperand(v);
  const int32_t result = newTemporaryOperand();
  const auto count = static_cast<int32_t>(subscripts.size());
  // A CHARACTER array with two subscripts and a substring needs 17 + 12 + 13 = 42 bytes: the count
  // at 17, the operands at 19 and 24, the substring at 29. The flag byte at 16 is then 0x40 + 0x08
  // + 0x04 = 0x4C.
  const int32_t length = 17 + (array ? 2 + 5 * count : 0) + (cut.present ? 13 : 0);
  uint8_t *item = beginItem(230, length);
  store<int32_t>(item + 7, result);
  item[11] = static_cast<uint8_t>((fixed ? VD_FIXED : VD_CHARACTER) | VD_TEMPORARY);
  store<int32_t>(item + 12, entry);
  item[16] =
      static_cast<uint8_t>((fixed ? 0x80 : 0x40) | (array ? 0x08 : 0) | (cut.present ? 0x04 : 0));
  int32_t at = 17;
  if (array) {
    store<int16_t>(item + at, static_cast<int16_t>(count));
    at += 2;
    for (const CompiledValue &v : subscripts) {
      putOperand(item, at, v);
      at += 5;
    }
  }
  if (cut.present)
    std::memcpy(item + at, cut.bytes, 13);
  ZAMKUTXT(length);
  cutToReference(reference);
  pushValue({item[11], result});
}

// A parameter resolved when the procedure runs: item 177 (176 for MACLIST and MACARGS).
void parameterReference(int32_t reference, bool builtin, const Substring &sub) {
  const uint8_t *e = entryAt(reference);
  const int32_t entry = load<int32_t>(e + SR_ENTRY);
  const std::string name = referenceName(reference);
  // pushOmittedArgument counts omitted arguments in SR_COUNT. One of them is enough to discard the
  // whole subscript list.
  const bool omitted = e[SR_COUNT] != 0;
  const int32_t outer = below(reference);
  // A reference written directly inside the NUMBER built-in is marked by 0x80 in the item, and its
  // result is pushed with kind 0x18 instead of 0x48.
  const bool counted = outer >= 0 && entryKind(outer) == SE_REFERENCE &&
                       (entryAt(outer)[SR_ATTRIBUTES] & DK_BUILTIN) &&
                       entryAt(outer)[SR_BUILTIN] == BUILTIN_NUMBER;
  std::vector<CompiledValue> subscripts = takeArguments(reference);
  if (omitted)
    subscripts.clear();
  for (CompiledValue &v : subscripts)
    if (!compiledFixed(v)) {
      report(8656, name.data(), static_cast<int32_t>(name.size()));
      v = {0x82, 1};
    }
  for (const CompiledValue &v : subscripts)
    releaseOperand(v);
  const int32_t result = newTemporaryOperand();
  const auto count = static_cast<int32_t>(subscripts.size());
  const int32_t length = 17 + (count > 0 ? 2 + 5 * count : 0) + (sub.present ? 13 : 0);
  uint8_t *item = beginItem(builtin ? 176 : 177, length);
  store<int32_t>(item + 7, entry);
  item[11] = static_cast<uint8_t>((count > 0 ? 0x08 : 0) | (sub.present ? 0x04 : 0));
  store<int32_t>(item + 12, result);
  item[16] = counted ? 0x80 : 0;
  int32_t at = 17;
  if (count > 0) {
    store<int16_t>(item + at, static_cast<int16_t>(count));
    at += 2;
    for (const CompiledValue &v : subscripts) {
      putOperand(item, at, v);
      at += 5;
    }
  }
  if (sub.present)
    std::memcpy(item + at, sub.bytes, 13);
  ZAMKUTXT(length);
  cutToReference(reference);
  pushValue({static_cast<uint8_t>(counted ? 0x18 : 0x48), result});
}

// 460: the reference is resolved into one value entry.
void referenceEnd() {
  MACRO_RUN_STATE &r = run();
  // The substring lies above the arguments, so it has to come off before the loop, which would
  // otherwise count it as one.
  const Substring sub = popSubstring();
  int32_t reference = topEntry();
  int32_t count = 0;
  while (reference >= 0 && entryKind(reference) != SE_REFERENCE) {
    ++count;
    reference = below(reference);
  }
  if (reference < 0)
    return;
  const uint8_t *e = entryAt(reference);
  const std::string name = referenceName(reference);
  const uint8_t kind = e[SR_ATTRIBUTES];
  const uint8_t declared = e[SR_ATTRIBUTES + 1] & 0x40 ? 1 : (e[SR_ATTRIBUTES + 2] & 0x01);
  const bool parameter = (kind & DK_PARAMETER) || (e[SR_ATTRIBUTES + 2] & 0x80);
  const bool arguments = count > 0;
  // The argument of DIM, HBOUND, LBOUND, MACKEY, PARMSET or MACPARMSET is the name itself.
  if (const int32_t outer = below(reference); outer >= 0 && entryKind(outer) == SE_REFERENCE &&
                                              (entryAt(outer)[SR_ATTRIBUTES] & DK_BUILTIN) &&
                                              builtinTakesName(entryAt(outer)[SR_BUILTIN])) {
    if (arguments)
      report(8758);
    if (sub.present)
      report(8722, name.data(), static_cast<int32_t>(name.size()));
    const int32_t entry = load<int32_t>(e + SR_ENTRY);
    cutToReference(reference);
    pushValue({VD_NAME, entry});
    return;
  }
  // Such a parameter has storage of its own and is read like a variable. With arguments, or
  // undeclared, it goes on to parameterReference below.
  if (parameter && declared && (kind & (DK_FIXED | DK_CHARACTER)) && !arguments) {
    variableReference(reference, false, sub);
    return;
  }
  if (kind & DK_BUILTIN) {
    const uint8_t code = e[SR_BUILTIN];
    uint8_t error = 0;
    ZAMKSBIF(code, sub.present ? 0x80 : 0, count, &error);
    if (error)
      return;
    if (code == BUILTIN_MACLIST || code == BUILTIN_MACARGS)
      parameterReference(reference, true, sub);
    else
      compileBuiltinReference(code, count, reference, sub.present ? sub.bytes : nullptr);
    return;
  }
  if (parameter) {
    if (arguments && r.language_mode == 0) {
      report(8357, name.data(), static_cast<int32_t>(name.size()));
      // The arguments are taken off here so that parameterReference finds none and writes the
      // short form of the item.
      takeArguments(reference);
    }
    parameterReference(reference, false, sub);
    return;
  }
  if (kind & (DK_FIXED | DK_CHARACTER)) {
    variableReference(reference, arguments, sub);
    return;
  }
  if ((kind & DK_PROCEDURE) && r.language_mode == 0) {
    ZAMKUTRY(count, 1);
    return;
  }
  report(8645, name.data(), static_cast<int32_t>(name.size()));
  for (const CompiledValue &v : takeArguments(reference))
    releaseOperand(v);
  cutToReference(reference);
  pushValue({0x48, newTemporaryOperand()});
}

} // namespace

// An omitted argument still needs an entry, since referenceEnd finds the number of arguments by
// counting entries. Its kind depends on the reference: 0x42 for a built-in, 0x40 for a procedure.
// If there is no reference, kind is 0 and the last branch reports 8375.
void pushOmittedArgument(int16_t action, bool list_closes) {
  const int32_t reference = nearestReference();
  // "()" is an empty argument list, not one omitted argument.
  if (action == 312 && list_closes && reference >= 0 && reference == topEntry())
    return;
  const uint8_t kind = reference >= 0 ? entryAt(reference)[SR_ATTRIBUTES] : 0;
  if (kind & DK_BUILTIN) {
    if (action == 312)
      ++entryAt(reference)[SR_COUNT];
    pushValueEntry(0x42, 0);
  } else if (kind & DK_PROCEDURE) {
    pushValueEntry(0x40, 0);
  } else {
    report(8375);
    pushValueEntry(0x42, 0);
  }
}

} // namespace pp::macro

using namespace pp::macro;

// Entry point for the parser's expression actions; a number not listed does nothing. Actions 444
// and 458 only stack an operator, whose two characters infix reads once the right operand is
// complete.
extern "C" void ZAMKDEXP(int16_t action) {
  switch (action) {
  case 461:
    pushValueEntry(0x82, run().procedure_token.value);
    break;
  case 262:
    characterLiteral();
    break;
  case 444: {
    const int32_t at = pushEntry(SE_DIVIDE, SO_SIZE);
    std::memcpy(entryAt(at) + SO_TEXT, run().procedure_token.subcode == 1 ? "//" : "/ ", 2);
    break;
  }
  case 458: {
    const int32_t at = pushEntry(SE_MULTIPLY, SO_SIZE);
    std::memcpy(entryAt(at) + SO_TEXT, "* ", 2);
    break;
  }
  case 264:
  case 266:
    prefix();
    break;
  case 452:
  case 456:
    infix();
    break;
  case 454:
    concatenation();
    break;
  case 325:
    referenceStart();
    break;
  case 312:
  case 324:
    pushOmittedArgument(action, run().procedure_token.code == prs().symbols.right);
    break;
  case 314:
  case 315:
    substring(action);
    break;
  case 460:
    referenceEnd();
    break;
  case 450:
    // From here on the names in a DO head belong to its values, so referenceStart no longer takes
    // a new name for the control variable.
    prs().do_flags |= DO_VALUE;
    break;
  default:
    break;
  }
}
