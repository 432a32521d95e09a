// The program loader's record of one debuggee process: the model it is
// debugged under, and the debuggee object made for it.
#pragma once

#include <cstdint>

class EPDC_Model;
class Process;
class Program_Loader;
class Program_Process;

class Loader_Process_Record {
public:
  // A set FLAG ends the process at the end instead of letting it go.
  Loader_Process_Record(Program_Loader *loader, Process *process, bool flag);
  Loader_Process_Record(const Loader_Process_Record &) = delete;
  Loader_Process_Record &operator=(const Loader_Process_Record &) = delete;
  // Gives back the model it held and releases the debuggee object.
  virtual ~Loader_Process_Record();

  virtual void process_exiting(Process *object);
  virtual void adopt();
  virtual void add_use() { ++uses_; }
  virtual void drop_use() { --uses_; }
  // The debuggee object the session's program makes for the process, now
  // watched by the model's part table; none when none was made.
  virtual Program_Process *attach();
  // The program's answer, or 0 when nothing was released.
  virtual int release(bool keep);
  // Lets the process go on undebugged.
  virtual void let_go();
  // Lets the process go, or ends it when the flag or FORCE is set.
  virtual void end(bool force = false);

  EPDC_Model *model() const { return model_; }
  // Held until the record goes or takes another.
  void set_model(EPDC_Model *model);
  Process *process() const { return process_; }
  Program_Process *debuggee() const { return debuggee_; }
  // Stops watching the debuggee: the model's part table leaves it.
  void unwatch();
  // The debuggee object is about to be deleted: stops watching it and forgets it.
  void forget_debuggee();
  bool flag() const { return flag_; }
  uint32_t uses() const { return uses_; }

private:
  EPDC_Model *model_ = nullptr;
  Process *process_;
  Program_Process *debuggee_ = nullptr;
  bool flag_;
  Program_Loader *loader_;
  uint32_t uses_ = 0;
};
