// The thread's chain of condition records and the condition built-ins.
#include "control.h"
#include "pli_threads.h"

#include <cstdlib>

using namespace pli;

extern "C" {
// Keeps a chain of condition records per thread, newest first, and answers the condition built-ins
// from it. Calling an ON-unit pushes a blank record, so most lookups start below the current
// record and go down until a record's flag bits announce the wanted value. The chain ends in a
// bottom record that has its flags set and holds defaults, which gives a lookup an answer in the
// end. runtime_state_init builds the first chain; in multithreaded builds ORXPERNG makes one for a
// thread that has none.
PLI_TIA ORX_TIA = {nullptr, nullptr};
}

namespace {

PLI_CONDITION_RECORD g_bottom;
PLI_CONDITION_RECORD g_first;
// The bottom records filled by ORXPPOCA point at this one byte, so a write through the address
// from ORXPEOCA can change the default for later lookups.
char g_default_onchar = ' ';
uint16_t g_empty_varying = 0;

void set_slot(PLI_STRING_SLOT &slot, void *address, uint8_t form, uint32_t length) {
  slot.address = address;
  slot.descriptor = {};
  slot.descriptor.str.cls = 2;
  slot.descriptor.str.form = form;
  slot.descriptor.str.length = length;
}

void mark(PLI_CONDITION_RECORD *r) {
  std::memcpy(r->eyecatcher, "OCA", 3);
  r->marker = 255;
}

// The first record after the current one whose test holds; the bottom record
// always answers.
template <class Test> PLI_CONDITION_RECORD *find_record(Test test) {
  // The current record is skipped. If it is the only one, the loop finds nothing and bottom_record
  // returns that same record.
  PLI_CONDITION_RECORD *r =
      pliThreadTia()->current != nullptr ? pliThreadTia()->current->next : nullptr;
  for (; r != nullptr; r = r->next)
    if (r->next == nullptr || test(r))
      return r;
  return bottom_record();
}

} // namespace

namespace pli {

PLI_CONDITION_RECORD *bottom_record() {
  // A started thread's bottom record lives in its thread body.
  PLI_CONDITION_RECORD *r = pliThreadTia()->current;
  if (r == nullptr)
    return &g_bottom;
  while (r->next != nullptr)
    r = r->next;
  return r;
}

// The set-ups in this file leave the bottom record's exit_point null, and leave_thread_if_started
// then simply returns.
const PLI_THREAD_EXIT *thread_exit_point() {
  if (pliThreadTia()->current == nullptr)
    return nullptr;
  return reinterpret_cast<const PLI_THREAD_EXIT *>(bottom_record()->exit_point);
}

void leave_thread_if_started() {
  if (const PLI_THREAD_EXIT *exit = thread_exit_point(); exit != nullptr)
    KBRLJMP(exit->buffer, exit->value);
}

void runtime_state_init() {
  g_default_onchar = ' ';
#ifdef PLI_MULTITHREAD
  // The data word stays for compiled code; no routine reads it here. The
  // static records serve the thread that starts the library.
  ORX_TIA.current = nullptr;
  ORX_TIA.getenv_buffer = nullptr;
  PLI_TIA *tia = &pliGetThreadAnchor()->tia;
#else
  PLI_TIA *tia = &ORX_TIA;
#endif
  tia->getenv_buffer = nullptr;
  // Zeroing must come before ORXPPOCA, which fills only some fields. It also leaves g_bottom.next
  // null, the mark by which the walks recognise the end of the chain.
  std::memset(&g_bottom, 0, sizeof g_bottom);
  std::memset(&g_first, 0, sizeof g_first);
  g_first.next = &g_bottom;
  tia->current = &g_first;
  ORXPPOCA(&g_bottom, &g_first);
}

void complete_condition_record(PLI_CONDITION_RECORD *r) {
  // These two pairs of code and subcode get no ONCODE here and their flag is not set, so ORXPEOCD
  // can pass on to an older record.
  bool system_made =
      (r->code == PLI_FINISH && r->subcode == 0xC0) || (r->code == PLI_ERROR && r->subcode == 0x20);
  if (!system_made) {
    compute_oncode(r);
    r->value_flags |= PLI_VALUE_ONCODE;
    if (r->subcode == 45 || r->subcode == 51)
      r->value_flags |= PLI_VALUE_SUBCODE;
  }
  // Here the qualifier is read as a file declaration whose name is a two-byte length followed by
  // the characters. A CONDITION qualifier has another layout, which ORXPERNC reads, so it is kept
  // out.
  if ((r->slot_flags & 0x80) && r->qualifier != nullptr && r->code != PLI_CONDITION) {
    const auto *file = static_cast<const PLI_FILE_DCL *>(r->qualifier);
    if (file->name != nullptr) {
      int16_t len;
      std::memcpy(&len, file->name, 2);
      set_slot(r->slots[0], const_cast<char *>(static_cast<const char *>(file->name) + 2),
               PLI_FORM_CHAR, len < 0 ? 0 : static_cast<uint32_t>(len));
    }
  }
  if (r->code == PLI_ENDFILE) {
    set_slot(r->slots[3], &g_empty_varying, PLI_FORM_CHAR_VARYING, 0);
    // Slot n is announced by bit 0x80 >> n, so slot 3 needs 0x10; without the bit a lookup would
    // go past this record.
    r->slot_flags |= 0x10;
  }
  if (r->code == PLI_CONVERSION && r->subcode == 0) {
    set_slot(r->slots[1], &g_default_onchar, PLI_FORM_CHAR, 1);
    set_slot(r->slots[2], &g_empty_varying, PLI_FORM_CHAR_VARYING, 0);
    set_slot(r->slots[5], &g_empty_varying, PLI_FORM_CHAR_VARYING, 0);
  }
}

} // namespace pli

