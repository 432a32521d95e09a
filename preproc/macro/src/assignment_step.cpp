// ZAMKIASG: the assignment item: a FIXED or CHARACTER variable, an element of an array, or a
// substring of a CHARACTER variable, with the variable trace.
#include "macro_activation.h"
#include "macro_char_storage.h"
#include "macro_code.h"
#include "macro_dictionary.h"
#include "macro_interpreter.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include <algorithm>
#include <vector>

using namespace pp::macro;

// Stores a value into a FIXED or CHARACTER variable, an array element or a substring, working from
// the item at the cursor. The dictionary entry gives the storage and the subscripts the element;
// the source is then converted to the target's type. A source that is unset or cannot be converted
// leaves the variable as it was. For a traced variable ZAMKUDVP is called before and after the
// store, even if nothing was stored.
extern "C" void ZAMKIASG() {
  MACRO_RUN_STATE &r = *currentRun();
  const auto current = [&r] { return MACRO_INSTRUCTION{r.cursor.address}; };
  const VALUE_DESCRIPTOR source = current().operand(AS_SOURCE);
  const int32_t entry = current().get<int32_t>(AS_TARGET);
  const uint8_t flags = current().at[AS_FLAGS];
  const int16_t dictionary = load<int16_t>(procedureEntry(r.current_pass) + PT_DICTIONARY);

  // Subscripts come first after the fixed part of the item and the substring operands after them;
  // at carries the position from one to the other.
  int32_t at = AS_SIZE;
  std::vector<int32_t> subscripts(15, 0);
  const int32_t element =
      (flags & AS_SUBSCRIPTS) ? elementIndex(dictionary, entry, at, &subscripts) : 0;
  // Brings the vector back to 15 entries, whatever elementIndex left in it, since the trace gets a
  // bare pointer.
  subscripts.resize(15, 0);
  const auto [table, status] = variableStorage(dictionary, entry);
  const bool traced = *ZAMKUTR(table, status) & PV_TRACED;
  const bool fixed = flags & AS_FIXED;
  // Elements follow the two status bytes. With status at 100, FIXED element 3 lies at 100 + 2 + 3
  // * 4 = 114.
  const int32_t value_at = status + 2 + element * (fixed ? 4 : CHAR_VALUE_SIZE);

  if (traced)
    ZAMKUDVP(entry, 0, subscripts.data());
  if (fixed) {
    int32_t value = 0;
    bool set = true;
    if (source.flags & VD_CHARACTER) {
      VALUE_DESCRIPTOR converted{};
      // An unset operand is tested first and is then not converted.
      set = !unsetOperand(source) && ZAMKUC2F(&source, &converted, 0) == 0;
      value = converted.word;
    } else {
      set = fixedOperand(source, value);
    }
    if (set)
      store<int32_t>(ZAMKUTR(table, value_at), value);
  } else {
    MOVE_REQUEST move = sourceOf(source);
    move.target = value_at;
    if (table == r.static_storage)
      move.options = MO_TARGET_STATIC;
    bool in_error = unsetOperand(source);
    if (flags & AS_SUBSTRING) {
      int32_t start = 0, length = 0;
      if (substringOf(at, start, length)) {
        move.target_position = start;
        move.target_length = length;
      } else {
        // The variable keeps its value, as an open-code assignment does after 8708.
        const uint8_t *e = ZAMKUTR(dictionary, entry);
        report(8722, reinterpret_cast<const char *>(e + DE_NAME),
               std::min<int32_t>(e[DE_NAME_LENGTH], 100));
        in_error = true;
      }
    }
    // Declared outside the block below because the request points into its characters until
    // ZAMKUCTV has run.
    std::string text;
    // A FIXED source is turned into characters first. The request is rebuilt from zero for a
    // source given by address, and only the substring's position and length are carried over.
    if (!in_error && (source.flags & VD_FIXED)) {
      text = operandText(source);
      const int32_t position = move.target_position, length = move.target_length;
      move = MOVE_REQUEST{};
      move.target_position = position;
      move.target_length = length;
      move.options =
          static_cast<uint8_t>(MO_ADDRESS | (table == r.static_storage ? MO_TARGET_STATIC : 0));
      move.source_address = reinterpret_cast<const uint8_t *>(text.data());
      move.source_length = static_cast<int32_t>(text.size());
      move.target = value_at;
    }
    if (!in_error)
      ZAMKUCTV(&move);
  }
  if (traced)
    ZAMKUDVP(entry, 1, subscripts.data());
}
