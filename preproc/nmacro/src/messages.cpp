// The message queue: inserts, queueing by severity, and issuing at the end of
// the run.
#include "nmac_run.h"

#include <cstring>
#include <iterator>

namespace nmac {
namespace {

// Collects inserts in the run state until QUEUE_MESSAGE copies them into its entry and clears the
// list. When the list is full it is emptied first, because LOGIC_ERROR adds a name insert of its
// own through this function before it ends the run.
void addInsert(MSG_INSERT insert) {
  RunState &state = run();
  if (state.insert_count >= kMaxInserts) {
    state.insert_count = 0;
    LOGIC_ERROR("QUEUE_MESSAGE");
  }
  ++state.insert_count;
  state.inserts[state.insert_count - 1] = insert;
}

// Calls one message-path service; a failure makes the return code 16.
bool callChecked(PP_SERVICE service, void *request) {
  RunState &state = run();
  int32_t rc = 0;
  int32_t reason = 0;
  pp::callService(state.control, service, request, rc, reason);
  if (rc != 0) {
    state.control->return_code = 16;
    return false;
  }
  return true;
}

// Print requests take this bit as it is. Message requests carry the mark as 0x40 instead, so the
// callers that build those translate it.
uint8_t markFlag() { return (run().options->flags & PP_OPT_MARK) ? 0x80 : 0; }

bool printBlankLine() {
  PP_PRINT_REQUEST request{};
  request.length = PP_LEN_PRINT;
  request.function = PP_PRINT_LINE;
  request.text = " ";
  request.text_length = 1;
  request.flags = markFlag();
  return callChecked(run().svc_print, &request);
}

// The heading before the first message: blank line, 3006, blank line.
bool issueHeading() {
  if (!printBlankLine())
    return false;
  PP_MESSAGE_REQUEST request{};
  request.length = PP_LEN_MESSAGE;
  request.number = 3006;
  request.flags = markFlag() ? 0x40 : 0;
  if (!callChecked(run().svc_message, &request))
    return false;
  return printBlankLine();
}

// The severity service is asked first, since its answer sets both the return code and the severity
// shown; if it fails, the message is not issued. The inserts are then reported in order, numbered
// from 1, before the message request itself.
void issueOne(const MSG_ENTRY &entry) {
  RunState &state = run();
  PP_SEVERITY_REQUEST severity{};
  severity.length = PP_LEN_SEVERITY;
  std::memcpy(severity.prefix, "ORX", 3);
  severity.number = entry.number;
  // Severity 2 is proposed as 8; if the service answers 12, the return code rises to at least 12
  // and the message goes out with severity 12 / 4 = 3.
  severity.proposed = static_cast<int16_t>(entry.severity * 4);
  severity.effective = severity.proposed;
  int32_t rc = 0;
  int32_t reason = 0;
  pp::callService(state.control, state.svc_severity, &severity, rc, reason);
  if (rc == 0 && severity.effective > state.control->return_code)
    state.control->return_code = severity.effective;
  if (rc != 0)
    return;
  // The flag is set before the heading is issued, so a failed heading is not tried again. The
  // message that met the failure is skipped, but later ones still go out.
  if (!state.heading_printed) {
    state.heading_printed = true;
    if (!issueHeading())
      return;
  }
  for (int i = 0; i < entry.insert_count; ++i) {
    const MSG_INSERT &insert = entry.inserts[i];
    PP_REPORT_REQUEST report{};
    report.insert_number = static_cast<int16_t>(i + 1);
    switch (insert.kind) {
    case INSERT_NAME:
      report.insert_type = PP_INSERT_NAME;
      report.address = reinterpret_cast<const void *>(insert.b);
      break;
    case INSERT_INTEGER:
      report.insert_type = PP_INSERT_INTEGER;
      // An integer has no address: its value travels in the length field.
      report.length = static_cast<int32_t>(insert.b);
      break;
    default:
      report.insert_type = PP_INSERT_TEXT;
      report.address = reinterpret_cast<const void *>(insert.b);
      report.length = static_cast<int32_t>(insert.a);
      break;
    }
    callChecked(state.svc_report, &report);
  }
  PP_MESSAGE_REQUEST message{};
  message.length = PP_LEN_MESSAGE;
  message.number = entry.number;
  message.severity = static_cast<int16_t>(severity.effective / 4);
  message.flags = static_cast<uint8_t>(0x80 | (markFlag() ? 0x40 : 0));
  message.file = positionFile(entry.position);
  message.line = positionLine(entry.position);
  callChecked(state.svc_message, &message);
}

} // namespace

// For example 3249 gives 0, 3311 gives 1, 3581 gives 2 and 3955 gives 3. The result also indexes
// queue_tails.
uint8_t messageSeverity(int32_t number) {
  if (number < 3250)
    return 0;
  if (number < 3500)
    return 1;
  if (number < 3750)
    return 2;
  return 3;
}

// The insert keeps the address and not a copy, so the name must stay in place until issueMessages
// has run.
void addNameInsert(const void *length_prefixed) {
  addInsert({INSERT_NAME, 0, reinterpret_cast<intptr_t>(length_prefixed)});
}

void addIntegerInsert(int32_t value) { addInsert({INSERT_INTEGER, 0, value}); }

void addStringInsert(const char *text, int32_t length) {
  addInsert({INSERT_STRING, length, reinterpret_cast<intptr_t>(text)});
}

void QUEUE_MESSAGE(int32_t number, int32_t position) {
  RunState &state = run();
  auto *entry = static_cast<MSG_ENTRY *>(GET_STORAGE(sizeof(MSG_ENTRY)));
  std::memset(entry, 0, sizeof *entry);
  entry->number = static_cast<int16_t>(number);
  entry->severity = messageSeverity(number);
  entry->insert_count = static_cast<uint8_t>(state.insert_count);
  entry->position = position;
  std::memcpy(entry->inserts, state.inserts, sizeof(MSG_INSERT) * state.insert_count);
  state.insert_count = 0;
  // In front of the first entry of lower severity, else at the end: behind the last entry of
  // the same or a higher severity.
  MSG_ENTRY *behind = nullptr;
  // With tails only for severities 0 and 2, a new entry of severity 1 finds slot 1 null, takes the
  // tail of 2 and is linked behind it, which is in front of the severity 0 entries. If no slot
  // from its own upwards is filled, it becomes the head.
  for (size_t s = entry->severity; s < std::size(state.queue_tails) && !behind; ++s)
    behind = state.queue_tails[s];
  MSG_ENTRY **link = behind ? &behind->next : &state.queue_first;
  entry->next = *link;
  *link = entry;
  state.queue_tails[entry->severity] = entry;
  if (!entry->next)
    state.queue_last = entry;
}

// Must run before releaseRun, which empties the queue and gives back the storage of its entries.
void issueMessages() {
  for (const MSG_ENTRY *entry = run().queue_first; entry; entry = entry->next)
    issueOne(*entry);
}

} // namespace nmac