extern "C" {

PLI_CONDITION_RECORD *ORXPERNG() {
#ifdef PLI_MULTITHREAD
  PLI_TIA *tia = &pliGetThreadAnchor()->tia;
  if (tia->current == nullptr) {
    // A thread without records gets a bottom and a current one, kept for the
    // life of the process.
    auto *pair = static_cast<PLI_CONDITION_RECORD *>(std::calloc(2, sizeof(PLI_CONDITION_RECORD)));
    if (pair == nullptr)
      std::abort();
    // calloc leaves pair[0].next null, so pair[0] ends the new chain and pair[1] becomes the
    // current record.
    pair[1].next = &pair[0];
    ORXPPOCA(&pair[0], &pair[1]);
    tia->current = &pair[1];
  }
  return tia->current;
#else
  return pliThreadTia()->current;
#endif
}

PLI_CONDITION_RECORD *ORXPERNS(PLI_CONDITION_RECORD *record) {
#ifdef PLI_MULTITHREAD
  pliGetThreadAnchor()->tia.current = record; // a thread body's first records
#else
  pliThreadTia()->current = record;
#endif
  return record;
}

// Fills bottom so that it satisfies the slot and value tests of the lookups. It neither clears nor
// links the two records; the caller does both.
void ORXPPOCA(PLI_CONDITION_RECORD *bottom, PLI_CONDITION_RECORD *current) {
  mark(bottom);
  mark(current);
  bottom->slot_flags = 0xFF;
  bottom->value_flags = PLI_VALUE_COUNT | PLI_VALUE_ONLOC | PLI_VALUE_ONCODE | PLI_VALUE_SUBCODE;
  for (int n = 0; n < 8; ++n)
    set_slot(bottom->slots[n], &g_empty_varying, PLI_FORM_CHAR_VARYING, 0);
  // Must follow the loop, which has just made slot 1 an empty varying string like the others.
  set_slot(bottom->slots[1], &g_default_onchar, PLI_FORM_CHAR, 1);
  bottom->oncode = 0;
  bottom->count = 0;
  bottom->subcode_value = 0;
}

// The chain holds the record's address, so the caller must keep the storage alive until the record
// is popped.
void pliPushConditionRecord(PLI_CONDITION_RECORD *record) {
  std::memset(record, 0, sizeof *record);
  mark(record);
  record->next = pliThreadTia()->current;
  pliThreadTia()->current = record;
}

void pliPopConditionRecord() {
  // The bottom record is never popped, because the lookups need it as their end.
  if (pliThreadTia()->current != nullptr && pliThreadTia()->current->next != nullptr)
    pliThreadTia()->current = pliThreadTia()->current->next;
}

PLI_CONDITION_RECORD *pliPopAndResetRecord() {
  pliPopConditionRecord();
  PLI_CONDITION_RECORD *r = pliThreadTia()->current;
  // A resignalled record keeps its values. Otherwise the flags are cleared, so the slots keep
  // their contents but are no longer announced; code and subcode also stay.
  if (!(r->state_flags & PLI_STATE_RESIGNALLED)) {
    r->qualifier = nullptr;
    r->oncode = 0;
    r->slot_flags = r->value_flags = r->assign_flags = r->raise_flags = r->state_flags = 0;
    r->count = 0;
  }
  return r;
}

void pliCallOnUnit(const PLI_ONUNIT_ENTRY *unit) {
  // The record lives in this stack frame. Pushing it makes the record that was current the first
  // one find_record examines.
  PLI_CONDITION_RECORD fresh;
  pliPushConditionRecord(&fresh);
  unit->code_address(unit, unit->frame);
  pliPopConditionRecord();
}

int16_t ORXPEOCD() {
  return find_record(
             [](PLI_CONDITION_RECORD *r) { return (r->value_flags & PLI_VALUE_ONCODE) != 0; })
      ->oncode;
}

char *ORXPEOCA() {
  PLI_CONDITION_RECORD *r =
      find_record([](PLI_CONDITION_RECORD *x) { return (x->slot_flags & 0x40) != 0; });
  return static_cast<char *>(r->slots[1].address);
}

char *ORXPEOCE() {
  PLI_CONDITION_RECORD *r =
      find_record([](PLI_CONDITION_RECORD *x) { return (x->slot_flags & 0x40) != 0; });
  // Only the shared default is changed, and it stays changed: a later ORXPEOCA that reaches the
  // default also sees 0x40.
  if (r == bottom_record())
    g_default_onchar = '\x40';
  return static_cast<char *>(r->slots[1].address);
}

void ORXPEOST(const uint8_t *index, void **address, PLI_DESCRIPTOR **descriptor) {
  int n = *index;
  if (n < 1 || n > 8) {
    *address = nullptr;
    *descriptor = nullptr;
    return;
  }
  // Index 3 gives bit 0x20 and slots[2].
  uint8_t bit = static_cast<uint8_t>(0x80 >> (n - 1));
  PLI_CONDITION_RECORD *r =
      find_record([bit](PLI_CONDITION_RECORD *x) { return (x->slot_flags & bit) != 0; });
  *address = r->slots[n - 1].address;
  *descriptor = &r->slots[n - 1].descriptor;
}

void ORXPEONL(void **address, PLI_DESCRIPTOR **descriptor) {
  // Slot 7 is looked up here by the ONLOC value flag, whereas ORXPEOST with index 8 tests slot bit
  // 0x01.
  PLI_CONDITION_RECORD *r =
      find_record([](PLI_CONDITION_RECORD *x) { return (x->value_flags & PLI_VALUE_ONLOC) != 0; });
  *address = r->slots[7].address;
  *descriptor = &r->slots[7].descriptor;
}

int32_t ORXPEOCT() {
  return static_cast<int32_t>(find_record([](PLI_CONDITION_RECORD *r) {
                                return (r->value_flags & PLI_VALUE_COUNT) != 0;
                              })->count);
}

int32_t ORXPEOSC() {
  return find_record(
             [](PLI_CONDITION_RECORD *r) { return (r->value_flags & PLI_VALUE_SUBCODE) != 0; })
      ->subcode_value;
}

int32_t ORXPERNI() {
  PLI_CONDITION_RECORD *r =
      pliThreadTia()->current != nullptr ? pliThreadTia()->current->next : nullptr;
  if (r == nullptr)
    return 0;
  return condition_alpha_id(r->code);
}

void ORXPERNC(const char **address, int16_t *length) {
  // Unlike find_record, this walk begins at the current record itself.
  for (PLI_CONDITION_RECORD *r = pliThreadTia()->current; r != nullptr; r = r->next) {
    if (r->code != PLI_CONDITION || r->qualifier == nullptr)
      continue;
    // The qualifier points at a pointer to the name. A null name ends the search with an empty
    // result and older records are not tried.
    const void *name = *static_cast<void *const *>(r->qualifier);
    if (name == nullptr)
      break;
    std::memcpy(length, name, 2);
    *address = static_cast<const char *>(name) + 2;
    return;
  }
  *address = nullptr;
  *length = 0;
}

namespace {
void set_assigned(uint8_t slot_bit, uint8_t flag) {
  // Marks the record that a lookup of the same slot would answer from; with no such record the
  // mark lands in the bottom record.
  PLI_CONDITION_RECORD *r =
      find_record([slot_bit](PLI_CONDITION_RECORD *x) { return (x->slot_flags & slot_bit) != 0; });
  r->assign_flags |= flag;
}
} // namespace

void ORXPEOUS() { set_assigned(0x20, PLI_ASSIGNED_ONSOURCE); }
void ORXPEOUC() { set_assigned(0x40, PLI_ASSIGNED_ONCHAR); }
void ORXPEOUG() { set_assigned(0x04, PLI_ASSIGNED_ONGSOURCE); }

} // extern "C"
