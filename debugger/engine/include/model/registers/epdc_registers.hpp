// The registers view of a thread: one row per register of the groups the
// front end opened, numbered program-wide, refreshed after each stop and
// reported to the register change list.
#pragma once

#include "codec/epdc_return_codes.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Model;
class EPDC_Part;
class EPDC_Thread;
class HSL_Register;
class Register_Item;
class Type_Rep_Entry;

class EPDC_Registers {
public:
  EPDC_Registers(EPDC_Model *model, EPDC_Thread *thread);
  EPDC_Registers(const EPDC_Registers &) = delete;
  EPDC_Registers &operator=(const EPDC_Registers &) = delete;
  virtual ~EPDC_Registers();

  // EPDC_RC_OK written, else EPDC_RC_NOT_ACCEPTED with the message text; a write refreshes the
  // monitors and the thread's views.
  uint32_t set_row_value(Register_Item *row, const IString &value, uint32_t word, IString &message);
  // Selector 0 opens every group, n the group numbered n - 1.
  void open_groups(uint32_t selector, uint32_t view_flag);
  void close_groups(uint32_t selector);
  Register_Item *find_row(uint32_t identifier) const;
  void refresh();
  // Every row is sent again as new.
  virtual void start_collecting();
  virtual void set_collecting(bool on) { collecting_ = on; }
  // The thread ends: the rows go without notes.
  void remove_all();
  void note_change(Register_Item *row);
  // The default representation of a value class; 0 while the evaluators
  // give none.
  uint8_t default_representation(uint8_t value_class) const;
  // The engine's own type entry of the value class, or null.
  Type_Rep_Entry *representation(uint8_t value_class) const;
  // 0 when the text names an instruction address the thread was moved to.
  uint32_t set_instruction_address(const IString &text, const HSL_Register &reg);

  const IString &empty_text() const { return empty_text_; }
  EPDC_Thread *thread() const { return thread_; }
  EPDC_Model *model() const { return model_; }
  bool collecting() const { return collecting_; }
  const std::vector<std::unique_ptr<Register_Item>> &rows() const { return rows_; }

protected:
  // Stand-ins of tests.
  EPDC_Registers();

private:
  // A short offset typed while the thread stands in 16-bit code takes the
  // selector of the current address; false when the text is refused.
  bool complete_segmented(IString &text, EPDC_Part *part);
  // Destroys the row at INDEX; the change list keeps no pointer to it.
  void destroy_row(size_t index);
  void release_view();

  EPDC_Model *model_ = nullptr;
  EPDC_Thread *thread_ = nullptr;
  std::vector<std::unique_ptr<Register_Item>> rows_;
  IString empty_text_;
  bool collecting_ = true;
  bool holds_view_ = false;
};
