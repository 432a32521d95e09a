// ZAMKIKEY: parameter references, MACLIST and the binding of a parameter's argument.
#include "macro_activation.h"
#include "macro_char_storage.h"
#include "macro_code.h"
#include "macro_dictionary.h"
#include "macro_interpreter.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace pp::macro;

namespace {

// Runs one parameter item of a macro procedure, found at the run's cursor. ZAMKIKEY looks up the
// keyword entry bound to the parameter, or the positional list for MACLIST, and select cuts the
// argument text out of the activation record, following subscripts down nested sub-arguments.
// Quotes and a substring are then applied to a local copy, and the text or a count goes to the
// item's result. For OP_PARAMETER_INIT the result is only a stopover: its text is converted or
// moved into the parameter's own storage and the result is emptied again.
MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_INSTRUCTION current() { return {run().cursor.address}; }
uint8_t *record(int32_t at = 0) { return ZAMKUTR(run().activation, at); }

int16_t procedureDictionary() {
  return load<int16_t>(procedureEntry(run().current_pass) + PT_DICTIONARY);
}

std::string argumentText(int32_t position, int32_t length) {
  const int32_t text_length = load<int32_t>(record(AR_TEXT_LENGTH));
  // Positions count from 1, and a range that leaves the text gives an empty string, not a
  // shortened one: in a text of 10, position 8 with length 3 is accepted, with length 4 it is not.
  if (position < 1 || length <= 0 || position - 1 + length > text_length)
    return {};
  return std::string(reinterpret_cast<const char *>(record(AR_FIXED_SIZE + position - 1)),
                     static_cast<size_t>(length));
}

// Quoted strings lose their quotes, a doubled quote standing for one.
std::string unquoted(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\'' && c != '"') {
      out += c;
      continue;
    }
    // Only the quote that opened the string closes it, so the other kind is kept as text: 'it''s'
    // gives it's, and "a'b" gives a'b. A string without its closing quote runs to the end of the
    // text.
    for (++i; i < text.size(); ++i) {
      if (text[i] == c) {
        if (i + 1 < text.size() && text[i + 1] == c) {
          out += c;
          ++i;
          continue;
        }
        break;
      }
      out += text[i];
    }
  }
  return out;
}

// What a reference selects. With present false no argument was bound; with valid false a subscript
// or substring was out of range and the text must not be used.
struct Selected {
  bool present = false; // an entry was bound
  bool valid = true;
  std::string text;
  int32_t count = 0; // sub-arguments of the selection
};

// The value of the keyword entry at ENTRY, narrowed by the item's subscripts.
Selected select(int32_t entry, int32_t &at, bool subscripted, const char *name,
                int32_t name_length) {
  Selected out;
  out.present = true;
  const int32_t name_chars = record(entry)[KW_NAME_LENGTH];
  const int32_t position = load<int32_t>(record(entry + KW_POSITION));
  const int32_t length = load<int32_t>(record(entry + KW_LENGTH));
  out.count = load<int32_t>(record(entry + KW_COUNT));
  int32_t level = entry + KW_SUBS; // offsets of the current level's sub-arguments
  // The entry's range covers the keyword and its value, so the keyword is skipped: position 20,
  // length 9 and a name of 3 characters leave 6 characters from position 23.
  out.text = argumentText(position + name_chars, length - name_chars);
  // With nothing after the keyword, a nonzero language mode takes the keyword itself as the text.
  if (length <= name_chars && run().language_mode != 0 && !subscripted)
    out.text = argumentText(position, name_chars);
  if (!subscripted)
    return out;
  const int16_t n = current().get<int16_t>(at);
  at += SUBSCRIPT_COUNT_SIZE;
  // The loop goes on after a bad subscript because AT must end behind the last one, where a
  // substring's operands begin.
  for (int16_t i = 0; i < n; ++i, at += MI_OPERAND) {
    int32_t g = 0;
    fixedOperand(current().operand(at), g);
    if (!out.valid)
      continue;
    if (g <= 0) {
      report(8603, name, name_length);
      out.valid = false;
      continue;
    }
    // Below the first level, subscript 1 on an argument without sub-arguments selects that
    // argument itself, so text and count stay as they are. Other subscripts beyond the count make
    // the value invalid, without a message here.
    if (g > out.count) {
      if (i == 0 || g != 1)
        out.valid = false;
      continue;
    }
    // Each level is a table of 4-byte offsets. A sub-argument's record holds its position and
    // length, its own count at 8 and the table of the next level from 12.
    const int32_t sub = load<int32_t>(record(level + 4 * (g - 1)));
    out.text = argumentText(load<int32_t>(record(sub + SA_POSITION)),
                            load<int32_t>(record(sub + SA_LENGTH)));
    out.count = load<int32_t>(record(sub + 8));
    level = sub + 12;
  }
  return out;
}

