// ZAMKUTRY: a procedure reference evaluated by building its invocation text and running it.
#include "macro_activation.h"
#include "macro_char_storage.h"
#include "macro_instruction.h"
#include "macro_statement.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"

#include <algorithm>
#include <stdexcept>

using namespace pp::macro;

namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }

// The invocation text, built in a table of its own held by a frame anchor.
class InvocationText {
public:
  InvocationText() : table_(create()), anchor_(table_, 0) {}
  int16_t table() const { return table_; }
  int32_t length() const { return length_; }
  void reserve(int32_t room) {
    const int32_t capacity = tableEntry(table_).size - BLOCK_HEADER;
    if (capacity - length_ >= room)
      return;
    int32_t extension = std::max(room, 256);
    ZAMKUEXT(table_, &extension);
  }
  void append(const char *text, int32_t n) {
    reserve(n);
    std::memcpy(anchor_.address() + length_, text, static_cast<size_t>(n));
    length_ += n;
  }
  void append(char c) { append(&c, 1); }

private:
  static int16_t create() {
    int32_t size = 244;
    return ZAMKUALB(&size, 0, KIND_STR);
  }
  int16_t table_;
  ScopedAnchor anchor_;
  int32_t length_ = 0;
};

uint8_t *automatic(int32_t offset) { return ZAMKUTR(run().activation_storage, offset); }

// FIXED value of an operand; false when it is unset.
bool fixedValue(const VALUE_DESCRIPTOR &d, int32_t &value) {
  value = d.word;
  if (d.flags & VD_TEMPORARY) {
    value = load<int32_t>(automatic(d.word + 8));
    return !(*automatic(d.word - 2) & UNSET_MARK);
  }
  if (d.flags & VD_AUTOMATIC)
    value = load<int32_t>(automatic(d.word));
  else if (d.flags & VD_STATIC)
    value = load<int32_t>(ZAMKUTR(run().static_storage, d.word));
  return true;
}

void appendArgument(InvocationText &text, const VALUE_DESCRIPTOR &d, const char *name,
                    int32_t name_length) {
  const bool quoted = run().language_mode == 0;
  if (!(d.flags & VD_LOCATION))
    return; // no location: empty, no quotes
  if (!(d.flags & (VD_FIXED | VD_CHARACTER))) {
    report(8654, name, std::min(name_length, 100));
    return;
  }
  int32_t length = 0;
  int16_t own = 0;
  if (d.flags & VD_FIXED) {
    int32_t value = 0;
    if (!fixedValue(d, value)) {
      report(8654, name, std::min(name_length, 100));
      return;
    }
    VALUE_DESCRIPTOR source{value, VD_FIXED | VD_IMMEDIATE}, target{};
    ZAMKUF2C(&source, &target, 0);
    MOVE_REQUEST move{};
    move.options = MO_OWN_TABLE;
    move.source_kind = MS_VARIABLE;
    move.source = target.word;
    ZAMKUCTT(&move);
    int32_t offset = target.word;
    ZAMKUTMP(2, &offset);
    own = move.count > 0 ? static_cast<int16_t>(move.target & 0xFFFF) : 0;
    length = move.count;
  } else {
    MOVE_REQUEST move{};
    move.options = MO_OWN_TABLE;
    move.source = d.word;
    move.source_kind =
        (d.flags & VD_IMMEDIATE)
            ? static_cast<uint8_t>(MS_PASS)
            : static_cast<uint8_t>(MS_VARIABLE | ((d.flags & VD_STATIC) ? MS_IN_STATIC : 0));
    ZAMKUCTT(&move);
    own = move.count > 0 ? static_cast<int16_t>(move.target & 0xFFFF) : 0;
    length = move.count;
  }
  text.reserve(2 * length + 5);
  if (quoted)
    text.append('\'');
  for (int32_t i = 0; i < length; ++i) {
    const char c = static_cast<char>(*ZAMKUTR(own, i));
    text.append(c);
    if (quoted && c == '\'')
      text.append('\'');
  }
  if (quoted)
    text.append('\'');
  if (own)
    ZAMKUFLB(own);
}

