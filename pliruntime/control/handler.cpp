// The PL/I condition handler called by the base library for each PL/I frame,
// GO TO out of a block and RESIGNAL.
#include "control.h"
#include "pli_files.h"

using namespace pli;

extern "C" {
// The entries are positional. ORXBEBOP is the one defined here, and it leads to the event
// functions below.
const PLI_HANDLER_DESCRIPTOR ORX_HANDLER_DESCRIPTOR = {{{'K', 'B', 'R', '4'},
                                                        reinterpret_cast<const void *>(&kbrACEH),
                                                        reinterpret_cast<const void *>(&kbrCFEH),
                                                        &ORXBEBOP,
                                                        reinterpret_cast<const void *>(&kbrTEH)}};
}

namespace {

// The test is "greater than": a recursion count of 35 is still handled, while 36 writes message
// 954 and ends the program.
constexpr int kMaxNestedCalls = 35;

PLI_CONDITION_RECORD *current() { return pliThreadTia()->current; }

// The token holds the message number in bytes 2 and 3 and the facility name in bytes 5 to 7. The
// copy avoids an alignment assumption, and a null info is ignored.
void set_token_number(KBR_CONDITION_INFO *info, uint16_t number) {
  if (info != nullptr)
    std::memcpy(info->token + 2, &number, 2);
}

// Turns the condition into another one in place, in both the record and the token. Callers then
// return KBR_PROMOTE. The oncode is not recomputed here, so a caller that needs it at once must
// call compute_oncode itself.
void promote(PLI_CONDITION_RECORD *r, KBR_CONDITION_INFO *info, int code, int group, int subcode) {
  r->code = static_cast<uint8_t>(code);
  r->group = static_cast<uint8_t>(group);
  r->subcode = static_cast<uint8_t>(subcode);
  set_token_number(info, condition_message_number(group, subcode));
  // The token now names a condition of the run time: handled again, it must
  // not be mapped as the other facility's condition it first was.
  if (info != nullptr)
    std::memcpy(info->token + 5, "ORX", 3);
}

void write_message(PLI_CONDITION_RECORD *r, KBR_CONDITION_INFO *info, uint8_t options) {
  if (info != nullptr && (info->flags & 0x80))
    options |= kMsgInfoFlag;
  write_condition_message(r, options, info != nullptr ? info->location[0] : 0,
                          info != nullptr ? reinterpret_cast<void *>(info->location[1]) : nullptr,
                          nullptr, nullptr);
  // Remembered so that write_error_message does not report the same failure twice after a
  // promotion to ERROR.
  r->state_flags |= PLI_STATE_MESSAGE_WRITTEN;
}

// A ZERODIVIDE whose ON-unit returned has already been reported before it became ERROR with
// subcode 32, so nothing is written while the flag is still set. Subcode 0 is reported regardless
// of the flag.
void write_error_message(PLI_CONDITION_RECORD *r, KBR_CONDITION_INFO *info) {
  if (r->subcode == 0 || !(r->state_flags & PLI_STATE_MESSAGE_WRITTEN))
    write_message(r, info, kMsgMessage);
}

// Adds to the return code the program has set so far: with 8 in place, an ending after ERROR
// passes 2008 to set_return_code.
[[noreturn]] void end_program(int32_t add) {
  set_return_code(ORXPBRCG() + add);
  ORXTERM();
}

// Decides what follows when an ON-unit returns normally, or is null, for a condition that does not
// simply allow that. The answer is to resume, to promote the condition, or not to return at all.
int32_t normal_return_rule(PLI_CONDITION_RECORD *r, KBR_CONDITION_INFO *info) {
  switch (r->code) {
  case PLI_ZERODIVIDE:
  case PLI_SIZE:
  case PLI_OVERFLOW:
  case PLI_SUBSCRIPTRANGE:
  case PLI_INVALIDOP:
    // The message comes before promote() because it must describe the original condition and not
    // the ERROR that replaces it.
    write_message(r, info, kMsgMessage);
    promote(r, info, PLI_ERROR, 12, 32);
    return KBR_PROMOTE;
  case PLI_CONVERSION:
    // An ON-unit that assigned one of these values has supplied new data, so the program may go
    // on. Without such an assignment the CONVERSION becomes ERROR.
    if (r->subcode == 0 || (r->assign_flags & (PLI_ASSIGNED_ONSOURCE | PLI_ASSIGNED_ONCHAR |
                                               PLI_ASSIGNED_ONGSOURCE)) != 0)
      return KBR_RESUME;
    promote(r, info, PLI_ERROR, 245, 31);
    // Here the message follows the promotion, so the oncode has to be brought up to date first.
    compute_oncode(r);
    write_message(r, info, kMsgMessage);
    return KBR_PROMOTE;
  case PLI_ERROR:
    write_error_message(r, info);
    // An ERROR nobody ended ends only the thread that raised it.
    leave_thread_if_started();
    promote(r, info, PLI_FINISH, 13, 192);
    return KBR_PROMOTE;
  case PLI_FINISH:
    // Subcodes 0 and 96 let the program continue after FINISH. 128 and 160 end it with 1000 added,
    // the remaining ones with 2000.
    if (r->subcode == 0 || r->subcode == 96)
      return KBR_RESUME;
    end_program(r->subcode == 128 || r->subcode == 160 ? 1000 : 2000);
  default:
    return KBR_RESUME;
  }
}

// The implicit action, used for ON-units marked SYSTEM and when no frame handled the condition.
// Callers write the condition's own message beforehand, since a promotion here changes the record.
// FINISH resumes unless its subcode is 128, 160 or 192.
int32_t system_action(PLI_CONDITION_RECORD *r, KBR_CONDITION_INFO *info) {
  switch (r->code) {
  case PLI_ERROR:
    write_error_message(r, info);
    // An ERROR nobody ended ends only the thread that raised it.
    leave_thread_if_started();
    promote(r, info, PLI_FINISH, 13, 192);
    return KBR_PROMOTE;
  case PLI_FINISH:
    if (r->subcode == 192)
      end_program(2000);
    if (r->subcode == 160 || r->subcode == 128)
      end_program(1000);
    return KBR_RESUME;
  case PLI_ATTENTION:
    ORXTERM();
  default:
    break;
  }
  if (condition_attributes(r->code) & kAttrToError) {
    promote(r, info, PLI_ERROR, 12, 32);
    return KBR_PROMOTE;
  }
  if (r->code == PLI_UNDERFLOW && r->subcode != 0)
    kbrFixupUFLonIntel(info);
  return KBR_RESUME;
}

// Prepares the record for its next condition. Clearing the message-written flag lets a later
// condition be reported; the flags in the mask outlive the resume.
void reset_after_resume(PLI_CONDITION_RECORD *r) {
  r->slot_flags = r->value_flags = r->assign_flags = r->raise_flags = 0;
  r->state_flags &= PLI_STATE_ENDPAGE_FOUND | PLI_STATE_NULL_AREA | 0x01;
}

// Fills the record for a condition raised by another facility, choosing code, group and subcode
// from the token's number: 3212 becomes OVERFLOW, group 6, subcode 32. An unlisted number becomes
// ERROR, group 199, subcode 3. Qualifier and flags are cleared so that nothing from an earlier
// condition is mistaken for part of this one.
void map_foreign(KBR_CONDITION_INFO *info, PLI_CONDITION_RECORD *r) {
  uint16_t number;
  std::memcpy(&number, info->token + 2, 2);
  int code = PLI_ERROR, group = 199, subcode = 3;
  switch (number) {
  case 3208:
    code = PLI_FIXEDOVERFLOW, group = 3, subcode = 32;
    break;
  case 3212:
    code = PLI_OVERFLOW, group = 6, subcode = 32;
    break;
  case 3213:
    code = PLI_UNDERFLOW, group = 7, subcode = 32;
    break;
  case 3209:
  case 3215:
    code = PLI_ZERODIVIDE, group = 2, subcode = 32;
    break;
  case 3211:
  case 3214:
  case 3216:
  case 3217:
  case 3218:
  case 3219:
    code = PLI_INVALIDOP, group = 24, subcode = 32;
    break;
  case 199:
    code = PLI_FINISH, group = 13, subcode = 192;
    break;
  case 3201:
    code = PLI_ERROR, group = 255, subcode = 1;
    break;
  case 3202:
    code = PLI_ERROR, group = 255, subcode = 4;
    break;
  case 3397:
  case 3398:
  case 3399:
    code = PLI_ATTENTION, group = 26, subcode = 32;
    break;
  case 250:
    code = PLI_ERROR, group = 253, subcode = 131;
    break;
  case 251:
    code = PLI_ERROR, group = 253, subcode = 130;
    break;
  default:
    break;
  }
  std::memcpy(r->eyecatcher, "OCA", 3);
  r->marker = 255;
  r->code = static_cast<uint8_t>(code);
  r->group = static_cast<uint8_t>(group);
  r->subcode = static_cast<uint8_t>(subcode);
  r->qualifier = nullptr;
  r->slot_flags = r->value_flags = r->assign_flags = r->raise_flags = 0;
  r->state_flags = 0;
}

// Either pointer can be null, so users must test both before reading the frame record.
struct Frame {
  const PLI_BLOCK_INFO *block = nullptr;
  PLI_FRAME_RECORD *record = nullptr;
};

Frame frame_of(const KBR_REGISTRATION *registration) {
  Frame f;
  if (registration == nullptr)
    return f;
  f.block = static_cast<const PLI_BLOCK_INFO *>(kbrGetSIBPtrFromRegRec(registration));
  auto *base = static_cast<uint8_t *>(kbrGetStackFrameFromRegRec(registration));
  // The frame record sits at an offset within the stack frame that only the block information
  // knows, so without a block there is no record.
  if (f.block != nullptr && base != nullptr)
    f.record = reinterpret_cast<PLI_FRAME_RECORD *>(base + f.block->frame_offset);
  return f;
}

bool underflow_enabled(KBR_CONDITION_INFO *info) {
  KBR_REGISTRATION *failing = kbrGetRegRecForStackFrame(info->frame_base);
  if (failing == nullptr || info->frame_base == nullptr)
    return true;
  // Looks at the block that failed, not the one whose handler is being asked. If nothing is known
  // about its enablement, UNDERFLOW counts as enabled.
  Frame f = frame_of(failing);
  if (f.block == nullptr || !(f.block->flags & PLI_BLOCK_HAS_ENABLEMENT))
    return true;
  // Enablement is either fixed for the block, in its mask, or kept per activation in bit 0x80 of
  // the frame record.
  if (!(f.block->flags & PLI_BLOCK_UNDERFLOW_BY_FRAME))
    return mask_has(f.block->enable_mask, PLI_UNDERFLOW);
  return f.record != nullptr && (f.record->flags & 0x80) != 0;
}

// ONLOC: the name of the block in which the condition occurred.
void set_onloc(PLI_CONDITION_RECORD *r, KBR_CONDITION_INFO *info) {
  // Static because the slot keeps its address after this function returns.
  static char empty = '\0';
  PLI_STRING_SLOT &slot = r->slots[7];
  // The empty string is set up first so that the early returns below leave a valid ONLOC, for
  // example when the failing frame is not PL/I.
  slot.address = &empty;
  slot.descriptor = {};
  slot.descriptor.str.cls = 2;
  slot.descriptor.str.form = PLI_FORM_CHAR;
  KBR_REGISTRATION *failing =
      info->frame_base != nullptr ? kbrGetRegRecForStackFrame(info->frame_base) : nullptr;
  if (failing == nullptr || !kbrIsPLIRegRec(failing))
    return;
  const auto *block = static_cast<const PLI_BLOCK_INFO *>(kbrGetSIBPtrFromRegRec(failing));
  if (block == nullptr || block->name == nullptr)
    return;
  int16_t length;
  std::memcpy(&length, block->name, 2);
  slot.address = const_cast<char *>(static_cast<const char *>(block->name) + 2);
  slot.descriptor.str.length = length < 0 ? 0 : static_cast<uint32_t>(length);
}

// Answers whether the condition is to be handled at all, and completes the record that the later
// events read. A foreign token must be mapped first, because the tests after it use r->code.
int32_t enablement(KBR_CONDITION_INFO *info) {
  PLI_CONDITION_RECORD *r = current();
  r->location[0] = info->location[0];
  r->location[1] = info->location[1];
  if (std::memcmp(info->token + 5, "ORX", 3) != 0) {
    bool kbr = std::memcmp(info->token + 5, "KBR", 3) == 0;
    map_foreign(info, r);
    if (kbr)
      set_token_number(info, condition_message_number(r->group, r->subcode));
  }
  // A disabled UNDERFLOW resumes without any ON-unit being looked for. With a nonzero subcode the
  // result is fixed up before execution goes on.
  if (r->code == PLI_UNDERFLOW && !underflow_enabled(info)) {
    if (r->subcode != 0)
      kbrFixupUFLonIntel(info);
    return KBR_RESUME;
  }
  set_onloc(r, info);
  r->value_flags |= PLI_VALUE_ONLOC;
  complete_condition_record(r);
  return KBR_ENABLED;
}

// Each argument points to two words: a pointer to a length-prefixed name, and a second word that
// must match as well. Two null names are equal, a null and a non-null one are not.
bool names_equal(const void *a, const void *b) {
  const void *na = *static_cast<const void *const *>(a);
  const void *nb = *static_cast<const void *const *>(b);
  if (static_cast<const void *const *>(a)[1] != static_cast<const void *const *>(b)[1])
    return false;
  if (na == nullptr || nb == nullptr)
    return na == nb;
  int16_t la, lb;
  std::memcpy(&la, na, 2);
  std::memcpy(&lb, nb, 2);
  return la == lb && std::memcmp(static_cast<const char *>(na) + 2,
                                 static_cast<const char *>(nb) + 2, la < 0 ? 0 : la) == 0;
}

bool qualifier_matches(int code, const void *entry_qualifier, const void *raised) {
  if (entry_qualifier == nullptr || raised == nullptr)
    return false;
  if (code == PLI_CONDITION)
    return names_equal(entry_qualifier, raised);
  // The range test depends on the file conditions having consecutive codes from PLI_KEY to
  // PLI_ENDPAGE; PENDING lies outside it and is named separately.
  bool file_code = (code >= PLI_KEY && code <= PLI_ENDPAGE) || code == PLI_PENDING;
  if (!file_code)
    return false;
  return ORXPBFCM(static_cast<const PLI_FILE_DCL *>(entry_qualifier),
                  static_cast<const PLI_FILE_DCL *>(raised)) == 0;
}

// Searches the qualified list, then the plain table, then the catch-all entry. The caller must
// have checked that f.record is not null. Null means that this frame has no ON-unit for the
// condition.
const PLI_ONUNIT_ENTRY *find_entry(const Frame &f, const PLI_CONDITION_RECORD *r) {
  int code = r->code;
  if (condition_attributes(code) & kAttrQualified) {
    // The first match wins, so the order of the list decides between two entries for the same
    // file.
    for (const PLI_QUALIFIED_ONUNIT *q = f.record->qualified; q != nullptr; q = q->next)
      if (q->entry.code == code && qualifier_matches(code, q->qualifier, r->qualifier))
        return &q->entry;
  }
  const auto *plain = reinterpret_cast<const PLI_ONUNIT_ENTRY *>(
      reinterpret_cast<const uint8_t *>(f.record) + f.record->plain_offset);
  // A table entry counts only while its bit is set in the mask. The table itself ends at code 0.
  if (!(condition_attributes(code) & kAttrQualified) && mask_has(f.record->onunit_mask, code)) {
    for (const PLI_ONUNIT_ENTRY *e = plain; e->code != 0; ++e)
      if (e->code == code)
        return e;
  }
  // The catch-all is taken from the first table slot. It also serves a qualified condition for
  // which no file or name matched.
  if (mask_has(f.record->onunit_mask, PLI_NEWCONDITION) && plain->code != 0)
    return plain;
  return nullptr;
}

// Under a program manager FINISH tells the host why the program ends: STOP
// 24, EXIT 28, after ERROR 32; 4, 8 and 12 when another condition was being
// handled (for ERROR: an ERROR ON-unit ran).
void record_finish_reason(const PLI_CONDITION_RECORD *r) {
  PLI_PM_BLOCK *block = pliProgramManagerBlock();
  if (block == nullptr)
    return;
  bool other = false;
  // Starts behind r, because r itself is already marked as being handled and would make the answer
  // true every time.
  for (const PLI_CONDITION_RECORD *o = r->next; o != nullptr; o = o->next)
    other = other || (o->code != 0 && (o->state_flags & PLI_STATE_HANDLING));
  int32_t reason = 0;
  if (r->subcode == 128)
    reason = other ? 4 : 24;
  else if (r->subcode == 160)
    reason = other ? 8 : 28;
  else if (r->subcode == 192)
    reason = (ORXPPTCA[0] & 0x08) ? 12 : 32;
  block->finish_reason = reason;
  block->finish_oncode = r->oncode;
}

int32_t run_onunit(const PLI_ONUNIT_ENTRY *entry, PLI_CONDITION_RECORD *r,
                   KBR_CONDITION_INFO *info) {
  if (ORXPPTCA[0] & 0x01) {
    if (r->code == PLI_ERROR)
      ORXPPTCA[0] |= 0x08;
    if (r->code == PLI_FINISH)
      record_finish_reason(r);
  }
  // The resume buffer lives in this call, so the record may point to it only while the ON-unit
  // runs. ORXPERSL jumps through it, and it is cleared right afterwards.
  intptr_t buffer = 0;
  r->resume_buffer = &buffer;
  intptr_t jumped = kbrResumePoint(&buffer, [entry] { pliCallOnUnit(entry); });
  r->resume_buffer = nullptr;
  // The unit ended by RESIGNAL and not by returning. The flag is removed and the search passes to
  // the next handler.
  if (jumped != 0 && (r->state_flags & PLI_STATE_RESIGNALLED)) {
    r->state_flags &= static_cast<uint8_t>(~PLI_STATE_RESIGNALLED);
    return KBR_PERCOLATE;
  }
  if (condition_attributes(r->code) & kAttrNoNormalReturn)
    return normal_return_rule(r, info);
  return KBR_RESUME;
}

// Called for a single frame. KBR_PERCOLATE means this frame does not deal with the condition; the
// other answers settle it here.
int32_t condition_event(KBR_CONDITION_INFO *info, KBR_REGISTRATION *registration) {
  PLI_CONDITION_RECORD *r = current();
  if (kbrCondHandRecursionCountQuery() > kMaxNestedCalls) {
    write_numbered_message(954);
    return KBR_END_PROGRAM;
  }
  if (info->flags & 0x80)
    r->raise_flags |= PLI_RAISE_INFO_FLAG;
  else
    r->raise_flags &= static_cast<uint8_t>(~PLI_RAISE_INFO_FLAG);
  Frame f = frame_of(registration);
  if (f.block == nullptr || f.record == nullptr || !(f.block->flags & PLI_BLOCK_HAS_ONUNITS))
    return KBR_PERCOLATE;
  const PLI_ONUNIT_ENTRY *entry = find_entry(f, r);
  if (entry == nullptr)
    return KBR_PERCOLATE;
  // Must be set before the ON-unit runs: ORXPERSL finds the record to resignal by this flag, and
  // record_finish_reason uses it to detect a condition still in progress.
  r->state_flags |= PLI_STATE_HANDLING;
  if (r->code == PLI_ENDPAGE)
    r->state_flags |= PLI_STATE_ENDPAGE_FOUND;
  int32_t answer;
  if (entry->state & PLI_ONUNIT_SYSTEM) {
    if ((entry->state & PLI_ONUNIT_SNAP) || (condition_attributes(r->code) & kAttrMessage))
      write_message(r, info,
                    static_cast<uint8_t>(kMsgMessage |
                                         ((entry->state & PLI_ONUNIT_SNAP) ? kMsgTraceback : 0)));
    answer = system_action(r, info);
  } else {
    // Writes only the traceback and bypasses write_message, so the message-written flag stays off
    // and a later ERROR can still print its message.
    if (entry->state & PLI_ONUNIT_SNAP)
      write_condition_message(r, kMsgTraceback, info->location[0],
                              reinterpret_cast<void *>(info->location[1]), nullptr, nullptr);
    if (entry->state & PLI_ONUNIT_INACTIVE) {
      r->state_flags &= static_cast<uint8_t>(~PLI_STATE_RESIGNALLED);
      return KBR_PERCOLATE;
    }
    if (!(entry->state & PLI_ONUNIT_ESTABLISHED))
      return KBR_PERCOLATE;
    // A null ON-unit acts like one that returns at once. For AREA this is also noted in the
    // record, and that note survives reset_after_resume.
    if (entry->state & PLI_ONUNIT_NULL) {
      if (r->code == PLI_AREA)
        r->state_flags |= PLI_STATE_NULL_AREA;
      answer = (condition_attributes(r->code) & kAttrNoNormalReturn) ? normal_return_rule(r, info)
                                                                     : KBR_RESUME;
    } else {
      answer = run_onunit(entry, r, info);
    }
  }
  if (answer == KBR_RESUME && r->code == PLI_UNDERFLOW && r->subcode != 0)
    kbrFixupUFLonIntel(info);
  // Only a resume resets the record. After a promotion the message-written flag has to stay, or
  // the failure would be reported again as ERROR.
  if (answer == KBR_RESUME)
    reset_after_resume(r);
  return answer;
}

// No frame settled the condition, so the implicit action applies. The message comes first because
// system_action may promote the record to another condition.
int32_t no_handler_event(KBR_CONDITION_INFO *info) {
  PLI_CONDITION_RECORD *r = current();
  if (condition_attributes(r->code) & kAttrMessage)
    write_message(r, info, kMsgMessage);
  if (info->flags & 0x80)
    r->raise_flags |= PLI_RAISE_INFO_FLAG;
  int32_t answer = system_action(r, info);
  r->state_flags &= static_cast<uint8_t>(~PLI_STATE_HANDLING);
  if (answer == KBR_RESUME)
    reset_after_resume(r);
  return answer;
}

} // namespace

