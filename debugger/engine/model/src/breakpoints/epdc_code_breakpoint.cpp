/*
 * Sets a breakpoint at a function's entry, found by number or by name, and spreads it over the
 * function's clones and inlined copies as further breakpoints in the same table. The constructor
 * resolves at once or, for a module-qualified request, through retry_deferred, which also serves
 * later attempts. Both routes take the entry, resolve the condition against its location record,
 * plant the event and then settle. The request is rewritten with the names found, so retries and
 * copies start from those. The event is given a plain pointer to the condition owned here, so it
 * is detached before the condition is replaced or destroyed.
 */
#include "model/breakpoints/epdc_code_breakpoint.hpp"

#include "eval/evaluated_expression.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/location.hpp"
#include "model/breakpoints/breakpoint_condition.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/breakpoints/program_event_location.hpp"
#include "model/breakpoints/step_filters.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/function_entry.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/views/epdc_file.hpp"
#include "program/code_event.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"

namespace {

// A request copied for a further match: the fields and what the original
// answers.
class Copied_Request : public Engine_Breakpoint_Request {
public:
  // Thread, engine flag and entry sit behind virtual calls on the original, so their answers are
  // taken now and the copy does not need the original later.
  explicit Copied_Request(Engine_Breakpoint_Request &original)
      : Engine_Breakpoint_Request(original), thread_(original.thread_word()),
        engine_(original.engine_made()), entry_(original.entry()) {}
  const IString &module_name() override { return text_2; }
  const IString &source_file_name() override { return text_4; }
  uint32_t thread_word() override { return thread_; }
  bool engine_made() override { return engine_; }
  EPDC_Entry *entry() override { return entry_; }

private:
  uint32_t thread_;
  bool engine_;
  EPDC_Entry *entry_;
};

// Both sides of a comparison have to go through this with the same flag, or a folded name meets an
// unfolded one.
IString folded(const IString &name, bool fold) { return fold ? IString::upperCase(name) : name; }

// Whether the entries are one function's: the copies a compiler makes of a
// function beside it (its rare part moved apart, "lex.part.0", or its
// parameters passed otherwise, ".isra.0", ".constprop.0") have its name in
// the debug data, in its unit, and are places of that function.
bool one_function(const std::vector<EPDC_Entry *> &entries) {
  // An empty list answers true, so callers check for emptiness or a minimum size first. Equal
  // names in different parts are different functions, such as a static helper defined in two
  // units.
  for (EPDC_Entry *each : entries)
    if (each->part() != entries.front()->part() ||
        !(each->shown_name() == entries.front()->shown_name()))
      return false;
  return true;
}

// The message that says why no entry was taken, with the name asked for.
constexpr uint32_t no_function_message = 267;

} // namespace

