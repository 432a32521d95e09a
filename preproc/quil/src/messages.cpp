// Queued messages with their inserts, handed to the compiler at the end of the run; the
// source, output and options listings.
#include "quil_run.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quil {

namespace {

// Raises messages by code and keeps them in a linked queue until printMessages sends them to the
// compiler. issue fills insert_buffer and pending, and issuePending looks the code up in this
// table, whose rows hold code, number of inserts and severity. queueInsert and queueMessage then
// build records from message_pool, so msgServicesInit has to run first and msgServicesTerm after
// the last print. Raising a message also folds its severity into return_code. The listing routines
// bypass the queue and call the print service directly through the shared print_request.
constexpr MESSAGE_DEFINITION kDefinitions[] = {
    {1, 1, 8},    {2, 1, 8},    {3, 1, 8},    {4, 1, 8},    {5, 1, 8},    {6, 1, 8},
    {7, 1, 8},    {8, 1, 8},    {9, 1, 8},    {10, 1, 8},   {11, 1, 8},   {12, 2, 8},
    {13, 2, 8},   {14, 1, 8},   {15, 1, 8},   {30, 1, 8},   {17, 2, 8},   {18, 0, 8},
    {19, 0, 8},   {20, 1, 8},   {21, 1, 8},   {22, 1, 8},   {23, 1, 8},   {24, 1, 8},
    {25, 1, 16},  {26, 1, 8},   {27, 1, 8},   {28, 1, 8},   {29, 1, 8},   {990, 1, 8},
    {991, 0, 12}, {992, 0, 16}, {993, 1, 8},  {994, 1, 8},  {995, 0, 0},  {998, 0, 8},
    {997, 1, 8},  {999, 0, 8},  {988, 1, 12}, {989, 0, 12}, {986, 0, 12}, {987, 0, 12},
    {985, 1, 8},  {984, 1, 12}, {983, 0, 8},  {982, 1, 8},  {981, 0, 12}, {980, 0, 16},
    {979, 0, 16}, {978, 0, 16}, {977, 0, 12},
};

// Varying strings for the listing headings.
struct Varying {
  // Number of characters in use; the text carries no terminating NUL to mark its end.
  int16_t length;
  char text[60];
};

// The size is not checked here, so a heading must be at most 60 characters long.
Varying varying(std::string_view text) {
  Varying v{static_cast<int16_t>(text.size()), {}};
  std::memcpy(v.text, text.data(), text.size());
  return v;
}

// The leading NUL makes the buffer an empty C string, while the rest stays blank.
void clearInsertBuffer(Run &run) {
  std::memset(run.insert_buffer, ' ', sizeof run.insert_buffer);
  run.insert_buffer[0] = '\0';
}

void printHeading(Run &run, std::string_view text) {
  const Varying heading = varying(text);
  PP_PRINT_REQUEST &r = run.print_request;
  r.length = PP_LEN_PRINT;
  r.function = PP_PRINT_PAGE;
  r.text = nullptr;
  r.text_length = 0;
  r.flags = 0x80;
  // The request points at a local variable, which is good only for the length of this call. The
  // heading is set back to run.title afterwards so that later print requests do not carry a dead
  // pointer.
  r.heading = &heading;
  r.title = run.title;
  r.file = 0;
  r.line = 0;
  run.svc_rc = 0;
  pp::callService(run.control, run.control->svc_print, &r, run.svc_rc, run.svc_reason);
  r.heading = run.title;
}

} // namespace

bool msgServicesInit(Run &run) {
  // Uses are counted, so only the first caller loads the table and makes the pool; each later one
  // just adds a use to be given back through msgServicesTerm.
  if (run.msg_services_uses++ > 0)
    return true;
  if (!spcInit(run))
    return false;
  run.definition_count = 0;
  for (const auto &row : kDefinitions)
    run.definitions[std::min(run.definition_count++, 149)] = row;
  run.message_pool = spcNewPool(run);
  return run.message_pool.current != nullptr;
}

// Only the last user releases anything. The pool has to go first: spcFreePool puts its chunks on
// the free list, and spcTerm returns just what it finds there. The queued records live in those
// chunks and are gone afterwards.
void msgServicesTerm(Run &run) {
  if (run.msg_services_uses == 1) {
    spcFreePool(run, run.message_pool);
    spcTerm(run);
  }
  if (run.msg_services_uses > 0)
    --run.msg_services_uses;
}

