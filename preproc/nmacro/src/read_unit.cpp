// Reading the source into units, and the record reader of the lexer and the
// statement parser.
#include "nmac_run.h"

#include <algorithm>
#include <cstring>

namespace nmac {
namespace {

// The service's result is dropped here: a record that cannot be listed neither stops the reading
// nor changes the return code.
void listRecord(const PP_INPUT_REQUEST &input, const char *text) {
  RunState &state = run();
  PP_PRINT_REQUEST request{};
  request.length = PP_LEN_PRINT;
  request.function = PP_PRINT_COLUMN20;
  request.text = text;
  request.text_length = input.text_length;
  request.statement = input.line;
  request.file = input.file;
  request.line = input.line;
  int32_t rc = 0;
  int32_t reason = 0;
  pp::callService(state.control, state.svc_print, &request, rc, reason);
}

SRC_RECORD *storeRecord(const PP_INPUT_REQUEST &input, const char *text) {
  RunState &state = run();
  const int32_t length = input.text_length > 0 ? input.text_length : 0;
  // A record is stored at least as wide as the right margin, padded with blanks: 50 characters
  // with margin 72 take 72, while 80 characters keep 80.
  const int32_t area = std::max<int32_t>(length, std::max<int16_t>(state.right_margin, 0));
  auto *record =
      static_cast<SRC_RECORD *>(GET_STORAGE(static_cast<int32_t>(sizeof(SRC_RECORD)) + area));
  record->next = nullptr;
  record->text_length = area;
  record->line = input.line;
  record->file = input.file;
  std::memset(record->text(), ' ', static_cast<size_t>(area));
  if (length > 0)
    std::memcpy(record->text(), text, static_cast<size_t>(length));
  // The primary source's own pass is not counted against the step limit; what its loops run
  // again (an included member too) is.
  if (input.file <= 0)
    state.steps -= kStepsPerSourceCharacter * (int64_t{area} + 1);
  return record;
}

} // namespace

// Puts a new unit in front of the chain and fills it with records. True means that a *PROCESS
// record further down ended the unit and more input may follow; false means that the input service
// returned nonzero or the return code reached 16.
bool READ_UNIT() {
  RunState &state = run();
  auto *unit = static_cast<SRC_UNIT *>(GET_STORAGE(sizeof(SRC_UNIT)));
  // The cursor is null from here on, and until it is set NEXT_SOURCE_RECORD reports the end of the
  // input.
  std::memset(unit, 0, sizeof *unit);
  unit->previous = state.unit;
  state.unit = unit;
  SRC_RECORD *last = nullptr;

  PP_INPUT_REQUEST input{};
  input.function = PP_INPUT_NEXT;
  int32_t rc = 0;
  int32_t reason = 0;
  pp::callService(state.control, state.svc_input, &input, rc, reason);
  while (rc == 0) {
    const char *text = input.text_length > 0 ? input.text : nullptr;
    if (state.list_input)
      listRecord(input, text);
    SRC_RECORD *record = storeRecord(input, text);
    unit->file = input.file;
    (last ? last->next : unit->first) = record;
    last = record;
    // The length test comes before the comparison because text is null for an empty record.
    if (input.file <= 0 && input.text_length >= 8 && std::memcmp(text, "*PROCESS", 8) == 0) {
      if (input.line == state.process_count + 1) {
        state.process_count = input.line;
      } else {
        state.process_count = input.line;
        return true;
      }
    }
    if (state.control->return_code >= 16)
      break;
    input.function = PP_INPUT_NEXT;
    pp::callService(state.control, state.svc_input, &input, rc, reason);
  }
  return false;
}

// Returns the first character inside the margins and leaves the rest between chars and chars_end.
// At the end of the unit it returns 0 and sets end_of_input, which tells that case from a
// character.
char NEXT_SOURCE_RECORD() {
  RunState &state = run();
  SRC_UNIT *unit = state.unit;
  SRC_RECORD *record = unit ? unit->cursor : nullptr;
  if (!record) {
    state.chars = state.chars_end = nullptr;
    state.end_of_input = true;
    return 0;
  }
  unit->cursor = record->next;
  state.record = record;
  state.position = makePosition(record->file, record->line);
  // Margins count from 1 and offsets from 0. With margins 2 and 72 on an 80-character record,
  // first is 1 and last is 72: text[1] is returned and chars covers text[2] to text[71]. A left
  // margin below 1 counts as 1.
  const int32_t first = std::max<int32_t>(state.left_margin, 1) - 1;
  const int32_t last = std::min<int32_t>(record->text_length, state.right_margin);
  if (first >= last) {
    // No column inside the margins: the record reads as one blank.
    state.chars = state.chars_end = record->text() + record->text_length;
    return ' ';
  }
  state.chars = record->text() + first + 1;
  state.chars_end = record->text() + last;
  return record->text()[first];
}

} // namespace nmac
