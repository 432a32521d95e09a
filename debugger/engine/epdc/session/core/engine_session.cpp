/*
 * Ties together the parts of one debug session and owns them: the models, the loader, the
 * dispatcher and the capabilities. There is one current model; those it replaces wait in a retired
 * list until nobody holds them. It also takes a program to its first stop by trying several ways
 * to find the start, one of which leaves a location behind for run_to_language_start to use later.
 * Most parts arrive through setters after construction, so methods test for null before using
 * them.
 */
#include "epdc/session/engine_session.hpp"

#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc/session/program_model_root.hpp"
#include "epdc/session/session_model_listener.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "hsl/hsl_machine.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/program_loader.hpp"
#include "program/program_process.hpp"

#include "idsl/process.hpp"

#include "cul/unsigned_bits.hpp"
#include "idsl/location.hpp"
#include "model/storage/debuggee_word.hpp"

#include <algorithm>
#include <cstdlib>

Engine_Session::Engine_Session(uint32_t level, uint16_t platform_code, Program_Model_Root *root,
                               Request_Queue *queue)
    : queue_(queue), os_services_(root->os_services()), level_(level), root_(root),
      platform_code_(platform_code) {
  listener_ = std::make_unique<Session_Model_Listener>(this, root);
  // The variable turns tracing on by merely being set, even to an empty value. A value of "run1"
  // gives the file name "run1.hex".
  const char *dump = std::getenv("ZEMBDUMP");
  if (dump != nullptr) {
    trace_on_ = true;
    trace_file_name_ = IString(dump) + IString(".hex");
  }
}

Engine_Session::~Engine_Session() {
  pending_start_.reset();
  // The loader's records give their debuggee objects back while the models
  // they were debugged under are still there; then the models, which listen
  // to the loader's processes and threads, go before the loader.
  if (loader_ != nullptr)
    loader_->release_models();
  // The current model is owned through a plain pointer, so it is deleted by hand, while the
  // retired ones go with their list.
  delete model_;
  model_ = nullptr;
  retired_models_.clear();
  loader_.reset();
  listener_.reset();
  dispatcher_.reset();
  capabilities_.reset();
}

std::unique_ptr<EPDC_Stream> Engine_Session::make_stream(uint8_t kind, uint32_t length,
                                                         const void *source) {
  return std::make_unique<EPDC_Stream>(kind, length, source, text_encoding_);
}

void Engine_Session::signal_reply_ready() {}

IString &Engine_Session::help_file_name(IString &result, const IString &input) {
  Host_Services *host = os_services_ == nullptr ? nullptr : os_services_->host_services();
  if (host == nullptr)
    return result = IString();
  return host->help_file_name(result, input, static_cast<int32_t>(client_type_));
}

IString &Engine_Session::information_file_name(IString &result, const IString &input) {
  Host_Services *host = os_services_ == nullptr ? nullptr : os_services_->host_services();
  if (host == nullptr)
    return result = IString();
  return host->information_file_name(result, input, static_cast<int32_t>(client_type_));
}

void Engine_Session::expand_tabs(IString &line) {
  const std::string &text = line.str();
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\t') {
      out.push_back(c);
      continue;
    }
    // Without a grid each tab becomes a fixed number of blanks, wherever it stands.
    if (tab_grid_ == 0) {
      out.append(tab_width_, ' ');
      continue;
    }
    // The tab's 1-based position p in the line as expanded so far.
    size_t p = out.size() + 1;
    // Fills up to the next grid stop. With a grid of 8, the tab in "ab\tc" is at position 3 and
    // gives 8 - 2 = 6 blanks, so "c" lands in column 9; a tab already on a stop gives a full 8.
    // Positions count bytes.
    out.append(tab_grid_ - (p - 1) % tab_grid_, ' ');
  }
  line = IString(std::move(out));
}

// The replaced model is retired, not destroyed, because others may still hold it;
// release_retired_models frees it later.
EPDC_Model *Engine_Session::create_model() {
  if (model_ != nullptr)
    retired_models_.emplace_back(model_);
  model_ = std::make_unique<EPDC_Model>(this, root_).release();
  return model_;
}

EPDC_Model *Engine_Session::recreate_model(EPDC_Model *model) {
  // A model that is no longer current has already been replaced, so the caller gets the current
  // one and no second replacement is made.
  if (model != model_)
    return model_;
  return create_model();
}