// The hand-over fields of the interpreter for the duration of one run, restored on every exit.
class ReferenceRun {
public:
  ReferenceRun(const InvocationText &text, int32_t lead, INVOCATION_RESULT &result)
      : r_(run()), result_(r_.result), running_(r_.running_reference) {
    r_.result = &result;
    r_.invocation_text_table = text.table();
    r_.invocation_text_length = text.length();
    r_.invocation_lead_length = lead;
    r_.running_reference = 1;
  }
  ~ReferenceRun() {
    r_.result = result_;
    r_.running_reference = running_;
  }
  ReferenceRun(const ReferenceRun &) = delete;
  ReferenceRun &operator=(const ReferenceRun &) = delete;

private:
  MACRO_RUN_STATE &r_;
  INVOCATION_RESULT *result_;
  uint8_t running_;
};

// The statement compiler's current-name state and scan state, kept across a compile-time run.
class CompilerStateSaved {
public:
  CompilerStateSaved() : r_(run()), s_(r_.statement) {
    std::memcpy(name_, r_.current_name, sizeof name_);
    name_length_ = r_.current_name_length;
    std::memcpy(fields_, s_.name_fields, sizeof fields_);
    word_ = s_.name_word;
    scan_state_ = s_.scan_state;
    scan_mode_ = s_.scan_mode;
    s_.scan_state = static_cast<uint8_t>(s_.scan_state & ~SCAN_REFERENCE_BITS);
    s_.scan_mode = static_cast<uint8_t>(r_.language_mode);
  }
  ~CompilerStateSaved() {
    std::memcpy(r_.current_name, name_, sizeof name_);
    r_.current_name_length = name_length_;
    std::memcpy(s_.name_fields, fields_, sizeof fields_);
    s_.name_word = word_;
    s_.scan_state = scan_state_;
    s_.scan_mode = scan_mode_;
  }
  CompilerStateSaved(const CompilerStateSaved &) = delete;
  CompilerStateSaved &operator=(const CompilerStateSaved &) = delete;

private:
  MACRO_RUN_STATE &r_;
  STMT_COMPILER_STATE &s_;
  char name_[100];
  int32_t name_length_;
  int16_t fields_[2];
  int32_t word_;
  uint8_t scan_state_;
  uint8_t scan_mode_;
};

// Builds the text, runs it and answers the result (the caller frees its table). Argument i is
// operand(i); it is read when its turn comes, as the tables may move meanwhile.
template <class Operand>
INVOCATION_RESULT invoke(const char *name, int32_t name_length, int32_t count, Operand operand) {
  MACRO_RUN_STATE &r = run();
  InvocationText text;
  text.append('?');
  text.append(name, name_length);
  if (count >= 1)
    text.append('(');
  for (int32_t i = 0; i < count; ++i) {
    if (i)
      text.append(',');
    appendArgument(text, operand(i), name, name_length);
  }
  if (count >= 1)
    text.append(')');
  text.append(';');
  text.append(' ');
  INVOCATION_RESULT result{};
  {
    ReferenceRun hand_over(text, count >= 1 ? 1 + name_length : -1, result);
    ZAMKINT();
  }
  // The invocation step frees the text and clears the field; free it here only when it did not.
  if (r.invocation_text_table == text.table()) {
    r.invocation_text_table = 0;
    ZAMKUFLB(text.table());
  }
  return result;
}

// The reference on the semantic stack: its entry and the argument value entries above it.
struct StackReference {
  int16_t table;
  int32_t entry; // offset of the reference entry
  int32_t first; // offset of the first argument's value entry
  int16_t below; // the reference entry's back link
  int32_t name_length;
  char name[100];

  VALUE_DESCRIPTOR argument(int32_t i) const {
    const uint8_t *e = ZAMKUTR(table, first + i * SV_SIZE);
    return {load<int32_t>(e + SV_VALUE), e[SV_KIND]};
  }
};

