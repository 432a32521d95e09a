// The option string and the initialisation of a run.
#include "nmac_run.h"

#include <cstring>

namespace nmac {
// Turns the caller's control and option blocks into a ready RunState: the option string sets the
// trace and count switches, and the initialisation obtains the storage and tables that name
// interning, messages and the lexer work on. Both functions go through run(), whose control and
// options pointers have to be set beforehand. The option scan folds at most 32 characters to upper
// case and stops at the first word that is neither TRACE nor COUNT, so "trace count" sets both
// switches and "list trace" sets none.
void parseOptionString() {
  RunState &state = run();
  const PP_CONTROL_BLOCK &control = *state.control;
  if (!control.option_string || control.option_length < 1)
    return;
  const int32_t length = control.option_length & 0x7FFF;
  int32_t at = 0;
  while (at < length && control.option_string[at] == ' ')
    ++at;
  if (at == length)
    return;
  char text[32];
  const int32_t size = length - at < 32 ? length - at : 32;
  for (int32_t i = 0; i < size; ++i) {
    const char c = control.option_string[at + i];
    text[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  int32_t i = 0;
  for (int word = 0; word < 3; ++word) {
    const int32_t left = size - i;
    bool *flag = nullptr;
    // A word counts when a blank follows it or, with exactly 5 characters left, when it ends the
    // text; TRACER matches neither way.
    if (left >= 6 &&
        (std::memcmp(text + i, "TRACE ", 6) == 0 || std::memcmp(text + i, "COUNT ", 6) == 0)) {
      flag = text[i] == 'T' ? &state.trace : &state.count;
      i += 6;
    } else if (left == 5 &&
               (std::memcmp(text + i, "TRACE", 5) == 0 || std::memcmp(text + i, "COUNT", 5) == 0)) {
      flag = text[i] == 'T' ? &state.trace : &state.count;
      i += 5;
    }
    if (!flag)
      break;
    *flag = true;
    while (i < size && text[i] == ' ')
      ++i;
  }
}

void initialiseRun() {
  RunState &state = run();
  const PP_OPTION_BLOCK &options = *state.options;
  // Taken first: a later refused get still has room for its message.
  state.reserve = static_cast<MSG_ENTRY *>(GET_STORAGE(sizeof(MSG_ENTRY)));

  // The name table: {383, 383, 0, 1} and the bucket heads.
  const int32_t table_size = 8 + kNameBuckets * static_cast<int32_t>(sizeof(void *));
  auto *table = static_cast<uint8_t *>(GET_STORAGE(table_size));
  // The zeroes leave the bucket heads null. The 8-byte header goes in afterwards, or this would
  // wipe it.
  std::memset(table, 0, static_cast<size_t>(table_size));
  const int16_t header[4] = {kNameBuckets, kNameBuckets, 0, 1};
  std::memcpy(table, header, sizeof header);
  state.name_table = table;

  state.inserts = static_cast<MSG_INSERT *>(GET_STORAGE(sizeof(MSG_INSERT) * kMaxInserts));
  std::memset(state.inserts, 0, sizeof(MSG_INSERT) * kMaxInserts);

  state.ebcdic = (options.data_flags & PP_DATA_EBCDIC) != 0;
  state.left_margin = options.left_margin;
  state.right_margin = options.right_margin;
  state.fold_table = options.fold_table;
  // The run gets its own copy because the lexer reclassifies characters in it. The classes are
  // ORed, so the caller's table can give a class to a character that is 0 in the lexer's own.
  const uint8_t *own = lexerClassTable();
  for (int i = 0; i < 256; ++i)
    state.class_table[i] =
        static_cast<uint8_t>(own[i] | (options.class_table ? options.class_table[i] : 0));
  state.pad = state.ebcdic ? '\x40' : ' ';
  state.decimal_precision = 15;
  state.binary_precision = 31;
  state.identifier_precision = options.identifier_length & 0xFF;

  state.token_text = static_cast<char *>(GET_STORAGE(kTokenTextSize));
  state.work_area = static_cast<char *>(GET_STORAGE(kWorkAreaSize));
  state.ring =
      static_cast<LEX_TOKEN *>(GET_STORAGE(static_cast<int32_t>(sizeof(LEX_TOKEN)) * kRingEntries));
  // Zero marks the ring as empty, which makes the first ORXNLXB call start at the first slot.
  state.ring_current = state.ring_fill = 0;
}

} // namespace nmac