// The outcome is left in result_, which add_copies and add_other_matches read to decide whether to
// keep the new object. The filter, when given, is owned here and changes the kind of event
// planted.
EPDC_Code_Breakpoint::EPDC_Code_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request,
                                           uint32_t identifier, EPDC_Breakpoint_Table *table,
                                           EPDC_Model *model, std::unique_ptr<Step_Filter> filter)
    : EPDC_Breakpoint(identifier, table), request_(std::move(request)), filter_(std::move(filter)),
      model_(model) {
  set_type(2);
  location_record().owner = request_->thread_word();
  if ((request_->attributes & Breakpoint_Request::create_disabled) != 0)
    set_state(state() | disabled);
  // A module already loaded binds now; otherwise the breakpoint waits. under_construction_ is
  // cleared only after the retry, so that an ambiguous name is reported and does not create more
  // breakpoints.
  if ((request_->attributes & Breakpoint_Request::module_qualified) != 0) {
    IString name = normalised_module_name();
    // Without a module name no later module could be matched to the request, so it ends here and
    // is not left waiting.
    if (name.isEmpty()) {
      result_ = EPDC_RC_NO_LOCATION;
      under_construction_ = false;
      return;
    }
    request_->text_2 = name;
    if (EPDC_Module *module =
            module_named(*model_->part_table(), name, !model_->session()->is_case_sensitive()))
      retry_deferred(module);
    // The code retry_deferred returned is not looked at: a missing part or function is a reason to
    // wait, and the absence of a location decides.
    if (location() == nullptr)
      wait();
    under_construction_ = false;
    return;
  }
  under_construction_ = false;
  Program_Thread *thread = nullptr;
  // The answer is false only for a named thread that does not exist. Going on would plant with a
  // null thread, which is the form for a breakpoint in every thread.
  if (!find_thread(thread)) {
    request_->text_2 = normalised_module_name();
    wait();
    location_record().source_line = request_->location.line;
    return;
  }
  EPDC_Entry *entry = nullptr;
  // The copies of the function inlined into others, each a breakpoint of its
  // own after the first, as a debugger stops at each.
  std::vector<EPDC_Entry *> copies;
  if (request_->entry_id != 0) {
    entry = model_->part_table()->find_entry(request_->entry_id);
    // A function a person picked (the entry a search of its name found) is set at its clones
    // and its inlined copies too, as by its name; the engine's own breakpoints, and those this
    // makes for the copies, stand at their entry alone.
    if (entry != nullptr && !request_->engine_made() && inlined_call_of(entry) == nullptr &&
        dynamic_cast<Copied_Request *>(request_.get()) == nullptr)
      places_of_function(entry, copies);
  } else {
    std::vector<EPDC_Entry *> matches;
    model_->part_table()->find_entries(matches, request_->text_1, Breakpoint_Request::name_search);
    model_->part_table()->find_inlined_copies(copies, request_->text_1,
                                              Breakpoint_Request::name_search);
    // With the matches "lex" and "lex.part.0" in that order, entry is "lex" and copies holds those
    // two, then the inlined ones. The entry has to be first in copies, because add_copies skips
    // that element.
    if (!matches.empty() && one_function(matches)) {
      entry = matches.front();
      // Its clones first, then the copies inlined into others.
      copies.insert(copies.begin(), matches.begin(), matches.end());
    } else if (matches.size() > 1) {
      // A warning, without text: the front end asks which function is meant.
      result_ = EPDC_RC_AMBIGUOUS;
    } else if (!copies.empty()) {
      // No entry matched by name, just inlined copies; the first of them becomes this breakpoint's
      // place.
      entry = copies.front();
    } else if (deferral() == 0) {
      refuse(EPDC_RC_NO_ENTRY, no_function_message);
    }
  }
  if (entry == nullptr)
    return;
  // The entry comes first because the condition is resolved at the location record it sets. The
  // condition comes before planting because the event is created with it.
  take_entry(entry);
  if (!request_->inner_text.isEmpty() && resolve_condition() == 0) {
    result_ = EPDC_RC_REFUSED;
    return;
  }
  if (result_ != 0)
    return;
  Program_Event_Location *planted = plant_location(thread);
  if (planted == nullptr) {
    result_ = EPDC_RC_NO_LOCATION;
    return;
  }
  // The names found replace those asked for, so a later retry looks in this part and module even
  // if the request left them open.
  if (EPDC_Part *where = part()) {
    request_->text_3 = where->name();
    if (where->module() != nullptr)
      request_->text_2 = where->module()->name();
  }
  settle(planted);
  add_copies(copies);
}

// Clones are searched for in the entry's own part, inlined copies across the whole part table. The
// entry goes in first and is passed over when the search finds it again, so it is not set twice.
void EPDC_Code_Breakpoint::places_of_function(EPDC_Entry *entry,
                                              std::vector<EPDC_Entry *> &places) {
  std::vector<EPDC_Entry *> named;
  if (EPDC_Part *part = entry->part())
    part->find_entries(named, entry->name(), Breakpoint_Request::name_search);
  places.push_back(entry);
  for (EPDC_Entry *each : named)
    if (each != entry && one_function({entry, each}))
      places.push_back(each);
  model_->part_table()->find_inlined_copies(places, entry->name(), Breakpoint_Request::name_search);
}