extern "C" {

void ORXBEBOP(int32_t event, KBR_CONDITION_INFO *info, int32_t *result,
              KBR_REGISTRATION *registration) {
  // An event not listed leaves *result untouched.
  switch (event) {
  case KBR_EVENT_ENABLE:
    *result = enablement(info);
    break;
  case KBR_EVENT_CONDITION:
    *result = condition_event(info, registration);
    break;
  case KBR_EVENT_NO_HANDLER:
    *result = no_handler_event(info);
    break;
  case KBR_EVENT_TERMINATE:
    *result = KBR_TERMINATED;
    ORXTERM();
  default:
    break;
  }
}

// Leaves a block by GO TO. Condition records of handlers that the jump abandons are removed first,
// then control moves to the label in the target frame.
void ORXPEJMP(PLI_FRAME_RECORD *target_frame, intptr_t label) {
  for (;;) {
    PLI_CONDITION_RECORD *r = pliThreadTia()->current;
    // The last two records of the chain are never removed here.
    if (r->next == nullptr || r->next->next == nullptr)
      break;
    // The stack grows downward, so a record below the target frame belongs to a deeper call. With
    // the target at 0x5000, records at 0x3000 and 0x4000 go and one at 0x6000 stays.
    if (reinterpret_cast<uintptr_t>(r) >= reinterpret_cast<uintptr_t>(target_frame))
      break;
    // Keeps the recursion count in step with the records removed; otherwise repeated GO TOs out of
    // ON-units would run into kMaxNestedCalls.
    kbrCondHandRecursionCountDecrement(KBRGRR());
    pliPopAndResetRecord();
  }
  KBRLJMP(&target_frame->resume_buffer, label);
}

// Finds the innermost condition being handled and jumps back into its run_onunit call. If there is
// none, it returns with nothing changed.
void ORXPERSL() {
  for (PLI_CONDITION_RECORD *r = pliThreadTia()->current; r != nullptr && r->next != nullptr;
       r = r->next) {
    if (!(r->state_flags & PLI_STATE_HANDLING))
      continue;
    // Flag and current record must be set before the jump: run_onunit tests the flag after it to
    // recognize RESIGNAL, and the handlers that follow read the current record.
    r->state_flags |= PLI_STATE_RESIGNALLED;
    pliThreadTia()->current = r;
    KBRLJMP(r->resume_buffer, 1);
  }
}

} // extern "C"
