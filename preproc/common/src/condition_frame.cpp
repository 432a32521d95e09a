// The condition frame around a call into orxws20.
#include "pp_condition_frame.hpp"

#include "orxws20.h"
#include "pli_guarded_frame.h"

#include <algorithm>
#include <cstring>

namespace pp {

// Turns one built-in's address and descriptor pair into text. A null address or descriptor, a
// class other than 2 or a form not handled below gives an empty string, so callers need no check
// of their own.
std::string conditionSlotText(const void *address, const PLI_DESCRIPTOR *descriptor) {
  if (address == nullptr || descriptor == nullptr || descriptor->str.cls != 2)
    return {};
  const auto *bytes = static_cast<const char *>(address);
  std::string text;
  switch (descriptor->str.form) {
  case PLI_FORM_CHAR:
    text.assign(bytes, descriptor->str.length);
    break;
  // The length sits in two bytes ahead of the text, in the order the flag names: a length of 5 is
  // 00 05 with the big-endian flag and 05 00 without it.
  case PLI_FORM_CHAR_VARYING: {
    uint8_t prefix[2];
    std::memcpy(prefix, bytes, 2);
    const size_t length = (descriptor->str.flags & PLI_STR_BIG_ENDIAN_PREFIX)
                              ? (size_t{prefix[0]} << 8) | prefix[1]
                              : (size_t{prefix[1]} << 8) | prefix[0];
    text.assign(bytes + 2, std::min<size_t>(length, 32767));
    break;
  }
  // The scan for the terminator stops at the declared length, so text without one is not read
  // beyond it.
  case PLI_FORM_CHAR_VARYINGZ:
    text.assign(bytes, strnlen(bytes, descriptor->str.length));
    break;
  default:
    return {};
  }
  if ((descriptor->str.flags & PLI_STR_EBCDIC) && !text.empty())
    pliEbcdicToAscii(text.data(), text.data(), static_cast<int32_t>(text.size()));
  return text;
}

namespace {

// Notes what the condition built-ins answer inside the catch-all ON-unit.
void noteCondition(void *context) {
  PliConditionState &state = *static_cast<PliConditionState *>(context);
  // With no record behind the head of the chain, the code is noted as 0.
  const PLI_CONDITION_RECORD *handled = ORXPERNG()->next;
  state.code = handled != nullptr ? handled->code : 0;
  state.oncode = ORXPEOCD();
  state.condition_id = ORXPERNI();
  // The slots count from 1 and the array from 0, so slot 3, the ONSOURCE text, lands in
  // strings[2].
  for (uint8_t index = 1; index <= 8; ++index) {
    void *address = nullptr;
    PLI_DESCRIPTOR *descriptor = nullptr;
    ORXPEOST(&index, &address, &descriptor);
    state.strings[index - 1] = conditionSlotText(address, descriptor);
  }
  void *address = nullptr;
  PLI_DESCRIPTOR *descriptor = nullptr;
  ORXPEONL(&address, &descriptor);
  state.onloc = conditionSlotText(address, descriptor);
}

} // namespace

void callUnderConditionFrame(std::string_view name, void (*body)(void *), void *context,
                             PliConditionState &state) {
  PliGuardedFrame frame(name, &noteCondition, &state);
  if (frame.run(body, context) == 0)
    return;
  // Thrown only after run has come back with a nonzero result, from the values noteCondition
  // stored in state.
  throw PliCondition(state.code, state.oncode, state.strings[2], state.onloc);
}

} // namespace pp
