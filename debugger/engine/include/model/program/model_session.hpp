// What the model, its tables, the program loader and the reply sender ask
// of the session that owns them. The session implements it; the model never
// reaches the session's own classes.
#pragma once

#include "codec/epdc_stream_factory.hpp"

#include <cstdint>

class CUL_OS_Services;
class Debuggee_Program;
class EPDC_Dispatcher;
class EPDC_Model;
class Engine_Capabilities;
class IString;
class Program_Loader;
class Request_Queue;
class Temporary_Breakpoint;

class Model_Session : public EPDC_Stream_Factory {
public:
  virtual EPDC_Dispatcher *dispatcher() const = 0;
  virtual Engine_Capabilities *capabilities() const = 0;
  virtual CUL_OS_Services *os_services() const = 0;
  virtual Request_Queue *request_queue() const = 0;
  virtual Program_Loader *program_loader() const = 0;

  // The current model; a replaced one lives until its command is answered
  // and no loader record holds it.
  virtual EPDC_Model *model() const = 0;
  virtual EPDC_Model *create_model() = 0;
  virtual void set_model(EPDC_Model *model) = 0;
  virtual void hold_model(EPDC_Model *model) = 0;
  virtual void drop_model(EPDC_Model *model) = 0;
  virtual void release_retired_models() = 0;
  // The model's program, or none.
  virtual Debuggee_Program *debuggee_services() const = 0;

  virtual bool is_case_sensitive() = 0;
  virtual const IString &program_name() const = 0;
  virtual void set_program_name(const IString &name) = 0;
  virtual Temporary_Breakpoint *run_to_language_start(uint32_t mode) = 0;
  virtual uint32_t attach_notification() const = 0;
  virtual void set_attach_notification(uint32_t value) = 0;
  virtual void signal_reply_ready() = 0;
};
