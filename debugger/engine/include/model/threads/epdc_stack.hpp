// The call stack of a thread: filled when its view opens, merged with a new
// walk after each stop, and read by the stack change items.
#pragma once

#include "codec/epdc_return_codes.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Model;
class EPDC_Part;
class EPDC_Thread;
struct Location_Record;
class Stack_Entry;

class EPDC_Stack {
public:
  // Change kinds.
  enum : uint32_t { closed = 1, refreshed = 4, opened = 6 };

  EPDC_Stack(EPDC_Model *model, EPDC_Thread *thread);
  EPDC_Stack(const EPDC_Stack &) = delete;
  EPDC_Stack &operator=(const EPDC_Stack &) = delete;
  virtual ~EPDC_Stack();

  // The view opens: walks the frames and notes them all.
  void build();
  // After a stop: walks again and notes the inner entries that changed.
  void refresh();
  // The view closes; the entries stay until the closing was reported.
  void clear();
  uint32_t take_return_code();
  void take_message(IString &text);
  void note_change(uint32_t changed, uint32_t kind);
  // The debuggee is gone: nothing is noted and the entries are freed.
  virtual void stop_collecting();
  // An open stack is built again.
  virtual void start_collecting();
  // Entry number N counts from the outermost frame (1); 0 for a number
  // outside 1 .. count, 2 for an entry that stands at an inlined call, whose
  // place is the source line of the call (its file and line), no_view for
  // the row that ends a walk that failed (no frame, no place), 1 for others.
  static constexpr uint32_t no_view = 3;
  uint32_t entry_location(uint32_t number, Location_Record &record);

  // What the stack change items read; index 0 is the innermost frame.
  virtual EPDC_Thread *thread() { return thread_; }
  virtual uint32_t entry_count() { return uint32_t(entries_.size()); }
  // The part of entry INDEX, located on first use.
  virtual EPDC_Part *entry_part(uint32_t index);
  // The text of one column of entry INDEX.
  virtual IString &column_text(uint32_t index, uint32_t column, IString &text);
  // Destroys every entry.
  virtual void free_entries();

  EPDC_Model *model() const { return model_; }
  bool is_open() const { return open_; }
  bool collecting() const { return collecting_; }
  Stack_Entry *entry(uint32_t index) const {
    return index < entries_.size() ? entries_[index].get() : nullptr;
  }

protected:
  // Stand-ins of tests answer the item reads themselves.
  EPDC_Stack();

private:
  using Entries = std::vector<std::unique_ptr<Stack_Entry>>;
  // 0 and 6 end the walk normally; other codes are failures.
  uint16_t walk(Entries &into);
  // Return code and message of a failed walk; false for 0 and 6.
  bool note_failure(uint16_t code);
  // The text of a walk that failed with CODE (the debuggee layer's).
  void failure_text(uint16_t code, IString &text);
  uint32_t merge(Entries &fresh);
  void number_recursions();

  EPDC_Model *model_ = nullptr;
  EPDC_Thread *thread_ = nullptr;
  Entries entries_;
  uint32_t return_code_ = EPDC_RC_OK;
  IString message_;
  bool open_ = false;
  bool collecting_ = true;
};
