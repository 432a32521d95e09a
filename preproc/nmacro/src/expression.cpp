// The expression evaluator: one value on the stack for an expression tree of
// a macro statement, and the bit operations.
#include "nmac_eval.h"

#include "nmac_lexer.h"
#include "nmac_parser.h"
#include "nmac_run.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace nmac {
namespace {

// Turns a macro expression tree into one value on top of the run's value stack. ORXNAEX switches
// on the element's kind and recurses for the operands; the operator reads their values by index,
// pops them and pushes its result, so callers count on a call raising the stack by one entry.
// References go by symbol kind to a built-in, a procedure or a variable. Errors in the macro text
// queue a message and either carry on or leave through EXIT_TO_DRIVER, while a malformed tree is a
// LOGIC_ERROR.
constexpr int16_t kOncodeZeroDivide = 320;

// Operators nested deeper than the value stack is long are refused as too complex: the
// evaluation recurses once an operand, and a long chain would overflow the machine stack.
constexpr int kMaxExpressionDepth = kStackEntries;
// The count outlives a run on the same thread, so it has to fall back to zero however an
// evaluation ends.
thread_local int expression_depth = 0;

struct DepthGuard {
  DepthGuard() {
    // The test comes before the increment: a constructor that leaves here never has its destructor
    // run, so the count must still be untouched.
    if (expression_depth >= kMaxExpressionDepth) {
      QUEUE_MESSAGE(3811);
      EXIT_TO_DRIVER();
    }
    ++expression_depth;
  }
  ~DepthGuard() { --expression_depth; }
  DepthGuard(const DepthGuard &) = delete;
  DepthGuard &operator=(const DepthGuard &) = delete;
};

const TXT_NODE *listOf(const TXT_NODE &e) { return reinterpret_cast<const TXT_NODE *>(e.operand1); }

// An operand: the element itself, or the first element of a list head.
const TXT_NODE *operandNode(intptr_t operand) {
  const auto *e = reinterpret_cast<const TXT_NODE *>(operand);
  if (e && e->kind == TXT_END_OF_LIST)
    e = e->next;
  if (!e)
    LOGIC_ERROR("ORXNAEX");
  return e;
}

void pushFixed(int32_t value) {
  EXP_ENTRY *entry = PUSH_VALUE();
  entry->storage_class = EXP_TEMPORARY;
  entry->type = EXP_FIXED;
  entry->integer = value;
}

// A truth value is a bit string of length 1 kept as 0 or 1 in integer; bitwise() and the prefix
// not recognise the class and work on it without a block.
void pushTruth(bool value) {
  EXP_ENTRY *entry = PUSH_VALUE();
  entry->storage_class = EXP_TRUTH;
  entry->type = EXP_BIT;
  entry->length = 1;
  entry->integer = value ? 1 : 0;
}

// bytes is the size of the block, while length is in units of the type: 10 bits come with bytes 2
// and length 10.
void pushTemporary(uint8_t type, const void *data, int32_t bytes, int32_t length) {
  TMP_BLOCK *block = NEW_TMP_BLOCK(bytes, static_cast<const char *>(data));
  EXP_ENTRY *entry = PUSH_VALUE();
  entry->storage_class = EXP_TEMPORARY;
  entry->type = type;
  entry->length = length;
  entry->value = block;
}

void pushBits(const std::vector<uint8_t> &bytes, int32_t length) {
  pushTemporary(EXP_BIT, bytes.data(), static_cast<int32_t>(bytes.size()), length);
}

// Returns a private copy, so callers may pop the operand before using the bits. Bits past the
// length are cleared: length 10 gives 2 bytes, and the mask 0xFF << 6 leaves only the top two bits
// of the second.
std::vector<uint8_t> bitsOf(int32_t index, int32_t &length) {
  length = EXP_GET_BIT_LEN(index);
  const uint8_t *bits = EXP_GET_BIT_ADDR(index);
  std::vector<uint8_t> out(static_cast<size_t>((length + 7) / 8), 0);
  if (!out.empty())
    std::memcpy(out.data(), bits, out.size());
  if (length % 8)
    out.back() &= static_cast<uint8_t>(0xFF << (8 - length % 8));
  return out;
}

// Strips nested levels down to what they enclose. A nested reference stops the loop, since its
// list holds a name and arguments and not an inner expression.
const TXT_NODE *unwrap(const TXT_NODE *e) {
  while ((e->kind & TXT_NESTED) && e->kind != nestedKind(TXT_RFRNC)) {
    const TXT_NODE *list = listOf(*e);
    if (!list || list->next == list)
      LOGIC_ERROR("ORXNAEX");
    e = list->next;
  }
  return e;
}

// The argument expressions of a reference (asterisks as they stand).
std::vector<const TXT_NODE *> argumentsOf(const TXT_NODE *reference_list, bool &listed) {
  std::vector<const TXT_NODE *> out;
  listed = false;
  for (const TXT_NODE *e = reference_list->next->next; e != reference_list; e = e->next) {
    if (e->kind != nestedKind(TXT_TXT))
      continue;
    listed = true;
    const TXT_NODE *list = listOf(*e);
    for (const TXT_NODE *a = list->next; a != list; a = a->next)
      out.push_back(a);
    break; // one argument list
  }
  return out;
}

void builtinReference(int16_t number, const int16_t *name,
                      const std::vector<const TXT_NODE *> &arguments) {
  int32_t n = 0;
  for (const TXT_NODE *a : arguments) {
    ++n;
    // An asterisk is refused with its position, and an empty string takes its place so that the
    // argument count still matches the stack.
    if (a->kind == TXT_ASTERISK) {
      addNameInsert(name);
      addIntegerInsert(n);
      QUEUE_MESSAGE(3311);
      pushTemporary(EXP_CHAR, nullptr, 0, 0);
    } else {
      ORXNAEX(a);
    }
  }
  // Surplus arguments have already been evaluated and are dropped from the top: 4 given where 2
  // are allowed pops 2 and keeps the first 2. Too few cannot be made good, so the run leaves.
  if (n > builtinMaximum(number)) {
    addNameInsert(name);
    QUEUE_MESSAGE(3639);
    POP_VALUES(n - builtinMaximum(number));
    n = builtinMaximum(number);
  } else if (n < builtinMinimum(number)) {
    addNameInsert(name);
    QUEUE_MESSAGE(3774);
    EXIT_TO_DRIVER();
  }
  ORXNBIFE(number, n);
}

void procedureReference(SYM_ENTRY *entry, const std::vector<const TXT_NODE *> &arguments) {
  for (const TXT_NODE *a : arguments) {
    if (a->kind == TXT_ASTERISK) {
      EXP_ENTRY *omitted = PUSH_VALUE();
      omitted->storage_class = EXP_OMITTED;
      continue;
    }
    ORXNAEX(a);
    const TXT_NODE *first = a;
    if (first->kind == nestedKind(TXT_EXPR)) {
      const TXT_NODE *list = listOf(*first);
      first = list->next != list ? list->next : first;
    }
    stackEntry(stackTop()).argument_kind = first->kind;
  }
  INVOKE_ENTRY(entry, static_cast<int32_t>(arguments.size()));
}

void pushVariable(SYM_ENTRY *entry, const int16_t *name,
                  const std::vector<const TXT_NODE *> &subscripts, bool listed) {
  RunState &s = run();
  if (listed && !entry->dimensions) {
    addNameInsert(name);
    QUEUE_MESSAGE(3616);
    EXIT_TO_DRIVER();
  }
  std::vector<int32_t> values;
  for (const TXT_NODE *a : subscripts) {
    if (a->kind == TXT_ASTERISK) {
      addNameInsert(name);
      QUEUE_MESSAGE(3768);
      EXIT_TO_DRIVER();
    }
    ORXNAEX(a);
    values.push_back(EXP_GET_INT_VALUE(stackTop()));
  }
  void *storage = nullptr;
  uint8_t storage_class = EXP_VARIABLE;
  uint8_t type = entry->value_type;
  // A parameter takes its type from SYM_FIXED and its storage from the current invocation. Without
  // an invocation, or with no storage passed for it, the symbol's own value stands in.
  if (entry->proc_flags & PROC_PARAMETER) {
    type = (entry->kind & SYM_FIXED) ? EXP_FIXED : EXP_CHAR;
    if (s.invocation && entry->parameter >= 1 && entry->parameter <= kMaxParameters)
      storage = s.invocation->parameters[entry->parameter];
    if (!storage)
      storage = type == EXP_FIXED ? static_cast<void *>(&entry->fixed) : &entry->chars;
  } else if (!values.empty()) {
    if (values.size() > entry->dimensions) {
      addNameInsert(name);
      QUEUE_MESSAGE(3794);
      EXIT_TO_DRIVER();
    }
    if (values.size() < entry->dimensions) {
      addNameInsert(name);
      QUEUE_MESSAGE(3793);
      EXIT_TO_DRIVER();
    }
    // The offset sums subscript times multiplier, and origin is then taken off: with multiplier 4
    // and origin 4, subscript 3 gives 12 - 4 = 8 bytes. The sum is kept in 64 bits since a product
    // can exceed 32.
    int64_t offset = 0;
    for (size_t d = 0; d < values.size(); ++d) {
      const ARRAY_DIM &dim = entry->bounds[d];
      if (values[d] < dim.lower || values[d] > dim.upper) {
        addNameInsert(name);
        addIntegerInsert(static_cast<int32_t>(d + 1));
        QUEUE_MESSAGE(values[d] < dim.lower ? 3789 : 3790);
        EXIT_TO_DRIVER();
      }
      offset += static_cast<int64_t>(values[d]) * dim.multiplier;
    }
    storage = static_cast<char *>(entry->elements) + (offset - entry->origin);
  } else if (entry->dimensions) {
    // An array named without subscripts is passed on whole, marked EXP_ARRAY to tell it from a
    // single element.
    storage_class = EXP_ARRAY;
    storage = entry->elements;
  } else {
    storage = type == EXP_FIXED ? static_cast<void *>(&entry->fixed) : &entry->chars;
  }
  POP_VALUES(static_cast<int>(values.size()));
  EXP_ENTRY *pushed = PUSH_VALUE();
  pushed->storage_class = storage_class;
  pushed->type = type;
  pushed->value = entry;
  pushed->storage = storage;
}

void reference(const TXT_NODE &holder) {
  const TXT_NODE *list = listOf(holder);
  const TXT_NODE *name_node = list->next;
  if (name_node == list || name_node->kind != TXT_NAME)
    LOGIC_ERROR("ORXNAEX");
  const auto *name = reinterpret_cast<const int16_t *>(name_node->operand1);
  bool listed = false;
  const std::vector<const TXT_NODE *> arguments = argumentsOf(list, listed);
  // A symbol found in the table wins over a built-in of the same name; the built-in names are
  // tried only when this lookup finds nothing.
  SYM_ENTRY *entry = LOOKUP_SYMBOL(name);
  if (entry && (entry->kind & SYM_BUILTIN)) {
    builtinReference(entry->builtin, name, arguments);
    return;
  }
  if (!entry) {
    if (const int16_t number =
            BUILTIN_LOOKUP(reinterpret_cast<const char *>(name + 1), static_cast<int32_t>(*name))) {
      builtinReference(number, name, arguments);
      return;
    }
    // An unknown name without arguments is reported and becomes an implicit variable, so the
    // evaluation goes on. With an argument list the run leaves instead.
    addNameInsert(name);
    QUEUE_MESSAGE(3518);
    if (listed) {
      addNameInsert(name);
      QUEUE_MESSAGE(3616);
      EXIT_TO_DRIVER();
    }
    entry = NEW_IMPLICIT_VARIABLE(name);
  }
  if (entry->kind & SYM_PROCEDURE) {
    procedureReference(entry, arguments);
    return;
  }
  pushVariable(entry, name, arguments, listed);
}

void arithmetic(const TXT_NODE &e) {
  ORXNAEX(operandNode(e.operand1));
  ORXNAEX(operandNode(e.operand2));
  const int32_t r =
      FIXED_OPERATION(e.number, EXP_GET_INT_VALUE(stackTop() - 1), EXP_GET_INT_VALUE(stackTop()));
  POP_VALUES(2);
  pushFixed(r);
}

void concatenate(const TXT_NODE &e) {
  ORXNAEX(operandNode(e.operand1));
  ORXNAEX(operandNode(e.operand2));
  const int32_t la = EXP_GET_STR_LEN(stackTop() - 1);
  const int32_t lb = EXP_GET_STR_LEN(stackTop());
  // The sum is taken in 64 bits so that it cannot wrap. A result of exactly kWorkAreaSize
  // characters still fits; one more is refused.
  if (static_cast<int64_t>(la) + lb >= kWorkAreaSize + 1) {
    addIntegerInsert(la);
    addIntegerInsert(lb);
    QUEUE_MESSAGE(3812);
    EXIT_TO_DRIVER();
  }
  // Both are copied into the run's string work area, the left one before the right one's text
  // is asked for; the temporary is then taken as the operands' are given back. (A long text
  // built by repeated concatenation cost a heap block of its size at each step besides.)
  char *work = run().work_area;
  if (!work)
    LOGIC_ERROR("ORXNAEX");
  if (la > 0)
    std::memcpy(work, EXP_GET_STR_ADDR(stackTop() - 1), static_cast<size_t>(la));
  if (lb > 0)
    std::memcpy(work + la, EXP_GET_STR_ADDR(stackTop()), static_cast<size_t>(lb));
  POP_VALUES(2);
  pushTemporary(EXP_CHAR, work, la + lb, la + lb);
}

void bitwise(const TXT_NODE &e) {
  ORXNAEX(operandNode(e.operand1));
  ORXNAEX(operandNode(e.operand2));
  const EXP_ENTRY &a = stackEntry(stackTop() - 1);
  const EXP_ENTRY &b = stackEntry(stackTop());
  // Two truth values need no bit strings. If either operand is anything else, BIT_BOOL takes both
  // through the general bit access.
  if (a.storage_class == EXP_TRUTH && b.storage_class == EXP_TRUTH) {
    const int32_t x = a.integer;
    const int32_t y = b.integer;
    const int32_t r = e.number == LEX_VRULE ? (x | y) : e.number == LEX_AND ? (x & y) : (x ^ y);
    POP_VALUES(2);
    pushTruth(r != 0);
    return;
  }
  BIT_BOOL(e.number);
}

} // namespace