// Adds one insert to a waiting list that belongs to no message yet; the next queueMessage takes
// the whole list. Inserts must therefore be queued before their message, in the order in which
// they are to be numbered.
void queueInsert(Run &run, int16_t length, const char *text) {
  if (run.no_storage_entered)
    return;
  // A full 255-character insert_buffer is cut to 253 here. The stored text has no NUL, so readers
  // must go by the length.
  length = std::clamp<int16_t>(length, 0, 253);
  auto *record =
      static_cast<INSERT_RECORD *>(spcAlloc(run, run.message_pool, sizeof(INSERT_RECORD)));
  if (!record) {
    noStorageCondition(run);
    return;
  }
  record->next = nullptr;
  record->length = length;
  if (length > 0)
    std::memcpy(record->text, text, static_cast<size_t>(length));
  if (run.inserts_tail)
    run.inserts_tail->next = record;
  else
    run.inserts_head = record;
  run.inserts_tail = record;
}

// The higher of the old code and the new value goes through severityClass, so a mild message after
// a severe one does not replace the severe value.
void foldReturnCode(Run &run, int value) {
  run.return_code = severityClass(std::max<int>(run.return_code, value));
}

void queueMessage(Run &run, uint16_t severity, int16_t code) {
  if (run.no_storage_entered)
    return;
  auto *record =
      static_cast<MESSAGE_RECORD *>(spcAlloc(run, run.message_pool, sizeof(MESSAGE_RECORD)));
  if (!record) {
    noStorageCondition(run);
    return;
  }
  record->next = nullptr;
  // An unclosed comment or string is noticed only when the input has run out. The message is
  // therefore placed at the record where it was opened, not at the current line.
  const bool opened = (code == MSG_NO_CLOSING_COMMENT_END || code == MSG_NO_CLOSING_QUOTE) &&
                      run.opened_record != nullptr;
  record->line = opened ? run.opened_record->line : run.current_line;
  record->file = opened ? run.opened_record->file : run.current_file;
  // Code 12 becomes message 6012, and severity 8 is stored as 2, 12 as 3 and 16 as 4.
  record->number = static_cast<uint16_t>(code + 6000);
  record->severity_code = static_cast<uint16_t>(severity / 4);
  // The message takes over the waiting inserts, and the list is emptied so that the next message
  // does not share them.
  record->inserts = run.inserts_head;
  run.inserts_head = run.inserts_tail = nullptr;
  if (run.messages_tail)
    run.messages_tail->next = record;
  else
    run.messages_head = record;
  run.messages_tail = record;
  foldReturnCode(run, severity);
}

// Turns the pending code and insert_buffer into a queued message. A code that is not in the table
// queues nothing, but pending and the buffer are reset all the same.
uint16_t issuePending(Run &run) {
  for (int i = 0; i < run.definition_count; ++i) {
    const MESSAGE_DEFINITION &row = run.definitions[i];
    if (row.code != run.pending)
      continue;
    const auto length = static_cast<int16_t>(strnlen(run.insert_buffer, 255));
    // A row with two inserts, such as code 12, gets the same text twice; a row with none ignores
    // the buffer.
    for (int n = 0; n < row.inserts; ++n)
      queueInsert(run, length, run.insert_buffer);
    queueMessage(run, row.severity, static_cast<int16_t>(row.code));
    clearInsertBuffer(run);
    break;
  }
  run.insert_buffer[0] = '\0';
  run.insert_buffer[1] = ' ';
  run.pending = 0;
  if (run.return_code >= 16)
    run.return_code = 16;
  return run.return_code;
}

uint16_t issue(Run &run, uint16_t code, std::string_view insert) {
  run.pending = code;
  // At most 255 characters are copied, which leaves index 255 for the NUL.
  const size_t n = std::min<size_t>(insert.size(), 255);
  if (n > 0)
    std::memcpy(run.insert_buffer, insert.data(), n);
  run.insert_buffer[n] = '\0';
  return issuePending(run);
}

void display(Run &run, std::string_view text) { run.pli.ORXPJDSA(text.substr(0, 126)); }

void internalCondition(Run &run, std::string_view text) {
  display(run, "QUIL PRE-COMPILER INTERNAL CONDITION DETECTED:");
  display(run, "   " + std::string(text));
}