// Rebuilds and returns the session's own list, so a caller's reference shows new contents after
// the next call. The list is empty without a debuggee process or a machine description.
const std::vector<const HSL_Register_Group *> &Engine_Session::register_groups() {
  register_groups_.clear();
  Program_Process *debuggee = model_ == nullptr ? nullptr : model_->debuggee();
  HSL_Machine *machine = debuggee == nullptr || debuggee->process() == nullptr
                             ? nullptr
                             : debuggee->process()->machine_description();
  const auto *groups = machine == nullptr ? nullptr : machine->register_groups();
  if (groups == nullptr || groups->empty())
    return register_groups_;
  // The first group of the description is its default group; the group of
  // the instruction pointer follows it, so that a registers window opens with
  // where the thread is and its flags.
  register_groups_.push_back(groups->front().get());
  const HSL_Register *counter = machine->program_counter();
  const HSL_Register_Group *at = counter == nullptr ? nullptr : counter->group();
  if (at != nullptr && at != groups->front().get())
    register_groups_.push_back(at);
  // Starts at 1 because the first group is already in, and skips the counter's group so that it is
  // not listed twice. Only these remaining groups have to be of kind 1.
  for (size_t i = 1; i < groups->size(); ++i)
    if ((*groups)[i]->kind() == 1 && (*groups)[i].get() != at)
      register_groups_.push_back((*groups)[i].get());
  return register_groups_;
}

// Destroys the retired models that have no entry in the held list. The current model is not in the
// retired list and so is not touched.
void Engine_Session::release_retired_models() {
  std::erase_if(retired_models_, [&](const std::unique_ptr<EPDC_Model> &model) {
    return std::find(held_models_.begin(), held_models_.end(), model.get()) == held_models_.end();
  });
}

// Each call adds an entry and drop_model takes one away, so a model held twice must be dropped
// twice. Dropping alone frees nothing; that is left to release_retired_models.
void Engine_Session::hold_model(EPDC_Model *model) { held_models_.push_back(model); }

void Engine_Session::drop_model(EPDC_Model *model) {
  auto found = std::find(held_models_.begin(), held_models_.end(), model);
  if (found != held_models_.end())
    held_models_.erase(found);
}

// The model given back to the current place leaves the retired ones; the
// one it replaces joins them.
void Engine_Session::set_model(EPDC_Model *model) {
  // Without this test the current model would be put on the retired list while still current, and
  // so have two owners.
  if (model == model_)
    return;
  std::unique_ptr<EPDC_Model> taken;
  for (auto it = retired_models_.begin(); it != retired_models_.end(); ++it)
    if (it->get() == model) {
      // Ownership moves out before the entry is erased, or erasing would destroy the model. The
      // loop must end here, as the iterator is no longer valid.
      taken = std::move(*it);
      retired_models_.erase(it);
      break;
    }
  if (model_ != nullptr)
    retired_models_.emplace_back(model_);
  // A model that was not retired is taken over as a plain pointer, and the session deletes it in
  // the end. Null leaves the session without a current model.
  model_ = taken != nullptr ? taken.release() : model;
}

void Engine_Session::halt(uint32_t argument) {
  // Halts only for argument 0, and only while there is a model and the loader is not busy.
  if (argument != 0 || model_ == nullptr || loader_ == nullptr || loader_->busy() != 0)
    return;
  model_->halt();
}

IString &Engine_Session::main_ecb_symbol(IString &result) { return result = "ORX_MAIN_ECB"; }

// Ignores the case of ASCII letters: "qwbvm.dll" matches. The least length, 7, is the three-letter
// prefix plus the four-letter suffix, so the two cannot overlap and the subtraction below cannot
// wrap.
bool Engine_Session::is_java_runtime_module(const IString &name) {
  std::string upper = name.str();
  for (char &c : upper)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return upper.size() >= 7 && upper.compare(0, 3, "QWB") == 0 &&
         upper.compare(upper.size() - 4, 4, ".DLL") == 0;
}

void Engine_Session::set_pending_start(std::unique_ptr<Location> location) {
  pending_start_ = std::move(location);
}

// Mode 0 runs to a named symbol, mode 1 to the address held in the location that
// start_to_first_stop left. Null means no breakpoint was set; the program's script and step are
// replaced only once there is one.
Temporary_Breakpoint *Engine_Session::run_to_language_start(uint32_t mode) {
  if (model_ == nullptr || model_->debuggee() == nullptr || mode > 1)
    return nullptr;
  Program_Process *debuggee = model_->debuggee();
  Unsigned_Bits target;
  if (mode == 0) {
    if (!debuggee->find_symbol(IString("HmweLanguageProcessComponentActionSubroutine"), target))
      return nullptr;
  } else {
    // Moved out, so the location serves one attempt, even a failed one. The word is read now, not
    // when the location was found, because the debuggee may have filled it in since; 0 counts as
    // no address.
    std::unique_ptr<Location> pending = std::move(pending_start_);
    uint32_t word = 0;
    if (pending == nullptr || !read_debuggee_word(*pending, word) || word == 0)
      return nullptr;
    target = Unsigned_Bits(word);
  }
  Temporary_Breakpoint *breakpoint = debuggee->run_to_address(target);
  if (breakpoint == nullptr)
    return nullptr;
  EPDC_Program *program = model_->program();
  program->set_script({Script_Step{9, nullptr}});
  program->set_step(0, 0, nullptr);
  return breakpoint;
}

