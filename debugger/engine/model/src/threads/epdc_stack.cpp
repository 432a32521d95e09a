/*
 * Turns the frames of a debuggee thread into rows for a stack view and keeps them current between
 * stops. Entries are stored innermost first, while the numbers shown to the user count from 1 at
 * the outermost. A build walks the whole stack into an emptied list; a refresh walks into a second
 * list and merges it, so entries for unchanged outer frames survive with what they have already
 * looked up. Changes go to the dispatcher only while collecting is on, and a failed walk leaves a
 * code and a message to be taken later.
 */
#include "model/threads/epdc_stack.hpp"

#include "codec/epdc_return_codes.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/location.hpp"
#include "idsl/thread.hpp"
#include "model/locations/location_record.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/threads/stack_entry.hpp"
#include "program/program_thread.hpp"
#include "readers/debug_records.hpp"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The ordinary end of a walk. It is also the answer when there is no thread to walk, so that case
// gives an empty stack and not a failure.
constexpr uint16_t no_more_frames = 6;
constexpr uint16_t walk_refused = 7;

IString &location_text(const Location *location, IString &text) {
  if (location == nullptr)
    return text = IString();
  return location->to_text(text);
}

IString &decimal_text(uint32_t value, IString &text) {
  return text = IString(std::to_string(value).c_str());
}

// The source line of a caller's call site, when its part has debug data: a
// person reads a line where a return address says little.
bool line_text(EPDC_Thread *thread, Stack_Entry &entry, const Stack_Frame &frame, IString &text) {
  // On false the text is untouched and the caller falls back to an address. A source line of 0
  // counts as no line.
  EPDC_Part *part = entry.part();
  if (part == nullptr || (part->flags() & EPDC_Part::has_debug_info) == 0 || thread == nullptr ||
      thread->controller() == nullptr || frame.code_address() == nullptr)
    return false;
  std::unique_ptr<Source_Location> source =
      thread->controller()->source_location(frame.code_address()->address());
  if (source == nullptr || source->line == 0)
    return false;
  text = IString(("Line " + std::to_string(source->line)).c_str());
  return true;
}

Thread *debuggee_thread(EPDC_Thread *thread) {
  if (thread == nullptr || thread->controller() == nullptr)
    return nullptr;
  return thread->controller()->thread();
}

} // namespace

EPDC_Stack::EPDC_Stack(EPDC_Model *model, EPDC_Thread *thread) : model_(model), thread_(thread) {}

EPDC_Stack::EPDC_Stack() = default;

EPDC_Stack::~EPDC_Stack() = default;

// Appends to the list, so the caller passes an empty one. The loop has no bound of its own: it
// ends when get_frame returns a nonzero code, and that code is the result.
uint16_t EPDC_Stack::walk(Entries &into) {
  Thread *walker = debuggee_thread(thread_);
  if (walker == nullptr)
    return no_more_frames;
  uint32_t word = walker->thread_word();
  for (uint32_t i = 0;; ++i) {
    Stack_Frame frame;
    uint16_t code = walker->get_frame(frame, i);
    if (code != 0 && code != no_more_frames) {
      // A walk that could not go on: its last row says so.
      auto end = std::make_unique<Stack_Entry>(this, word);
      IString text;
      failure_text(code, text);
      end->set_walk_end(text);
      into.push_back(std::move(end));
    }
    if (code != 0)
      return code;
    // The code of each inlined call around the frame's code is an entry of its own.
    std::vector<Inlined_Frame> shown{Inlined_Frame{}};
    // A frame without a code address keeps the single default level and still gets its row.
    // Otherwise each level becomes a row holding the same frame, so one frame with three levels
    // fills three rows.
    if (frame.code_address() != nullptr)
      shown = thread_->controller()->shown_frames(i, frame.code_address()->address());
    for (const Inlined_Frame &level : shown) {
      auto entry = std::make_unique<Stack_Entry>(this, word);
      entry->frame() = frame;
      entry->set_shown(level);
      into.push_back(std::move(entry));
    }
  }
}

// Code 7 picks message 161, any other code 225. Without OS services the text stays as it was.
void EPDC_Stack::failure_text(uint16_t code, IString &text) {
  CUL_OS_Services *os = model_ == nullptr ? nullptr : model_->session()->os_services();
  if (os != nullptr)
    os->message_text(text, code == walk_refused ? 161 : 225);
}