StackReference findReference(int32_t count) {
  const STMT_COMPILER_STATE &s = run().statement;
  StackReference found{};
  found.table = s.stack_table;
  int32_t at = s.stack_top - s.stack_top_length;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t *e = ZAMKUTR(s.stack_table, at);
    if (at <= 0 || load<int16_t>(e + SE_KIND) != SE_VALUE ||
        load<int16_t>(e + SE_LENGTH) != SV_SIZE || load<int16_t>(e + SE_BELOW) <= 0)
      throw std::logic_error("ZAMKUTRY: the arguments are not value entries on the stack");
    at -= load<int16_t>(e + SE_BELOW);
  }
  const uint8_t *e = at >= 0 ? ZAMKUTR(s.stack_table, at) : nullptr;
  if (!e || load<int16_t>(e + SE_KIND) != SE_REFERENCE)
    throw std::logic_error("ZAMKUTRY: no reference entry below the arguments");
  found.entry = at;
  found.first = at + load<int16_t>(e + SE_LENGTH);
  found.below = load<int16_t>(e + SE_BELOW);
  found.name_length = std::min<int32_t>(load<int16_t>(e + SR_NAME_LENGTH) & 0x7FFF, 100);
  std::memcpy(found.name, e + SR_NAME, static_cast<size_t>(found.name_length));
  return found;
}

// The reference's entry becomes the value entry of its result; the stack ends there.
void replaceByValue(const StackReference &reference, VALUE_DESCRIPTOR value) {
  STMT_COMPILER_STATE &s = run().statement;
  uint8_t *e = ZAMKUTR(reference.table, reference.entry);
  std::memset(e, 0, SV_SIZE);
  store<int16_t>(e + SE_KIND, SE_VALUE);
  store<int16_t>(e + SE_LENGTH, SV_SIZE);
  store<int16_t>(e + SE_BELOW, reference.below);
  e[SV_KIND] = value.flags;
  store<int32_t>(e + SV_VALUE, value.word);
  s.stack_top = reference.entry + SV_SIZE;
  s.stack_pointer = ZAMKUTR(reference.table, s.stack_top);
  s.stack_top_length = SV_SIZE;
}

// A CHARACTER result's text assigned to a temporary.
void assignText(const INVOCATION_RESULT &result, int32_t temporary) {
  MOVE_REQUEST move{};
  move.source_kind = MS_AREA;
  move.source = static_cast<int32_t>(static_cast<uint16_t>(result.table));
  move.source_length = result.table ? result.length : 0;
  move.target = temporary;
  ZAMKUCTV(&move);
}

// Mode 0: the reference runs now and its entry becomes the result's value.
void evaluateNow(int32_t count) {
  const StackReference reference = findReference(count);
  INVOCATION_RESULT result{};
  {
    CompilerStateSaved saved;
    result = invoke(reference.name, reference.name_length, count,
                    [&reference](int32_t i) { return reference.argument(i); });
  }
  VALUE_DESCRIPTOR value{result.value, VD_FIXED | VD_IMMEDIATE};
  if (!result.fixed) {
    int32_t temporary = 0;
    ZAMKUTMP(1, &temporary);
    assignText(result, temporary);
    value = {temporary, VD_CHARACTER | VD_TEMPORARY};
  }
  if (result.table)
    ZAMKUFLB(result.table);
  replaceByValue(reference, value);
}

// Mode 1: item 0x8A with a CHARACTER result temporary; the reference's entry becomes that.
void compileItem(int32_t count) {
  MACRO_RUN_STATE &r = run();
  const StackReference reference = findReference(count);
  const int32_t n = reference.name_length;
  const int64_t length = int64_t{PR_FIXED_PART} + n + int64_t{MI_OPERAND} * count;
  // A longer item could not be framed (16-bit lengths) nor held by a text table.
  if (length + LINE_MARKER_SIZE + TT_ITEMS > INT16_MAX)
    terminate(9400);
  int32_t result = 0;
  ZAMKUTMP(1, &result);
  MACRO_INSTRUCTION item{r.item_buffer};
  std::memset(item.at, 0, static_cast<size_t>(length));
  item.setHead(OP_PROCREF, static_cast<int16_t>(length), r.source_reference);
  item.setOperand(PR_RESULT, {result, VD_CHARACTER | VD_TEMPORARY});
  item.set<int16_t>(PR_COUNT, static_cast<int16_t>(count));
  item.at[PR_NAME_LENGTH] = static_cast<uint8_t>(n);
  std::memcpy(item.at + PR_NAME, reference.name, static_cast<size_t>(n));
  for (int32_t i = 0; i < count; ++i)
    item.setOperand(PR_FIXED_PART + n + MI_OPERAND * i, reference.argument(i));
  ZAMKUTXT(static_cast<int32_t>(length));
  // The item consumed the arguments: their temporaries are free at the end of the statement.
  for (int32_t i = 0; i < count; ++i) {
    VALUE_DESCRIPTOR argument = reference.argument(i);
    if (argument.flags & VD_TEMPORARY)
      ZAMKUTMP(2, &argument.word);
  }
  replaceByValue(reference, {result, VD_CHARACTER | VD_TEMPORARY});
}

