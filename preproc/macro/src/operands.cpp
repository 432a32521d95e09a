// The operands of compiled macro code: their values, their texts, and results stored into
// temporaries.
#include "macro_char_storage.h"
#include "macro_interpreter.h"
#include "macro_storage.h"
#include "macro_text.h"

using namespace pp::macro;

namespace {

// Automatic variables and temporaries are known by offset; the address is worked out anew from the
// current run's activation storage at each call.
uint8_t *automatic(int32_t offset) { return ZAMKUTR(currentRun()->activation_storage, offset); }

} // namespace

namespace pp::macro {

// An immediate operand is ruled out first because its word is the value itself, not an offset. The
// mark sits in the status byte two bytes before the temporary's offset.
bool unsetOperand(const VALUE_DESCRIPTOR &operand) {
  return !(operand.flags & VD_IMMEDIATE) && (operand.flags & VD_TEMPORARY) &&
         (*automatic(operand.word - 2) & UNSET_MARK);
}

// False comes back only for a temporary that carries the unset mark, and value is loaded even
// then. The immediate test must stay first, since the later branches use word as an offset.
bool fixedOperand(const VALUE_DESCRIPTOR &operand, int32_t &value) {
  const uint8_t k = operand.flags;
  if (k & VD_IMMEDIATE) {
    value = operand.word;
  } else if (k & VD_TEMPORARY) {
    // A temporary's number lies 8 bytes past its offset, where storeFixed puts it; an automatic
    // variable's number lies at the offset itself.
    value = load<int32_t>(automatic(operand.word + 8));
    return !(*automatic(operand.word - 2) & UNSET_MARK);
  } else if (k & VD_AUTOMATIC) {
    value = load<int32_t>(automatic(operand.word));
  } else if (k & VD_STATIC) {
    value = load<int32_t>(ZAMKUTR(currentRun()->static_storage, operand.word));
  } else {
    value = operand.word;
  }
  return true;
}

MOVE_REQUEST sourceOf(const VALUE_DESCRIPTOR &operand) {
  MOVE_REQUEST move{};
  move.source = operand.word;
  if (operand.flags & VD_IMMEDIATE)
    move.source_kind = MS_PASS;
  else
    move.source_kind =
        static_cast<uint8_t>(MS_VARIABLE | ((operand.flags & VD_STATIC) ? MS_IN_STATIC : 0));
  return move;
}

// A fixed operand is first turned into a text descriptor and passed through this function again,
// so the recursion ends only if ZAMKUF2C leaves VD_FIXED off in its result.
std::string operandText(const VALUE_DESCRIPTOR &operand) {
  if (operand.flags & VD_FIXED) {
    int32_t value = 0;
    fixedOperand(operand, value);
    const VALUE_DESCRIPTOR source{value, VD_FIXED | VD_IMMEDIATE};
    VALUE_DESCRIPTOR text{};
    ZAMKUF2C(&source, &text, 0);
    std::string out = operandText(text);
    ZAMKUTMP(2, &text.word);
    return out;
  }
  MOVE_REQUEST move = sourceOf(operand);
  move.options = MO_OWN_TABLE;
  ZAMKUCTT(&move);
  if (move.count <= 0)
    return {};
  // The low 16 bits of target hold the table number, so 0x00010005 gives table 5. The characters
  // are copied into out before ZAMKUFLB gets that number.
  const auto table = static_cast<int16_t>(move.target & 0xFFFF);
  std::string out(reinterpret_cast<const char *>(ZAMKUTR(table, 0)),
                  static_cast<size_t>(move.count));
  ZAMKUFLB(table);
  return out;
}

void markUnset(int32_t temporary, bool unset) {
  uint8_t *status = automatic(temporary - 2);
  *status = static_cast<uint8_t>((*status & ~UNSET_MARK) | (unset ? UNSET_MARK : 0));
}

void storeFixed(int32_t temporary, int32_t value, bool unset) {
  store<int32_t>(automatic(temporary + 8), value);
  markUnset(temporary, unset);
}

// The source is passed by address, so text must stay unchanged until ZAMKUCTV returns. The mark is
// set last, so the unset argument decides its final state.
void storeText(int32_t temporary, const std::string &text, bool unset) {
  MOVE_REQUEST move{};
  move.options = MO_ADDRESS;
  move.source_address = reinterpret_cast<const uint8_t *>(text.data());
  move.source_length = static_cast<int32_t>(text.size());
  move.target = temporary;
  ZAMKUCTV(&move);
  markUnset(temporary, unset);
}

} // namespace pp::macro

namespace pp::macro {} // namespace pp::macro
