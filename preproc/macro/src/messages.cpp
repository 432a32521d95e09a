// Recording messages with their severities, the message queue of open code, immediate messages
// and the message report.
#include "macro_activation.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace pp::macro {
namespace {

// Takes each message from its request to the listing. ZAMKERRS settles the severity with a
// service, updates return codes and procedure states, and appends the message to a chain of tables
// owned by the current activation. ZAMKERPT later detaches that chain, issues its entries in order
// and frees the tables. ZAMKUMSG bypasses the queue and issues a message at once. A cache of chain
// ends, shared by all activations of one run, has to be dropped before its tables are freed.
MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }

// Message table: next table, first free offset, free bytes, then the entries.
enum : int32_t { MT_NEXT = 0, MT_FREE_AT = 2, MT_FREE = 4, MT_FIRST = 6, MT_SIZE = 800 };
// Queued entry: statement, number, position, space, severity, three insert lengths, texts.
enum : int32_t {
  ME_STATEMENT = 0,
  ME_NUMBER = 4,
  ME_POSITION = 8,
  ME_SPACE = 12,
  ME_SEVERITY = 14,
  ME_LENGTHS = 15,
  ME_TEXT = 18,
  // Fixed part of an entry's space, larger than the 18 bytes before the texts; the insert lengths
  // are added to it.
  ME_BASE_SPACE = 152,
};

uint8_t optionMark() { return (run().control->option_block->flags & PP_OPT_MARK) ? 1 : 0; }

int16_t chainHead() { return load<int16_t>(ZAMKUTR(run().activation, AR_MESSAGES)); }
void setChainHead(int16_t table) { store<int16_t>(ZAMKUTR(run().activation, AR_MESSAGES), table); }

// The last table of each activation's message chain, so that neither queueing a message nor
// handing a chain over walks a long chain. Forgotten whenever a chain is moved or freed.
struct MessageTails {
  // The run the cached numbers belong to; entries are used only while it is the current one.
  const MACRO_RUN_STATE *run = nullptr;
  std::unordered_map<int16_t, std::pair<int16_t, int16_t>> by_activation; // head, last
} gTails;

int16_t newMessageTable(int32_t at_least) {
  // A table grows past the usual size for a long message: three inserts of 250 characters need 902
  // bytes, so the table gets 908.
  int32_t size = std::max(int32_t{MT_SIZE}, at_least + MT_FIRST);
  const int16_t table = ZAMKUALB(&size, 0, KIND_ERR);
  uint8_t *t = ZAMKUTR(table, 0);
  store<int16_t>(t + MT_NEXT, 0);
  store<int16_t>(t + MT_FREE_AT, MT_FIRST);
  store<int16_t>(t + MT_FREE, static_cast<int16_t>(size - MT_FIRST));
  return table;
}

void enqueue(const ZAMK_ERROR_REQUEST &request, uint8_t severity) {
  int32_t texts = 0;
  int count = 0;
  // Inserts end at the first one with no length or no address; later ones are ignored even if
  // filled.
  for (; count < 3 && request.lengths[count] != 0 && request.inserts[count]; ++count)
    texts += request.lengths[count];
  const int32_t space = ME_BASE_SPACE + texts;
  const int16_t head = chainHead();
  int16_t last = head;
  if (last == 0) {
    last = newMessageTable(space);
    setChainHead(last);
  } else {
    last = messageChainLast(run().activation, head);
    // Entries are never split between tables. With inserts of 5 and 3 characters an entry takes
    // 160 bytes, so the 794 free bytes of a usual table hold four, and the fifth, finding 154
    // left, opens a new table.
    if (load<int16_t>(ZAMKUTR(last, MT_FREE)) < space) {
      const int16_t fresh = newMessageTable(space);
      store<int16_t>(ZAMKUTR(last, MT_NEXT), fresh);
      last = fresh;
    }
  }
  uint8_t *t = ZAMKUTR(last, 0);
  const int16_t at = load<int16_t>(t + MT_FREE_AT);
  uint8_t *e = t + at;
  store<int32_t>(e + ME_STATEMENT, run().statement_number);
  store<int32_t>(e + ME_NUMBER, request.number);
  store<int32_t>(e + ME_POSITION, drv().current_position);
  store<int16_t>(e + ME_SPACE, static_cast<int16_t>(space));
  e[ME_SEVERITY] = severity;
  uint8_t *text = e + ME_TEXT;
  for (int i = 0; i < 3; ++i) {
    e[ME_LENGTHS + i] = i < count ? request.lengths[i] : 0;
    if (i < count) {
      std::memcpy(text, request.inserts[i], request.lengths[i]);
      text += request.lengths[i];
    }
  }
  store<int16_t>(t + MT_FREE_AT, static_cast<int16_t>(at + space));
  store<int16_t>(t + MT_FREE, static_cast<int16_t>(load<int16_t>(t + MT_FREE) - space));
  // The head is read again because the chain may have just been started here.
  rememberMessageTail(run().activation, chainHead(), last);
}

