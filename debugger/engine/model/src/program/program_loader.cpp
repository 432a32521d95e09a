/*
 * Starts, attaches to and ends debugged processes, and keeps one record for each process reported
 * to it. A reported process gets a record first; adopt_record then either makes it the current one
 * and gives it the session's model, or lets it go. When a process exits, process_exiting reports
 * it, and process_ended releases what the record holds, removes it and answers a command still
 * waiting. The fields started_, current_ and pending_ends_ link these calls, so the order of steps
 * within them matters.
 */
#include "model/program/program_loader.hpp"

#include "cul/unsigned_bits.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc/session/loader_process_record.hpp"
#include "epdc/session/loader_starter_listener.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/address_space.hpp"
#include "idsl/debuggee_os.hpp"
#include "idsl/exception_kind.hpp"
#include "idsl/module.hpp"
#include "idsl/process.hpp"
#include "idsl/process_description.hpp"
#include "images/image_file.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_model.hpp"
#include "transport/request_queue.hpp"

#include <algorithm>
#include <charconv>

namespace {

// Texts of a program's end.
constexpr uint32_t ended_with_code_message = 264, ended_by_exception_message = 265,
                   ended_by_signal_message = 269;

// An exit of a process the engine does not work on now, handled after the
// request under way. A loader that is gone by then leaves it undone.
class Deferred_Exit_Item : public Queue_Work_Item {
public:
  Deferred_Exit_Item(std::weak_ptr<Program_Loader *> loader, Process *process)
      : loader_(std::move(loader)), process_(process) {}
  // The record is looked up again by process, because it may have been removed between posting and
  // running.
  void execute() override {
    std::shared_ptr<Program_Loader *> loader = loader_.lock();
    if (loader == nullptr)
      return;
    if (Loader_Process_Record *record = (*loader)->record_for(process_))
      record->let_go();
  }

private:
  std::weak_ptr<Program_Loader *> loader_;
  // Serves only as a key compared in record_for and is not dereferenced, so it may outlive its
  // process.
  Process *process_;
};

bool is_request(uint32_t code, std::initializer_list<uint32_t> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Nothing stops once the debugged process is gone: a command that waits for
// its stop is answered now, from the model it was made for.
void answer_waiting_command(Model_Session *session) {
  EPDC_Dispatcher *dispatcher = session->dispatcher();
  EPDC_Command *command = dispatcher->current_command();
  // While a request is being dispatched it will be answered by its own handler; with no current
  // command nobody is waiting.
  if (command == nullptr || dispatcher->request_code() != 0)
    return;
  EPDC_Model *model = command->model();
  if (model != nullptr && model->execution_state() != 1)
    model->set_execution_state(1);
}

} // namespace

Program_Loader::Program_Loader(Model_Session *session, Program_Model_Root *root)
    : session_(session), root_(root), alive_(std::make_shared<Program_Loader *>(this)) {}

// The listener goes first so that it cannot report to a loader that is being taken apart. Both
// plain pointers refer into records_ and are cleared before the records are destroyed, newest
// first.
Program_Loader::~Program_Loader() {
  listener_.reset();
  current_ = nullptr;
  newest_ = nullptr;
  while (!records_.empty())
    records_.pop_back();
}

// Null when the root is missing or is of another type; callers test for it.
Program_Model *Program_Loader::program_model() const {
  return dynamic_cast<Program_Model *>(root_);
}

Process *Program_Loader::debuggee() const {
  return current_ == nullptr ? nullptr : current_->process();
}

// The old listener is destroyed before a new one is made, so two are never registered by the
// loader at once. A null starter leaves the loader without one.
void Program_Loader::set_starter(Debuggee_OS *starter) {
  starter_ = starter;
  listener_.reset();
  if (starter != nullptr)
    listener_ = std::make_unique<Loader_Starter_Listener>(this, starter);
}

// Adds the words to what result already holds. Runs of spaces count as one separator and give no
// empty words: "a  b " yields two entries. Quotes have no meaning, so a path with a space is
// split.
void Program_Loader::split_path_list(std::vector<IString> &result, const IString &text) {
  const std::string &all = text.str();
  CUL_OS_Services *os = session_->os_services();
  size_t at = 0;
  while (at < all.size()) {
    size_t start = all.find_first_not_of(' ', at);
    if (start == std::string::npos)
      break;
    size_t end = all.find(' ', start);
    if (end == std::string::npos)
      end = all.size();
    IString word(all.substr(start, end - start));
    if (os != nullptr)
      os->canonical_name(word);
    result.push_back(word);
    at = end;
  }
}

// Only the stems are kept, since should_debug compares them with the stems of loaded modules,
// whatever directory those come from.
void Program_Loader::take_program_names(const std::vector<IString> &paths) {
  CUL_OS_Services *os = session_->os_services();
  for (const IString &path : paths) {
    IString stem = path;
    if (os != nullptr)
      os->stem_of(stem, path);
    program_names_.push_back(stem);
  }
}

void Program_Loader::add_wanted_process(Process *process) { wanted_.push_back(process); }

Loader_Process_Record *Program_Loader::record_for(const Process *object) {
  for (const auto &record : records_)
    if (record->process() == object)
      return record.get();
  return nullptr;
}

Loader_Process_Record *Program_Loader::record_by_identifier(const IString &identifier) {
  for (const auto &record : records_)
    if (record->process()->description().text(0) == identifier)
      return record.get();
  return nullptr;
}

// The list is rebuilt on each call and returned by reference, so a result held from an earlier
// call changes with the next one.
const std::vector<Loader_Process_Record *> &Program_Loader::active_records() {
  active_.clear();
  for (const auto &record : records_)
    if (record->model() != nullptr)
      active_.push_back(record.get());
  return active_;
}

// With keep set, a list that is not empty is returned unchanged, so positions handed out earlier
// still fit. Otherwise it is fetched anew, and stays empty without a starter.
CUL_Pointer_List<Process_Description> &Program_Loader::system_processes(bool keep) {
  if (keep && system_processes_.count() != 0)
    return system_processes_;
  system_processes_ = CUL_Pointer_List<Process_Description>(1);
  system_entries_.clear();
  if (starter_ == nullptr)
    return system_processes_;
  starter_->process_list(system_processes_);
  for (uint32_t i = 0; i < system_processes_.count(); ++i)
    system_entries_.emplace_back(system_processes_.at(i));
  return system_processes_;
}

// Returns 0 when the program was started and 1 when it was not. The process is adopted later, once
// it has been reported.
uint16_t Program_Loader::start_program(uint32_t keep_session, const IString &name,
                                       const IString &parameters, uint32_t path_list_offset,
                                       uint32_t start_words) {
  // Without the starter (set by the initialize request) nothing would report the load, and the
  // request would never be answered.
  if (starter_ == nullptr)
    return 1;
  // One program at a time: a second start would never report a change of state to answer with.
  if (debuggee() != nullptr)
    return 1;
  uint8_t mode = path_list_offset != 0 ? 1 : 2;
  Program_Model *programs = program_model();
  Debuggee_Program *program =
      programs == nullptr
          ? nullptr
          : programs->start_program(keep_session, name, parameters, start_words, mode);
  if (program == nullptr)
    return 1;
  if (mode == 2) {
    IString text;
    session_->set_program_name(program->file(text));
  }
  // Without a path list the started program is itself the one to debug. With one, 0 makes
  // adopt_record look for a process that should_debug recognises.
  started_ = mode == 2 ? 1 : 0;
  EPDC_Model *model = session_->model();
  model->set_process(program);
  model->set_start_failed(false);
  // Until this is cleared, Kind1_Step_Action steps by instruction where no line is known.
  model->set_start_pending(true);
  return 0;
}

uint16_t Program_Loader::attach(const Process_Description &entry, const IString &text) {
  Loader_Process_Record *known = record_by_identifier(entry.text(0));
  // A process that already has a model is not attached to again. It becomes the current one, and
  // the change of state answers the request at once with reason 12.
  if (known != nullptr && known->model() != nullptr) {
    current_ = known;
    session_->set_model(known->model());
    EPDC_Model *model = session_->model();
    model->start_collecting();
    model->program()->set_stop_reason(12);
    model->set_execution_state(1);
    return 0;
  }
  // Tells adopt_record to take the process without comparing names. It is set before the starter
  // is asked, so it holds when the process is reported.
  started_ = 1;
  if (starter_ == nullptr)
    return 1;
  uint16_t answer =
      text.isEmpty() ? starter_->attach(entry, 2) : starter_->attach_by_id(entry, text, 2);
  if (answer != 0)
    return answer;
  Program_Model *programs = program_model();
  EPDC_Model *model = session_->model();
  model->set_process(programs == nullptr ? nullptr : programs->current());
  model->set_start_failed(false);
  return 0;
}

// Kind 0 is left out, as the loop starts at 1. Action 2 is used for the others when all are to be
// passed on, else each kind's own default.
void Program_Loader::set_exception_actions(Process *process, bool pass_all) {
  if (starter_ == nullptr)
    return;
  const CUL_Pointer_List<Exception_Kind> &kinds = starter_->exception_kinds();
  for (uint32_t i = 1; i < kinds.count(); ++i)
    if (Exception_Kind *kind = kinds.at(i))
      process->set_exception_action(kind, pass_all ? 2 : kind->default_action());
}

void Program_Loader::process_reported(Process *process, uint8_t flag) {
  auto made = std::make_unique<Loader_Process_Record>(this, process, flag == 0);
  Loader_Process_Record *record = made.get();
  newest_ = record;
  // Exceptions are passed on until it is known whether the process will be debugged; adopt_record
  // sets the default actions for one that is kept.
  set_exception_actions(process, true);
  records_.push_back(std::move(made));
  EPDC_Model *model = session_->model();
  if (model != nullptr) {
    model->set_capability_flag(flag != 0);
    model->program()->set_stop_reason(12);
  }
  // The process is ready when it is reported.
  record->adopt();
}

// True for a process asked for directly, or for one with a loaded module whose stem is in the
// program list. A match by name also records the path as the program text and may hand it to the
// OS services, so this is more than a test.
bool Program_Loader::should_debug(Loader_Process_Record *record) {
  Process *process = record->process();
  if (std::find(wanted_.begin(), wanted_.end(), process) != wanted_.end())
    return true;
  CUL_OS_Services *os = session_->os_services();
  Address_Space *space = process->address_space();
  if (os == nullptr || space == nullptr)
    return false;
  CUL_Pointer_List<Module> &modules = space->modules();
  for (const IString &name : program_names_)
    for (uint32_t i = 0; i < modules.count(); ++i) {
      Module *module = modules.at(i);
      if (module == nullptr || module->image() == nullptr)
        continue;
      // The path is kept as loaded for the program text; its canonical form is used just for the
      // comparison.
      IString path = module->image()->name();
      IString canonical = path;
      os->canonical_name(canonical);
      IString stem;
      if (os->stem_of(stem, canonical) != name)
        continue;
      program_text_ = path;
      IString directory;
      if (!os->directory_of(directory, path).isEmpty())
        os->set_program(path);
      return true;
    }
  return false;
}

// Settles what becomes of a reported process: let go, left alone, or made current with the
// session's model.
void Program_Loader::adopt_record(Loader_Process_Record *record) {
  // In a start with a path list the first process to arrive is let go without a look at its name.
  // The flag is then down until end_all sets it again.
  if (started_ == 0 && first_adoption_ == 1) {
    first_adoption_ = 0;
    record->let_go();
    return;
  }
  first_adoption_ = 0;
  if (record->process()->threads().count() == 0)
    return;
  // One process is debugged at a time: while there is a current one, a newcomer without a model is
  // let go.
  if ((current_ != nullptr && record->model() == nullptr) ||
      (started_ == 0 && !should_debug(record))) {
    record->let_go();
    return;
  }
  set_exception_actions(record->process(), false);
  if (record->attach() == nullptr) {
    record->let_go();
    return;
  }
  current_ = record;
  record->set_model(session_->model());
}

// Works out the reason and text for a process end; report_stop passes them on. It must run before
// the record is removed, since a record count of 1 means that the ending process is the last.
void Program_Loader::note_process_end(bool current, const Process *process) {
  // The first end noted wins until report_stop has cleared the code.
  if (stop_code_ != 0)
    return;
  CUL_OS_Services *os = session_->os_services();
  EPDC_Model *model = session_->model();
  uint32_t message = 0;
  if (started_ == 0) {
    stop_code_ = 4;
    message = 145;
    if (records_.size() == 1) {
      stop_code_ = 3;
      message = 128;
    }
  } else if (current) {
    message = 128;
    // The current process ends with others left, say two records, gives 13; as the last one it
    // gives 3.
    stop_code_ = records_.size() > 1 ? 13 : 3;
  } else {
    stop_code_ = 12;
    // The identifier is written again in decimal.
    const std::string &id = process->description().text(0).str();
    uint32_t number = 0;
    // A text of "0042" is shown as 42. Text without leading digits, or a number too large for 32
    // bits, leaves 0.
    std::from_chars(id.data(), id.data() + id.size(), number);
    if (os != nullptr)
      os->message_text_with_inserts(stop_text_, 226, {IString(std::to_string(number))});
  }
  if (message == 128 && model != nullptr)
    model->set_start_failed(true);
  if (message == 128 && os != nullptr && process != nullptr)
    end_text(*process, *os);
  else if (message != 0 && os != nullptr)
    os->message_text(stop_text_, message);
}

// Picks the text by what is known of the exit code: a matching exception kind with a signal text
// gives message 269, one without gives 265, and no match gives 264. An exit code of 3 that no kind
// uses is shown as the plain number 3.
void Program_Loader::end_text(const Process &process, CUL_OS_Services &os) {
  // A process ended by an exception has its code for exit code.
  const uint32_t code = process.exit_code();
  const Exception_Kind *kind = nullptr;
  // Exit code 0 is a normal end and is not compared with the exception kinds.
  if (process.os() != nullptr && code != 0) {
    const CUL_Pointer_List<Exception_Kind> &kinds = process.os()->exception_kinds();
    for (uint32_t i = 0; i < kinds.count() && kind == nullptr; ++i)
      if (kinds.at(i)->code() == code && kinds.at(i)->chance() == 0)
        kind = kinds.at(i);
  }
  if (kind != nullptr && kind->host_signal_text().length() != 0)
    os.message_text_with_inserts(
        stop_text_, ended_by_signal_message,
        {kind->name(), Unsigned_Bits(code).to_hex_string(), kind->host_signal_text()});
  else if (kind != nullptr)
    os.message_text_with_inserts(stop_text_, ended_by_exception_message,
                                 {kind->name(), Unsigned_Bits(code).to_hex_string()});
  else
    os.message_text_with_inserts(stop_text_, ended_with_code_message,
                                 {IString(std::to_string(code))});
}

// The text and code are cleared even when there is no model, so the next end can be noted afresh.
void Program_Loader::report_stop() {
  if (EPDC_Model *model = session_->model()) {
    model->program()->set_stop_text(stop_text_);
    model->program()->set_stop_reason(stop_code_);
  }
  stop_text_ = IString();
  stop_code_ = 0;
}

// Comes before process_ended: the end is reported here, while the record stays until the process
// is gone. exit_seen_ tells process_ended to give the session a new model.
void Program_Loader::process_exiting(Process *object) {
  exit_seen_ = 1;
  Loader_Process_Record *record = record_for(object);
  if (record == nullptr)
    return;
  if (record != current_) {
    if (Request_Queue *queue = session_->request_queue())
      queue->post(new Deferred_Exit_Item(alive_, object));
    return;
  }
  session_->dispatcher()->clear_changes();
  note_process_end(true, object);
  report_stop();
  // Comes last, because the reply sent on this change takes the reason and text set just before.
  session_->model()->set_execution_state(1);
}

// Moves the record out of the list before it is destroyed, so its destructor does not run while
// the list still holds it.
std::unique_ptr<Loader_Process_Record> Program_Loader::take_record(Loader_Process_Record *record) {
  for (auto it = records_.begin(); it != records_.end(); ++it)
    if (it->get() == record) {
      std::unique_ptr<Loader_Process_Record> taken = std::move(*it);
      records_.erase(it);
      return taken;
    }
  return nullptr;
}

// The request being dispatched, or the one whose command still waits for
// the debuggee.
uint32_t Program_Loader::request_under_way() const {
  EPDC_Dispatcher *dispatcher = session_->dispatcher();
  if (dispatcher->request_code() != 0 || dispatcher->current_command() == nullptr)
    return dispatcher->request_code();
  return dispatcher->current_command()->request_code();
}

// The debuggee object is about to go, so records that point to it drop their pointers and will not
// release it again.
void Program_Loader::debuggee_going(Program_Process *debuggee) {
  if (debuggee == nullptr)
    return;
  for (const auto &record : records_)
    if (record->debuggee() == debuggee)
      record->forget_debuggee();
}

// Releases the debuggee, clears the current process, reports the end and removes the record, in
// that order: the report needs the record count, and the answer at the end needs to know what is
// left.
void Program_Loader::process_ended(Process *object) {
  busy_ = 1;
  uint32_t request = request_under_way();
  bool keeps_process = is_request(request, {45, 30});
  Loader_Process_Record *record = record_for(object);
  // The process and its memory are deleted after this: a model kept past
  // it (a retired one) must hold no watch over that memory.
  if (object != nullptr) {
    if (record != nullptr && record->model() != nullptr)
      record->model()->address_space_ending(object->address_space());
    if (EPDC_Model *model = session_->model())
      model->address_space_ending(object->address_space());
  }
  if (record == nullptr) {
    busy_ = 0;
    return;
  }
  EPDC_Model *had_model = record->model();
  Program_Model *programs = program_model();
  if (had_model != nullptr && had_model->process() != nullptr) {
    record->release(false);
    if (!keeps_process) {
      had_model->set_process(nullptr);
      if (programs != nullptr)
        programs->clear_current_program();
    }
  }
  // Remembered now, as current_ is cleared below and the later steps still have to know.
  bool was_current = record == current_;
  if (was_current) {
    current_ = nullptr;
    if (EPDC_Model *model = session_->model())
      model->set_debuggee(nullptr);
    if (programs != nullptr)
      programs->clear_current_program();
    session_->dispatcher()->clear_changes();
  }
  note_process_end(was_current, object);
  report_stop();
  if (exit_seen_ != 0) {
    exit_seen_ = 0;
    // Made after report_stop, so the end is told through the model the front end already knows and
    // not through the fresh one.
    if (had_model != nullptr)
      session_->create_model();
  }
  if (newest_ == record)
    newest_ = nullptr;
  take_record(record).reset();
  // A start with a program list waits for a listed program among the processes it let go; with
  // none of them left, none can come.
  const bool none_to_come = started_ == 0 && records_.empty();
  // end_all has set how many ends to expect: with two, the first lowers the count to 1 and stays
  // silent, the second reaches 0 and changes the state. For requests 45, 30 and 49 the state is
  // not changed here.
  if (pending_ends_ != 0 && --pending_ends_ == 0 && !is_request(request, {45, 30, 49}))
    session_->model()->set_execution_state(1);
  else if ((was_current || none_to_come) && pending_ends_ == 0)
    answer_waiting_command(session_);
  busy_ = 0;
}

// Mode 1 terminates the process, mode 2 just parts the session from its model, and other modes let
// the process go. Returns 0 when the current record has no model or there is no starter, else 1.
uint32_t Program_Loader::end_process(Loader_Process_Record *record, uint32_t mode) {
  if (record == current_) {
    EPDC_Model *model = record->model();
    if (model == nullptr)
      return 0;
    if (mode == 2) {
      current_ = nullptr;
      // The old model was taken from the record beforehand, and it is the one that gets the reason
      // and the change of state, since the session now has a new one.
      session_->create_model();
      model->program()->set_stop_text(IString());
      model->program()->set_stop_reason(12);
      model->set_execution_state(1);
      model->stop_collecting();
      return 1;
    }
  } else if (mode == 2) {
    return 1;
  }
  // The model's threads leave the debuggee's program threads before the
  // debuggee object goes, once: by the model when it holds the record's
  // object, else through the record.
  if (EPDC_Model *model = record->model()) {
    const bool model_releases = model->process() != nullptr && model->debuggee() != nullptr &&
                                model->debuggee() == record->debuggee();
    model->reset();
    if (model_releases)
      record->forget_debuggee();
  }
  record->release(false);
  if (starter_ == nullptr)
    return 0;
  if (mode == 1)
    starter_->terminate(record->process());
  else
    record->let_go();
  return 1;
}

// The record is not removed here; that happens in process_ended when the end is reported.
void Program_Loader::release_current() {
  if (EPDC_Model *model = session_->model())
    model->reset();
  if (starter_ != nullptr && current_ != nullptr)
    starter_->terminate(current_->process());
  program_names_.clear();
  current_ = nullptr;
  program_text_ = IString();
}

void Program_Loader::release_debuggee(Loader_Process_Record *record) {
  EPDC_Model *model = record->model();
  if (model == nullptr || model->process() == nullptr)
    return;
  // Held in a local, because forget_process needs it after the model has been reset.
  Debuggee_Program *program = model->process();
  // The model's threads leave the program threads before they go.
  const bool model_releases =
      model->debuggee() != nullptr && model->debuggee() == record->debuggee();
  model->reset();
  if (model_releases)
    record->forget_debuggee();
  record->release(false);
  model->forget_process(program);
  if (Program_Model *programs = program_model())
    programs->clear_current_program();
}

// Two passes are needed: release_debuggee reaches the debuggee through the record's model, so the
// models are detached only after all debuggees are released.
void Program_Loader::release_models() {
  for (const auto &record : records_)
    release_debuggee(record.get());
  for (const auto &record : records_)
    record->set_model(nullptr);
}

// Ends or lets go of each process and brings the loader back to its state before a start. Ends
// that are reported later are counted down in process_ended.
void Program_Loader::end_all(bool end_every) {
  program_names_.clear();
  // Counted before the first process is told to end, as process_ended may lower it while the loop
  // below still runs.
  pending_ends_ = static_cast<uint32_t>(records_.size());
  // No end will ever be reported, so the waiting command is answered right away.
  if (pending_ends_ == 0) {
    if (EPDC_Model *model = session_->model())
      model->set_execution_state(1);
  }
  // A process may end, and its record go, while it is told to end.
  std::vector<Process *> ending;
  // The processes are copied because the list of records can shrink during the loop; record_for
  // then skips those whose record has gone.
  for (const auto &record : records_)
    ending.push_back(record->process());
  for (auto it = ending.rbegin(); it != ending.rend(); ++it) {
    Loader_Process_Record *record = record_for(*it);
    if (record == nullptr)
      continue;
    release_debuggee(record);
    record->end(end_every);
  }
  wanted_.clear();
  current_ = nullptr;
  started_ = 0;
  newest_ = nullptr;
  program_text_ = IString();
  stop_text_ = IString();
  // The next start with a path list lets its first process go again.
  first_adoption_ = 1;
}