// Works in unsigned so that overflow wraps instead of being undefined: 2147483647 + 1 gives
// -2147483648. Operators other than star, plus and minus are treated as division, where -7 / 2
// gives -3.
int32_t FIXED_OPERATION(int16_t op, int32_t a, int32_t b) {
  // 32-bit arithmetic without overflow checks; division truncates toward 0.
  const auto ua = static_cast<uint32_t>(a);
  const auto ub = static_cast<uint32_t>(b);
  switch (op) {
  case LEX_STAR:
    return static_cast<int32_t>(ua * ub);
  case LEX_PLUS:
    return static_cast<int32_t>(ua + ub);
  case LEX_MINUS:
    return static_cast<int32_t>(ua - ub);
  default:
    if (b == 0)
      throw pp::PliCondition(pp::PLI_ZERODIVIDE, kOncodeZeroDivide);
    // The one quotient that does not fit in 32 bits; dividing would be undefined, so the wrapped
    // result is given directly.
    return (a == INT32_MIN && b == -1) ? INT32_MIN : a / b;
  }
}

void BIT_NOT() {
  int32_t length = 0;
  std::vector<uint8_t> bits = bitsOf(stackTop(), length);
  for (uint8_t &b : bits)
    b = static_cast<uint8_t>(~b);
  // Inverting also sets the unused bits of the last byte, which bitsOf() had cleared.
  if (length % 8)
    bits.back() &= static_cast<uint8_t>(0xFF << (8 - length % 8));
  POP_VALUES(1);
  pushBits(bits, length);
}