// Reports the lack of storage without asking for more: the message and its insert are members of
// run itself. From here on queueInsert and queueMessage do nothing, so this stays the last message
// in the queue.
void noStorageCondition(Run &run) {
  // Linking the same record a second time would make it its own successor, and printMessages would
  // loop forever.
  if (run.no_storage_entered)
    return;
  run.no_storage_entered = true;
  run.no_storage_insert.next = nullptr;
  run.no_storage_insert.length = 0;
  std::memset(run.no_storage_insert.text, ' ', sizeof run.no_storage_insert.text);
  MESSAGE_RECORD &m = run.no_storage_message;
  m.severity_code = 4;
  m.next = nullptr;
  m.line = run.current_line;
  m.file = run.current_file;
  m.number = 7000;
  m.inserts = &run.no_storage_insert;
  if (run.opt_nonprod)
    internalCondition(run, ": No storage available.");
  if (run.messages_tail)
    run.messages_tail->next = &m;
  else
    run.messages_head = &m;
  run.messages_tail = &m;
  // Inserts still waiting belonged to a message that can no longer be queued.
  run.inserts_head = run.inserts_tail = nullptr;
  run.return_code = 16;
}

void printMessages(Run &run) {
  if (!run.printed_heading) {
    run.printed_heading = true;
    printHeading(run, "Message     Line.File  Message Description");
  }
  run.message_request.length = PP_LEN_MESSAGE;
  run.insert_request.insert_type = PP_INSERT_TEXT;
  // Printing resumes after the last message already sent, so repeated calls do not print a message
  // twice.
  for (MESSAGE_RECORD *m = run.printed_last ? run.printed_last->next : run.messages_head; m;
       m = m->next) {
    run.printed_last = m;
    int16_t number = 1;
    for (INSERT_RECORD *i = m->inserts; i; i = i->next) {
      // A message's inserts are sent before the message itself, numbered from 1 in queue order.
      run.insert_request.insert_number = number++;
      run.insert_request.address = i->text;
      run.insert_request.length = i->length;
      pp::callService(run.control, run.control->svc_report, &run.insert_request, run.svc_rc,
                      run.svc_reason);
    }
    PP_MESSAGE_REQUEST &r = run.message_request;
    r.heading = run.title;
    r.number = m->number;
    r.severity = static_cast<int16_t>(m->severity_code);
    r.flags = 0x80 | 0x40;
    r.file = m->file;
    r.line = m->line;
    pp::callService(run.control, run.control->svc_message, &r, run.svc_rc, run.svc_reason);
  }
}

void listLine(Run &run, const char *text, int32_t length, int32_t line, int32_t file) {
  char number[14];
  run.pli.ORXPCI2C(line, number);
  // Takes the last five characters of the 14-character conversion, which gives the line column a
  // fixed width.
  std::string out(number + 9, 5);
  out += '.';
  char files[14];
  // File numbers count from 0 inside the program and from 1 in the listing: file 0 prints as "1"
  // and three blanks.
  const char *first = run.pli.ORXPCI2C(file + 1, files);
  std::string f(first, static_cast<size_t>(files + 14 - first));
  f.resize(4, ' ');
  out += f + "|";
  out.append(text, static_cast<size_t>(std::max(length, 0)));
  PP_PRINT_REQUEST &r = run.print_request;
  r.length = PP_LEN_PRINT;
  r.function = PP_PRINT_LINE;
  r.count = 1;
  r.text = out.data();
  r.text_length = static_cast<int16_t>(out.size());
  r.flags = 0;
  r.file = file;
  r.line = line;
  run.svc_rc = 0;
  pp::callService(run.control, run.control->svc_print, &r, run.svc_rc, run.svc_reason);
  if (run.svc_rc != 0)
    run.return_code = issue(run, MSG_WRITE_ERROR);
}

void printOptions(Run &run) {
  // Besides printing the heading, this sets the request's length, heading, title, file and line,
  // which the loop below relies on.
  printHeading(run, "Options Used");
  const bool edf = run.opt_edf;
  const bool debug = run.opt_debug;
  // Two leading blanks stand in for a missing NO, so that "  DECK" and "NODECK" line up.
  std::vector<std::string> words = {run.opt_deck ? "  DECK" : "NODECK",
                                    run.opt_print ? "  PRINT" : "NOPRINT",
                                    run.opt_source ? "  SOURCE" : "NOSOURCE"};
  if (run.opt_outsource)
    words.push_back("OUTSOURCE");
  if (run.opt_nonprod)
    words.push_back("NONPROD");
  words.push_back(edf ? "  EDF" : "NOEDF");
  words.push_back(debug ? "  DEBUG" : "NODEBUG");
  for (const auto &word : words) {
    const std::string line = std::string(10, ' ') + word;
    PP_PRINT_REQUEST &r = run.print_request;
    r.function = PP_PRINT_LINE;
    r.count = 0;
    r.text = line.data();
    r.text_length = static_cast<int16_t>(line.size());
    r.flags = 0;
    run.svc_rc = 0;
    pp::callService(run.control, run.control->svc_print, &r, run.svc_rc, run.svc_reason);
  }
}

} // namespace quil
