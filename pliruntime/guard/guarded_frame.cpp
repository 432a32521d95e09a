// The catch-all frame around a call into orxws20.
#include "pli_guarded_frame.h"

#include "orxws20.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kMaskBit = static_cast<uint8_t>(0x80 >> (PLI_NEWCONDITION % 8));

} // namespace

// The current condition record and the signal depth are noted before the frame is registered, as
// the state catchAll restores. Offsets and stored addresses refer to this object, so it must not
// move while registered.
PliGuardedFrame::PliGuardedFrame(std::string_view name, Notice notice, void *notice_context)
    : notice_(notice), notice_context_(notice_context), entry_record_(ORXPERNG()),
      entry_depth_(kbrCondHandRecursionCountQuery()) {
  // A longer name is cut to what is left of the buffer after the two-byte length.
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
  units_[0].code_address = &PliGuardedFrame::catchAll;
  units_[0].frame = this;
  registration_.descriptor = &ORX_HANDLER_DESCRIPTOR;
  registration_.frame_base = this;
  registration_.block_info = &block_;
  kbrRegisterFrame(&registration_);
}

PliGuardedFrame::~PliGuardedFrame() { kbrUnregisterFrame(&registration_); }

// Gives one condition a unit that does nothing and returns, so that code is not left to the
// catch-all. The registered block points at these same members, so this works after construction.
void PliGuardedFrame::passOver(uint8_t code) {
  units_[1].code = code;
  units_[1].state = PLI_ONUNIT_ESTABLISHED;
  units_[1].code_address = &PliGuardedFrame::nullUnit;
  units_[1].frame = this;
  const auto bit = static_cast<uint8_t>(0x80 >> (code % 8));
  // Or-ing keeps the bit the constructor set, which may lie in the same byte.
  record_.onunit_mask[code / 8] |= bit;
  block_.onunit_mask[code / 8] |= bit;
}

void PliGuardedFrame::nullUnit(const PLI_ONUNIT_ENTRY *, void *) {}

// Answers 0 when the call under the resume point gives 0, and 1 for anything else, such as the 1
// that catchAll passes with its jump. That jump uses the buffer handed over here, so the catch-all
// depends on run being active.
intptr_t PliGuardedFrame::run(void (*body)(void *), void *context) {
  return kbrRunUnderResumePoint(&record_.resume_buffer, body, context) == 0 ? 0 : 1;
}

// The ON-unit: lets the owner look at the condition, then goes to the frame's
// resume point, leaving the condition records and the signal nesting as they
// were when the frame was entered.
void PliGuardedFrame::catchAll(const PLI_ONUNIT_ENTRY *, void *frame_address) {
  auto *frame = static_cast<PliGuardedFrame *>(frame_address);
  // The notice runs before any record is popped, while the condition's data is still current.
  if (frame->notice_ != nullptr)
    frame->notice_(frame->notice_context_);
  // Stops at the entry record, or at the bottom record, which has no next and is not popped.
  while (ORXPERNG() != frame->entry_record_ && ORXPERNG()->next != nullptr)
    pliPopAndResetRecord();
  while (kbrCondHandRecursionCountQuery() > frame->entry_depth_)
    kbrCondHandRecursionCountDecrement(KBRGRR());
  // Control leaves here for the resume point, so all restoring has to be done before this call.
  KBRLJMP(&frame->record_.resume_buffer, 1);
}
