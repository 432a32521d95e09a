// Starts, attaches to and ends debuggee processes for the session, keeps a
// record of each process the starter reports, and turns the end of a process
// into the program's stop.
#pragma once

#include "cul/cul_list.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Debuggee_OS;
class CUL_OS_Services;
class Loader_Process_Record;
class Loader_Starter_Listener;
class Model_Session;
class Process;
class Program_Process;
class Process_Description;
class Program_Model;
class Program_Model_Root;

class Program_Loader {
public:
  Program_Loader(Model_Session *session, Program_Model_Root *root);
  Program_Loader(const Program_Loader &) = delete;
  Program_Loader &operator=(const Program_Loader &) = delete;
  // Leaves the starter and drops the records still held.
  virtual ~Program_Loader();

  // Keeps the file name without extension of each path.
  virtual void take_program_names(const std::vector<IString> &paths);
  // 0, or the starter's failure.
  virtual uint16_t attach(const Process_Description &entry, const IString &text);
  virtual void add_wanted_process(Process *process);
  virtual void release_current();
  // Mode 0 lets the process go, 1 ends it, 2 leaves it debugged apart;
  // 1 when handled.
  virtual uint32_t end_process(Loader_Process_Record *record, uint32_t mode);
  virtual uint32_t reserved() { return 0; }
  virtual Loader_Process_Record *record_for(const Process *object);
  virtual Loader_Process_Record *record_by_identifier(const IString &identifier);
  // 0 when the program was started, 1 when nothing was.
  virtual uint16_t start_program(uint32_t keep_session, const IString &name,
                                 const IString &parameters, uint32_t path_list_offset,
                                 uint32_t start_words);
  virtual void adopt_record(Loader_Process_Record *record);
  virtual uint32_t keep_session_word() { return keep_session_; }
  // Ends every process; the reply goes when the last one has ended. Without
  // END_EVERY a process reported as started is let go instead.
  virtual void end_all(bool end_every = false);
  // The session is going: every record lets go of its debuggee object while
  // the model it was debugged under is still there, then of the model.
  void release_models();
  virtual void last_notification() {}

  void set_starter(Debuggee_OS *starter);
  Debuggee_OS *starter() const { return starter_; }
  // The words of a blank-separated path list, each in canonical form.
  void split_path_list(std::vector<IString> &result, const IString &text);
  void process_reported(Process *process, uint8_t flag);
  void process_exiting(Process *object);
  void process_ended(Process *object);
  // The record's debuggee object goes back to its program, after the model's
  // threads have left it.
  void release_debuggee(Loader_Process_Record *record);
  // The program model is about to delete DEBUGGEE: its record forgets it.
  void debuggee_going(Program_Process *debuggee);
  // The records debugged under a model, in record order.
  const std::vector<Loader_Process_Record *> &active_records();
  CUL_Pointer_List<Process_Description> &system_processes(bool keep);

  const std::vector<IString> &program_names() const { return program_names_; }
  const std::vector<std::unique_ptr<Loader_Process_Record>> &records() const { return records_; }
  Loader_Process_Record *current_record() const { return current_; }
  // The process requests switch between the records.
  void make_current(Loader_Process_Record *record) { current_ = record; }
  // The process of the current record, or none.
  Process *debuggee() const;
  const IString &program_text() const { return program_text_; }
  // The text of the next reported stop; empty once it was handed on.
  const IString &stop_text() const { return stop_text_; }
  void set_stop_text(const IString &text) { stop_text_ = text; }
  // Set from a process's exit until its end has been handled.
  uint32_t exit_seen() const { return exit_seen_; }
  uint32_t started() const { return started_; }
  uint32_t pending_ends() const { return pending_ends_; }
  // Not 0 while a process end is handled.
  uint32_t busy() const { return busy_; }
  void set_busy(uint32_t busy) { busy_ = busy; }
  Model_Session *session() const { return session_; }

private:
  bool should_debug(Loader_Process_Record *record);
  uint32_t request_under_way() const;
  // The stop text and reason of an ended process when none is pending.
  void note_process_end(bool current, const Process *process);
  // The stop text of the end of PROCESS, with its exit code.
  void end_text(const Process &process, CUL_OS_Services &os);
  // Hands the stop text and code to the program of the session's model.
  void report_stop();
  Program_Model *program_model() const;
  void set_exception_actions(Process *process, bool pass_all);
  std::unique_ptr<Loader_Process_Record> take_record(Loader_Process_Record *record);

  Loader_Process_Record *current_ = nullptr;
  std::unique_ptr<Loader_Starter_Listener> listener_;
  CUL_Pointer_List<Process_Description> system_processes_{1};
  Model_Session *session_;
  uint32_t started_ = 0;
  Program_Model_Root *root_;
  uint32_t keep_session_ = 1;
  IString program_text_;
  IString stop_text_;
  std::vector<IString> program_names_;
  uint32_t first_adoption_ = 1;
  uint32_t pending_ends_ = 0;
  uint32_t exit_seen_ = 0;
  uint32_t busy_ = 0;
  Debuggee_OS *starter_ = nullptr;
  uint16_t stop_code_ = 0;
  Loader_Process_Record *newest_ = nullptr;
  std::vector<Loader_Process_Record *> active_;
  std::vector<std::unique_ptr<Loader_Process_Record>> records_;
  std::vector<Process *> wanted_;
  std::vector<std::unique_ptr<Process_Description>> system_entries_;
  // Items posted for later hold it weakly.
  std::shared_ptr<Program_Loader *> alive_;
};
