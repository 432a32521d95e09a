// Stop filters of the run-time hook breakpoints: whether a hit concerns the
// step under way, told to the debuggee's run time through a memory cell.
#pragma once

#include <cstdint>

class EPDC_Breakpoint;
class EPDC_Program;
class Location;

class Step_Filter {
public:
  // CELL is a debuggee variable of the table; not owned, may be null.
  Step_Filter(EPDC_Program *program, Location *cell) : program_(program), cell_(cell) {}
  Step_Filter(const Step_Filter &) = delete;
  Step_Filter &operator=(const Step_Filter &) = delete;
  virtual ~Step_Filter() = default;
  // Not 0 when the hit is relevant.
  virtual uint32_t stop_here(EPDC_Breakpoint *hit) = 0;

protected:
  EPDC_Program *program() const { return program_; }
  Location *cell() const { return cell_; }
  // Writes the 4-byte value into the cell, when there is one.
  void write_cell(uint32_t value);

private:
  EPDC_Program *program_;
  Location *cell_;
};

class Step_Kind_Filter : public Step_Filter {
public:
  using Step_Filter::Step_Filter;
  uint32_t stop_here(EPDC_Breakpoint *hit) override;
};

class Step_Thread_Filter : public Step_Filter {
public:
  using Step_Filter::Step_Filter;
  uint32_t stop_here(EPDC_Breakpoint *hit) override;
};

class Step_Script_Filter : public Step_Filter {
public:
  using Step_Filter::Step_Filter;
  uint32_t stop_here(EPDC_Breakpoint *hit) override;
  void set_script_owner(EPDC_Breakpoint *owner) { owner_ = owner; }

private:
  EPDC_Breakpoint *owner_ = nullptr;
};
