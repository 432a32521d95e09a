/*
 * Sets a breakpoint at a source line or at a line of a listing or mixed view, and keeps it waiting
 * while its module or thread is absent. The constructor resolves plain requests itself, while
 * module-qualified ones and later attempts go through retry_deferred; in both, the condition comes
 * before the event, which is created with it. A line inlined in several places gets one event over
 * several addresses. A line with code in several functions is reported as ambiguous or, on a later
 * retry without a function name, split into separate breakpoints. Afterwards bind can renew part,
 * entry and condition from the event's addresses.
 */
#include "model/breakpoints/epdc_line_breakpoint.hpp"

#include "eval/evaluated_expression.hpp"
#include "eval/evaluation_context.hpp"
#include "eval/scope_node.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/location.hpp"
#include "idsl/module_address.hpp"
#include "model/breakpoints/breakpoint_condition.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/function_entry.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/views/epdc_file.hpp"
#include "model/views/mixed_view.hpp"
#include "model/views/node_source_facts.hpp"
#include "program/code_event.hpp"
#include "program/debuggee_program.hpp"
#include "program/inlined_frames.hpp"
#include "program/program_location.hpp"
#include "program/program_process.hpp"
#include "program/unit_debug_model.hpp"
#include "program/unit_scope.hpp"
#include "readers/debug_records.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The inlined call whose code holds ADDRESS, innermost; null in a function's own code.
const Block_Record *inlined_call_at(Unit_Scope &unit, const Module_Address &address) {
  // The context may be null, and the scope with it. The cast relies on is_inlined_scope having
  // accepted the scope.
  Evaluation_Context *context = unit.owner_lookup(address);
  Scope_Node *scope = function_scope(context == nullptr ? nullptr : context->scope());
  return is_inlined_scope(scope) ? static_cast<const Block_Record *>(scope->symbol()) : nullptr;
}

// Whether two blocks are pieces of one inlined call.
bool same_call(const Block_Record &one, const Block_Record &other) {
  // A call is told by where it is made and what it calls, so two calls of one function on the same
  // line count as one. A block without a name equals nothing, not even itself.
  return one.call_file == other.call_file && one.call_line == other.call_line &&
         one.name != nullptr && other.name != nullptr && std::strcmp(one.name, other.name) == 0;
}

// A line of a function inlined in several places is a breakpoint in each copy, as a
// debugger sets one there: the line's first address in every copy other than the ones
// ADDRESSES are in.
void add_inlined_copies(Program_Location &location, Address_List &addresses) {
  Unit_Scope *unit = location.owner();
  if (unit == nullptr || addresses.empty())
    return;
  std::vector<const Block_Record *> calls;
  for (const std::unique_ptr<Module_Address> &address : addresses)
    if (const Block_Record *call = inlined_call_at(*unit, *address))
      calls.push_back(call);
  // With no address inside an inlined call, the line was found in a function's own code and
  // nothing is added.
  if (calls.empty())
    return;
  Address_List candidates;
  unit->line_addresses(candidates, location);
  for (std::unique_ptr<Module_Address> &candidate : candidates) {
    const Block_Record *call = inlined_call_at(*unit, *candidate);
    if (call == nullptr || std::any_of(calls.begin(), calls.end(), [&](const Block_Record *seen) {
          return same_call(*seen, *call);
        }))
      continue;
    calls.push_back(call);
    addresses.push_back(std::move(candidate));
  }
}

// A copy of a request for one more breakpoint of a split line.
class Split_Request : public Engine_Breakpoint_Request {
public:
  // The thread is read now because it sits behind a virtual call. No entry object is carried over;
  // split sets the entry number and the function name instead.
  explicit Split_Request(Engine_Breakpoint_Request &original)
      : Engine_Breakpoint_Request(original), thread_(original.thread_word()) {}
  const IString &module_name() override { return text_2; }
  const IString &source_file_name() override { return text_4; }
  uint32_t thread_word() override { return thread_; }
  bool engine_made() override { return false; }
  EPDC_Entry *entry() override { return nullptr; }

private:
  uint32_t thread_;
};

// Null when there is no file or when its source facts are of another kind, so the result may be
// null even for a real file.
const Source_File_Node *node_of(EPDC_File *file) {
  auto *facts = file != nullptr ? dynamic_cast<Node_Source_Facts *>(file->source()) : nullptr;
  return facts != nullptr ? facts->node() : nullptr;
}

IString folded(const IString &name, bool fold) { return fold ? IString::upperCase(name) : name; }

} // namespace