void BIT_BOOL(int16_t op) {
  int32_t la = 0;
  int32_t lb = 0;
  std::vector<uint8_t> a = bitsOf(stackTop() - 1, la);
  std::vector<uint8_t> b = bitsOf(stackTop(), lb);
  // The shorter operand is extended with zero bits on the right: '1'B or '01'B becomes 10 | 01 =
  // 11 with length 2.
  const int32_t length = std::max(la, lb);
  a.resize(static_cast<size_t>((length + 7) / 8), 0);
  b.resize(a.size(), 0);
  for (size_t i = 0; i < a.size(); ++i)
    a[i] = op == LEX_VRULE ? (a[i] | b[i]) : op == LEX_AND ? (a[i] & b[i]) : (a[i] ^ b[i]);
  POP_VALUES(2);
  pushBits(a, length);
}

void ORXNAEX(const TXT_NODE *element) {
  const DepthGuard guard;
  COUNT_STEP();
  const TXT_NODE &e = *unwrap(element);
  switch (e.kind) {
  case TXT_NUMBER: {
    EXP_ENTRY *entry = PUSH_VALUE();
    entry->storage_class = EXP_POOLED;
    entry->type = EXP_FIXED;
    entry->length = 4;
    entry->value = reinterpret_cast<void *>(e.operand3);
    return;
  }
  case TXT_STRING: {
    const auto *text = reinterpret_cast<const int16_t *>(e.operand1);
    const int32_t bytes = text ? *text : 0;
    POOL_STRING *pooled = KEEP_STRING(bytes, text ? reinterpret_cast<const char *>(text + 1) : "");
    EXP_ENTRY *entry = PUSH_VALUE();
    entry->storage_class = EXP_POOLED;
    // With operand2 equal to 9 the string is a bit string and its length in bits comes from
    // operand3; otherwise the length is the byte count.
    entry->type = e.operand2 == 9 ? EXP_BIT : EXP_CHAR;
    entry->length = e.operand2 == 9 ? static_cast<int32_t>(e.operand3) : bytes;
    entry->value = pooled;
    return;
  }
  case TXT_PREFIX_OP: {
    ORXNAEX(operandNode(e.operand1));
    // Prefix plus keeps the value but still turns the operand into a fixed one. Minus is done
    // unsigned, so -2147483648 negates to itself.
    int32_t value = EXP_GET_INT_VALUE(stackTop());
    if (e.number == LEX_MINUS)
      value = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
    POP_VALUES(1);
    pushFixed(value);
    return;
  }
  case TXT_PREFIX_NOT: {
    ORXNAEX(operandNode(e.operand1));
    EXP_ENTRY &top = stackEntry(stackTop());
    if (top.storage_class == EXP_TRUTH) {
      top.integer ^= 1;
      return;
    }
    BIT_NOT();
    return;
  }
  case TXT_ADD_OP:
  case TXT_MULTIPLY_OP:
    arithmetic(e);
    return;
  case TXT_CONCAT_OP:
    concatenate(e);
    return;
  case TXT_COMPARE_OP: {
    ORXNAEX(operandNode(e.operand1));
    ORXNAEX(operandNode(e.operand2));
    const int32_t r = COMPARE_TOP_VALUES();
    POP_VALUES(2);
    pushTruth(COMPARE_TO_TRUTH(e.number, r) != 0);
    return;
  }
  case TXT_BITWISE_OP:
    bitwise(e);
    return;
  default:
    if (e.kind == nestedKind(TXT_RFRNC)) {
      reference(e);
      return;
    }
    LOGIC_ERROR("ORXNAEX");
  }
}

} // namespace nmac
