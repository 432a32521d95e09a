// Source input: whole sources read into record chains, and the next record made current.
#include "macro_run.h"

#include <algorithm>
#include <cstring>

namespace pp::macro {
namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }

// Frees a finished member's records and header and returns to the including source.
void popMember() {
  MACRO_DRIVER_STATE &d = drv();
  SOURCE_HEADER *header = d.sources;
  d.sources = header->including;
  for (SOURCE_RECORD *rec = header->first; rec;) {
    SOURCE_RECORD *next = rec->next;
    freeStorage(rec, sizeof(SOURCE_RECORD));
    rec = next;
  }
  freeStorage(header, sizeof(SOURCE_HEADER));
  std::memcpy(&d.input->origin, d.sources->origin, sizeof d.input->origin);
  d.current_position = d.input->origin.position;
  run().source_line_file = d.current_position; // where the cross reference records a use
  d.parser_state_bit = (d.input->origin.flags & 0x80) != 0;
  run().statement_number = d.input->origin.statement;
}

// Fetches the next record into the fetched-record area; false at the end of the primary source.
bool fetch() {
  MACRO_DRIVER_STATE &d = drv();
  if (!d.sources)
    ZAMKIOIN();
  for (;;) {
    SOURCE_HEADER *header = d.sources;
    if (SOURCE_RECORD *rec = header->next) {
      header->next = rec->next;
      ++header->taken;
      d.current_position = rec->position;
      run().source_line_file = rec->position;
      d.input->file = rec->position >> 20;
      d.input->line = rec->position & 0xFFFFF;
      std::memcpy(d.fetched, rec->text, RECORD_WIDTH);
      d.fetched_kind = rec->kind;
      return true;
    }
    if (!header->including) {
      d.end_of_input = 1;
      return false;
    }
    const bool mid_record = (header->including->origin[4] & 0x40) != 0;
    popMember();
    if (includeNextMember(mid_record))
      continue;
    // The rest of the record the statement ended in comes next.
    if (mid_record && d.mid_record_depth > 0) {
      popRemainder(d.fetched);
      d.fetched_kind = 0;
      d.restored_remainder = 1;
      return true;
    }
  }
}

} // namespace

SOURCE_HEADER *openLibraryMember(SOURCE_HEADER *&including) {
  ZAMKIOIN();
  SOURCE_HEADER *member = drv().sources;
  // The member's end is the end of the input until the library read is over.
  including = member->including;
  member->including = nullptr;
  return member;
}

void closeLibraryMember(SOURCE_HEADER *member, SOURCE_HEADER *including) {
  MACRO_DRIVER_STATE &d = drv();
  member->including = including;
  if (d.sources == member && member->including)
    popMember();
  d.end_of_input = 0;
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" {

void ZAMKIOIN() {
  MACRO_DRIVER_STATE &d = drv();
  auto *header = static_cast<SOURCE_HEADER *>(getStorage(sizeof(SOURCE_HEADER)));
  *header = SOURCE_HEADER{};
  if (d.sources)
    std::memcpy(d.sources->origin, &d.input->origin, sizeof d.sources->origin);
  header->including = d.sources;
  d.sources = header;
  for (;;) {
    d.input->length = PP_LEN_INPUT;
    d.input->function = PP_INPUT_NEXT;
    if (callService(run().control->svc_input, d.input) != 0)
      break;
    ++header->count;
    auto *rec = static_cast<SOURCE_RECORD *>(getStorage(sizeof(SOURCE_RECORD)));
    rec->previous = header->last;
    rec->next = nullptr;
    rec->kind = 0;
    rec->position = static_cast<int32_t>((static_cast<uint32_t>(d.input->file) << 20) |
                                         (static_cast<uint32_t>(d.input->line) & 0xFFFFF));
    std::memset(rec->text, ' ', RECORD_WIDTH);
    const int32_t length = std::min<int32_t>(d.input->text_length, RECORD_WIDTH);
    if (length > 0 && d.input->text)
      std::memcpy(rec->text, d.input->text, static_cast<size_t>(length));
    (header->last ? header->last->next : header->first) = rec;
    header->last = rec;
  }
  if (d.twopass)
    gatherTwopass(*header);
  header->next = header->first;
}

void ZAMKREAD() {
  MACRO_DRIVER_STATE &d = drv();
  if (d.pending_record) {
    d.pending_record = 0;
    return;
  }
  d.restored_remainder = 0;
  const bool got = fetch();
  // The rest of a record after a mid-record %INCLUDE keeps the statement's number.
  if (!d.restored_remainder)
    ++run().statement_number;
  d.cursor = d.left_margin - 1;
  d.end = d.right_margin;
  if (!got) {
    std::memset(d.current, ' ', RECORD_WIDTH);
    return;
  }
  std::memcpy(d.current, d.fetched, RECORD_WIDTH);
  ZAMKRCTL();
  // A listing-control statement waits for ZAMKRDPT, which lists it where it is listed at all.
  if (d.statement.kind == LS_NONE)
    listSourceLine();
}

} // extern "C"