// A parameter marked as taking its default from another keyword: the names of the default blocks
// are followed from parameter to parameter until one has a bound entry (0 when none does).
int32_t defaultReferenceEntry(int16_t dictionary, int32_t parameter) {
  std::vector<int32_t> seen;
  // The list of visited parameters ends a circle: two parameters that name each other as default
  // give 0, not an endless loop.
  for (int32_t at = parameter; std::find(seen.begin(), seen.end(), at) == seen.end();) {
    seen.push_back(at);
    const int32_t block = parameterBlocks(dictionary, at).default_block;
    // Bit 0x80 in the block's first byte marks a reference to another keyword; a block without it
    // ends the search.
    if (block == 0 || !(*ZAMKUTR(dictionary, block) & 0x80))
      return 0;
    const uint8_t *d = ZAMKUTR(dictionary, block);
    const auto length = static_cast<size_t>(std::min(load<int16_t>(d + 1) & 0x7FFF, 100));
    const DICT_REQUEST found =
        lookUpName(dictionary, std::string(reinterpret_cast<const char *>(d + 3), length));
    if ((found.function & DF_NOT_FOUND) || !(found.attributes[0] & DK_PARAMETER))
      return 0;
    const auto [table, status] = variableStorage(dictionary, found.entry);
    if (const int32_t entry = load<int32_t>(ZAMKUTR(table, status + PV_BOUND)); entry != 0)
      return entry;
    at = found.entry;
  }
  return 0;
}

} // namespace

