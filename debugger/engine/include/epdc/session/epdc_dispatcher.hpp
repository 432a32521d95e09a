// The session's switchboard: request code to command, and the change lists.
#pragma once

#include "codec/epdc_change_list.hpp"
#include "cul/cul_list.hpp"
#include "epdc/session/epdc_command.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

class Capability_Change_List;
class EPDC_Breakpoint;
class EPDC_Change_List;
class EPDC_Command;
class EPDC_Model;
class EPDC_Module;
class EPDC_Monitor;
class EPDC_Stack;
class Register_Item;
class EPDC_Part;
class EPDC_Stream;
class EPDC_Thread;
class Engine_Capabilities;
class Engine_Session;
class Storage_Change_List;
class Storage_Change_Source;

class EPDC_Dispatcher {
public:
  using Command_Maker = std::unique_ptr<EPDC_Command> (*)(EPDC_Stream &request, EPDC_Model *model);

  explicit EPDC_Dispatcher(Engine_Session *session);
  EPDC_Dispatcher(const EPDC_Dispatcher &) = delete;
  EPDC_Dispatcher &operator=(const EPDC_Dispatcher &) = delete;
  virtual ~EPDC_Dispatcher();

  virtual void note_change(uint32_t list_kind, uint32_t count);
  virtual uint32_t changed_bits();
  virtual void build_change_packets(CUL_Pointer_List<EPDC_Stream> &packets, uint32_t bits);
  virtual void clear_lists();
  virtual std::unique_ptr<EPDC_Command> handle_other(EPDC_Stream &request, EPDC_Model *model);

  // Makes the command of the request's code and keeps it as the current
  // command.
  EPDC_Command *dispatch(EPDC_Stream &request);
  void clear_changes();

  // The row of a request code; later requests add theirs.
  void set_maker(uint32_t code, Command_Maker maker);
  // Installs the change list of its kind (replacing one there).
  void set_change_list(std::unique_ptr<EPDC_Change_List> list);
  EPDC_Change_List *change_list(uint32_t list_kind) const;

  void add_storage_change(Storage_Change_Source *monitor);
  void add_capability_change(Engine_Capabilities *capabilities);
  // Record one changed object in the list of its kind, when one is installed.
  void add_part_change(EPDC_Part *part);
  void add_module_change(EPDC_Module *module);
  void add_thread_change(EPDC_Thread *thread);
  void add_breakpoint_change(EPDC_Breakpoint *breakpoint);
  void add_register_change(Register_Item *row);
  void add_monitor_change(EPDC_Monitor *monitor);
  // The list takes the deleted monitor and destroys it.
  void add_deleted_monitor(std::unique_ptr<EPDC_Monitor> monitor);
  void add_stack_change(EPDC_Stack *stack, uint32_t changed, uint32_t mode);
  // Drop the live notes of an object that goes before they are written.
  void forget_part(const EPDC_Part *part);
  void forget_module(const EPDC_Module *module);
  void forget_thread(const EPDC_Thread *thread);
  void forget_breakpoint(const EPDC_Breakpoint *breakpoint);

  EPDC_Command *current_command() const { return current_.get(); }
  std::unique_ptr<EPDC_Command> take_current_command() { return std::move(current_); }
  void set_current_command(std::unique_ptr<EPDC_Command> command) { current_ = std::move(command); }
  uint32_t request_code() const { return request_code_; }
  Engine_Session *session() const { return session_; }

private:
  static int slot_of(uint32_t list_kind);

  Engine_Session *session_;
  std::unique_ptr<EPDC_Command> current_;
  uint32_t request_code_ = 0;
  std::map<uint32_t, Command_Maker> makers_;
  // One slot per list kind, in the order the packets are sent.
  std::array<std::unique_ptr<EPDC_Change_List>, 9> lists_;
};
