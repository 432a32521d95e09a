// Source input: the records the pre-scan reads and stores, the stored records the translation
// pass reads again, the option string, and the source listing.
#include "sqlpp_state.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace sqlpp {

namespace {

// A stored record holds native pointers, so its block is larger than the historic 32 bytes.
constexpr int32_t kRecordSize = sizeof(SourceRecord);

void readRecord(SQLPP_STATE &s) {
  int32_t rc = 0, reason = 0;
  pp::callService(s.control, s.control->svc_input, &s.input, rc, reason);
  s.input.function = PP_INPUT_NEXT;
  if (rc == PP_INPUT_END) {
    s.flags |= RUN_END_OF_INPUT;
    return;
  }
  if (rc == PP_INPUT_MEMBER_END) {
    s.flags |= RUN_END_OF_MEMBER;
    return;
  }
  if (rc != 0) {
    s.flags |= RUN_END_OF_INPUT;
    issueCode(s, -32);
    return;
  }
  const int16_t width = s.right_margin;
  auto *copy = static_cast<char *>(getStorage(s, width));
  void *block = copy ? getStorage(s, kRecordSize) : nullptr;
  if (!block) {
    freeStorage(s, copy, width);
    // A record that cannot be kept ends the input: nothing after it would be in place.
    s.flags |= RUN_END_OF_INPUT;
    issueCode(s, -83);
    return;
  }
  const int16_t n = std::min<int16_t>(std::max<int16_t>(s.input.text_length, 0), width);
  std::memset(copy, ' ', width);
  if (n > 0)
    std::memcpy(copy, s.input.text, n);
  auto *record = new (block) SourceRecord{};
  record->next = nullptr;
  record->text = copy;
  record->input_word = s.input.word08;
  record->length = width;
  record->input_half = s.input.word12;
  record->significant = s.input.significant_length;
  record->line = s.input.line;
  record->file = s.input.file;
  if (s.last)
    s.last->next = record;
  else
    s.head = record;
  s.last = record;
  s.record_start = copy + s.left_less_one;
  s.cursor = s.record_start;
  // One blank past the significant text, so that the statement end of a record is read before
  // the next record is.
  const int16_t significant = std::min<int16_t>(record->significant + 1, width);
  s.record_length = static_cast<int16_t>(std::max(0, significant - s.left_less_one));
  s.line = record->line;
  s.file = record->file;
  s.reading = record;
  if (s.options.source)
    listRecord(s, copy, width, record->line, record->file, true);
}

void nextStoredRecord(SQLPP_STATE &s) {
  if (!s.stored_started) {
    if (!s.head) {
      s.flags |= RUN_END_OF_INPUT;
      return;
    }
    s.reading = s.head;
    s.stored_started = true;
  } else {
    if (!s.reading->next) {
      s.flags |= RUN_END_OF_INPUT;
      return;
    }
    s.reading = s.reading->next;
  }
  s.record_start = s.reading->text;
  s.cursor = s.record_start + s.left_less_one;
  s.record_length = s.reading->length;
  s.line = s.reading->line;
  s.file = s.reading->file;
}

} // namespace

bool atEnd(const SQLPP_STATE &s) { return (s.flags & (RUN_END_OF_INPUT | RUN_END_OF_MEMBER)) != 0; }

void advance(SQLPP_STATE &s) {
  if (s.cursor)
    ++s.cursor;
  if (s.cursor && s.cursor < s.record_start + s.record_length)
    return;
  if (s.flags & RUN_OPTION_SCANNING)
    s.flags |= RUN_END_OF_INPUT;
  else if (s.flags & RUN_PRESCAN_READING)
    readRecord(s);
  else if (s.flags & RUN_STORED_READING)
    nextStoredRecord(s);
  else
    s.flags |= RUN_END_OF_INPUT;
  // An empty record counts as read; the next one follows at once.
  while (!atEnd(s) && !(s.flags & RUN_OPTION_SCANNING) &&
         s.cursor >= s.record_start + s.record_length) {
    if (s.flags & RUN_PRESCAN_READING)
      readRecord(s);
    else
      nextStoredRecord(s);
  }
}

void listRecord(SQLPP_STATE &s, const char *text, int16_t length, int32_t line, int32_t file,
                bool page) {
  int32_t rc = 0, reason = 0;
  if (page && !s.listing_page_started) {
    s.listing_page_started = true;
    s.print.function = PP_PRINT_PAGE;
    s.print.text = nullptr;
    s.print.text_length = 0;
    s.print.count = 0;
    pp::callService(s.control, s.control->svc_print, &s.print, rc, reason);
  }
  std::string number = std::to_string(line);
  if (number.size() > 5)
    number = number.substr(number.size() - 5);
  std::string file_text = std::to_string(file + 1);
  file_text.resize(4, ' ');
  const std::string out = std::string(5 - number.size(), ' ') + number + "." + file_text + "|" +
                          std::string(text, std::min<int16_t>(length, 256));
  s.print.function = PP_PRINT_LINE;
  s.print.count = 1;
  s.print.text = out.data();
  s.print.text_length = static_cast<int16_t>(out.size());
  s.print.flags &= 0x7F;
  s.print.line = line;
  s.print.file = file;
  pp::callService(s.control, s.control->svc_print, &s.print, rc, reason);
  s.print.count = 0;
  if (rc != 0)
    issueCode(s, -32);
}

void freeSource(SQLPP_STATE &s) {
  for (SourceRecord *r = s.head; r;) {
    SourceRecord *next = r->next;
    freeStorage(s, r->text, r->length);
    freeStorage(s, r, kRecordSize);
    r = next;
  }
  s.head = s.last = s.reading = nullptr;
}

} // namespace sqlpp