EPDC_Line_Breakpoint::EPDC_Line_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request,
                                           uint32_t identifier, EPDC_Breakpoint_Table *table,
                                           EPDC_Model *model)
    : Event_Breakpoint(std::move(request), identifier, table, model, 0) {
  Engine_Breakpoint_Request &r = *this->request();
  // Goes through the same code as a later retry. constructing_ is cleared only afterwards, so that
  // an ambiguous line without a function name is reported and not split.
  if ((r.attributes & Breakpoint_Request::module_qualified) != 0) {
    if (EPDC_Module *module = named_module())
      retry_deferred(module);
    if (event() == nullptr) {
      wait_for_line();
      // A retry finds the part by text_3 and the source file by text_4, so an empty one gives it
      // nothing to look for.
      if (r.text_4.isEmpty() || r.text_3.isEmpty())
        set_result(EPDC_RC_NOT_FOUND);
    }
    constructing_ = false;
    return;
  }
  constructing_ = false;
  Program_Thread *thread = nullptr;
  const bool waiting = !find_thread(r.thread_id, thread);
  // A missing thread does not end the work: part, condition and ambiguity are still checked, so
  // that errors show now, but no event is made.
  if (waiting) {
    r.text_2 = normalised_module_name();
    wait_for_line();
    location_record().owner = r.thread_id;
  }
  // A waiting request is accepted without a part number, because its retry goes by names. One that
  // is not waiting has no place to resolve in.
  if (r.location.part_id == 0) {
    set_result(waiting ? EPDC_RC_OK : EPDC_RC_NO_PART);
    return;
  }
  auto *part = dynamic_cast<Unit_Part *>(model->part_table()->find_part_by_id(r.location.part_id));
  if (part == nullptr) {
    set_result(EPDC_RC_NO_PART);
    return;
  }
  EPDC_Entry *entry = r.entry_id != 0 ? model->part_table()->find_entry(r.entry_id) : nullptr;
  // The entry's start picks the function of a line with code in several.
  std::optional<Module_Address> hint;
  uint32_t start = 0;
  auto *function = dynamic_cast<Function_Entry *>(entry);
  // The hint is taken only when the start address has exactly one module form; with two, nothing
  // here says which is meant.
  if (function != nullptr && function->code_unit(start) && model->debuggee() != nullptr) {
    std::vector<Module_Address> forms;
    model->debuggee()->to_module_address(forms, Unsigned_Bits(start));
    if (forms.size() == 1)
      hint = forms.front();
  }
  // The condition's context comes first; the event tests it on each hit.
  bool refused = false;
  // The failure is kept in a flag, since for a source line ambiguity takes precedence: a line that
  // is ambiguous and has a bad condition gives EPDC_RC_AMBIGUOUS, not EPDC_RC_REFUSED.
  if (!r.inner_text.isEmpty()) {
    uint32_t code = 0;
    refused = !take_condition(resolve_address(code, message_text()));
  }
  // A line of another view leads straight to an address, so the source file and the ambiguity
  // check play no part in it.
  if (r.location.view != 1) {
    if (refused) {
      set_result(EPDC_RC_REFUSED);
      return;
    }
    make_at_view_line(*part, thread, waiting);
    return;
  }
  EPDC_File *file = request_file(*part);
  Unit_Debug_Model *unit = part->debug_module();
  std::optional<Program_Location> location;
  // Without a file or debug data the location stays empty, which ends below as EPDC_RC_NO_EVENT
  // unless the request is waiting.
  if (file != nullptr && unit != nullptr)
    location.emplace(unit->machine(), node_of(file), r.location.line, hint ? &*hint : nullptr);
  const bool several = location && location->is_ambiguous() != 0;
  if (refused) {
    set_result(several ? EPDC_RC_AMBIGUOUS : EPDC_RC_REFUSED);
    return;
  }
  if (several) {
    set_result(EPDC_RC_AMBIGUOUS);
    return;
  }
  if (waiting)
    return;
  // A holder that add_event fills with the line's address, which then finds the entry if the
  // request gave none.
  Module_Address at(IString(), 0, Unsigned_Bits(0u));
  Trigger *made = location ? add_event(*location, thread, at) : nullptr;
  if (made == nullptr) {
    set_result(EPDC_RC_NO_EVENT);
    return;
  }
  // An event exists, so location was set, and with it file is known not to be null from here on.
  location_record() = part->location_record_of_line(node_of(file), r.location.line);
  if (entry == nullptr)
    entry = part->entry_at(at);
  if (!file->recorded_name().isEmpty())
    r.text_4 = file->recorded_name();
  bind_to(part, entry);
  take_names(part);
  if (entry != nullptr)
    r.text_1 = entry->name();
  settle(made);
}