// True only for a real failure. The code and the message are kept here until they are taken, and a
// later walk that succeeds does not reset them.
bool EPDC_Stack::note_failure(uint16_t code) {
  if (code == 0 || code == no_more_frames)
    return false;
  return_code_ = EPDC_RC_WALK_FAILED;
  failure_text(code, message_);
  return true;
}

void EPDC_Stack::build() {
  open_ = true;
  free_entries();
  note_failure(walk(entries_));
  number_recursions();
  note_change(entry_count(), opened);
}

void EPDC_Stack::refresh() {
  // The old entries must outlive the walk, because merge compares against them.
  Entries fresh;
  uint16_t code = walk(fresh);
  // After a failure there is nothing to merge: the rows that were reached, with the closing
  // failure row, replace the old list whole.
  if (note_failure(code) || fresh.empty()) {
    entries_ = std::move(fresh);
    note_change(0, refreshed);
    return;
  }
  uint32_t changed = merge(fresh);
  if (changed == 0)
    return;
  number_recursions();
  note_change(changed, refreshed);
}

// Matches both lists from the outermost end, since calls and returns alter the inner end. With old
// A,B,C and fresh X,Y,B,C, innermost first, C and B match, leaving o at 0 and n at 1. The result
// is X,Y from the fresh list and B,C from the old one, and 2 is returned. The fresh list must not
// be empty.
uint32_t EPDC_Stack::merge(Entries &fresh) {
  long o = long(entries_.size()) - 1;
  long n = long(fresh.size()) - 1;
  auto same = [](const Stack_Entry &a, const Stack_Entry &b) {
    return a.frame() == b.frame() && a.shown().inlined == b.shown().inlined &&
           a.shown().calling == b.shown().calling;
  };
  while (o >= 0 && n >= 0 && same(*entries_[size_t(o)], *fresh[size_t(n)])) {
    --o;
    --n;
  }
  // Every entry matched, so the lists have equal length, and as the fresh one is not empty both
  // have a front.
  if (o < 0 && n < 0) {
    // Same frames: only the innermost entry may have a new part or function.
    uint32_t changed = *entries_.front() != *fresh.front() ? 1 : 0;
    entries_.front() = std::move(fresh.front());
    return changed;
  }
  auto *session = dynamic_cast<Engine_Session *>(model_->session());
  uint32_t exact = session != nullptr ? session->exact_stack() : 1;
  // Without exact_stack, one matching frame more is taken from the fresh list and counted as
  // changed: in the example above B is replaced too and the result is 3.
  if (exact == 0 && n >= 0 && size_t(n + 1) < fresh.size() && size_t(o + 1) < entries_.size()) {
    ++o;
    ++n;
  }
  Entries merged;
  merged.reserve(size_t(n + 1) + entries_.size() - size_t(o + 1));
  for (long i = 0; i <= n; ++i)
    merged.push_back(std::move(fresh[size_t(i)]));
  for (size_t i = size_t(o + 1); i < entries_.size(); ++i)
    merged.push_back(std::move(entries_[i]));
  entries_ = std::move(merged);
  // When frames were only popped, n is below 0 and nothing fresh is used. The answer is still 1,
  // because refresh takes 0 to mean that nothing changed.
  return n < 0 ? 1 : uint32_t(n + 1);
}

void EPDC_Stack::number_recursions() {
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    // Entries kept by a merge carry levels from the last numbering. All must be 0 first, because a
    // nonzero level marks an entry as already counted below.
    entries_[i]->set_level(0);
    entry_part(i);
  }
  for (size_t i = entries_.size(); i-- > 0;) {
    // The code of an inlined call is no call of the function it is in.
    Stack_Entry &outer = *entries_[i];
    if (outer.level() != 0 || outer.function() == nullptr || outer.shown().inlined != nullptr)
      continue;
    // The outermost call of a function keeps 0 and calls further in count up. For f,g,f,f,
    // innermost first, the levels become 2,0,1,0.
    uint32_t counter = 1;
    for (size_t j = i; j-- > 0;) {
      Stack_Entry &inner = *entries_[j];
      if (inner.level() == 0 && inner.function() == outer.function() &&
          inner.shown().inlined == nullptr)
        inner.set_level(counter++);
    }
  }
}