// The running activation is suspended while a nested run lasts (first flag byte, bit 0x08).
class SuspendedActivation {
public:
  SuspendedActivation() : table_(run().activation) {
    if (table_ == 0)
      return;
    uint8_t *flags = ZAMKUTR(table_, AR_FLAGS1);
    was_set_ = *flags & SUSPENDED;
    *flags = static_cast<uint8_t>(*flags | SUSPENDED);
  }
  ~SuspendedActivation() {
    // A terminating end has released every table before the stack unwinds through here.
    if (table_ != 0 && !was_set_ && run().table_of_tables != nullptr &&
        tableEntry(table_).block != nullptr) {
      uint8_t *flags = ZAMKUTR(table_, AR_FLAGS1);
      *flags = static_cast<uint8_t>(*flags & ~SUSPENDED);
    }
  }
  SuspendedActivation(const SuspendedActivation &) = delete;
  SuspendedActivation &operator=(const SuspendedActivation &) = delete;

private:
  static constexpr uint8_t SUSPENDED = 0x08;
  int16_t table_;
  bool was_set_ = false;
};

// Mode 2: the item at the code cursor runs; its result goes to the item's result operand.
void runItem() {
  MACRO_RUN_STATE &r = run();
  const int16_t code = r.cursor.table;
  const int32_t at = r.cursor.offset;
  const MACRO_INSTRUCTION item{r.cursor.address};
  const int32_t n = item.at[PR_NAME_LENGTH];
  const int32_t count = item.get<int16_t>(PR_COUNT);
  char name[256];
  std::memcpy(name, item.at + PR_NAME, static_cast<size_t>(n));
  const VALUE_DESCRIPTOR target = item.operand(PR_RESULT);
  INVOCATION_RESULT result{};
  {
    SuspendedActivation suspended;
    result = invoke(name, n, count, [code, at, n](int32_t i) {
      return MACRO_INSTRUCTION{ZAMKUTR(code, at)}.operand(PR_FIXED_PART + n + MI_OPERAND * i);
    });
  }
  if (result.fixed) {
    if (target.flags & VD_FIXED) {
      store<int32_t>(automatic(target.word + 8), result.value);
    } else {
      const VALUE_DESCRIPTOR source{result.value, VD_FIXED | VD_IMMEDIATE};
      VALUE_DESCRIPTOR to = target;
      ZAMKUF2C(&source, &to, 2);
    }
  } else if (target.flags & VD_CHARACTER) {
    assignText(result, target.word);
  } else {
    int32_t scratch = 0;
    ZAMKUTMP(1, &scratch);
    assignText(result, scratch);
    const VALUE_DESCRIPTOR source{scratch, VD_CHARACTER | VD_TEMPORARY};
    VALUE_DESCRIPTOR to = target;
    ZAMKUC2F(&source, &to, 2);
    ZAMKUTMP(2, &scratch);
  }
  if (result.table)
    ZAMKUFLB(result.table);
}

} // namespace

extern "C" void ZAMKUTRY(int32_t count, int32_t mode) {
  switch (mode) {
  case 0:
    evaluateNow(count);
    break;
  case 1:
    compileItem(count);
    break;
  default:
    runItem();
    break;
  }
}
