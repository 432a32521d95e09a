// The condition frame around a call into orxws20.
#include "pp_condition_frame.hpp"

#include "orxws20.h"

#include <algorithm>
#include <cstring>

namespace pp {

namespace {

constexpr uint8_t kMaskBit = static_cast<uint8_t>(0x80 >> (PLI_NEWCONDITION % 8));

} // namespace

std::string conditionSlotText(const void *address, const PLI_DESCRIPTOR *descriptor) {
  if (address == nullptr || descriptor == nullptr || descriptor->str.cls != 2)
    return {};
  const auto *bytes = static_cast<const char *>(address);
  std::string text;
  switch (descriptor->str.form) {
  case PLI_FORM_CHAR:
    text.assign(bytes, descriptor->str.length);
    break;
  case PLI_FORM_CHAR_VARYING: {
    uint8_t prefix[2];
    std::memcpy(prefix, bytes, 2);
    const size_t length = (descriptor->str.flags & PLI_STR_BIG_ENDIAN_PREFIX)
                              ? (size_t{prefix[0]} << 8) | prefix[1]
                              : (size_t{prefix[1]} << 8) | prefix[0];
    text.assign(bytes + 2, std::min<size_t>(length, 32767));
    break;
  }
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

// A PL/I block frame with one ON-unit entry of the catch-all form.
class ConditionFrame {
public:
  ConditionFrame(std::string_view name, PliConditionState &state)
      : state_(state), entry_record_(ORXPERNG()), entry_depth_(kbrCondHandRecursionCountQuery()) {
    const auto length = static_cast<uint16_t>(std::min<size_t>(name.size(), sizeof name_ - 2));
    std::memcpy(name_, &length, 2);
    std::memcpy(name_ + 2, name.data(), length);
    block_.frame_offset = static_cast<int32_t>(reinterpret_cast<uint8_t *>(&record_) -
                                               reinterpret_cast<uint8_t *>(this));
    block_.onunit_mask[PLI_NEWCONDITION / 8] = kMaskBit;
    block_.flags = PLI_BLOCK_HAS_ONUNITS;
    block_.name = name_;
    record_.onunit_mask[PLI_NEWCONDITION / 8] = kMaskBit;
    record_.plain_offset = static_cast<uint16_t>(reinterpret_cast<uint8_t *>(units_) -
                                                 reinterpret_cast<uint8_t *>(&record_));
    units_[0].code = PLI_NEWCONDITION;
    units_[0].state = PLI_ONUNIT_ESTABLISHED;
    units_[0].code_address = &ConditionFrame::catchAll;
    units_[0].frame = this;
    registration_.descriptor = &ORX_HANDLER_DESCRIPTOR;
    registration_.frame_base = this;
    registration_.block_info = &block_;
    kbrRegisterFrame(&registration_);
  }
  ~ConditionFrame() { kbrUnregisterFrame(&registration_); }
  ConditionFrame(const ConditionFrame &) = delete;
  ConditionFrame &operator=(const ConditionFrame &) = delete;

  // 0 when body returns, 1 when a condition left it through the ON-unit.
  intptr_t run(void (*body)(void *), void *context) {
    return kbrRunUnderResumePoint(&record_.resume_buffer, body, context);
  }

private:
  // The ON-unit: notes what the condition built-ins answer, then goes to the
  // frame's resume point, leaving the condition records and the signal nesting
  // as they were when the frame was entered.
  static void catchAll(const PLI_ONUNIT_ENTRY *, void *frame_address) {
    auto *frame = static_cast<ConditionFrame *>(frame_address);
    PliConditionState &state = frame->state_;
    const PLI_CONDITION_RECORD *handled = ORXPERNG()->next;
    state.code = handled != nullptr ? handled->code : 0;
    state.oncode = ORXPEOCD();
    state.condition_id = ORXPERNI();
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

    while (ORXPERNG() != frame->entry_record_ && ORXPERNG()->next != nullptr)
      pliPopAndResetRecord();
    while (kbrCondHandRecursionCountQuery() > frame->entry_depth_)
      kbrCondHandRecursionCountDecrement(KBRGRR());
    KBRLJMP(&frame->record_.resume_buffer, 1);
  }

  KBR_REGISTRATION registration_{};
  PLI_BLOCK_INFO block_{};
  PLI_FRAME_RECORD record_{};
  PLI_ONUNIT_ENTRY units_[2]{};
  uint8_t name_[2 + 64]{};
  PliConditionState &state_;
  PLI_CONDITION_RECORD *entry_record_;
  int32_t entry_depth_;
};

} // namespace

void callUnderConditionFrame(std::string_view name, void (*body)(void *), void *context,
                             PliConditionState &state) {
  ConditionFrame frame(name, state);
  if (frame.run(body, context) == 0)
    return;
  throw PliCondition(state.code, state.oncode, state.strings[2], state.onloc);
}

} // namespace pp