// Besides the deferral this writes the requested line to the record, which has no resolved place
// to show yet.
void EPDC_Line_Breakpoint::wait_for_line() {
  set_deferral(0x4000);
  location_record().source_line = request()->location.line;
}

// Tries three ways in turn: the full name of the file the host search finds, the file names of the
// loaded modules, and the normalised name under the session's case rule. Null means that no loaded
// module fits, and the caller waits.
EPDC_Module *EPDC_Line_Breakpoint::named_module() {
  // The module file the search finds, named by its base name from now on.
  CUL_OS_Services *os = model()->session()->os_services();
  IString found;
  if (os != nullptr && !request()->text_2.isEmpty())
    os->find_module(found, request()->text_2);
  if (!found.isEmpty()) {
    IString base;
    os->file_name(base, found);
    if (!base.isEmpty())
      request()->text_2 = base;
    if (EPDC_Module *module = model()->part_table()->find_module_by_name(found))
      return module;
    // The search answers the canonical form of the path; the table keeps
    // the loader's: the file names decide, letter case aside.
    for (const std::unique_ptr<EPDC_Module> &module : model()->part_table()->modules()) {
      IString loaded;
      os->file_name(loaded, module->name());
      if (IString::upperCase(loaded) == IString::upperCase(base))
        return module.get();
    }
  }
  // Reached also when the search found a file but no such module is loaded; text_2 may then hold
  // its base name already.
  IString name = normalised_module_name();
  if (name.isEmpty())
    return nullptr;
  request()->text_2 = name;
  // The table binds waiting breakpoints by either name of a module; so does
  // a request made while the module is there.
  return module_named(*model()->part_table(), name, !model()->session()->is_case_sensitive());
}

// A file number wins over the name. Otherwise only the base name of text_4 is searched for, so its
// directory does not help to tell two files apart.
EPDC_File *EPDC_Line_Breakpoint::request_file(Unit_Part &part) {
  const uint32_t number = request()->location.file_index;
  if (number != 0)
    return part.file(number);
  CUL_OS_Services *os = model()->session()->os_services();
  IString base;
  if (os != nullptr)
    os->file_name(base, request()->text_4);
  return base.isEmpty() ? nullptr : part.find_file_by_name(base);
}

// Makes one event for the line's address and for one address in each further inlined copy, so all
// of them belong to this breakpoint and share its condition and hit counts.
Trigger *EPDC_Line_Breakpoint::add_event(Program_Location &location, Program_Thread *thread,
                                         Module_Address &at) {
  Program_Process *debuggee = model()->debuggee();
  Debuggee_Program *program = debuggee != nullptr ? debuggee->program() : nullptr;
  std::unique_ptr<Module_Address> single = location.owner()->line_address(location);
  if (program == nullptr || single == nullptr)
    return nullptr;
  // Copied out before the pointer moves into the list. The line's own address stays first there,
  // with the inlined copies after it.
  at = *single;
  Address_List one;
  one.push_back(std::move(single));
  add_inlined_copies(location, one);
  Engine_Breakpoint_Request &r = *request();
  return program->add_code_event(one, nullptr, debuggee, thread, condition(), r.reserved_2,
                                 r.hit_from, r.hit_to, r.hit_every);
}

