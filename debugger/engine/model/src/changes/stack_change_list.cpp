/*
 * Records which stacks changed and writes each as a header, an optional offset table and one
 * record per entry. Only the changed inner entries carry texts and views; the rest are zero-filled
 * records. Stacks are kept as pointers and read at both measuring and writing, so they must
 * outlive their notes or be forgotten first. The entries of a closed stack are freed in clear, so
 * its item has to be written before that.
 */
#include "model/changes/stack_change_list.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"

namespace {

constexpr uint32_t header_bytes = 16;
constexpr uint32_t views_bytes = 36;
constexpr uint32_t thread_column = 9;

// Entry number, one offset per column, then five words.
uint32_t record_bytes(size_t columns) { return uint32_t(2 + 4 * columns + 20); }

// Changed entries are the inner ones, at most all of them.
uint32_t changed_of(const Stack_Change &change, uint32_t n) {
  return change.changed < n ? change.changed : n;
}

} // namespace

Stack_Change_List::Stack_Change_List(EPDC_Stream_Factory *session,
                                     std::vector<uint32_t> column_kinds)
    : EPDC_Change_List(session, EPDC_LIST_STACKS), column_kinds_(std::move(column_kinds)) {}

Stack_Change_List::~Stack_Change_List() { changes_.clear(); }

void Stack_Change_List::add(EPDC_Stack *stack, uint32_t changed, uint32_t mode) {
  changes_.push_back({stack, changed, mode});
  count_item();
}

void Stack_Change_List::forget(const EPDC_Stack *stack) {
  for (size_t i = changes_.size(); i-- > 0;) {
    if (changes_[i].stack != stack)
      continue;
    changes_.erase(changes_.begin() + long(i));
    uncount_item();
  }
}

void Stack_Change_List::note_change(uint32_t count) { changes_.reserve(changes_.size() + count); }

// The stacks of closed changes must still exist here. The destructor drops the notes without
// freeing entries.
void Stack_Change_List::clear() {
  for (const Stack_Change &change : changes_)
    if (change.mode == Stack_Change::closed)
      change.stack->free_entries();
  changes_.clear();
  EPDC_Change_List::clear();
}

uint32_t Stack_Change_List::item_size(uint32_t index) {
  if (index >= changes_.size())
    return 0;
  const Stack_Change &change = changes_[index];
  EPDC_Stack *stack = change.stack;
  uint32_t n = stack->entry_count();
  uint32_t x = changed_of(change, n);
  // The offset table exists only with two or more entries, so a single record follows the header
  // directly.
  uint32_t size = header_bytes + record_bytes(column_kinds_.size()) * n + (n > 1 ? 4 * n : 0);
  // The results are dropped, so these calls matter only for what they do inside the stack before
  // the texts are measured. All entries are asked, not just the changed ones.
  if (x > 0)
    for (uint32_t j = 0; j < n; ++j)
      stack->entry_part(j);
  IString text;
  for (uint32_t j = 0; j < x; ++j) {
    for (uint32_t kind : column_kinds_)
      size += 2 + wire_text_length(stack->column_text(j, kind, text));
    size += 2 + wire_text_length(stack->column_text(j, thread_column, text)) + views_bytes;
  }
  return size;
}

void Stack_Change_List::write_item(EPDC_Stream &stream, uint32_t index) {
  if (index >= changes_.size())
    return;
  const Stack_Change &change = changes_[index];
  EPDC_Stack *stack = change.stack;
  uint32_t n = stack->entry_count();
  uint32_t x = changed_of(change, n);
  stream.put_u32(stack->thread() != nullptr ? stack->thread()->identifier() : 0);
  stream.put_u32(n);
  // The number of the first changed entry, counting the outermost as 1. With 5 entries and 2
  // changed it is 4, and the two filled records below are numbered 4 and 5. A closed stack starts
  // at 1.
  stream.put_u32(change.mode == Stack_Change::closed ? 1 : n - x + 1);
  stream.put_u32(change.mode);
  uint32_t table = stream.position();
  // Records follow the table; each record's offset goes into it as written.
  if (n > 1)
    for (uint32_t k = 0; k < n; ++k)
      stream.put_u32(0);
  uint32_t slot = 0;
  // Fills the next table slot with the current position and returns to it. Slots follow the order
  // of writing, not the entry index, so the changed entries take the first ones.
  auto begin_record = [&]() {
    if (n <= 1)
      return;
    uint32_t record = stream.position();
    stream.seek(table + 4 * slot++);
    stream.put_u32(record);
    stream.seek(record);
  };
  IString text;
  std::vector<IString> texts;
  for (uint32_t j = x; j-- > 0;) {
    begin_record();
    uint32_t record = stream.position();
    texts.clear();
    for (uint32_t kind : column_kinds_)
      texts.push_back(stack->column_text(j, kind, text));
    texts.push_back(stack->column_text(j, thread_column, text));
    uint32_t at = record + record_bytes(column_kinds_.size());
    std::vector<uint32_t> offsets;
    for (const IString &t : texts) {
      offsets.push_back(at);
      at += 2 + wire_text_length(t);
    }
    stream.put_u16(uint16_t(n - j));
    for (size_t c = 0; c < column_kinds_.size(); ++c)
      stream.put_u32(offsets[c]);
    stream.put_u32(0);
    stream.put_u32(offsets.back());
    stream.put_u32(0);
    stream.put_u32(3);
    // By now this offset is just past the last text, which is where the views begin.
    stream.put_u32(at);
    for (const IString &t : texts)
      stream.put_string(t);
    EPDC_Part *part = stack->entry_part(j);
    EPDC_View_Lines lines;
    lines.part_id = part != nullptr ? part->identifier() : 0;
    lines.file_index = 0;
    stream.put_view_locations(3, lines);
  }
  // Blank records keep their full length, as item_size counted them; they follow the changed ones
  // although they stand for outer entries.
  for (uint32_t j = x; j < n; ++j) {
    begin_record();
    for (uint32_t b = 0; b < record_bytes(column_kinds_.size()); ++b)
      stream.put_u8(0);
  }
}
