// The root of the program model: what the engine core asks of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CUL_OS_Services;
class Debuggee_OS;
class Engine_Host_Services;
class Intel_Instruction_Set;
class Program_Model_Observer;
class Request_Queue;

// Events the program model reports to its observers.
class Program_Model_Observer {
public:
  virtual void program_started() = 0;
  virtual void program_start_failed(const char *message) = 0;
  virtual void system_attached(void *object, uint32_t argument) = 0;
  virtual void unused() = 0;
  virtual void process_added(void *debuggee) = 0;
  // Told before the debuggee object goes.
  virtual void process_removed(void *debuggee) = 0;
  virtual ~Program_Model_Observer() = default;
};

class Program_Model_Root {
public:
  Program_Model_Root(Engine_Host_Services *host, Request_Queue *queue);
  Program_Model_Root(const Program_Model_Root &) = delete;
  Program_Model_Root &operator=(const Program_Model_Root &) = delete;
  virtual ~Program_Model_Root();

  // The debuggee's operating-system layer, made on first use; null when there
  // is none.
  virtual Debuggee_OS *system() = 0;

  void add_observer(Program_Model_Observer *observer);
  // Takes out the last equal entry; a broadcast under way skips nobody.
  void remove_observer(Program_Model_Observer *observer);
  const std::vector<Program_Model_Observer *> &observers() const {
    return observers_;
  }

  // The instruction set of the host's machine, null without one.
  const Intel_Instruction_Set *instruction_set() const;

  Engine_Host_Services *host_services() const { return host_; }
  Request_Queue *request_queue() const { return queue_; }
  CUL_OS_Services *os_services() const;

protected:
  // Calls every observer; one may remove itself or another during the call.
  template <class Call> void broadcast(Call call) {
    for (cursor_ = 0; cursor_ < observers_.size(); ++cursor_)
      call(observers_[cursor_]);
  }

private:
  Engine_Host_Services *host_;
  Request_Queue *queue_;
  std::vector<Program_Model_Observer *> observers_;
  size_t cursor_ = 0;
};