// The entries themselves stay. With open_ false, start_collecting will not build them again.
void EPDC_Stack::clear() {
  open_ = false;
  return_code_ = EPDC_RC_OK;
  note_change(0, closed);
}

void EPDC_Stack::free_entries() { entries_.clear(); }

uint32_t EPDC_Stack::take_return_code() {
  uint32_t code = return_code_;
  return_code_ = EPDC_RC_OK;
  return code;
}

void EPDC_Stack::take_message(IString &text) {
  text = message_;
  message_ = IString();
}

void EPDC_Stack::note_change(uint32_t changed, uint32_t kind) {
  if (!collecting_ || model_ == nullptr)
    return;
  if (EPDC_Dispatcher *dispatcher = model_->session()->dispatcher())
    dispatcher->add_stack_change(this, changed, kind);
}

void EPDC_Stack::stop_collecting() {
  collecting_ = false;
  free_entries();
}

void EPDC_Stack::start_collecting() {
  collecting_ = true;
  if (open_)
    build();
}

// The number counts from the outermost entry: of five entries, 5 is index 0 and 1 is index 4. The
// result is 0 for no location, 1 for one found by address, 2 for the line of an inlined call, and
// no_view for the row that ends a failed walk.
uint32_t EPDC_Stack::entry_location(uint32_t number, Location_Record &record) {
  if (number == 0 || number > entries_.size())
    return 0;
  Stack_Entry &entry = *entries_[entries_.size() - number];
  const Location *code = entry.frame().code_address();
  if (entry.is_walk_end())
    return no_view;
  if (code == nullptr)
    return 0;
  model_->program()->location_of_address(record, code->address(), thread_);
  // An entry that stands at an inlined call: its place is the call's line,
  // which no address of its own gives.
  if (const Block_Record *call = entry.shown().calling) {
    EPDC_Part *part = entry.part();
    Source_File_Node *file = call_file(entry.shown().scope, *call);
    if (part != nullptr && file != nullptr) {
      record.file = part->file_number_of(file);
      record.source_line = call->call_line;
      return 2;
    }
  }
  return 1;
}

EPDC_Part *EPDC_Stack::entry_part(uint32_t index) {
  return index < entries_.size() ? entries_[index]->part() : nullptr;
}

IString &EPDC_Stack::column_text(uint32_t index, uint32_t column, IString &text) {
  if (index >= entries_.size())
    return text = IString();
  Stack_Entry &entry = *entries_[index];
  const Stack_Frame &frame = entry.frame();
  // The row that ends a walk that failed has its number and its text.
  if (entry.is_walk_end() && column != 0 && column != 9)
    return text = column == 1 ? entry.walk_end() : IString();
  switch (column) {
  case 0:
    // The same numbering that entry_location accepts.
    return decimal_text(uint32_t(entries_.size()) - index, text);
  case 1:
    if (const IString *name = entry.function_name())
      return text = *name;
    return location_text(frame.code_address(), text);
  case 2: {
    text = IString();
    if (EPDC_Part *part = entry.part(); part != nullptr && part->module() != nullptr)
      text = part->module()->name();
    if (text.length() == 0)
      text = "CREATED";
    return text;
  }
  case 3:
    // Tries the most readable form first: an inlined call's line, then a source line, then a plain
    // address. The innermost row gets two blanks.
    if (index == 0)
      return text = "  ";
    if (const Block_Record *call = entry.shown().calling)
      return text = IString(("Line " + std::to_string(call->call_line)).c_str());
    if (line_text(thread_, entry, frame, text))
      return text;
    return location_text(frame.location_address(), text);
  case 4:
    return decimal_text(entry.level(), text);
  case 5:
    return location_text(frame.first(), text);
  case 6:
    return location_text(frame.frame_base(), text);
  case 7:
    return decimal_text(frame.frame_word(), text);
  case 9: {
    char digits[16];
    std::snprintf(digits, sizeof digits, "0x%08X", entry.thread_word());
    return text = digits;
  }
  default:
    return text = "0";
  }
}
