// Raising conditions: fill the current record and signal it to the base library.
#include "control.h"

using namespace pli;

extern "C" {
// Bit 0x80 of byte 4 is shared state: the program-manager output code switches it around a host
// call, and ORXPESE clears it before raising.
uint8_t JOK2EXSB[8] = {};
}

namespace {

// Reuses the thread's current record, so a new raise overwrites the fields of the last one. The
// slots themselves are not cleared; slot_flags tells which apply. In conversion, ORXPERRG and
// ORXPERRN, bit 0x80 >> n goes with slot n: 0x60 covers slots 1 and 2, 0x04 covers slot 5. Extra
// flags must be set after this call because it zeroes them.
PLI_CONDITION_RECORD *fill(int code, int group, int subcode, void *qualifier, uint8_t slot_flags) {
  PLI_CONDITION_RECORD *r = pliThreadTia()->current;
  std::memcpy(r->eyecatcher, "OCA", 3);
  r->marker = 255;
  r->code = static_cast<uint8_t>(code);
  r->group = static_cast<uint8_t>(group);
  r->subcode = static_cast<uint8_t>(subcode);
  r->qualifier = qualifier;
  r->slot_flags = slot_flags;
  r->value_flags = 0;
  r->assign_flags = 0;
  r->raise_flags = 0;
  r->state_flags = 0;
  return r;
}

// Stores only the address, so the text must stay in place until the condition has been signalled.
void set_string(PLI_STRING_SLOT &slot, const void *address, uint8_t form, uint8_t flags,
                uint32_t length) {
  slot.address = const_cast<void *>(address);
  slot.descriptor = {};
  slot.descriptor.str.cls = 2;
  slot.descriptor.str.form = form;
  slot.descriptor.str.flags = flags;
  slot.descriptor.str.length = length;
}

// Slot 2 takes the whole source and slot 1 the single offending character. A negative length is
// recorded as 0.
int32_t conversion(int32_t detail, const void *source, int32_t length, const void *bad,
                   uint8_t flags) {
  PLI_CONDITION_RECORD *r = fill(PLI_CONVERSION, 5, detail, nullptr, 0x60);
  set_string(r->slots[2], source, PLI_FORM_CHAR, flags,
             length < 0 ? 0 : static_cast<uint32_t>(length));
  set_string(r->slots[1], bad, PLI_FORM_CHAR, flags, 1);
  r->raise_flags = PLI_RAISE_SOURCE_KEPT;
  return signal_condition(r);
}

} // namespace

namespace pli {

// Builds a 12-byte condition token: bytes 2-3 hold the message number, derived from group and
// subcode but not from code, byte 4 the flags and bytes 5-7 the facility "ORX". The answer comes
// back through state_flags of the same record, which are looked at only after KBRSGL returns.
int32_t signal_condition(PLI_CONDITION_RECORD *record) {
  uint8_t token[12] = {};
  uint16_t number = condition_message_number(record->group, record->subcode);
  std::memcpy(token + 2, &number, 2);
  token[4] = 0x41;
  std::memcpy(token + 5, "ORX", 3);
  KBRSGL(token, 0, 0, 0);
  if (record->state_flags & PLI_STATE_ENDPAGE_FOUND) {
    // The flag is cleared as it is reported, so it cannot answer for a later signal on this
    // record.
    record->state_flags &= static_cast<uint8_t>(~PLI_STATE_ENDPAGE_FOUND);
    return 1;
  }
  if (record->state_flags & PLI_STATE_NULL_AREA) {
    record->state_flags &= static_cast<uint8_t>(~PLI_STATE_NULL_AREA);
    return 2;
  }
  return 0;
}

int32_t raise_condition(int code, int group, int subcode, void *qualifier, uint8_t slot_flags) {
  return signal_condition(fill(code, group, subcode, qualifier, slot_flags));
}

int32_t raise_with_slot_text(int code, int group, int subcode, const char *text, uint32_t length) {
  PLI_CONDITION_RECORD *r = fill(code, group, subcode, nullptr, 0x80);
  set_string(r->slots[0], text, PLI_FORM_CHAR, 0, length);
  return signal_condition(r);
}

} // namespace pli

