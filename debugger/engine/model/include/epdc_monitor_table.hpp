// The expression monitors of a model, as the model and its tables use them.
#pragma once

class EPDC_Module;
class EPDC_Thread;

class EPDC_Monitor_Table {
public:
  virtual ~EPDC_Monitor_Table() = default;
  virtual void set_collecting(bool on) = 0;
  // Re-records every monitor; sets the collecting flag.
  virtual void start_collecting() = 0;
  virtual void module_loaded(EPDC_Module *module) = 0;
  virtual void module_gone(EPDC_Module *module) = 0;
  virtual void thread_ended(EPDC_Thread *thread) = 0;
  // Monitors and storage views after a reported stop.
  virtual void refresh() = 0;
  // The threads with open views, refreshed after a stop.
  virtual void add_thread(EPDC_Thread *) {}
  virtual void remove_thread(EPDC_Thread *) {}
};