extern "C" void ZAMKIKEY() {
  MACRO_RUN_STATE &r = run();
  const MACRO_INSTRUCTION item = current();
  const uint8_t opcode = item.opcode();
  const int32_t parameter = item.get<int32_t>(PA_ENTRY);
  const uint8_t kind = item.at[PA_KIND];
  const int32_t result = item.get<int32_t>(PA_RESULT);
  const bool count_form = item.at[PA_FLAGS] & PA_COUNT;
  // For OP_PARAMETER_INIT the kind byte is tested for VD_FIXED further down, so its bits must not
  // be read as subscript or substring flags.
  const bool subscripted = opcode != OP_PARAMETER_INIT && (kind & AS_SUBSCRIPTS);
  const bool substring = opcode != OP_PARAMETER_INIT && (kind & AS_SUBSTRING);
  const int16_t dictionary = procedureDictionary();
  const uint8_t *e = ZAMKUTR(dictionary, parameter);
  const std::string name(reinterpret_cast<const char *>(e + DE_NAME),
                         static_cast<size_t>(std::min<int32_t>(e[DE_NAME_LENGTH], 100)));
  const auto name_length = static_cast<int32_t>(name.size());

  // The keyword entry bound to the parameter, or MACLIST's positional list.
  int32_t entry = 0;
  // Stays -1 for MACLIST, which looks up no storage; the steps that use it run only for
  // OP_PARAMETER_INIT.
  int32_t table_status = -1;
  int16_t storage_table = 0;
  if (opcode == OP_MACLIST) {
    const int32_t index = argumentIndexAt();
    if (load<int32_t>(record(index)) > 0) {
      const int32_t first = load<int32_t>(record(index + 4));
      // Only a first entry with an empty name is the positional list; a named one means that no
      // positional arguments were given.
      if (record(first)[KW_NAME_LENGTH] == 0)
        entry = first;
    }
  } else {
    const auto [table, status] = variableStorage(dictionary, parameter);
    storage_table = table;
    table_status = status;
    entry = load<int32_t>(ZAMKUTR(table, status + PV_BOUND));
    if (entry == 0 && !subscripted && (*ZAMKUTR(table, status) & PV_DEFAULT_REFERENCE))
      entry = defaultReferenceEntry(dictionary, parameter);
  }
  int32_t at = PA_SIZE;
  Selected value;
  if (entry != 0) {
    value = select(entry, at, subscripted, name.data(), name_length);
  } else if (subscripted) {
    // With no entry bound the subscripts are not evaluated, only stepped over, so that AT still
    // reaches the substring.
    at += SUBSCRIPT_COUNT_SIZE + MI_OPERAND * item.get<int16_t>(at);
  }
  if (value.present && value.valid && !subscripted && opcode != OP_MACLIST &&
      r.language_mode == 0 && value.text.size() >= 2) {
    // In language mode 0 the whole argument still carries one enclosing character at each end, so
    // (ABC) becomes ABC. This comes before unquoting, which would otherwise see the enclosing
    // characters as text.
    value.text = value.text.substr(1, value.text.size() - 2);
    if (*record(AR_FLAGS2) & AR_UNQUOTE)
      value.text = unquoted(value.text);
  }
  if (substring) {
    int32_t start = 0, length = 0;
    const bool ok = substringOf(at, start, length);
    // The end is computed in 64 bits, so a large start plus length cannot wrap round. In ABCDE,
    // start 4 with length 2 ends at 5 and gives DE; length 3 ends at 6 and is refused with 8722.
    if (!ok || int64_t{start} + length - 1 > static_cast<int64_t>(value.text.size())) {
      report(8722, name.data(), name_length);
      value.valid = false;
    } else if (value.valid) {
      value.text = value.text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
    }
  }
  if (count_form) {
    // The count is 0 for a missing or invalid argument and at least 1 for one that is there, even
    // when it has no sub-arguments.
    const int32_t n = !value.present || !value.valid ? 0 : std::max(value.count, 1);
    storeFixed(result, n);
    return;
  }
  if (!value.valid) {
    storeText(result, std::string(), true);
    return;
  }
  storeText(result, value.text);
  if (opcode != OP_PARAMETER_INIT)
    return;

  // The argument becomes the parameter's value.
  const bool traced = *ZAMKUTR(storage_table, table_status) & PV_TRACED;
  // A traced parameter is announced twice, with 0 before its value changes and with 1 after, so
  // both calls must stay around the store.
  if (traced)
    ZAMKUDVP(parameter, 0, nullptr);
  if (kind & VD_FIXED) {
    const VALUE_DESCRIPTOR source{result, VD_CHARACTER | VD_TEMPORARY};
    int32_t number = 0;
    VALUE_DESCRIPTOR converted{};
    // Text that does not convert is reported with 8763, and the parameter then gets 0 instead of
    // keeping its old value.
    if (ZAMKUC2F(&source, &converted, 0) != 0) {
      ZAMK_ERROR_REQUEST request{};
      request.number = 8763;
      request.inserts[0] = name.data();
      request.lengths[0] = static_cast<uint8_t>(name_length);
      request.inserts[1] = r.current_name;
      request.lengths[1] = static_cast<uint8_t>(std::min(r.current_name_length, 100));
      ZAMKERRS(&request);
    } else {
      number = converted.word;
    }
    store<int32_t>(ZAMKUTR(storage_table, table_status + PV_VALUE), number);
  } else {
    MOVE_REQUEST move{};
    move.source = result;
    move.source_kind = MS_VARIABLE;
    move.target = table_status + PV_VALUE;
    if (storage_table == r.static_storage)
      move.options = MO_TARGET_STATIC;
    ZAMKUCTV(&move);
  }
  // The result can be emptied only now, since both the conversion and the move read the argument
  // from it.
  storeText(result, std::string());
  if (traced)
    ZAMKUDVP(parameter, 1, nullptr);
}
