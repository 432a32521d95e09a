// The engine's model of one debuggee thread, as the program and the tables
// use it.
#pragma once

#include "location_record.hpp"

#include <cstdint>

class EPDC_Model;
class EPDC_Registers;
class EPDC_Stack;
class Program_Thread;

class EPDC_Thread {
public:
  EPDC_Thread(Program_Thread *controller, uint32_t identifier, EPDC_Model *model = nullptr)
      : identifier_(identifier), model_(model), controller_(controller) {}
  EPDC_Thread(const EPDC_Thread &) = delete;
  EPDC_Thread &operator=(const EPDC_Thread &) = delete;
  virtual ~EPDC_Thread() = default;

  uint32_t identifier() const { return identifier_; }
  EPDC_Model *model() const { return model_; }
  Program_Thread *controller() const { return controller_; }
  Location_Record &location() { return location_; }
  uint16_t state() const { return state_; }
  uint16_t run_permission() const { return run_permission_; }
  void set_states(uint16_t state, uint16_t run_permission) {
    state_ = state;
    run_permission_ = run_permission;
  }

  // Refreshes the open stack, registers and local monitors after a stop.
  virtual void refresh() = 0;
  virtual EPDC_Registers *registers() = 0;
  virtual EPDC_Stack *stack() = 0;

  // The first open view puts the thread on the monitor table's list of
  // threads refreshed after a stop; the last one closed takes it off.
  void add_view();
  void release_view();
  uint32_t open_views() const { return open_views_; }

private:
  uint32_t identifier_;
  EPDC_Model *model_;
  Program_Thread *controller_;
  uint32_t open_views_ = 0;
  uint16_t state_ = 99;
  uint16_t run_permission_ = 99;
  Location_Record location_;
};