void EPDC_Line_Breakpoint::make_at_view_line(Unit_Part &part, Program_Thread *thread,
                                             bool waiting) {
  set_type(1);
  Engine_Breakpoint_Request &r = *request();
  const uint32_t view = r.location.view;
  const uint32_t line = r.location.line;
  uint32_t address = 0;
  bool found = false;
  // View 2 uses the part's listing; otherwise file_index selects a mixed view, where the line
  // itself must have code. A view that does not exist leaves found false, which ends as
  // EPDC_RC_NO_EVENT.
  if (view == 2) {
    found = part.listing_address(line, address);
  } else if (Mixed_View *mixed = part.view(r.location.file_index)) {
    std::vector<uint32_t> with_code;
    mixed->listing_lines_in(with_code, line, 1, false);
    found = !with_code.empty() && mixed->address_of_view_line(line, address);
  }
  // A breakpoint waiting for its thread makes no event: one without a
  // thread would stop in every thread.
  if (waiting)
    return;
  Program_Process *debuggee = model()->debuggee();
  Debuggee_Program *program = debuggee != nullptr ? debuggee->program() : nullptr;
  Trigger *made = nullptr;
  if (found && program != nullptr) {
    std::unique_ptr<Location> where = debuggee->storage_location(Unsigned_Bits(address));
    made = program->add_code_event_at(where.get(), debuggee, thread, condition(), r.reserved_2,
                                      r.hit_from, r.hit_to, r.hit_every);
  }
  if (made == nullptr) {
    set_result(EPDC_RC_NO_EVENT);
    return;
  }
  location_record() = part.location_record(view, r.location.file_index, line);
  // An entry named in the request wins over the one found at the address.
  EPDC_Entry *entry = r.entry_id != 0 ? model()->part_table()->find_entry(r.entry_id) : nullptr;
  if (entry == nullptr)
    entry = part.entry_at_address(Unsigned_Bits(address));
  bind_to(&part, entry);
  take_names(&part);
  if (entry != nullptr)
    r.text_1 = entry->name();
  settle(made);
}

uint32_t EPDC_Line_Breakpoint::retry_deferred(EPDC_Module *module) {
  Engine_Breakpoint_Request &r = *request();
  Program_Thread *thread = nullptr;
  // The module is there but the thread is not: the result is set to success so that the breakpoint
  // is not taken for a failed one, and it goes on waiting.
  if (!find_thread(r.thread_id, thread)) {
    IString name = normalised_module_name();
    if (!name.isEmpty())
      r.text_2 = name;
    set_result(EPDC_RC_OK);
    set_deferral(0x4000);
    return 0;
  }
  const bool fold = !model()->session()->is_case_sensitive();
  Unit_Part *part = nullptr;
  for (EPDC_Part *each : module->parts())
    if (folded(each->name(), fold) == folded(r.text_3, fold)) {
      part = dynamic_cast<Unit_Part *>(each);
      break;
    }
  // A module without this part, or with another kind of part under the name, is no error: result
  // and deferral are left as they are.
  if (part == nullptr)
    return result();
  part->load();
  CUL_OS_Services *os = model()->session()->os_services();
  IString base;
  if (os != nullptr)
    os->file_name(base, r.text_4);
  EPDC_File *file = base.isEmpty() ? nullptr : part->find_file_by_name(base);
  Unit_Debug_Model *unit = part->debug_module();
  if (file == nullptr || unit == nullptr) {
    set_result(EPDC_RC_NOT_FOUND);
    return result();
  }
  // No hint is given, so code in several functions shows up as ambiguity, which is settled below.
  Program_Location location(unit->machine(), node_of(file), r.location.line, nullptr);
  Address_List candidates;
  unit->machine()->line_addresses(candidates, location);
  if (candidates.empty()) {
    set_result(EPDC_RC_FAILED);
    return result();
  }
  EPDC_Entry *entry = nullptr;
  // A function name in the request picks the candidate in that function, and failing that the line
  // stays ambiguous. Without a name the line is reported during construction and shared out by
  // split on a later retry.
  if (location.is_ambiguous() != 0) {
    if (constructing_ && r.text_1.isEmpty()) {
      set_result(EPDC_RC_AMBIGUOUS);
      return result();
    }
    if (!r.text_1.isEmpty()) {
      for (const std::unique_ptr<Module_Address> &candidate : candidates) {
        EPDC_Entry *at = part->entry_at(*candidate);
        if (at != nullptr && at->name() == r.text_1) {
          // Narrows the location to the chosen function's address; it would otherwise still stand
          // for the line in several functions.
          location.set(r.location.line, candidate.get());
          entry = at;
          break;
        }
      }
      if (entry == nullptr) {
        set_result(EPDC_RC_AMBIGUOUS);
        return result();
      }
    } else {
      // This loop and split must agree on the first candidate, and both take the first that has an
      // entry. If the candidates lie in f, in no entry, in g and in h, this breakpoint keeps f and
      // split makes those for g and h.
      for (const std::unique_ptr<Module_Address> &candidate : candidates)
        if ((entry = part->entry_at(*candidate)) != nullptr) {
          location.set(r.location.line, candidate.get());
          r.entry_id = entry->identifier();
          break;
        }
      split(*part, candidates);
    }
  } else {
    entry = part->entry_at(*candidates.front());
  }
  // condition_at_record reads part and file from this record, so it has to be set before the
  // condition is resolved.
  location_record() = part->location_record_of_line(node_of(file), r.location.line);
  if (!r.inner_text.isEmpty() &&
      !take_condition(condition_at_record(entry != nullptr ? entry->identifier() : 0))) {
    set_result(EPDC_RC_REFUSED);
    return result();
  }
  Module_Address at(IString(), 0, Unsigned_Bits(0u));
  Trigger *made = add_event(location, thread, at);
  if (made == nullptr)
    return result();
  if (entry != nullptr)
    r.text_1 = entry->name();
  // Marked as changed only once the event exists, so a failed attempt does not count as a change.
  set_changed();
  set_state(state() | enabled);
  bind_to(part, entry);
  take_names(part);
  settle(made);
  set_result(EPDC_RC_OK);
  return 0;
}