extern "C" {

int32_t ORXPERRC(int32_t code, int32_t group, int32_t subcode) {
  return raise_condition(code & 0xFF, group & 0xFF, subcode & 0xFF, nullptr, 0);
}

int32_t ORXPERRF(int32_t code, int32_t group, int32_t subcode, const PLI_FILE_DCL *file) {
  return raise_condition(code, group, subcode, const_cast<PLI_FILE_DCL *>(file), 0x80);
}

// Turns the result round: 1 when signal_condition returned 0, and 0 when a flag such as
// ENDPAGE_FOUND was reported. The stream output code starts its new page on 1.
int32_t ORXPERRE(int32_t code, int32_t group, int32_t subcode, const PLI_FILE_DCL *file) {
  return ORXPERRF(code, group, subcode, file) == 0 ? 1 : 0;
}

int32_t ORXPERRK(int32_t code, int32_t group, int32_t subcode, const PLI_FILE_DCL *file,
                 const void *key, int32_t key_length, int32_t count, int32_t extra_slot_flags) {
  // A nonzero extra_slot_flags replaces the default 0x80 and is not added to it, so a caller that
  // still wants 0x80 must include it.
  uint8_t flags = extra_slot_flags != 0 ? static_cast<uint8_t>(extra_slot_flags) : 0x80;
  PLI_CONDITION_RECORD *r = fill(code, group, subcode, const_cast<PLI_FILE_DCL *>(file), flags);
  set_string(r->slots[3], key, PLI_FORM_CHAR, 0,
             key_length < 0 ? 0 : static_cast<uint32_t>(key_length));
  r->count = static_cast<uint32_t>(count);
  r->value_flags = PLI_VALUE_COUNT;
  return signal_condition(r);
}

int32_t ORXPERRN(const PLI_FILE_DCL *file, const void *data, int32_t length) {
  PLI_CONDITION_RECORD *r = fill(PLI_NAME, 21, 32, const_cast<PLI_FILE_DCL *>(file), 0x88);
  set_string(r->slots[4], data, PLI_FORM_CHAR, 0, length < 0 ? 0 : static_cast<uint32_t>(length));
  return signal_condition(r);
}

int32_t ORXPERRA(int32_t detail, const void *source, int32_t length, const void *bad) {
  return conversion(detail, source, length, bad, 0);
}

// Differs from ORXPERRA only in the PLI_STR_EBCDIC flag, which marks both the source and the bad
// character.
int32_t ORXPERRH(int32_t detail, const void *source, int32_t length, const void *bad) {
  return conversion(detail, source, length, bad, PLI_STR_EBCDIC);
}

// The graphic form uses slot 5 alone and has no slot for an offending character.
int32_t ORXPERRG(int32_t detail, const void *source, int32_t length) {
  PLI_CONDITION_RECORD *r = fill(PLI_CONVERSION, 5, detail, nullptr, 0x04);
  set_string(r->slots[5], source, PLI_FORM_GRAPHIC, 0,
             length < 0 ? 0 : static_cast<uint32_t>(length));
  r->raise_flags = PLI_RAISE_SOURCE_KEPT;
  return signal_condition(r);
}

int32_t ORXPERZD() { return ORXPERRC(PLI_ZERODIVIDE, 2, 32); }
int32_t ORXPERFO() { return ORXPERRC(PLI_FIXEDOVERFLOW, 3, 32); }
int32_t ORXPERSI() { return ORXPERRC(PLI_SIZE, 4, 32); }
int32_t ORXPERSZ() { return ORXPERRC(PLI_STRINGSIZE, 8, 32); }
int32_t ORXPERMZ() { return ORXPERRC(PLI_STRINGSIZE, 8, 33); }
int32_t ORXPERSR() { return ORXPERRC(PLI_STRINGRANGE, 9, 32); }
int32_t ORXPERSU() { return ORXPERRC(PLI_SUBSCRIPTRANGE, 10, 32); }
int32_t ORXPEFSH() { return ORXPERRC(PLI_FINISH, 13, 96); }
// Both arguments are ignored; the condition is the same as the one ORXPERNO raises.
int32_t ORXPERNP(const char *, int32_t) { return ORXPERRC(PLI_ERROR, 235, 64); }
int32_t ORXPERNO() { return ORXPERRC(PLI_ERROR, 235, 64); }
int32_t ORXPERNL() { return ORXPERRC(PLI_ERROR, 253, 131); }
int32_t ORXPERNE() { return ORXPERRC(PLI_ERROR, 253, 133); }
int32_t ORXPERNF() { return ORXPERRC(PLI_ERROR, 253, 132); }

int32_t ORXPESE() {
  JOK2EXSB[4] &= 0x7F;
  return ORXPERRC(PLI_ERROR, 225, 0);
}

void ORXPEFWT() {}

// The group is always code + 1 with subcode 0, so code 9 is signalled as group 10. The three
// functions below follow the same rule and differ in qualifier and slot flags.
int32_t ORXPESGU(int32_t code) { return raise_condition(code, code + 1, 0, nullptr, 0); }

int32_t ORXPESGN(int32_t code, void *qualifier) {
  return raise_condition(code, code + 1, 0, qualifier, 0);
}

int32_t ORXPESGF(int32_t code, const PLI_FILE_DCL *file) {
  return raise_condition(code, code + 1, 0, const_cast<PLI_FILE_DCL *>(file), 0x98);
}

int32_t ORXPESGC(int32_t code) { return raise_condition(code, code + 1, 0, nullptr, 0x64); }

} // extern "C"
