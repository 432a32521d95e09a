// ZAMKDASG, the assignment of a macro procedure, and the built-in function references of its
// expressions: each becomes one item whose operands are converted to the types it needs.
#include "macro_builtins.h"
#include "macro_code.h"
#include "macro_dictionary.h"
#include "macro_procedure_parser.h"
#include "macro_procedure_values.h"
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
namespace {

// Turns the operands on the parser's stack into items of the procedure's text.
// compileBuiltinReference takes a reference with its arguments off the stack, converts them,
// writes one item (none for NUMBER) and pushes the result as a value for the surrounding
// expression. ZAMKDASG takes the finished value, an optional substring and the target reference
// below them, checks that the target can be assigned and writes an OP_ASSIGN item. Both share the
// stack and the pool of temporary operands, so what they take off has to be released as well.
int32_t below(int32_t at) {
  const int16_t down = load<int16_t>(entryAt(at) + SE_BELOW);
  return down > 0 ? at - down : -1;
}

std::string referenceName(int32_t at) {
  const uint8_t *e = entryAt(at);
  const int32_t length = std::clamp<int32_t>(load<int16_t>(e + SR_NAME_LENGTH) & 0x7FFF, 0, 100);
  return std::string(reinterpret_cast<const char *>(e + SR_NAME), static_cast<size_t>(length));
}

void say(int32_t number, const std::string &name) {
  report(number, name.data(), static_cast<int32_t>(name.size()));
}

// A substring entry on top, taken off as the 13 bytes of an item.
bool takeSubstring(uint8_t bytes[SB_SIZE]) {
  const int32_t top = topEntry();
  // Without a substring the stack is left untouched and the caller goes on with the entry it finds
  // there.
  if (entryKind(top) != SE_SUBSTRING)
    return false;
  const uint8_t *e = entryAt(top);
  std::memset(bytes, 0, SB_SIZE);
  std::memcpy(bytes + SB_SECOND, e + SS_START, 5);
  bytes[SB_FORM] = e[SS_LENGTH_KIND + 1];
  std::memcpy(bytes + SB_START, e + SS_LENGTH, 5);
  // The operands are read from the entry itself, so they are released before it is popped.
  releaseOperand({e[SS_START_KIND], load<int32_t>(e + SS_START)});
  releaseOperand({e[SS_LENGTH_KIND], load<int32_t>(e + SS_LENGTH)});
  popEntry();
  return true;
}

bool isParameterEntry(int32_t entry) {
  if (entry <= 0)
    return false;
  const uint8_t *e = ZAMKUTR(currentDictionary(), entry);
  return (e[DE_KIND] & DK_PARAMETER) || (e[DE_ATTR2] & DA2_STMT_PARAMETER);
}

uint8_t resultType(uint8_t code) {
  for (const BIF_ROW &row : BIF_TYPE_TABLE)
    if (row.code == code)
      return row.attribute;
  // A code missing from the table counts as a CHARACTER result.
  return BIF_CHARACTER;
}

// The built-ins without arguments whose result is FIXED, and those whose result is CHARACTER.
bool fixedWithoutArguments(uint8_t code) {
  for (const uint8_t c : {0xC4, 0xB8, 0xB9, 0xC0, 0xC1, 0xD2})
    if (code == c)
      return true;
  return false;
}

// The arguments of one reference, converted on request. A wrong argument is reported under the
// built-in's name and replaced by a fixed operand, so the item can still be completed. Fetching
// through fixed or character also releases the operand, so each argument should be fetched once,
// and those not fetched go through releaseRest.
class BuiltinArguments {
public:
  BuiltinArguments(std::vector<CompiledValue> values, std::string name)
      : values_(std::move(values)), name_(std::move(name)) {}
  size_t count() const { return values_.size(); }
  CompiledValue raw(size_t i) const { return values_[i]; }
  bool has(size_t i) const { return i < values_.size(); }
  // ABSENT is used only for an argument left out, without a message. One that cannot be FIXED
  // becomes {0x82, 1} whatever ABSENT is, so CHAR's width is 0 when missing but 1 when wrong.
  CompiledValue fixed(size_t i, CompiledValue absent = {0x82, 1}) {
    if (!has(i))
      return absent;
    CompiledValue v = values_[i];
    if (!compiledFixed(v)) {
      say(8656, name_);
      v = {0x82, 1};
    }
    releaseOperand(v);
    return v;
  }
  CompiledValue character(size_t i) {
    // A missing argument and one that cannot be CHARACTER both become {0x42, 0}, but only the
    // second is reported.
    if (!has(i))
      return {0x42, 0};
    CompiledValue v = values_[i];
    if (!compiledCharacter(v)) {
      say(8654, name_);
      v = {0x42, 0};
    }
    releaseOperand(v);
    return v;
  }
  // A name argument's dictionary entry offset; 8748 and 0 when it is none.
  int32_t name(size_t i) {
    // The argument must be a declared name itself; a temporary is an expression's result and has
    // no dictionary entry to point to.
    if (has(i) && (values_[i].kind & VD_NAME) && !(values_[i].kind & VD_TEMPORARY))
      return values_[i].word;
    say(8748, name_);
    return 0;
  }
  void releaseRest(size_t from) {
    for (size_t i = from; i < values_.size(); ++i)
      releaseOperand(values_[i]);
  }

private:
  std::vector<CompiledValue> values_;
  std::string name_;
};

} // namespace