void EPDC_Code_Breakpoint::add_copies(const std::vector<EPDC_Entry *> &copies) {
  // Element 0 is this breakpoint's own place, so an empty or one-element list adds nothing. With
  // identifier 5, not yet in the table, and three places, the others get 6 and 7; if the first of
  // them fails, 6 stays unused and the next still gets 7.
  for (size_t i = 1; i < copies.size(); ++i) {
    auto copy = std::make_unique<Copied_Request>(*request_);
    // The copy carries an exact entry number; with the flag left on, its constructor would take
    // the module path and search by name again. Being a Copied_Request, it also gathers no copies
    // of its own, which would otherwise go on without end.
    copy->attributes &= ~uint16_t(Breakpoint_Request::module_qualified);
    copy->entry_id = copies[i]->identifier();
    copy->text_1 = copies[i]->name();
    // This breakpoint joins the table after them, with the identifier it has; one in the
    // table already (resolved when its module loaded) is followed by them.
    const uint32_t number = table()->find(identifier()) != this ? identifier() + uint32_t(i)
                                                                : table()->last_identifier() + 1;
    auto made =
        std::make_unique<EPDC_Code_Breakpoint>(std::move(copy), number, table(), model_, nullptr);
    // A place that could not be planted is dropped with its object, and the remaining ones are
    // still tried.
    if (made->result() != 0)
      continue;
    table()->add_or_replace(std::move(made));
  }
}

// A planted breakpoint takes leave of its location, an unplanted one of the table. The condition
// is detached first, or an event that outlives this object would point at a destroyed condition.
EPDC_Code_Breakpoint::~EPDC_Code_Breakpoint() {
  detach_condition();
  if (planted_ != nullptr) {
    planted_->forget_breakpoint(this);
    return;
  }
  if (table() != nullptr)
    table()->forget(this);
}

// Tries to bind in the given module. The answer is 0 both when bound and when still waiting for
// the thread; location() tells the two apart. A missing part or function is returned as a code
// without touching result_.
uint32_t EPDC_Code_Breakpoint::retry_deferred(EPDC_Module *module) {
  bool fold = !model_->session()->is_case_sensitive();
  IString wanted = folded(request_->text_3, fold);
  Program_Thread *thread = nullptr;
  if (!find_thread(thread)) {
    result_ = EPDC_RC_OK;
    wait();
    return 0;
  }
  EPDC_Part *found = nullptr;
  for (EPDC_Part *each : module->parts())
    if (folded(each->name(), fold) == wanted) {
      found = each;
      break;
    }
  // A request with no part name takes the first part that has the function and keeps that part's
  // name, which narrows later retries to it.
  if (found == nullptr && wanted.isEmpty())
    for (EPDC_Part *each : module->parts())
      if (each->has_entry(request_->text_1, Breakpoint_Request::name_search)) {
        found = each;
        request_->text_3 = each->name();
        break;
      }
  if (found == nullptr)
    return EPDC_RC_NO_PART;
  found->load();
  std::vector<EPDC_Entry *> matches;
  found->find_entries(matches, request_->text_1, Breakpoint_Request::name_search);
  if (matches.empty())
    return EPDC_RC_FAILED;
  // One match simply binds. Clones bind at the first and get the rest through add_copies at the
  // end. Different functions are reported during construction, but on a later retry the others are
  // given breakpoints of their own.
  const bool clones = matches.size() > 1 && one_function(matches);
  if (under_construction_ && matches.size() > 1 && !clones) {
    result_ = EPDC_RC_AMBIGUOUS;
    return result_;
  }
  if (!clones)
    add_other_matches(matches);
  take_entry(matches.front());
  request_->text_3 = found->name();
  if (!request_->inner_text.isEmpty() && resolve_condition() == 0) {
    result_ = EPDC_RC_REFUSED;
    return result_;
  }
  Program_Event_Location *planted = plant_location(thread);
  if (planted == nullptr)
    return result_;
  set_changed();
  // enabled and disabled are separate bits: a breakpoint created disabled keeps that bit here, and
  // settle acts on it.
  set_state(state() | enabled);
  settle(planted);
  result_ = EPDC_RC_OK;
  if (clones)
    add_copies(matches);
  return result_;
}

// The thread passed in is not consulted, since retry_deferred looks the requested one up again by
// number. The module name was stored in normalised form when the wait began.
uint32_t EPDC_Code_Breakpoint::retry_deferred_thread(Program_Thread *) {
  IString name = request_->text_2;
  EPDC_Module *module =
      module_named(*model_->part_table(), name, !model_->session()->is_case_sensitive());
  return module == nullptr ? EPDC_RC_NO_PART : retry_deferred(module);
}

