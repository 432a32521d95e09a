// ZAMKUTRY: a procedure reference evaluated by building its invocation text and running it.
#include "macro_char_storage.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"

#include <algorithm>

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

void message8654(const char *name, int32_t length) {
  ZAMK_ERROR_REQUEST request{};
  request.number = 8654;
  request.inserts[0] = name;
  request.lengths[0] = static_cast<uint8_t>(std::min(length, 100));
  ZAMKERRS(&request);
}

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
    message8654(name, name_length);
    return;
  }
  int32_t length = 0;
  int16_t own = 0;
  if (d.flags & VD_FIXED) {
    int32_t value = 0;
    if (!fixedValue(d, value)) {
      message8654(name, name_length);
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

// Builds the text, runs it and answers the result (the caller frees its table).
INVOCATION_RESULT invoke(const char *name, int32_t name_length, int32_t count,
                         const VALUE_DESCRIPTOR *arguments) {
  MACRO_RUN_STATE &r = run();
  InvocationText text;
  text.append('?');
  text.append(name, name_length);
  if (count >= 1)
    text.append('(');
  for (int32_t i = 0; i < count; ++i) {
    if (i)
      text.append(',');
    appendArgument(text, arguments[i], name, name_length);
  }
  if (count >= 1)
    text.append(')');
  text.append(';');
  text.append(' ');
  INVOCATION_RESULT result{};
  r.result = &result;
  r.invocation_text_table = text.table();
  r.invocation_text_length = text.length();
  r.invocation_lead_length = count >= 1 ? 1 + name_length : -1;
  r.running_reference = 1;
  ZAMKINT();
  r.running_reference = 0;
  r.result = nullptr;
  ZAMKUFLB(text.table());
  return result;
}

} // namespace

extern "C" void ZAMKUTRY(int32_t count, int32_t mode) {
  MACRO_RUN_STATE &r = run();
  if (mode == 1) {
    const int32_t n = r.reference_name_length;
    int32_t result = 0;
    ZAMKUTMP(1, &result);
    r.reference_result_word = result;
    r.reference_result_flags = VD_CHARACTER | VD_TEMPORARY;
    uint8_t *item = r.item_buffer;
    const int32_t length = 22 + n + 5 * count;
    std::memset(item, 0, static_cast<size_t>(length));
    item[0] = OP_PROCREF;
    store<int32_t>(item + 3, r.source_reference);
    store<int32_t>(item + 7, result);
    item[11] = VD_CHARACTER | VD_TEMPORARY;
    store<int16_t>(item + 12, static_cast<int16_t>(count));
    item[14] = static_cast<uint8_t>(n);
    std::memcpy(item + 15, r.reference_name, static_cast<size_t>(n));
    for (int32_t i = 0; i < count; ++i) {
      store<int32_t>(item + 22 + n + 5 * i, r.reference_arguments[i].word);
      item[22 + n + 5 * i + 4] = r.reference_arguments[i].flags;
    }
    ZAMKUTXT(length);
    return;
  }
  // Mode 2: the item at the code cursor.
  const uint8_t *item = r.cursor.address;
  const int32_t n = item[14];
  const int32_t arguments = load<int16_t>(item + 12);
  char name[100];
  std::memcpy(name, item + 15, static_cast<size_t>(n));
  VALUE_DESCRIPTOR operands[64];
  const int32_t used = std::min(arguments, 64);
  for (int32_t i = 0; i < used; ++i)
    operands[i] = {load<int32_t>(item + 22 + n + 5 * i), item[22 + n + 5 * i + 4]};
  const VALUE_DESCRIPTOR target{load<int32_t>(item + 7), item[11]};
  const INVOCATION_RESULT result = invoke(name, n, used, operands);
  if (result.fixed) {
    if (target.flags & VD_FIXED) {
      store<int32_t>(automatic(target.word + 8), result.value);
    } else {
      const VALUE_DESCRIPTOR source{result.value, VD_FIXED | VD_IMMEDIATE};
      VALUE_DESCRIPTOR to = target;
      ZAMKUF2C(&source, &to, 2);
    }
  } else {
    MOVE_REQUEST move{};
    move.source_kind = MS_AREA;
    move.source = static_cast<int32_t>(static_cast<uint16_t>(result.table));
    move.source_length = result.table ? result.length : 0;
    move.target = target.word;
    if (target.flags & VD_CHARACTER) {
      ZAMKUCTV(&move);
    } else {
      int32_t scratch = 0;
      ZAMKUTMP(1, &scratch);
      move.target = scratch;
      ZAMKUCTV(&move);
      const VALUE_DESCRIPTOR source{scratch, VD_CHARACTER | VD_TEMPORARY};
      VALUE_DESCRIPTOR to = target;
      ZAMKUC2F(&source, &to, 2);
      ZAMKUTMP(2, &scratch);
    }
  }
  if (result.table)
    ZAMKUFLB(result.table);
  (void)count;
}