void EPDC_Line_Breakpoint::split(Unit_Part &part,
                                 const std::vector<std::unique_ptr<Module_Address>> &candidates) {
  bool first = true;
  for (const std::unique_ptr<Module_Address> &candidate : candidates) {
    EPDC_Entry *at = part.entry_at(*candidate);
    if (at == nullptr)
      continue;
    if (first) {
      first = false;
      continue;
    }
    // The flag sends the copy's constructor through retry_deferred, where the function name picks
    // one candidate. Without that name the copy would report the line as ambiguous; with it, the
    // copy does not split again.
    auto copy = std::make_unique<Split_Request>(*request());
    copy->text_1 = at->name();
    copy->entry_id = at->identifier();
    copy->attributes |= Breakpoint_Request::module_qualified;
    auto made = std::make_unique<EPDC_Line_Breakpoint>(
        std::move(copy), table()->last_identifier() + 1, table(), model());
    // A copy that failed is destroyed at the end of the round and the others are still made.
    if (made->result() == 0)
      table()->add_or_replace(std::move(made));
  }
}

// Looks the module up by the name in text_2 alone, without the other ways named_module tries. The
// thread is found again by number in retry_deferred.
uint32_t EPDC_Line_Breakpoint::retry_deferred_thread(Program_Thread *) {
  EPDC_Module *module = model()->part_table()->find_module_by_name(request()->text_2);
  return module == nullptr ? EPDC_RC_NO_PART : retry_deferred(module);
}

// The module address finds the part and the entry, the plain address the disassembly line. Returns
// 1 with nothing changed when the event has no addresses or no fitting part is found.
uint32_t EPDC_Line_Breakpoint::bind() {
  auto *code = dynamic_cast<Code_Event *>(event());
  if (code == nullptr || code->module_addresses().empty() || code->addresses().empty())
    return 1;
  const Module_Address &first = code->module_addresses().front();
  auto *part = dynamic_cast<Unit_Part *>(model()->part_table()->find_part_for_unit(first));
  if (part == nullptr)
    return 1;
  const Unsigned_Bits address = code->addresses().front()->address();
  location_record() = part->location_record(2, 1, part->disassembly_line(address));
  bind_to(part, part->entry_at(first));
  if (!request()->inner_text.isEmpty()) {
    const Location_Record &record = location_record();
    // The record was made from a disassembly line in view 2, but the condition is placed by the
    // record's source line, hence view 1 here.
    EPDC_Location place{1, record.part, record.file, record.source_line};
    // The old context belongs to the module as it was loaded before.
    if (take_condition(condition_at(place, 0)))
      code->set_condition(condition());
    else
      drop_condition();
  }
  return 0;
}

// A thread number of 0 in the request stands for the current thread, and stays 0 if there is none.
// On failure the error text is in message_text() and the code is dropped.
std::unique_ptr<Evaluated_Expression> EPDC_Line_Breakpoint::condition_at(EPDC_Location place,
                                                                         uint32_t entry) {
  Engine_Breakpoint_Request &r = *request();
  EPDC_Program *program = model()->program();
  uint32_t thread = r.inner_word_2;
  if (thread == 0 && program->current_thread() != nullptr)
    thread = program->current_thread()->identifier();
  uint32_t code = 0;
  return model()->monitor_table()->resolve_location(code, place, thread, r.inner_text, entry,
                                                    message_text(), nullptr);
}

// View and line come from the request, part and file from the record, so the record has to be up
// to date before this is called.
std::unique_ptr<Evaluated_Expression> EPDC_Line_Breakpoint::condition_at_record(uint32_t entry) {
  const EPDC_View_Location &given = request()->inner_location;
  const Location_Record &record = location_record();
  return condition_at(EPDC_Location{given.view, record.part, record.file, given.line}, entry);
}