void compileBuiltinReference(uint8_t code, int32_t, int32_t reference, const uint8_t *substring) {
  // The name is copied first because the loop below pops the entry that holds it.
  const std::string name = referenceName(reference);
  BuiltinArguments args(takeArguments(reference), name);
  // Pops the reference and whatever lies above it, so that the result takes its place; the second
  // test ends the loop on an empty stack.
  while (topEntry() >= reference && topEntry() >= 0)
    popEntry();
  if (code == BUILTIN_NUMBER) {
    // No item: the name (or the parameter's temporary marked as NUMBER's argument) is the count.
    CompiledValue v = args.has(0) ? args.raw(0) : CompiledValue{0x82, 0};
    args.releaseRest(1);
    // A name is re-marked as FIXED, so its own word serves as the number. Anything else gives 8675
    // and the operand {0x82, 0}.
    if (v.kind & VD_NAME) {
      v.kind = static_cast<uint8_t>((v.kind & ~VD_NAME) | VD_FIXED);
    } else {
      report(8675);
      releaseOperand(v);
      v = {0x82, 0};
    }
    pushValueEntry(v.kind, v.word);
    return;
  }
  const uint8_t type = resultType(code) == BIF_FIXED ? VD_FIXED : VD_CHARACTER;
  std::vector<uint8_t> item;
  auto grow = [&item](int32_t length) {
    // The item is built in a zeroed buffer of its own, so unused fields are 0 and its length is
    // known before beginItem is called. The pointer holds until the next grow.
    item.assign(static_cast<size_t>(length), 0);
    return item.data();
  };
  auto put = [](uint8_t *at, const CompiledValue &v) {
    // An operand takes 5 bytes, the word and then its kind, which is why lists of operands advance
    // by 5.
    store<int32_t>(at, v.word);
    at[4] = v.kind;
  };
  int32_t result = 0;
  // Called in each case after the arguments have been fetched and released, and before the item's
  // fields are filled, since the result's offset is one of them.
  auto allocate = [&result] { result = newTemporaryOperand(); };
  switch (code) {
  case 0xB5:   // LENGTH
  case 0xBE:   // FIXED
  case 0xCA:   // SYSENVQUERY
  case 0xBA:   // QUOTE
  case 0xBB: { // COMMENT
    const CompiledValue a = args.character(0);
    allocate();
    uint8_t *p = grow(B1_SIZE);
    store<int32_t>(p + B1_RESULT, result);
    put(p + B1_ARGUMENT, a);
    break;
  }
  case 0xBD: { // CHAR
    const CompiledValue value = args.fixed(0);
    // The flag tells a width that was left out from one written as 0, as both leave the same
    // operand in the item.
    const bool width = args.has(1);
    const CompiledValue w = args.fixed(1, {0x82, 0});
    allocate();
    uint8_t *p = grow(CH_SIZE);
    p[CH_FLAGS] = width ? CH_WIDTH_GIVEN : 0;
    store<int32_t>(p + CH_RESULT, result);
    put(p + CH_VALUE, value);
    put(p + CH_WIDTH, w);
    break;
  }
  case 0xBC: { // REPEAT
    const CompiledValue s = args.character(0);
    const CompiledValue n = args.fixed(1, {0x82, 0});
    allocate();
    uint8_t *p = grow(RP_SIZE);
    store<int32_t>(p + RP_RESULT, result);
    put(p + RP_STRING, s);
    put(p + RP_COUNT, n);
    break;
  }
  case 0xC3:   // INDEX
  case 0xD0: { // VERIFY
    const CompiledValue s = args.character(0);
    const CompiledValue t = args.character(1);
    // Without a third argument the search starts at 1, the default of fixed.
    const CompiledValue start = args.fixed(2);
    allocate();
    uint8_t *p = grow(IX_SIZE);
    store<int32_t>(p + IX_RESULT, result);
    put(p + IX_STRING, s);
    put(p + IX_SECOND, t);
    put(p + IX_START, start);
    break;
  }
  case 0xA2: { // SUBSTR
    const CompiledValue s = args.character(0);
    const CompiledValue start = args.fixed(1);
    // As with CHAR, the flag is what separates a missing length from a length of 0.
    const bool length_given = args.has(2);
    const CompiledValue length = args.fixed(2, {0x82, 0});
    allocate();
    uint8_t *p = grow(SU_SIZE);
    store<int32_t>(p + SU_RESULT, result);
    p[SU_FLAGS] = length_given ? SU_LENGTH_GIVEN : 0;
    put(p + SU_STRING, s);
    put(p + SU_START, start);
    put(p + SU_LENGTH, length);
    break;
  }
  case 0xD1: { // TRANSLATE
    // The item has room for three texts. Those left out are filled with {0x42, 0}, and the count
    // says how many were really given; further arguments are only released.
    const auto n = static_cast<uint8_t>(std::min<size_t>(args.count(), 3));
    CompiledValue texts[3];
    for (size_t i = 0; i < 3; ++i)
      texts[i] = args.character(i);
    args.releaseRest(3);
    allocate();
    uint8_t *p = grow(TR_SIZE);
    p[TR_COUNT] = n;
    store<int32_t>(p + TR_RESULT, result);
    for (int i = 0; i < 3; ++i)
      put(p + TR_ARGUMENTS + 5 * i, texts[i]);
    break;
  }
  case 0xCB:   // DIM
  case 0xCC:   // LBOUND
  case 0xCD: { // HBOUND
    int32_t entry = args.name(0);
    // The name must belong to an array. Otherwise 8748 is reported and the item is still written,
    // with entry 0.
    if (entry != 0 && !(ZAMKUTR(currentDictionary(), entry)[DE_KIND] & DK_DIMENSION)) {
      say(8748, name);
      entry = 0;
    }
    const CompiledValue dimension = args.fixed(1);
    allocate();
    uint8_t *p = grow(DM_SIZE);
    store<int32_t>(p + DM_RESULT, result);
    put(p + DM_DIMENSION, dimension);
    store<int32_t>(p + DM_ENTRY, entry);
    break;
  }
  case 0xCE:   // MIN
  case 0xCF: { // MAX
    std::vector<CompiledValue> values;
    for (size_t i = 0; i < args.count(); ++i)
      values.push_back(args.fixed(i));
    allocate();
    // The item grows with the list: three arguments take 15 bytes after MM_ARGUMENTS.
    uint8_t *p = grow(MM_ARGUMENTS + 5 * static_cast<int32_t>(values.size()));
    store<int32_t>(p + MM_RESULT, result);
    store<int16_t>(p + MM_COUNT, static_cast<int16_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
      put(p + MM_ARGUMENTS + 5 * static_cast<int32_t>(i), values[i]);
    break;
  }
  case BUILTIN_MACKEY: { // MACKEY, PARMSET, MACPARMSET
    const int32_t entry = args.name(0);
    int32_t data = 0;
    // An entry of 0 has had its message from name already, so 8742 is kept for a real name that is
    // no parameter. In both cases the item's data offset stays 0.
    if (entry != 0 && !isParameterEntry(entry))
      report(8742);
    else if (entry != 0)
      data = variableStorage(currentDictionary(), entry).second + 2;
    allocate();
    uint8_t *p = grow(MK_SIZE);
    store<int32_t>(p + MK_RESULT, result);
    store<int32_t>(p + MK_DATA, data);
    break;
  }
  case OP_ITEM:
  case OP_ITEMCOUNT: {
    const CompiledValue list = args.character(0);
    // Both built-ins share one item layout; ITEMCOUNT puts -1 where ITEM has its number.
    const CompiledValue number = code == OP_ITEM ? args.fixed(1) : CompiledValue{0x82, -1};
    allocate();
    uint8_t *p = grow(IT_SIZE);
    store<int32_t>(p + IT_RESULT, result);
    put(p + IT_LIST, list);
    put(p + IT_NUMBER, number);
    break;
  }
  default:
    // The remaining built-ins use no arguments, so any that were written are released unused.
    args.releaseRest(0);
    allocate();
    if (fixedWithoutArguments(code)) {
      uint8_t *p = grow(BR_SIZE);
      store<int32_t>(p + BR_RESULT, result);
    } else {
      // Only a CHARACTER result can carry a substring; its bytes lengthen the item, and the flag
      // announces them.
      uint8_t *p = grow(BS_SIZE + (substring ? SB_SIZE : 0));
      p[BS_FLAGS] = substring ? BS_SUBSTRING_FOLLOWS : 0;
      store<int32_t>(p + BS_RESULT, result);
      if (substring)
        std::memcpy(p + BS_SUBSTRING, substring, SB_SIZE);
    }
    break;
  }
  uint8_t *out = beginItem(code, static_cast<int32_t>(item.size()));
  // Only the part behind the head is copied, so what beginItem put into the head is kept.
  std::memcpy(out + MI_HEAD, item.data() + MI_HEAD, item.size() - MI_HEAD);
  out[0] = code;
  ZAMKUTXT(static_cast<int32_t>(item.size()));
  // Marked as a temporary so that the expression that uses the result can release it.
  pushValueEntry(static_cast<uint8_t>(type | VD_TEMPORARY), result);
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" void ZAMKDASG(int16_t action) {
  // From the top down the stack holds the value, an optional substring and the target's reference,
  // so they must be taken in this order.
  CompiledValue source = popCompiledValue();
  uint8_t substring[SB_SIZE] = {};
  const bool qualified = takeSubstring(substring);
  int32_t reference = topEntry();
  // Steps over entries between the top and the nearest reference. If there is none, nothing can be
  // assigned and only the value is released.
  while (reference >= 0 && entryKind(reference) != SE_REFERENCE)
    reference = below(reference);
  if (reference < 0) {
    releaseOperand(source);
    return;
  }
  const uint8_t *e = entryAt(reference);
  const std::string name = referenceName(reference);
  // The entry's fields are copied out here because takeArguments works on the same stack and E is
  // not used after it.
  const uint8_t kind = e[SR_ATTRIBUTES];
  const bool implicit = e[SR_ATTRIBUTES + 1] & 0x40;
  const bool declared = implicit || (e[SR_ATTRIBUTES + 2] & 0x01);
  const bool parameter = (kind & DK_PARAMETER) || (e[SR_ATTRIBUTES + 2] & DA2_STMT_PARAMETER);
  const int32_t entry = load<int32_t>(e + SR_ENTRY);
  std::vector<CompiledValue> subscripts = takeArguments(reference);
  const bool array = kind & DK_DIMENSION;
  // The common way out for a target or value that cannot be used: one message naming the target,
  // then the value and the subscripts are released.
  auto refuse = [&](int32_t number) {
    say(number, name);
    releaseOperand(source);
    for (const CompiledValue &v : subscripts)
      releaseOperand(v);
    if (action == 493) {
      // The DO head still gets its control record, of an assignment to nothing.
      store<int16_t>(beginItem(OP_ASSIGN, AS_SIZE) + MI_LENGTH, AS_SIZE);
      ZAMKLEXP(493);
    }
  };
  // A target must be FIXED or CHARACTER. A parameter must also be declared, for which the implicit
  // mark is enough, and be written without subscripts.
  const bool variable =
      (kind & (DK_FIXED | DK_CHARACTER)) && (!parameter || (declared && subscripts.empty()));
  // The special cases come before the general 8645, so that a built-in or a parameter gets the
  // message that fits it.
  if ((kind & DK_BUILTIN) && !variable)
    return refuse(8626);
  if (parameter && !variable)
    return refuse(8764);
  if (!subscripts.empty() && implicit)
    return refuse(8628);
  if (!variable)
    return refuse(8645);
  const bool fixed = kind & DK_FIXED;
  if (!subscripts.empty() && !array)
    return refuse(8628);
  if (fixed) {
    // A FIXED target has no characters to select, so a substring on it is refused before the value
    // is converted.
    if (qualified)
      return refuse(8608);
    if (!compiledFixed(source))
      return refuse(8650);
  } else if (!compiledCharacter(source)) {
    return refuse(8649);
  }
  // Runs before the count is taken, because the item must describe the subscripts as they stand
  // after this call.
  if (array && !subscripts.empty())
    collectSubscripts(currentDictionary(), entry, name, subscripts);
  const auto count = static_cast<int32_t>(subscripts.size());
  // Must match what is filled in below: a CHARACTER array element with two subscripts and a
  // substring needs AS_SIZE, SUBSCRIPT_COUNT_SIZE, 10 and SB_SIZE bytes.
  const int32_t length = AS_SIZE + (array ? SUBSCRIPT_COUNT_SIZE + 5 * count : 0) +
                         (qualified && !fixed ? SB_SIZE : 0);
  uint8_t *item = beginItem(OP_ASSIGN, length);
  putOperand(item, AS_SOURCE, source);
  store<int32_t>(item + AS_TARGET, entry);
  item[AS_FLAGS] =
      static_cast<uint8_t>((fixed ? AS_FIXED : AS_CHARACTER) | (array ? AS_SUBSCRIPTS : 0) |
                           (qualified && !fixed ? AS_SUBSTRING : 0));
  int32_t at = AS_SIZE;
  // An array named without subscripts still gets its count, which is then 0.
  if (array) {
    store<int16_t>(item + at, static_cast<int16_t>(count));
    at += SUBSCRIPT_COUNT_SIZE;
    for (const CompiledValue &v : subscripts) {
      putOperand(item, at, v);
      at += 5;
    }
  }
  if (qualified && !fixed)
    std::memcpy(item + at, substring, SB_SIZE);
  ZAMKUTXT(length);
  // For a DO head the control record follows the assignment that sets the starting value, as it
  // does in refuse.
  if (action == 493)
    ZAMKLEXP(493);
  // The operands are released only now that the item naming them has been written.
  releaseOperand(source);
  for (const CompiledValue &v : subscripts)
    releaseOperand(v);
  ZAMKUTMP(0, nullptr);
  while (topEntry() >= reference && topEntry() >= 0)
    popEntry();
}