void issueEntry(const uint8_t *e) {
  MACRO_DRIVER_STATE &d = drv();
  PP_MESSAGE_REQUEST &m = *d.message;
  const int32_t statement = load<int32_t>(e + ME_STATEMENT);
  // Statement numbers below 1 are issued as 0.
  m.statement = statement < 1 ? 0 : statement;
  m.severity = e[ME_SEVERITY];
  const uint8_t *text = e + ME_TEXT;
  int16_t n = 0;
  // Room for the longest insert, 255 characters as its length is one byte, and the two quotes.
  char quoted[257];
  for (int i = 0; i < 3; ++i) {
    const uint8_t length = e[ME_LENGTHS + i];
    if (length == 0)
      continue;
    quoted[0] = '\'';
    std::memcpy(quoted + 1, text, length);
    quoted[length + 1] = '\'';
    text += length;
    d.report->insert_number = ++n;
    d.report->insert_type = PP_INSERT_TEXT;
    d.report->address = quoted;
    d.report->length = length + 2;
    callService(run().control->svc_report, d.report);
  }
  // The closing period and blank go out as inserts too, numbered on from the last text, so skipped
  // empty inserts leave no gap.
  for (const char *tail : {".", " "}) {
    d.report->insert_number = ++n;
    d.report->insert_type = PP_INSERT_TEXT;
    d.report->address = tail;
    d.report->length = 1;
    callService(run().control->svc_report, d.report);
  }
  const int32_t number = load<int32_t>(e + ME_NUMBER);
  const int32_t position = load<int32_t>(e + ME_POSITION);
  m.length = PP_LEN_MESSAGE;
  m.heading = &d.heading;
  m.number = number;
  m.file = position >> 20;
  m.line = position & 0xFFFFF;
  m.flags = static_cast<uint8_t>(0x80 | (number == 8010 ? 0x20 : 0) | (optionMark() ? 0x40 : 0));
  const int32_t rc = callService(run().control->svc_message, &m);
  if (rc == 8)
    run().highest_return_code = std::max(run().highest_return_code, 8);
  else if (rc != 0)
    ZAMKDER2();
}

} // namespace

void forgetMessageTail() { gTails = {}; }

// The cached end counts only if it was stored for the same head, so a chain that was replaced is
// walked from its start. The walk goes on from the cached table, which finds the end even if
// tables were linked after it was remembered.
int16_t messageChainLast(int16_t activation, int16_t head) {
  int16_t last = head;
  if (gTails.run == &run()) {
    const auto it = gTails.by_activation.find(activation);
    if (it != gTails.by_activation.end() && it->second.first == head)
      last = it->second.second;
  }
  for (int16_t next; (next = load<int16_t>(ZAMKUTR(last, MT_NEXT))) != 0;)
    last = next;
  return last;
}

void rememberMessageTail(int16_t activation, int16_t head, int16_t last) {
  // Activation numbers have a meaning only within their run, so a change of run discards the whole
  // map.
  if (gTails.run != &run())
    gTails = {&run(), {}};
  gTails.by_activation[activation] = {head, last};
}

void forgetMessageTail(int16_t activation) {
  if (gTails.run == &run())
    gTails.by_activation.erase(activation);
}

