// The ON-unit that the evaluator's FIXED arithmetic entries establish for
// the time of one operation.
#include "internal.h"

namespace {

// The block's name, a VARYING string.
const uint8_t kName[] = {8, 0, 'O', 'R', 'X', 'P', 'Z', 'A', 'R', 'I'};

void signal_fixedoverflow(const PLI_ONUNIT_ENTRY *, void *) { ORXPESGU(PLI_FIXEDOVERFLOW); }
void signal_size(const PLI_ONUNIT_ENTRY *, void *) { ORXPESGU(PLI_SIZE); }

} // namespace

namespace pli {

// Turns one condition into the other while the object lives. With selector 0 the unit catches SIZE
// and signals FIXEDOVERFLOW; any other selector catches FIXEDOVERFLOW and signals SIZE.
OverflowReport::OverflowReport(int32_t selector) {
  uint8_t code = selector == 0 ? PLI_SIZE : PLI_FIXEDOVERFLOW;
  units_[0].code = code;
  units_[0].state = PLI_ONUNIT_ESTABLISHED;
  units_[0].code_address = selector == 0 ? &signal_fixedoverflow : &signal_size;
  // Mask bits count from the high end of each byte: a code of 10 would set 0x20 in byte 1.
  record_.onunit_mask[code / 8] = static_cast<uint8_t>(0x80 >> (code % 8));
  record_.plain_offset = static_cast<uint16_t>(reinterpret_cast<uint8_t *>(units_) -
                                               reinterpret_cast<uint8_t *>(&record_));
  block_.onunit_mask[code / 8] = record_.onunit_mask[code / 8];
  // The offsets are relative to this object and the registration holds its address, so it must
  // stay where it was built until the destructor unregisters it.
  block_.frame_offset = static_cast<int32_t>(reinterpret_cast<uint8_t *>(&record_) -
                                             reinterpret_cast<uint8_t *>(this));
  block_.flags = PLI_BLOCK_HAS_ONUNITS | PLI_BLOCK_NO_TRACEBACK;
  block_.name = kName;
  registration_.descriptor = &ORX_HANDLER_DESCRIPTOR;
  registration_.frame_base = this;
  registration_.block_info = &block_;
  // Registration comes last, when the masks, offsets and unit that a handler reads are filled in.
  kbrRegisterFrame(&registration_);
}

OverflowReport::~OverflowReport() { kbrUnregisterFrame(&registration_); }

} // namespace pli
