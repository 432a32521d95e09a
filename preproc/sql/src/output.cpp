// The output record writer: generated text cut into records at line ends and at the right
// margin, and stored source records handed over unchanged.
#include "sqlpp_state.hpp"

#include <cstring>

namespace sqlpp {

namespace {

// Copies the first s.at columns into a block of their own and hands that on, so the shared buffer
// can be reused at once. With s.at at 0 an empty record goes out, with null text and length 0.
// s.at stays as it is; writeText sets it afterwards.
void finishRecord(SQLPP_STATE &s) {
  const int16_t n = s.at;
  void *block = n > 0 ? getStorage(s, n) : nullptr;
  if (n > 0 && !block) {
    // Refused storage would lose the record: the run ends instead.
    s.pending_code = -83;
    s.highest = 16;
    issueMessage(s);
    return;
  }
  if (block) {
    std::memcpy(block, s.buffer, n);
    s.output_blocks.emplace_back(block, n);
  }
  // The margin of the next record is skipped, not written, so these columns have to be blank
  // already.
  std::memset(s.buffer, ' ', n);
  int32_t line = s.last_line, file = s.last_file;
  if (s.replacing) {
    line = s.replace_line;
    file = s.replace_file;
  } else if ((s.flags & RUN_STORED_READING) && s.reading) {
    line = s.reading->line;
    file = s.reading->file;
  }
  putRecord(s, static_cast<const char *>(block), n, line, file);
}

} // namespace

void writeText(SQLPP_STATE &s, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\0')
      return;
    const bool full = s.at >= s.right_margin;
    if (c == '\r' || full) {
      finishRecord(s);
      if (s.flags & RUN_TERMINATED && s.highest >= 16)
        return;
      if (full) {
        s.at = s.left_less_one;
        continue; // the character goes into the next record
      }
      s.at = s.indentation;
      ++i;
      continue;
    }
    if (c != '\n')
      s.buffer[s.at++] = c;
    ++i;
  }
}

void putRecord(SQLPP_STATE &s, const char *text, int16_t length, int32_t line, int32_t file) {
  s.output.length = PP_LEN_OUTPUT;
  s.output.text = text;
  s.output.text_length = length;
  s.output.flags = s.options.deck ? 0x80 : 0;
  s.output.line = line;
  s.output.file = file;
  int32_t rc = 0, reason = 0;
  pp::callService(s.control, s.control->svc_output, &s.output, rc, reason);
  if (rc != 0) {
    issueCode(s, -32);
  } else if (s.options.outsource) {
    listRecord(s, text ? text : "", length, line, file, false);
  }
  // finishRecord falls back on this place for text that belongs to no statement and no stored
  // record.
  s.last_line = line;
  s.last_file = file;
}

// Stops before stop, or at the end of the list if stop is null; callers keep the result as the
// first record still to be handed over.
SourceRecord *passRecords(SQLPP_STATE &s, SourceRecord *first, SourceRecord *stop) {
  SourceRecord *r = first;
  for (; r && r != stop; r = r->next)
    putRecord(s, r->text, r->length, r->line, r->file);
  return r;
}

// Blanking what was copied keeps the rest of the record in its columns when the record itself is
// passed later.
void writeHead(SQLPP_STATE &s, SourceRecord *record, const char *until) {
  std::string head;
  for (char *p = record->text; p < until && p < record->text + record->length; ++p) {
    head += *p;
    *p = ' ';
  }
  writeText(s, head);
  writeText(s, "\r\n");
}

void freeOutput(SQLPP_STATE &s) {
  for (const auto &[block, size] : s.output_blocks)
    freeStorage(s, block, size);
  s.output_blocks.clear();
}

} // namespace sqlpp
