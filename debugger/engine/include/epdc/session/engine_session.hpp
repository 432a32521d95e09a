// The engine session: one debugging connection.
#pragma once

#include "model/program/model_session.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class CUL_OS_Services;
class Debuggee_Program;
class EPDC_Dispatcher;
class EPDC_Model;
class EPDC_Stream;
class HSL_Register_Group;
class Location;
class Engine_Capabilities;
class Process;
class Program_Loader;
class Program_Model_Root;
class Request_Queue;
class Session_Model_Listener;
class Temporary_Breakpoint;

class Engine_Session : public Model_Session {
public:
  // Stack column row: title message, field, two layout words, shown at start.
  using Stack_Column = uint32_t[5];
  // Process column row: title message, column kind, words a and b.
  using Process_Column = uint32_t[4];

  Engine_Session(uint32_t level, uint16_t platform_code, Program_Model_Root *root,
                 Request_Queue *queue);
  Engine_Session(const Engine_Session &) = delete;
  Engine_Session &operator=(const Engine_Session &) = delete;
  ~Engine_Session() override;

  std::unique_ptr<EPDC_Stream> make_stream(uint8_t kind, uint32_t length,
                                           const void *source) override;
  uint32_t text_encoding() const override { return text_encoding_; }

  void signal_reply_ready() override;
  virtual IString &help_file_name(IString &result, const IString &input);
  virtual IString &information_file_name(IString &result, const IString &input);
  virtual void expand_tabs(IString &line);
  virtual uint32_t allows_addresses_outside_parts() { return 0; }
  virtual uint32_t allows_code_writes() { return 0; }
  // Whether source files are looked for and read when first shown.
  virtual bool verifies_source_files() { return true; }
  virtual uint32_t exact_stack() { return 1; }
  virtual const char *replacement_char() { return "."; }
  virtual uint32_t allows_attach_without_file() { return 0; }
  bool is_case_sensitive() override { return true; }
  virtual uint32_t accepts_display_style(uint16_t) { return 1; }
  virtual bool accepts_address_style(uint16_t style) { return style < 4; }
  // A model that a new one replaces lives on until the command that holds it
  // has been answered (release_retired_models).
  EPDC_Model *create_model() override;
  virtual EPDC_Model *recreate_model(EPDC_Model *model);
  void set_model(EPDC_Model *model) override;
  virtual void halt(uint32_t argument);
  virtual uint32_t extra_text_count() { return 0; }
  virtual const Stack_Column *stack_columns() { return nullptr; }
  virtual uint32_t stack_column_count() { return 0; }
  virtual uint32_t initialize_reply_word() { return 0; }
  virtual const Process_Column *process_columns() { return nullptr; }
  virtual uint32_t process_column_count() { return 0; }
  virtual IString &main_ecb_symbol(IString &result);
  virtual bool is_java_runtime_module(const IString &name);
  // At the first stop after the start: runs on to where the language's run
  // time starts (mode 0) or to the initial view (mode 1). The breakpoint of
  // that run, or none when the debuggee does not run on.
  Temporary_Breakpoint *run_to_language_start(uint32_t mode) override;
  // Runs a started debuggee to its first stop: the program's entry, the
  // main event control block's code, the initial view; 0 when nothing ran.
  virtual uint32_t start_to_first_stop();
  // Ends every debuggee process; the reply follows the last end.
  virtual void notify_loader();

  // The compiled-Java initial location the start keeps for mode 1.
  void set_pending_start(std::unique_ptr<Location> location);

  // The machine's default register group first, then its groups of kind 1
  // in order; empty without a debuggee machine.
  const std::vector<const HSL_Register_Group *> &register_groups();
  // Destroys the models replaced since the last reply that no loader record
  // holds.
  void release_retired_models() override;
  // A loader record holds the model while its process is debugged under it.
  void hold_model(EPDC_Model *model) override;
  void drop_model(EPDC_Model *model) override;
  size_t retired_model_count() const { return retired_models_.size(); }

  void set_client_type(uint8_t client_type);
  void set_message_language(const IString &locale);
  // The model's debuggee-services object, or none.
  Debuggee_Program *debuggee_services() const override;
  bool no_start_needed() const;

  EPDC_Dispatcher *dispatcher() const override { return dispatcher_.get(); }
  Engine_Capabilities *capabilities() const override { return capabilities_.get(); }
  EPDC_Model *model() const override { return model_; }
  Program_Loader *program_loader() const override { return loader_.get(); }
  Request_Queue *request_queue() const override { return queue_; }
  CUL_OS_Services *os_services() const override { return os_services_; }
  Program_Model_Root *program_model_root() const { return root_; }
  uint32_t level() const { return level_; }
  uint16_t platform_code() const { return platform_code_; }
  uint32_t tab_width() const { return tab_width_; }
  uint32_t tab_grid() const { return tab_grid_; }
  bool trace_on() const { return trace_on_; }
  const IString &trace_file_name() const { return trace_file_name_; }
  uint32_t language_word() const { return language_word_; }
  void set_language_word(uint32_t word) { language_word_ = word; }
  void set_text_encoding(uint32_t encoding) { text_encoding_ = encoding; }
  uint32_t client_type() const { return client_type_; }
  const IString &program_name() const override { return program_name_; }
  void set_program_name(const IString &name) override { program_name_ = name; }
  uint32_t attach_notification() const override { return attach_notification_; }
  void set_attach_notification(uint32_t value) override { attach_notification_ = value; }

protected:
  // The subclass makes these in its constructor.
  void set_dispatcher(std::unique_ptr<EPDC_Dispatcher> dispatcher);
  void set_capabilities(std::unique_ptr<Engine_Capabilities> capabilities);
  void set_program_loader(std::unique_ptr<Program_Loader> loader);
  void set_tab_width(uint32_t width) { tab_width_ = width; }
  void set_tab_grid(uint32_t grid) { tab_grid_ = grid; }

private:
  std::unique_ptr<Location> pending_start_;
  std::unique_ptr<Session_Model_Listener> listener_;
  std::unique_ptr<EPDC_Dispatcher> dispatcher_;
  IString program_name_;
  std::unique_ptr<Engine_Capabilities> capabilities_;
  EPDC_Model *model_ = nullptr;
  std::vector<std::unique_ptr<EPDC_Model>> retired_models_;
  std::vector<EPDC_Model *> held_models_;
  std::vector<const HSL_Register_Group *> register_groups_;
  Request_Queue *queue_;
  CUL_OS_Services *os_services_;
  uint32_t level_;
  Program_Model_Root *root_;
  uint16_t platform_code_;
  std::unique_ptr<Program_Loader> loader_;
  uint32_t tab_width_ = 8;
  uint32_t tab_grid_ = 0;
  bool trace_on_ = false;
  IString trace_file_name_;
  uint32_t attach_notification_ = 0;
  uint32_t language_word_ = 0xFFFFFFFF;
  uint32_t text_encoding_ = 0x80;
  uint32_t client_type_ = 0xFFFFFFFF;
};