// Maps number ranges to levels 0 to 4, which callers multiply by 4: 8304 gives 1 (code 4), 8613
// gives 2 (code 8), 9006 gives 3 (code 12) and 9312 gives 4 (code 16).
int severityOf(int32_t number) {
  return number < 8300 ? 0 : number < 8600 ? 1 : number < 9000 ? 2 : number < 9300 ? 3 : 4;
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" {

void ZAMKERRS(ZAMK_ERROR_REQUEST *request) {
  MACRO_RUN_STATE &r = run();
  MACRO_DRIVER_STATE &d = drv();
  uint8_t severity = static_cast<uint8_t>(severityOf(request->number));
  if (d.note_severity)
    severity = static_cast<uint8_t>(-severity);
  PP_SEVERITY_REQUEST &s = *d.severity;
  s.length = PP_LEN_SEVERITY;
  std::memcpy(s.prefix, "ORX", 3);
  s.number = request->number;
  s.proposed = static_cast<int16_t>(severity * 4);
  s.effective = s.proposed;
  int32_t reason = 0;
  const int32_t rc = callService(r.control->svc_severity, &s, &reason);
  severity = static_cast<uint8_t>(s.effective / 4);
  if (d.note_severity)
    severity = static_cast<uint8_t>(-severity);
  severity = std::min<uint8_t>(severity, 4);

  // During a label search messages below severity 4 end here, before any return code, procedure
  // state or queue is touched. At the end of input they are kept.
  if (d.label_search && severity <= 3 && !d.end_of_input)
    return;
  // Done before the service's answer is examined, so a message suppressed or refused below still
  // raises the return code.
  r.highest_return_code = std::max<int32_t>(r.highest_return_code, severity * 4);
  // Message 8329 counts for the run's return code but not for the activation's highest severity.
  if (request->number != 8329 && r.activation) {
    uint8_t *record = ZAMKUTR(r.activation, 0);
    record[AR_MAX_SEVERITY4] = std::max<uint8_t>(record[AR_MAX_SEVERITY4], severity * 4);
  }
  request->severity4 = static_cast<int16_t>(severity * 4);

  switch (rc) {
  case 0:
    break;
  case 4:
    if (!d.context_guard) {
      (r.current_pass <= 1 ? d.suppressed_open : d.suppressed_procedure) = 1;
      return;
    }
    break;
  case 8:
    d.refused = 1;
    // A refused message is dropped unless it has severity 4, which must still reach the
    // termination at the end.
    if (severity != 4)
      return;
    break;
  default: {
    // The service failed: the message becomes 9305 naming its codes.
    char *text = r.error_buffer;
    decimalField(rc, text, 5);
    text[5] = '/';
    decimalField(reason, text + 6, 5);
    *request = ZAMK_ERROR_REQUEST{};
    // The caller's request itself is rewritten, and its insert points into the run state's buffer,
    // which outlives this call. Two fields of 5 and the slash make the 11 characters.
    request->number = 9305;
    request->inserts[0] = text;
    request->lengths[0] = 11;
    severity = 4;
    request->severity4 = 16;
    r.highest_return_code = 16;
    break;
  }
  }
  if (r.compiling_procedure && r.current_pass > 1) {
    // A procedure being compiled counts its messages; an error discards it at its end.
    uint8_t *procedure = procedureEntry(r.current_pass);
    // The count stops at the largest halfword value instead of wrapping to a negative one.
    store<int16_t>(procedure + PT_MESSAGE_COUNT,
                   static_cast<int16_t>(std::min<int32_t>(
                       load<int16_t>(procedure + PT_MESSAGE_COUNT) + 1, INT16_MAX)));
    if (severity >= 2)
      procedure[PT_STATE1] |= PS1_ERROR;
  }
  // An error inside a running procedure stops it at the next item.
  if (severity >= 2 && r.interpreter.busy && !r.compiling_procedure && r.current_pass > 1 &&
      request->number != 9006 && request->number != 8613)
    procedureEntry(r.current_pass)[PT_STATE1] |= PS1_DO_NOT_RUN;
  if (r.activation)
    enqueue(*request, severity);
  // Comes after queueing, so the fatal message is already in the chain when termination starts.
  if (severity == 4)
    terminate(9401);
}

void ZAMKUMSG(int32_t number) {
  MACRO_DRIVER_STATE &d = drv();
  if (!d.in_report && !d.rescan_listing && !(d.listing_on && d.source))
    return;
  // The request block is shared, so its contents are put back afterwards for whoever was filling
  // it.
  PP_MESSAGE_REQUEST saved = *d.message;
  PP_MESSAGE_REQUEST &m = *d.message;
  m.length = PP_LEN_MESSAGE;
  m.heading = &d.heading;
  m.number = number;
  m.statement = 0;
  m.severity = 0;
  m.file = 0;
  m.line = 0;
  m.flags = static_cast<uint8_t>(m.flags & 0x40);
  callService(run().control->svc_message, &m);
  *d.message = saved;
}

void ZAMKERPT() {
  MACRO_RUN_STATE &r = run();
  MACRO_DRIVER_STATE &d = drv();
  const bool open_code = r.current_pass <= 1;
  // Open code and procedures keep separate flags; the reference lets the notice be given once and
  // the right flag cleared.
  uint8_t &suppressed = open_code ? d.suppressed_open : d.suppressed_procedure;
  if (suppressed) {
    ZAMKUMSG(9605);
    suppressed = 0;
  }
  if (open_code && d.refused)
    ZAMKUMSG(9608);
  d.in_report = 1;
  if (!d.printing_failed) {
    d.pending_ejects = 1;
    d.pending_skips = 0;
    char blank[140];
    std::memset(blank, ' ', sizeof blank);
    d.current_text = blank;
    d.report_mark = 1;
    printRoutine();
    d.report_mark = 0;
    // The text pointer must not outlive the local blank line it points to.
    d.current_text = nullptr;
  }
  int16_t table = chainHead();
  // The chain is detached before its entries are issued, so a message raised meanwhile starts a
  // new chain instead of extending one that is being freed.
  setChainHead(0);
  forgetMessageTail();
  while (table != 0) {
    for (int32_t at = MT_FIRST; at < load<int16_t>(ZAMKUTR(table, MT_FREE_AT));) {
      const uint8_t *e = ZAMKUTR(table, at);
      const int16_t space = load<int16_t>(e + ME_SPACE);
      issueEntry(e);
      at += space;
    }
    // The link lies inside the table, so it is read before the table is freed.
    const int16_t next = load<int16_t>(ZAMKUTR(table, MT_NEXT));
    ZAMKUFLB(table);
    table = next;
  }
  d.in_report = 0;
}

} // extern "C"