// Derives part and entry from the planted address, not from names. If no entry is found at the
// address the present one is kept, and without a planted address the binding stays as it was.
// Returns 1 when there is no entry at all, otherwise 0.
uint32_t EPDC_Code_Breakpoint::bind() {
  if (planted_ != nullptr && planted_->address() != nullptr) {
    Program_Process *debuggee = model_->debuggee();
    std::vector<Module_Address> forms;
    if (debuggee != nullptr)
      debuggee->to_module_address(forms, planted_->address()->address());
    EPDC_Part *where = nullptr;
    if (!forms.empty())
      where = model_->part_table()->find_part_for_unit(forms.front());
    EPDC_Entry *at =
        where != nullptr ? where->entry_at_address(planted_->address()->address()) : nullptr;
    if (where != nullptr)
      bind_to(where, at != nullptr ? at : entry());
  }
  EPDC_Entry *bound = entry();
  if (bound == nullptr)
    return 1;
  if (auto *function = dynamic_cast<Function_Entry *>(bound))
    location_record() = function->debug_start_record();
  return 0;
}

void EPDC_Code_Breakpoint::location_removed() {
  // The location forgets the breakpoint itself.
  detach_condition();
  if (planted_ != nullptr)
    planted_->forget_breakpoint(this);
  // Cleared so that the destructor and detach_condition do not reach for a location that is gone.
  planted_ = nullptr;
  EPDC_Breakpoint::location_removed();
}

// Returns 1 on success and 0 on failure, the reverse of the result codes. The error text goes to
// message_, while the code itself is dropped.
uint32_t EPDC_Code_Breakpoint::resolve_condition() {
  uint32_t return_code = EPDC_RC_OK;
  std::unique_ptr<Evaluated_Expression> condition = resolve_address(return_code, message_);
  if (condition == nullptr)
    return 0;
  // Assigning condition_ destroys the old condition, so an event planted earlier has to let go of
  // it first. The new one reaches an event through plant_location.
  detach_condition();
  condition_ = std::make_unique<Breakpoint_Condition>(std::move(condition));
  return 1;
}

void EPDC_Code_Breakpoint::detach_condition() {
  if (planted_ == nullptr || planted_->event() == nullptr)
    return;
  if (auto *event = dynamic_cast<Code_Event *>(planted_->event()->as_code_event()))
    event->set_condition(nullptr);
}

// Tries the breakpoint's own place first, then the place where the current thread stands. Null
// means that no condition was given or that it could not be resolved.
std::unique_ptr<Evaluated_Expression> EPDC_Code_Breakpoint::resolve_address(uint32_t &return_code,
                                                                            IString &error_text) {
  if (request_->inner_text.isEmpty())
    return nullptr;
  EPDC_Program *program = model_->program();
  uint32_t thread = request_->inner_word_2;
  if (thread == 0 && program->current_thread() != nullptr)
    thread = program->current_thread()->identifier();
  const EPDC_View_Location &given = request_->inner_location;
  const Location_Record &record = location_record();
  EPDC_Location place{given.view, record.part, record.file, given.line};
  // With no line in the request, the source line of the location record is used, and the view is
  // set to go with it.
  if (given.line == 0) {
    place.view_kind = 1;
    place.line = record.source_line;
  }
  EPDC_Monitor_Table *monitors = model_->monitor_table();
  uint32_t entry = request_->inner_word_1;
  std::unique_ptr<Evaluated_Expression> context = monitors->resolve_location(
      return_code, place, thread, request_->inner_text, entry, error_text, nullptr);
  if (context != nullptr || program->current_thread() == nullptr)
    return context;
  const Location_Record &current = program->current_thread()->location();
  EPDC_Location at_thread{1, current.part, current.file, current.source_line};
  entry = request_->inner_word_1;
  return monitors->resolve_location(return_code, at_thread, thread, request_->inner_text, entry,
                                    error_text, nullptr);
}

// Without host services the result is still set and only the text is missing.
void EPDC_Code_Breakpoint::refuse(uint32_t code, uint32_t message) {
  result_ = code;
  if (CUL_OS_Services *os = model_->session()->os_services())
    os->message_text_with_inserts(message_, message, {request_->text_1});
}

