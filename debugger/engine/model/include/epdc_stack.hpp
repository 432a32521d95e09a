// The call stack of a thread, as the model drives its change collection and
// the stack change items read it.
#pragma once

#include <istring.hpp>

#include <cstdint>

class EPDC_Part;
class EPDC_Thread;

class EPDC_Stack {
public:
  virtual ~EPDC_Stack() = default;
  virtual void start_collecting() = 0;
  virtual void stop_collecting() = 0;

  // What the stack change items read; a stack without entries answers none.
  virtual EPDC_Thread *thread() { return nullptr; }
  virtual uint32_t entry_count() { return 0; }
  // The part of entry INDEX (0 the innermost), located on first use.
  virtual EPDC_Part *entry_part(uint32_t) { return nullptr; }
  // The text of one column of entry INDEX.
  virtual IString &column_text(uint32_t, uint32_t, IString &text) { return text; }
  // Destroys every entry.
  virtual void free_entries() {}
};