namespace {

// The code address stored in the debuggee word at the address; 0 when none.
uint32_t stored_code_address(Program_Process *debuggee, const Unsigned_Bits &address) {
  std::unique_ptr<Location> cell = debuggee->storage_location(address);
  uint32_t word = 0;
  if (cell == nullptr || !read_debuggee_word(*cell, word))
    return 0;
  return word;
}

} // namespace

// Tries the start points in a fixed order: the named module's entry, the main ECB symbol, module
// breakpoints for client types 4 and 6, the Java runtime modules, and last the breakpoint table's
// own search. The first that applies decides; if its breakpoint cannot be set, the answer is 0 and
// no later one is tried.
uint32_t Engine_Session::start_to_first_stop() {
  pending_start_.reset();
  if (model_ == nullptr || model_->process() == nullptr || model_->debuggee() == nullptr)
    return 0;
  Program_Process *debuggee = model_->debuggee();
  EPDC_Program *program = model_->program();
  EPDC_Part_Table *parts = model_->part_table();
  bool candidates_only = client_type_ == 4 || client_type_ == 6;
  Unsigned_Bits entry;
  if (EPDC_Module *module = parts->find_module_by_name(program_name_))
    if (module->program_entry(candidates_only, entry)) {
      program->set_language_start(0);
      return debuggee->run_to_start(entry) != nullptr ? 1 : 0;
    }
  IString ecb;
  Unsigned_Bits ecb_address;
  // The symbol marks a cell that holds the code address, not the code itself, so one more read is
  // needed. A stored 0 moves on to the next way.
  if (debuggee->find_symbol(main_ecb_symbol(ecb), ecb_address))
    if (uint32_t code = stored_code_address(debuggee, ecb_address); code != 0) {
      program->set_language_start(0);
      return debuggee->run_to_start(Unsigned_Bits(code)) != nullptr ? 1 : 0;
    }
  if (candidates_only) {
    EPDC_Breakpoint_Table *breakpoints = model_->breakpoint_table();
    breakpoints->set_mode(1);
    // With automatic entries on, the module breakpoints are not asked for again; the settings
    // command does that when it turns the entries on.
    if (breakpoints->automatic_entries() == 0)
      breakpoints->module_breakpoints(nullptr);
    return 1;
  }
  for (const auto &module : parts->modules()) {
    if (!is_java_runtime_module(module->name()))
      continue;
    Unsigned_Bits was_set;
    Unsigned_Bits view;
    // Both symbols are needed; a module that lacks either is passed over and the search goes on.
    if (!debuggee->find_module_symbol(module->name(), IString("__dbg_AddrInitialView_WasSet"),
                                      was_set) ||
        !debuggee->find_module_symbol(module->name(), IString("__dbg_AddrInitialView"), view))
      continue;
    std::unique_ptr<Location> cell = debuggee->storage_location(view);
    if (cell == nullptr)
      continue;
    // The program runs to the first symbol's address, while the second's location is kept for
    // run_to_language_start in mode 1, which reads the address stored there.
    pending_start_ = std::move(cell);
    program->set_language_start(1);
    return debuggee->run_to_address(was_set) != nullptr ? 1 : 0;
  }
  program->set_language_start(0);
  return model_->breakpoint_table()->run_to_program_entry();
}

void Engine_Session::notify_loader() {
  if (loader_ != nullptr)
    loader_->end_all(true);
}

void Engine_Session::set_client_type(uint8_t client_type) {
  client_type_ = client_type;
  Host_Services *host = os_services_ == nullptr ? nullptr : os_services_->host_services();
  if (host != nullptr)
    host->set_client_type(client_type);
}

void Engine_Session::set_message_language(const IString &locale) {
  Host_Services *host = os_services_ == nullptr ? nullptr : os_services_->host_services();
  if (host == nullptr)
    return;
  // A copy, since the host's value may change with the locale. If the language stays the same,
  // nothing is reloaded.
  IString before = *host->national_language();
  host->set_locale(locale);
  if (*host->national_language() == before)
    return;
  // The library is reloaded first because load_default_names takes its texts from the messages.
  os_services_->reload_message_library();
  if (capabilities_ != nullptr)
    capabilities_->load_default_names();
}

Debuggee_Program *Engine_Session::debuggee_services() const {
  return model_ == nullptr ? nullptr : model_->process();
}

// False as long as there is no loader or no debuggee. Engine_Capabilities::fct_word asks this on
// each call and trims its words accordingly.
bool Engine_Session::no_start_needed() const {
  return loader_ != nullptr && loader_->debuggee() != nullptr &&
         loader_->debuggee()->no_start_needed();
}

void Engine_Session::set_dispatcher(std::unique_ptr<EPDC_Dispatcher> dispatcher) {
  dispatcher_ = std::move(dispatcher);
}

void Engine_Session::set_capabilities(std::unique_ptr<Engine_Capabilities> capabilities) {
  capabilities_ = std::move(capabilities);
}

void Engine_Session::set_program_loader(std::unique_ptr<Program_Loader> loader) {
  loader_ = std::move(loader);
}