IString EPDC_Code_Breakpoint::normalised_module_name() {
  return ::normalised_module_name(model_->session()->os_services(), request_->text_2);
}

// True with a null thread means the request names none; false means it names one that is not
// there. Callers must treat the two differently.
bool EPDC_Code_Breakpoint::find_thread(Program_Thread *&thread) {
  thread = nullptr;
  uint32_t identifier = request_->thread_word();
  if (identifier == 0)
    return true;
  EPDC_Thread *found = model_->program()->find_thread(identifier);
  if (found == nullptr)
    return false;
  thread = found->controller();
  return true;
}

// Puts the entry's own name in the request, so that a later retry searches for that and not for
// the wording first given.
void EPDC_Code_Breakpoint::take_entry(EPDC_Entry *entry) {
  bind_to(entry->part(), entry);
  request_->text_1 = entry->name();
  entry_name_ = entry->name().str();
  if (auto *function = dynamic_cast<Function_Entry *>(entry))
    location_record() = function->location_record();
}

Program_Event_Location *EPDC_Code_Breakpoint::plant_location(Program_Thread *thread) {
  Program_Process *debuggee = model_->debuggee();
  Debuggee_Program *program = debuggee != nullptr ? debuggee->program() : nullptr;
  auto *function = dynamic_cast<Function_Entry *>(entry());
  uint32_t start = 0;
  if (program == nullptr || function == nullptr ||
      !function->function().debuggee_address(true, start))
    return nullptr;
  std::unique_ptr<Location> address = debuggee->storage_location(Unsigned_Bits(start));
  Trigger *event = nullptr;
  // With a step filter the short form of event is used, which is given no thread, condition or hit
  // counts.
  if (filter_ != nullptr)
    event = program->add_short_code_event_at(address.get(), debuggee, nullptr);
  else
    event = program->add_code_event_at(address.get(), debuggee, thread, condition_.get(), 0,
                                       request_->hit_from, request_->hit_to, request_->hit_every);
  if (event == nullptr)
    return nullptr;
  // Replaces the record that take_entry set and the condition was resolved against; settle then
  // reads the file number from this one.
  location_record() = function->debug_start_record();
  auto made = std::make_unique<Program_Event_Location>(event, request_->text_1, filter_.get());
  // Ownership passes to the table, and the pointer it answers is the one to use from here on.
  return static_cast<Program_Event_Location *>(table()->keep_location(std::move(made)));
}

void EPDC_Code_Breakpoint::settle(Program_Event_Location *location) {
  // The name of the part's file the record names, when there is one.
  auto *contents = dynamic_cast<EPDC_Part_Contents *>(part());
  if (contents != nullptr) {
    std::vector<EPDC_File *> files = contents->source_files();
    uint32_t file = location_record().file;
    // File numbers in the record start at 1 and 0 means none: with five files, 3 names files[2]
    // and 6 is ignored.
    if (file != 0 && file <= files.size())
      request_->text_4 = files[file - 1]->recorded_name();
  }
  planted_ = location;
  set_location(location);
  set_deferral(0);
  // A disabled breakpoint is attached to its location like an enabled one, but the location is
  // removed and not installed.
  if ((state() & disabled) == 0)
    location->install();
  else
    location->remove();
  location->add_breakpoint(this);
}

// Element 0 is left to the caller, which binds this breakpoint to it. The flag set on the request
// is copied too and sends the new breakpoints through the module path, where they search by their
// own match's name.
void EPDC_Code_Breakpoint::add_other_matches(const std::vector<EPDC_Entry *> &matches) {
  for (size_t i = 1; i < matches.size(); ++i) {
    request_->attributes |= Breakpoint_Request::module_qualified;
    auto copy = std::make_unique<Copied_Request>(*request_);
    copy->text_1 = matches[i]->name();
    // The number is asked for again in each round, because a copy added in the round before has
    // used one up.
    auto made = std::make_unique<EPDC_Code_Breakpoint>(
        std::move(copy), table()->last_identifier() + 1, table(), model_, nullptr);
    if (made->result() != 0)
      continue;
    table()->add_or_replace(std::move(made));
  }
}
